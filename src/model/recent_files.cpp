/*
 * Keeps a most-recent-first list of files identified by path and makes the images its entries
 * show. A file enters the list with a placeholder; once a real thumbnail exists, its entry is
 * found again by the same path and given the new image. That thumbnail comes asynchronously from a
 * canvas page, which loads the SVG, rasters it and answers through a callback. Placeholder and
 * raster use the same pixel size and scale, so swapping one for the other keeps the logical size.
 */
#include "model/recent_files.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace norv {

namespace RecentFiles {

QString pathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

std::vector<RecentFile> recorded(std::vector<RecentFile> list, const QUrl& url, const QImage& placeholder)
{
    const QString path = pathOf(url);
    // Removing the old entry before inserting means that reopening a file from a full list pushes
    // nothing off: 8 - 1 + 1 is still 8.
    std::erase_if(list, [&](const RecentFile& file) { return pathOf(file.url) == path; });
    RecentFile entry;
    entry.id = path;
    entry.url = url;
    entry.thumbnail = placeholder;
    list.insert(list.begin(), std::move(entry));
    if (list.size() > kMaxCount)
        list.resize(kMaxCount);
    return list;
}

bool setThumbnail(std::vector<RecentFile>& list, const QString& path, const QImage& image)
{
    // A file pushed off the list while its thumbnail was being made is not found here, and the
    // list stays unchanged.
    auto it = std::find_if(list.begin(), list.end(), [&](const RecentFile& file) { return file.id == path; });
    if (it == list.end())
        return false;
    it->thumbnail = image;
    return true;
}

} // namespace RecentFiles

namespace SVGThumbnail {

namespace {

constexpr qreal kScale = 2;

} // namespace

// 96 points give 192 pixels, 0.3 points give 1, and 500000 points or more give 1000000. NaN fails
// both comparisons and ends at 1. The range is tested before the cast because converting an
// out-of-range floating-point value to int is undefined.
QSize pixelSize(QSizeF points)
{
    auto side = [](qreal p) {
        const qreal pixels = p * kScale;
        // Truncate, keeping absurd or non-finite sizes at the floor of 1.
        return pixels >= 1 && pixels < 1e6 ? static_cast<int>(pixels) : (pixels >= 1e6 ? 1000000 : 1);
    };
    return {side(points.width()), side(points.height())};
}

QImage placeholder(QSizeF points)
{
    QImage image(pixelSize(points), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so everything below is drawn in points: a 192-pixel image is
    // 96 units wide here.
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    const QSizeF logical = image.deviceIndependentSize();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(QPointF(0, 0), logical), 8, 8);
    painter.fillPath(tile, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1.0f));

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    // The secondary label colour of the dark appearance.
    painter.setPen(QColor(255, 255, 255, 140));
    const QString text = QStringLiteral("SVG");
    const QFontMetricsF metrics(font, &image);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QPointF origin((logical.width() - textSize.width()) * 0.5, (logical.height() - textSize.height()) * 0.5);
    painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

QImage shownAt(const QImage& image, QSize pixels, qreal devicePixelRatio)
{
    if (image.isNull() || pixels.isEmpty())
        return image;
    // Qt's smooth scaling averages areas when it shrinks.
    QImage shown = image.size() == pixels ? image
                                          : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The setter detaches shared pixel data, so the caller's image keeps its own ratio even when
    // no scaling took place.
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

void render(const CanvasFactory& makeCanvas, const QString& svg, QSizeF points,
            std::function<void(std::optional<QImage>)> done)
{
    const QSize pixels = pixelSize(points);
    std::shared_ptr<CanvasService> canvas;
    if (makeCanvas)
        canvas = makeCanvas(QRect(QPoint(0, 0), pixels));
    if (!canvas) {
        // This failure also goes through the event loop, so done never runs before render has
        // returned.
        QTimer::singleShot(0, [done] { done(std::nullopt); });
        return;
    }
    // The page is released on a later turn of the event loop, never from inside one of its
    // own callbacks.
    auto finish = [canvas, done](std::optional<QImage> image) mutable {
        QTimer::singleShot(0, [keep = std::move(canvas)] {});
        done(std::move(image));
    };
    // The raw pointer stays valid inside the callbacks because finish, captured beside it, shares
    // ownership of the canvas.
    CanvasService* page = canvas.get();
    page->load(svg, [page, pixels, finish](std::optional<QString> error) mutable {
        if (error) {
            finish(std::nullopt);
            return;
        }
        page->rasterPNG(pixels.width(), pixels.height(), [finish](std::optional<QImage> raster) mutable {
            if (!raster || raster->isNull()) {
                finish(std::nullopt);
                return;
            }
            QImage image = *raster;
            image.setDevicePixelRatio(kScale);
            finish(std::move(image));
        });
    });
}

} // namespace SVGThumbnail

} // namespace norv
