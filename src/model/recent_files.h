#pragma once
// The rules of the recent-file list and the thumbnails its entries show: at most eight
// files, most recent first, one entry per path; a grey "SVG" placeholder drawn at once,
// replaced by a raster of the document when one can be made.
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "model/canvas_service.h"
#include "model/value_types.h"

namespace norv {

namespace RecentFiles {

inline constexpr std::size_t kMaxCount = 8;
// Thumbnails are 96 × 96 points, drawn at twice that many pixels.
inline constexpr QSizeF kThumbnailSize{96, 96};

// A file's identity in the list: its local path exactly as written (no link resolution).
QString pathOf(const QUrl& url);

// The list with the file in front, any other entry of the same path removed, cut to
// kMaxCount. The new entry carries `placeholder` until its thumbnail is rendered.
std::vector<RecentFile> recorded(std::vector<RecentFile> list, const QUrl& url, const QImage& placeholder);

// Gives the first entry with this path the image; false when there is none.
bool setThumbnail(std::vector<RecentFile>& list, const QString& path, const QImage& image);

} // namespace RecentFiles

namespace SVGThumbnail {

// Pixels for a size in points: twice each side, truncated, at least 1.
QSize pixelSize(QSizeF points);

// A rounded dark-grey tile with "SVG" in the middle, `points` in size (at twice the pixels).
QImage placeholder(QSizeF points);

// The image at the pixels it is shown at, each the average of the image's pixels it covers,
// for a screen of `devicePixelRatio`. A painter scaling down by more than half samples the
// image instead, and a line a pixel thin (a non-scaling stroke) can fall between its samples.
QImage shownAt(const QImage& image, QSize pixels, qreal devicePixelRatio);

// Renders the SVG on a canvas page of its own, made by `makeCanvas` and dropped when done,
// and reports an image of `points` size at twice the pixels, or nullopt on any failure.
// Reports later, once, on the GUI thread. The page is the canvas's, so the document's own
// scripts and remote references stay inert.
void render(const CanvasFactory& makeCanvas, const QString& svg, QSizeF points,
            std::function<void(std::optional<QImage>)> done);

} // namespace SVGThumbnail

} // namespace norv
