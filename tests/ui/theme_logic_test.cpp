// The theme sheet's rules: the trimmed name, when saving is enabled, swatches and counts.
#include <gtest/gtest.h>

#include "ui/themes/theme_logic.h"

using namespace norv::ThemeLogic;

// Checks the theme sheet's rules as plain functions, without a sheet or model: one table runs each
// name through both saveEnabled and trimmedName, and a second test covers the swatch limit, the
// count text and the colour parsing.
TEST(ThemeLogic, SaveIsEnabledByATrimmedNameAndAMappedColour)
{
    struct Case {
        QString name;
        int mapped;
        bool enabled;
        QString saved;
    };
    const Case cases[] = {
        {QStringLiteral("Night"), 1, true, QStringLiteral("Night")},
        {QStringLiteral("  \tNight \t"), 2, true, QStringLiteral("Night")},
        {QStringLiteral("\u00a0Night\u2003"), 1, true, QStringLiteral("Night")}, // Unicode space separators
        {QStringLiteral("   "), 3, false, QString()},
        {QString(), 3, false, QString()},
        {QStringLiteral("Night"), 0, false, QStringLiteral("Night")},
        {QStringLiteral("\nNight\n"), 1, true, QStringLiteral("\nNight\n")}, // line breaks stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saveEnabled(c.name, c.mapped), c.enabled) << c.name.toStdString();
        EXPECT_EQ(trimmedName(c.name), c.saved) << c.name.toStdString();
    }
}

TEST(ThemeLogic, RowsShowEightSwatchesAndCountAll)
{
    QStringList twelve;
    // Each step gives a distinct grey, its level written as two hex digits three times: 1 becomes
    // 10 and #101010, 11 becomes b0 and #b0b0b0.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("#%1%1%1").arg(i * 16, 2, 16, QLatin1Char('0'));
    EXPECT_EQ(shownSwatches(twelve).size(), 8);
    EXPECT_EQ(shownSwatches(twelve).first(), twelve.first());
    EXPECT_EQ(shownSwatches({QStringLiteral("#fff")}).size(), 1);
    EXPECT_EQ(colorCountText(12), QStringLiteral("12 colors"));
    // QColor itself knows the name teal, yet a swatch shows grey for it.
    EXPECT_EQ(swatchColor(QStringLiteral("teal")), QColor(Qt::gray));
    EXPECT_EQ(swatchColor(QStringLiteral("#ff0000")), QColor(255, 0, 0));
}
