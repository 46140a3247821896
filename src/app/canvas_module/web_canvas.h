#pragma once
// The model's canvas on the real web view: the canvas service the model talks to, carried
// out by an SVGCanvas, its futures turned into the service's callbacks; thumbnail pages on
// off-screen renderers; the handle overlay's measures through the page.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/live_canvas.h"
#include "model/canvas_service.h"

namespace norv {

class HandlePage;
class SVGCanvas;

class LiveCanvas final : public CanvasService {
public:
    explicit LiveCanvas(const QRect& frame);
    // Drives a canvas someone else keeps (so its page can outlive this service).
    explicit LiveCanvas(std::shared_ptr<SVGCanvas> canvas);
    ~LiveCanvas() override;

    SVGCanvas& canvas() { return *canvas_; }

    NORV_CANVAS_SERVICE_OPERATIONS;

private:
    std::shared_ptr<SVGCanvas> canvas_;
};

// Makes live canvases. The first one made (the model's own, the one the window shows) is
// also kept in `first`, so its page can be torn down after the model is gone: a page that
// goes runs the engine's pending messages, and their callbacks must not meet a model that
// is half destroyed.
CanvasFactory liveCanvasFactory(std::shared_ptr<SVGCanvas>* first);
// The same, reporting the first page without keeping it: it goes with the model's canvas.
CanvasFactory liveCanvasFactory(SVGCanvas** first);
// Makes thumbnail pages: each one is an off-screen renderer of its own, created by its
// first load and closed when the page is dropped.
CanvasFactory offscreenCanvasFactory();

// Reads the page's current document markup once, reporting on the GUI thread the text, or
// nothing and the failure's description (also when the page is gone).
void readCanvasMarkup(const std::weak_ptr<SVGCanvas>& page,
                      std::function<void(std::optional<QString> text, QString error)> done);

// Measures through a live canvas; answers nothing once the canvas is gone.
std::unique_ptr<HandlePage> makeCanvasHandlePage(SVGCanvas& canvas);

} // namespace norv
