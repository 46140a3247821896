/*
 * Stands in for the page's canvas at two stages: while it does not exist yet, and when it cannot
 * exist. The deferred canvas turns each page operation into a closure and passes it to run(),
 * which queues it until attach() supplies a live canvas and calls that canvas directly afterwards.
 * The checkerboard switch skips the queue, as its getter must answer at once. The unavailable
 * canvas does no page work and answers from the event loop; attached to a deferred canvas, it also
 * answers the calls that waited.
 */
#include "app/live_canvas.h"

#include <QTimer>

#include <utility>

namespace norv {

void DeferredCanvas::attach(std::unique_ptr<CanvasService> live)
{
    // The first canvas stays: a later one, or null, changes nothing and leaves the queue as it is.
    if (live_ || !live)
        return;
    live_ = std::move(live);
    // The switch was never queued, so it is handed over here, ahead of the waiting calls.
    live_->setShowsCheckerboard(checkerboard_);
    // The forwarders look up this object's callback at each pick, so one assigned or replaced
    // after attach() still takes effect.
    live_->onColorPicked = [this](const QString& color) {
        if (onColorPicked)
            onColorPicked(color);
    };
    live_->onElementPicked = [this](const QString& name, qint64 occurrence) {
        if (onElementPicked)
            onElementPicked(name, occurrence);
    };
    // The queue is emptied before it is walked. With live_ already set, a call made from inside a
    // replayed one goes straight to the page and cannot grow the list under the loop.
    for (auto& call : std::exchange(waiting_, {}))
        call(*live_);
}

void DeferredCanvas::run(std::function<void(CanvasService&)> call)
{
    if (live_) {
        call(*live_);
        return;
    }
    // Queued before the hook runs, so an attach() made inside onFirstWait would replay this call
    // too. With load() then setTransform() waiting, the hook fires at load() only, and attach()
    // runs both in that order.
    waiting_.push_back(std::move(call));
    if (!waited_) {
        waited_ = true;
        if (onFirstWait)
            onFirstWait();
    }
}

CanvasService::Done DeferredCanvas::reporting(Done done)
{
    // Holds the hook's slot weakly, not `this`: once this canvas is gone the lock fails and only
    // `done` runs. The slot is read on completion, so a hook set after the load was queued still
    // counts.
    return [hook = std::weak_ptr<std::function<void()>>(onLoaded_), done = std::move(done)](std::optional<QString> error) {
        if (const auto loaded = hook.lock(); !error && loaded && *loaded)
            (*loaded)();
        done(std::move(error));
    };
}

void DeferredCanvas::setShowsCheckerboard(bool on)
{
    checkerboard_ = on;
    if (live_)
        live_->setShowsCheckerboard(on);
}

bool DeferredCanvas::showsCheckerboard() const
{
    return live_ ? live_->showsCheckerboard() : checkerboard_;
}

void DeferredCanvas::load(const QString& svg, Done done)
{
    // The closure owns copies of its arguments, because it may run long after the caller's
    // references have ended.
    run([svg, done = reporting(std::move(done))](CanvasService& c) { c.load(svg, done); });
}

void DeferredCanvas::loadShowing(const QString& svg, const CanvasView& view, Done done)
{
    run([svg, view, done = reporting(std::move(done))](CanvasService& c) { c.loadShowing(svg, view, done); });
}

// The live page's own swap and wait, never the defaults: those would load a page anew
// (the drawing gone until the new one is drawn) and report drawn at once.
void DeferredCanvas::replaceShowing(const QString& svg, const CanvasView& view, Done done)
{
    run([svg, view, done = reporting(std::move(done))](CanvasService& c) { c.replaceShowing(svg, view, done); });
}

void DeferredCanvas::whenDrawn(Done done)
{
    // Not wrapped in reporting(): waiting for a drawing loads nothing, so the loaded hook stays
    // quiet.
    run([done](CanvasService& c) { c.whenDrawn(done); });
}

void DeferredCanvas::setColorBlindMode(ColorBlindMode mode, Done done)
{
    run([mode, done](CanvasService& c) { c.setColorBlindMode(mode, done); });
}

void DeferredCanvas::setTransform(double zoom, QSizeF pan, Done done)
{
    run([zoom, pan, done](CanvasService& c) { c.setTransform(zoom, pan, done); });
}

void DeferredCanvas::setHiddenColors(const QStringList& colors, CountDone done)
{
    run([colors, done](CanvasService& c) { c.setHiddenColors(colors, done); });
}

void DeferredCanvas::highlight(const std::optional<QString>& color, CountDone done)
{
    run([color, done](CanvasService& c) { c.highlight(color, done); });
}

void DeferredCanvas::selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done)
{
    run([name, occurrence, done](CanvasService& c) { c.selectOccurrence(name, occurrence, done); });
}

void DeferredCanvas::setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                              const std::optional<QString>& value, FlagDone done)
{
    run([name, occurrence, attribute, value, done](CanvasService& c) {
        c.setAttributeByOccurrence(name, occurrence, attribute, value, done);
    });
}

void DeferredCanvas::rasterPNG(int width, int height, ImageDone done)
{
    run([width, height, done](CanvasService& c) { c.rasterPNG(width, height, done); });
}

void UnavailableCanvas::fail(Done done)
{
    // A zero timer keeps `done` from running inside the caller's own call; the reason is copied
    // into the closure.
    QTimer::singleShot(0, context_.get(), [done = std::move(done), reason = reason_] { done(reason); });
}

// For callbacks whose empty optional means no result (count, flag, image). A Done must go to
// fail() instead, since there an empty optional means success.
template <class Callback>
void UnavailableCanvas::nothing(Callback done)
{
    QTimer::singleShot(0, context_.get(), [done = std::move(done)] { done(std::nullopt); });
}

void UnavailableCanvas::setShowsCheckerboard(bool on)
{
    checkerboard_ = on;
}

bool UnavailableCanvas::showsCheckerboard() const
{
    return checkerboard_;
}

void UnavailableCanvas::load(const QString&, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::loadShowing(const QString&, const CanvasView&, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::replaceShowing(const QString&, const CanvasView&, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::whenDrawn(Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::setColorBlindMode(ColorBlindMode, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::setTransform(double, QSizeF, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::setHiddenColors(const QStringList&, CountDone done)
{
    nothing(std::move(done));
}

void UnavailableCanvas::highlight(const std::optional<QString>&, CountDone done)
{
    nothing(std::move(done));
}

void UnavailableCanvas::selectOccurrence(const std::optional<QString>&, qint64, Done done)
{
    fail(std::move(done));
}

void UnavailableCanvas::setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                                 FlagDone done)
{
    nothing(std::move(done));
}

void UnavailableCanvas::rasterPNG(int, int, ImageDone done)
{
    nothing(std::move(done));
}

} // namespace norv
