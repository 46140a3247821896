/*
 * Pins down the colour arithmetic of ColorMath with known values and edge cases: hex text to RGB
 * and back, contrast and its WCAG levels, hue, inversion and greying, Lab distance, and the
 * grouping and nearest-colour searches. Most tests start from parseHex and dereference its result
 * directly, so they rely on the parsing test at the top holding. The grouping and nearest tests
 * work on colour text, and their results keep the spelling of the input rather than a normalised
 * form.
 */
#include "document/color_math.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace norv;
using namespace norv::ColorMath;

namespace {

// The # is optional and 3, 4, 6 or 8 digits are accepted, a fourth or the last two of eight being
// dropped as alpha. Trimming takes spaces and tabs but no newline, and a space after the # refuses
// the text.
TEST(ColorMathParseHex, AcceptsTheHexForms)
{
    // Written as the byte over 255, since the results are compared with == and not within a
    // tolerance.
    const RGB aabbcc{0xaa / 255.0, 0xbb / 255.0, 0xcc / 255.0};
    struct Case {
        const char* input;
        std::optional<RGB> expected;
    };
    const Case cases[] = {
        {" #ABC\t", aabbcc},
        {"abc", aabbcc},
        {"#abcd", aabbcc},
        {"#aabbccdd", aabbcc},
        {"AABBCC", aabbcc},
        {"\u00a0#abc\u3000", aabbcc}, // Unicode space separators are trimmed too
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##abc", std::nullopt},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#123456789", std::nullopt},
        {"# abc", std::nullopt},
        {"#ggg", std::nullopt},
        {"#abc\n", std::nullopt},
        {"-abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseHex(c.input), c.expected) << "[" << c.input << "]";
    EXPECT_EQ(*parseHex("#000000"), (RGB{0, 0, 0}));
    EXPECT_EQ(*parseHex("#ffffff"), (RGB{1, 1, 1}));
}

TEST(ColorMathToHex, RoundsHalfAwayAndClamps)
{
    // 0.5 is 127.5 of 255 and rounds up to 128 (80); -0.1 and 1.2 are clamped to 00 and ff.
    EXPECT_EQ(toHex({0.5, -0.1, 1.2}), "#8000ff");
    EXPECT_EQ(toHex(*parseHex("#A1B2C3")), "#a1b2c3");
    // Every byte value must survive the trip to text and back, so writing out a parsed colour
    // never shifts it.
    for (int v = 0; v < 256; ++v) {
        RGB c{v / 255.0, v / 255.0, v / 255.0};
        EXPECT_EQ(*parseHex(toHex(c)), c) << v;
    }
}

TEST(ColorMathContrast, RatiosAndLevels)
{
    RGB white = *parseHex("#fff"), black = *parseHex("#000");
    // With luminances 1 and 0 the ratio is 1.05 / 0.05 = 21, the largest possible; the order of
    // the two colours does not matter.
    EXPECT_DOUBLE_EQ(contrastRatio(white, black), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(black, white), 21);
    RGB mid = *parseHex("#777777");
    EXPECT_DOUBLE_EQ(contrastRatio(mid, mid), 1);
    EXPECT_DOUBLE_EQ(luminance(white), 1);
    EXPECT_DOUBLE_EQ(luminance(black), 0);
    // #777 on white is the classic 4.48: just short of AA.
    EXPECT_NEAR(contrastRatio(mid, white), 4.48, 0.01);
    EXPECT_EQ(wcagLevel(contrastRatio(mid, white)), WCAGLevel::aaLarge);

    struct Case {
        double ratio;
        WCAGLevel level;
    };
    // Each limit belongs to the higher level: 7 is already AAA, while 6.999 falls to AA.
    for (Case c : {Case{21, WCAGLevel::aaa}, Case{7, WCAGLevel::aaa}, Case{6.999, WCAGLevel::aa},
                   Case{4.5, WCAGLevel::aa}, Case{4.499, WCAGLevel::aaLarge},
                   Case{3, WCAGLevel::aaLarge}, Case{2.999, WCAGLevel::fail}, Case{1, WCAGLevel::fail}})
        EXPECT_EQ(wcagLevel(c.ratio), c.level) << c.ratio;
}

TEST(ColorMathContrast, LevelLabelsAndThresholds)
{
    struct Case {
        WCAGLevel level;
        const char* label;
        double threshold;
    };
    for (Case c : {Case{WCAGLevel::fail, "Fail", 0}, Case{WCAGLevel::aaLarge, "AA Large", 3},
                   Case{WCAGLevel::aa, "AA", 4.5}, Case{WCAGLevel::aaa, "AAA", 7}}) {
        EXPECT_EQ(rawValue(c.level), c.label);
        EXPECT_EQ(threshold(c.level), c.threshold);
        // The label must lead back to its level, so changing a label also changes what can be read
        // back.
        EXPECT_EQ(wcagLevelFromRawValue(c.label), c.level);
    }
    // Labels match exactly, case included; anything else gives nothing rather than Fail.
    EXPECT_EQ(wcagLevelFromRawValue("aa"), std::nullopt);
    EXPECT_EQ(wcagLevelFromRawValue("AA large"), std::nullopt);
    EXPECT_EQ(wcagLevelFromRawValue(""), std::nullopt);
}

TEST(ColorMathHue, KnownHues)
{
    struct Case {
        const char* hex;
        double hue;
    };
    // Greys have no hue and report 0, the same as red, so a 0 alone does not tell them apart. For
    // #ff8000 the hue is 60 × 128 / 255, about 30.12.
    for (Case c : {Case{"#808080", 0}, Case{"#000", 0}, Case{"#fff", 0}, Case{"#f00", 0},
                   Case{"#0f0", 120}, Case{"#00f", 240}, Case{"#f0f", 300}, Case{"#ff0", 60},
                   Case{"#0ff", 180}, Case{"#ff8000", 30.117647058823529}})
        EXPECT_NEAR(hue(*parseHex(c.hex)), c.hue, 1e-9) << c.hex;
}

TEST(ColorMathTransforms, InvertAndDesaturate)
{
    // Each channel becomes 1 minus itself: ff to 00, 80 (128) to 7f (127), 00 to ff.
    EXPECT_EQ(toHex(invert(*parseHex("#ff8000"))), "#007fff");
    EXPECT_EQ(toHex(invert(*parseHex("#000"))), "#ffffff");
    RGB grey = desaturate(*parseHex("#ff0000"));
    // Red alone contributes just its weight of 0.2126, and that sum goes into all three channels.
    EXPECT_DOUBLE_EQ(grey.r, 0.2126);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Encoded channels, no linearisation: pure green gives 0.7152 (b6), not its luminance.
    EXPECT_EQ(toHex(desaturate(*parseHex("#00ff00"))), "#b6b6b6");
}

TEST(ColorMathLab, WhiteBlackAndDistance)
{
    Lab white = toLab(*parseHex("#fff"));
    EXPECT_NEAR(white.L, 100, 1e-3);
    EXPECT_NEAR(white.a, 0, 1e-2);
    EXPECT_NEAR(white.b, 0, 1e-2);
    Lab black = toLab(*parseHex("#000"));
    EXPECT_NEAR(black.L, 0, 1e-9);
    // White and black differ almost only in L, so their distance is its whole span of 100.
    EXPECT_NEAR(deltaE(white, black), 100, 1e-2);
    EXPECT_EQ(deltaE(white, white), 0);
    // sRGB red in Lab (D65) is about (53.24, 80.09, 67.20).
    Lab red = toLab(*parseHex("#f00"));
    EXPECT_NEAR(red.L, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
    EXPECT_DOUBLE_EQ(deltaE(red, black), deltaE(black, red));
}

TEST(ColorMathCluster, GroupsAroundFoundersWithoutChaining)
{
    // Three greys a step apart: B is within 3 of A, C within 3 of B but not of A.
    std::vector<std::string> abc{"#808080", "#838383", "#868686"};
    double ab = deltaE(toLab(*parseHex(abc[0])), toLab(*parseHex(abc[1])));
    double ac = deltaE(toLab(*parseHex(abc[0])), toLab(*parseHex(abc[2])));
    // These two checks guard the set-up: the distance from A to B, used below as the threshold,
    // has to be too short to reach from A to C.
    ASSERT_LT(ab, 1.5);
    ASSERT_GT(ac, 1.5);
    auto groups = clusterByDeltaE(abc, ab);
    EXPECT_EQ(groups.at("#808080"), "#808080");
    EXPECT_EQ(groups.at("#838383"), "#808080"); // inclusive threshold
    // C is compared with founders only. B joined A and founded nothing, so C starts a group of its
    // own.
    EXPECT_EQ(groups.at("#868686"), "#868686");

    auto exact = clusterByDeltaE({"#ff0000", "#FF0000", "#fe0000", "url(#g)", "#ff0000"}, 0);
    // Five inputs but four keys: the map is keyed by the exact text, so the repeated #ff0000
    // counts once while #FF0000 keeps its own entry. Text that is not a colour maps to itself.
    EXPECT_EQ(exact.size(), 4u);
    EXPECT_EQ(exact.at("#ff0000"), "#ff0000");
    EXPECT_EQ(exact.at("#FF0000"), "#ff0000"); // same colour, the founder's text
    EXPECT_EQ(exact.at("#fe0000"), "#fe0000");
    EXPECT_EQ(exact.at("url(#g)"), "url(#g)");

    EXPECT_TRUE(clusterByDeltaE({}, 10).empty());

    // Founding order decides: the first founder within reach wins even if a later one
    // is nearer.
    // L*: #000 0, #181818 8.2, #141414 6.3.
    auto order = clusterByDeltaE({"#000000", "#181818", "#141414"}, 7);
    EXPECT_EQ(order.at("#181818"), "#181818");
    // #141414 is about 1.9 from #181818 but also 6.3 from #000000, which is within 7 and was
    // founded first.
    EXPECT_EQ(order.at("#141414"), "#000000");
}

TEST(ColorMathNearest, PicksClosestEarliestOnTie)
{
    // In Lab #f11 (4.3) is nearer to red than #e00 (6.4).
    EXPECT_EQ(nearest("#f00", {"#00f", "#e00", "#f11"}), "#f11");
    EXPECT_EQ(nearest("#123456", {"#abcdef", "#123457", "#123457"}), "#123457");
    // Both candidates are equally far, so the first wins, and it is returned as spelled.
    EXPECT_EQ(nearest("#000", {"#FFFFFF", "#ffffff"}), "#FFFFFF");
    // Candidates that do not parse are passed over; when none is left, or the colour sought does
    // not parse itself, there is no result.
    EXPECT_EQ(nearest("#000", {"bogus", "#fff"}), "#fff");
    EXPECT_EQ(nearest("#000", {"bogus", "url(#g)"}), std::nullopt);
    EXPECT_EQ(nearest("#000", {}), std::nullopt);
    EXPECT_EQ(nearest("bogus", {"#000"}), std::nullopt);
}

} // namespace
