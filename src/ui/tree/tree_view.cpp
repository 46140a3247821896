/*
 * Paints the element tree and turns mouse input into model calls. Data flows in a circle: a click
 * calls AppModel, whose signals bring the tree, the selection and the error text back here, so the
 * view keeps no selection of its own. Folding is kept as element ids, which outlast the node
 * addresses and indexes that a rebuild throws away. Painting and hit-testing share the button
 * rectangles, and the flags restoring_ and offering_ keep the view's own unfolding and scrolling
 * from being handled like the user's. SVGTreeView puts a message in place of the tree when there
 * is none to show.
 */
#include "ui/tree/tree_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <deque>

#include "model/app_model.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/glass.h"
#include "ui/tree/source_tree_model.h"

namespace norv {

using namespace TreeLogic;

namespace {

// Every row line is the same height: 16 points of content and 2 above and below.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), ElementTreeView::kRowHeight);
    }
};

} // namespace

ElementTreeView::ElementTreeView(AppModel& model, QWidget* parent) : QTreeView(parent), model_(model)
{
    setObjectName(QStringLiteral("ElementTree"));
    source_ = new SourceTreeModel(this);
    setModel(source_);
    setItemDelegate(new RowDelegate(this));
    setHeaderHidden(true);
    // No indentation or branch marks from Qt: drawRow() and chevronRect() add the inset
    // themselves.
    setIndentation(0);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, move events arrive only while a button is held, and rows would not react
    // to hovering.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(6, 6, 6, 6);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    setFont(mono);

    // The two sets exclude each other: the latest choice for an id replaces the earlier one.
    // Unfolding done by unfoldWithinBudget() is not recorded, or the budget's choices would pass
    // for the user's.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (restoring_)
            return;
        const std::string id = source_->node(index)->id();
        folded_.insert(id);
        unfolded_.erase(id);
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (restoring_)
            return;
        const std::string id = source_->node(index)->id();
        folded_.erase(id);
        unfolded_.insert(id);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ElementTreeView::offerRowsInView);
    connect(&model_, &AppModel::treeRootChanged, this, &ElementTreeView::reloadTree);
    connect(&model_, &AppModel::treeSelectedIDChanged, this, &ElementTreeView::followSelection);
    // The ids are names with a count, so in another document they would match unrelated elements.
    connect(&model_, &AppModel::sourceURLChanged, this, [this] {
        folded_.clear();
        unfolded_.clear();
    });
    reloadTree();
}

void ElementTreeView::reloadTree()
{
    const auto& root = model_.treeRoot();
    // The hovered index belongs to the old tree, so it goes before the reset. The selection is
    // followed last, as it may open rows that the budget left folded.
    hovered_ = QPersistentModelIndex();
    source_->setRoot(root ? &*root : nullptr);
    unfoldWithinBudget();
    followSelection();
}

void ElementTreeView::unfoldWithinBudget()
{
    if (!source_->root())
        return;
    restoring_ = true;
    // Breadth-first, so the upper levels of a huge document show first. What counts is the
    // rows a parent offers (a parent of a million elements offers its first run), and only
    // parents are queued: the walk stays within the rows the view will show.
    std::deque<QModelIndex> queue{source_->index(0, 0)};
    qsizetype shown = 1;
    while (!queue.empty()) {
        const QModelIndex index = queue.front();
        queue.pop_front();
        const SVGSourceNode* node = source_->node(index);
        if (node->children.empty() || folded_.count(node->id()))
            continue;
        const int rows = source_->rowCount(index);
        // Skipping a parent does not end the walk: with 100 rows of budget left, one with 300 is
        // passed over and a later one with 40 still opens. A parent the user unfolded opens
        // regardless, and its rows still count.
        if (shown + rows > kUnfoldBudget && !unfolded_.count(node->id()))
            continue;
        shown += rows;
        expand(index);
        for (int row = 0; row < rows; ++row) {
            // Row and child position are the same here, because setRoot() has cleared the windows
            // and each starts at 0.
            if (!node->children[std::size_t(row)].children.empty())
                queue.push_back(source_->index(row, 0, index));
        }
    }
    restoring_ = false;
}

void ElementTreeView::offerRowsInView()
{
    // Adding rows and scrolling can change the scroll bar's value, which calls this method again.
    if (offering_)
        return;
    offering_ = true;
    // A row in view that is the first (last) one its parent offers while the parent has more
    // before (after) it: the parent offers the next run that way. The rows in view stay put.
    for (int y = 0; y < viewport()->height(); y += kRowHeight) {
        const QModelIndex at = indexAt(QPoint(viewport()->width() / 2, y));
        if (!at.isValid())
            break;
        const QModelIndex parent = at.parent();
        const bool first = at.row() == 0 && source_->hasEarlierRows(parent);
        const bool last = at.row() == source_->rowCount(parent) - 1 && source_->hasMoreRows(parent);
        if (!first && !last)
            continue;
        // A persistent index follows its row: when 2000 rows are added in front, row 0 becomes row
        // 2000 and can still be found for the scroll below.
        const QPersistentModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
        if (first)
            source_->showEarlier(parent);
        else
            source_->showMore(parent);
        if (top.isValid())
            scrollTo(top, QAbstractItemView::PositionAtTop);
        // Plain indexes taken before the change are out of date, so one parent is extended per
        // call.
        break;
    }
    offering_ = false;
}

void ElementTreeView::followSelection()
{
    // Repainted first, since the highlight must also go when nothing is selected.
    viewport()->update();
    const auto& id = model_.treeSelectedID();
    if (!id)
        return;
    // Offers the rows down to the element, however far down its parents' rows it sits.
    const QModelIndex index = source_->indexOfID(id->toStdString());
    if (!index.isValid())
        return;
    // restoring_ is off here, so these openings are recorded like the user's own: the ancestors
    // move from folded_ to unfolded_, and the next reload does not hold them to the budget.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            expand(up);
    }
    scrollTo(index);
}

QRect ElementTreeView::chevronRect(const QModelIndex& index) const
{
    const QRect line = visualRect(index);
    // At depth 2 the inset is 2 × 12 + 4 = 28, so the chevron takes clicks from 28 up to 40 past
    // the line's left edge.
    const int x = line.left() + leadingInset(source_->depth(index));
    return QRect(x, line.top(), kChevronWidth, line.height());
}

QRect ElementTreeView::buttonRect(const QModelIndex& index, RowButton button) const
{
    const QRect line = visualRect(index);
    // In a viewport 300 wide the right edge is 296: remove starts at 278 and visibility at 258,
    // which leaves 2 between them.
    const int right = viewport()->width() - 4;
    const int top = line.top() + (line.height() - kButtonHeight) / 2;
    const int x = button == RowButton::remove ? right - kButtonWidth : right - 2 * kButtonWidth - 2;
    return QRect(x, top, kButtonWidth, kButtonHeight);
}

std::array<RowButtonSpec, 2> ElementTreeView::buttonsOf(const QModelIndex& index) const
{
    const SVGSourceNode* node = source_->node(index);
    const bool hidden = node && hiddenAttr(node->attributes());
    return rowButtons(hidden, hovered_.isValid() && QModelIndex(hovered_) == index);
}

void ElementTreeView::setHovered(const QModelIndex& index)
{
    if (QModelIndex(hovered_) == index)
        return;
    hovered_ = QPersistentModelIndex(index);
    viewport()->update();
}

void ElementTreeView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void ElementTreeView::leaveEvent(QEvent* event)
{
    setHovered(QModelIndex());
    QTreeView::leaveEvent(event);
}

void ElementTreeView::pressButton(const QModelIndex& index, RowButton button)
{
    const SVGSourceNode* found = source_->node(index);
    if (!found)
        return;
    // The model rebuilds the tree, which frees this node: act on a copy without children (a
    // deep copy of the root would copy the whole document's tree).
    const SVGSourceNode node = found->withoutChildren();
    if (button == RowButton::visibility)
        model_.toggleNodeVisibility(node);
    else
        model_.removeNode(node);
}

void ElementTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // Buttons as they show now: one that is not shown takes no click.
    const auto buttons = buttonsOf(index);
    // A shown button wins over what lies under it, such as the chevron of a deeply nested row in a
    // narrow panel.
    for (const RowButtonSpec& spec : buttons) {
        if (spec.visible && buttonRect(index, spec.button).contains(at)) {
            pressButton(index, spec.button);
            return;
        }
    }
    const SVGSourceNode* node = source_->node(index);
    if (!node->children.empty() && chevronRect(index).contains(at)) {
        setExpanded(index, !isExpanded(index));
        return;
    }
    // A click anywhere else on the line selects; it never folds.
    model_.selectTreeNode(node->withoutChildren());
}

void ElementTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press has done all the work, so the base class is not called and adds nothing of its
    // own.
    event->accept();
}

void ElementTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a quick pair as a double click, so without this it would not
    // reach the handler above.
    mousePressEvent(event);
}

void ElementTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu menu(this);
    fillContextMenu(menu);
    menu.exec(event->globalPos());
}

void ElementTreeView::fillContextMenu(QMenu& menu)
{
    QMenu* copyAs = menu.addMenu(QStringLiteral("Copy as"));
    for (const SnippetKind& kind : snippetKinds()) {
        QAction* action = copyAs->addAction(kind.label);
        // The raw name is captured by value and turned back into a target kind by copySnippet(),
        // which does nothing when that fails.
        connect(action, &QAction::triggered, this, [this, raw = kind.raw] { copySnippet(raw); });
    }
}

void ElementTreeView::copySnippet(const QString& rawKind)
{
    // The whole document is generated, whichever row the menu was opened on.
    if (const auto kind = codegenTargetKindFromRaw(rawKind.toStdString()))
        model_.codegen().copySnippetToClipboard(*kind);
}

void ElementTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SVGSourceNode* node = source_->node(index);
    if (!node)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect line = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    const auto& selectedID = model_.treeSelectedID();
    const bool selected = selectedID && selectedID->toStdString() == node->id();
    const QColor accent = palette().color(QPalette::Highlight);
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(line).adjusted(0, 1, 0, -1), 3, 3);
        painter->fillPath(path, accent);
    }
    const int x = leadingInset(source_->depth(index));
    const QColor secondary = secondaryTextColor(palette());
    if (!node->children.empty()) {
        const QString chevron = isExpanded(index) ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        const QPixmap glyph = panelSymbol(chevron, selected ? QColor(Qt::white) : secondary, 9, devicePixelRatioF());
        painter->drawPixmap(QPointF(x + 1.5, line.top() + (line.height() - 9) / 2.0), glyph);
    }
    const bool hidden = hiddenAttr(node->attributes());
    const auto buttons = buttonsOf(index);
    const int labelLeft = x + kChevronWidth + 4;
    // Room for both buttons is kept even when they are not shown, so the text does not shift on
    // hovering: a width of 300 gives 254, 4 short of the visibility button.
    const int labelRight = viewport()->width() - 4 - 2 * kButtonWidth - 2 - 4;
    // Only the label fades for a hidden element; full opacity returns before the buttons are
    // drawn.
    painter->setOpacity(hidden ? 0.5 : 1);
    painter->setPen(selected ? QColor(Qt::white) : palette().color(QPalette::Text));
    painter->setFont(font());
    // Deep rows in a narrow panel run out of room: a width of 100 at depth 5 gives 54 − 80, which
    // is held at 0.
    const QRect labelRect(labelLeft, line.top(), std::max(0, labelRight - labelLeft), line.height());
    painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(QString::fromStdString(node->displayLabel()), Qt::ElideRight,
                                                        labelRect.width()));
    painter->setOpacity(1);
    for (const RowButtonSpec& spec : buttons) {
        if (!spec.visible)
            continue;
        const QRect box = buttonRect(index, spec.button);
        const QColor tint = spec.yellow ? QColor(0xff, 0xd6, 0x0a) : (selected ? QColor(Qt::white) : secondary);
        painter->drawPixmap(QPointF(box.left() + (box.width() - 10) / 2.0, box.top() + (box.height() - 10) / 2.0),
                            panelSymbol(spec.symbol, tint, 10, devicePixelRatioF()));
    }
    painter->restore();
}

SVGTreeView::SVGTreeView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("SVGTreeView"));
    stack_ = new QStackedLayout(this);
    empty_ = new QLabel(QStringLiteral("No SVG loaded"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setContentsMargins(12, 0, 12, 0);
    QFont font = empty_->font();
    font.setPixelSize(11);
    empty_->setFont(font);
    setTextColor(empty_, secondaryTextColor);
    tree_ = new ElementTreeView(model_, this);
    stack_->addWidget(empty_);
    stack_->addWidget(tree_);
    // The tree connects to treeRootChanged in its own constructor, before this widget does, so its
    // rows are already renewed when refresh() shows it.
    connect(&model_, &AppModel::treeRootChanged, this, &SVGTreeView::refresh);
    connect(&model_, &AppModel::parseErrorChanged, this, &SVGTreeView::refresh);
    refresh();
}

void SVGTreeView::refresh()
{
    // Text that does not parse has no tree to show, not even the part before the fault.
    const std::optional<QString>& failure = model_.parseError();
    empty_->setText(failure ? *failure : QStringLiteral("No SVG loaded"));
    // A root left beside a parse error is not shown. The cast gives both branches one type,
    // QWidget*.
    stack_->setCurrentWidget(model_.treeRoot() && !failure ? static_cast<QWidget*>(tree_) : empty_);
}

} // namespace norv
