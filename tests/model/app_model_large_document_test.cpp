// Large documents are edited, remapped and undone on the worker. The same operations must
// leave the same text, tree, palette and history as on a small document, also when they are
// asked for while earlier ones are still being made; results overtaken by newer work never
// reach the page or the tree.
#include <QSignalSpy>

#include <functional>

#include "feature_fixture.h"

namespace norv {
namespace {

using test::TestModel;

// Runs scripts of edits against the model with the size threshold set so that one document is
// treated either as small or as large, then compares the end states. Steps are plain functions on
// a model; run() plays a list of them on a freshly loaded model, waits for it to come to rest and
// copies what it shows into an Outcome. The remaining tests skip some of those waits on purpose,
// to look at the model while work is pending and to check which results land afterwards. All of
// them load through loaded(), which replaces the fixture's model.
const QString kDoc = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g id="a"><rect fill="#ff0000" x="0" width="1" height="1"/>)"
    R"(<circle fill="#00ff00" r="2"/></g><rect fill="#0000ff" width="2" height="2"/></svg>)");

using Step = std::function<void(TestModel&)>;

// Occurrences count from 1 in document order, across parents: in kDoc ("rect", 2) is the blue one
// outside the group, and ("rect", 7) matches nothing.
Step select(const char* name, qint64 occurrence)
{
    // The closure keeps the bare pointer, so the name must outlive the step; string literals do.
    return [name, occurrence](TestModel& m) { m.selectTreeNode(SVGSourceNode(name, {}, occurrence, {}, 0, 0)); };
}

// A value of nullopt removes the attribute, which is different from setting it to an empty string.
Step set(const char* attribute, std::optional<const char*> value)
{
    return [attribute, value](TestModel& m) {
        m.setSelectedAttribute(QString::fromUtf8(attribute),
                               value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt);
    };
}

Step undo = [](TestModel& m) { m.undo(); };
Step redo = [](TestModel& m) { m.redo(); };

// What a model shows once all its work is done.
struct Outcome {
    QString text;
    int undoCount = 0;
    int undoIndex = 0;
    // Source and target in row order, so a different order fails the comparison too. Hidden flags
    // and use counts are not compared.
    std::vector<std::pair<QString, std::optional<QString>>> palette;
    std::optional<SVGSourceNode> tree;
    bool dirty = false;
};

class LargeDocumentTest : public test::FeatureFixture {
protected:
    // The first two modes let the model come to rest after each step; largeAllAtOnce issues the
    // next step while earlier ones may still be pending.
    enum class Mode { small, largeOneByOne, largeAllAtOnce };

    // Destroys the model of an earlier call, so references to that one dangle. This is why run()
    // returns copies and not the model.
    TestModel& makeModelFor(Mode mode)
    {
        AppModelEnvironment environment = fakeEnvironment();
        // Every text counts as large, or none does: the same document goes both ways.
        environment.largeTextChars = mode == Mode::small ? qsizetype(1) << 40 : 0;
        model = std::make_unique<TestModel>(std::move(environment));
        model->setPrompts(prompts);
        return *model;
    }

    // Runs the event loop until no document work, worker job or page call is left.
    void finishAllWork(TestModel& m)
    {
        for (int round = 0; round < 100; ++round) {
            // A failed ASSERT leaves only this helper, not the test that called it: the caller
            // goes on with a model that may still be busy.
            ASSERT_TRUE(test::waitUntil([&] { return !m.isDocumentWorkPending() && !m.isBackgroundWorkRunning(); },
                                        60000));
            // Settling can itself start new work, so both conditions are checked again, and
            // another round begins if either no longer holds.
            settle();
            if (!m.isDocumentWorkPending() && !m.isBackgroundWorkRunning())
                return;
        }
        FAIL() << "the model never came to rest";
    }

    // The order matters: loading must finish before the model is marked clean, and the recorded
    // calls are cleared last so that a test sees just the page traffic it causes itself.
    TestModel& loaded(Mode mode, const QString& text = kDoc)
    {
        TestModel& m = makeModelFor(mode);
        m.ingest(text, QStringLiteral("doc.svg"));
        finishAllWork(m);
        m.markCleanAndClearRecovery();
        canvas->calls.clear();
        return m;
    }

    Outcome run(Mode mode, const std::vector<Step>& steps)
    {
        TestModel& m = loaded(mode);
        for (const Step& step : steps) {
            step(m);
            if (mode != Mode::largeAllAtOnce)
                finishAllWork(m);
        }
        finishAllWork(m);
        Outcome out;
        // A missing text becomes an empty one, which the comparing test rejects for its reference
        // run.
        out.text = m.loadedSVG().value_or(QString());
        out.undoCount = m.undoManager().count();
        out.undoIndex = m.undoManager().index();
        for (const PaletteEntry& entry : m.entries())
            out.palette.emplace_back(entry.source, entry.target);
        out.tree = m.treeRoot();
        out.dirty = m.isDirty();
        return out;
    }
};

TEST_F(LargeDocumentTest, EditsAndUndoLeaveWhatTheSmallDocumentPathLeaves)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"attributes, undo and redo",
         {select("rect", 1), set("x", "5"), set("width", "3"), undo, redo, undo}},
        {"a removed attribute comes back with undo", {select("rect", 2), set("height", std::nullopt), undo}},
        {"paint attributes rebuild the palette",
         {select("circle", 1), set("fill", "#123456"), select("rect", 2), set("fill", "#ff0000"), undo}},
        {"several attributes are one step",
         {select("rect", 1),
          [](TestModel& m) {
              // Both attributes go in with one call, so the single undo must take back display and
              // x together, and the redo must bring both back.
              m.setSelectedAttributes({{QStringLiteral("display"), QStringLiteral("none")},
                                       {QStringLiteral("x"), QStringLiteral("9")}},
                                      QStringLiteral("Edit display"));
          },
          undo, redo}},
        {"inner markup and removal",
         {select("g", 1), [](TestModel& m) { m.setSelectedInner(QStringLiteral(R"(<path fill="#ff0000" d="M0 0h1"/>)")); },
          select("rect", 1), [](TestModel& m) { m.removeSelected(); }, undo, undo, redo}},
        {"mappings, edits under them, and a reset",
         {[](TestModel& m) { m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ffff")); }, select("rect", 1),
          set("y", "2"), [](TestModel& m) { m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#111111")); },
          [](TestModel& m) { m.resetEntry(QStringLiteral("#ff0000")); }}},
        {"an edit of no element changes nothing", {select("rect", 7), set("x", "1"), undo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The small run is the reference. With the first case it ends with x at 5 and width back
        // at 1, since the last undo takes back just the width.
        const Outcome small = run(Mode::small, c.steps);
        // Without this, two runs that both lost their text would compare as equal.
        ASSERT_FALSE(small.text.isEmpty());
        for (Mode mode : {Mode::largeOneByOne, Mode::largeAllAtOnce}) {
            SCOPED_TRACE(mode == Mode::largeOneByOne ? "large, one at a time" : "large, all asked for at once");
            const Outcome large = run(mode, c.steps);
            EXPECT_EQ(large.text, small.text);
            EXPECT_EQ(large.undoCount, small.undoCount);
            EXPECT_EQ(large.undoIndex, small.undoIndex);
            EXPECT_EQ(large.palette, small.palette);
            EXPECT_EQ(large.dirty, small.dirty);
            // Both trees must exist before they are dereferenced below.
            ASSERT_TRUE(large.tree);
            ASSERT_TRUE(small.tree);
            EXPECT_TRUE(*large.tree == *small.tree) << "the tree of the mapped text";
        }
    }
}

TEST_F(LargeDocumentTest, EditsAskedForWhileOneIsBeingMadeAreAllApplied)
{
    TestModel& m = loaded(Mode::largeOneByOne);
    select("rect", 1)(m);
    set("x", "1")(m);
    ASSERT_TRUE(m.isDocumentWorkPending()) << "made on the worker";
    EXPECT_EQ(m.loadedSVG(), kDoc) << "the text changes when the edit is made";
    EXPECT_TRUE(m.isDirty()) << "unsaved work from the moment it is asked for";
    set("y", "2")(m);
    // The undo is asked for while the y edit is still queued, so it has to keep its place in line;
    // run at once, it would find no y edit to take back.
    undo(m); // undoes the y edit, once it has landed
    set("width", "4")(m);
    finishAllWork(m);

    const QString text = *m.loadedSVG();
    // The match runs to the end of the tag, so a leftover y attribute would break it.
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<rect fill="#ff0000" x="1" width="4" height="1"/>)"))) << text.toStdString();
    // The steps left are x and width: the width edit came after the undo and took the place of the
    // undone y step.
    EXPECT_EQ(m.undoManager().count(), 2);
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit width"));
    m.undo();
    m.undo();
    finishAllWork(m);
    EXPECT_EQ(m.loadedSVG(), kDoc);
}

TEST_F(LargeDocumentTest, OvertakenRemapsNeverReachThePageOrTheTree)
{
    TestModel& m = loaded(Mode::largeOneByOne);
    // No events are processed between these three calls, so the first two mappings are outdated
    // before the page can be told of them.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#aaaaaa"));
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#bbbbbb"));
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#cccccc"));
    finishAllWork(m);

    const QStringList loads = pageLoads();
    ASSERT_EQ(loads.size(), 1) << "only the newest mapping is loaded";
    EXPECT_TRUE(loads[0].contains(QStringLiteral("#bbbbbb")));
    EXPECT_TRUE(loads[0].contains(QStringLiteral("#cccccc")));
    EXPECT_FALSE(loads[0].contains(QStringLiteral("#aaaaaa")));
    ASSERT_TRUE(m.treeRoot());
    // Child 0 is the group; child 1 is the blue rect, whose fill the tree shows in its target
    // colour.
    EXPECT_EQ(m.treeRoot()->children.at(1).attributes().at("fill"), "#cccccc");
    EXPECT_EQ(m.loadedSVG(), kDoc) << "a mapping never edits the text";

    // A remap still on its way when a new text arrives never replaces it: the page ends with
    // the new text, mapped (the old one may have been shown before, if its remap was quick).
    canvas->calls.clear();
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#dddddd"));
    test::drainEvents(); // the remap starts
    const QString other = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#0000ff"/></svg>)");
    m.ingest(other, QStringLiteral("other.svg"));
    finishAllWork(m);
    const QStringList after = pageLoads();
    ASSERT_FALSE(after.isEmpty());
    // One load for the new text, and at most one more if the old text's remap finished before it
    // was replaced.
    ASSERT_LE(after.size(), 2) << after.join(QStringLiteral(" || ")).toStdString();
    // The decision for #0000ff carries over to the new text, which uses that colour too.
    EXPECT_TRUE(after.last().contains(QStringLiteral("#dddddd"))) << after.last().toStdString();
    EXPECT_FALSE(after.last().contains(QStringLiteral("circle")));
    ASSERT_TRUE(m.treeRoot());
    EXPECT_EQ(m.treeRoot()->children.size(), 1u);
}

TEST_F(LargeDocumentTest, EditsOfADocumentThatIsReplacedAreDropped)
{
    TestModel& m = loaded(Mode::largeOneByOne);
    select("rect", 1)(m);
    set("x", "1")(m);
    set("y", "1")(m);
    ASSERT_TRUE(m.isDocumentWorkPending());
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
    // The new document also has a first rect with an x, so a stray edit meant for the old one
    // would find a target here and show up in the text.
    const QByteArray other = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#0000ff" x="0"/></svg>)";
    m.load(writeFile(QStringLiteral("other.svg"), other));
    EXPECT_EQ(prompts->unsavedAsked, QStringList{QStringLiteral("untitled.svg")}) << "the pending edits were unsaved work";
    finishAllWork(m);
    EXPECT_EQ(m.loadedSVG(), QString::fromUtf8(other));
    EXPECT_EQ(m.undoManager().count(), 0);
    EXPECT_FALSE(m.isDirty());
}

TEST_F(LargeDocumentTest, TheSelectedInnerMarkupIsReadOnTheWorkerAndTheNewestReadWins)
{
    const QString groupInner = QStringLiteral(R"(<rect fill="#ff0000" x="0" width="1" height="1"/><circle fill="#00ff00" r="2"/>)");
    for (Mode mode : {Mode::small, Mode::largeOneByOne}) {
        SCOPED_TRACE(mode == Mode::small ? "small" : "large");
        TestModel& m = loaded(mode);
        // Declared inside the loop so that the spy is gone before the next loaded() destroys the
        // model it watches.
        QSignalSpy read(&m, &AppModel::selectedInnerChanged);
        select("g", 1)(m);
        // Asking is what starts the read: the small document answers at once, the large one
        // returns nothing until the worker is done.
        const std::optional<QString> first = m.selectedInner();
        if (mode == Mode::small) {
            EXPECT_EQ(first, groupInner);
            EXPECT_FALSE(m.selectedInnerPending());
            continue;
        }
        EXPECT_FALSE(first);
        EXPECT_TRUE(m.selectedInnerPending());
        finishAllWork(m);
        EXPECT_FALSE(m.selectedInnerPending());
        EXPECT_EQ(m.selectedInner(), groupInner);
        EXPECT_EQ(read.count(), 1);

        // Reads asked for one after another: only the newest lands, and a self-closing
        // element has none.
        EXPECT_EQ(m.selectedInner(), groupInner) << "read once per text and element";
        // Each request here replaces the one before; the rect's read is overtaken by the circle's.
        select("rect", 2)(m);
        EXPECT_FALSE(m.selectedInner());
        EXPECT_TRUE(m.selectedInnerPending());
        select("circle", 1)(m);
        EXPECT_FALSE(m.selectedInner());
        EXPECT_TRUE(m.selectedInnerPending());
        finishAllWork(m);
        EXPECT_FALSE(m.selectedInnerPending());
        // Empty while nothing is pending means that the element has no inner markup; empty while
        // pending means not known yet.
        EXPECT_FALSE(m.selectedInner());
        // One signal for the group and one for the circle; the overtaken rect read sends none.
        EXPECT_EQ(read.count(), 2);

        // A changed text is read again.
        select("g", 1)(m);
        m.setSelectedInner(QStringLiteral("<title>t</title>"));
        finishAllWork(m);
        // The first wait applied the edit, and this call starts a read of the new text, hence the
        // second wait. The group's old markup must not be returned here.
        EXPECT_FALSE(m.selectedInner());
        finishAllWork(m);
        EXPECT_EQ(m.selectedInner(), QStringLiteral("<title>t</title>"));
    }
}

} // namespace
} // namespace norv
