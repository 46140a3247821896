#pragma once
// The model's canvas as the application holds it before and without the web engine: the
// deferred canvas that keeps the model's calls until the live page exists (the page itself
// is in the canvas module: app/canvas_module/web_canvas.h), the canvas that fails every call
// when that module cannot be opened, and the base of the pages that only rasterise.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/canvas_service.h"

namespace norv {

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
// starts only then; an UnavailableCanvas when it cannot start); later calls go straight to
// it. Until then it keeps the checkerboard switch itself.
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

    NORV_CANVAS_SERVICE_OPERATIONS;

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

// The canvas when the live page cannot be made: every call reports `reason` (or nothing),
// later, on the GUI thread; nothing reports once this canvas is gone.
class UnavailableCanvas final : public CanvasService {
public:
    explicit UnavailableCanvas(QString reason) : reason_(std::move(reason)) {}

    NORV_CANVAS_SERVICE_OPERATIONS;

private:
    void fail(Done done);
    template <class Callback>
    void nothing(Callback done);

    QString reason_;
    bool checkerboard_ = false;
    // Posted reports run in this context: they go with the canvas.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace norv
