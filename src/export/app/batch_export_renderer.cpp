#include "export/app/batch_export_renderer.h"

#include <QFuture>
#include <QMetaObject>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace norv {
namespace {

// Runs make() on the GUI thread and waits for the future it returns, checking stop while
// waiting. Returns the finished future (its result() rethrows the page's error).
template <typename T, typename Make>
QFuture<T> onGuiThread(QObject* context, Make make, std::stop_token stop,
                       std::function<void(QFuture<T>)> onAbandoned = {})
{
    struct Slot {
        std::mutex mutex;
        std::optional<QFuture<T>> future;
    };
    auto slot = std::make_shared<Slot>();
    QMetaObject::invokeMethod(
        context,
        [slot, make = std::move(make)]() mutable {
            QFuture<T> future = make();
            std::lock_guard lock(slot->mutex);
            slot->future = future;
        },
        Qt::QueuedConnection);
    for (;;) {
        {
            std::lock_guard lock(slot->mutex);
            if (slot->future && slot->future->isFinished())
                return *slot->future;
        }
        if (stop.stop_requested()) {
            if (onAbandoned) {
                // The page work goes on; whatever it makes is cleaned up where it lives.
                QMetaObject::invokeMethod(
                    context,
                    [slot, onAbandoned] {
                        std::lock_guard lock(slot->mutex);
                        if (slot->future)
                            onAbandoned(*slot->future);
                    },
                    Qt::QueuedConnection);
            }
            throw ExportError::cancelled();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

OffscreenBatchRendererHost::OffscreenBatchRendererHost(QObject* guiContext) : guiContext_(guiContext) {}

OffscreenBatchRendererHost::~OffscreenBatchRendererHost()
{
    release();
}

void OffscreenBatchRendererHost::create(const std::string& svg, std::stop_token stop)
{
    using Made = std::shared_ptr<OffscreenSVGRenderer>;
    QFuture<Made> made = onGuiThread<Made>(
        guiContext_, [text = QString::fromStdString(svg)] { return OffscreenSVGRenderer::create(text, 0); }, stop,
        [context = guiContext_](QFuture<Made> future) {
            future.then(context, [](Made renderer) {
                if (renderer)
                    renderer->close();
            });
        });
    renderer_ = made.result(); // rethrows the page's load error
}

void OffscreenBatchRendererHost::load(const std::string& svg, std::stop_token stop)
{
    if (!renderer_)
        throw ExportError::renderFailed(ExportJob{}, std::string("no renderer"));
    std::shared_ptr<OffscreenSVGRenderer> renderer = renderer_;
    QFuture<void> loaded = onGuiThread<void>(
        guiContext_, [renderer, text = QString::fromStdString(svg)] { return renderer->loadSVG(text); }, stop);
    loaded.waitForFinished(); // rethrows the page's load error
}

ExportRenderer& OffscreenBatchRendererHost::renderer()
{
    if (!renderer_)
        throw ExportError::renderFailed(ExportJob{}, std::string("no renderer"));
    return *renderer_;
}

void OffscreenBatchRendererHost::close()
{
    release();
}

void OffscreenBatchRendererHost::release()
{
    if (!renderer_)
        return;
    // Closed and dropped on the GUI thread, where the page and its window live.
    QMetaObject::invokeMethod(
        guiContext_,
        [renderer = std::move(renderer_)]() mutable {
            if (!renderer->isClosed())
                renderer->close();
            renderer.reset();
        },
        Qt::QueuedConnection);
    renderer_.reset();
}

} // namespace norv
