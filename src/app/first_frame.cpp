#include "app/first_frame.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/startup_trace.h"
#include "document/svg_parser.h"
#include "export/route/raster_route.h"

namespace norv {

namespace {

// A first frame is for icons: larger files wait for the page.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
constexpr int kMaxSide = 4096;

// A length the page and librsvg both read as pixels: a plain number, or one in px.
std::optional<double> pixels(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() > 2 && text.substr(text.size() - 2) == "px")
        text.remove_suffix(2);
    return parseCNumber(text);
}

} // namespace

std::optional<QSize> FirstFrame::canvasSize(const std::string& svg)
{
    SVGDocument document;
    try {
        document = SVGParser().parse(svg);
    } catch (const SVGParseError&) {
        return std::nullopt;
    }
    if (!document.root)
        return std::nullopt;
    const SVGElement& root = *document.root;
    double width = 0, height = 0;
    // As the page sizes the drawing: the view box, else the root's width and height.
    if (const std::string* box = root.findAttr("viewBox")) {
        const std::vector<double> numbers = parseNumberList(*box);
        if (numbers.size() >= 4 && numbers[2] > 0 && numbers[3] > 0)
            width = numbers[2], height = numbers[3];
    }
    if (width <= 0 || height <= 0) {
        const std::string* w = root.findAttr("width");
        const std::string* h = root.findAttr("height");
        if (w || h) {
            if (!w || !h)
                return std::nullopt;
            const std::optional<double> pw = pixels(*w), ph = pixels(*h);
            if (!pw || !ph || *pw <= 0 || *ph <= 0)
                return std::nullopt;
            width = *pw, height = *ph;
        } else {
            width = height = 256;
        }
    }
    // Whole pixels only: a fractional size is laid out on the page's own grid.
    if (std::abs(width - std::round(width)) > 1e-6 || std::abs(height - std::round(height)) > 1e-6)
        return std::nullopt;
    if (width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

FirstFrame::FirstFrame(QString path) : path_(std::move(path)) {}

FirstFrame::~FirstFrame() = default;

std::shared_ptr<FirstFrame> FirstFrame::start(QString path, std::shared_ptr<RasterWorkerPool> pool)
{
    std::shared_ptr<FirstFrame> frame(new FirstFrame(std::move(path)));
    // The thread holds the frame only weakly: it ends with the frame's owner.
    frame->thread_ = std::jthread([raw = frame.get(), pool = std::move(pool)] { raw->draw(pool); });
    return frame;
}

void FirstFrame::draw(std::shared_ptr<RasterWorkerPool> pool)
{
    std::optional<QImage> picture;
    try {
        const std::string path = path_.toStdString();
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(path, error);
        if (!error && bytes <= kMaxFileBytes) {
            std::ifstream in(path, std::ios::binary);
            const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::optional<QSize> size = canvasSize(svg);
            // The canvas shows a document in the appearance's scheme, an export in the light
            // one: a document that asks which is left to the page.
            const bool light = svg.find("prefers-color-scheme") == std::string::npos;
            const RasterRoute route = size && light ? chooseRasterEngine(svg) : RasterRoute::web("");
            if (size && route.nativeAt(size->width(), size->height())) {
                RasterWorkerPool::Lease worker = pool->acquire();
                // Drawn in the same round trip.
                worker->load(svg, {}, size->width(), size->height(), &route);
                // Read where the worker drew it (valid while the lease is held): one copy.
                const PremultipliedView raster = worker->drawShared(size->width(), size->height());
                // Cairo's words and Qt's premultiplied ARGB are the same 32-bit values.
                QImage image(raster.width, raster.height, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < raster.height; ++y)
                    std::memcpy(image.scanLine(y), raster.argb + static_cast<std::size_t>(y) * raster.width,
                                static_cast<std::size_t>(raster.width) * 4);
                picture = std::move(image);
                traceStartup("first frame drawn");
            }
        }
    } catch (...) {
        // No first frame: the page shows the document as it always has.
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    {
        std::lock_guard lock(mutex_);
        image_ = std::move(picture);
        settled_ = true;
        waiting = std::exchange(waiting_, {});
    }
    // Handed to the GUI thread, which alone may look at the contexts.
    if (!waiting.empty())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [waiting = std::move(waiting)] {
                for (const auto& [context, then] : waiting)
                    if (context)
                        then();
            },
            Qt::QueuedConnection);
}

bool FirstFrame::settled() const
{
    std::lock_guard lock(mutex_);
    return settled_;
}

std::optional<QImage> FirstFrame::image() const
{
    std::lock_guard lock(mutex_);
    return image_;
}

void FirstFrame::whenSettled(QObject* context, std::function<void()> then)
{
    {
        std::lock_guard lock(mutex_);
        if (!settled_) {
            waiting_.emplace_back(context, std::move(then));
            return;
        }
    }
    then();
}

// ---- the view ----------------------------------------------------------------------------

QColor FirstFrameView::pageColor(bool dark, bool second)
{
    if (dark)
        return second ? QColor(0x29, 0x29, 0x2f) : QColor(0x1e, 0x1e, 0x23);
    return second ? QColor(0xe2, 0xe2, 0xe7) : QColor(0xf0, 0xf0, 0xf2);
}

FirstFrameView::FirstFrameView(std::shared_ptr<FirstFrame> frame, bool dark, QWidget* parent)
    : QWidget(parent), frame_(std::move(frame)), dark_(dark)
{
    setObjectName(QStringLiteral("FirstFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not marked opaque, though it paints every pixel: the window then keeps painting the
    // live canvas beneath it, whose frames are ready the moment this view goes.
    QPointer<FirstFrameView> self(this);
    frame_->whenSettled(this, [self] {
        if (self)
            self->update();
    });
}

QPoint FirstFrameView::pictureOrigin() const
{
    // Where the page centres the drawing in the view, on whole pixels.
    const std::optional<QImage> image = frame_->image();
    const int free = width() - coveredLeading_ - coveredTrailing_;
    return image ? QPoint(coveredLeading_ + (free - image->width()) / 2, (height() - image->height()) / 2) : QPoint();
}

void FirstFrameView::setCoveredEdges(int leading, int trailing)
{
    if (leading == coveredLeading_ && trailing == coveredTrailing_)
        return;
    coveredLeading_ = leading;
    coveredTrailing_ = trailing;
    update();
}

bool FirstFrameView::showsPicture(const QImage& view, QPoint origin, const QImage& picture)
{
    if (view.isNull() || picture.isNull())
        return false;
    const QImage shown = view.convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = picture.convertToFormat(QImage::Format_ARGB32);
    int compared = 0, matching = 0;
    // A grid of samples over the picture; only fully opaque pixels say what must show.
    const int step = std::max(1, std::min(drawn.width(), drawn.height()) / 16);
    for (int y = step / 2; y < drawn.height(); y += step) {
        for (int x = step / 2; x < drawn.width(); x += step) {
            const QRgb want = drawn.pixel(x, y);
            const QPoint at = origin + QPoint(x, y);
            if (qAlpha(want) != 255 || !shown.rect().contains(at))
                continue;
            const QRgb got = shown.pixel(at);
            ++compared;
            if (std::abs(qRed(got) - qRed(want)) <= 24 && std::abs(qGreen(got) - qGreen(want)) <= 24 &&
                std::abs(qBlue(got) - qBlue(want)) <= 24)
                ++matching;
        }
    }
    return compared > 0 && matching * 10 >= compared * 9;
}

void FirstFrameView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), pageColor(dark_, false));
    const QColor second = pageColor(dark_, true);
    for (int y = 0; y < height(); y += kCell)
        for (int x = 0; x < width(); x += kCell)
            if ((x / kCell + y / kCell) % 2 == 0)
                p.fillRect(QRect(x, y, kCell, kCell), second);
    const std::optional<QImage> image = frame_->image();
    paintedPicture_ = image.has_value();
    if (image)
        p.drawImage(pictureOrigin(), *image);
    p.end();
    emit painted(paintedPicture_);
}

} // namespace norv
