#pragma once
// What the canvas module offers the application: the live canvas's page and the web engine's
// renderers, behind interfaces that neither link the web engine nor Qt Quick. The module
// (libnorv_canvas_module.so, src/app/canvas_module) implements them; the application opens
// it at run time (app/canvas_module.h).
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/scene_graph.h"
#include "model/canvas_service.h"
#include "model/export/export_environment.h"

class QWidget;

namespace norv {

class HandlePage;

// Changes with every change of the interfaces below (and of those they pass: CanvasService,
// ExportRunRenderer, HandlePage).
inline constexpr int kCanvasModuleInterface = 1;
// The module's file name, and the C name of its entry point:
//   CanvasEngine* norv_canvas_engine(int interface, const char* version, int sceneGraph)
// which returns nullptr for an interface or a Norv version other than its own: a module of
// another build is refused.
inline constexpr const char* kCanvasModuleFile = "libnorv_canvas_module.so";
inline constexpr const char* kCanvasModuleEntry = "norv_canvas_engine";

// The live canvas's page as the main window holds it. GUI thread.
class LivePage {
public:
    virtual ~LivePage() = default;
    // The page's view; the canvas area takes it.
    virtual QWidget* view() const = 0;
    // The model's canvas service carried out by this page (the page may outlive it).
    virtual std::unique_ptr<CanvasService> makeService() = 0;
    // Where the handle overlay measures elements: this page.
    virtual std::unique_ptr<HandlePage> makeHandlePage() = 0;
    virtual void setDarkAppearance(bool dark) = 0;
    // How far the floating panels cover the view from its leading and trailing edges.
    virtual void setCoveredEdges(int leading, int trailing) = 0;
    // The page's own pinch steps (relative magnification) and zoom keys ("+", "=", "-", "0").
    virtual void setZoomHandlers(std::function<void(double delta)> magnify,
                                 std::function<void(const QString& key)> zoomKey) = 0;
    // The document markup the page holds, with its live patches: done on the GUI thread.
    virtual void readMarkup(ExportEnvironment::TextDone done) = 0;
    // The picture the view shows now, as its own drawing surface holds it; nothing when the
    // view has none of its own.
    virtual std::optional<QImage> shownPicture() = 0;
    // Has the view draw its latest frame again (something that covered it went).
    virtual void redraw() = 0;
};

// What the module offers. Made by the entry point once per process, after it has told Qt
// Quick how to draw and registered the canvas's page scheme; lives as long as the process.
class CanvasEngine {
public:
    virtual ~CanvasEngine() = default;
    // A live page, started with no document, in the dark or light scheme. GUI thread.
    virtual std::unique_ptr<LivePage> makeLivePage(bool dark) = 0;
    // A hidden widget in `parent` that makes its window ready for a view drawn through the
    // graphics card (made before the window shows; a view added to a shown window would have
    // it made again); nullptr where Qt Quick draws in software. GUI thread.
    virtual QWidget* makeSurfaceHolder(QWidget* parent) = 0;
    // The off-screen web page as an export run's renderer (any thread; it works on the GUI
    // thread's page).
    virtual std::unique_ptr<ExportRunRenderer> makeRunRenderer() = 0;
    // One raster of svg at exactly `pixels` on a page of its own: done on the GUI thread.
    virtual void rasterize(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done) = 0;
};

} // namespace norv
