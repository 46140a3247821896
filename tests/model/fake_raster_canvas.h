/*
 * Acts as a canvas driven by one Config that the caller owns. The caller sets the failure flags
 * and colour there and reads counters and recorded arguments back from the same object. Load and
 * raster results come through zero-delay timers, so an event loop must run before they arrive.
 */
#pragma once
// An off-screen page for thumbnails that loads and rasterises as told.
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include "model/canvas_service.h"

namespace norv::test {

// An off-screen page for thumbnails: loads and rasterises on a later turn of the event
// loop, succeeding or failing as configured.
class FakeRasterCanvas final : public CanvasService {
public:
    struct Config {
        bool loadFails = false;
        bool rasterFails = false;
        QColor color = QColor(10, 132, 255);
        // Only grows, while alive drops on destruction: two canvases built and one destroyed leave
        // made 2, alive 1.
        int made = 0;
        int alive = 0;
        QStringList loaded;
        QList<QSize> rasterSizes;
    };

    explicit FakeRasterCanvas(Config& config) : config_(config) { ++config_.made, ++config_.alive; }
    ~FakeRasterCanvas() override { --config_.alive; }

    void setShowsCheckerboard(bool) override {}
    bool showsCheckerboard() const override { return false; }
    void load(const QString& svg, Done done) override
    {
        config_.loaded << svg;
        // Read at call time, so changing loadFails later does not alter a pending load.
        const bool fails = config_.loadFails;
        QTimer::singleShot(0, [done, fails] { done(fails ? std::optional<QString>("no page") : std::nullopt); });
    }
    void rasterPNG(int width, int height, ImageDone done) override
    {
        config_.rasterSizes << QSize(width, height);
        if (config_.rasterFails) {
            QTimer::singleShot(0, [done] { done(std::nullopt); });
            return;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(config_.color);
        // The lambda holds its own copies and no this, so it can still fire after the canvas is
        // destroyed.
        QTimer::singleShot(0, [done, image] { done(image); });
    }
    // From here on, callbacks run before the call returns.
    void setColorBlindMode(ColorBlindMode, Done done) override { done(std::nullopt); }
    void setTransform(double, QSizeF, Done done) override { done(std::nullopt); }
    void setHiddenColors(const QStringList&, CountDone done) override { done(0); }
    void highlight(const std::optional<QString>&, CountDone done) override { done(0); }
    void selectOccurrence(const std::optional<QString>&, qint64, Done done) override { done(std::nullopt); }
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone done) override
    {
        done(true);
    }

private:
    // Must outlive the canvas, whose destructor writes to it.
    Config& config_;
};

} // namespace norv::test
