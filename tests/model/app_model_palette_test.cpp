// The palette operations on the model: what they change, that they mark the document
// dirty and schedule the snapshot, and what reaches the canvas page.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include "feature_fixture.h"
#include "model/preferences.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;

const QString kDoc = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)"
                                    R"(<rect fill="#ff0000"/><rect fill="#fe0101"/><rect fill="#ff0000"/>)"
                                    R"(<circle stroke="#0000FF"/><stop stop-color="#ffffff"/></svg>)");

class PaletteTest : public test::FeatureFixture {
protected:
    TestModel& loaded() { return loadedWith(kDoc); }

    const PaletteEntry& entry(const TestModel& m, const QString& id)
    {
        for (const PaletteEntry& e : m.entries())
            if (e.id == id)
                return e;
        ADD_FAILURE() << "no entry " << id.toStdString();
        return m.entries().front();
    }
};

TEST_F(PaletteTest, ApplyMappingsWithoutTargetsReturnsTheTextItself)
{
    TestModel& m = loaded();
    const QString unparsable = QStringLiteral("<svg><rect fill='#ff0000'>");
    EXPECT_EQ(m.applyMappings(kDoc).constData(), kDoc.constData()) << "no re-serialisation";
    EXPECT_EQ(m.applyMappings(unparsable), unparsable);
    EXPECT_FALSE(m.toast());
}

TEST_F(PaletteTest, ApplyMappingsRecoloursEveryUseAndIgnoresHiddenFlags)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00FF00"));
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("abc"));
    m.setHidden(QStringLiteral("#ffffff"), true);
    EXPECT_EQ(m.applyMappings(kDoc),
              QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)"
                             R"(<rect fill="#00ff00"/><rect fill="#fe0101"/><rect fill="#00ff00"/>)"
                             R"(<circle stroke="#aabbcc"/><stop stop-color="#ffffff"/></svg>)"));
    EXPECT_EQ(m.loadedSVG(), kDoc) << "the document of record is never edited";
}

// A designer's file: one colour in a style attribute, one in an attribute. Each is a palette
// entry, and its remap reaches exactly its own places in what Save writes and in what the
// canvas shows, the rest of the style text kept.
TEST_F(PaletteTest, TheTwoRectFileRemapsEachColourInExactlyItsPlaces)
{
    const QString twoRects = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                                            R"(<rect style="opacity:.5;fill:#ff0000;stroke-width:2" width="10" height="10"/>)"
                                            R"(<rect x="10" fill="#0000ff" width="10" height="10"/></svg>)");
    struct Case {
        const char* source;
        QString saved;
    };
    const Case cases[] = {
        // Written as the serializer orders attributes (geometry first).
        {"#ff0000", QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                                   R"(<rect width="10" height="10" style="opacity:.5;fill:#00aa00;stroke-width:2"/>)"
                                   R"(<rect width="10" height="10" x="10" fill="#0000ff"/></svg>)")},
        {"#0000ff", QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                                   R"(<rect width="10" height="10" style="opacity:.5;fill:#ff0000;stroke-width:2"/>)"
                                   R"(<rect width="10" height="10" x="10" fill="#00aa00"/></svg>)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestModel& m = loadedWith(twoRects);
        ASSERT_EQ(m.entries().size(), 2u);
        EXPECT_EQ(m.entries()[0].id, QStringLiteral("#ff0000"));
        EXPECT_EQ(m.entries()[1].id, QStringLiteral("#0000ff"));
        m.setTarget(QString::fromUtf8(c.source), QStringLiteral("#00aa00"));
        settle();
        EXPECT_EQ(m.applyMappings(twoRects), c.saved);
        ASSERT_FALSE(pageLoads().isEmpty());
        EXPECT_TRUE(pageLoads().last().contains(c.saved.mid(c.saved.indexOf(QStringLiteral("<rect")))))
            << pageLoads().last().toStdString();
    }
}

TEST_F(PaletteTest, UnparsableTextWithTargetsReportsAndComesBackUnchanged)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"));
    const QString broken = QStringLiteral("<svg><rect fill=\"#ff0000\">");
    EXPECT_EQ(m.applyMappings(broken), broken);
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("SVG parse failed: [1:"))) << m.toast()->toStdString();
}

TEST_F(PaletteTest, SetTargetNormalisesAndReloadsTheMappedPage)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#AABBCC80"));
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#aabbcc"));
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(scheduler->pendingCount(), 1);
    EXPECT_TRUE(canvas->calls.isEmpty()) << "the page is told after the operation returned";
    settle();
    ASSERT_FALSE(pageLoads().isEmpty());
    EXPECT_TRUE(pageLoads().last().contains(QStringLiteral("fill=\"#aabbcc\"")));
    EXPECT_EQ(canvas->calls.mid(1, 2), (QStringList{"mode 0", "transform 1 0 0"}));
    // The tree shows the mapped colours.
    EXPECT_EQ(m.treeRoot()->children[0].attributes().at("fill"), "#aabbcc");

    for (const char* clearing : {"#FF0000", "red", ""}) {
        m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#123456"));
        m.setTarget(QStringLiteral("#ff0000"), QString::fromUtf8(clearing));
        EXPECT_FALSE(entry(m, "#ff0000").target) << clearing;
    }
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#123456"));
    m.setTarget(QStringLiteral("#ff0000"), std::nullopt);
    EXPECT_FALSE(entry(m, "#ff0000").target);
}

TEST_F(PaletteTest, UnknownIdsChangeNothing)
{
    TestModel& m = loaded();
    const auto before = m.entries();
    const std::function<void()> operations[] = {
        [&] { m.setTarget(QStringLiteral("#123123"), QStringLiteral("#000000")); },
        [&] { m.setHidden(QStringLiteral("#123123"), true); },
        [&] { m.resetEntry(QStringLiteral("#123123")); },
        [&] { m.setTarget(QStringLiteral("#FF0000"), QStringLiteral("#000000")); }, // ids are exact
    };
    for (const auto& operation : operations) {
        operation();
        settle();
        EXPECT_EQ(m.entries(), before);
        EXPECT_FALSE(m.isDirty());
        EXPECT_EQ(scheduler->pendingCount(), 0);
        EXPECT_TRUE(canvas->calls.isEmpty());
    }
}

TEST_F(PaletteTest, HidingSendsTheHiddenColoursWithoutReloading)
{
    TestModel& m = loaded();
    m.setHidden(QStringLiteral("#0000ff"), true);
    m.setHidden(QStringLiteral("#ff0000"), true);
    settle();
    // Each task sends the palette's hidden colours as they are when it runs.
    EXPECT_EQ(canvas->calls, (QStringList{"hide #ff0000,#0000ff", "hide #ff0000,#0000ff"}));
    EXPECT_TRUE(m.isDirty());
    EXPECT_TRUE(m.applyMappings(kDoc) == kDoc) << "hidden flags never change the mapped document";
}

// The page shows the remapped text: a row both remapped and hidden is hidden where that text
// paints it, in its target (before, the page was told to hide the source, which it no longer
// paints, and the row's colour stayed on the canvas under a crossed-out eye).
TEST_F(PaletteTest, ARemappedRowThatIsHiddenIsHiddenInTheColourThePageShowsIt)
{
    for (const bool hideFirst : {false, true}) {
        SCOPED_TRACE(hideFirst ? "hidden, then remapped" : "remapped, then hidden");
        TestModel& m = loaded();
        if (hideFirst)
            m.setHidden(QStringLiteral("#ff0000"), true);
        m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"));
        if (!hideFirst)
            m.setHidden(QStringLiteral("#ff0000"), true);
        settle();
        ASSERT_FALSE(pageLoads().isEmpty());
        EXPECT_TRUE(pageLoads().last().contains(QStringLiteral(R"(fill="#00ff00")")));
        const QStringList hides = canvas->calls.filter(QRegularExpression(QStringLiteral("^hide ")));
        ASSERT_FALSE(hides.isEmpty()) << canvas->calls.join(u'\n').toStdString();
        EXPECT_TRUE(hides.last().mid(5).split(u',').contains(QStringLiteral("#00ff00"))) << hides.last().toStdString();
    }
}

TEST_F(PaletteTest, ResetAllClearsTargetsAndHiddenFlagsThenShowsEverything)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#000000"));
    m.setHidden(QStringLiteral("#0000ff"), true);
    settle();
    canvas->calls.clear();
    m.resetAll();
    for (const PaletteEntry& e : m.entries()) {
        EXPECT_FALSE(e.target);
        EXPECT_FALSE(e.hidden);
    }
    settle();
    ASSERT_FALSE(canvas->calls.isEmpty());
    EXPECT_TRUE(canvas->calls.first().startsWith(QStringLiteral("load ")));
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("hide ")) << "visibility goes after the reload";
}

TEST_F(PaletteTest, InvertAndDesaturateTargetEverySourceColour)
{
    TestModel& m = loaded();
    m.invertAll();
    m.invertAll();
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#00ffff")) << "the inverse of the source, not of the target";
    EXPECT_EQ(entry(m, "#ffffff").target, QStringLiteral("#000000"));
    m.desaturateAll();
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#363636"));
    EXPECT_EQ(entry(m, "#ffffff").target, QStringLiteral("#ffffff"));
    EXPECT_FALSE(entry(m, "#ffffff").isMapped());
    EXPECT_EQ(m.mappedCount(), 3);
}

// An operation that changes no decision leaves the document as it was (unedited when it
// was), and still brings the page up to date.
TEST_F(PaletteTest, WholePaletteOperationsOnAnEmptyPaletteChangeNothingAndStillReload)
{
    const std::function<void(TestModel&)> operations[] = {
        [](TestModel& m) { m.resetAll(); }, [](TestModel& m) { m.invertAll(); },
        [](TestModel& m) { m.desaturateAll(); }};
    for (const auto& operation : operations) {
        TestModel& m = makeFeatureModel();
        m.ingest(QStringLiteral("<svg/>"), QStringLiteral("a.svg"));
        m.markCleanAndClearRecovery();
        settle();
        canvas->calls.clear();
        operation(m);
        EXPECT_FALSE(m.isDirty());
        EXPECT_EQ(m.undoManager().count(), 0);
        settle();
        EXPECT_FALSE(pageLoads().isEmpty());
    }
}

// Each remap, hide or clear is one named undo step; undoing them all leaves the document
// unedited, redoing brings each back.
TEST_F(PaletteTest, EachChangeIsOneNamedUndoStepAndUndoingAllLeavesTheDocumentUnedited)
{
    struct Step {
        std::function<void(TestModel&)> change;
        const char* name;
    };
    const Step steps[] = {
        {[](TestModel& m) { m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00")); }, "Remap #FF0000"},
        {[](TestModel& m) { m.setHidden(QStringLiteral("#0000ff"), true); }, "Hide #0000FF"},
        {[](TestModel& m) { m.invertAll(); }, "Invert Colors"},
        {[](TestModel& m) { m.resetEntry(QStringLiteral("#ffffff")); }, "Clear Remap #FFFFFF"},
        {[](TestModel& m) { m.desaturateAll(); }, "Desaturate Colors"},
        {[](TestModel& m) { m.setHidden(QStringLiteral("#0000ff"), false); }, "Show #0000FF"},
        {[](TestModel& m) { m.setTarget(QStringLiteral("#fe0101"), std::nullopt); }, "Clear Remap #FE0101"},
        {[](TestModel& m) { m.resetAll(); }, "Reset All Colors"},
    };
    TestModel& m = loaded();
    std::vector<std::vector<PaletteEntry>> states{m.entries()};
    for (const Step& step : steps) {
        step.change(m);
        settle();
        EXPECT_EQ(m.undoManager().undoText(), QString::fromUtf8(step.name));
        states.push_back(m.entries());
    }
    EXPECT_EQ(m.undoManager().count(), static_cast<int>(std::size(steps)));
    for (std::size_t i = std::size(steps); i-- > 0;) {
        m.undo();
        settle();
        EXPECT_EQ(m.entries(), states[i]) << "after undoing " << steps[i].name;
        EXPECT_EQ(m.undoManager().redoText(), QString::fromUtf8(steps[i].name));
        EXPECT_EQ(m.isDirty(), i > 0) << "after undoing " << steps[i].name;
    }
    EXPECT_EQ(m.loadedSVG(), kDoc) << "palette steps never touch the text";
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        m.redo();
        settle();
        EXPECT_EQ(m.entries(), states[i + 1]) << "after redoing " << steps[i].name;
    }
    // The page shows the decisions of the last state.
    EXPECT_TRUE(pageLoads().last().contains(QStringLiteral("#ff0000")));
}

// Clearing a remap by hand brings the document back too, and unedited means as opened or
// saved: after a save, undoing a saved remap is an edit.
TEST_F(PaletteTest, UneditedMeansAsOpenedOrSaved)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    EXPECT_TRUE(m.isDirty());
    m.setTarget(QStringLiteral("#ff0000"), std::nullopt);
    EXPECT_FALSE(m.isDirty()) << "a remap cleared back to nothing";
    m.setHidden(QStringLiteral("#ff0000"), true);
    EXPECT_TRUE(m.isDirty());
    m.setHidden(QStringLiteral("#ff0000"), false);
    EXPECT_FALSE(m.isDirty());

    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    m.markCleanAndClearRecovery(); // saved
    m.undo();
    settle();
    EXPECT_FALSE(entry(m, "#ff0000").target);
    EXPECT_TRUE(m.isDirty()) << "the file holds the remap";
    m.redo();
    settle();
    EXPECT_FALSE(m.isDirty());

    // A text edit is a change of its own: undoing the palette around it leaves it edited.
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#123456"));
    m.ingest(kDoc + QStringLiteral("<!-- edited -->"), QStringLiteral("doc.svg"));
    m.undo(); // the remap of #0000ff
    settle();
    EXPECT_FALSE(entry(m, "#0000ff").target);
    EXPECT_TRUE(m.isDirty());
}

// A step puts back only its own colours' decisions, on the rows of the moment: grouping
// changed since, or another decision made outside the history, stays.
TEST_F(PaletteTest, UndoPutsBackOnlyItsOwnColours)
{
    TestModel& m = loaded();
    m.toggleGroupSimilar(); // #ff0000 leads #fe0101
    settle();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#111111"));
    m.toggleGroupSimilar();
    settle();
    EXPECT_EQ(entry(m, "#fe0101").target, QStringLiteral("#00aa00"));
    m.undo(); // the remap of #0000ff
    m.undo(); // the remap of the group
    settle();
    EXPECT_FALSE(entry(m, "#ff0000").target);
    EXPECT_FALSE(entry(m, "#fe0101").target);
    EXPECT_FALSE(entry(m, "#0000ff").target);
    EXPECT_FALSE(m.isDirty());
    m.redo();
    settle();
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#00aa00"));
    EXPECT_EQ(entry(m, "#fe0101").target, QStringLiteral("#00aa00"));
    EXPECT_FALSE(entry(m, "#0000ff").target);
}

TEST_F(PaletteTest, GroupingMergesSimilarColoursAndTargetsThemTogether)
{
    TestModel& m = loaded();
    QSignalSpy changed(&m, &AppModel::entriesChanged);
    m.toggleGroupSimilar();
    EXPECT_TRUE(m.groupSimilar());
    EXPECT_EQ(changed.count(), 1);
    const PaletteEntry& red = entry(m, "#ff0000");
    EXPECT_EQ(red.clusterMembers, (QStringList{"#ff0000", "#fe0101"}));
    EXPECT_EQ(red.count, 3);
    EXPECT_EQ(m.entries().size(), 3u);

    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#000000"));
    const QString mapped = m.applyMappings(kDoc);
    EXPECT_EQ(mapped.count(QStringLiteral("#000000")), 3);
    m.setHidden(QStringLiteral("#ff0000"), true);
    settle();
    // The whole group is painted in its target on the page.
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("hide #000000"));

    // Ungrouping gives every member the group's decisions.
    m.toggleGroupSimilar();
    EXPECT_EQ(entry(m, "#fe0101").target, QStringLiteral("#000000"));
    EXPECT_TRUE(entry(m, "#fe0101").hidden);
}

TEST_F(PaletteTest, ClusterThresholdIsStoredAndRebuildsOnlyWhenGrouping)
{
    TestModel& m = loaded();
    QSignalSpy changed(&m, &AppModel::entriesChanged);
    m.setClusterDeltaE(0.5);
    EXPECT_EQ(m.clusterDeltaE(), 0.5);
    EXPECT_EQ(defaults->number(PrefKey::paletteClusterDeltaE), 0.5);
    EXPECT_EQ(changed.count(), 0);
    settle();
    EXPECT_TRUE(pageLoads().isEmpty());

    m.toggleGroupSimilar();
    EXPECT_EQ(m.entries().size(), 4u) << "0.5 is too tight to group #fe0101 with #ff0000";
    m.setClusterDeltaE(10);
    EXPECT_EQ(m.entries().size(), 3u);
    settle();
    EXPECT_EQ(pageLoads().size(), 2);
}

TEST_F(PaletteTest, VisibleEntriesFilterAndSort)
{
    TestModel& m = loaded();
    m.setSort(PaletteSort::usage);
    ASSERT_EQ(m.visibleEntries().size(), 4u);
    EXPECT_EQ(m.visibleEntries()[0].id, QStringLiteral("#ff0000"));
    m.setSort(PaletteSort::order);
    EXPECT_EQ(m.visibleEntries()[1].id, QStringLiteral("#fe0101"));
    m.setSearch(QStringLiteral("FF"));
    EXPECT_EQ(m.visibleEntries().size(), 3u);
    m.setSearch(QStringLiteral(" \t "));
    EXPECT_EQ(m.visibleEntries().size(), 4u);
}

TEST_F(PaletteTest, ReloadedPageHidesWhatThePaletteHides)
{
    TestModel& m = loaded();
    m.setHidden(QStringLiteral("#0000ff"), true);
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#000000"));
    settle();
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("hide #0000ff"));
}

// In a batch the palette decisions are what Save writes: the batch is edited while they would
// change a file, and not once they are back to what its files hold.
TEST_F(PaletteTest, ABatchIsEditedOnlyWhileItsDecisionsWouldChangeAFile)
{
    TestModel& m = makeFeatureModel();
    const QString folder = qpath(dir.path() / "set");
    QDir().mkpath(folder);
    for (const char* name : {"a.svg", "b.svg"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDoc.toUtf8());
    }
    m.ingestBatchFolder(QUrl::fromLocalFile(folder));
    settle();
    ASSERT_TRUE(m.batchMode());
    ASSERT_FALSE(m.isDirty());

    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    EXPECT_TRUE(m.isDirty());
    m.resetAll();
    EXPECT_FALSE(m.isDirty()) << "nothing left to save";

    // Saved recoloured: going back to the files' first colours is a change to save again.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    ASSERT_TRUE(m.saveBatch());
    ASSERT_FALSE(m.isDirty());
    m.resetAll();
    EXPECT_TRUE(m.isDirty());
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00aa00"));
    EXPECT_FALSE(m.isDirty()) << "the decisions are what the files hold";
}

} // namespace
} // namespace norv
