// The web page adds up relative path data in single precision, and strokes a closing hair
// where the point before a close misses its subpath's start there. Rounded path data keeps
// that point where the page finds the source's: on the start, or the same hair off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "document/path_rounding.h"

namespace norv {
namespace {

struct CloseCase {
    const char* name;
    const char* d;
    int precision;
};

// Subpaths of generated editor documents (each shrunk to its close) whose rounded steps the
// page summed to another end than the source's.
const CloseCase kCloses[] = {
    {"meets: the rounded steps stopped a step short (seed 2, document 215)",
     "m40.004212 18.20136c-4.416946 1.058475-13.250837 3.175425-17.667783 4.2339-82.7491e-2-3.12416-2.482474-9.37248-3.309965-12.49664 5.100083 40.1865e-2 15.300248 1.205595 20.400331 1.60746 14.4354e-2 1.66382.433063 4.99146.577417 6.65528z",
     5},
    {"a hair: the rounded steps met the start (seed 2, document 215)",
     "m47.860029 39.350899c-.788813 2.487879-2.366439 7.463636-3.155251 9.951514c-2.277667.634991-6.833002 1.904972-9.11067 2.539963-2.985334-2.313642-8.956002-6.940926-11.941336-9.254568c-15.7201e-2-2.364971-.471604-7.094914-.628806-9.459885 2.948222-1.661106 8.844667-4.983319 11.792889-6.644425 3.260794 3.21685 9.782381 9.650551 13.043175 12.867402z",
     5},
    {"meets: the start's digits more than its precision (seed 2, document 256)",
     "m 10.6289 11.778714 c -0.820185 0.702893 -2.460555 2.108679 -3.280741 2.811572 -1.594247 -0.468107 -4.782741 -1.404321 -6.376987 -1.872427 0.250507 -1.421931 0.75152 -4.265793 1.002027 -5.687725 0.32106 -0.180029 0.963179 -0.540088 1.284239 -0.720117 c 1.678449 0.374112 5.035347 1.122336 6.713796 1.496448 c 0.164416 0.993062 0.493249 2.979187 0.657665 3.972249z",
     4},
    {"meets: the source's own hair exactly a hundredth of a rounding step (seed 8512, document 701)",
     "m 1048.819662,-0.696392 l -0.616043,3.927552 -6.721261,1.271642 0.482756,-8.699238 6.854548,3.500045z", 4},
};

class PathClose : public testing::TestWithParam<CloseCase> {};

TEST_P(PathClose, ThePageFindsTheEndWhereItFindsTheSources)
{
    const CloseCase& c = GetParam();
    const std::string rounded = roundPathData(c.d, c.precision);
    EXPECT_EQ(pageCloseGaps(rounded), pageCloseGaps(c.d)) << rounded;
}

INSTANTIATE_TEST_SUITE_P(Found, PathClose, testing::ValuesIn(kCloses),
                         [](const auto& info) { return std::to_string(info.index); });

// A polygon's start and five relative steps of six decimals as editors write them in a layer
// moved near y = 1036: `before` is a printf format given the start's x and y, `between`
// what comes after it. The steps' sums, in millionths, go to `sumX` and `sumY`.
std::string farSteps(std::mt19937& random, const char* before, const char* between, long& sumX, long& sumY)
{
    std::uniform_int_distribution<long> step(-4000000, 4000000);
    char number[160];
    std::snprintf(number, sizeof number, before, 2 + (step(random) + 4000000) / 1e6, 1036.3622 + step(random) / 1e7);
    std::string d = number;
    d += between;
    sumX = 0, sumY = 0;
    for (int k = 0; k < 5; ++k) {
        const long x = step(random), y = step(random);
        sumX += x, sumY += y;
        std::snprintf(number, sizeof number, " %.6f,%.6f", x / 1e6, y / 1e6);
        d += number;
    }
    return d;
}

// Closed polygons as editors write them: relative steps of six decimals in a layer moved
// near y = 1036, returning exactly to the start in decimal, rounded at 3 decimals. Every
// close the page reads as meeting its start meets it after rounding too (where the page
// reads the source a hair off, that hair is kept only where renderers that add up in double
// still find the end on the start). Filled only, the text is what plain rounding writes.
TEST(PathClose, RelativePolygonsFarFromTheOrigin)
{
    std::mt19937 random(67);
    int meeting = 0, missedBefore = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        long sumX = 0, sumY = 0;
        std::string d = farSteps(random, "m %.6f,%.6f", "", sumX, sumY);
        char number[64];
        std::snprintf(number, sizeof number, " %.6f,%.6f z", -sumX / 1e6, -sumY / 1e6);
        d += number;
        const auto source = pageCloseGaps(d);
        ASSERT_EQ(source.size(), 1u);
        if (source[0] != std::array<double, 2>{0, 0})
            continue;
        ++meeting;
        const std::string rounded = roundPathData(d, 3);
        EXPECT_EQ(pageCloseGaps(rounded), source) << d << "\n" << rounded;
        const std::optional<std::string> filled = roundedPathData(d, 3, 0, false);
        ASSERT_TRUE(filled);
        const bool missed = pageCloseGaps(*filled) != source;
        missedBefore += missed;
        EXPECT_EQ(*filled != rounded, missed) << d << "\n" << rounded << "\n" << *filled;
    }
    // The sample holds both kinds: closes plain rounding keeps and closes it opens.
    EXPECT_GT(meeting, 200);
    EXPECT_GT(missedBefore, 50);
    EXPECT_LT(missedBefore, meeting);
}

// The forms a closed subpath far from the origin ends in: a line back to its start, an arc,
// or a second subpath whose relative "m" starts it from the first one's start (itself a sum
// the page makes in single precision). Sources returning exactly to the start in decimal,
// whether the page reads them on it or a hair off (1.2e-4 near y = 1036): the page finds each
// rounded close where it finds the source's, and renderers that add up in double find it on
// the start.
struct ClosingForm {
    const char* name;
    const char* before; // printf format of what comes before the polygon, given x, y
    const char* last;   // printf format of the last segment, given its step
};

const ClosingForm kClosingForms[] = {
    {"line", "m %.6f,%.6f", " %.6f,%.6f z"},
    {"arc", "m %.6f,%.6f", " a 3,3 0 0 1 %.6f,%.6f z"},
    {"curve", "m %.6f,%.6f", " c 0.5,0.5 %.6f,%.6f %.6f,%.6f z"},
    {"relative move after a close", "m %.6f,%.6f 0.7,-0.3 -0.2,1.1 z m 0.123456,-0.654321", " %.6f,%.6f z"},
};

class ClosingForms : public testing::TestWithParam<ClosingForm> {};

TEST_P(ClosingForms, ThePageAndDoublePrecisionBothFindTheSourcesEnd)
{
    const ClosingForm& form = GetParam();
    std::mt19937 random(67);
    int judged = 0, hairs = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        long sumX = 0, sumY = 0;
        std::string d = farSteps(random, form.before, " l", sumX, sumY);
        char number[160];
        const double lastX = -sumX / 1e6, lastY = -sumY / 1e6;
        if (std::string(form.name) == "curve")
            std::snprintf(number, sizeof number, form.last, lastX / 2, lastY / 3, lastX, lastY);
        else
            std::snprintf(number, sizeof number, form.last, lastX, lastY);
        d += number;
        const std::string rounded = roundPathData(d, 3);
        const auto source = pageCloseGaps(d), page = pageCloseGaps(rounded), exact = closeGaps(rounded);
        ASSERT_EQ(page.size(), source.size());
        const std::size_t c = source.size() - 1;
        ++judged;
        hairs += std::max(std::fabs(source[c][0]), std::fabs(source[c][1])) > 1e-5;
        // Within a hundredth of a rounding step: hairs the page leaves out or strokes unseen.
        EXPECT_LT(std::max(std::fabs(page[c][0] - source[c][0]), std::fabs(page[c][1] - source[c][1])), 1e-5)
            << d << "\n" << rounded;
        EXPECT_LT(std::max(std::fabs(exact[c][0]), std::fabs(exact[c][1])), 2e-6) << d << "\n" << rounded;
    }
    // The sample holds sources the page reads on their start and a hair off.
    EXPECT_GT(hairs, 20);
    EXPECT_LT(hairs, judged - 200);
}

INSTANTIATE_TEST_SUITE_P(PathClose, ClosingForms, testing::ValuesIn(kClosingForms), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
} // namespace norv
