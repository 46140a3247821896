/*
 * Runs CanonHex::canonical over tables of colour text and compares each result, a lower-case
 * #rrggbb string or nothing, with the expected one. The three instantiations feed their cases to
 * one parameterised test, while two plain tests walk the name table and repeat some parsing under
 * a comma-decimal locale. The locale belongs to the whole process, so that test puts it back at
 * its end.
 */
#include "document/canon_hex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <set>
#include <string>

using namespace norv;

namespace {

struct Case {
    const char* input;
    std::optional<std::string> expected;
};

class CanonicalColour : public testing::TestWithParam<Case> {};

TEST_P(CanonicalColour, ReducesToOneForm)
{
    const Case& c = GetParam();
    EXPECT_EQ(CanonHex::canonical(c.input), c.expected) << "input: [" << c.input << "]";
}

const std::optional<std::string> none = std::nullopt;

// Three digits are doubled and eight lose their last two, while four are refused. Spaces and tabs
// at the ends are trimmed, a newline is not.
INSTANTIATE_TEST_SUITE_P(
    HexForms, CanonicalColour,
    testing::Values(Case{"#ABC", "#aabbcc"}, Case{"  #FFF\t", "#ffffff"},
                    Case{"#a1b2c3d4", "#a1b2c3"}, Case{"#A1B2C3", "#a1b2c3"},
                    Case{"#ffff", none}, Case{"#fffff", none}, Case{"#fffffff", none},
                    Case{"#ggg", none}, Case{"#", none}, Case{"#fff\n", none},
                    Case{"#ff 0000", none}, Case{"ff0000", none}));

INSTANTIATE_TEST_SUITE_P(
    NamesAndKeywords, CanonicalColour,
    testing::Values(Case{"RED", "#ff0000"}, Case{"grey", "#808080"}, Case{"gray", "#808080"},
                    Case{"aqua", "#00ffff"}, Case{"cyan", "#00ffff"}, Case{" Navy ", "#000080"},
                    Case{"rebeccapurple", none}, Case{"inherit", none}, Case{"none", none},
                    Case{"None", none}, Case{"transparent", none}, Case{"currentColor", none},
                    Case{"url(#grad)", none}, Case{"URL(#grad)", none}, Case{"", none},
                    Case{"   ", none}, Case{"hsl(0,100%,50%)", none}));

// Plain numbers are cut to whole ones (127.9 gives 7f) but percentages are rounded (10% is 25.5,
// giving 1a), and both are clamped to 0...255. Empty pieces between commas are skipped and
// unreadable ones count as 0, yet fewer than three pieces refuse the colour; a tab does not
// separate, so the last case has one piece.
INSTANTIATE_TEST_SUITE_P(
    FunctionalRGB, CanonicalColour,
    testing::Values(Case{"rgb(255, 0, 0)", "#ff0000"}, Case{"rgb(255 0 0)", "#ff0000"},
                    Case{"rgba(255,0,0,0.5)", "#ff0000"}, Case{"rgba(0,0,0,0)", "#000000"},
                    Case{"RGB(255,0,0)", "#ff0000"},
                    // 50 * 2.55 is just under 127.5 in double precision.
                    Case{"rgb(100%, 50%, 0%)", "#ff7f00"}, Case{"rgb(10%,0%,0%)", "#1a0000"},
                    Case{"rgb(255 128 0 / 50%)", "#ff8000"},
                    Case{"rgb(300,-5,127.9)", "#ff007f"}, Case{"rgb(-0.5,0,0)", "#000000"},
                    Case{"rgb(1,2)", none}, Case{"rgb", none}, Case{"rgb(", none},
                    Case{"rgb)1,2,3(", none}, Case{"rgb(a,b,c)", "#000000"},
                    Case{"rgb(inf, nan, 1e300)", "#ff00ff"}, Case{"rgb(-inf,0,0)", "#000000"},
                    Case{"rgb(1e400,0,0)", "#ff0000"}, Case{"rgb(0x10,0,0)", "#100000"},
                    Case{"rgb(,,1,,2,,3)", "#010203"}, Case{"rgbfoo(1,2,3) trailing", "#010203"},
                    Case{"rgb(255\t0\t0)", none}));

TEST(CanonHex, NamedTableHasExactlyTheTwentyTwoNames)
{
    // A set, so a name listed twice would count once.
    std::set<std::string_view> names;
    for (const auto& [name, hex] : CanonHex::namedColors()) {
        names.insert(name);
        EXPECT_EQ(CanonHex::canonical(name), std::string(hex));
        EXPECT_EQ(hex.size(), 7u);
    }
    EXPECT_EQ(names.size(), 22u);
}

TEST(CanonHex, IgnoresCommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that old points to.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    // 12.5% of 255 is 31.875, rounded to 32 (20); 127.9 is cut to 127 (7f) and 0.5 to 0.
    EXPECT_EQ(CanonHex::canonical("rgb(12.5%, 127.9, 0.5)"), "#207f00");
    // The comma splits: 12, 5% (12.75 rounds to 13) and 0.
    EXPECT_EQ(CanonHex::canonical("rgb(12,5%, 0, 0)"), "#0c0d00");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
