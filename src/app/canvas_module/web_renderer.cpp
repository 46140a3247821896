// The off-screen web page as an export run's renderer, and single rasters on a page of
// their own.
#include "app/canvas_module/web_renderer.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>

#include <condition_variable>
#include <exception>
#include <mutex>

#include "canvas/canvas_error.h"
#include "canvas/offscreen_renderer.h"

namespace norv {

namespace {

// One page request handed from the worker to the GUI thread.
struct LoadHandoff {
    std::mutex mutex;
    // The _any variant is needed because only its wait takes a stop_token, which lets a cancelled
    // run wake the worker before the page answers.
    std::condition_variable_any settledCondition;
    bool settled = false;
    bool abandoned = false;
    // Set only when a load had to create the page. Null together with a null error means the
    // existing page took the new document.
    std::shared_ptr<OffscreenSVGRenderer> made;
    std::exception_ptr error;

    // Called from the GUI thread's continuations. The flag check, the results and the notification
    // share one lock, so the worker sees either nothing or a complete outcome.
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

// Keeps one page from its first load until close(): the first load creates it and stores it in
// renderer_, and a second load finds it there and only swaps the document.
class OffscreenRunRenderer final : public ExportRunRenderer {
public:
    // Blocks the calling thread until the GUI thread settles the handoff or stop is requested. It
    // must not run on the GUI thread, whose event loop has to be free to run the queued request.
    void load(const QString& svg, std::stop_token stop) override
    {
        // Shared with the queued callbacks, because a cancelled load returns while they may still
        // be pending and they settle the handoff afterwards.
        auto handoff = std::make_shared<LoadHandoff>();
        // The callbacks get their own reference, so they never touch renderer_ from the GUI thread
        // and the page stays alive until they are done with it.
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
                        // The future has already finished here, so this doesn't block; it rethrows
                        // a failed load's exception, which the catch below passes to the worker.
                        loaded.waitForFinished();
                        handoff->settle(nullptr, nullptr);
                    } catch (...) {
                        handoff->settle(nullptr, std::current_exception());
                    }
                });
            },
            Qt::QueuedConnection);

        std::unique_lock lock(handoff->mutex);
        // wait returns the predicate's value, so a load that settled just as stop was requested
        // still counts as loaded. Setting abandoned under the same lock means settle() either ran
        // before it or sees it.
        if (!handoff->settledCondition.wait(lock, stop, [&] { return handoff->settled; })) {
            handoff->abandoned = true;
            throw ExportError::cancelled();
        }
        if (handoff->error)
            std::rethrow_exception(handoff->error);
        // After a reload made is null and renderer_ keeps its page.
        if (handoff->made)
            renderer_ = handoff->made;
    }

    void render(const ExportJob& job, std::stop_token stop) override
    {
        // Unlike renderTile(), this does not fall back on a blank page: a job needs a document
        // loaded first.
        if (!renderer_)
            throw ExportError::renderFailed(job, std::string("no document was loaded"));
        renderer_->render(job, std::move(stop));
    }

    void close() override
    {
        if (renderer_)
            renderer_->close();
        // With the pointer dropped, a second close() does nothing and the next load() creates a
        // new page.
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

std::unique_ptr<ExportRunRenderer> makeOffscreenPageRenderer()
{
    return std::make_unique<OffscreenRunRenderer>();
}

void rasterizeOnOwnPage(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done)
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
            // The continuation captures renderer to keep the page alive until its raster has
            // finished.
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
                    // Reached after a raster or a caught failure alike, so the page is closed
                    // before done runs. On failure image is still empty and failure holds the
                    // text.
                    renderer->close();
                    done(std::move(image), failure);
                });
        });
}

} // namespace norv
