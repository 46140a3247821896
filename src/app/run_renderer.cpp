// The export runs' renderers (librsvg in worker processes, the off-screen web page) and the
// application's export environment built around them.
#include "app/run_renderer.h"

#include <QApplication>
#include <QFuture>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "canvas/canvas_error.h"
#include "canvas/offscreen_renderer.h"
#include "app/routed_raster.h"
#include "model/export/routed_run_renderer.h"
#include "ui/main/export_prompt_dialogs.h"

namespace norv {

namespace {

// One page request handed from the worker to the GUI thread.
struct LoadHandoff {
    std::mutex mutex;
    std::condition_variable_any settledCondition;
    bool settled = false;
    bool abandoned = false;
    std::shared_ptr<OffscreenSVGRenderer> made;
    std::exception_ptr error;

    void settle(std::shared_ptr<OffscreenSVGRenderer> renderer, std::exception_ptr failure)
    {
        std::lock_guard lock(mutex);
        // A page made for a worker that stopped waiting has no one to close it but us.
        if (abandoned && renderer)
            renderer->close();
        made = std::move(renderer);
        error = std::move(failure);
        settled = true;
        settledCondition.notify_all();
    }
};

class OffscreenRunRenderer final : public ExportRunRenderer {
public:
    void load(const QString& svg, std::stop_token stop) override
    {
        auto handoff = std::make_shared<LoadHandoff>();
        std::shared_ptr<OffscreenSVGRenderer> current = renderer_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handoff, current, svg] {
                QObject* context = QCoreApplication::instance();
                if (!current) {
                    OffscreenSVGRenderer::create(svg, 0).then(
                        context, [handoff](QFuture<std::shared_ptr<OffscreenSVGRenderer>> made) {
                            try {
                                std::shared_ptr<OffscreenSVGRenderer> renderer = made.result();
                                // Runs sync their files once at their end.
                                renderer->setFileSync(FileSync::atRunEnd);
                                handoff->settle(std::move(renderer), nullptr);
                            } catch (...) {
                                handoff->settle(nullptr, std::current_exception());
                            }
                        });
                    return;
                }
                current->loadSVG(svg).then(context, [handoff](QFuture<void> loaded) {
                    try {
                        loaded.waitForFinished();
                        handoff->settle(nullptr, nullptr);
                    } catch (...) {
                        handoff->settle(nullptr, std::current_exception());
                    }
                });
            },
            Qt::QueuedConnection);

        std::unique_lock lock(handoff->mutex);
        if (!handoff->settledCondition.wait(lock, stop, [&] { return handoff->settled; })) {
            handoff->abandoned = true;
            throw ExportError::cancelled();
        }
        if (handoff->error)
            std::rethrow_exception(handoff->error);
        if (handoff->made)
            renderer_ = handoff->made;
    }

    void render(const ExportJob& job, std::stop_token stop) override
    {
        if (!renderer_)
            throw ExportError::renderFailed(job, std::string("no document was loaded"));
        renderer_->render(job, std::move(stop));
    }

    void close() override
    {
        if (renderer_)
            renderer_->close();
        renderer_.reset();
    }

    bool drawsTiles() const override { return true; }

    std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                          std::stop_token stop) override
    {
        // A page of the pool that has not drawn yet is made with a blank drawing.
        if (!renderer_)
            load(QString::fromLatin1(OffscreenSVGRenderer::kBlankDocument.data(),
                                     static_cast<qsizetype>(OffscreenSVGRenderer::kBlankDocument.size())),
                 stop);
        return renderer_->renderTile(documents, std::move(stop));
    }

private:
    std::shared_ptr<OffscreenSVGRenderer> renderer_;
};

} // namespace

int batchPageCount()
{
    // Each page draws in an engine process of its own while the GUI thread only relays and
    // workers encode and write: all but two cores keep the pages busy and leave room for
    // the relaying and the encoding (at most six: each page costs its process's memory).
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 2, 1, 6);
}

int batchRendererCount()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

std::unique_ptr<ExportRunRenderer> makeOffscreenRunRenderer()
{
    return std::make_unique<OffscreenRunRenderer>();
}

void rasterizeOnWebPage(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done)
{
    QObject* context = QCoreApplication::instance();
    OffscreenSVGRenderer::create(svg, 0).then(
        context, [context, pixels, done](QFuture<std::shared_ptr<OffscreenSVGRenderer>> made) {
            std::shared_ptr<OffscreenSVGRenderer> renderer;
            try {
                renderer = made.result();
            } catch (const CanvasError& error) {
                done(std::nullopt, error.description());
                return;
            } catch (const std::exception& error) {
                done(std::nullopt, QString::fromUtf8(error.what()));
                return;
            }
            renderer->rasterImage(pixels.width(), pixels.height())
                .then(context, [renderer, done](QFuture<QImage> raster) {
                    std::optional<QImage> image;
                    QString failure;
                    try {
                        image = raster.result();
                    } catch (const CanvasError& error) {
                        failure = error.description();
                    } catch (const std::exception& error) {
                        failure = QString::fromUtf8(error.what());
                    }
                    renderer->close();
                    done(std::move(image), failure);
                });
        });
}

std::shared_ptr<ExportEnvironment> makeStandardExportEnvironment()
{
    auto environment = std::make_shared<ExportEnvironment>();
    // Dialogs need a widget application; without one every panel counts as cancelled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        environment->prompts = std::make_shared<DialogExportPrompts>();
    environment->makeRenderer = routedRunRendererFactory(makeOffscreenRunRenderer);
    environment->batchPages = batchRendererCount();
    environment->rasterizeOnce = [](const QString& svg, QSize pixels, ExportEnvironment::RasterDone done) {
        rasterizeRouted(svg, pixels, std::move(done));
    };
    return environment;
}

} // namespace norv
