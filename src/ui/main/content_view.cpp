/*
 * Lays out the main window's work area: a splitter with the canvas side and the raw editor drawer,
 * panels floating over the canvas, and toolbar, status bar and help on top. Model signals lead to
 * refresh(), which creates the views now needed, shows or hides panels and then places everything.
 * Resizing enters lower down, through placeOverlays() for the view and the event filter for the
 * canvas side. The positions all derive from the model's open flags and the canvas side's size, so
 * the same few geometry functions serve every path. Sheets are handled apart, by presentSheets().
 */
#include "ui/main/content_view.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "model/preferences.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/drag_out_chip.h"
#include "ui/canvas/zoom_hud.h"
#include "ui/batch_grid/batch_grid_view.h"
#include "ui/inspector/inspector_panel.h"
#include "ui/node_editor/node_edit_panel.h"
#include "ui/themes/theme_sheet.h"
#include "ui/tree/tree_view.h"
#include "ui/empty_state/empty_state_view.h"
#include "ui/export/progress_logic.h"
#include "ui/export/progress_sheet.h"
#include "ui/help/help_overlay.h"
#include "ui/main/animation.h"
#include "ui/main/document_commands.h"
#include "ui/main/draggable_divider.h"
#include "ui/main/focus_order.h"
#include "ui/main/glass.h"
#include "ui/main/screen_placement.h"
#include "ui/main/status_bar.h"
#include "ui/main/toast_view.h"
#include "ui/source_editor/raw_editor_drawer.h"
#include "ui/toolbar/top_toolbar.h"

namespace norv {

namespace {

// The drawer keeps its distance from the window's edges inside the split.
class DrawerHost : public QWidget {
public:
    explicit DrawerHost(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("RawEditorDrawerHost"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, ContentView::kPanelTop, ContentView::kEdge, ContentView::kPanelBottom);
        // The layout's right margin takes kEdge out of the host, so it is added to both limits to
        // keep the drawer itself between its own minimum and maximum.
        setMinimumWidth(ContentView::kDrawerMinWidth + ContentView::kEdge);
        setMaximumWidth(ContentView::kDrawerMaxWidth + ContentView::kEdge);
    }
    QSize sizeHint() const override { return QSize(ContentView::kDrawerIdealWidth + ContentView::kEdge, 400); }

    // Takes ownership of the widget and deletes the one shown before. The old content goes first,
    // so the widget passed in must not be the one already in the layout.
    void setContent(QWidget* content)
    {
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        content->setParent(this);
        layout->addWidget(content);
    }
};

// Puts a new widget in a slot and deletes the old one, handing over its geometry and visibility so
// the layout does not jump. The replacement must not be null. When the slot was empty there is
// nothing to copy, and the caller has to show and place the widget.
void replaceIn(QWidget*& slot, QWidget* replacement, QWidget* parent)
{
    if (slot == replacement)
        return;
    QWidget* old = slot;
    slot = replacement;
    slot->setParent(parent);
    if (old) {
        slot->setGeometry(old->geometry());
        slot->setVisible(old->isVisibleTo(parent));
        delete old;
    }
}

} // namespace

// The chip keeps to the same free canvas as the zoom row.
static_assert(CanvasArea::kChipLeadingWithTree == ContentView::kEdge + ContentView::kLeadingWidth + CanvasArea::kOverlayGap);
static_assert(CanvasArea::kChipTrailingWithInspector
              == ContentView::kEdge + ContentView::kInspectorWidth + CanvasArea::kOverlayGap);

ContentView::ContentView(AppModel& model, DocumentCommands& commands, QWidget* parent)
    : QWidget(parent), model_(model), commands_(commands)
{
    setObjectName(QStringLiteral("ContentView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("WorkArea"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);

    canvasSide_ = new QWidget(splitter_);
    canvasSide_->setObjectName(QStringLiteral("CanvasSide"));
    canvasSide_->setMinimumWidth(kCanvasSideMinWidth);
    // Dragging the split resizes this side without resizing the view, so resizeEvent() would not
    // notice; eventFilter() does.
    canvasSide_->installEventFilter(this);

    canvasArea_ = new CanvasArea(model_, canvasSide_);
    // Connected before the refresh() at the end of the constructor, so that the first report of
    // covered edges reaches the canvas too.
    connect(this, &ContentView::canvasCoveredEdgesChanged, canvasArea_, &CanvasArea::setCoveredEdges);
    canvasArea_->setTopInset(kPanelTop);
    canvasArea_->openURLs = [this](const QList<QUrl>& urls) { commands_.openExternal(urls); };
    // The empty state, the batch strip, the raw editor and the keyboard help are made when
    // first needed: a start with a document shows none of them in its first paint.
    canvasArea_->setEmptyStateFactory([this]() -> QWidget* {
        auto* view = new EmptyStateView(model_, commands_);
        view->setDragOver(canvasArea_->dragOver());
        return view;
    });
    installBatchGrid(*canvasArea_, [this] { return new BatchGridView(model_, {}); });
    connect(canvasArea_, &CanvasArea::batchStripExpandedChanged, this, &ContentView::refresh);
    connect(&model_, &AppModel::batchSessionChanged, this, &ContentView::refresh);
    canvasArea_->setDragOutChip(new DragOutChip(model_));
    connect(canvasArea_, &CanvasArea::dragOverChanged, this, [this](bool on) {
        if (auto* emptyState = qobject_cast<EmptyStateView*>(canvasArea_->emptyState()))
            emptyState->setDragOver(on);
    });

    leading_ = new GlassPanel(GlassPanel::Shape::roundedRect, Material::regular, canvasSide_);
    leading_->setObjectName(QStringLiteral("LeadingPanel"));
    leading_->setCornerRadius(10);
    leading_->setStrokeOpacity(0.06);
    leading_->setFixedWidth(kLeadingWidth);
    tree_ = new SVGTreeView(model_, leading_);
    divider_ = new DraggableHDivider(kEditPanelHeight, 120, 600, leading_);
    nodeEditor_ = new NodeEditPanel(model_, nullptr, leading_);
    leading_->installEventFilter(this);
    connect(divider_, &DraggableHDivider::editorHeightChanged, this, &ContentView::placeEditPanel);

    inspector_ = new InspectorPanel(model_, nullptr, nullptr, canvasSide_);

    hud_ = new ZoomHUD(model_, canvasSide_);
    toast_ = new ToastView(model_, canvasSide_);
    connect(toast_, &ToastView::toastChanged, this, &ContentView::placeToast);

    drawerHost_ = new DrawerHost(splitter_);
    makeRawEditor_ = [this] { return new RawEditorDrawer(model_); };
    splitter_->addWidget(canvasSide_);
    splitter_->addWidget(drawerHost_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // A dragged split is the width the drawer goes back to once the canvas can spare it.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // Only a drag arrives here, not the setSizes() of placeSplit(), so a drawer squeezed by a
        // narrow window does not overwrite the width the user chose.
        if (drawerHost_->isVisible())
            drawerWidth_ = splitter_->sizes().value(1, drawerWidth_);
    });

    // The toolbar is the application's (setToolbar); a view shown without one makes its own.
    statusBar_ = new StatusBar(model_, this);
    makeHelpOverlay_ = [this] { return new HelpOverlay(model_, keyboardHelpRows()); };

    for (auto signal : {&AppModel::loadedSVGChanged, &AppModel::batchModeChanged, &AppModel::treeOpenChanged,
                        &AppModel::inspectorOpenChanged, &AppModel::editorOpenChanged, &AppModel::showHelpChanged})
        connect(&model_, signal, this, &ContentView::refresh);
    connect(&model_, &AppModel::treeOpenChanged, this, [this] { placeZoomRow(true); });
    connect(&model_, &AppModel::showThemeSheetChanged, this, &ContentView::presentSheets);
    connect(&model_, &AppModel::showProgressSheetChanged, this, &ContentView::presentSheets);
    connect(&model_, &AppModel::exportProgressChanged, this, &ContentView::presentSheets);
    connect(&model_, &AppModel::progressSheetTitleChanged, this, &ContentView::presentSheets);

    // Every panel starts in its place, without a motion.
    const bool animations = animationsEnabled();
    setAnimationsEnabled(false);
    refresh();
    // The earlier setting is put back rather than plain true, as the switch is shared by the whole
    // process and may have been off already.
    setAnimationsEnabled(animations);
}

ContentView::~ContentView()
{
    // Once help has been shown, the overlay is a child of the window, so deleting this view's
    // children would leave it behind. While it is still a child of this view, QWidget deletes it.
    if (helpOverlay_ && helpOverlay_->parentWidget() != this)
        delete helpOverlay_;
}

QWidget* ContentView::leadingPanel() const
{
    return leading_;
}

double ContentView::editPanelHeight() const
{
    return divider_->editorHeight();
}

int ContentView::panelBottomInset() const
{
    // The batch strip along the bottom of the canvas stays clear of the floating panels.
    const QWidget* strip = canvasArea_->batchStrip();
    // The larger value wins, so a low strip never brings the panels closer to the bottom than
    // kPanelBottom. zoomRowPosition() lifts the zoom row by the excess over kPanelBottom, which
    // keeps row and panels in step.
    if (strip && strip->isVisibleTo(canvasArea_))
        return qMax(kPanelBottom, strip->sizeHint().height() + 1 + kEdge);
    return kPanelBottom;
}

int ContentView::zoomRowInset() const
{
    return model_.treeOpen() ? kHUDInsetWithTree : kHUDInsetWithoutTree;
}

// Layout code asks this and inspectorShown() instead of the widgets' own visibility: a panel
// sliding out is still visible to Qt until its animation ends, while its space already counts as
// free.
bool ContentView::treeShown() const
{
    return model_.treeOpen() && (model_.loadedSVG().has_value() || model_.batchMode());
}

bool ContentView::inspectorShown() const
{
    return model_.inspectorOpen() && (model_.loadedSVG().has_value() || model_.batchMode());
}

int ContentView::canvasWidthNeeded() const
{
    const int leading = treeShown() ? kEdge + kLeadingWidth + CanvasArea::kOverlayGap : 0;
    const int trailing = inspectorShown() ? CanvasArea::kOverlayGap + kInspectorWidth + kEdge : kEdge;
    // The whole zoom row at its place, then a gap before the inspector (or the edge); and
    // never less free canvas than the drawing and a toast need.
    const int row = zoomRowInset() - leading + hud_->wholeWidth();
    // Suppose the tree takes 300 on the left, the inspector 320 on the right, the zoom row's inset
    // is 310 and the whole row is 240 wide. The row then needs 310 - 300 + 240 = 250 of free
    // canvas, and the sum is 300 + 250 + 320 = 870, provided kMinFreeCanvas and
    // kCanvasSideMinWidth are no larger than the values they are compared with.
    return qMax(kCanvasSideMinWidth, leading + qMax(kMinFreeCanvas, row) + trailing);
}

int ContentView::minimumWidthNeeded() const
{
    // Read from the model rather than from the drawer's visibility, so the answer is right even
    // before refresh() has shown or hidden the drawer.
    const bool drawer = model_.editorOpen() && (model_.loadedSVG().has_value() || model_.batchMode());
    return canvasWidthNeeded() + (drawer ? drawerHost_->minimumWidth() + splitter_->handleWidth() : 0);
}

void ContentView::setToolbar(QWidget* toolbar)
{
    const bool first = !toolbar_;
    replaceIn(toolbar_, toolbar, this);
    // Qt keeps a child hidden when it is added to a parent that is already visible, and
    // replaceIn() has no old toolbar to copy the visibility from the first time.
    if (first)
        toolbar_->show();
    placeOverlays();
}

void ContentView::showEvent(QShowEvent* event)
{
    // Showing the view again does not make a second toolbar, and one set beforehand is kept.
    if (!toolbar_)
        setToolbar(new TopToolbar(model_, commands_, QuickExportPrefs::standard(), {}));
    QWidget::showEvent(event);
}

void ContentView::setTreeView(QWidget* tree)
{
    replaceIn(tree_, tree, leading_);
    placeEditPanel();
}

void ContentView::setNodeEditor(QWidget* editor)
{
    replaceIn(nodeEditor_, editor, leading_);
    placeEditPanel();
}

void ContentView::setInspector(QWidget* inspector)
{
    replaceIn(inspector_, inspector, canvasSide_);
    refresh();
}

void ContentView::setRawEditor(QWidget* editor)
{
    drawer_ = editor;
    static_cast<DrawerHost*>(drawerHost_)->setContent(editor);
}

void ContentView::setHelpOverlay(QWidget* overlay)
{
    // Null is accepted: the slot is then empty, and the refresh() below builds the default overlay
    // if help is open, or a later refresh does so when it opens.
    delete helpOverlay_;
    helpOverlay_ = overlay;
    if (helpOverlay_)
        helpOverlay_->setParent(this);
    refresh();
}

// Creates each view at most once and keeps it afterwards; closing the drawer or the help only
// hides them. It has to run before the rest of refresh(), which sets visibility on whatever exists
// by then.
void ContentView::makeNeededViews()
{
    const bool hasWork = model_.loadedSVG().has_value() || model_.batchMode();
    if (model_.editorOpen() && hasWork && !drawer_ && makeRawEditor_) {
        setRawEditor(makeRawEditor_());
        takeFocusPlaceIn(drawer_, drawerHost_);
    }
    if (model_.showHelp() && !helpOverlay_ && makeHelpOverlay_) {
        // Over the whole window, as placeOverlays() puts it.
        QWidget* host = window();
        helpOverlay_ = makeHelpOverlay_();
        helpOverlay_->setParent(host);
        helpOverlay_->setGeometry(host->rect());
        helpOverlay_->raise();
    }
    // The batch strip's cells sit above the status bar that is drawn over the work area.
    if (auto* grid = qobject_cast<BatchGridView*>(canvasArea_->batchStrip()))
        grid->setBottomInset(statusBar_->height());
}

void ContentView::setEmptyState(QWidget* emptyState)
{
    canvasArea_->setEmptyState(emptyState);
}

QRect ContentView::leadingRect() const
{
    return QRect(kEdge, kPanelTop, kLeadingWidth, qMax(0, canvasSide_->height() - kPanelTop - panelBottomInset()));
}

QRect ContentView::inspectorRect() const
{
    return QRect(canvasSide_->width() - kEdge - kInspectorWidth, kPanelTop, kInspectorWidth,
                 qMax(0, canvasSide_->height() - kPanelTop - panelBottomInset()));
}

// The left and right limits of the canvas not covered by panels, as x positions in the canvas
// side, with the right one exclusive. QRect::right() is the last column inside, hence the + 1: a
// panel at x 10 and 250 wide has right() 259, so its edge is 260, and a gap of 8 makes the span
// start at 268.
std::pair<int, int> ContentView::freeCanvasSpan() const
{
    const int leading = treeShown() ? leadingRect().right() + 1 + CanvasArea::kOverlayGap : 0;
    const int trailing = inspectorShown() ? inspectorRect().left() - CanvasArea::kOverlayGap : canvasSide_->width();
    return {leading, trailing};
}

QPoint ContentView::zoomRowPosition() const
{
    // At its inset, or moved towards the leading panel as far as it must to end a gap before
    // the inspector.
    const auto [leading, trailing] = freeCanvasSpan();
    // With a span of 280 to 530, an inset of 300 and a row 240 wide, the row moves left to 530 -
    // 240 = 290. If the span is narrower than the row, the leading limit wins and the row would
    // run past the trailing one; placeZoomRow() hides it in that case.
    const int x = qMax(leading, qMin(zoomRowInset(), trailing - hud_->width()));
    return QPoint(x, canvasSide_->height() - (panelBottomInset() - kPanelBottom) - kHUDBottom - hud_->height());
}

// Like freeCanvasSpan(), but keeps kEdge from the window side wherever no panel stands, since the
// free span reaches right to the border there.
std::pair<int, int> ContentView::toastSpan() const
{
    const auto [leading, trailing] = freeCanvasSpan();
    return {treeShown() ? leading : kEdge, inspectorShown() ? trailing : canvasSide_->width() - kEdge};
}

int ContentView::toastWidth() const
{
    // Within the canvas the panels leave, never over one of them.
    const auto [leading, trailing] = toastSpan();
    return qMax(0, qMin(kToastMaxWidth, trailing - leading));
}

// Depends on the toast's current size and on the zoom row's visibility and size, so those must be
// settled before it is called.
QPoint ContentView::toastPosition() const
{
    // Centred over the canvas between the panels: at the leading edge it would touch the
    // window's edge and, with the tree panel closed, cover the zoom controls.
    const auto [leading, trailing] = toastSpan();
    // In a span of 280 to 680 a toast 300 wide starts at 280 + (400 - 300) / 2 = 330. The outer
    // qMax pins a toast wider than the span to its left limit instead of letting it slip under the
    // leading panel.
    QRect toast(QPoint(qMax(leading, leading + (trailing - leading - toast_->width()) / 2),
                       canvasSide_->height() - kToastBottom - toast_->height()),
                toast_->size());
    // Above the zoom row, the drag-out chip and the batch strip wherever it would meet them.
    QList<QRect> below;
    if (hud_->isVisibleTo(canvasSide_))
        below << QRect(zoomRowPosition(), hud_->size());
    if (QWidget* chip = canvasArea_->dragOutChip(); chip && chip->isVisibleTo(canvasArea_))
        below << chip->geometry();
    // Nor over the batch strip: its cells carry each file's outcome the toast sums up.
    if (QWidget* strip = canvasArea_->batchStrip(); strip && strip->isVisibleTo(canvasArea_))
        below << QRect(strip->mapTo(canvasSide_, QPoint(0, 0)), strip->size());
    // Moving up to clear one rectangle can bring the toast onto another that was already checked,
    // so the list is gone through a second time.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QRect& other : std::as_const(below)) {
            if (toast.intersects(other))
                toast.moveBottom(other.top() - CanvasArea::kOverlayGap);
        }
    }
    return toast.topLeft();
}

// Brings the whole view in line with the model and can be called at any time. The order matters:
// views are created first, the drawer's visibility is set before placeSplit() reads it, and the
// toast comes last because its place depends on the zoom row.
void ContentView::refresh()
{
    makeNeededViews();
    const bool hasDocument = model_.loadedSVG().has_value();
    const bool hasWork = hasDocument || model_.batchMode();

    transitionVisibility(leading_, treeShown(), leadingRect().topLeft(),
                         QPoint(-(kLeadingWidth + kEdge), 0), kSpringMilliseconds);
    // The transition only moves the panel, so it needs its final size beforehand or it would slide
    // in with an outdated one.
    inspector_->resize(inspectorRect().size());
    transitionVisibility(inspector_, inspectorShown(), inspectorRect().topLeft(),
                         QPoint(kInspectorWidth + kEdge, 0), kSpringMilliseconds);
    drawerHost_->setVisible(model_.editorOpen() && hasWork);
    if (const int minimum = minimumWidthNeeded(); minimum != minimumWidth_) {
        // Stored before the signal goes out, so a refresh() set off by a listener sees no change
        // and does not emit again.
        minimumWidth_ = minimum;
        emit minimumWidthChanged();
    }
    placeSplit();
    if (helpOverlay_)
        helpOverlay_->setVisible(model_.showHelp());
    placeCanvasSide();
    placeToast();
}

void ContentView::placeSplit()
{
    // The splitter's handle takes up room only while the drawer is visible beside the canvas.
    const int total = splitter_->width() - (drawerHost_->isVisible() ? splitter_->handleWidth() : 0);
    const int drawerMinimum = drawerHost_->minimumWidth();
    // Dragging the split stops where the panels would start to cover each other.
    const int canvas = qMax(kCanvasSideMinWidth, qMin(canvasWidthNeeded(), total - drawerMinimum));
    canvasSide_->setMinimumWidth(canvas);
    if (!drawerHost_->isVisible())
        return;
    const int drawer = std::max(drawerMinimum, std::min({drawerWidth_, drawerHost_->maximumWidth(), total - canvas}));
    // Sizes that already fit are left alone, which spares a round of resize events back through
    // eventFilter().
    if (splitter_->sizes().value(1) != drawer)
        splitter_->setSizes({total - drawer, drawer});
}

void ContentView::placeCanvasSide()
{
    canvasArea_->setGeometry(canvasSide_->rect());
    canvasArea_->lower();
    // A hidden panel is resized but not moved; transitionVisibility() gives it its position when
    // it is next shown.
    leading_->resize(leadingRect().size());
    if (leading_->isVisible())
        leading_->move(leadingRect().topLeft());
    inspector_->resize(inspectorRect().size());
    if (inspector_->isVisible())
        inspector_->move(inspectorRect().topLeft());
    placeZoomRow(false);
    placeEditPanel();
    // Each raise() goes above the previous one, so the toast ends up on top, over the zoom row,
    // the inspector and the leading panel.
    for (QWidget* layer : {static_cast<QWidget*>(leading_), inspector_, static_cast<QWidget*>(hud_),
                           static_cast<QWidget*>(toast_)})
        layer->raise();
}

void ContentView::placeEditPanel()
{
    const int height = leading_->height();
    const int editor = qMin(height, int(divider_->editorHeight()));
    const int dividerHeight = divider_->height();
    // The editor gets the height asked for and the tree the rest. In a panel 500 high with 600
    // requested and a divider of 8, the editor is first capped at 500, the tree falls to 0, and
    // the editor ends with 492, so the three parts still fill the panel exactly.
    const int treeHeight = qMax(0, height - editor - dividerHeight);
    tree_->setGeometry(0, 0, leading_->width(), treeHeight);
    divider_->setGeometry(0, treeHeight, leading_->width(), dividerHeight);
    nodeEditor_->setGeometry(0, treeHeight + dividerHeight, leading_->width(), height - treeHeight - dividerHeight);
}

void ContentView::placeZoomRow(bool animated)
{
    // The whole row where the canvas between the panels holds it, else the compact one;
    // neither ever lies over a panel.
    const auto [leading, trailing] = freeCanvasSpan();
    // Compared with the whole row's width, not the current one, so the choice does not depend on
    // which form is showing now. It is made before width() is read for the visibility and the
    // position below.
    hud_->setCompact(trailing - leading < hud_->wholeWidth());
    const bool hasDocument = model_.loadedSVG().has_value();
    hud_->setVisible(hasDocument && trailing - leading >= hud_->width());
    if (animated)
        animateMove(hud_, zoomRowPosition(), kSpringMilliseconds);
    else
        hud_->move(zoomRowPosition());
    // Where the row is going, not where it is on the way: the chip and the toast make room.
    canvasArea_->setChipKeepClear(hud_->isVisibleTo(canvasSide_) ? QRect(zoomRowPosition(), hud_->size()) : QRect());
    // The row's visibility and size have just been settled, and toastPosition() builds on them, so
    // a toast on show is placed anew here.
    if (toast_->isVisibleTo(canvasSide_)) {
        toast_->setAvailableWidth(toastWidth());
        toast_->move(toastPosition());
        toast_->setPlace(toastPosition());
    }
    emitCoveredEdges();
}

// Reports how far the panels reach in from each side, without the gap that freeCanvasSpan() adds.
// The last values are remembered, so repeated layouts with the same panels emit nothing.
void ContentView::emitCoveredEdges()
{
    const int leading = treeShown() ? leadingRect().right() + 1 : 0;
    const int trailing = inspectorShown() ? canvasSide_->width() - inspectorRect().left() : 0;
    if (leading == coveredLeading_ && trailing == coveredTrailing_)
        return;
    coveredLeading_ = leading;
    coveredTrailing_ = trailing;
    emit canvasCoveredEdgesChanged(leading, trailing);
}

void ContentView::placeToast()
{
    if (!model_.toast()) {
        transitionVisibility(toast_, false, toastPosition(), QPoint(0, 40), kToastFadeMilliseconds);
        return;
    }
    // Width first, then size, then place: adjustSize() has to work within the new limit, and
    // toastPosition() centres by the resulting size.
    toast_->setAvailableWidth(toastWidth());
    toast_->adjustSize();
    toast_->setPlace(toastPosition());
    transitionVisibility(toast_, true, toastPosition(), QPoint(0, 40), kToastFadeMilliseconds);
    toast_->raise();
}

// Places what spans the whole view. The splitter fills it completely, with toolbar and status bar
// lying over it, so both are raised after being placed; the help overlay is raised last to cover
// them.
void ContentView::placeOverlays()
{
    splitter_->setGeometry(rect());
    placeSplit();
    if (toolbar_) {
        toolbar_->setGeometry(kEdge, 10, qMax(0, width() - 2 * kEdge), toolbar_->sizeHint().height());
        toolbar_->raise();
    }
    statusBar_->setGeometry(0, height() - statusBar_->height(), width(), statusBar_->height());
    // The strip's cells sit above the status bar that is drawn over the work area.
    if (auto* grid = qobject_cast<BatchGridView*>(canvasArea_->batchStrip()))
        grid->setBottomInset(statusBar_->height());
    statusBar_->raise();
    if (helpOverlay_) {
        // The dim covers the whole window, its menu bar included.
        QWidget* host = window();
        if (helpOverlay_->parentWidget() != host) {
            helpOverlay_->setParent(host);
            // setParent() hides a widget, so the overlay has to be shown again after moving to
            // another window.
            helpOverlay_->setVisible(model_.showHelp());
        }
        helpOverlay_->setGeometry(host->rect());
        helpOverlay_->raise();
    }
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == canvasSide_)
            placeCanvasSide();
        else if (watched == leading_)
            placeEditPanel();
    }
    // The resize is only observed, not consumed; the watched widget still handles it itself.
    return QWidget::eventFilter(watched, event);
}

// Wraps the content in a window-modal dialog that deletes itself and its content on closing. The
// caller still has to open it. A flagName of "theme" clears the theme flag, and any other text
// clears the progress flag.
QDialog* ContentView::makeSheet(const QString& title, QWidget* content, const char* flagName)
{
    auto* sheet = new QDialog(window());
    sheet->setWindowTitle(title);
    keepOnScreenWhenShown(sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(content);
    // Closing the sheet in any way clears its flag.
    const QByteArray flag(flagName);
    connect(sheet, &QDialog::finished, this, [this, flag] {
        if (flag == "theme")
            model_.setShowThemeSheet(false);
        else
            model_.setShowProgressSheet(false);
    });
    return sheet;
}

// Compares the model's flags with the sheets that exist and opens or closes what differs. It also
// runs on every progress change, when an open sheet simply gets new values.
void ContentView::presentSheets()
{
    // A new sheet for each presentation, so the name field starts empty every time.
    if (model_.showThemeSheet() && !themeSheet_) {
        auto* content = new ThemeSheet(model_);
        themeSheet_ = makeSheet(QStringLiteral("Apply Theme"), content, "theme");
        themeSheet_->layout()->setContentsMargins(0, 0, 0, 0);
        connect(content, &ThemeSheet::dismissRequested, themeSheet_, &QDialog::reject);
        themeSheet_->open();
    } else if (!model_.showThemeSheet() && themeSheet_) {
        themeSheet_->close();
    }

    if (model_.showProgressSheet() && !progressSheet_) {
        auto* content = new ExportProgressSheet;
        QString title = model_.progressSheetTitle();
        // Only the window title loses its ellipsis; the heading inside the sheet gets the model's
        // title unchanged below.
        title.remove(QChar(0x2026));
        progressSheet_ = makeSheet(title, content, "progress");
        progressSheet_->layout()->setContentsMargins(0, 0, 0, 0);
        // Cancel (and Escape, and closing the sheet) stops the export before its next job.
        connect(content, &ExportProgressSheet::cancelRequested, progressSheet_, &QDialog::reject);
        connect(progressSheet_, &QDialog::rejected, this, [this] { model_.cancelExport(); });
        progressSheet_->open();
    } else if (!model_.showProgressSheet() && progressSheet_) {
        // The export ended by itself: closing the sheet now cancels nothing.
        disconnect(progressSheet_, &QDialog::rejected, this, nullptr);
        progressSheet_->close();
    }
    // This also runs right after a sheet is created, so a new one shows the current title and
    // progress without waiting for the next signal.
    if (progressSheet_)
        if (auto* content = progressSheet_->findChild<ExportProgressSheet*>()) {
            content->setTitle(model_.progressSheetTitle());
            content->setProgress(presentedProgress(model_.exportProgress()));
        }
}

} // namespace norv
