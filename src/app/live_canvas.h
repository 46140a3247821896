#pragma once
// The model's canvas on the real web view: the canvas service the model talks to, carried
// out by an SVGCanvas, its futures turned into the service's callbacks.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/canvas_service.h"

namespace norv {

class SVGCanvas;

class LiveCanvas final : public CanvasService {
public:
    explicit LiveCanvas(const QRect& frame);
    // Drives a canvas someone else keeps (so its page can outlive this service).
    explicit LiveCanvas(std::shared_ptr<SVGCanvas> canvas);
    ~LiveCanvas() override;

    SVGCanvas& canvas() { return *canvas_; }

    void setShowsCheckerboard(bool on) override;
    bool showsCheckerboard() const override;
    void load(const QString& svg, Done done) override;
    void loadShowing(const QString& svg, const CanvasView& view, Done done) override;
    void replaceShowing(const QString& svg, const CanvasView& view, Done done) override;
    void whenDrawn(Done done) override;
    void setColorBlindMode(ColorBlindMode mode, Done done) override;
    void setTransform(double zoom, QSizeF pan, Done done) override;
    void setHiddenColors(const QStringList& colors, CountDone done) override;
    void highlight(const std::optional<QString>& color, CountDone done) override;
    void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) override;
    void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                  const std::optional<QString>& value, FlagDone done) override;
    void rasterPNG(int width, int height, ImageDone done) override;

private:
    std::shared_ptr<SVGCanvas> canvas_;
};

// A canvas service that only loads and rasterises (the thumbnail pages): every other page
// operation reports a failure, or nothing.
class RasterOnlyCanvas : public CanvasService {
public:
    void setShowsCheckerboard(bool) override {}
    bool showsCheckerboard() const override { return false; }
    void setColorBlindMode(ColorBlindMode, Done done) override { done(unsupported()); }
    void setTransform(double, QSizeF, Done done) override { done(unsupported()); }
    void setHiddenColors(const QStringList&, CountDone done) override { done(std::nullopt); }
    void highlight(const std::optional<QString>&, CountDone done) override { done(std::nullopt); }
    void selectOccurrence(const std::optional<QString>&, qint64, Done done) override { done(unsupported()); }
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone done) override
    {
        done(std::nullopt);
    }

private:
    static QString unsupported() { return QStringLiteral("A thumbnail page only loads and rasterises"); }
};

// The model's canvas until its page exists: every call waits, in order, and is handed to
// the live canvas once one is attached (after the window's first paint, so the web engine
// starts only then); later calls go straight to it. Until then it keeps the checkerboard
// switch itself.
class DeferredCanvas final : public CanvasService {
public:
    // Called once, on the first call that has to wait.
    std::function<void()> onFirstWait;
    // Hands every waiting call to `live`, in order; once only.
    void attach(std::unique_ptr<CanvasService> live);
    bool attached() const { return live_ != nullptr; }
    // Called each time a load or loadShowing of the live canvas has finished well (never
    // after this canvas is gone).
    void setOnLoaded(std::function<void()> hook) { *onLoaded_ = std::move(hook); }

    void setShowsCheckerboard(bool on) override;
    bool showsCheckerboard() const override;
    void load(const QString& svg, Done done) override;
    void loadShowing(const QString& svg, const CanvasView& view, Done done) override;
    void replaceShowing(const QString& svg, const CanvasView& view, Done done) override;
    void whenDrawn(Done done) override;
    void setColorBlindMode(ColorBlindMode mode, Done done) override;
    void setTransform(double zoom, QSizeF pan, Done done) override;
    void setHiddenColors(const QStringList& colors, CountDone done) override;
    void highlight(const std::optional<QString>& color, CountDone done) override;
    void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) override;
    void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                  const std::optional<QString>& value, FlagDone done) override;
    void rasterPNG(int width, int height, ImageDone done) override;

private:
    // Runs the call on the live canvas, or keeps it for attach().
    void run(std::function<void(CanvasService&)> call);
    Done reporting(Done done);

    std::unique_ptr<CanvasService> live_;
    std::vector<std::function<void(CanvasService&)>> waiting_;
    bool checkerboard_ = false;
    bool waited_ = false;
    std::shared_ptr<std::function<void()>> onLoaded_ = std::make_shared<std::function<void()>>();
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

} // namespace norv
