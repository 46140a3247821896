#pragma once
// The element tree: an indented outline of the document's elements that the user folds,
// selects from, hides, shows and removes elements in, and copies code from. Rows are made
// on demand from the model's source tree; the selection lives in the model.
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "ui/tree/tree_logic.h"

class QLabel;
class QMenu;
class QStackedLayout;

namespace norv {

class AppModel;
class SourceTreeModel;

class ElementTreeView : public QTreeView {
    Q_OBJECT
public:
    // A newly shown tree unfolds breadth-first until about this many rows are visible; the
    // rest start folded so a huge document opens at once.
    static constexpr int kUnfoldBudget = 4000;
    static constexpr int kRowHeight = 20;

    ElementTreeView(AppModel& model, QWidget* parent = nullptr);

    SourceTreeModel* sourceModel() const { return source_; }
    // The index under the pointer, if any.
    QPersistentModelIndex hoveredIndex() const { return hovered_; }
    // Where a row's line, chevron and buttons are, in viewport coordinates.
    QRect chevronRect(const QModelIndex& index) const;
    QRect buttonRect(const QModelIndex& index, TreeLogic::RowButton button) const;
    // The buttons of a row as they show now.
    std::array<TreeLogic::RowButtonSpec, 2> buttonsOf(const QModelIndex& index) const;
    // The row menu: "Copy as" with one entry per snippet target.
    void fillContextMenu(QMenu& menu);
    // "Copy as" with a raw target kind name: the document's code for it on the clipboard.
    void copySnippet(const QString& rawKind);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void reloadTree();
    void followSelection();
    void unfoldWithinBudget();
    // Rows scrolled into view at the end of what a parent offers bring its next run.
    void offerRowsInView();
    void setHovered(const QModelIndex& index);
    void pressButton(const QModelIndex& index, TreeLogic::RowButton button);

    AppModel& model_;
    SourceTreeModel* source_;
    QPersistentModelIndex hovered_;
    // Ids the user folded, so an edit that rebuilds the tree keeps them folded, and ids the
    // user unfolded beyond the budget, so they stay unfolded.
    std::unordered_set<std::string> folded_;
    std::unordered_set<std::string> unfolded_;
    bool restoring_ = false;
    bool offering_ = false;
};

// The tree with its empty state: "No SVG loaded", or why the text on show does not parse.
class SVGTreeView : public QWidget {
    Q_OBJECT
public:
    explicit SVGTreeView(AppModel& model, QWidget* parent = nullptr);
    ElementTreeView* tree() const { return tree_; }
    QLabel* emptyLabel() const { return empty_; }

private:
    void refresh();
    AppModel& model_;
    QStackedLayout* stack_;
    ElementTreeView* tree_;
    QLabel* empty_;
};

} // namespace norv
