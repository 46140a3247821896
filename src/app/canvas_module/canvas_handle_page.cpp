// The handle overlay's page requests through the live canvas.
#include "app/canvas_module/web_canvas.h"

#include <QFuture>

#include "canvas/svg_canvas.h"
#include "ui/canvas/handle_overlay.h"

namespace norv {

namespace {

// Holds the page only weakly, because it may go before the overlay does. Once it has gone, a
// request returns without calling its callback, so a caller must not count on an answer.
class CanvasHandlePage final : public HandlePage {
public:
    explicit CanvasHandlePage(SVGCanvas& canvas) : canvas_(&canvas) {}

    void bounds(const QString& name, int occurrence, BoundsDone done) override
    {
        if (!canvas_)
            return;
        // The continuation takes the future rather than its value, so it also runs after a
        // failure: result() then rethrows in the try block and the callback gets an empty payload.
        canvas_->bounds(name, occurrence).then(canvas_.data(), [done](QFuture<std::optional<HandleBoundsPayload>> f) {
            std::optional<HandleBoundsPayload> payload;
            try {
                payload = f.result();
            } catch (...) {
                // A failed request leaves no geometry.
            }
            done(std::move(payload));
        });
    }

    void siblingBounds(const QString& excludeName, int excludeOccurrence, SiblingsDone done) override
    {
        if (!canvas_)
            return;
        canvas_->siblingBounds(excludeName, excludeOccurrence).then(canvas_.data(), [done](QFuture<QList<QRectF>> f) {
            std::vector<HandleRect> rects;
            try {
                for (const QRectF& r : f.result())
                    rects.push_back({r.x(), r.y(), r.width(), r.height()});
            } catch (...) {
                // Drops whatever was gathered before the throw: the callback gets the full list or
                // an empty one.
                rects.clear();
            }
            done(std::move(rects));
        });
    }

private:
    QPointer<SVGCanvas> canvas_;
};

} // namespace

std::unique_ptr<HandlePage> makeCanvasHandlePage(SVGCanvas& canvas)
{
    return std::make_unique<CanvasHandlePage>(canvas);
}

} // namespace norv
