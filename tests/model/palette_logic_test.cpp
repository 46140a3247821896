/*
 * Tests the rules that turn a colour scan into palette rows and carry the user's targets, hidden
 * flags and token names from one set of rows to the next. Rows come from rebuildEntries, with
 * similar colours merged or not, or are built by hand; they are then passed to the remap table,
 * theme, search, sort and pick functions. Each test builds its own rows and shares no state with
 * the others.
 */
#include "model/palette_logic.h"

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::PaletteLogic;

namespace {

// Without a fill argument all uses count as fills; otherwise the remainder becomes strokes, so a
// count of 5 with fill 3 leaves 2 strokes. An explicit 0 is kept, because only negative values
// mean "not given".
PaletteRaw raw(const char* color, std::int64_t count, std::int64_t firstOrder, std::int64_t fill = -1)
{
    PaletteRaw r;
    r.color = color;
    r.count = count;
    r.fill = fill < 0 ? count : fill;
    r.stroke = count - r.fill;
    r.firstOrder = firstOrder;
    return r;
}

// Uses the source as the id, which is what an ungrouped row from rebuildEntries carries.
PaletteEntry entry(const QString& source, std::optional<QString> target = std::nullopt, bool hidden = false,
                   std::optional<QString> token = std::nullopt)
{
    PaletteEntry e;
    e.id = source;
    e.source = source;
    e.target = std::move(target);
    e.hidden = hidden;
    e.tokenName = std::move(token);
    return e;
}

QStringList sources(const std::vector<PaletteEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.source;
    return out;
}

// Returns a reference into the vector, so the vector must outlive it. An unknown id records a
// failure and falls back to the first row, letting the test go on; with no rows at all, at()
// throws.
const PaletteEntry& find(const std::vector<PaletteEntry>& entries, const QString& id)
{
    auto i = indexOfEntry(entries, id);
    EXPECT_TRUE(i.has_value()) << id.toStdString();
    return entries.at(i.value_or(0));
}

} // namespace

TEST(PaletteRebuild, EmptyScanGivesNoRowsGroupedOrNot)
{
    // A decision about a colour that is no longer in the scan must not keep its row alive.
    std::vector<PaletteEntry> previous{entry("#ff0000", "#00ff00")};
    for (bool grouped : {false, true})
        EXPECT_TRUE(rebuildEntries(previous, {}, grouped, 6, {}).empty());
}

TEST(PaletteRebuild, UngroupedRowsFollowTheScanWithItsCounts)
{
    PaletteRaw a = raw("#112233", 5, 0, 3);
    a.stop = 0;
    // The helper first puts both uses down as strokes; the next lines split them into one stroke
    // and one gradient stop, so the parts still add up to 2.
    PaletteRaw b = raw("#445566", 2, 7, 0);
    b.stroke = 1;
    b.stop = 1;
    auto rows = rebuildEntries({}, {a, b}, false, 6, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "#112233");
    EXPECT_EQ(rows[0].source, "#112233");
    EXPECT_EQ(rows[0].count, 5);
    EXPECT_EQ(rows[0].fillCount, 3);
    EXPECT_EQ(rows[0].strokeCount, 2);
    EXPECT_EQ(rows[1].stopCount, 1);
    EXPECT_EQ(rows[1].firstOrder, 7);
    // Members are listed only when grouping is on; a grouped row lists at least itself, even when
    // it stands alone.
    EXPECT_TRUE(rows[1].clusterMembers.isEmpty());
    EXPECT_FALSE(rows[0].target || rows[0].hidden || rows[0].tokenName);
}

// The user's decisions follow their colour from one document to the next; colours that
// leave the document lose target and hidden flag, token names come back from the store.
TEST(PaletteRebuild, DecisionsCarryOverByColour)
{
    std::vector<PaletteEntry> first = rebuildEntries({}, {raw("#ff0000", 3, 0), raw("#0000ff", 1, 1)}, false, 6, {});
    first[0].target = "#00ff00";
    first[0].hidden = true;
    first[1].target = "#ffffff";
    first[1].tokenName = "brand-blue";

    // The stored names are empty here, so the token can only come from the earlier row. Blue also
    // moves from second to first place, which shows that matching goes by colour and not by
    // position.
    auto second = rebuildEntries(first, {raw("#0000ff", 4, 0), raw("#123456", 1, 1)}, false, 6, {});
    EXPECT_EQ(second[0].target, QString("#ffffff"));
    EXPECT_EQ(second[0].tokenName, QString("brand-blue"));
    EXPECT_FALSE(second[1].target);

    // Red is gone from the second document, so opening the first again shows it untargeted.
    const TokenNameMap stored{{"#0000ff", "brand-blue"}};
    // Built on the second set of rows, not the first: that set has no red row, so there is nothing
    // left to take red's target or hidden flag from.
    auto third = rebuildEntries(second, {raw("#ff0000", 3, 0), raw("#0000ff", 1, 1)}, false, 6, stored);
    EXPECT_FALSE(third[0].target);
    EXPECT_FALSE(third[0].hidden);
    EXPECT_EQ(third[1].tokenName, QString("brand-blue"));
}

TEST(PaletteRebuild, PreviousTokenNameOverridesStoredOneEmptyDoesNot)
{
    // Both colours have a stored name. A non-empty name in the earlier row wins over it, while an
    // empty one counts as no name and lets "kept" through.
    const TokenNameMap stored{{"#ff0000", "stored"}, {"#00ff00", "kept"}};
    auto rows = rebuildEntries({entry("#ff0000", {}, false, "renamed"), entry("#00ff00", {}, false, "")},
                               {raw("#ff0000", 1, 0), raw("#00ff00", 1, 1)}, false, 6, stored);
    EXPECT_EQ(rows[0].tokenName, QString("renamed"));
    EXPECT_EQ(rows[1].tokenName, QString("kept"));
}

TEST(PaletteRebuild, PreviousColoursAreComparedLowerCased)
{
    auto rows = rebuildEntries({entry("#AABBCC", "#000000", true)}, {raw("#aabbcc", 1, 0)}, false, 6, {});
    EXPECT_EQ(rows[0].target, QString("#000000"));
    EXPECT_TRUE(rows[0].hidden);
}

TEST(PaletteGrouping, SimilarColoursMergeUnderTheMostUsed)
{
    // #ff0000 leads with 10 uses although #fe0101 comes first in the scan. The merged row adds up
    // the counts (10 + 4 = 14) but takes the smallest firstOrder of its members, 2, so it sorts
    // where the group first appears.
    auto rows = rebuildEntries({}, {raw("#fe0101", 4, 2), raw("#0000ff", 1, 5), raw("#ff0000", 10, 3)}, true, 6, {});
    ASSERT_EQ(rows.size(), 2u);
    // Looked up by id because this test makes no claim about the order of the merged rows.
    const auto& red = find(rows, "#ff0000");
    EXPECT_EQ(red.source, "#ff0000");
    EXPECT_EQ(red.clusterMembers, (QStringList{"#ff0000", "#fe0101"}));
    EXPECT_EQ(red.count, 14);
    EXPECT_EQ(red.fillCount, 14);
    EXPECT_EQ(red.firstOrder, 2);
    EXPECT_EQ(find(rows, "#0000ff").clusterMembers, QStringList{"#0000ff"});
}

TEST(PaletteGrouping, EqualCountsLetTheEarlierScannedColourLead)
{
    // With 4 uses each the count cannot decide, so the colour seen first leads and gives the row
    // its id.
    auto rows = rebuildEntries({}, {raw("#fe0101", 4, 0), raw("#ff0000", 4, 1)}, true, 6, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "#fe0101");
    EXPECT_EQ(rows[0].clusterMembers, (QStringList{"#fe0101", "#ff0000"}));
}

TEST(PaletteGrouping, MembersAfterTheLeaderComeByFallingCount)
{
    // Counts 2, 9 and 5 in scan order come out as 9, 5, 2, so the member list does not simply
    // repeat the scan.
    auto rows = rebuildEntries({}, {raw("#fe0101", 2, 0), raw("#ff0000", 9, 1), raw("#ff0101", 5, 2)}, true, 6, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].clusterMembers, (QStringList{"#ff0000", "#ff0101", "#fe0101"}));
}

// One set of earlier rows, and the target, hidden flag and token that the single merged row should
// take from them.
struct GroupCarryCase {
    const char* name;
    std::vector<PaletteEntry> previous;
    std::optional<QString> target;
    bool hidden;
    std::optional<QString> token;
};

TEST(PaletteGrouping, GroupTakesItsMembersDecisions)
{
    // Leader #ff0000 (10), then #ff0101 (5), then #fe0101 (4).
    const std::vector<PaletteRaw> scan{raw("#fe0101", 4, 0), raw("#ff0000", 10, 1), raw("#ff0101", 5, 2)};
    // For the target, the leader is asked first and then the members by falling count. In the
    // third case #ff0101 with 5 uses beats #fe0101 with 4, although its earlier row is listed
    // second. Hiding works differently: one hidden member is enough to hide the whole group.
    const GroupCarryCase cases[] = {
        {"leader's own", {entry("#ff0000", "#111111"), entry("#fe0101", "#222222")}, "#111111", false, {}},
        {"member's when leader has none", {entry("#fe0101", "#222222")}, "#222222", false, {}},
        {"first member by count", {entry("#fe0101", "#222222"), entry("#ff0101", "#333333")}, "#333333", false, {}},
        {"hidden member hides group", {entry("#fe0101", {}, true)}, {}, true, {}},
        {"member token", {entry("#ff0101", {}, false, "accent")}, {}, false, "accent"},
    };
    for (const auto& c : cases) {
        auto rows = rebuildEntries(c.previous, scan, true, 6, {});
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0].target, c.target) << c.name;
        EXPECT_EQ(rows[0].hidden, c.hidden) << c.name;
        EXPECT_EQ(rows[0].tokenName, c.token) << c.name;
    }
}

TEST(PaletteGrouping, UngroupingSpreadsTheGroupsDecisionsToEveryMember)
{
    const std::vector<PaletteRaw> scan{raw("#ff0000", 10, 0), raw("#fe0101", 4, 1), raw("#00ff00", 1, 2)};
    // The group starts with #000000, taken from its smaller member. Replacing it below shows that
    // ungrouping hands out the group's present target and does not bring back what the member had
    // before.
    auto grouped = rebuildEntries({entry("#fe0101", "#000000")}, scan, true, 6, {});
    auto& red = grouped[*indexOfEntry(grouped, "#ff0000")];
    red.target = "#123456";
    red.hidden = true;
    // The flat rows find their decisions through the group's member list, since #fe0101 has no row
    // of its own in the grouped set. Green was not in that group and stays without a target.
    auto flat = rebuildEntries(grouped, scan, false, 6, {});
    ASSERT_EQ(sources(flat), (QStringList{"#ff0000", "#fe0101", "#00ff00"}));
    for (int i : {0, 1}) {
        EXPECT_EQ(flat[i].target, QString("#123456"));
        EXPECT_TRUE(flat[i].hidden);
    }
    EXPECT_FALSE(flat[2].target);
}

TEST(PaletteRemapTable, CoversEveryColourOfTargetedRowsHiddenOrNot)
{
    auto rows = rebuildEntries({}, {raw("#ff0000", 10, 0), raw("#fe0101", 4, 1), raw("#0000ff", 2, 2),
                                    raw("#00ff00", 1, 3)},
                               true, 6, {});
    rows[*indexOfEntry(rows, "#ff0000")].target = "#ABCDEF";
    rows[*indexOfEntry(rows, "#0000ff")].target = "#000000";
    rows[*indexOfEntry(rows, "#0000ff")].hidden = true;
    // The red row yields one pair for each of its two members. Blue is included although it is
    // hidden, green is left out for want of a target, and targets keep the case they were written
    // in.
    const RemapTable expected{{"#ff0000", "#ABCDEF"}, {"#fe0101", "#ABCDEF"}, {"#0000ff", "#000000"}};
    EXPECT_EQ(remapTable(rows), expected);
    EXPECT_TRUE(remapTable(rebuildEntries({}, {raw("#ff0000", 1, 0)}, false, 6, {})).empty());
}

TEST(PaletteTarget, TypedColourIsNormalised)
{
    // Accepted input is trimmed, may lack the #, has short forms doubled (abc to #aabbcc) and
    // loses its alpha digits. Names such as red are refused. A colour equal to the source gives no
    // target, compared after expansion and without regard to case, so #FFF on #ffffff is nothing.
    struct Case {
        std::optional<QString> input;
        const char* source;
        std::optional<QString> expected;
    } cases[] = {
        {QString("#FFF"), "#ffffff", std::nullopt},
        {QString("abc"), "#ffffff", QString("#aabbcc")},
        {QString("#AABBCC80"), "#ffffff", QString("#aabbcc")},
        {QString("  #0a84ff "), "#ffffff", QString("#0a84ff")},
        {QString("red"), "#ffffff", std::nullopt},
        {QString(""), "#ffffff", std::nullopt},
        {std::nullopt, "#ffffff", std::nullopt},
        {QString("#ff0001"), "#FF0000", QString("#ff0001")},
        {QString("#ff0000"), "#FF0000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizedTarget(c.input, c.source), c.expected) << c.input.value_or("<none>").toStdString();
}

TEST(PaletteTarget, InverseAndGreyOfTheSource)
{
    // Each channel is taken from 255: ff gives 00, 80 (128) gives 7f (127), and 00 gives ff.
    EXPECT_EQ(invertedColor("#ff8000"), QString("#007fff"));
    EXPECT_EQ(invertedColor("#000000"), QString("#ffffff"));
    EXPECT_EQ(desaturatedColor("#ff0000"), QString("#363636")); // 0.2126 * 255 = 54.2
    // A grey must come out unchanged, which holds only while the channel weights add up to 1.
    EXPECT_EQ(desaturatedColor("#808080"), QString("#808080"));
    // Sources that are paint references or keywords have no channels to work on, so the result is
    // empty rather than some default colour.
    EXPECT_FALSE(invertedColor("url(#g)"));
    EXPECT_FALSE(desaturatedColor("none"));
}

TEST(PaletteVisible, SearchMatchesSourceTargetAndTokenKeepingBlanks)
{
    std::vector<PaletteEntry> rows{entry("#ff8800"), entry("#123456", "#abcdef"), entry("#0000ff", {}, false, "Brand-Blue")};
    // Matching ignores case. Spaces and tabs alone count as no search, but a blank next to text is
    // part of the search, so "ff " finds nothing. A newline is not treated as blank either and is
    // looked for literally.
    struct Case {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"", {"#ff8800", "#123456", "#0000ff"}},
        {"   \t", {"#ff8800", "#123456", "#0000ff"}},
        {"FF", {"#ff8800", "#0000ff"}},
        {"ff ", {}},
        {"ABCD", {"#123456"}},
        {"brand", {"#0000ff"}},
        {"\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sources(visibleEntries(rows, c.search, PaletteSort::order)), c.expected) << '"' << c.search << '"';
}

TEST(PaletteVisible, SortsAreStable)
{
    auto e = [](const char* source, int count, int first) {
        PaletteEntry p = entry(source);
        p.count = count;
        p.firstOrder = first;
        return p;
    };
    // Greys and unparsable sources have hue 0 and stay with the reds in row order.
    std::vector<PaletteEntry> rows{e("#0000ff", 1, 3), e("#808080", 5, 0), e("#00ff00", 5, 2), e("#ff0000", 2, 1),
                                   e("url(#x)", 1, 4)};
    // Falling counts 5, 5, 2, 1, 1; within a tie the rows keep their given order, so grey stays
    // ahead of green and blue ahead of url(#x).
    EXPECT_EQ(sources(visibleEntries(rows, "", PaletteSort::usage)),
              (QStringList{"#808080", "#00ff00", "#ff0000", "#0000ff", "url(#x)"}));
    EXPECT_EQ(sources(visibleEntries(rows, "", PaletteSort::hue)),
              (QStringList{"#808080", "#ff0000", "url(#x)", "#00ff00", "#0000ff"}));
    EXPECT_EQ(sources(visibleEntries(rows, "", PaletteSort::order)),
              (QStringList{"#808080", "#ff0000", "#00ff00", "#0000ff", "url(#x)"}));
}

TEST(PaletteVisible, MappedCountIgnoresTargetsEqualToSource)
{
    // The first target differs from its source only in case and so changes nothing, and the third
    // row has no target; only the second row counts.
    std::vector<PaletteEntry> rows{entry("#ff0000", "#FF0000"), entry("#ff0000", "#ff0001"), entry("#00ff00")};
    EXPECT_EQ(mappedCount(rows), 1);
}

TEST(PaletteTheme, EachRowTakesTheNearestThemeColour)
{
    const QStringList brandLight{"#ffffff", "#1d1d1f", "#0a84ff", "#34c759", "#ff9500"};
    const QStringList brandDark{"#0a0a12", "#f5efe0", "#0a84ff", "#bf5af2", "#ff453a"};
    const QStringList printMono{"#ffffff", "#000000", "#808080", "#cccccc", "#404040"};
    struct Case {
        QStringList theme;
        QString red, light;
    } cases[] = {
        {printMono, "#808080", "#ffffff"},
        {brandDark, "#ff453a", "#f5efe0"},
        {brandLight, "#ff9500", "#ffffff"},
    };
    for (const auto& c : cases) {
        // The first row already has a target and the second is hidden; a theme overwrites the one
        // and does not pass over the other.
        std::vector<PaletteEntry> rows{entry("#ff0000", "#123456"), entry("#f0f0f0", {}, true)};
        ASSERT_TRUE(applyTheme(rows, c.theme));
        EXPECT_EQ(rows[0].target, c.red);
        EXPECT_EQ(rows[1].target, c.light);
    }
}

TEST(PaletteTheme, ColoursAreStoredAsWrittenAndEqualSourceIsNotMapped)
{
    std::vector<PaletteEntry> rows{entry("#ffffff"), entry("#000000", "#111111"), entry("bogus", "#222222")};
    // The unreadable theme entry is skipped, while #FFF is recognised as white and stored in its
    // short form. Black is nearest to itself, so its old target gives way to one equal to the
    // source, which does not count as mapped.
    ASSERT_TRUE(applyTheme(rows, {"nonsense", "#FFF", "#000000"}));
    EXPECT_EQ(rows[0].target, QString("#FFF"));
    EXPECT_EQ(rows[1].target, QString("#000000"));
    EXPECT_FALSE(rows[1].isMapped());
    EXPECT_EQ(rows[2].target, QString("#222222")); // no comparable colour: target kept
}

TEST(PaletteTheme, EmptyThemeChangesNothing)
{
    std::vector<PaletteEntry> rows{entry("#ffffff", "#123456")};
    EXPECT_FALSE(applyTheme(rows, {}));
    EXPECT_EQ(rows[0].target, QString("#123456"));
    std::vector<PaletteEntry> none;
    // The result tells whether the theme had colours to apply, not whether a row changed: no rows
    // with a usable theme is still true.
    EXPECT_TRUE(applyTheme(none, {"#fff"}));
}

TEST(PaletteTheme, SavedColoursAreTheTargetsWithoutRepeats)
{
    std::vector<PaletteEntry> rows{entry("#ff0000", "#0a84ff"), entry("#00ff00"), entry("#0000ff", "#34c759", true),
                                   entry("#ffffff", "#0a84ff"), entry("#000000", "#000000")};
    // The order is that of first appearance, and the repeated #0a84ff is listed once. Hidden rows
    // contribute, and so does a target equal to its source, which mappedCount would leave out.
    EXPECT_EQ(targetsForTheme(rows), (QStringList{"#0a84ff", "#34c759", "#000000"}));
    EXPECT_TRUE(targetsForTheme({entry("#ff0000")}).isEmpty());
}

TEST(PalettePick, ReportedColourFindsItsRow)
{
    // Grouped on purpose: #fe0101 has no row of its own, so picking it must lead to the row of its
    // leader #ff0000.
    auto rows = rebuildEntries({}, {raw("#ffffff", 3, 0), raw("#ff0000", 10, 1), raw("#fe0101", 4, 2)}, true, 6, {});
    // Short hex, rgb() and colour names are all brought to the form used by the rows. Unlike a
    // typed target, a picked value without its # is not accepted, and a colour that is in no row
    // gives nothing.
    struct Case {
        const char* reported;
        std::optional<QString> id;
    } cases[] = {
        {"#FFF", "#ffffff"}, {"rgb(255,255,255)", "#ffffff"}, {"white", "#ffffff"},
        {"FFF", std::nullopt}, {"none", std::nullopt}, {"url(#g)", std::nullopt},
        {"#00ff00", std::nullopt}, {"#fe0101", "#ff0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryIDForPickedColor(rows, c.reported), c.id) << c.reported;
}
