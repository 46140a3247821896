#pragma once
// The model's canvas on the real web view: the canvas service the model talks to, carried
// out by an SVGCanvas, its futures turned into the service's callbacks.
#include <memory>

#include "model/canvas_service.h"

namespace norv {

class SVGCanvas;

class LiveCanvas final : public CanvasService {
public:
    explicit LiveCanvas(const QRect& frame);
    ~LiveCanvas() override;

    SVGCanvas& canvas() { return *canvas_; }

    void setShowsCheckerboard(bool on) override;
    bool showsCheckerboard() const override;
    void load(const QString& svg, Done done) override;
    void setColorBlindMode(ColorBlindMode mode, Done done) override;
    void setTransform(double zoom, QSizeF pan, Done done) override;
    void setHiddenColors(const QStringList& colors, CountDone done) override;
    void highlight(const std::optional<QString>& color, CountDone done) override;
    void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) override;
    void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                  const std::optional<QString>& value, FlagDone done) override;
    void rasterPNG(int width, int height, ImageDone done) override;

private:
    std::unique_ptr<SVGCanvas> canvas_;
};

// Makes live canvases; the first one made is reported through `first` (the model's own, the
// one the window shows).
CanvasFactory liveCanvasFactory(SVGCanvas** first);
// Makes off-screen live canvases for thumbnails.
CanvasFactory offscreenCanvasFactory();

} // namespace norv
