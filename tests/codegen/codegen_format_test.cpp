/*
 * Pins the exact text that number and colour formatting puts into generated code, including under
 * a locale with a decimal comma; the Android and Compose literals accept short hex, while
 * rgbDoubles takes six digits or gives nothing.
 */
#include "codegen/codegen_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace norv {
namespace {

TEST(CodegenFormat, NumberTable)
{
    // Minus zero counts as whole and loses its sign, but -0.0004 is not whole, so it rounds to
    // three decimals and keeps it. 1e20 exceeds the 64-bit integer range and must still print in
    // full.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {2.0, "2"},          {-3.0, "-3"},        {-0.0, "0"},         {0.0, "0"},
        {12.0, "12"},        {12.5, "12.500"},    {0.5, "0.500"},      {1.23456, "1.235"},
        {0.0004, "0.000"},   {-0.0004, "-0.000"}, {-1.5, "-1.500"},    {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},           {-9223372036854775808.0, "-9223372036854775808"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodegenFormat::number(c.value), c.text) << c.value;
    EXPECT_EQ(CodegenFormat::number(std::nan("")), "nan");
}

TEST(CodegenFormat, CommaLocaleDoesNotReachTheText)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The next setlocale call may overwrite the returned string, so it is copied before the
    // switch.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    // EXPECT rather than ASSERT, since a failure must not return before the locale is restored.
    EXPECT_EQ(CodegenFormat::number(0.5), "0.500");
    EXPECT_EQ(CodegenColors::swiftColorLiteral("#ff8000"), "Color(red: 1.0000, green: 0.5020, blue: 0.0000)");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CodegenColors, Literals)
{
    EXPECT_EQ(CodegenColors::androidColorLiteral("#1d1d1f"), "#1D1D1F");
    EXPECT_EQ(CodegenColors::androidColorLiteral("1d1d1f"), "#1D1D1F");
    EXPECT_EQ(CodegenColors::androidColorLiteral(""), "#");
    EXPECT_EQ(CodegenColors::composeColorLiteral("#1d1d1f"), "Color(0xFF1D1D1F)");
    EXPECT_EQ(CodegenColors::composeColorLiteral("abc"), "Color(0xFFABC)");
    EXPECT_EQ(CodegenColors::swiftColorLiteral("#ff8000"), "Color(red: 1.0000, green: 0.5020, blue: 0.0000)");
    // Three-digit hex is not expanded, so even white falls back to black.
    EXPECT_EQ(CodegenColors::swiftColorLiteral("#fff"), "Color.black");
}

TEST(CodegenColors, RgbDoubles)
{
    for (const char* white : {"ffffff", "#ffffff", "#FFFFFF"}) {
        auto rgb = CodegenColors::rgbDoubles(white);
        ASSERT_TRUE(rgb) << white;
        EXPECT_EQ(*rgb, (std::array<double, 3>{1.0, 1.0, 1.0}));
    }
    auto orange = CodegenColors::rgbDoubles("#ff8000");
    ASSERT_TRUE(orange);
    EXPECT_DOUBLE_EQ((*orange)[1], 128 / 255.0);
    // At most one leading # and exactly six hex digits; signs fail too, though strtol would read
    // +f as 15.
    for (const char* bad : {"#fff", "zzzzzz", "#ff80g0", "##ff8000", "#ff800", "#ff80000", "+f+f+f", "-f-f-f", ""})
        EXPECT_FALSE(CodegenColors::rgbDoubles(bad)) << bad;
}

} // namespace
} // namespace norv
