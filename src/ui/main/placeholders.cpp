/*
 * Shows model state in three read-only panels: the element outline, the selected element's id and
 * the palette rows. Each constructor builds its widgets, connects one model signal to refresh(),
 * then calls refresh() itself so that state set before the connection appears too. The widgets
 * must therefore exist before that call. A refresh reads the model afresh and replaces what was
 * shown, and nothing is written back.
 */
#include "ui/main/placeholders.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/main/document_commands.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

// Upper case is a font setting, so the label's text() keeps its original case and a later
// setText() is styled the same way. The colour is a palette role, not a fixed value, so it follows
// a change of palette.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// List views drawn straight on the glass: no frame, no base colour of their own.
void makeSeeThrough(QAbstractScrollArea* view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setAttribute(Qt::WA_TranslucentBackground);
    // With no selector the rule reaches the view's child widgets as well, including the viewport.
    view->setStyleSheet(QStringLiteral("background: transparent;"));
}

// The size is in logical pixels: 22 at a ratio of 1.5 gives a pixmap 33 pixels wide, still drawn
// in coordinates 0 to 22 because the ratio is set before the painter starts. The half-pixel inset
// keeps the 1-wide outline inside, from 0 to 22 instead of being cut at the edges.
QPixmap swatch(const QColor& color, int size, qreal dpr)
{
    QPixmap pixmap(qRound(size * dpr), qRound(size * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 4, 4);
    return pixmap;
}

// Adds the node before its children, so rows keep document order. A null parent makes a top-level
// row; either way the constructor attaches the item, and the tree owns it.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const SVGSourceNode& node, int depth)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(node.displayLabel()));
    item->setToolTip(0, QString::fromStdString(node.id));
    // The root has depth 0. A node at depth 64 still adds its children, and those at 65 stop here,
    // so at most 66 levels are shown. This also bounds the recursion.
    if (depth > 64)
        return; // an outline this deep is unreadable anyway
    for (const SVGSourceNode& child : node.children)
        addNodes(item, tree, child, depth + 1);
}

} // namespace

// ---- Tree ------------------------------------------------------------------------------------

TreePlaceholder::TreePlaceholder(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("SVGTreeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 8, 6);
    column->setSpacing(6);
    column->addWidget(heading(QStringLiteral("Elements"), this));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    tree_->setIndentation(14);
    // Lets the view measure one row and reuse its height for the rest, which holds only while all
    // rows are equally tall.
    tree_->setUniformRowHeights(true);
    makeSeeThrough(tree_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    tree_->setFont(mono);
    column->addWidget(tree_, 1);
    connect(&model_, &AppModel::treeRootChanged, this, &TreePlaceholder::refresh);
    refresh();
}

void TreePlaceholder::refresh()
{
    // Deletes the old items, so no item pointer may be kept across a refresh, and branches the
    // user opened or closed lose their state.
    tree_->clear();
    if (const auto& root = model_.treeRoot())
        addNodes(nullptr, tree_, *root, 0);
    // Opens the root and its children, which makes three levels visible.
    tree_->expandToDepth(1);
}

// ---- Node editor -----------------------------------------------------------------------------

NodeEditorPlaceholder::NodeEditorPlaceholder(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("NodeEditPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(6);
    column->addWidget(heading(QStringLiteral("Attributes"), this));
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    QFont font = hint_->font();
    font.setPixelSize(12);
    hint_->setFont(font);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint_);
    column->addStretch(1);
    connect(&model_, &AppModel::treeSelectedIDChanged, this, &NodeEditorPlaceholder::refresh);
    refresh();
}

void NodeEditorPlaceholder::refresh()
{
    // An id that is present but empty still counts as a selection and leaves the label blank; only
    // a missing one brings up the prompt.
    const auto& id = model_.treeSelectedID();
    hint_->setText(id ? *id : QStringLiteral("Select an element in the tree."));
}

// ---- Inspector -------------------------------------------------------------------------------

InspectorPlaceholder::InspectorPlaceholder(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::roundedRect, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("InspectorPanel"));
    setCornerRadius(10);
    setStrokeOpacity(0.06);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 8, 10);
    column->setSpacing(8);
    // Kept in a member because refresh() rewrites it with the number of rows.
    heading_ = heading(QStringLiteral("Palette"), this);
    column->addWidget(heading_);
    rows_ = new QListWidget(this);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setFocusPolicy(Qt::NoFocus);
    rows_->setIconSize(QSize(22, 22));
    rows_->setSpacing(2);
    makeSeeThrough(rows_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    rows_->setFont(mono);
    column->addWidget(rows_, 1);
    connect(&model_, &AppModel::entriesChanged, this, &InspectorPlaceholder::refresh);
    refresh();
}

void InspectorPlaceholder::refresh()
{
    rows_->clear();
    const auto& entries = model_.entries();
    heading_->setText(QStringLiteral("Palette · %1 colors").arg(entries.size()));
    for (const PaletteEntry& entry : entries) {
        // The swatch shows the colour in effect: the replacement where there is one, otherwise the
        // source.
        const QString shown = entry.target.value_or(entry.source);
        QString text = entry.source;
        // isMapped() must imply that target holds a value, since it is dereferenced here. A source
        // #ff0000 mapped to #00ff00 and used 4 times reads "#ff0000  →  #00ff00   ×4" beside a
        // green swatch.
        if (entry.isMapped())
            text += QStringLiteral("  →  ") + *entry.target;
        text += QStringLiteral("   ×") + QString::number(entry.count);
        // Passing rows_ appends the item and hands it to the list. The swatch is rendered for the
        // pixel ratio at this moment, and its size of 22 matches the list's icon size.
        auto* item = new QListWidgetItem(QIcon(swatch(QColor(shown), 22, devicePixelRatioF())), text, rows_);
        item->setToolTip(QStringLiteral("%1 uses").arg(entry.count));
    }
}

} // namespace norv
