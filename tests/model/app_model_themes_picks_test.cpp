// Themes applied by nearest colour, saved and deleted; canvas colour picks, hover outlines
// and the colour-vision mode.
#include "feature_fixture.h"
#include "model/persisted_state.h"

namespace norv {
namespace {

using test::TestModel;

// Three fills: a red, a light grey and a second red a step away from the first. The near pair is
// what grouping merges into one row; without grouping each is a row of its own.
const QString kDoc = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)"
                                    R"(<rect fill="#ff0000"/><rect fill="#f0f0f0"/><rect fill="#fe0101"/></svg>)");

class ThemesPicksTest : public test::FeatureFixture {
protected:
    TestModel& loaded() { return loadedWith(kDoc); }

    // An unknown name is reported as a failure and the first theme is handed back, so the caller
    // still has a valid object; the list must not be empty.
    const AppTheme& theme(const TestModel& m, const QString& name)
    {
        for (const AppTheme& t : m.themes())
            if (t.name == name)
                return t;
        ADD_FAILURE() << name.toStdString();
        return m.themes().front();
    }

    // Empty means either that no entry has this id or that the entry has no target, so a test
    // comparing with a colour covers both.
    static std::optional<QString> targetOf(const TestModel& m, const QString& id)
    {
        for (const PaletteEntry& e : m.entries())
            if (e.id == id)
                return e.target;
        return std::nullopt;
    }
};

// Each palette colour takes the theme colour nearest to it. Under Print Mono the red lands on the
// mid grey #808080, while #f0f0f0, close to white, goes to #ffffff.
TEST_F(ThemesPicksTest, BuiltInThemesRetargetByNearestColour)
{
    struct Case {
        const char* theme;
        const char* red;
        const char* light;
    } cases[] = {
        {"Print Mono", "#808080", "#ffffff"},
        {"Brand Dark", "#ff453a", "#f5efe0"},
        {"Brand Light", "#ff9500", "#ffffff"},
    };
    for (const Case& c : cases) {
        TestModel& m = loaded();
        const int pending = scheduler->pendingCount();
        m.applyTheme(theme(m, c.theme));
        EXPECT_EQ(targetOf(m, "#ff0000"), QString::fromUtf8(c.red)) << c.theme;
        EXPECT_EQ(targetOf(m, "#f0f0f0"), QString::fromUtf8(c.light)) << c.theme;
        EXPECT_EQ(m.toast(), QStringLiteral("Applied theme: ") + c.theme);
        EXPECT_TRUE(m.isDirty());
        // One theme changes several entries but counts as one edit: a single snapshot is
        // scheduled, and the page is loaded once after settling, not once per colour.
        EXPECT_EQ(scheduler->pendingCount(), pending + 1);
        settle();
        EXPECT_EQ(pageLoads().size(), 1);
        EXPECT_TRUE(pageLoads().last().contains(QString::fromUtf8(c.red)));
    }
}

// An empty palette takes a theme (the toast says so) without becoming an edit: nothing of
// a document changed.
TEST_F(ThemesPicksTest, EmptyThemeDoesNothingAndAnEmptyPaletteChangesNothing)
{
    TestModel& m = loaded();
    m.applyTheme(AppTheme{QUuid::createUuid(), QStringLiteral("Nothing"), {}});
    EXPECT_FALSE(m.toast());
    EXPECT_FALSE(m.isDirty());
    settle();
    EXPECT_TRUE(canvas->calls.isEmpty());

    TestModel& empty = makeFeatureModel();
    empty.applyTheme(AppTheme{QUuid::createUuid(), QStringLiteral("Mono"), {QStringLiteral("#000")}});
    EXPECT_FALSE(empty.isDirty());
    EXPECT_EQ(empty.undoManager().count(), 0);
    EXPECT_EQ(empty.toast(), QStringLiteral("Applied theme: Mono"));
}

TEST_F(ThemesPicksTest, SavingATheme)
{
    TestModel& m = loaded();
    const std::size_t before = m.themes().size();
    m.saveCurrentAsTheme(QStringLiteral("Mine"));
    EXPECT_EQ(m.toast(), QStringLiteral("No mapped colors to save"));
    EXPECT_EQ(m.themes().size(), before);

    // Three mappings with two distinct targets. The saved theme holds each target once, #0a84ff
    // before #34c759.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#0a84ff"));
    m.setTarget(QStringLiteral("#f0f0f0"), QStringLiteral("#34c759"));
    m.setTarget(QStringLiteral("#fe0101"), QStringLiteral("#0a84ff"));
    m.saveCurrentAsTheme(QStringLiteral("Mine"));
    m.saveCurrentAsTheme(QStringLiteral("Mine"));
    EXPECT_EQ(m.toast(), QStringLiteral("Saved theme: Mine"));
    ASSERT_EQ(m.themes().size(), before + 2) << "a repeated name is another theme";
    EXPECT_EQ(m.themes().back().colors, (QStringList{"#0a84ff", "#34c759"}));
    EXPECT_NE(m.themes()[before].id, m.themes()[before + 1].id);
    // Decoded from the stored bytes, not asked of the model, to show that saving a theme also
    // writes the persisted state.
    auto stored = decodePersistedState(*defaults->data(QStringLiteral("norv.state.v1")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->themes, m.themes());
}

TEST_F(ThemesPicksTest, DeletingAThemeSavesTheRest)
{
    TestModel& m = loaded();
    const QUuid id = m.themes()[1].id;
    m.deleteTheme(id);
    m.deleteTheme(QUuid::createUuid());
    ASSERT_EQ(m.themes().size(), 2u);
    EXPECT_EQ(m.themes()[0].name, QStringLiteral("Brand Light"));
    EXPECT_EQ(m.themes()[1].name, QStringLiteral("Print Mono"));
    EXPECT_EQ(decodePersistedState(*defaults->data(QStringLiteral("norv.state.v1")))->themes, m.themes());
    EXPECT_FALSE(m.toast());
}

TEST_F(ThemesPicksTest, CanvasPickHighlightsItsRowForAMoment)
{
    TestModel& m = loaded();
    // A report matches by colour value, not by spelling: upper case and rgb() notation find their
    // row. Hex digits without the # are not taken as a colour, and a valid colour that is not in
    // the palette highlights nothing.
    struct Case {
        const char* reported;
        std::optional<QString> highlighted;
    } cases[] = {
        {"#F0F0F0", QStringLiteral("#f0f0f0")}, {"rgb(255,0,0)", QStringLiteral("#ff0000")},
        {"F0F0F0", std::nullopt},                {"none", std::nullopt},
        {"url(#g)", std::nullopt},               {"#00ff00", std::nullopt},
    };
    for (const Case& c : cases) {
        // Ten seconds outlast the 2.5 s a highlight stays, so each case starts with none.
        scheduler->advance(10000);
        ASSERT_FALSE(m.highlightedSourceID());
        canvas->onColorPicked(QString::fromUtf8(c.reported));
        EXPECT_EQ(m.highlightedSourceID(), c.highlighted) << c.reported;
    }
}

TEST_F(ThemesPicksTest, HighlightTimerClearsOnlyItsOwnPick)
{
    TestModel& m = loaded();
    canvas->onColorPicked(QStringLiteral("#ff0000"));
    scheduler->advance(2000);
    canvas->onColorPicked(QStringLiteral("#ff0000")); // picked again: 2.5 s from now
    // Four seconds after the first pick, past its own 2.5 s, the highlight still stands: the
    // second pick, made at 2 s, holds it until 4.5 s.
    scheduler->advance(2000);
    EXPECT_EQ(m.highlightedSourceID(), QStringLiteral("#ff0000"));
    scheduler->advance(500);
    EXPECT_FALSE(m.highlightedSourceID());

    canvas->onColorPicked(QStringLiteral("#ff0000"));
    scheduler->advance(1000);
    canvas->onColorPicked(QStringLiteral("#f0f0f0"));
    // Now at 3 s: the first timer ran out at 2.5 s, while the second pick, made at 1 s, lasts to
    // 3.5 s.
    scheduler->advance(2000);
    EXPECT_EQ(m.highlightedSourceID(), QStringLiteral("#f0f0f0")) << "A's timer never clears B";
    scheduler->advance(500);
    EXPECT_FALSE(m.highlightedSourceID());

    // A miss leaves the earlier highlight and its timer alone.
    canvas->onColorPicked(QStringLiteral("#ff0000"));
    scheduler->advance(1000);
    canvas->onColorPicked(QStringLiteral("#123456"));
    EXPECT_EQ(m.highlightedSourceID(), QStringLiteral("#ff0000"));
    scheduler->advance(1500);
    EXPECT_FALSE(m.highlightedSourceID());
}

TEST_F(ThemesPicksTest, PickOfAGroupMemberHighlightsTheGroup)
{
    TestModel& m = loaded();
    // With grouping on, #fe0101 has no row of its own; the pick must resolve to the group's id,
    // which is #ff0000.
    m.toggleGroupSimilar();
    canvas->onColorPicked(QStringLiteral("#FE0101"));
    EXPECT_EQ(m.highlightedSourceID(), QStringLiteral("#ff0000"));
}

TEST_F(ThemesPicksTest, HoverOutlinesAndColourVisionModeReachThePage)
{
    TestModel& m = makeFeatureModel();
    m.hover(QStringLiteral("#ff0000"));
    EXPECT_EQ(m.hoverColor(), QStringLiteral("#ff0000"));
    m.hover(std::nullopt);
    EXPECT_FALSE(m.hoverColor());
    m.setColorBlindMode(ColorBlindMode::tritanopia);
    EXPECT_EQ(m.colorBlindMode(), ColorBlindMode::tritanopia);
    settle();
    // An empty hover is sent as an empty colour, which must reach the page or the outlines would
    // stay. Tritanopia goes out as mode 3.
    EXPECT_EQ(canvas->calls, (QStringList{"highlight #ff0000", "highlight ", "mode 3"}));

    // The mode is applied again after every page load.
    m.ingest(kDoc, QStringLiteral("doc.svg"));
    settle();
    // The record still holds the three calls from before, so the load is searched for; the
    // iterator after it is checked against the end before it is read.
    const auto load = std::find_if(canvas->calls.begin(), canvas->calls.end(),
                                   [](const QString& call) { return call.startsWith(QStringLiteral("load ")); });
    ASSERT_NE(load, canvas->calls.end());
    ASSERT_NE(load + 1, canvas->calls.end());
    EXPECT_EQ(*(load + 1), QStringLiteral("mode 3"));
}

} // namespace
} // namespace norv
