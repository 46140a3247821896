#pragma once
// What the model needs of the canvas: the web-view page it owns, its asynchronous page
// operations and its two pick callbacks. The canvas subsystem implements it; tests use a fake.
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "base/color_blind_mode.h"

namespace norv {

// How a drawing is shown on the canvas: what the model lays on it after every load.
struct CanvasView {
    double zoom = 1;
    QSizeF pan;
    ColorBlindMode mode = ColorBlindMode::normal;
    QStringList hiddenColors;
};

// Every page operation runs on the GUI thread and reports later, once, through its callback.
// A failure carries the error's description; callers may ignore it.
class CanvasService {
public:
    using Done = std::function<void(std::optional<QString> error)>;
    using CountDone = std::function<void(std::optional<int> count)>; // nullopt: failed
    using FlagDone = std::function<void(std::optional<bool> result)>; // nullopt: failed
    using ImageDone = std::function<void(std::optional<QImage> image)>; // nullopt: failed

    virtual ~CanvasService() = default;

    // When true, pages loaded afterwards show a checkerboard behind the drawing.
    virtual void setShowsCheckerboard(bool on) = 0;
    virtual bool showsCheckerboard() const = 0;

    // Replaces the page with one built from the text; reports once the page has loaded.
    // A load drops everything applied to the previous page (mode, transform, hidden colours…).
    virtual void load(const QString& svg, Done done) = 0;
    // Loads as load() does and shows the drawing with `view` from its first frame; reports
    // the load's outcome once the view is on. This default lays the view on after the load,
    // one call after another; a page that can take both in one step does.
    virtual void loadShowing(const QString& svg, const CanvasView& view, Done done)
    {
        load(svg, [this, view, done](std::optional<QString> error) {
            if (error) {
                done(error);
                return;
            }
            setColorBlindMode(view.mode, [this, view, done](std::optional<QString>) {
                setTransform(view.zoom, view.pan, [this, view, done](std::optional<QString>) {
                    if (!view.hiddenColors.isEmpty())
                        setHiddenColors(view.hiddenColors, [](std::optional<int>) {});
                    done(std::nullopt);
                });
            });
        });
    }
    // Another text of the drawing on show (recoloured, say), shown with `view`; reports as
    // loadShowing does. A page that can swaps the drawing in place, so the old one stays on
    // show until the new one is drawn; this default loads the page anew.
    virtual void replaceShowing(const QString& svg, const CanvasView& view, Done done)
    {
        loadShowing(svg, view, std::move(done));
    }
    // Reports once the page has drawn a frame with what it was given so far (after a load has
    // reported, a large drawing is still being laid out and painted); this default at once.
    virtual void whenDrawn(Done done) { done(std::nullopt); }
    virtual void setColorBlindMode(ColorBlindMode mode, Done done) = 0;
    // Scales the drawing by `zoom` and moves it by `pan` points, without reloading.
    virtual void setTransform(double zoom, QSizeF pan, Done done) = 0;
    // Shows everything hidden before, then hides elements painted in the listed colours.
    virtual void setHiddenColors(const QStringList& colors, CountDone done) = 0;
    // Outlines elements painted in the colour; nullopt removes the outlines.
    virtual void highlight(const std::optional<QString>& color, CountDone done) = 0;
    // Outlines the element (name, 1-based occurrence); no name only clears the outline.
    virtual void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) = 0;
    // Sets or (for nullopt or "") removes one attribute of the addressed element in the page.
    virtual void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,
                                          const std::optional<QString>& value, FlagDone done) = 0;
    // The drawing rasterised to exactly width × height pixels with its transparency. A
    // canvas that cannot rasterise reports a failure (this default).
    virtual void rasterPNG(int width, int height, ImageDone done)
    {
        (void)width;
        (void)height;
        done(std::nullopt);
    }

    // Called on the GUI thread with the clicked element's fill, else its stroke, as written.
    std::function<void(const QString& color)> onColorPicked;
    // Called on the GUI thread with the clicked element's name and occurrence (> 0).
    std::function<void(const QString& name, qint64 occurrence)> onElementPicked;
};

// Declares every operation above as overridden, for the canvases that carry out each one
// themselves (the live page, and the application's deferred and unavailable canvases). An
// operation added to the service goes in this list too, so that each of them has to define
// it: one left to the default would reach the live page as another call (a fresh load where
// the page swaps, a drawn report at once).
#define NORV_CANVAS_SERVICE_OPERATIONS                                                                \
    void setShowsCheckerboard(bool on) override;                                                      \
    bool showsCheckerboard() const override;                                                          \
    void load(const QString& svg, Done done) override;                                                \
    void loadShowing(const QString& svg, const CanvasView& view, Done done) override;                 \
    void replaceShowing(const QString& svg, const CanvasView& view, Done done) override;              \
    void whenDrawn(Done done) override;                                                               \
    void setColorBlindMode(ColorBlindMode mode, Done done) override;                                  \
    void setTransform(double zoom, QSizeF pan, Done done) override;                                   \
    void setHiddenColors(const QStringList& colors, CountDone done) override;                         \
    void highlight(const std::optional<QString>& color, CountDone done) override;                     \
    void selectOccurrence(const std::optional<QString>& name, qint64 occurrence, Done done) override; \
    void setAttributeByOccurrence(const QString& name, qint64 occurrence, const QString& attribute,   \
                                  const std::optional<QString>& value, FlagDone done) override;       \
    void rasterPNG(int width, int height, ImageDone done) override

// Makes the model's canvas for the given frame; the model calls it once, with (0, 0, 1024, 1024).
using CanvasFactory = std::function<std::unique_ptr<CanvasService>(const QRect& frame)>;

} // namespace norv
