/*
 * Checks the steps that turn a source SVG into the text a batch export renders. Palette rows
 * become a colour table and stored preferences become run settings; together they steer parsing,
 * remapping, optional optimizing and serializing. Text that does not parse comes back unchanged
 * from processForExport, while process returns no text and an error. The planning size and base
 * name helpers are checked from small tables, and the shared icon samples go through the
 * processing twice.
 */
#include "model/export/batch_processing.h"

#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "test_data.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <clocale>

namespace norv {
namespace {
using test::TempDir;
using test::sharedIconTexts;

// The id repeats the source. An empty target means that no replacement was chosen for the row.
PaletteEntry entry(const QString& source, std::optional<QString> target, QStringList members = {})
{
    PaletteEntry e;
    e.id = source;
    e.source = source;
    e.target = std::move(target);
    e.clusterMembers = std::move(members);
    return e;
}

TEST(BatchProcessing, ColorTableFollowsRowsInOrder)
{
    const std::vector<PaletteEntry> entries{
        entry("#ff0000", std::nullopt),                                  // no target: left out
        entry("#00ff00", QStringLiteral("Blue"), {"#00FF00", "#0f0", "nonsense"}),
        entry("#111111", QStringLiteral("#222222"), {"#333333"}),         // source not a member
        entry("#abcdef", QStringLiteral("#000001")),
        entry("#ABCDEF", QStringLiteral("#000002")),                      // later row wins
        entry("#444444", QStringLiteral("#444444")),                      // target == source kept
    };
    // Members are the keys when a row has them: #00FF00 and #0f0 fold into one key, nonsense is
    // dropped, and #111111 is absent because its row lists only #333333. Rows without members use
    // their source. Keys are normalised, targets stay as typed, so Blue keeps its capital.
    const RemapTable expected{
        {"#00ff00", "Blue"},    {"#333333", "#222222"}, {"#abcdef", "#000002"},
        {"#444444", "#444444"},
    };
    EXPECT_EQ(BatchProcessing::colorTable(entries), expected);
}

// The preferences live in a file of the temporary folder, away from the user's own. dir is
// declared first, so it outlives the defaults object that uses it.
class BatchSettings : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(QString::fromStdString((dir.path() / "prefs.json").string()));
};

TEST_F(BatchSettings, PreferencesReadWithTheirFallbacks)
{
    // An invalid QVariant stands for an absent key.
    struct Case {
        QVariant optimize;
        QVariant precision;
        bool expectedOptimize;
        int expectedPrecision;
    };
    // A precision of 0 or below falls back to 3, while 12 is taken as it is. Strings count as
    // neither kind, so "no" still gives true and "6" still gives 3.
    const Case cases[] = {
        {{}, {}, true, 3},                                  // both keys absent
        {QVariant(false), QVariant(0), false, 3},
        {QVariant(true), QVariant(-2), true, 3},
        {QVariant(0), QVariant(12), false, 12},             // numbers count as Booleans
        {QVariant(1), QVariant(5.0), true, 5},
        {QVariant(QStringLiteral("no")), QVariant(QStringLiteral("6")), true, 3}, // other kinds
    };
    for (const Case& c : cases) {
        // One store serves all the cases, so both keys are cleared first; otherwise a case with an
        // absent key would read the value of the case before.
        defaults->remove(PrefKey::alwaysOptimizeBeforeExport);
        defaults->remove(PrefKey::decimalPrecision);
        if (c.optimize.isValid())
            defaults->set(PrefKey::alwaysOptimizeBeforeExport, c.optimize);
        if (c.precision.isValid())
            defaults->set(PrefKey::decimalPrecision, c.precision);
        const BatchRunSettings s = BatchProcessing::readSettings({}, *defaults);
        EXPECT_EQ(s.optimize, c.expectedOptimize) << c.optimize.toString().toStdString();
        EXPECT_EQ(s.decimalPrecision, c.expectedPrecision) << c.precision.toString().toStdString();
    }
}

TEST(BatchProcessing, PlainSettingsGiveTheCompactSerialization)
{
    const std::string source = "<svg  xmlns=\"http://www.w3.org/2000/svg\"   viewBox=\"0 0 10 10\">\n"
                               "  <rect y=\"1\" x=\"2\" fill=\"#FF0000\"/>\n</svg>\n";
    const std::string out = BatchProcessing::processForExport(source, BatchRunSettings{{}, false, 3});
    // Not the source bytes: the document's compact serialization.
    EXPECT_NE(out, source);
    EXPECT_EQ(out, SVGSerializer::serialize(SVGParser().parse(source), SVGSerializerOptions::defaults()));
    EXPECT_EQ(out.find("  xmlns"), std::string::npos);
}

TEST(BatchProcessing, RemapsAttributesAndStyles)
{
    const std::string source = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"red\"/>"
                               "<path style=\"stroke:#F00;fill:#00ff00\"/><stop stop-color=\"#0000ff\"/></svg>";
    // The one red key has to match both the name red and the short form #F00, so colours are
    // normalised before the lookup. The green has no entry and must stay, and tomato is written as
    // given.
    const BatchRunSettings settings{{{"#ff0000", "#123456"}, {"#0000ff", "tomato"}}, false, 3};
    const std::string out = BatchProcessing::processForExport(source, settings);
    EXPECT_NE(out.find("fill=\"#123456\""), std::string::npos) << out;
    EXPECT_NE(out.find("stroke:#123456"), std::string::npos) << out;
    EXPECT_NE(out.find("fill:#00ff00"), std::string::npos) << out;
    EXPECT_NE(out.find("stop-color=\"tomato\""), std::string::npos) << out;
}

TEST(BatchProcessing, OptimizerRunsOnlyWhenSwitchedOnAndIsLocaleFree)
{
    // German writes decimals with a comma, so number formatting that follows the locale would give
    // 1,12 in the path data.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::string source = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                               "<!-- note --><path d=\"M 1.123456 2.5 L 3.987654 4\"/></svg>";
    const std::string off = BatchProcessing::processForExport(source, BatchRunSettings{{}, false, 3});
    const std::string on = BatchProcessing::processForExport(source, BatchRunSettings{{}, true, 2});
    // The locale belongs to the whole process, so it is put back before the checks, and later
    // tests do not inherit it.
    std::setlocale(LC_ALL, "C");
    // All six decimals survive although the precision is 3: the precision has no effect while the
    // optimizer is off.
    EXPECT_NE(off.find("1.123456"), std::string::npos) << off;
    EXPECT_NE(off.find("note"), std::string::npos) << off;
    EXPECT_EQ(on.find("note"), std::string::npos) << on;
    EXPECT_EQ(on.find("1.123456"), std::string::npos) << on;
    EXPECT_EQ(on.find(','), std::string::npos) << on;
    EXPECT_LT(on.size(), off.size());
}

TEST(BatchProcessing, MalformedTextFlowsOnUnchanged)
{
    const std::string bad = "<svg><g fill=\"#ff0000\"></svg>";
    // The table would change the red in the text, so getting the same text back also shows that no
    // partial remap leaks out.
    const BatchRunSettings settings{{{"#ff0000", "#000000"}}, true, 3};
    EXPECT_EQ(BatchProcessing::processForExport(bad, settings), bad);
    const BatchProcessing::Processed strict = BatchProcessing::process(bad, settings);
    EXPECT_FALSE(strict.text);
    EXPECT_FALSE(strict.parseError.empty());
}

TEST(BatchProcessing, PlanningSize)
{
    struct Case {
        const char* svg;
        ExportSize expected;
    };
    // The viewBox size wins over width and height, and its origin is ignored: 24 by 12, not 100 by
    // 50. Without a viewBox both attributes are needed; one alone, or text that is not XML, gives
    // 256 by 256.
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", {256, 256}},
        {"<svg width=\"40\"/>", {256, 256}},
        {"<svg width=\"40\" height=\"30\"/>", {40, 30}},
        {"<svg viewBox=\"5 5 24 12\" width=\"100\" height=\"50\"/>", {24, 12}},
        {"not xml at all", {256, 256}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchProcessing::planningSize(c.svg), c.expected) << c.svg;
}

TEST(BatchProcessing, BaseName)
{
    EXPECT_EQ(BatchProcessing::baseName(QUrl::fromLocalFile("/tmp/x/icon.svg")), "icon");
    EXPECT_EQ(BatchProcessing::baseName(QUrl::fromLocalFile("/tmp/x/a.b.svg")), "a.b");
    // The extension is dropped whatever its case, and a name without a dot is kept whole.
    EXPECT_EQ(BatchProcessing::baseName(QUrl::fromLocalFile("/tmp/x/Logo.SVG")), "Logo");
    EXPECT_EQ(BatchProcessing::baseName(QUrl::fromLocalFile("/tmp/x/plain")), "plain");
}

TEST(BatchProcessing, EveryRealIconProcessesAndStaysParseable)
{
    const BatchRunSettings settings{{{"#000000", "#336699"}}, true, 3};
    for (const std::string& text : sharedIconTexts()) {
        const BatchProcessing::Processed once = BatchProcessing::process(text, settings);
        if (!once.text)
            continue; // not every shared sample is well-formed
        // Feeds the first result back in to show that it is well-formed. The two texts are not
        // compared, so a second pass may still change something.
        EXPECT_TRUE(BatchProcessing::process(*once.text, settings).text);
    }
}

} // namespace
} // namespace norv
