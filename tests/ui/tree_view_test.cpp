// The element tree against a model over a fake canvas: the lazy item model, indentation,
// folding, selection, hover-only buttons, hide/show/remove with undo, and a huge document
// that opens folded beyond a budget instead of building every row.
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "codegen_fakes.h"
#include "panel_fixture.h"
#include "ui/tree/source_tree_model.h"
#include "ui/tree/tree_view.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kDoc = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><g id="a"><g><g>)"
    R"(<path d="M0 0"/></g></g></g><rect width="1" height="1" display="none"/><circle r="1" visibility="hidden"/></svg>)");

class TreeViewTest : public PanelFixture {
protected:
    std::unique_ptr<SVGTreeView> view;

    ElementTreeView& makeTree(const QString& svg = kDoc)
    {
        makePanelModel();
        if (svg.size() > 64 * 1024)
            showLargeDocument(svg);
        else
            showDocument(svg);
        view = std::make_unique<SVGTreeView>(*model);
        view->resize(280, 600);
        view->show();
        drainEvents();
        return *view->tree();
    }
    ElementTreeView& tree() { return *view->tree(); }
    QModelIndex indexOf(const char* id) { return tree().sourceModel()->indexOfID(id); }
    void click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(tree().viewport(), button, Qt::NoModifier, at);
        drainEvents();
    }
    void moveTo(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, tree().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &move);
    }
};

} // namespace

TEST_F(TreeViewTest, TheItemModelIsConsistentAndMakesRowsOnDemand)
{
    SVGTreeBuilder builder;
    auto result = builder.build(kDoc.toStdString());
    ASSERT_TRUE(result.root);
    SourceTreeModel source;
    source.setRoot(&*result.root);
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(source.rowCount(), 1);
    const QModelIndex root = source.index(0, 0);
    EXPECT_EQ(source.rowCount(root), 3);
    const QModelIndex path = source.indexOfID("path#1");
    ASSERT_TRUE(path.isValid());
    EXPECT_EQ(source.depth(path), 4);
    EXPECT_EQ(source.parent(source.parent(path)), source.indexOfID("g#2"));
    EXPECT_EQ(source.data(source.indexOfID("g#1")).toString(), QStringLiteral("g#a"));
    EXPECT_FALSE(source.indexOfID("path#9").isValid());
    source.setRoot(nullptr);
    EXPECT_EQ(source.rowCount(), 0);
}

// An outline whose root holds `count` rects and, after them, a group with a circle.
QString manyRects(int count)
{
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)");
    svg += QStringLiteral(R"(<rect width="1" height="1"/>)").repeated(count);
    return svg + QStringLiteral(R"(<g><circle r="1"/></g></svg>)");
}

TEST_F(TreeViewTest, AParentOfManyElementsOffersAWindowOfItsRows)
{
    constexpr int kRun = SourceTreeModel::kRowRun;
    SVGTreeBuilder builder;
    auto result = builder.build(manyRects(5 * kRun).toStdString());
    ASSERT_TRUE(result.root);
    SourceTreeModel source;
    source.setRoot(&*result.root);
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&source, &QAbstractItemModel::rowsInserted);
    const QModelIndex root = source.index(0, 0);
    EXPECT_EQ(source.rowCount(root), kRun);
    EXPECT_TRUE(source.hasMoreRows(root));
    EXPECT_FALSE(source.hasEarlierRows(root));
    EXPECT_FALSE(source.index(kRun, 0, root).isValid());

    // An element a little below what is offered: the rows grow down to it in whole runs.
    const QModelIndex near = source.indexOfID("rect#" + std::to_string(kRun + 10));
    ASSERT_TRUE(near.isValid());
    EXPECT_EQ(near.row(), kRun + 9);
    EXPECT_EQ(source.rowCount(root), 2 * kRun);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), kRun);
    EXPECT_EQ(inserted[0][2].toInt(), 2 * kRun - 1);

    // One far down: a run around it, whatever its position, instead of every row above it.
    const QModelIndex circle = source.indexOfID("circle#1");
    ASSERT_TRUE(circle.isValid());
    EXPECT_EQ(source.node(circle)->name(), "circle");
    EXPECT_EQ(source.depth(circle), 2);
    const QModelIndex group = source.parent(circle);
    EXPECT_EQ(source.position(group), 5 * kRun);
    EXPECT_EQ(source.node(group)->name(), "g");
    EXPECT_EQ(source.parent(group), root);
    EXPECT_LE(source.rowCount(root), kRun);
    EXPECT_TRUE(source.hasEarlierRows(root));
    EXPECT_FALSE(source.hasMoreRows(root));

    // Back up: another window; the run before it, then the one after it, join on.
    const QModelIndex rect = source.indexOfID("rect#" + std::to_string(3 * kRun + 7));
    ASSERT_TRUE(rect.isValid());
    EXPECT_EQ(source.position(rect), 3 * kRun + 6);
    EXPECT_EQ(source.node(rect)->id(), "rect#" + std::to_string(3 * kRun + 7));
    EXPECT_EQ(source.rowCount(root), kRun);
    const QPersistentModelIndex kept(rect);
    EXPECT_TRUE(source.showEarlier(root));
    EXPECT_EQ(source.rowCount(root), 2 * kRun);
    EXPECT_EQ(source.node(kept)->id(), "rect#" + std::to_string(3 * kRun + 7)) << "rows before it moved it down";
    EXPECT_EQ(kept.row(), rect.row() + kRun);
    EXPECT_TRUE(source.showMore(root));
    EXPECT_EQ(source.rowCount(root), 3 * kRun);
    for (int row : {0, kRun, 3 * kRun - 1}) {
        const QModelIndex at = source.index(row, 0, root);
        EXPECT_EQ(source.node(at), &result.root->children[std::size_t(source.position(at))]);
    }

    // A new tree starts with the first run again; runs join on until all are offered.
    source.setRoot(&*result.root);
    const QModelIndex again = source.index(0, 0);
    EXPECT_EQ(source.rowCount(again), kRun);
    int runs = 1;
    while (source.showMore(again))
        ++runs;
    EXPECT_EQ(runs, 6);
    EXPECT_EQ(source.rowCount(again), 5 * kRun + 1);
    EXPECT_FALSE(source.indexOfID("circle#2").isValid());
    EXPECT_FALSE(source.indexOfID("circle").isValid());
    EXPECT_FALSE(source.indexOfID("circle#1x").isValid());
}

TEST_F(TreeViewTest, SelectingAnElementFarDownAHugeParentShowsItsRow)
{
    constexpr int kRun = SourceTreeModel::kRowRun;
    makeTree(manyRects(15 * kRun));
    const QModelIndex root = indexOf("svg#1");
    EXPECT_TRUE(tree().isExpanded(root));
    EXPECT_EQ(tree().model()->rowCount(root), kRun);

    const std::string id = "rect#" + std::to_string(12 * kRun + 5);
    model->selectTreeNode(SVGSourceNode("rect", {}, 12 * kRun + 5, {}, 0, 0));
    drainEvents();
    EXPECT_TRUE(tree().isExpanded(root));
    EXPECT_LE(tree().model()->rowCount(root), 2 * kRun);
    const auto inView = [&](const QModelIndex& index) {
        return tree().viewport()->rect().intersects(tree().visualRect(index));
    };
    const auto rowOf = [&](const std::string& wanted) {
        for (int row = 0; row < tree().model()->rowCount(root); ++row) {
            const QModelIndex at = tree().model()->index(row, 0, root);
            if (tree().sourceModel()->node(at)->id() == wanted)
                return at;
        }
        return QModelIndex();
    };
    const QModelIndex selected = rowOf(id);
    ASSERT_TRUE(selected.isValid());
    EXPECT_TRUE(inView(selected));

    // Scrolled to the end of what is offered, the next run follows; scrolled to its start,
    // the run before it comes in above, and the rows in view stay where they were.
    const int offered = tree().model()->rowCount(root);
    tree().verticalScrollBar()->setValue(tree().verticalScrollBar()->maximum());
    drainEvents();
    EXPECT_EQ(tree().model()->rowCount(root), offered + kRun);
    const std::string firstOffered = tree().sourceModel()->node(tree().model()->index(0, 0, root))->id();
    tree().verticalScrollBar()->setValue(1); // the root's line just above the view
    drainEvents();
    EXPECT_EQ(tree().model()->rowCount(root), offered + 2 * kRun);
    EXPECT_EQ(tree().sourceModel()->node(tree().indexAt(QPoint(10, 2)))->id(), firstOffered);
}

TEST_F(TreeViewTest, EmptyStateWithoutADocument)
{
    makePanelModel();
    view = std::make_unique<SVGTreeView>(*model);
    view->show();
    EXPECT_TRUE(view->emptyLabel()->isVisible());
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("No SVG loaded"));
    showDocument(kDoc);
    EXPECT_TRUE(view->tree()->isVisible());
}

TEST_F(TreeViewTest, RowsAreIndentedByDepthAndStartUnfolded)
{
    makeTree();
    const QModelIndex root = indexOf("svg#1");
    EXPECT_EQ(tree().chevronRect(root).left(), 4);
    EXPECT_EQ(tree().chevronRect(indexOf("g#3")).left(), 40); // depth 3
    EXPECT_TRUE(tree().isExpanded(root));
    EXPECT_TRUE(tree().isExpanded(indexOf("g#3")));

    // The chevron folds; the rest of the line selects and never folds.
    click(tree().chevronRect(root).center());
    EXPECT_FALSE(tree().isExpanded(root));
    EXPECT_FALSE(model->treeSelectedID());
    click(tree().visualRect(root).center());
    EXPECT_EQ(model->treeSelectedID(), QStringLiteral("svg#1"));
    EXPECT_FALSE(tree().isExpanded(root));
    EXPECT_TRUE(canvas->calls.contains(QStringLiteral("select svg 1")));
}

TEST_F(TreeViewTest, FoldedRowsStayFoldedAcrossEdits)
{
    makeTree();
    tree().collapse(indexOf("g#2"));
    click(tree().visualRect(indexOf("rect#1")).center());
    model->setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#123456"));
    drainEvents();
    EXPECT_FALSE(tree().isExpanded(indexOf("g#2")));
    EXPECT_TRUE(tree().isExpanded(indexOf("g#1")));
}

TEST_F(TreeViewTest, ButtonsShowOnlyUnderThePointerAndTheHiddenEyeAlways)
{
    makeTree();
    const QModelIndex path = indexOf("path#1");
    const QModelIndex circle = indexOf("circle#1");
    EXPECT_FALSE(tree().buttonsOf(path)[0].visible);
    EXPECT_FALSE(tree().buttonsOf(path)[1].visible);
    EXPECT_TRUE(tree().buttonsOf(circle)[0].visible); // hidden: yellow eye at all times
    EXPECT_EQ(tree().buttonsOf(circle)[0].help, QStringLiteral("Show element"));
    EXPECT_FALSE(tree().buttonsOf(circle)[1].visible);

    moveTo(tree().visualRect(path).center());
    EXPECT_TRUE(tree().buttonsOf(path)[0].visible);
    EXPECT_TRUE(tree().buttonsOf(path)[1].visible);
    EXPECT_FALSE(tree().buttonsOf(circle)[1].visible);

    // Where an invisible button sits, a click selects the row instead.
    click(tree().buttonRect(circle, TreeLogic::RowButton::remove).center());
    EXPECT_TRUE(text().contains(QStringLiteral("<circle")));
    EXPECT_EQ(model->treeSelectedID(), QStringLiteral("circle#1"));
}

TEST_F(TreeViewTest, RemovingAnUnselectedRowRemovesThatElementWithOneUndo)
{
    makeTree();
    click(tree().visualRect(indexOf("circle#1")).center());
    const QString before = text();
    const QModelIndex path = indexOf("path#1");
    moveTo(tree().visualRect(path).center());
    click(tree().buttonRect(path, TreeLogic::RowButton::remove).center());
    EXPECT_FALSE(text().contains(QStringLiteral("<path")));
    EXPECT_TRUE(text().contains(QStringLiteral("<circle")));
    EXPECT_FALSE(model->treeSelectedID());
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Remove Element"));
    model->undoManager().undo();
    drainEvents();
    EXPECT_EQ(text(), before);
}

TEST_F(TreeViewTest, HideAndShowKeepTheSelectionAndShowUndoesDisplayNone)
{
    makeTree();
    click(tree().visualRect(indexOf("path#1")).center());
    // Hide a visible element from its row: the selection stays where it was.
    const QModelIndex g = indexOf("g#1");
    moveTo(tree().visualRect(g).center());
    click(tree().buttonRect(g, TreeLogic::RowButton::visibility).center());
    EXPECT_TRUE(text().contains(QStringLiteral(R"(<g id="a" visibility="hidden">)"))) << text().toStdString();
    EXPECT_EQ(model->treeSelectedID(), QStringLiteral("path#1"));

    // "Show element" on display="none" removes that attribute rather than hiding further.
    const QModelIndex rect = indexOf("rect#1");
    EXPECT_EQ(tree().buttonsOf(rect)[0].help, QStringLiteral("Show element"));
    click(tree().buttonRect(rect, TreeLogic::RowButton::visibility).center());
    EXPECT_TRUE(text().contains(QStringLiteral(R"(<rect width="1" height="1"/>)"))) << text().toStdString();
    EXPECT_EQ(tree().buttonsOf(indexOf("rect#1"))[0].help, QStringLiteral("Hide element"));
    EXPECT_EQ(model->treeSelectedID(), QStringLiteral("path#1"));

    // Showing an element hidden by visibility removes that attribute.
    click(tree().buttonRect(indexOf("circle#1"), TreeLogic::RowButton::visibility).center());
    EXPECT_TRUE(text().contains(QStringLiteral(R"(<circle r="1"/>)")));
}

TEST_F(TreeViewTest, AHugeDocumentOpensFoldedBeyondTheBudget)
{
    // 200 chains of 1,000 nested groups: 200,000 groups.
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)");
    const QString open = QStringLiteral("<g>").repeated(999);
    const QString close = QStringLiteral("</g>").repeated(999);
    for (int i = 0; i < 200; ++i)
        svg += open + close;
    svg += QStringLiteral("</svg>");
    makeTree(svg);
    ASSERT_TRUE(model->treeRoot());
    int expanded = 0;
    std::function<void(const QModelIndex&)> count = [&](const QModelIndex& index) {
        if (!tree().isExpanded(index))
            return;
        ++expanded;
        for (int r = 0; r < tree().model()->rowCount(index); ++r)
            count(tree().model()->index(r, 0, index));
    };
    count(tree().model()->index(0, 0));
    EXPECT_GT(expanded, 1);
    EXPECT_LE(expanded, ElementTreeView::kUnfoldBudget);
}

TEST_F(TreeViewTest, CopyAsGeneratesTheWholeDocumentWhicheverRow)
{
    makeTree();
    auto services = std::make_shared<FakeCodegenServices>();
    model->codegen().setServices(services);
    QMenu menu;
    tree().fillContextMenu(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* copyAs = menu.actions()[0]->menu();
    ASSERT_TRUE(copyAs);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Copy as"));
    QStringList labels;
    for (QAction* action : copyAs->actions()) {
        labels << action->text();
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    EXPECT_EQ(labels, (QStringList{"SwiftUI (path-based)", "React (TSX)", "Jetpack Compose", "CSS-var SVG"}));

    copyAs->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return !model->codegen().isBusy(); }, kLastResortMs));
    ASSERT_EQ(services->clipboard.size(), 1);
    EXPECT_TRUE(services->clipboard[0].contains(QStringLiteral("@generated by Norv")));
    EXPECT_TRUE(model->toast().value_or(QString()).startsWith(QStringLiteral("Copied React (TSX) snippet \u00b7 react/")))
        << model->toast().value_or(QString()).toStdString();

    // Another row's menu copies the same text.
    QMenu other;
    tree().fillContextMenu(other);
    other.actions()[0]->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return !model->codegen().isBusy(); }, kLastResortMs));
    ASSERT_EQ(services->clipboard.size(), 2);
    EXPECT_EQ(services->clipboard[1], services->clipboard[0]);
}
