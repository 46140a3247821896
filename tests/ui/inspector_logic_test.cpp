// The palette inspector's and rows' rules: counts, chips, WCAG badges at their boundaries,
// colour-to-hex truncation, usage labels, hover actions and the commit rule of the target.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "document/color_math.h"
#include "ui/inspector/inspector_logic.h"

using namespace norv;
using namespace norv::InspectorLogic;

namespace {

// Builds a palette entry whose id equals its source colour; fields not set here keep their
// defaults. Only target and hidden vary between the tests, since those are what the row rules look
// at.
PaletteEntry entry(QString source, std::optional<QString> target = std::nullopt, bool hidden = false)
{
    PaletteEntry e;
    e.id = source;
    e.source = source;
    e.target = target;
    e.hidden = hidden;
    return e;
}

} // namespace

TEST(InspectorLogic, HeaderCountsEveryEntryAndTheRemappedOnes)
{
    EXPECT_EQ(countText(0, 0), QStringLiteral("0 colors \u00b7 0 remapped"));
    EXPECT_EQ(countText(12, 3), QStringLiteral("12 colors \u00b7 3 remapped"));
}

TEST(InspectorLogic, WcagLevelsAtTheirBoundaries)
{
    // The level follows the unrounded ratio; the text rounds to one decimal.
    struct Case {
        double ratio;
        const char* level;
    };
    // A boundary value belongs to the higher level: 3.0 is "AA Large" and 2.9999 fails. 6.96 would
    // print as 7.0 and 4.46 as 4.5, yet both stay in the lower level.
    const Case cases[] = {
        {21, "AAA"}, {7.0, "AAA"}, {6.999, "AA"}, {6.96, "AA"}, {4.5, "AA"}, {4.4999, "AA Large"},
        {4.46, "AA Large"}, {3.0, "AA Large"}, {2.9999, "Fail"}, {1, "Fail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorMath::rawValue(ColorMath::wcagLevel(c.ratio)), c.level) << c.ratio;
}

TEST(InspectorLogic, ContrastBadgeTextColourAndTooltip)
{
    struct Case {
        QString shown;
        QString reference;
        QString ratio;
        QString level;
    };
    // Neighbouring greys print the same ratio but differ in level: #777777 is about 4.48 and
    // #767676 about 4.54, both shown as 4.5:1. The pair #949494 and #959595 does the same around
    // 3.0. Taking the level from the rounded text would break these rows.
    const Case cases[] = {
        {QStringLiteral("#000000"), QStringLiteral("#ffffff"), QStringLiteral("21.0:1"), QStringLiteral("AAA")},
        {QStringLiteral("#ffffff"), QStringLiteral("#FFFFFF"), QStringLiteral("1.0:1"), QStringLiteral("Fail")},
        {QStringLiteral("#777777"), QStringLiteral("#ffffff"), QStringLiteral("4.5:1"), QStringLiteral("AA Large")},
        {QStringLiteral("#767676"), QStringLiteral("#ffffff"), QStringLiteral("4.5:1"), QStringLiteral("AA")},
        {QStringLiteral("#595959"), QStringLiteral("#ffffff"), QStringLiteral("7.0:1"), QStringLiteral("AAA")},
        {QStringLiteral("#5a5a5a"), QStringLiteral("#ffffff"), QStringLiteral("6.9:1"), QStringLiteral("AA")},
        {QStringLiteral("#949494"), QStringLiteral("#ffffff"), QStringLiteral("3.0:1"), QStringLiteral("AA Large")},
        {QStringLiteral("#959595"), QStringLiteral("#ffffff"), QStringLiteral("3.0:1"), QStringLiteral("Fail")},
    };
    for (const Case& c : cases) {
        const auto badge = contrastBadge(c.shown, c.reference);
        // The badge is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(badge) << c.shown.toStdString();
        EXPECT_EQ(badge->ratioText, c.ratio) << c.shown.toStdString() << " " << badge->ratio;
        EXPECT_EQ(badge->levelText, c.level) << c.shown.toStdString() << " " << badge->ratio;
        // The tooltip shows the reference in capitals whatever case it was passed in.
        EXPECT_EQ(badge->tooltip, QStringLiteral("Contrast vs ") + c.reference.toUpper());
    }
    // "none" is no colour, so there is no ratio to show, whichever of the two sides it stands on.
    EXPECT_FALSE(contrastBadge(QStringLiteral("none"), QStringLiteral("#ffffff")));
    EXPECT_FALSE(contrastBadge(QStringLiteral("#ffffff"), QStringLiteral("none")));
    // Colours follow the level.
    EXPECT_NE(contrastBadge(QStringLiteral("#000000"), QStringLiteral("#ffffff"))->color,
              contrastBadge(QStringLiteral("#ffffff"), QStringLiteral("#ffffff"))->color);
}

TEST(InspectorLogic, BadgeRatioKeepsItsPointUnderACommaLocale)
{
    // Passing nullptr only asks for the current locale. The answer is copied into a string because
    // a later setlocale call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const auto badge = contrastBadge(QStringLiteral("#767676"), QStringLiteral("#ffffff"));
    // Restored right after the badge is made, so the check and the tests that follow run under the
    // former locale.
    std::setlocale(LC_ALL, saved.c_str());
    // Number formatting that follows the C locale would write "4,5:1" here.
    EXPECT_EQ(badge->ratioText, QStringLiteral("4.5:1"));
}

TEST(InspectorLogic, ColourToHexTruncatesTowardZero)
{
    struct Case {
        double r, g, b;
        const char* hex;
    };
    // 0.999 × 255 is 254.7 and gives fe; 0.5 × 255 is 127.5 and gives 7f. Rounding to nearest
    // would give ff and 80 instead.
    const Case cases[] = {
        {1, 0, 0, "#ff0000"}, {0.999, 0, 0, "#fe0000"}, {0.5, 0.5, 0.5, "#7f7f7f"},
        {0, 0, 0, "#000000"}, {1.2, -0.1, 1, "#ff00ff"}, // held to 0…1 first
    };
    for (const Case& c : cases)
        EXPECT_EQ(truncatedHex(c.r, c.g, c.b), QString::fromLatin1(c.hex)) << c.r;
    EXPECT_EQ(truncatedHex(QColor()), QStringLiteral("#ffffff")); // no colour reads as white
}

TEST(InspectorLogic, ChipsAndTheirSelection)
{
    // Guards the index 3 used below.
    ASSERT_EQ(bulkChips().size(), 4u);
    EXPECT_EQ(bulkChips()[0].title, QStringLiteral("Reset all"));
    EXPECT_EQ(bulkChips()[3].title, QStringLiteral("Apply theme"));
    // The near-black chip keeps its colour under a neutral caption.
    EXPECT_EQ(contrastChips()[2].hex, QStringLiteral("#1d1d1f"));
    EXPECT_EQ(contrastChips()[2].label, QStringLiteral("Near black"));
    // Chips are matched by colour value without regard to letter case, but a near miss such as
    // #fefefe does not select white.
    EXPECT_TRUE(chipSelected(QStringLiteral("#FFFFFF"), QStringLiteral("#ffffff")));
    EXPECT_FALSE(chipSelected(QStringLiteral("#fefefe"), QStringLiteral("#ffffff")));
    // The second argument is the fallback for a text that is no colour. Three-digit hex is read
    // too: #f00 becomes 255, 0, 0.
    EXPECT_EQ(wellColor(QStringLiteral("none"), Qt::white), QColor(Qt::white));
    EXPECT_EQ(wellColor(QStringLiteral("#f00"), Qt::white), QColor(255, 0, 0));
}

TEST(InspectorLogic, DeltaELabelTruncatesAndNeverFails)
{
    EXPECT_EQ(deltaELabel(6.0), QStringLiteral("6"));
    EXPECT_EQ(deltaELabel(9.9), QStringLiteral("9"));
    // Truncation goes toward zero, so -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(deltaELabel(-2.5), QStringLiteral("-2"));
    // Converting NaN, or a value too large such as 1e300, to an integer is undefined in C++, so
    // both must be caught first and shown as an en dash.
    EXPECT_EQ(deltaELabel(std::nan("")), QStringLiteral("\u2013"));
    EXPECT_EQ(deltaELabel(1e300), QStringLiteral("\u2013"));
}

TEST(InspectorLogic, UsageLabel)
{
    // The arguments print in order with the letters f, s, g and an optional o, and a zero count is
    // left out: 3, 0, 2 gives "3f 2g". With nothing to count the label is empty.
    EXPECT_EQ(usageLabel(3, 0, 2), QStringLiteral("3f 2g"));
    EXPECT_EQ(usageLabel(1, 4, 0), QStringLiteral("1f 4s"));
    EXPECT_EQ(usageLabel(0, 0, 0), QString());
    // Flood, lighting and currentColor colours count as other.
    EXPECT_EQ(usageLabel(0, 1, 0, 2), QStringLiteral("1s 2o"));
}

TEST(InspectorLogic, HoverActionsShowByState)
{
    struct Case {
        PaletteEntry entry;
        bool hovered;
        bool pick, eye, reset;
        const char* eyeSymbol;
    };
    // The flags after hovered are the expected visibility of actions 0, 1 and 2. Reset needs both
    // hover and a real remapping. A hidden entry shows its eye without hover, so that it can be
    // brought back, while the pick action still waits for the pointer.
    const Case cases[] = {
        {entry("#ff0000"), false, false, false, false, "eye"},
        {entry("#ff0000"), true, true, true, false, "eye"},
        {entry("#ff0000", "#00ff00"), true, true, true, true, "eye"},
        {entry("#ff0000", "#FF0000"), true, true, true, false, "eye"}, // case only: not remapped
        {entry("#ff0000", std::nullopt, true), false, false, true, false, "eye.slash"},
    };
    for (const Case& c : cases) {
        const auto actions = rowActions(c.entry, c.hovered);
        EXPECT_EQ(actions[0].visible, c.pick);
        EXPECT_EQ(actions[1].visible, c.eye);
        EXPECT_EQ(actions[2].visible, c.reset);
        EXPECT_EQ(actions[1].symbol, QString::fromLatin1(c.eyeSymbol));
        // Only a hidden entry gives the eye a tint of its own; otherwise the optional stays empty.
        EXPECT_EQ(actions[1].tint.has_value(), c.entry.hidden);
    }
}

TEST(InspectorLogic, TargetCommitTrimsAndATypoNeverClearsAMapping)
{
    // Spaces and tabs at both ends go, but the letter case is kept.
    EXPECT_EQ(committedTarget(QStringLiteral("  #FF8800\t ")), QStringLiteral("#FF8800"));
    // Blanks alone become nullopt, the same value an empty field gives, and that value means
    // "clear the mapping".
    EXPECT_EQ(committedTarget(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(committedTarget(QString()), std::nullopt);
    struct Case {
        std::optional<QString> current;
        // This is the text after committedTarget, so nullopt stands for an emptied field.
        std::optional<QString> typed;
        bool refused;
    };
    // A commit is refused only when a mapping exists and the text is not a hex colour. Even the
    // CSS name "blue" is turned away, so it cannot replace #00ff00.
    const Case cases[] = {
        {QStringLiteral("#00ff00"), QStringLiteral("#00ff0g"), true},  // typo keeps the mapping
        {QStringLiteral("#00ff00"), QStringLiteral("blue"), true},
        {QStringLiteral("#00ff00"), std::nullopt, false},              // emptying clears on purpose
        {QStringLiteral("#00ff00"), QStringLiteral("#0000ff"), false},
        {std::nullopt, QStringLiteral("#00ff0g"), false},              // nothing to keep: the model ignores it
    };
    for (const Case& c : cases)
        EXPECT_EQ(commitRefused(entry("#ff0000", c.current), c.typed), c.refused) << c.typed.value_or("none").toStdString();
}

TEST(InspectorLogic, RowDecorationByState)
{
    // Highlight wins over hover when both apply.
    EXPECT_EQ(rowBackground(true, true), RowEmphasis::highlighted);
    EXPECT_EQ(rowBackground(false, true), RowEmphasis::hovered);
    EXPECT_EQ(rowBackground(false, false), RowEmphasis::none);
    // Highlight also wins over the remapped border. A target that differs from its source only in
    // letter case counts as no remapping and gets no border.
    EXPECT_EQ(rowBorder(true, entry("#ff0000", "#00ff00")), RowEmphasis::highlighted);
    EXPECT_EQ(rowBorder(false, entry("#ff0000", "#00ff00")), RowEmphasis::remapped);
    EXPECT_EQ(rowBorder(false, entry("#ff0000", "#FF0000")), RowEmphasis::none);
}

// A swatch as light as a light panel (or as dark as a dark one) keeps a visible edge: its
// outline, laid over the panel, stands apart from both the panel and the swatch.
TEST(InspectorLogic, ASwatchKeepsItsEdgeOnAPanelOfItsOwnLightness)
{
    // Plain alpha blending: line × a + below × (1 − a) for each channel. A black line at alpha
    // 0.25 over white, for example, leaves 0.75 in every channel.
    auto over = [](const QColor& line, const QColor& below) {
        const double a = line.alphaF();
        return QColor::fromRgbF(float(line.redF() * a + below.redF() * (1 - a)),
                                float(line.greenF() * a + below.greenF() * (1 - a)),
                                float(line.blueF() * a + below.blueF() * (1 - a)));
    };
    struct Case {
        const char* what;
        QColor panel;
        QColor swatch;
    } cases[] = {
        {"white on the light panel", QColor(0xec, 0xec, 0xec), Qt::white},
        {"near white on the light panel", QColor(0xf6, 0xf6, 0xf6), QColor(0xfa, 0xfa, 0xfa)},
        {"black on the dark panel", QColor(0x1e, 0x1e, 0x1e), Qt::black},
        {"near black on the dark panel", QColor(0x24, 0x24, 0x26), QColor(0x20, 0x20, 0x20)},
    };
    for (const Case& c : cases) {
        // Only the Window role changes from case to case; the other roles keep the default
        // palette's colours.
        QPalette palette;
        palette.setColor(QPalette::Window, c.panel);
        // The outline is translucent, so what the eye sees depends on what lies under it. It is
        // blended over the swatch first, and that result is compared with the swatch and with the
        // panel.
        const QColor edge = over(InspectorLogic::swatchOutline(palette), c.swatch);
        // Lightness runs from 0 to 255. For white on #ececec the swatch is 255 and the panel 236,
        // so the edge must be at most 231 by this check and at most 216 by the next.
        EXPECT_GE(std::abs(edge.lightness() - c.swatch.lightness()), 24) << c.what;
        EXPECT_GE(std::abs(edge.lightness() - c.panel.lightness()), 20) << c.what;
    }
}
