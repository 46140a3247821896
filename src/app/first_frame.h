#pragma once
// The first frame of a start with a file: the document drawn by librsvg at the canvas's
// first zoom (100 %), centred on the page's checkerboard, shown in the canvas area as soon as
// the window is painted and before the web engine starts; the live canvas takes its place
// once it has drawn the same view.
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "export/raster_worker.h"

namespace norv {

class FirstFrame {
public:
    // Reads the file and draws it on a thread of its own (no Qt application needed yet).
    // Nothing is drawn for a file that cannot be read or is large, a document the router
    // gives the web engine, one whose size or colours the canvas reads otherwise than
    // librsvg at start (units, the dark scheme), or one larger than a screen.
    static std::shared_ptr<FirstFrame> start(QString path,
                                             std::shared_ptr<RasterWorkerPool> pool = RasterWorkerPool::shared());
    ~FirstFrame();
    FirstFrame(const FirstFrame&) = delete;
    FirstFrame& operator=(const FirstFrame&) = delete;

    const QString& path() const { return path_; }
    // Whether the drawing has ended, with a picture or without one.
    bool settled() const;
    // The picture, premultiplied, one pixel per canvas pixel at 100 %; nothing while it is
    // drawn or when none is.
    std::optional<QImage> image() const;
    // Runs `then` on the context's thread once settled (at once when it is). GUI thread.
    void whenSettled(QObject* context, std::function<void()> then);

    // The canvas's own size of a document at 100 %: its view box's width and height, else
    // its width and height when plain numbers or pixels, else 256 × 256; nothing for a size
    // the page would read otherwise than librsvg (other units, percentages).
    static std::optional<QSize> canvasSize(const std::string& svg);

private:
    explicit FirstFrame(QString path);
    void draw(std::shared_ptr<RasterWorkerPool> pool);

    QString path_;
    mutable std::mutex mutex_;
    bool settled_ = false;
    std::optional<QImage> image_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
    std::jthread thread_;
};

// The first frame in the canvas area: the page's checkerboard in the appearance's colours
// and the picture where the page centres the drawing. Takes no input.
class FirstFrameView : public QWidget {
    Q_OBJECT
public:
    FirstFrameView(std::shared_ptr<FirstFrame> frame, bool dark, QWidget* parent = nullptr);

    // Whether the picture was on screen in the last paint.
    bool paintedPicture() const { return paintedPicture_; }
    const FirstFrame& frame() const { return *frame_; }
    // Where the picture's top-left corner is painted in this view: centred, as the page
    // centres the drawing, in the part the side panels leave uncovered.
    QPoint pictureOrigin() const;
    // The widths of the view's left and right edges the side panels cover.
    void setCoveredEdges(int leading, int trailing);
    // Whether `view` (a picture of the canvas area's size) shows `picture` at `origin`: its
    // opaque pixels there, to the shading of their edges.
    static bool showsPicture(const QImage& view, QPoint origin, const QImage& picture);

    // The page's checkerboard: 22-pixel squares, the top-left one in the second colour.
    static constexpr int kCell = 22;
    static QColor pageColor(bool dark, bool second);

signals:
    // After each paint (the window flushes it on this turn of the event loop).
    void painted(bool withPicture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<FirstFrame> frame_;
    bool dark_;
    bool paintedPicture_ = false;
    int coveredLeading_ = 0;
    int coveredTrailing_ = 0;
};

} // namespace norv
