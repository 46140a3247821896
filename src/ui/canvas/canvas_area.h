#pragma once
// The centre of the main window: the checkerboard, the canvas view over it (or the empty
// state without a document), the drop target for files, and the gestures that zoom and pan
// the canvas (pinch, Ctrl+scroll, Ctrl/Alt+drag, the canvas's zoom keys).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QWheelEvent;

namespace norv {

class AppModel;

// The zoom a Ctrl+scroll of `deltaPoints` (positive: away from the user) makes of `zoom`:
// zoom × (delta × 0.02 + 1), held to 0.05 … 32.
double zoomAfterScroll(double zoom, double deltaPoints);
// The zoom a pinch step of relative `magnification` makes: zoom × (magnification + 1), held.
double zoomAfterMagnify(double zoom, double magnification);
// A wheel event's vertical scroll in points: the touchpad's pixel delta when it has one,
// else 5 points per notch of a wheel.
double scrollPoints(const QWheelEvent& event);
// The zoom a canvas zoom key makes: "+"/"=" in, "-" out, "0" resets (nullopt: not a zoom key).
enum class ZoomKeyAction { zoomIn, zoomOut, reset };
std::optional<ZoomKeyAction> zoomKeyAction(const QString& key);

class CanvasBusyIndicator;
class ParseProblemNote;

// The transparency checkerboard: 22-point squares, the top-left one in the cell colour.
class CheckerboardBackground : public QWidget {
    Q_OBJECT
public:
    explicit CheckerboardBackground(QWidget* parent = nullptr);

    static constexpr int kCell = 22;
    // Columns and rows drawn for a size (one more than needed in each direction).
    static QSize gridFor(QSizeF size);
    // Base and cell colours for the light or dark appearance.
    static QColor baseColor(bool dark);
    static QColor cellColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CanvasArea : public QWidget {
    Q_OBJECT
public:
    explicit CanvasArea(AppModel& model, QWidget* parent = nullptr);
    ~CanvasArea() override;

    // The live canvas view to show while a document is loaded (not owned: it moves into
    // this area and is handed back to nobody). Without one the area shows the checkerboard.
    void setCanvasView(QWidget* view);
    QWidget* canvasView() const { return canvasView_; }

    // A picture of the document shown over the canvas until the live canvas draws it (owned;
    // nullptr removes it). It takes no input.
    void setFirstFrame(QWidget* frame);
    QWidget* firstFrame() const { return firstFrame_; }
    // Whether the first frame has the drawing on screen (until then it shows the checkerboard
    // alone): while it has, no busy sign covers it.
    void setFirstFrameShowsDrawing(bool shows);

    // The checkerboard under everything the area shows (opaque: where it lies, the area
    // itself is not painted).
    QWidget* background() const;
    // What the area paints over the canvas before any page is there: the checkerboard and,
    // over it, the note of a text that does not parse (which then hides the checkerboard from
    // every paint). A paint of the area shows in one of these or in the area itself.
    QWidgetList paintedLayers() const;

    // How much of the canvas's leading and trailing edges the side panels cover: a note in
    // place of the drawing is centred in the rest.
    void setCoveredEdges(int leading, int trailing);

    // The view shown without a document (owned).
    void setEmptyState(QWidget* emptyState);
    // The same, made by `make` the first time the shown area has no document (after the turn
    // of the event loop in which it first shows, when a document given at start has come):
    // a window that opens with a document never makes it. Replaces a view made before.
    void setEmptyStateFactory(std::function<QWidget*()> make);
    // The view without a document; nullptr until it is first needed.
    QWidget* emptyState() const { return emptyState_; }

    // The on-canvas handles, over the canvas while an element is selected outside a batch
    // (owned; laid over the whole canvas).
    void setHandleOverlay(QWidget* overlay);
    QWidget* handleOverlay() const { return handleOverlay_; }
    // The drag-out chip in the bottom-right corner while a document is shown outside a batch
    // (owned; kept clear of the side panels, inside the area, and left out, compact first
    // when it is a DragOutChip, while the canvas between the panels has no room for it).
    void setDragOutChip(QWidget* chip);
    QWidget* dragOutChip() const { return dragOutChip_; }
    // The batch file strip under the canvas while a batch holds files (owned).
    void setBatchStrip(QWidget* strip);
    // The same, made by `make` the first time a batch holds files; replaces a strip made before.
    void setBatchStripFactory(std::function<QWidget*()> make);
    // The strip; nullptr until it is first needed.
    QWidget* batchStrip() const { return batchStrip_; }
    // Whether the strip shows its grid expanded; every switch into a batch expands it again.
    bool batchStripExpanded() const { return batchStripExpanded_; }
    void setBatchStripExpanded(bool expanded);

    // Another overlay the chip must not cover (the zoom row): when the chip's corner place
    // meets it, the chip rises above it.
    void setChipKeepClear(const QRect& rect);

    // Where the drag-out chip sits from the area's trailing and bottom edges.
    static constexpr int kChipTrailingWithInspector = 340;
    static constexpr int kChipTrailing = 14;
    static constexpr int kChipBottom = 44;
    // The chip's nearest place to the leading edge: clear of the tree panel (12 + 280 and a
    // gap) while it is open.
    static constexpr int kChipLeadingWithTree = 300;
    static constexpr int kChipLeading = 14;
    // The space kept between two overlays that would otherwise meet.
    static constexpr int kOverlayGap = 8;
    // Where the "Drawing…" sign sits below the top inset, centred between the panels.
    static constexpr int kBusyTop = 8;
    // How much of the canvas's top edge lies under a floating bar (the toolbar).
    void setTopInset(int inset);

    // The sign shown over the canvas while it is brought up to date.
    CanvasBusyIndicator* busyIndicator() const { return busy_; }

    // Opens dropped files; default: the model's openExternal.
    std::function<void(const QList<QUrl>&)> openURLs;

    // The canvas's own gesture and key reports.
    void handleMagnify(double delta);
    void handleZoomKey(const QString& key);

    bool dragOver() const { return dragOver_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void dragOverChanged(bool dragOver);
    void batchStripExpandedChanged(bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void layoutLayers();
    QRect canvasRect() const;
    // The chip's place for `size`, none when the canvas between the panels cannot hold it.
    std::optional<QRect> chipPlace(QSize size) const;
    void placeChip(bool animated);
    void placeBusy();
    void setDragOver(bool on);
    void installEventMonitor();
    void uninstallEventMonitor();
    void refuseDropsIn(QWidget* widget);
    bool isInCanvasView(QObject* object) const;

    AppModel& model_;
    CheckerboardBackground* checkerboard_;
    // Over the live canvas while the text on show does not parse: the model's reason, the
    // same words the element tree shows (the page would give its own).
    ParseProblemNote* parseNote_;
    QPointer<QWidget> canvasView_;
    QWidget* emptyState_ = nullptr;
    std::function<QWidget*()> makeEmptyState_;
    // The area has been shown and the turn of the event loop it showed in is over.
    bool settled_ = false;
    QWidget* firstFrame_ = nullptr;
    bool firstFrameShowsDrawing_ = false;
    QWidget* handleOverlay_ = nullptr;
    QWidget* dragOutChip_ = nullptr;
    QRect chipKeepClear_;
    int topInset_ = 0;
    bool placingChip_ = false;
    QWidget* batchStrip_ = nullptr;
    std::function<QWidget*()> makeBatchStrip_;
    QWidget* stripDivider_;
    bool batchStripExpanded_ = true;
    QWidget* dropOutline_;
    CanvasBusyIndicator* busy_;
    bool dragOver_ = false;
    bool monitorInstalled_ = false;
    std::optional<QPointF> pressGlobal_;
    std::optional<QSizeF> panStart_;
};

} // namespace norv
