/*
 * Carries out the model's CanvasService on web pages in two ways: LiveCanvas forwards each call to
 * an SVGCanvas that others may share, while a thumbnail service drives an off-screen renderer of
 * its own. Their asynchronous requests go through report(), which turns a future into a call for
 * its value or a call for its failure. The failure reaches a Done callback as text, and a count,
 * flag or image callback as nullopt. Pages that cannot be destroyed on the spot are handed to
 * releasePageLater(). The factories at the end of each part make the services.
 */
#include "app/canvas_module/web_canvas.h"

#include <QCoreApplication>
#include <QFuture>

#include <climits>
#include <exception>

#include "canvas/offscreen_renderer.h"
#include "canvas/page_release.h"
#include "canvas/svg_canvas.h"

namespace norv {

namespace {

// Rethrows the failure to sort it by type, so the pointer must not be null. CanvasError is tried
// first, so that its own description is used rather than the general what() text.
QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CanvasError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("The canvas failed.");
    }
}

// Reports a future's outcome once, on the GUI thread: its value, or the failure's description.
template <class T, class OnValue, class OnError>
void report(QObject* context, QFuture<T> future, OnValue onValue, OnError onError)
{
    // Bound to the context object: when that goes before the future finishes, neither callback
    // runs.
    future
        .then(context,
              [onValue, onError](QFuture<T> finished) {
                  try {
                      if constexpr (std::is_void_v<T>) {
                          // The future has already finished, so this does not block; it is called
                          // because it rethrows a stored failure, which a void future has no value
                          // to reveal.
                          finished.waitForFinished();
                          onValue();
                      } else {
                          onValue(finished.result());
                      }
                  } catch (...) {
                      onError(describe(std::current_exception()));
                  }
              });
}

// Clamps instead of casting: 3000000000 becomes 2147483647, where a plain cast would wrap to
// -1294967296 and name another occurrence.
int occurrenceArgument(qint64 occurrence)
{
    return occurrence > INT_MAX ? INT_MAX : occurrence < INT_MIN ? INT_MIN : int(occurrence);
}

} // namespace

LiveCanvas::LiveCanvas(const QRect& frame) : LiveCanvas(std::make_shared<SVGCanvas>(frame)) {}

LiveCanvas::LiveCanvas(std::shared_ptr<SVGCanvas> canvas) : canvas_(std::move(canvas))
{
    // The page's handler looks up this service's own one at each pick, so that one may be set,
    // replaced or left empty after construction.
    canvas_->onColorPicked = [this](const QString& color) {
        if (onColorPicked)
            onColorPicked(color);
    };
    canvas_->onElementPicked = [this](const QString& name, int occurrence) {
        if (onElementPicked)
            onElementPicked(name, occurrence);
    };
}

// The handlers are cleared first because releasePageLater() takes canvas_ away. When the
// application is still running, only this service's share is dropped, and the page stays while
// another owner holds it.
LiveCanvas::~LiveCanvas()
{
    // The page may outlive this service: its picks must not reach it any more.
    canvas_->onColorPicked = nullptr;
    canvas_->onElementPicked = nullptr;
    // A page can only be torn down while the web engine runs: at exit it goes before it.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        releasePageLater(std::move(canvas_));
}

void LiveCanvas::setShowsCheckerboard(bool on)
{
    canvas_->setShowsCheckerboard(on);
}

bool LiveCanvas::showsCheckerboard() const
{
    return canvas_->showsCheckerboard();
}

void LiveCanvas::load(const QString& svg, Done done)
{
    // For a Done callback nullopt means success and a text means failure. The page itself is the
    // context, so nothing is reported once it is gone.
    report(canvas_.get(), canvas_->load(svg), [done] { done(std::nullopt); }, [done](const QString& e) { done(e); });
}

void LiveCanvas::loadShowing(const QString& svg, const CanvasView& view, Done done)
{
    // The view is handed over by position: zoom, pan, mode and hidden colours must stay in this
    // order, here and in replaceShowing().
    report(canvas_.get(), canvas_->loadShowing(svg, {view.zoom, view.pan, view.mode, view.hiddenColors}),
           [done] { done(std::nullopt); }, [done](const QString& e) { done(e); });
}

void LiveCanvas::replaceShowing(const QString& svg, const CanvasView& view, Done done)
{
    report(canvas_.get(), canvas_->replaceShowing(svg, {view.zoom, view.pan, view.mode, view.hiddenColors}),
           [done] { done(std::nullopt); }, [done](const QString& e) { done(e); });
}

void LiveCanvas::whenDrawn(Done done)
{
    report(canvas_.get(), canvas_->whenDrawn(), [done] { done(std::nullopt); }, [done](const QString& e) { done(e); });
}

void LiveCanvas::setColorBlindMode(ColorBlindMode mode, Done done)
{
    report(canvas_.get(), canvas_->setColorBlindMode(mode), [done] { done(std::nullopt); },
           [done](const QString& e) { done(e); });
}

void LiveCanvas::setTransform(double zoom, QSizeF pan, Done done)
{
    report(canvas_.get(), canvas_->setTransform(zoom, pan), [done] { done(std::nullopt); },
           [done](const QString& e) { done(e); });
}

void LiveCanvas::setHiddenColors(const QStringList& colors, CountDone done)
{
    // The failure's text is dropped; nullopt keeps a failed request apart from a count of 0.
    report(canvas_.get(), canvas_->setHiddenColors(colors), [done](int count) { done(count); },
           [done](const QString&) { done(std::nullopt); });
}

void LiveCanvas::highlight(const std::optional<QString>& color, CountDone done)
{
    report(canvas_.get(), canvas_->highlight(color), [done](int count) { done(count); },
           [done](const QString&) { done(std::nullopt); });
}

void LiveCanvas::selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done)
{
    report(canvas_.get(), canvas_->selectOccurrence(name, occurrenceArgument(occurrence)),
           [done] { done(std::nullopt); }, [done](const QString& e) { done(e); });
}

void LiveCanvas::setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                          const std::optional<QString>& value, FlagDone done)
{
    // Three outcomes: true or false as the page answers, nullopt when the request failed.
    report(canvas_.get(), canvas_->setAttributeByOccurrence(name, occurrenceArgument(occurrence), attribute, value),
           [done](bool found) { done(found); }, [done](const QString&) { done(std::nullopt); });
}

void LiveCanvas::rasterPNG(int width, int height, ImageDone done)
{
    report(canvas_.get(), canvas_->rasterPNG(width, height), [done](const QImage& image) { done(image); },
           [done](const QString&) { done(std::nullopt); });
}

// Stores a page in *first only while that is empty, so later pages leave it alone. The pointer is
// kept by the factory and must stay valid for as long as the factory is called; the stored share
// keeps the page alive beyond its service.
CanvasFactory liveCanvasFactory(std::shared_ptr<SVGCanvas>* first)
{
    return [first](const QRect& frame) -> std::unique_ptr<CanvasService> {
        auto page = std::make_shared<SVGCanvas>(frame);
        if (first && !*first)
            *first = page;
        return std::make_unique<LiveCanvas>(std::move(page));
    };
}

// As above, but *first does not own the page and is not reset when the page goes: it may be used
// only while the page lives.
CanvasFactory liveCanvasFactory(SVGCanvas** first)
{
    return [first](const QRect& frame) -> std::unique_ptr<CanvasService> {
        auto page = std::make_shared<SVGCanvas>(frame);
        if (first && !*first)
            *first = page.get();
        return std::make_unique<LiveCanvas>(std::move(page));
    };
}

namespace {

// A thumbnail page: the model's canvas service carried out by an off-screen renderer. The
// first load creates the renderer, later loads reload it; rasters come from its cache or
// its page; dropping the service closes it. Only load and rasterPNG are served.
class OffscreenThumbnailCanvas final : public RasterOnlyCanvas {
public:
    OffscreenThumbnailCanvas() : slot_(std::make_shared<Slot>()) {}

    ~OffscreenThumbnailCanvas() override { release(std::move(slot_->renderer)); }

    void load(const QString& svg, Done done) override
    {
        // Each load takes a new number, so a creation that finishes late can tell it was
        // overtaken. With two loads before any renderer exists, the creations carry 1 and 2: the
        // first finds 2 in the slot and is closed, the second matches and is kept.
        const std::uint64_t generation = ++slot_->generation;
        if (slot_->renderer) {
            report(slot_->renderer.get(), slot_->renderer->loadSVG(svg), [done] { done(std::nullopt); },
                   [done](const QString& e) { done(e); });
            return;
        }
        // The creation may finish after this service is gone: it reports to the application
        // and finds the service through a weak link.
        std::weak_ptr<Slot> weak = slot_;
        report(QCoreApplication::instance(), OffscreenSVGRenderer::create(svg, 0),
               [weak, generation, done](std::shared_ptr<OffscreenSVGRenderer> made) {
                   const std::shared_ptr<Slot> slot = weak.lock();
                   if (!slot || slot->renderer || generation != slot->generation) {
                       // The service went, or another load overtook this one.
                       release(std::move(made));
                       if (slot)
                           done(QStringLiteral("The thumbnail page was replaced"));
                       return;
                   }
                   slot->renderer = std::move(made);
                   done(std::nullopt);
               },
               [weak, done](const QString& e) {
                   // A failed creation is reported even when a later load overtook it; only a
                   // service that has gone hears nothing.
                   if (!weak.expired())
                       done(e);
               });
    }

    void rasterPNG(int width, int height, ImageDone done) override
    {
        // Until a first load has finished there is no page to draw: the callback gets nullopt at
        // once, before this call returns.
        if (!slot_->renderer) {
            done(std::nullopt);
            return;
        }
        report(slot_->renderer.get(), slot_->renderer->rasterImage(width, height),
               [done](const QImage& image) { done(image); }, [done](const QString&) { done(std::nullopt); });
    }

private:
    // Owned by the service alone, while pending creations hold weak links: when the service goes,
    // the slot expires and they see it.
    struct Slot {
        std::shared_ptr<OffscreenSVGRenderer> renderer;
        std::uint64_t generation = 0;
    };

    // Closes a renderer and lets it go on a later turn of the event loop, never inside one
    // of its own callbacks.
    static void release(std::shared_ptr<OffscreenSVGRenderer> renderer)
    {
        // Null when the service goes before any renderer was made.
        if (!renderer)
            return;
        renderer->close();
        releasePageLater(std::move(renderer));
    }

    std::shared_ptr<Slot> slot_;
};

} // namespace

CanvasFactory offscreenCanvasFactory()
{
    // The frame is not used: a thumbnail's size comes with each rasterPNG() call.
    return [](const QRect&) -> std::unique_ptr<CanvasService> { return std::make_unique<OffscreenThumbnailCanvas>(); };
}

void readCanvasMarkup(const std::weak_ptr<SVGCanvas>& page,
                      std::function<void(std::optional<QString> text, QString error)> done)
{
    // The lock holds the page only until this function returns. If the page goes before its markup
    // arrives, done is not called; otherwise it gets the text with an empty error, or nullopt with
    // the reason.
    const std::shared_ptr<SVGCanvas> canvas = page.lock();
    if (!canvas) {
        done(std::nullopt, QStringLiteral("the canvas is gone"));
        return;
    }
    report(
        canvas.get(), canvas->currentSVG(), [done](const QString& text) { done(text, QString()); },
        [done](const QString& error) { done(std::nullopt, error); });
}

} // namespace norv
