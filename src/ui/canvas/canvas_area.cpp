/*
 * Keeps the centre of the main window in step with the model and turns input over it into zoom,
 * pan and opened files. Model signals lead to refresh(), which creates missing views, sets what is
 * visible and ends in layoutLayers(), where geometry and stacking are settled. All placement
 * starts from canvasRect(), the area less the batch strip, so the strip's visibility must be set
 * before anything is laid out. Zoom and pan are written to the model alone. While the area is
 * shown it filters the events of the whole application, so its gestures work over child widgets
 * that would otherwise take them.
 */
#include "ui/canvas/canvas_area.h"

#include <QApplication>
#include <QChildEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "model/app_model.h"
#include "model/view_transform.h"
#include "ui/canvas/canvas_busy.h"
#include "ui/canvas/drag_out_chip.h"
#include "ui/main/animation.h"
#include "ui/main/focus_order.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

// With the factor 0.02 in zoomAfterScroll() one notch changes the zoom by a tenth: 5 × 0.02 = 0.1.
constexpr double kPointsPerWheelNotch = 5;

// The first URL of a drag, when it is a local file or folder.
std::optional<QUrl> firstLocalURL(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return std::nullopt;
    // Only the first URL decides: a web link followed by a local file is refused as a whole.
    const QUrl first = mime->urls().first();
    if (!first.isLocalFile())
        return std::nullopt;
    return first;
}

// The outline that shows a drag over the area: accent colour, 2 points, inset 8.
class DropOutline : public QWidget {
public:
    explicit DropOutline(QWidget* parent) : QWidget(parent)
    {
        // The outline is raised over all other layers, so the mouse has to reach what lies beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // A pen is centred on the line it draws, so half its width of 2 is added to the inset: the
        // stroke covers 8 to 10 points from the edge.
        p.drawRect(QRectF(rect()).adjusted(9, 9, -9, -9));
    }
};

} // namespace

double zoomAfterScroll(double zoom, double deltaPoints)
{
    // Steps multiply, so opposite ones do not cancel exactly: from 1, a notch up gives 1.1 and a
    // notch down from there 0.99. A delta below -50 makes the factor negative, and the clamp then
    // gives the smallest zoom.
    return clampedZoom(zoom * (deltaPoints * 0.02 + 1));
}

double zoomAfterMagnify(double zoom, double magnification)
{
    return clampedZoom(zoom * (magnification + 1));
}

double scrollPoints(const QWheelEvent& event)
{
    // The pixel delta counts as present when either axis moved, so a purely sideways touchpad
    // scroll yields 0 and leaves the zoom alone.
    if (!event.pixelDelta().isNull())
        return event.pixelDelta().y();
    // Qt reports 120 units per notch. A finer wheel that sends 60 gives 2.5 points, half a notch's
    // worth.
    return event.angleDelta().y() / 120.0 * kPointsPerWheelNotch;
}

std::optional<ZoomKeyAction> zoomKeyAction(const QString& key)
{
    if (key == QLatin1String("+") || key == QLatin1String("="))
        return ZoomKeyAction::zoomIn;
    if (key == QLatin1String("-"))
        return ZoomKeyAction::zoomOut;
    if (key == QLatin1String("0"))
        return ZoomKeyAction::reset;
    return std::nullopt;
}

// ---- Checkerboard -------------------------------------------------------------------------

CheckerboardBackground::CheckerboardBackground(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel is painted opaque: the window does not fill its background beneath first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CheckerboardBackground::gridFor(QSizeF size)
{
    // A width of 100 needs ceil(100 / 22) = 5 columns and gets 6. The spare column and row fall
    // outside the widget and are clipped.
    return QSize(int(std::ceil(size.width() / kCell)) + 1, int(std::ceil(size.height() / kCell)) + 1);
}

QColor CheckerboardBackground::baseColor(bool dark)
{
    return dark ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor::fromRgbF(0.94f, 0.94f, 0.94f);
}

QColor CheckerboardBackground::cellColor(bool dark)
{
    return dark ? QColor::fromRgbF(0.18f, 0.18f, 0.18f) : QColor::fromRgbF(0.88f, 0.88f, 0.88f);
}

void CheckerboardBackground::paintEvent(QPaintEvent* event)
{
    // The board lies over the window colour at 55 % opacity. The two colours that gives are
    // blended once, by the painter itself so they come out exactly as blending each pixel
    // would, and the board is filled with them opaque: one pass instead of three.
    const bool dark = isDarkPalette(palette());
    // Pixel 0 becomes the base colour and pixel 1 the cell colour. The format has no alpha, so
    // both come out opaque.
    QImage blended(2, 1, QImage::Format_RGB32);
    {
        QPainter b(&blended);
        b.fillRect(blended.rect(), palette().color(QPalette::Window));
        b.setOpacity(0.55);
        b.fillRect(blended.rect(), baseColor(dark));
        // The cell colour goes over the base already blended into this pixel, just as a cell would
        // lie over the board. With a white window in the light appearance the base is 0.45 × 1 +
        // 0.55 × 0.94 = 0.967 and the cell 0.45 × 0.967 + 0.55 × 0.88 = 0.919.
        b.fillRect(QRect(1, 0, 1, 1), cellColor(dark));
    }
    QPainter p(this);
    const QRect dirty = event->rect();
    // The whole dirty area must be filled, since the widget promises opaque painting and nothing
    // has cleared it before.
    p.fillRect(dirty, QColor(blended.pixel(0, 0)));
    const QColor cell(blended.pixel(1, 0));
    const QSize grid = gridFor(size());
    // The last row and column of a QRect are inclusive, so plain division finds the cells touched:
    // dirty pixels 30 to 70 meet rows 1 to 3.
    const int firstRow = qMax(0, dirty.top() / kCell), lastRow = qMin(grid.height() - 1, dirty.bottom() / kCell);
    const int firstColumn = qMax(0, dirty.left() / kCell), lastColumn = qMin(grid.width() - 1, dirty.right() / kCell);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The parity comes from positions in the whole board, not in the dirty area, so a
            // partial repaint lines up with what is already on screen.
            if ((row + column) % 2 == 0)
                p.fillRect(QRect(column * kCell, row * kCell, kCell, kCell), cell);
        }
    }
}

// ---- Note of a text that does not parse -----------------------------------------------------

// The checkerboard with one line of text on a rounded card, centred between the panels.
class ParseProblemNote final : public CheckerboardBackground {
public:
    // Being a checkerboard itself, the note is opaque and hides the drawing under it. The label
    // draws the text, while paintEvent() draws the card from the rectangle that place() last
    // worked out, so a change of text, size or covered edges has to go through place().
    explicit ParseProblemNote(QWidget* parent) : CheckerboardBackground(parent)
    {
        setObjectName(QStringLiteral("CanvasParseNote"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("CanvasParseNoteText"));
        // A reason that contains markup is shown as written instead of being read as rich text.
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setAlignment(Qt::AlignCenter);
        QFont font = text_->font();
        font.setPixelSize(13);
        text_->setFont(font);
        applyInk();
    }
    void setText(const QString& text)
    {
        text_->setText(text);
        // The height of the wrapped text depends on its words, so the card is measured again for
        // each text.
        place();
    }
    void setCovered(int leading, int trailing)
    {
        leading_ = leading;
        trailing_ = trailing;
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CheckerboardBackground::resizeEvent(event);
        place();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The board is painted first and its painter is finished on return, before a second one
        // opens on the same widget.
        CheckerboardBackground::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDarkPalette(palette());
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor(44, 44, 48, 235) : QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(card_), 10, 10);
    }
    void changeEvent(QEvent* event) override
    {
        // The label has a palette of its own, so its ink must be chosen anew when the appearance
        // switches. applyInk() changes only the label's palette and so does not bring this event
        // back here.
        if (event->type() == QEvent::PaletteChange)
            applyInk();
        CheckerboardBackground::changeEvent(event);
    }

private:
    void applyInk()
    {
        QPalette ink = palette();
        ink.setColor(QPalette::WindowText, isDarkPalette(palette()) ? QColor(0xe5, 0xe5, 0xea) : QColor(0x3a, 0x3a, 0x3c));
        text_->setPalette(ink);
    }

    void place()
    {
        // Panels that cover more than the width leave a room of 0, never a negative one.
        const int left = std::min(leading_, width());
        const int room = std::max(0, width() - left - trailing_);
        // The card takes four fifths of the room, at most 440, and leaves at least 12 on each
        // side; the 36 are its own side paddings of 18. For a width of 1000 with 300 and 340
        // covered, the room is 360, the card 288 and the text 252, centred at x = 480.
        const int wide = std::max(0, std::min({room * 4 / 5, 440, room - 24}) - 36);
        const QSize text(wide, text_->heightForWidth(wide));
        const QPoint centre(left + room / 2, height() / 2);
        text_->setGeometry(QRect(centre - QPoint(text.width() / 2, text.height() / 2), text));
        card_ = text_->geometry().adjusted(-18, -14, 18, 14);
        update();
    }

    QLabel* text_;
    QRect card_;
    int leading_ = 0;
    int trailing_ = 0;
};

// ---- Canvas area --------------------------------------------------------------------------

CanvasArea::CanvasArea(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("CanvasArea"));
    setAcceptDrops(true);
    setMinimumSize(0, 0);
    // Siblings made later lie above earlier ones, so the board comes first and the drop outline
    // after the note and the divider.
    checkerboard_ = new CheckerboardBackground(this);
    parseNote_ = new ParseProblemNote(this);
    parseNote_->hide();
    stripDivider_ = new QWidget(this);
    stripDivider_->setObjectName(QStringLiteral("BatchStripDivider"));
    stripDivider_->setFixedHeight(1);
    stripDivider_->setAutoFillBackground(true);
    stripDivider_->setBackgroundRole(QPalette::Mid);
    stripDivider_->hide();
    dropOutline_ = new DropOutline(this);
    dropOutline_->hide();
    busy_ = new CanvasBusyIndicator(model_, this);
    connect(busy_, &CanvasBusyIndicator::wantedChanged, this, &CanvasArea::placeBusy);
    // Several of these can fire for a single change in the model, so refresh() has to bear being
    // run repeatedly with the same state.
    for (auto signal : {&AppModel::loadedSVGChanged, &AppModel::batchModeChanged, &AppModel::batchSessionChanged,
                        &AppModel::treeSelectedIDChanged, &AppModel::parseErrorChanged})
        connect(&model_, signal, this, &CanvasArea::refresh);
    // Connected after the loop above, so refresh() has already handled the new mode when the strip
    // is unfolded.
    connect(&model_, &AppModel::batchModeChanged, this, [this] {
        if (model_.batchMode())
            setBatchStripExpanded(true);
    });
    // An open panel moves only the limits for the chip and the busy sign, so no full refresh is
    // needed and the chip can glide to its place.
    for (auto signal : {&AppModel::inspectorOpenChanged, &AppModel::treeOpenChanged})
        connect(&model_, signal, this, [this] {
            placeChip(true);
            placeBusy();
        });
    // The area has not settled yet, so this first run cannot make the empty state.
    refresh();
}

QWidget* CanvasArea::background() const
{
    return checkerboard_;
}

QWidgetList CanvasArea::paintedLayers() const
{
    return {checkerboard_, parseNote_};
}

void CanvasArea::setCoveredEdges(int leading, int trailing)
{
    parseNote_->setCovered(leading, trailing);
}

CanvasArea::~CanvasArea()
{
    uninstallEventMonitor();
}

void CanvasArea::setCanvasView(QWidget* view)
{
    if (canvasView_ == view)
        return;
    if (canvasView_)
        canvasView_->removeEventFilter(this);
    canvasView_ = view;
    if (view) {
        view->setParent(this);
        // Drops anywhere over the area are the area's: the page never sees a file.
        refuseDropsIn(view);
        // This filter watches for children the view adds later, and it works while the area is
        // hidden and the application-wide filter is off.
        view->installEventFilter(this);
    }
    refresh();
}

// The old frame is deleted before the new one is taken over, so a new frame must be a different
// widget.
void CanvasArea::setFirstFrame(QWidget* frame)
{
    delete firstFrame_;
    firstFrame_ = frame;
    // A new frame counts as blank until told otherwise, so the busy sign may show over it
    // meanwhile.
    firstFrameShowsDrawing_ = false;
    if (firstFrame_) {
        firstFrame_->setParent(this);
        // Giving a widget a new parent hides it, and refresh() does not decide on this layer's
        // visibility, so it is shown here.
        firstFrame_->show();
    }
    layoutLayers();
}

void CanvasArea::setFirstFrameShowsDrawing(bool shows)
{
    if (firstFrameShowsDrawing_ == shows)
        return;
    firstFrameShowsDrawing_ = shows;
    placeBusy();
}

void CanvasArea::setEmptyState(QWidget* emptyState)
{
    delete emptyState_;
    emptyState_ = emptyState;
    if (emptyState_)
        emptyState_->setParent(this);
    refresh();
}

void CanvasArea::setEmptyStateFactory(std::function<QWidget*()> make)
{
    // The factory must be stored before the old view is dropped: setEmptyState() ends in
    // refresh(), which may call the factory at once when the area has settled and no document is
    // loaded.
    makeEmptyState_ = std::move(make);
    setEmptyState(nullptr);
}

void CanvasArea::setHandleOverlay(QWidget* overlay)
{
    delete handleOverlay_;
    handleOverlay_ = overlay;
    if (handleOverlay_)
        handleOverlay_->setParent(this);
    refresh();
}

void CanvasArea::setDragOutChip(QWidget* chip)
{
    delete dragOutChip_;
    dragOutChip_ = chip;
    if (dragOutChip_) {
        dragOutChip_->setParent(this);
        // A chip that sizes itself anew (its hint retired) goes back to its corner.
        dragOutChip_->installEventFilter(this);
    }
    refresh();
}

void CanvasArea::setBatchStrip(QWidget* strip)
{
    delete batchStrip_;
    batchStrip_ = strip;
    if (batchStrip_)
        batchStrip_->setParent(this);
    refresh();
}

void CanvasArea::setBatchStripFactory(std::function<QWidget*()> make)
{
    // Stored first for the same reason as the empty state's factory: the refresh that follows may
    // already ask it for a strip.
    makeBatchStrip_ = std::move(make);
    setBatchStrip(nullptr);
}

void CanvasArea::setBatchStripExpanded(bool expanded)
{
    if (batchStripExpanded_ == expanded)
        return;
    batchStripExpanded_ = expanded;
    // Emitted before the layout so that a strip that folds in response has its new size hint when
    // canvasRect() reads it.
    emit batchStripExpandedChanged(expanded);
    layoutLayers();
}

// An area 800 high with a strip that asks for 150 leaves a canvas of 649: the divider takes row
// 649 and the strip starts at 650. The strip's visibility is asked relative to this area, so the
// answer also holds before the window is on screen.
QRect CanvasArea::canvasRect() const
{
    // The strip takes its height (and its divider's) from the bottom.
    if (batchStrip_ && batchStrip_->isVisibleTo(this))
        return QRect(0, 0, width(), qMax(0, height() - batchStrip_->sizeHint().height() - 1));
    return rect();
}

std::optional<QRect> CanvasArea::chipPlace(QSize size) const
{
    const QRect canvas = canvasRect();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 for the edge. In a
    // canvas 1200 wide with both panels open the chip may lie between 300 and 860, so one 200 wide
    // starts at 660.
    const int leading = canvas.left() + (model_.treeOpen() ? kChipLeadingWithTree : kChipLeading);
    const int trailing = canvas.right() + 1 - (model_.inspectorOpen() ? kChipTrailingWithInspector : kChipTrailing);
    if (trailing - leading < size.width())
        return std::nullopt;
    QRect chip(QPoint(trailing - size.width(), canvas.bottom() + 1 - kChipBottom - size.height()), size);
    if (!chipKeepClear_.isEmpty() && chip.intersects(chipKeepClear_))
        chip.moveBottom(chipKeepClear_.top() - kOverlayGap);
    // Rising above the kept-clear rectangle, or a low canvas, can push the chip over the top edge;
    // it then has no place at all.
    if (chip.top() < canvas.top())
        return std::nullopt;
    return chip;
}

void CanvasArea::placeChip(bool animated)
{
    if (!dragOutChip_ || placingChip_)
        return;
    // Sizing the chip below sends it a resize event, which eventFilter() answers with placeChip().
    // The flag stops that nested call and is reset however this function is left.
    const QScopedValueRollback placing(placingChip_, true);
    const bool wanted = model_.loadedSVG().has_value() && !model_.batchMode();
    // The hint goes first when the full chip does not fit; the chip itself only when even the
    // compact one does not.
    auto* chip = qobject_cast<DragOutChip*>(dragOutChip_);
    // Each placement tries the full form again, so a compact chip regains its hint once there is
    // room.
    if (chip)
        chip->setCompact(false);
    dragOutChip_->adjustSize();
    std::optional<QRect> place = chipPlace(dragOutChip_->size());
    if (!place && chip) {
        chip->setCompact(true);
        dragOutChip_->adjustSize();
        place = chipPlace(dragOutChip_->size());
    }
    if (place) {
        // A motion under way goes on to the new place (the zoom row may have moved since it
        // began); a hidden chip jumps there.
        if (animated || isAnimating(dragOutChip_))
            animateMove(dragOutChip_, place->topLeft(), 180);
        else
            dragOutChip_->move(place->topLeft());
        dragOutChip_->raise();
    }
    dragOutChip_->setVisible(wanted && place);
}

void CanvasArea::setTopInset(int inset)
{
    topInset_ = inset;
    placeBusy();
}

void CanvasArea::setChipKeepClear(const QRect& rect)
{
    if (rect == chipKeepClear_)
        return;
    chipKeepClear_ = rect;
    placeChip(false);
}

void CanvasArea::refuseDropsIn(QWidget* widget)
{
    widget->setAcceptDrops(false);
    // The search covers descendants at every depth that exist now; those added to the view later
    // are caught in eventFilter().
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAcceptDrops(false);
}

bool CanvasArea::isInCanvasView(QObject* object) const
{
    if (!canvasView_)
        return false;
    for (QObject* o = object; o; o = o->parent()) {
        if (o == canvasView_)
            return true;
    }
    return false;
}

void CanvasArea::refresh()
{
    const bool loaded = model_.loadedSVG().has_value();
    const bool batch = model_.batchMode();
    const bool strip = batch && !model_.batchSession().empty();
    // The views that show only in some states are made when first needed, each just above
    // the checkerboard, where it would lie had it been made with the area.
    if (!loaded && settled_ && !emptyState_ && makeEmptyState_) {
        emptyState_ = makeEmptyState_();
        emptyState_->setParent(this);
        // Two calls give the order: the new view goes to the bottom, then the checkerboard goes
        // beneath it.
        emptyState_->lower();
        checkerboard_->lower();
        takeFocusPlaceIn(emptyState_, this);
    }
    if (strip && !batchStrip_ && makeBatchStrip_) {
        batchStrip_ = makeBatchStrip_();
        batchStrip_->setParent(this);
        batchStrip_->stackUnder(stripDivider_);
        takeFocusPlaceIn(batchStrip_, this);
    }
    if (canvasView_)
        canvasView_->setVisible(loaded);
    if (emptyState_)
        emptyState_->setVisible(!loaded);
    // The canvas view stays visible under the note, so it is uncovered as soon as the text parses
    // again.
    const std::optional<QString>& failure = model_.parseError();
    if (loaded && failure)
        parseNote_->setText(*failure);
    parseNote_->setVisible(loaded && failure);
    if (handleOverlay_)
        handleOverlay_->setVisible(loaded && model_.treeSelectedID().has_value() && !batch);
    if (batchStrip_)
        batchStrip_->setVisible(strip);
    stripDivider_->setVisible(strip && batchStrip_);
    // Comes last because the canvas rectangle depends on the strip visibility set just above.
    layoutLayers();
}

// Stacks from the bottom: checkerboard, canvas view and note, then by successive raises the first
// frame, the handles, the chip, the busy sign and the drop outline. The order of the raises is
// what keeps the later layers on top.
void CanvasArea::layoutLayers()
{
    const QRect canvas = canvasRect();
    checkerboard_->setGeometry(canvas);
    checkerboard_->lower();
    if (canvasView_) {
        canvasView_->setGeometry(canvas);
        canvasView_->stackUnder(parseNote_);
    }
    parseNote_->setGeometry(canvas);
    if (emptyState_)
        emptyState_->setGeometry(canvas);
    if (firstFrame_) {
        firstFrame_->setGeometry(canvas);
        firstFrame_->raise();
    }
    if (handleOverlay_) {
        handleOverlay_->setGeometry(canvas);
        handleOverlay_->raise();
    }
    placeChip(false);
    if (batchStrip_ && batchStrip_->isVisibleTo(this)) {
        // In an area lower than the strip wants, the canvas shrinks to height 0: at a height of
        // 100 the divider lies at 0 and the strip gets the 99 rows from 1 on.
        stripDivider_->setGeometry(0, canvas.bottom() + 1, width(), 1);
        batchStrip_->setGeometry(0, canvas.bottom() + 2, width(), height() - canvas.height() - 1);
    }
    placeBusy();
    // The outline covers the whole area: a drop on the strip is a drop on the canvas.
    dropOutline_->setGeometry(rect());
    dropOutline_->raise();
}

void CanvasArea::placeBusy()
{
    // Centred on the canvas between the side panels, below what floats over its top edge.
    const QRect canvas = canvasRect();
    const int leading = canvas.left() + (model_.treeOpen() ? kChipLeadingWithTree : kChipLeading);
    const int trailing = canvas.right() + 1 - (model_.inspectorOpen() ? kChipTrailingWithInspector : kChipTrailing);
    const QSize size = busy_->sizeHint();
    // When the gap between the panels is too narrow, the sign is centred on the whole canvas and
    // may overlap a panel; unlike the chip it is not hidden for lack of room.
    const int x = trailing - leading >= size.width() ? (leading + trailing - size.width()) / 2
                                                     : canvas.center().x() - size.width() / 2;
    busy_->setGeometry(x, canvas.top() + topInset_ + kBusyTop, size.width(), size.height());
    // A first frame with its picture shows the document's own drawing: nothing to wait for.
    busy_->setVisible(busy_->wanted() && model_.loadedSVG().has_value() && !(firstFrame_ && firstFrameShowsDrawing_));
    busy_->raise();
}

void CanvasArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void CanvasArea::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    installEventMonitor();
    // A document given at start is opened as the window appears, after this: whether the
    // empty state is needed is known once this turn of the event loop is over (before the
    // window's first paint, which waits for the window manager's expose).
    if (!settled_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Never cleared again, so a later loss of the document brings the empty state at
                // once, without another wait.
                settled_ = true;
                refresh();
            },
            Qt::QueuedConnection);
}

void CanvasArea::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    uninstallEventMonitor();
}

void CanvasArea::installEventMonitor()
{
    if (monitorInstalled_)
        return;
    // Installed on the application because mouse and wheel events go to the innermost widget,
    // which a filter on the canvas view alone would not see.
    qApp->installEventFilter(this);
    monitorInstalled_ = true;
}

void CanvasArea::uninstallEventMonitor()
{
    if (!monitorInstalled_)
        return;
    qApp->removeEventFilter(this);
    monitorInstalled_ = false;
}

void CanvasArea::handleMagnify(double delta)
{
    // A step of 0.1 at zoom 2 gives 2.2.
    model_.setZoom(zoomAfterMagnify(model_.zoom(), delta));
}

void CanvasArea::handleZoomKey(const QString& key)
{
    const auto action = zoomKeyAction(key);
    if (!action)
        return;
    switch (*action) {
    case ZoomKeyAction::zoomIn:
        model_.zoomIn();
        break;
    case ZoomKeyAction::zoomOut:
        model_.zoomOut();
        break;
    case ZoomKeyAction::reset:
        model_.resetView();
        break;
    }
}

// Returning true swallows an event, so it reaches neither its widget nor later filters. The canvas
// view and the chip also carry this filter themselves, so an event for them that is let through
// arrives twice while the area is shown; each case must give the same result the second time.
bool CanvasArea::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == dragOutChip_)
            placeChip(false);
        break;
    case QEvent::ChildAdded:
        // The web view makes its drawing surface lazily; that one must refuse drops too.
        if (watched == canvasView_) {
            // A child can be announced while it is still being constructed, so its drops are
            // refused one turn later, when its own children can be found too. Should the child be
            // destroyed first, the call lapses with it.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                QTimer::singleShot(0, child, [this, child] { refuseDropsIn(child); });
        }
        break;
    case QEvent::NativeGesture: {
        // A pinch anywhere in the application zooms the canvas and goes no further.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            model_.setZoom(zoomAfterMagnify(model_.zoom(), gesture->value()));
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // This holds over any widget of the application, not just the canvas; a wheel without Ctrl
        // scrolls as usual.
        if (wheel->modifiers() & Qt::ControlModifier) {
            model_.setZoom(zoomAfterScroll(model_.zoom(), scrollPoints(*wheel)));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only remembered and still reaches the page, since it is not yet known
        // whether a pan will follow.
        if (mouse->button() == Qt::LeftButton && isInCanvasView(watched)) {
            pressGlobal_ = mouse->globalPosition();
            panStart_.reset();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressGlobal_ || !(mouse->buttons() & Qt::LeftButton) || !isInCanvasView(watched))
            break;
        // Measured from the press in screen coordinates, so it does not depend on which child
        // receives the move, and no rounding builds up from step to step.
        const QPointF translation = mouse->globalPosition() - *pressGlobal_;
        // A jitter of less than a point does not begin a pan. Once one has begun, the pointer may
        // come back to where it started.
        if (!panStart_ && std::hypot(translation.x(), translation.y()) < 1)
            break;
        // Only while Ctrl or Alt is held (as the keyboard is now, not as the event says).
        if (!(QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            break;
        // The pan at the start is kept and the full translation added to it: from a pan of (20,
        // 10), moving 30 right and 10 up gives (50, 0). Letting go of the key only pauses the pan;
        // when it is held again, the whole distance since the press applies.
        if (!panStart_)
            panStart_ = model_.pan();
        model_.setPan(QSizeF(panStart_->width() + translation.x(), panStart_->height() + translation.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && pressGlobal_ && isInCanvasView(watched)) {
            // Forgetting the press ends the pan; the release itself goes on to the page.
            pressGlobal_.reset();
            panStart_.reset();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CanvasArea::setDragOver(bool on)
{
    // Enter, leave and drop all end up here, and listeners hear only of real changes.
    if (dragOver_ == on)
        return;
    dragOver_ = on;
    dropOutline_->setVisible(on);
    dropOutline_->raise();
    emit dragOverChanged(on);
}

void CanvasArea::dragEnterEvent(QDragEnterEvent* event)
{
    // A refused enter shows no outline, so a drag of text or of a web link leaves the area looking
    // as it was.
    if (!firstLocalURL(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragOver(true);
}

void CanvasArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (firstLocalURL(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CanvasArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDragOver(false);
    QWidget::dragLeaveEvent(event);
}

void CanvasArea::dropEvent(QDropEvent* event)
{
    // A drop takes the place of a leave, so the outline has to be cleared here, even when the drop
    // is then refused.
    setDragOver(false);
    const auto url = firstLocalURL(event->mimeData());
    if (!url) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop completes first; the file opens on the next turn of the event loop.
    QTimer::singleShot(0, this, [this, url = *url] {
        // The URL was copied into the timer's call because the event and its data do not outlive
        // the drop. Of several dropped files only the first is passed on, and nothing happens
        // while no opener is set.
        if (openURLs)
            openURLs({url});
    });
}

} // namespace norv
