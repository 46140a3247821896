// The node editor against a model over a fake canvas: every text field writes on every
// keystroke, the well, slider and segments write at once, the view box writes only four
// numbers, and the inner markup waits for Apply and never overwrites newer markup.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "ui/node_editor/node_edit_panel.h"

using namespace norv;
using namespace norv::test;

namespace {

// The tests name these elements by tag and position: g#1 holds rect#1, then come path#1 and
// circle#1. The exact spelling matters. The viewBox uses commas and the fill is a short upper-case
// hex, so a value that was needlessly rewritten would show. No element has opacity, visibility,
// stroke or stroke-width, and some checks rely on those words being absent from the text.
const QString kDoc = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0,0,24,24">)"
    R"(<g id="grp"><rect x="1" y="2" width="3" height="4" fill="#ABC"/></g>)"
    R"(<path id="logo" d="M0 0" fill="red"/><circle class="icon" r="2"/></svg>)");

// The panel works on the model inherited from PanelFixture and keeps no copy of the document here,
// so the tests act on widgets and then compare text(), the undo stack or the canvas calls. Members
// of this class are destroyed before those of the base, which is why the panel belongs here.
class NodeEditPanelTest : public PanelFixture {
protected:
    // The answer the panel gets in place of a colour dialog. Empty means the user cancelled.
    std::optional<QColor> chooserAnswer;
    std::unique_ptr<NodeEditPanel> panel;

    // Call this first in each test, since select() and the checks need both the model and the
    // panel. A document of more than 65536 UTF-16 units goes through showLargeDocument; the two
    // tests with 40000 paths of 21 characters each, 840000 in all, take that way.
    NodeEditPanel& makePanel(const QString& svg = kDoc)
    {
        makePanelModel();
        if (svg.size() > 64 * 1024)
            showLargeDocument(svg);
        else
            showDocument(svg);
        // The lambda captures the fixture and reads chooserAnswer when a well is clicked, so a
        // test may set or reset the answer after the panel is built.
        panel = std::make_unique<NodeEditPanel>(*model, [this](const QColor&, QWidget*) { return chooserAnswer; });
        panel->resize(280, 900);
        panel->show();
        drainEvents();
        return *panel;
    }
    // Finds a node by an id such as "path#1", the tag and its count among elements of that tag,
    // and selects it as a click in the tree would. An id that matches nothing hands an empty
    // optional to the model. The ASSERT needs a void function and leaves only this helper, so the
    // calling test runs on after it fails.
    void select(const QString& id)
    {
        const auto root = model->treeRoot();
        ASSERT_TRUE(root);
        // A depth-first search, parent before children. The lambda has to call itself, so it is
        // held in a std::function that it captures by reference.
        std::function<std::optional<SVGSourceNode>(const SVGSourceNode&)> find =
            [&](const SVGSourceNode& n) -> std::optional<SVGSourceNode> {
            if (QString::fromStdString(n.id()) == id)
                return n;
            for (const auto& c : n.children)
                if (auto f = find(c))
                    return f;
            return std::nullopt;
        };
        model->selectTreeNode(find(*root));
        drainEvents();
    }
    // Counts the steps on the stack, undone ones included: after one edit and one undo it is still
    // 1 while index() is 0. Compare index() or the text to see whether an edit is in force.
    int undoSteps() const { return model->undoManager().count(); }
};

} // namespace

TEST_F(NodeEditPanelTest, ShowsTheBatchNoticeNothingSelectedOrTheEditor)
{
    makePanel();
    EXPECT_EQ(panel->showing(), NodeEditPanel::Showing::nothingSelected);
    select(QStringLiteral("path#1"));
    EXPECT_EQ(panel->showing(), NodeEditPanel::Showing::editor);
    // The header prefers the id to the tag alone, and with no id it falls back to the class, as
    // the circle below shows.
    EXPECT_EQ(panel->headerLabel()->text(), QStringLiteral("path#logo"));
    EXPECT_EQ(panel->occurrenceLabel()->text(), QStringLiteral("#1"));
    select(QStringLiteral("circle#1"));
    EXPECT_EQ(panel->headerLabel()->text(), QStringLiteral("circle.icon"));
    // The circle is still selected here, so this also checks that batch mode takes precedence over
    // a selection.
    panelModel().setBatchMode(true);
    EXPECT_EQ(panel->showing(), NodeEditPanel::Showing::batchNotice);
}

TEST_F(NodeEditPanelTest, TextFieldsWriteOnEveryKeystrokeAndClearingRemoves)
{
    makePanel();
    select(QStringLiteral("rect#1"));
    // The rect has no stroke-width yet, so the first key adds the attribute and the next ones
    // change it.
    QLineEdit* width = panel->field(QStringLiteral("stroke-width"));
    ASSERT_TRUE(width);
    QTest::keyClicks(width, QStringLiteral("1"));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(stroke-width="1")"))) << "written on every keystroke";
    QTest::keyClicks(width, QStringLiteral("2"));
    EXPECT_EQ(undoSteps(), 1); // one field edit, one undo step
    EXPECT_TRUE(text().contains(QStringLiteral(R"(stroke-width="12")")));
    QTest::keyClicks(width, QStringLiteral(" "));
    EXPECT_EQ(undoSteps(), 1); // a trailing blank writes the same value
    // The field keeps the blank although the document holds "12". Putting the trimmed value back
    // into the field would disturb the user in the middle of typing.
    EXPECT_EQ(width->text(), QStringLiteral("12 "));
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    // An empty field takes the whole attribute out and does not leave stroke-width="" behind. The
    // row then falls back to its placeholder, the value that applies when nothing is set.
    EXPECT_FALSE(text().contains(QStringLiteral("stroke-width")));
    EXPECT_EQ(width->text(), QString());
    EXPECT_EQ(width->placeholderText(), QStringLiteral("1"));
}

TEST_F(NodeEditPanelTest, ColourRowsShowTheWellAndWriteSixDigitHex)
{
    makePanel();
    select(QStringLiteral("rect#1"));
    // The row shows the source spelling, not a normalised "#aabbcc".
    EXPECT_EQ(panel->field(QStringLiteral("fill"))->text(), QStringLiteral("#ABC"));
    EXPECT_EQ(panel->field(QStringLiteral("stroke"))->placeholderText(), QStringLiteral("none"));
    EXPECT_EQ(panel->removeButton(QStringLiteral("fill"))->toolTip(), QStringLiteral("Remove fill"));
    // The channels 1.0, 0.5 and 0.0 come out as ff, 80 and 00, so the half value is rounded up
    // from 127.5 to 128.
    chooserAnswer = QColor::fromRgbF(1.0f, 0.5f, 0.0f);
    panel->colorWell(QStringLiteral("fill"))->click();
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="#ff8000")"))) << text().toStdString();
    EXPECT_EQ(panel->field(QStringLiteral("fill"))->text(), QStringLiteral("#ff8000"));
    chooserAnswer.reset();
    // Taken after the fill edit, so the cancelled chooser and the removal of a missing stroke are
    // both measured against the same count.
    const int steps = undoSteps();
    panel->colorWell(QStringLiteral("stroke"))->click(); // cancelled
    EXPECT_EQ(undoSteps(), steps);
    panel->removeButton(QStringLiteral("stroke"))->click(); // missing: nothing to undo
    EXPECT_EQ(undoSteps(), steps);
    panel->removeButton(QStringLiteral("fill"))->click();
    EXPECT_FALSE(text().contains(QStringLiteral("#ff8000")));
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Edit fill"));
}

TEST_F(NodeEditPanelTest, TypingAPaintIsOneStepAndWritesOnlyPaints)
{
    makePanel();
    select(QStringLiteral("rect#1"));
    // Drops the calls made while the document was loaded and the rect selected, so that the list
    // below holds just what typing caused.
    canvas->calls.clear();
    QLineEdit* fill = panel->field(QStringLiteral("fill"));
    // With everything selected, the first key replaces "#ABC" with "#", and the field passes
    // through each prefix of the new colour.
    fill->selectAll();
    QTest::keyClicks(fill, QStringLiteral("#ff8800"));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="#ff8800")")));
    // The document was written twice on the way, at "#ff8" and at "#ff8800". Both writes have to
    // merge into one step, or a single undo would leave the user with the half-typed colour.
    EXPECT_EQ(undoSteps(), 1) << "one field edit is one undo step";
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Edit fill"));
    // "#", "#f", "#ff", "#ff88" and "#ff880" are no colours the palette keys: never
    // written, so the shape never turns black, and its colour never leaves the palette.
    QStringList painted;
    for (const QString& call : canvas->calls)
        if (call.startsWith(QStringLiteral("attr rect 1 fill ")))
            painted << call.mid(17);
    EXPECT_EQ(painted, (QStringList{"#ff8", "#ff8800"}));
    EXPECT_FALSE(fill->property("invalid").toBool());

    // Half a colour: shown as invalid, the document keeps the last paint.
    QTest::keyClick(fill, Qt::Key_Backspace);
    EXPECT_EQ(fill->text(), QStringLiteral("#ff880"));
    // The mark is a dynamic property on the line edit, so it can be read without looking at the
    // colours on screen.
    EXPECT_TRUE(fill->property("invalid").toBool());
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="#ff8800")")));
    EXPECT_EQ(undoSteps(), 1);

    // Return ends the edit: the field shows the document's value again, and the next
    // typing is a step of its own.
    QTest::keyClick(fill, Qt::Key_Return);
    EXPECT_FALSE(fill->property("invalid").toBool());
    EXPECT_EQ(fill->text(), QStringLiteral("#ff8800"));
    fill->selectAll();
    QTest::keyClicks(fill, QStringLiteral("none"));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="none")")));
    // Without the Return above, this typing would belong to the same field edit and the count
    // would stay at 1.
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(NodeEditPanelTest, CtrlZInAFieldUndoesTheDocumentAndWritesNothing)
{
    makePanel();
    select(QStringLiteral("rect#1"));
    QLineEdit* fill = panel->field(QStringLiteral("fill"));
    fill->selectAll();
    QTest::keyClicks(fill, QStringLiteral("#ff8800"));
    // Leaves the field and the document apart: the field says "#ff880" while the document still
    // has "#ff8800". Undo has to settle both.
    QTest::keyClick(fill, Qt::Key_Backspace); // "#ff880", not written
    ASSERT_EQ(undoSteps(), 1);

    // A QLineEdit has its own undo, which would bring back "#ff8800" in the field and count as
    // typing. The key must reach the document's undo stack instead, and then the field is refilled
    // from the document.
    QTest::keySequence(fill, QKeySequence(QKeySequence::Undo)); // Ctrl+Z
    EXPECT_EQ(text(), kDoc) << "the typed colour is undone as one step";
    // Index 0 means that no step is applied; the count of 1 below means the step is kept for redo.
    EXPECT_EQ(model->undoManager().index(), 0);
    EXPECT_EQ(undoSteps(), 1) << "no new step: the field's own undo did not write";
    EXPECT_EQ(fill->text(), QStringLiteral("#ABC"));
    EXPECT_FALSE(fill->property("invalid").toBool());

    QTest::keySequence(fill, QKeySequence(QKeySequence::Redo));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="#ff8800")")));
    EXPECT_EQ(fill->text(), QStringLiteral("#ff8800"));
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(NodeEditPanelTest, OpacitySliderAndVisibilitySegments)
{
    makePanel();
    select(QStringLiteral("path#1"));
    EXPECT_EQ(panel->opacityLabel(QStringLiteral("opacity"))->text(), QStringLiteral("1.00"));
    // The substring also matches fill-opacity and stroke-opacity, so this covers every opacity
    // row. Filling a slider from the document must not count as a user's move.
    EXPECT_FALSE(text().contains(QStringLiteral("opacity"))); // showing 1 writes nothing
    // The slider runs in thousandths: 500 is written as "0.500" with three decimals, while the
    // label rounds to two and shows "0.50".
    panel->opacitySlider(QStringLiteral("fill-opacity"))->setValue(500);
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill-opacity="0.500")")));
    EXPECT_EQ(panel->opacityLabel(QStringLiteral("fill-opacity"))->text(), QStringLiteral("0.50"));

    // Segment 0 stands for the default: it is checked when the attribute is missing, and choosing
    // it removes the attribute again instead of writing a value.
    EXPECT_TRUE(panel->visibilitySegment(0)->isChecked());
    panel->visibilitySegment(1)->click();
    EXPECT_TRUE(text().contains(QStringLiteral(R"(visibility="hidden")")));
    EXPECT_TRUE(panel->visibilitySegment(1)->isChecked());
    panel->visibilitySegment(0)->click();
    EXPECT_FALSE(text().contains(QStringLiteral("visibility")));
}

TEST_F(NodeEditPanelTest, TheChosenVisibilitySegmentStandsOut)
{
    makePanel();
    select(QStringLiteral("path#1"));
    // The face of a segment, away from its caption and its edges.
    auto face = [](QPushButton* segment) {
        // Reads one rendered pixel, 6 in from the left at half height, so the check covers what
        // the style really paints and not just isChecked(). A wider border or a caption that
        // reaches that pixel would upset it.
        const QImage image = segment->grab().toImage();
        return QColor(image.pixel(6, image.height() / 2));
    };
    // The sum of the three channel differences, from 0 to 765. Two greys that differ by 30 per
    // channel give 90 and fail the check below; 31 per channel gives 93 and passes.
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Chooses each segment in turn, so the difference must come from being chosen and not from the
    // place in the row.
    for (int chosen : {0, 1, 2}) {
        panel->visibilitySegment(chosen)->click();
        drainEvents();
        ASSERT_TRUE(panel->visibilitySegment(chosen)->isChecked());
        const QColor on = face(panel->visibilitySegment(chosen));
        for (int other : {0, 1, 2})
            if (other != chosen) {
                EXPECT_GT(distance(on, face(panel->visibilitySegment(other))), 90) << chosen << " vs " << other;
            }
    }
}

TEST_F(NodeEditPanelTest, GeometryRowsByElementKind)
{
    makePanel();
    select(QStringLiteral("rect#1"));
    ASSERT_TRUE(panel->geometrySection());
    for (const char* attribute : {"x", "y", "width", "height", "rx", "ry"})
        EXPECT_EQ(panel->field(QString::fromLatin1(attribute))->placeholderText(), QStringLiteral("0"));
    EXPECT_EQ(panel->field(QStringLiteral("x"))->text(), QStringLiteral("1"));
    QTest::keyClicks(panel->field(QStringLiteral("rx")), QStringLiteral("2"));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(rx="2")")));
    select(QStringLiteral("g#1"));
    // A group has no geometry of its own, so the section is missing altogether and the accessor
    // returns null. Test the pointer before using it for other kinds of element.
    EXPECT_EQ(panel->geometrySection(), nullptr);
    select(QStringLiteral("path#1"));
    EXPECT_EQ(panel->field(QStringLiteral("d"))->placeholderText(), QStringLiteral("M 0 0 L 10 10"));
}

TEST_F(NodeEditPanelTest, ViewBoxFieldsWriteOnlyWhenAllFourAreNumbers)
{
    makePanel();
    select(QStringLiteral("svg#1"));
    ASSERT_TRUE(panel->viewBoxField(0));
    // The fields follow the order of the attribute: 0 and 1 are the origin, 2 is the width and 3
    // the height.
    EXPECT_EQ(panel->viewBoxField(2)->text(), QStringLiteral("24"));
    // Still the comma form "0,0,24,24". Comparing the whole text shows that an incomplete set of
    // numbers does not even reformat the attribute.
    const QString before = text();
    QLineEdit* minY = panel->viewBoxField(1);
    retype(minY, QString());
    EXPECT_EQ(text(), before); // a cleared field writes nothing
    EXPECT_EQ(minY->text(), QString());
    QTest::keyClicks(minY, QStringLiteral("-"));
    EXPECT_EQ(text(), before); // nor does a sign alone
    QTest::keyClicks(minY, QStringLiteral("5"));
    // The four values are written back together, separated by spaces, so the commas go with the
    // first real edit.
    EXPECT_TRUE(text().contains(QStringLiteral(R"(viewBox="0 -5 24 24")"))) << text().toStdString();
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Edit viewBox"));

    EXPECT_TRUE(panel->fitButton()->isVisibleTo(panel.get()));
    // The size comes from the width and height of the svg element, not from the viewBox, which has
    // just been changed.
    EXPECT_EQ(panel->fitButton()->text(), QStringLiteral("Fit to intrinsic 24\u00d724"));
    panel->fitButton()->click();
    // Fitting sets the origin back to 0 0 as well as the size.
    EXPECT_TRUE(text().contains(QStringLiteral(R"(viewBox="0 0 24 24")")));
    panel->removeButton(QStringLiteral("viewBox"))->click();
    EXPECT_FALSE(text().contains(QStringLiteral("viewBox")));
}

TEST_F(NodeEditPanelTest, InnerMarkupWaitsForApply)
{
    makePanel();
    select(QStringLiteral("g#1"));
    QPlainTextEdit* editor = panel->innerEditor();
    ASSERT_TRUE(editor->isVisibleTo(panel.get()));
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral("<rect")));
    const QString before = text();
    // Replaces the draft in one go. The document must stay as it was until Apply.
    editor->setPlainText(QStringLiteral("<circle r=\"1\"/>"));
    EXPECT_EQ(text(), before);
    panel->applyButton()->click();
    // Apply replaces what lies between the tags, and the start tag with its id is left alone.
    EXPECT_TRUE(text().contains(QStringLiteral(R"(<g id="grp"><circle r="1"/></g>)"))) << text().toStdString();
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Edit Inner"));

    // The circle just applied lies inside the group and so comes first in the document, which
    // moves the original one from circle#1 to circle#2. An element with no content has nothing to
    // edit, so a label takes the place of the editor and of Apply.
    select(QStringLiteral("circle#2"));
    EXPECT_FALSE(panel->innerEditor()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->selfClosingLabel()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->applyButton()->isVisibleTo(panel.get()));
}

TEST_F(NodeEditPanelTest, AStaleDraftNeverOverwritesNewerMarkup)
{
    makePanel();
    select(QStringLiteral("g#1"));
    // An untouched draft follows newer markup of the same element (here an undo).
    panel->innerEditor()->setPlainText(QStringLiteral("<path d=\"M1 1\"/>"));
    panel->applyButton()->click();
    model->undoManager().undo();
    drainEvents();
    // Selects the group again after the undo, then expects the original markup and not the path
    // that was applied before.
    select(QStringLiteral("g#1"));
    EXPECT_TRUE(panel->innerEditor()->toPlainText().contains(QStringLiteral("<rect"))) << panel->innerEditor()->toPlainText().toStdString();

    // A typed draft survives attribute edits, but once the markup changes underneath it,
    // Apply refuses and Reload brings the newer markup.
    panel->innerEditor()->setPlainText(QStringLiteral("<ellipse/>"));
    // This edit changes the group's start tag but not its content, so the draft is not stale and
    // Reload stays hidden.
    QTest::keyClicks(panel->field(QStringLiteral("stroke-width")), QStringLiteral("3"));
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<ellipse/>"));
    EXPECT_FALSE(panel->reloadButton()->isVisibleTo(panel.get()));
    // Changes the content through the model, behind the panel's back. From here the draft is based
    // on markup that no longer exists.
    model->setSelectedInner(QStringLiteral("<line/>"));
    drainEvents();
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<ellipse/>"));
    EXPECT_TRUE(panel->reloadButton()->isVisibleTo(panel.get()));
    // A refused Apply leaves <line/> in the document and tells the user through a toast. The draft
    // stays in the editor until Reload drops it.
    panel->applyButton()->click();
    EXPECT_TRUE(text().contains(QStringLiteral("<line/>")));
    EXPECT_FALSE(text().contains(QStringLiteral("<ellipse/>")));
    EXPECT_TRUE(model->toast());
    panel->reloadButton()->click();
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<line/>"));
    EXPECT_FALSE(panel->reloadButton()->isVisibleTo(panel.get()));
}

TEST_F(NodeEditPanelTest, RemoveElementClearsTheSelection)
{
    makePanel();
    select(QStringLiteral("path#1"));
    panel->removeElementButton()->click();
    EXPECT_FALSE(text().contains(QStringLiteral("<path")));
    // The selected element no longer exists, so the panel must let go of it and not show rows for
    // a node that is gone.
    EXPECT_EQ(panel->showing(), NodeEditPanel::Showing::nothingSelected);
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Remove Element"));
}

TEST_F(NodeEditPanelTest, HugeInnerMarkupIsLeftToTheSourceEditor)
{
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><g>)");
    const QString path = QStringLiteral(R"(<path d="M0 0h9v9z"/>)");
    // Each path is 21 characters, so the group holds 840000 of them, enough for makePanel to treat
    // the document as large.
    svg += path.repeated(40000);
    svg += QStringLiteral("</g></svg>");
    makePanel(svg);
    select(QStringLiteral("g#1"));
    // The content of a large document is read in the background, so the label is final only once
    // nothing is pending.
    ASSERT_TRUE(waitUntil([this] { return !model->selectedInnerPending(); }, kLastResortMs));
    drainEvents();
    EXPECT_FALSE(panel->innerEditor()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->applyButton()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->selfClosingLabel()->text().contains(QStringLiteral("too large")));
    // The markup must not reach the hidden editor either, since filling it with this much text
    // would be slow even unseen.
    EXPECT_TRUE(panel->innerEditor()->toPlainText().isEmpty());
    // The rest of the editor works as for any element.
    QTest::keyClicks(panel->field(QStringLiteral("stroke-width")), QStringLiteral("2"));
    // A document this large is edited on the model's worker: the text changes shortly after.
    EXPECT_TRUE(waitUntil([this] { return text().contains(QStringLiteral(R"(<g stroke-width="2">)")); }, kLastResortMs));
}

TEST_F(NodeEditPanelTest, InnerMarkupOfALargeDocumentIsReadOffTheWindowsThread)
{
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)");
    svg += QStringLiteral(R"(<path d="M0 0h9v9z"/>)").repeated(40000);
    svg += QStringLiteral("<g><title>Hello</title></g><g><desc>Other</desc></g></svg>");
    makePanel(svg);
    const auto inner = [this] { return panel->innerEditor()->isVisibleTo(panel.get()); };

    // The editor shows at once and says the markup is being read.
    model->selectTreeNode(SVGSourceNode("g", {}, 1, {}, 0, 0));
    // The nodes are built by hand and no events are drained here: select() would let the read
    // finish, and the pending state could be missed. The number in the node is the position among
    // elements of that tag, so 1 is the group with the title and 2 the one with the desc.
    EXPECT_EQ(panel->showing(), NodeEditPanel::Showing::editor);
    EXPECT_TRUE(model->selectedInnerPending());
    EXPECT_FALSE(inner());
    EXPECT_TRUE(panel->selfClosingLabel()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->selfClosingLabel()->text().startsWith(QStringLiteral("Reading inner content")));
    ASSERT_TRUE(waitUntil([this] { return !model->selectedInnerPending(); }, kLastResortMs));
    EXPECT_TRUE(inner());
    EXPECT_FALSE(panel->selfClosingLabel()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<title>Hello</title>"));

    // A read overtaken by another selection never shows: the newest element's markup does.
    model->selectTreeNode(SVGSourceNode("g", {}, 1, {}, 0, 0));
    // The selections follow one another without a wait, so earlier reads may still be running. The
    // path in between makes the last choice of g#2 a new selection and not a repeat.
    model->selectTreeNode(SVGSourceNode("g", {}, 2, {}, 0, 0));
    model->selectTreeNode(SVGSourceNode("path", {}, 5, {}, 0, 0));
    model->selectTreeNode(SVGSourceNode("g", {}, 2, {}, 0, 0));
    ASSERT_TRUE(waitUntil([this] { return !model->selectedInnerPending(); }, kLastResortMs));
    // A read that was overtaken may end after the newest one. Waiting for all background work
    // gives it the chance to overwrite the editor, which is what must not happen.
    ASSERT_TRUE(waitUntil([this] { return !model->isBackgroundWorkRunning(); }, kLastResortMs));
    drainEvents();
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<desc>Other</desc>"));

    // An applied draft stays in view while the changed text is read again, then is the
    // element's markup.
    panel->innerEditor()->setPlainText(QStringLiteral("<desc>New</desc>"));
    panel->applyButton()->click();
    ASSERT_TRUE(waitUntil([this] { return text().contains(QStringLiteral("<desc>New</desc>")); }, kLastResortMs));
    EXPECT_EQ(panel->innerEditor()->toPlainText(), QStringLiteral("<desc>New</desc>"));
    // Both parts are needed: the text has already changed, but the model has the element's content
    // again only after the new text has been read.
    ASSERT_TRUE(waitUntil([this] { return model->selectedInner() && !model->selectedInnerPending(); }, kLastResortMs));
    drainEvents();
    EXPECT_EQ(model->selectedInner(), QStringLiteral("<desc>New</desc>"));
    EXPECT_TRUE(inner());
    EXPECT_TRUE(panel->applyButton()->isEnabled());
    // The draft now equals the element's markup, so the panel's own Apply must not be taken for a
    // change underneath it.
    EXPECT_FALSE(panel->reloadButton()->isVisibleTo(panel.get()));

    // An edit of the element shown keeps what its section says while the new text is read.
    model->selectTreeNode(SVGSourceNode("path", {}, 5, {}, 0, 0));
    ASSERT_TRUE(waitUntil([this] { return !model->selectedInnerPending(); }, kLastResortMs));
    EXPECT_TRUE(panel->selfClosingLabel()->text().startsWith(QStringLiteral("Self-closing")));
    QStringList said;
    // The context object of the connection. It is declared after the list and so destroyed before
    // it, which ends the connection while the list still exists.
    QObject watcher;
    // Records the label at the moment the document changes. Looking after a wait would miss a
    // label that switched to "Reading inner content" for an instant and back. Qt calls slots in
    // the order they were connected, so this one runs after those the panel connected to the same
    // signal when it was built.
    QObject::connect(model.get(), &AppModel::loadedSVGChanged, &watcher,
                     [&] { said << panel->selfClosingLabel()->text(); });
    QTest::keyClicks(panel->field(QStringLiteral("stroke-width")), QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }, kLastResortMs));
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Self-closing"))) << said.first().toStdString();
}

// An editor keeps an element's paints in its style attribute, where they win over attributes
// of the same name: the rows show those declarations and edit them in place, keeping every
// other character, so an edit shows on the canvas instead of hiding under the style.
TEST_F(NodeEditPanelTest, RowsShowAndEditTheStyleDeclarationsThatTakeEffect)
{
    makePanel(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h9v9z" fill="#000" )"
        R"(style="fill:#3689e6;fill-opacity:0.5;stroke:none;stroke-width:2;font-size:12px"/></svg>)"));
    select(QStringLiteral("path#1"));
    // The path also has fill="#000", but the style declaration wins, so the row shows the colour
    // that is painted.
    EXPECT_EQ(panel->field(QStringLiteral("fill"))->text(), QStringLiteral("#3689e6"));
    EXPECT_EQ(panel->field(QStringLiteral("stroke"))->text(), QStringLiteral("none"));
    EXPECT_EQ(panel->field(QStringLiteral("stroke-width"))->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->opacityLabel(QStringLiteral("fill-opacity"))->text(), QStringLiteral("0.50"));

    QLineEdit* fill = panel->field(QStringLiteral("fill"));
    fill->selectAll();
    QTest::keyClicks(fill, QStringLiteral("#ff8800"));
    EXPECT_TRUE(text().contains(
        QStringLiteral(R"(fill="#000" style="fill:#ff8800;fill-opacity:0.5;stroke:none;stroke-width:2;font-size:12px")")))
        << text().toStdString();
    EXPECT_EQ(undoSteps(), 1);
    // The palette must follow the style declaration too: the typed colour appears as an entry's
    // source although no fill attribute holds it.
    const auto& entries = model->entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const PaletteEntry& e) { return e.source == QStringLiteral("#ff8800"); }));

    // Removing a row takes its declaration out; an attribute beneath it then shows.
    panel->removeButton(QStringLiteral("stroke-width"))->click();
    panel->removeButton(QStringLiteral("fill"))->click();
    // Each removed declaration takes its semicolon with it, and the others keep their order and
    // spelling.
    EXPECT_TRUE(text().contains(QStringLiteral(R"(fill="#000" style="fill-opacity:0.5;stroke:none;font-size:12px")")))
        << text().toStdString();
    EXPECT_EQ(panel->field(QStringLiteral("fill"))->text(), QStringLiteral("#000"));
}

// A designer's file paints through a class sheet (as Illustrator saves it): the rows show the
// paint that takes effect (a matching rule beats an attribute; the more specific rule wins),
// and an edit becomes a declaration of the element's style attribute, which beats the class,
// every other character kept, in one undo step.
TEST_F(NodeEditPanelTest, RowsShowAndEditPaintsOfAClassSheet)
{
    // The last rule is a trap. It stands after circle.st0, and "g .st0" is just as specific, so it
    // would win if it were wrongly matched; but no shape here lies in a g, and :hover does not
    // hold at rest.
    const QString doc = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><style type="text/css">)"
        "\n\t.st0{fill:#E33333;}\n\t.st1{fill:none;stroke:#1C71D8;stroke-width:2;}\n\tcircle.st0{fill:#00AA00}\n"
        R"(g .st0, .st0:hover{fill:#123456}</style>)"
        R"(<circle class="st0" cx="12" cy="12" r="8" fill="#000"/>)"
        R"(<path class="extra st1" style="opacity:0.5" d="M3 21L21 3"/><rect class="st0" width="4" height="4"/></svg>)");
    makePanel(doc);
    struct Case {
        const char* element;
        const char* fill;
        const char* stroke;
    };
    // For the circle, the attribute #000 loses to .st0, which loses to circle.st0, leaving
    // #00AA00. The path finds st1 as the second of its two classes. The rect matches .st0 alone.
    // An empty stroke means that nothing sets one, so the field has no text.
    const Case cases[] = {
        {"circle#1", "#00AA00", ""},
        {"path#1", "none", "#1C71D8"},
        {"rect#1", "#E33333", ""},
    };
    for (const Case& c : cases) {
        select(QString::fromLatin1(c.element));
        EXPECT_EQ(panel->field(QStringLiteral("fill"))->text().toStdString(), c.fill) << c.element;
        EXPECT_EQ(panel->field(QStringLiteral("stroke"))->text().toStdString(), c.stroke) << c.element;
    }
    select(QStringLiteral("path#1"));
    EXPECT_EQ(panel->field(QStringLiteral("stroke-width"))->text(), QStringLiteral("2"));

    select(QStringLiteral("circle#1"));
    QLineEdit* fill = panel->field(QStringLiteral("fill"));
    fill->selectAll();
    QTest::keyClicks(fill, QStringLiteral("#ff8800"));
    const QString written = QStringLiteral(R"( style="fill:#ff8800")");
    ASSERT_TRUE(text().contains(written)) << text().toStdString();
    // Taking the inserted attribute out of a copy must give back the original exactly, which
    // proves that the sheet, the class and the fill attribute were left alone.
    EXPECT_EQ(QString(text()).remove(written), doc);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(fill->text(), QStringLiteral("#ff8800"));

    // A style attribute without the property gets the declaration after its own.
    select(QStringLiteral("path#1"));
    QLineEdit* stroke = panel->field(QStringLiteral("stroke"));
    stroke->selectAll();
    QTest::keyClicks(stroke, QStringLiteral("#00ff00"));
    EXPECT_TRUE(text().contains(QStringLiteral(R"(style="opacity:0.5;stroke:#00ff00")"))) << text().toStdString();
    EXPECT_EQ(undoSteps(), 2);
    // Two fields were edited on two elements, so two steps lead back to the starting text. The
    // style attribute added to the circle must vanish whole.
    model->undo();
    model->undo();
    drainEvents();
    EXPECT_EQ(text(), doc);
}
