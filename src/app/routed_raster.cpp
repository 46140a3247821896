#include "app/routed_raster.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <cstring>
#include <string>

#include "app/live_canvas.h"
#include "app/run_renderer.h"
#include "export/native_export_renderer.h"
#include "export/route/raster_route.h"

namespace norv {

namespace {

QImage toImage(const Bitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGBA8888);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(image.scanLine(y), bitmap.pixel(0, y), bitmap.rowBytes());
    return image;
}

// Runs `then` on the GUI thread.
template <class Then>
void onGUIThread(Then then)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then), Qt::QueuedConnection);
}

// A thumbnail page: the text kept at load, drawn at rasterPNG.
class RoutedThumbnailCanvas final : public RasterOnlyCanvas {
public:
    void load(const QString& svg, Done done) override
    {
        svg_ = svg;
        QTimer::singleShot(0, QCoreApplication::instance(), [done] { done(std::nullopt); });
    }

    void rasterPNG(int width, int height, ImageDone done) override
    {
        if (svg_.isEmpty()) {
            done(std::nullopt);
            return;
        }
        rasterizeRouted(svg_, QSize(width, height), [done](std::optional<QImage> image, const QString&) {
            done(std::move(image));
        });
    }

private:
    QString svg_;
};

} // namespace

void rasterizeRouted(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done,
                     std::shared_ptr<RasterWorkerPool> pool)
{
    // Reading and routing a large text, and waiting for the worker, stay off the GUI thread;
    // so does its conversion to UTF-8 (a few milliseconds of a 5 MB text, many more when the
    // GUI thread has to wait for a processor).
    QThreadPool::globalInstance()->start([svg, pixels, done = std::move(done), pool = std::move(pool)]() mutable {
        const std::string text = svg.toStdString();
        const RasterRoute route = chooseRasterEngine(text);
        if (route.nativeAt(pixels.width(), pixels.height())) {
            try {
                NativeExportRenderer renderer(pool);
                renderer.load(text, {}, 0, 0, &route);
                QImage image = toImage(renderer.image(pixels.width(), pixels.height()));
                onGUIThread([done, image = std::move(image)] { done(image, QString()); });
                return;
            } catch (const NativeRasterError& error) {
                // A document librsvg cannot read after all goes to the page, which says why;
                // so does every document when no worker can be started.
                if (error.kind() != NativeRasterError::Kind::unreadable &&
                    error.kind() != NativeRasterError::Kind::unavailable) {
                    onGUIThread([done, text = QString::fromStdString(error.description())] { done(std::nullopt, text); });
                    return;
                }
            }
        }
        onGUIThread([svg, pixels, done] { rasterizeOnWebPage(svg, pixels, done); });
    });
}

CanvasFactory routedThumbnailCanvasFactory()
{
    return [](const QRect&) -> std::unique_ptr<CanvasService> { return std::make_unique<RoutedThumbnailCanvas>(); };
}

} // namespace norv
