#include "app/canvas_module/web_canvas_engine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEnginePage>

#include "app/canvas_module/web_canvas.h"
#include "app/canvas_module/web_renderer.h"
#include "base/startup_trace.h"
#include "canvas/page_release.h"
#include "canvas/svg_canvas.h"
#include "ui/canvas/handle_overlay.h"

namespace norv {

namespace {

// Keeps the page's backdrop opaque in the window colour of its view. A page with a
// translucent background makes the web engine stack its view above every other widget of
// the window (a view that renders through a texture is either see-through or covered by its
// siblings, never both), and the floating panels over the canvas would not be drawn. The
// page paints its own checkerboard, so the backdrop changes nothing the user sees.
class OpaqueBackdrop final : public QObject {
public:
    explicit OpaqueBackdrop(QWebEngineView* view) : QObject(view), view_(view)
    {
        view->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        if (!view_->page())
            return;
        QColor backdrop = view_->palette().color(QPalette::Window);
        backdrop.setAlpha(255);
        if (view_->page()->backgroundColor() != backdrop)
            view_->page()->setBackgroundColor(backdrop);
    }

    QWebEngineView* view_;
};

class WebLivePage final : public LivePage {
public:
    explicit WebLivePage(bool dark) : canvas_(std::make_shared<SVGCanvas>(QRect(0, 0, 1024, 1024)))
    {
        canvas_->startPage();
        // The model hands every document its zoom with it; a drawing never shows without.
        canvas_->setHoldsDrawingUntilTransform(true);
        // The page's engine took its colour scheme at start; the window's can change later.
        canvas_->setDarkAppearance(dark);
        new OpaqueBackdrop(canvas_->webView());
    }

    ~WebLivePage() override
    {
        // A page can only be torn down while the web engine runs: at exit it goes before it.
        if (!QCoreApplication::instance() || QCoreApplication::closingDown())
            releasePageLater(std::move(canvas_));
    }

    QWidget* view() const override { return canvas_->webView(); }

    std::unique_ptr<CanvasService> makeService() override { return std::make_unique<LiveCanvas>(canvas_); }

    std::unique_ptr<HandlePage> makeHandlePage() override { return makeCanvasHandlePage(*canvas_); }

    void setDarkAppearance(bool dark) override { canvas_->setDarkAppearance(dark); }

    void setCoveredEdges(int leading, int trailing) override { canvas_->setCoveredEdges(leading, trailing); }

    void setZoomHandlers(std::function<void(double)> magnify, std::function<void(const QString&)> zoomKey) override
    {
        canvas_->onMagnify = std::move(magnify);
        canvas_->setOnZoomKey(std::move(zoomKey));
    }

    void readMarkup(ExportEnvironment::TextDone done) override { readCanvasMarkup(canvas_, std::move(done)); }

    std::optional<QImage> shownPicture() override
    {
        QQuickWidget* quick = drawingSurface();
        if (!quick)
            return std::nullopt;
        return quick->grab().toImage();
    }

    void redraw() override
    {
        if (QQuickWidget* quick = drawingSurface()) {
            if (quick->quickWindow())
                quick->quickWindow()->update();
            quick->update();
        }
    }

private:
    // The Qt Quick widget the view draws its frames into.
    QQuickWidget* drawingSurface() const { return qobject_cast<QQuickWidget*>(canvas_->webView()->focusProxy()); }

    std::shared_ptr<SVGCanvas> canvas_;
};

class WebCanvasEngine final : public CanvasEngine {
public:
    std::unique_ptr<LivePage> makeLivePage(bool dark) override
    {
        traceStartup("canvas starting");
        auto page = std::make_unique<WebLivePage>(dark);
        traceStartup("canvas started");
        return page;
    }

    QWidget* makeSurfaceHolder(QWidget* parent) override
    {
        // (The software renderer is a scene graph backend of its own: graphicsApi() still
        // names the hardware interface it would have used.)
        if (QQuickWindow::sceneGraphBackend() == QLatin1String("software") ||
            qgetenv("QT_QUICK_BACKEND") == "software" || qgetenv("QMLSCENE_DEVICE") == "software")
            return nullptr;
        // An empty Qt Quick widget, unseen, has its window made for drawing through the
        // graphics card until the page's own view arrives.
        auto* surface = new QQuickWidget(parent);
        surface->setObjectName(QStringLiteral("CanvasSurfaceHolder"));
        surface->setAttribute(Qt::WA_TransparentForMouseEvents);
        surface->hide();
        return surface;
    }

    std::unique_ptr<ExportRunRenderer> makeRunRenderer() override { return makeOffscreenPageRenderer(); }

    void rasterize(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done) override
    {
        rasterizeOnOwnPage(svg, pixels, std::move(done));
    }
};

} // namespace

void applySceneGraph(SceneGraphChoice choice)
{
    if (choice == SceneGraphChoice::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

std::unique_ptr<CanvasEngine> makeWebCanvasEngine(SceneGraphChoice sceneGraph)
{
    applySceneGraph(sceneGraph);
    SVGCanvas::registerUrlScheme();
    return std::make_unique<WebCanvasEngine>();
}

} // namespace norv
