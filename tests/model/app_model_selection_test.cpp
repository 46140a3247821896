// The selected element and its edits: each text change one undo step with its name, the
// palette rescanned only for paint attributes, the page patched or reloaded.
#include "feature_fixture.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;

// Ids such as rect#2 are the element's name and its place among elements of that name, counted
// from one in document order. The rect in the clip path is therefore rect#1, the red one rect#2
// and the blue one rect#3. Adding an element before them would shift the ids used in all the tests
// below. The colour #00ff00 is left out on purpose of no test: those that look for it rely on its
// absence here.
const QString kDoc = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n"
                                    "  <defs><linearGradient id=\"g\"><stop stop-color=\"#ffffff\"/></linearGradient>"
                                    "<clipPath id=\"c\"><rect/></clipPath></defs>\n"
                                    "  <rect fill=\"#ff0000\" visibility=\"visible\"/>\n"
                                    "  <g><rect fill=\"#0000ff\" x=\"1\"/><text>Hi</text></g>\n"
                                    "</svg>");

// Each test starts from a clean, settled document and then reads the effects of one action in
// several places: the source text, the undo steps, the palette and the calls that reached the
// page.
class SelectionTest : public test::FeatureFixture {
protected:
    // Ingests kDoc and then removes the traces of doing so. Undo steps, the unsaved mark and the
    // page calls all start empty, so the counts in a test belong to its own edits.
    TestModel& loaded()
    {
        TestModel& m = makeFeatureModel();
        m.ingest(kDoc, QStringLiteral("doc.svg"));
        m.undoCoordinator().reset();
        m.markCleanAndClearRecovery();
        settle();
        // Only after settle(), because the calls of the first page load arrive during it and would
        // otherwise be counted with the test's own.
        canvas->calls.clear();
        return m;
    }

    // Selects and then forgets the resulting page call, so that a test sees only what its edit
    // sends.
    void select(TestModel& m, const QString& id)
    {
        m.selectTreeNode(findNode(m, id));
        settle();
        canvas->calls.clear();
    }

    // Searches depth first and returns a copy of the node. The copy does not follow later edits,
    // so look the node up again after each one. An unknown id records a failure and gives nothing,
    // which callers that dereference the result have to keep in mind.
    static std::optional<SVGSourceNode> findNode(const TestModel& m, const QString& id)
    {
        // A std::function and not a plain lambda, because the search calls itself by name for the
        // children.
        std::function<std::optional<SVGSourceNode>(const SVGSourceNode&)> search =
            [&](const SVGSourceNode& node) -> std::optional<SVGSourceNode> {
            if (QString::fromStdString(node.id()) == id)
                return node;
            for (const SVGSourceNode& child : node.children)
                if (auto found = search(child))
                    return found;
            return std::nullopt;
        };
        if (!m.treeRoot())
            return std::nullopt;
        auto found = search(*m.treeRoot());
        EXPECT_TRUE(found) << id.toStdString();
        return found;
    }

    // Palette entries are looked up by id, which for the colours used here is the colour as
    // written, such as #ff0000.
    static bool hasEntry(const TestModel& m, const QString& id)
    {
        return std::any_of(m.entries().begin(), m.entries().end(), [&](const PaletteEntry& e) { return e.id == id; });
    }
};

TEST_F(SelectionTest, SelectingFromTheTreeOutlinesOnThePage)
{
    TestModel& m = loaded();
    m.selectTreeNode(findNode(m, QStringLiteral("rect#3")));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#3"));
    ASSERT_TRUE(m.treeSelectedNode());
    // Only rect#3 has x="1", so this proves that the right one of the three was found.
    EXPECT_EQ(m.treeSelectedNode()->attributes().at("x"), "1");
    settle();
    EXPECT_EQ(canvas->calls, QStringList{"select rect 3"});

    m.selectTreeNode(std::nullopt);
    EXPECT_FALSE(m.treeSelectedID());
    settle();
    // Clearing the selection is sent as an empty name with occurrence 0, which leaves two spaces
    // in the recorded call.
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("select  0"));
}

TEST_F(SelectionTest, TheSelectionBelongsToTheDocument)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#3"));
    // A file that cannot be read changes nothing, the selection included.
    m.load(QUrl::fromLocalFile(qpath(dir.path()) + QStringLiteral("/missing.svg")));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#3"));

    // Another document has other elements: an id of the old one must not pick one of them.
    m.load(writeFile(QStringLiteral("other.svg"), kDoc.toUtf8()));
    EXPECT_FALSE(m.treeSelectedID());
    EXPECT_FALSE(m.treeSelectedNode());

    select(m, QStringLiteral("rect#3"));
    // Opening a folder replaces the document, so the selection must go even though kDoc's markup,
    // and with it the same id, may be found there.
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(dir.path())));
    ASSERT_TRUE(m.batchMode());
    EXPECT_FALSE(m.treeSelectedID());
    // Selects again, so that the check after the move to a batch file does not pass merely because
    // nothing was selected.
    select(m, QStringLiteral("rect#3"));
    m.selectBatchFile(m.batchSession().back().id);
    EXPECT_FALSE(m.treeSelectedID());
}

TEST_F(SelectionTest, CanvasClicksSelectRenderedElementsOnly)
{
    TestModel& m = loaded();
    // The occurrence is what the page reports, counted from one. The refused cases are elements in
    // the tree that are not drawn themselves, an occurrence of 0 or past the last rect, and a name
    // in the wrong case.
    struct Case {
        const char* name;
        qint64 occurrence;
        std::optional<QString> selected;
    } cases[] = {
        {"rect", 2, QStringLiteral("rect#2")},
        {"clipPath", 1, std::nullopt},
        {"linearGradient", 1, std::nullopt},
        {"defs", 1, std::nullopt},
        {"rect", 0, std::nullopt},
        {"Rect", 2, std::nullopt},
        {"rect", 9, std::nullopt},
        {"text", 1, QStringLiteral("text#1")},
    };
    for (const Case& c : cases) {
        // Starts each case with nothing selected; otherwise the hit of an earlier case could pass
        // for one of this case.
        m.selectTreeNode(std::nullopt);
        settle();
        canvas->calls.clear();
        // Calls the handler directly, as the canvas does when the page reports a click.
        canvas->onElementPicked(QString::fromUtf8(c.name), c.occurrence);
        EXPECT_EQ(m.treeSelectedID(), c.selected) << c.name << ' ' << c.occurrence;
        settle();
        // A hit sends the outline to the page once. A refused click must send nothing at all.
        EXPECT_EQ(canvas->calls.size(), c.selected ? 1 : 0) << c.name;
    }
}

TEST_F(SelectionTest, AttributeEditIsOneNamedStepAndPatchesThePage)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    m.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#00ff00"));
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<rect fill=\"#00ff00\" visibility=\"visible\"/>")));
    EXPECT_TRUE(m.isDirty());
    // One piece of delayed work is waiting after the edit, where an edit that changes nothing
    // leaves none.
    EXPECT_EQ(scheduler->pendingCount(), 1);
    EXPECT_EQ(m.undoManager().count(), 1);
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit fill"));
    EXPECT_TRUE(hasEntry(m, QStringLiteral("#00ff00"))) << "fill rescans the palette";
    // The red rect was the only use of this colour, so the rescan has to drop its entry as well as
    // add the new one.
    EXPECT_FALSE(hasEntry(m, QStringLiteral("#ff0000")));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#2"));
    settle();
    EXPECT_EQ(canvas->calls, QStringList{"attr rect 2 fill #00ff00"}) << "patched, not reloaded";

    m.undoManager().undo();
    // Compares the whole text, so undo has to give back the source character for character, layout
    // included.
    EXPECT_EQ(m.loadedSVG(), kDoc);
    m.undoManager().redo();
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("fill=\"#00ff00\"")));
    // Redo goes over the step that is already there and must not add another.
    EXPECT_EQ(m.undoManager().count(), 1);
}

TEST_F(SelectionTest, EditsUnderOneMergeKeyAreOneStepUntilTheKeyChanges)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    UndoCoordinator& undo = m.undoCoordinator();
    // One field edit: every value typed on the way lands in the same step.
    const quint64 typing = UndoCoordinator::newMergeKey();
    // The key is set just before each edit and taken away right after it, as separate keystrokes
    // would do. Merging must depend on the equal key and not on the key staying set in between.
    for (const char* value : {"#f", "#ff8", "#ff88", "#ff8800"}) {
        undo.setMergeKey(typing);
        m.setSelectedAttribute(QStringLiteral("fill"), QString::fromLatin1(value));
        undo.setMergeKey(std::nullopt);
    }
    EXPECT_EQ(m.undoManager().count(), 1);
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit fill"));
    // The text after the last keystroke, with #ff8800, kept to check where the later undos stop.
    const QString typed = *m.loadedSVG();

    // The next edit (another key, or none) is a step of its own.
    undo.setMergeKey(UndoCoordinator::newMergeKey());
    m.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    undo.setMergeKey(std::nullopt);
    m.setSelectedAttribute(QStringLiteral("visibility"), QStringLiteral("hidden"));
    // The typed colour is one step, the edit under a new key the second and the edit without a key
    // the third.
    EXPECT_EQ(m.undoManager().count(), 3);

    // Two undos take back visibility and #000000 and must stop at the typed value.
    m.undo();
    m.undo();
    EXPECT_EQ(m.loadedSVG(), typed);
    m.undo();
    EXPECT_EQ(m.loadedSVG(), kDoc) << "one undo takes the whole typed value back";

    // Typed back to where it began: no step is left.
    m.undoCoordinator().reset();
    const quint64 back = UndoCoordinator::newMergeKey();
    // Goes from #ff0000 to #00ff00 and back under one key. The merged step then changes nothing,
    // so it has to vanish instead of leaving an undo without effect.
    for (const char* value : {"#00ff00", "#ff0000"}) {
        undo.setMergeKey(back);
        m.setSelectedAttribute(QStringLiteral("fill"), QString::fromLatin1(value));
        undo.setMergeKey(std::nullopt);
    }
    EXPECT_EQ(m.loadedSVG(), kDoc);
    EXPECT_EQ(m.undoManager().count(), 0);
}

TEST_F(SelectionTest, WhichAttributesRescanThePalette)
{
    // Each edit paints rect#2 (or a new flood) #00ff00 exactly when its attribute is one
    // the palette reads; the palette shows it exactly when the edit rescans it.
    struct Case {
        // Attribute names count by exact case, so style is read for colours while Style is not,
        // although both carry the same fill.
        const char* attribute;
        QString value;
        bool rescans;
    } cases[] = {
        {"fill", "#00ff00", true},          {"stroke", "#00ff00", true},
        {"style", "opacity:.5;fill:#00ff00", true}, {"Style", "fill:#00ff00", false},
        {"color", "#00ff00", false},        {"data-x", "#00ff00", false},
    };
    for (const Case& c : cases) {
        // A new document for each case, since a green entry left by an earlier edit would hide a
        // missing rescan.
        TestModel& m = loaded();
        select(m, QStringLiteral("rect#2"));
        m.setSelectedAttribute(QString::fromUtf8(c.attribute), c.value);
        EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit ") + c.attribute);
        EXPECT_EQ(hasEntry(m, QStringLiteral("#00ff00")), c.rescans) << c.attribute;
    }
    // color paints once something paints with currentColor.
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    // The value is in the text from here on, but nothing paints with it yet and this edit does not
    // rescan.
    m.setSelectedAttribute(QStringLiteral("color"), QStringLiteral("#00ff00"));
    EXPECT_FALSE(hasEntry(m, QStringLiteral("#00ff00")));
    // The stroke edit does rescan, and currentColor now leads to the value set just before. The
    // entry appears although this edit never names the colour.
    m.setSelectedAttribute(QStringLiteral("stroke"), QStringLiteral("currentColor"));
    EXPECT_TRUE(hasEntry(m, QStringLiteral("#00ff00")));
}

TEST_F(SelectionTest, EditsThatChangeNothingRegisterNothing)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    // Four ways to change nothing: the value already there, the removal of an attribute that is
    // absent, an empty list, and a list that repeats the present value.
    m.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#ff0000"));
    m.setSelectedAttribute(QStringLiteral("opacity"), std::nullopt);
    m.setSelectedAttributes({}, QStringLiteral("Move"));
    m.setSelectedAttributes({{QStringLiteral("fill"), QStringLiteral("#ff0000")}}, QStringLiteral("Move"));
    EXPECT_EQ(m.undoManager().count(), 0);
    EXPECT_FALSE(m.isDirty());
    // No delayed work either, so an edit without effect does not lead to a new snapshot later on.
    EXPECT_EQ(scheduler->pendingCount(), 0);
    settle();
    EXPECT_TRUE(canvas->calls.isEmpty());
}

TEST_F(SelectionTest, EmptyValueRemovesTheAttribute)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    // An empty string, not std::nullopt, and still it removes the attribute. The space before it
    // goes too, as the next check shows.
    m.setSelectedAttribute(QStringLiteral("visibility"), QString());
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<rect fill=\"#ff0000\"/>")));
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit visibility"));
    settle();
    // The page is told of the removal as a patch with an empty value, hence the trailing space.
    EXPECT_EQ(canvas->calls, QStringList{"attr rect 2 visibility "});
}

TEST_F(SelectionTest, SeveralAttributesAreOneStep)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#3"));
    // x exists and is replaced in place, while y is new and is added after the last attribute.
    m.setSelectedAttributes({{QStringLiteral("x"), QStringLiteral("5")}, {QStringLiteral("y"), QStringLiteral("6")}},
                            QStringLiteral("Move"));
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<rect fill=\"#0000ff\" x=\"5\" y=\"6\"/>")));
    EXPECT_EQ(m.undoManager().count(), 1);
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Move"));
    settle();
    // The page gets one patch for each attribute, in the order given, although both belong to a
    // single undo step.
    EXPECT_EQ(canvas->calls, (QStringList{"attr rect 3 x 5", "attr rect 3 y 6"}));
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), kDoc);
}

TEST_F(SelectionTest, InnerEditReingestsAndReselects)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("g#1"));
    // The inner markup is the source text between the tags, not a version written anew from the
    // tree.
    EXPECT_EQ(m.selectedInner(), QStringLiteral("<rect fill=\"#0000ff\" x=\"1\"/><text>Hi</text>"));
    m.setSelectedInner(QStringLiteral("<circle fill=\"#00ff00\"/>"));
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<g><circle fill=\"#00ff00\"/></g>")));
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit Inner"));
    // The tree is built again after this edit, and the selection is found again by its id in the
    // new tree.
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("g#1"));
    EXPECT_TRUE(hasEntry(m, QStringLiteral("#00ff00")));
    settle();
    EXPECT_EQ(pageLoads().size(), 1) << "a structural edit reloads the page";
    // The reloaded page knows nothing of the earlier outline, so the selection has to be sent
    // again.
    EXPECT_TRUE(canvas->calls.contains(QStringLiteral("select g 1")));

    // The same markup again changes nothing.
    m.setSelectedInner(QStringLiteral("<circle fill=\"#00ff00\"/>"));
    EXPECT_EQ(m.undoManager().count(), 1);
    // A self-closing element has no inner markup to set.
    select(m, QStringLiteral("rect#2"));
    // With no separate end tag there is no place for inner markup, so there is none to read and
    // setting it must leave both text and undo alone.
    EXPECT_FALSE(m.selectedInner());
    m.setSelectedInner(QStringLiteral("<title/>"));
    EXPECT_EQ(m.undoManager().count(), 1);
}

TEST_F(SelectionTest, RemovalClearsTheSelectionAndUndoBringsOnlyTheElementBack)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#2"));
    m.removeSelected();
    EXPECT_FALSE(m.loadedSVG()->contains(QStringLiteral("#ff0000")));
    // Once the red rect is gone, the blue one is the second rect. An id that was kept would now
    // point to that other element, and the next edit would hit it.
    EXPECT_FALSE(m.treeSelectedID());
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Remove Element"));
    EXPECT_FALSE(hasEntry(m, QStringLiteral("#ff0000")));
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), kDoc);
    // Undo restores the text and the palette, but selecting is not part of the step.
    EXPECT_FALSE(m.treeSelectedID());
    EXPECT_TRUE(hasEntry(m, QStringLiteral("#ff0000")));
}

TEST_F(SelectionTest, RemoveNodeSelectsItFirst)
{
    TestModel& m = loaded();
    // Nothing is selected beforehand: removeNode() gets by with the node it is given.
    m.removeNode(*findNode(m, QStringLiteral("text#1")));
    EXPECT_FALSE(m.loadedSVG()->contains(QStringLiteral("<text>")));
    EXPECT_EQ(m.undoManager().count(), 1);
}

TEST_F(SelectionTest, NothingSelectedMeansNoEdit)
{
    TestModel& m = loaded();
    // Each kind of edit is tried without a selection and has to return without touching the text,
    // the undo steps or the unsaved mark.
    m.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    m.setSelectedAttributes({{QStringLiteral("x"), QStringLiteral("1")}}, QStringLiteral("Move"));
    m.setSelectedInner(QStringLiteral("<g/>"));
    m.removeSelected();
    // An id that matches nothing in the current tree counts as nothing selected.
    m.selectTreeNode(std::nullopt);
    EXPECT_EQ(m.loadedSVG(), kDoc);
    EXPECT_EQ(m.undoManager().count(), 0);
    EXPECT_FALSE(m.isDirty());
}

TEST_F(SelectionTest, ToggleVisibilityKeepsTheEarlierSelection)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("rect#3"));
    // The node given is not the selected one, so the edit has to reach rect#2 and then leave
    // rect#3 selected again.
    m.toggleNodeVisibility(*findNode(m, QStringLiteral("rect#2"))); // "visible" → "hidden"
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<rect fill=\"#ff0000\" visibility=\"hidden\"/>")));
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit visibility"));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#3"));
    // Looks the node up again, because the copy from the first call would still say "visible".
    m.toggleNodeVisibility(*findNode(m, QStringLiteral("rect#2"))); // "hidden" → removed
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<rect fill=\"#ff0000\"/>")));

    m.selectTreeNode(std::nullopt);
    m.toggleNodeVisibility(*findNode(m, QStringLiteral("text#1")));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("text#1")) << "with nothing selected before, the node stays selected";
    // An element without the attribute gets "hidden", so a toggle adds it where the one before
    // removed it.
    EXPECT_TRUE(m.loadedSVG()->contains(QStringLiteral("<text visibility=\"hidden\">")));
}

TEST_F(SelectionTest, RootSizeFollowsOnlyAtTheNextIngest)
{
    TestModel& m = loaded();
    select(m, QStringLiteral("svg#1"));
    m.setSelectedAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 20 20"));
    // The attribute edit changes the source text, but the size taken at the last ingest stays in
    // use.
    EXPECT_EQ(m.viewBox(), QRectF(0, 0, 10, 10));
    m.undoManager().undo();
    m.undoManager().redo();
    // Undo and redo ingest the text again, so the size is read anew and the edit made above takes
    // effect here.
    EXPECT_EQ(m.viewBox(), QRectF(0, 0, 20, 20));
}

} // namespace
} // namespace norv
