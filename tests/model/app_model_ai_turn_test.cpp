// Assistant turns applied to the model: palette mutations by colour, the final text when it
// may replace the document, the one undo step, the toast, and what reaches the page.
#include <QSignalSpy>

#include "feature_fixture.h"
#include "model/ai_turn_logic.h"

namespace norv {
namespace {

using test::TestModel;

// Two equal reds, a near red one step off in each channel and a blue stroke give three palette
// entries: #ff0000, #fe0101 and #0000ff. With similar colours grouped, the two reds share one
// entry. The root has a viewBox but no width or height, the reverse of kFinal.
const QString kDoc = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                    R"(<rect fill="#ff0000"/><rect fill="#fe0101"/><rect fill="#ff0000"/>)"
                                    R"(<circle stroke="#0000ff"/></svg>)");
// Shares only #ff0000 with kDoc, drops the blue and adds #00ff00, so a test can tell a target that
// followed its colour from an entry that vanished or is new.
const QString kFinal = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4">)"
                                      R"(<rect fill="#ff0000"/><path fill="#00ff00"/></svg>)");

// A missing target or token stays nullopt, while an empty QString becomes a present, empty string.
// The two mean different things: a nullopt target clears the entry's target.
PaletteMutation mutation(const char* source, std::optional<QString> target, std::optional<QString> token = {})
{
    auto utf8 = [](const std::optional<QString>& text) {
        return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
    };
    return PaletteMutation{source, utf8(target), utf8(token)};
}

class AITurnTest : public test::FeatureFixture {
protected:
    TestModel& loaded() { return loadedWith(kDoc); }

    // Matches the source exactly, so colours must be asked for in lower case as the palette stores
    // them. An unknown colour fails the test but still returns the first entry, which needs a
    // palette that is not empty.
    static const PaletteEntry& entry(const TestModel& m, const QString& source)
    {
        for (const PaletteEntry& e : m.entries())
            if (e.source == source)
                return e;
        ADD_FAILURE() << "no entry " << source.toStdString();
        return m.entries().front();
    }
};

TEST_F(AITurnTest, NothingToApplyChangesNothingAtAll)
{
    struct Case {
        const char* name;
        std::vector<PaletteMutation> mutations;
        std::optional<QString> finalSVG;
        std::optional<QString> originalSVG;
    };
    // A final text counts as no change when it equals either the text the turn began with or the
    // current document. In the third case kFinal differs from the loaded kDoc, yet equals the
    // original, so the document stays.
    const std::vector<Case> cases{
        {"empty", {}, std::nullopt, std::nullopt},
        {"unmatched colour", {mutation("#123456", QStringLiteral("#000000"))}, std::nullopt, std::nullopt},
        {"final equals original", {}, kFinal, kFinal},
        {"final equals current", {}, kDoc, QStringLiteral("<svg/>")},
        {"final equals current, no original", {mutation("#abcdef", std::nullopt)}, kDoc, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel& m = loaded();
        const auto entries = m.entries();
        m.applyAITurn(c.mutations, c.finalSVG, c.originalSVG);
        EXPECT_EQ(m.loadedSVG(), kDoc);
        EXPECT_EQ(m.entries(), entries);
        EXPECT_FALSE(m.toast());
        EXPECT_FALSE(m.isDirty());
        EXPECT_EQ(m.undoManager().count(), 0);
        EXPECT_EQ(scheduler->pendingCount(), 0);
        // The page is told only once queued work has run, so checking the calls before this would
        // also pass for a turn that had queued a reload.
        settle();
        EXPECT_TRUE(canvas->calls.isEmpty());
    }
}

TEST_F(AITurnTest, PaletteMutationsSetTargetsByColourAndCountEveryMutation)
{
    TestModel& m = loaded();
    // Gives the blue entry a target that the turn's last mutation can clear, and puts one step on
    // the undo stack ahead of the turn.
    m.setTarget(QStringLiteral("#0000ff"), QStringLiteral("#111111"));
    settle();
    // Drops the calls and the dirty flag left by the setup, so that what is checked below comes
    // from the turn alone.
    canvas->calls.clear();
    m.markCleanAndClearRecovery();
    const QString before = m.applyMappings(kDoc);

    // Upper-case source found; the target stored as given; an unknown colour skipped; a
    // mutation without target clears.
    m.applyAITurn({mutation("#FF0000", QStringLiteral("Teal")), mutation("#999999", QStringLiteral("#000000")),
                   mutation("#0000ff", std::nullopt)},
                  std::nullopt, std::nullopt);
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("Teal"));
    EXPECT_FALSE(entry(m, "#0000ff").target);
    EXPECT_FALSE(entry(m, "#fe0101").target);
    // The count is the length of the mutation list, including #999999, which matched no entry.
    EXPECT_EQ(m.toast(), QString::fromUtf8("AI \u00B7 3 palette entries"));
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(scheduler->pendingCount(), 1);
    EXPECT_EQ(m.loadedSVG(), kDoc) << "palette changes never edit the text";

    ASSERT_EQ(m.undoManager().count(), 2) << "the remap before it, and the turn";
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("AI Edit"));
    EXPECT_TRUE(canvas->calls.isEmpty()) << "the page is told after the call returned";
    settle();
    const QString after = m.applyMappings(kDoc);
    EXPECT_EQ(canvas->calls, (QStringList{"load " + after, "mode 0", "transform 1 0 0"}));

    // Undo puts the mapped text from before back as the document.
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), before);
}

TEST_F(AITurnTest, ToastNamesThePartsOfTheTurn)
{
    struct Case {
        std::size_t mutations;
        bool document;
        const char* toast;
    };
    // Only a count of 1 takes the singular. Zero mutations without a document is left out, because
    // such a turn shows no toast.
    for (const Case c : {Case{1, false, "AI \u00B7 1 palette entry"}, Case{2, false, "AI \u00B7 2 palette entries"},
                         Case{0, true, "AI \u00B7 document"}, Case{1, true, "AI \u00B7 1 palette entry \u00B7 document"},
                         Case{12, true, "AI \u00B7 12 palette entries \u00B7 document"}})
        EXPECT_EQ(AITurnLogic::toast(c.mutations, c.document), QString::fromUtf8(c.toast));
}

TEST_F(AITurnTest, FinalTextReplacesTheDocumentKeepingViewSelectionAndStatus)
{
    TestModel& m = loaded();
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#abcdef"));
    m.setZoom(2);
    m.setPan(QSizeF(3, 4));
    // The first child is a rect in both kDoc and kFinal, so the id rect#1 still names a node after
    // the replacement.
    m.selectTreeNode(m.treeRoot()->children[0]);
    settle();
    canvas->calls.clear();
    const QString status = m.status();
    const QString before = m.applyMappings(kDoc);

    // Blue is not in kFinal, so this mutation leaves no entry behind, yet the toast still counts
    // it.
    m.applyAITurn({mutation("#0000ff", QStringLiteral("#222222"))}, kFinal, kDoc);
    EXPECT_EQ(m.loadedSVG(), kFinal);
    EXPECT_EQ(m.intrinsicSize(), QSizeF(8, 4));
    // kFinal has no viewBox, so the one from kDoc must not linger.
    EXPECT_FALSE(m.viewBox());
    EXPECT_EQ(m.elementCount(), 2);
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#abcdef")) << "targets follow their colour";
    EXPECT_EQ(m.treeRoot()->children[0].attributes().at("fill"), "#abcdef") << "the tree of the mapped text";
    EXPECT_EQ(m.toast(), QString::fromUtf8("AI \u00B7 1 palette entry \u00B7 document"));
    EXPECT_EQ(m.status(), status);
    EXPECT_EQ(m.zoom(), 2);
    EXPECT_EQ(m.pan(), QSizeF(3, 4));
    EXPECT_EQ(m.treeSelectedID(), QStringLiteral("rect#1"));
    EXPECT_TRUE(m.isDirty());

    settle();
    const QString after = m.applyMappings(kFinal);
    EXPECT_EQ(canvas->calls, (QStringList{"load " + after, "mode 0", "transform 2 3 4"}));
    ASSERT_EQ(m.undoManager().count(), 2) << "the remap before it, and the turn";
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), before);
    // Undo and redo move between mapped texts: redo brings back kFinal with #ff0000 already
    // written as #abcdef, not kFinal as the turn installed it.
    m.undoManager().redo();
    EXPECT_EQ(m.loadedSVG(), after);
}

TEST_F(AITurnTest, EditsMadeDuringTheRunAreReplacedAndAreTheUndoStepsBefore)
{
    TestModel& m = loaded();
    const QString edited = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#0000ff"/></svg>)");
    // The current text is now neither the original nor the final one. The final text still wins
    // because it differs from both.
    m.ingest(edited, QStringLiteral("doc.svg"));
    m.applyAITurn({}, kFinal, kDoc);
    EXPECT_EQ(m.loadedSVG(), kFinal);
    EXPECT_EQ(m.toast(), QStringLiteral("AI \u00B7 document"));
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), edited);
}

TEST_F(AITurnTest, AClusterMemberNamesItsGroupAndTokensGoUnderTheMutationsColour)
{
    TestModel& m = loaded();
    m.toggleGroupSimilar();
    settle();
    ASSERT_EQ(entry(m, "#ff0000").clusterMembers, (QStringList{"#ff0000", "#fe0101"}));

    // #FE0101 is only a member of the #ff0000 group. The target and token show on the group's
    // entry, but the token is persisted under the member's own colour in lower case.
    m.applyAITurn({mutation("#FE0101", QStringLiteral("#00aa00"), QStringLiteral("brand-red")),
                   mutation("#0000ff", QStringLiteral("#000000"), QString())},
                  std::nullopt, std::nullopt);
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#00aa00"));
    EXPECT_EQ(entry(m, "#ff0000").tokenName, QStringLiteral("brand-red"));
    EXPECT_FALSE(entry(m, "#0000ff").tokenName) << "an empty token name changes nothing";
    EXPECT_EQ(m.codegen().persistedTokens, (QMap<QString, QString>{{"#fe0101", "brand-red"}}));

    // Saved with the rest of the state.
    TestModel& later = makeModel();
    // A second model made by the same fixture reads the token back, so it does not live only in
    // the first one.
    EXPECT_EQ(later.codegen().persistedTokens.value(QStringLiteral("#fe0101")), QStringLiteral("brand-red"));
}

TEST_F(AITurnTest, InABatchOnlyThePaletteChanges)
{
    TestModel& m = loaded();
    m.setBatchMode(true);
    const std::vector<PaletteMutation> red{mutation("#ff0000", QStringLiteral("#00ff00"))};

    // Outside a batch this same call replaces the document.
    m.applyAITurn({}, kFinal, kDoc);
    EXPECT_EQ(m.loadedSVG(), kDoc);
    EXPECT_FALSE(m.toast()) << "a final text alone is nothing in a batch";

    m.applyAITurn(red, kFinal, kDoc);
    EXPECT_EQ(m.loadedSVG(), kDoc);
    EXPECT_EQ(entry(m, "#ff0000").target, QStringLiteral("#00ff00"));
    EXPECT_EQ(m.toast(), QStringLiteral("AI \u00B7 1 palette entry"));
}

TEST_F(AITurnTest, ANewPageHidesWhatThePaletteHides)
{
    TestModel& m = loaded();
    // The turn below changes red, not blue, so the hide call at the end can only repeat this
    // earlier state. It has to follow the load, since a newly loaded page shows every colour.
    m.setHidden(QStringLiteral("#0000ff"), true);
    settle();
    canvas->calls.clear();
    m.applyAITurn({mutation("#ff0000", QStringLiteral("#00ff00"))}, std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(canvas->calls.last(), QStringLiteral("hide #0000ff"));
}

TEST_F(AITurnTest, AFinalTextThatDoesNotParseIsStillInstalled)
{
    TestModel& m = loaded();
    // The rect is never closed and the end tag is cut off, yet the palette still finds the one
    // fill colour.
    const QString broken = QStringLiteral(R"(<svg><rect fill="#00ff00"></svg)");
    m.applyAITurn({}, broken, kDoc);
    EXPECT_EQ(m.loadedSVG(), broken);
    EXPECT_EQ(m.toast(), QStringLiteral("AI \u00B7 document"));
    ASSERT_EQ(m.entries().size(), 1u);
    EXPECT_EQ(m.entries()[0].source, QStringLiteral("#00ff00"));
}

} // namespace
} // namespace norv
