// Strokes as geometry: dash patterns read and applied along outlines, and the area a stroke
// covers as polygons. The outlines are drawn by an independent renderer (librsvg)
// beside the stroke they stand for.
#include "geometry/dash_pattern.h"
#include "geometry/path_segments.h"
#include "geometry/stroke_outline.h"

#include "render_compare.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace norv {
namespace {

std::string pathText(const std::vector<PathCommand>& commands)
{
    return PathSerializer::serialize(commands);
}

TEST(DashPattern, ParsesWhatSVGDraws)
{
    const struct {
        const char* text;
        std::optional<std::vector<double>> lengths;
    } cases[] = {
        {"4 2", std::vector<double>{4, 2}},
        {"4,2", std::vector<double>{4, 2}},
        {" 1 ,2  3 ", std::vector<double>{1, 2, 3, 1, 2, 3}}, // an odd count repeats
        {"5", std::vector<double>{5, 5}},
        {"0 3", std::vector<double>{0, 3}},
        {"0 0", std::nullopt}, // nothing to repeat: solid
        {"-1 2", std::nullopt}, // a negative length is an error: solid
        {"4px 2", std::nullopt}, // units are not lengths of the outline's own space
        {"50%", std::nullopt},
        {"", std::nullopt},
        {"inf 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashPattern::parse(c.text), c.lengths) << c.text;
}

TEST(DashPattern, ReadsAnOffsetInTheOutlinesOwnUnits)
{
    const struct {
        const char* text;
        std::optional<double> offset;
    } cases[] = {
        {"3", 3}, {" -2.5 ", -2.5}, {"1e1", 10}, {"0", 0},
        {"0px", 0}, {"0%", 0}, // nothing to move, whatever the unit
        {"2px", std::nullopt}, {"10%", std::nullopt}, {"1em", std::nullopt},
        {"", std::nullopt}, {"inf", std::nullopt}, {"2 3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashPattern::offset(c.text), c.offset) << c.text;
}

TEST(DashPattern, DashesFollowTheOutline)
{
    const struct {
        const char* path;
        std::vector<double> pattern;
        const char* dashes;
        double offset = 0;
    } cases[] = {
        {"M0 0H10", {3, 1}, "M0,0 L3,0 M4,0 L7,0 M8,0 L10,0"},
        // A dash goes round a corner as one subpath, so the corner keeps its join.
        {"M0 0H4V4", {6, 1}, "M0,0 L4,0 L4,2 M4,3 L4,4"},
        // Each subpath starts the pattern afresh; close adds the side back to the start.
        {"M0 0H5M0 2H5", {3, 3}, "M0,0 L3,0 M0,2 L3,2"},
        {"M0 0H4V4Z", {5, 100}, "M0,0 L4,0 L4,1"},
        // Dashes of no length are dots: their caps draw.
        {"M0 0H10", {0, 5}, "M0,0 L0,0 M5,0 L5,0 M10,0 L10,0"},
        // The offset is how far into the pattern the outline starts; it wraps around the
        // pattern's length either way, and starts afresh on each subpath.
        {"M0 0H10", {3, 1}, "M0,0 L2,0 M3,0 L6,0 M7,0 L10,0", 1},
        {"M0 0H10", {3, 1}, "M0,0 L2,0 M3,0 L6,0 M7,0 L10,0", 13},
        {"M0 0H10", {3, 1}, "M1,0 L4,0 M5,0 L8,0 M9,0 L10,0", -1},
        {"M0 0H10", {3, 1}, "M0,0 L2,0 M3,0 L6,0 M7,0 L10,0", -11},
        {"M0 0H10", {3, 1}, "M1,0 L4,0 M5,0 L8,0 M9,0 L10,0", 3}, // a whole dash in: the gap comes first
        {"M0 0H5M0 2H5", {3, 3}, "M0,0 L1,0 M4,0 L5,0 M0,2 L1,2 M4,2 L5,2", 2},
        {"M0 0H4V4H0Z", {5, 3}, "M2,0 L4,0 L4,3 M2,4 L0,4 L0,1", 6},
        {"M0 0H10", {0, 5}, "M3,0 L3,0 M8,0 L8,0", 2},
    };
    for (const auto& c : cases) {
        const auto out = DashPattern::dashed(PathParser::parse(c.path), c.pattern, c.offset, 1000);
        ASSERT_TRUE(out) << c.path;
        EXPECT_EQ(pathText(*out), c.dashes) << c.path << " offset " << c.offset;
    }
}

// A browser dashes a rectangle whose first dash starts at its start otherwise: the corner's
// join is drawn there though the last dash ends in a gap before it (that dash starts a hair
// back along the closing side), and a last dash running on into it stays apart from it.
TEST(DashPattern, ARectangleDashedFromItsStartKeepsItsFirstCornersJoin)
{
    const struct {
        const char* path;
        std::vector<double> pattern;
        double offset;
        bool rectangle;
        const char* firstDash;
    } cases[] = {
        {"M0 0H20V20H0Z", {6, 3}, 0, true, "M0,0.009 L0,0 L6,0 M"},
        {"M0 0H20V20H0Z", {6, 3}, 1, true, "M0,0.009 L0,0 L5,0 M"},
        {"M0 0V20H20V0Z", {6, 3}, 0, true, "M0.009,0 L0,0 L0,6 M"},
        {"M0 0H20V20H0Z", {6, 3}, 0, false, "M0,0 L6,0 M"},
        {"M0 0H20V20H0Z", {6, 3}, 7, true, "M2,0 L8,0 M"}, // starts in a gap
    };
    for (const auto& c : cases) {
        const auto out = DashPattern::dashed(PathParser::parse(c.path), c.pattern, c.offset, 1000, c.rectangle);
        ASSERT_TRUE(out) << c.path;
        EXPECT_EQ(pathText(*out).substr(0, std::string(c.firstDash).size()), c.firstDash)
            << c.path << " offset " << c.offset << ": " << pathText(*out);
    }
    // A last dash that runs on to the start is one dash with the first on any other outline;
    // on a rectangle the two stay apart, and the start's join is drawn as well when the
    // outline's length and the first dash's end in a dash of the pattern counted from its own
    // start (as a browser's dasher decides).
    const struct {
        std::vector<double> pattern;
        bool rectangle;
        const char* dashes;
    } runningOn[] = {
        {{1, 3, 8, 3}, false, "M4,0 L5,0 L5,5 L3,5 M0,5 L0,4 M0,1 L0,0 L1,0"},
        {{1, 3, 8, 3}, true, "M0,0.015 L0,0 L1,0 M4,0 L5,0 L5,5 L3,5 M0,5 L0,4 M0,1 L0,0"}, // 21 ends in the 8
        {{4, 2}, false, "M5,1 L5,5 M3,5 L0,5 L0,4 M0,2 L0,0 L4,0"},
        {{4, 2}, true, "M0,0 L4,0 M5,1 L5,5 M3,5 L0,5 L0,4 M0,2 L0,0"}, // 24 ends where the pattern starts
    };
    for (const auto& c : runningOn) {
        const auto out = DashPattern::dashed(PathParser::parse("M0 0H5V5H0Z"), c.pattern, 0, 1000, c.rectangle);
        ASSERT_TRUE(out);
        EXPECT_EQ(pathText(*out), c.dashes) << c.pattern.size() << " entries, rectangle " << c.rectangle;
    }
}

TEST(DashPattern, DashesOfACurveHaveThePatternsLengths)
{
    // A circle of radius 10 (four cubic arcs): dashes of 5 with gaps of 5 cover half of it,
    // each dash 5 long.
    const auto circle = PathParser::parse("M10 0A10 10 0 0 1 0 10A10 10 0 0 1 -10 0A10 10 0 0 1 0 -10A10 10 0 0 1 "
                                          "10 0Z");
    const auto out = DashPattern::dashed(circle, {5, 5}, 0, 1000);
    ASSERT_TRUE(out);
    std::vector<double> dashes;
    for (const auto& subpath : PathSegments::subpaths(*out)) {
        double length = 0;
        for (const auto& s : subpath.segments)
            length += PathSegments::LengthTable(s).length();
        dashes.push_back(length);
    }
    // 62.8 long: six whole dashes and the start of a seventh, which runs on into the first
    // round the closing point (as a browser draws a closed outline's dashes): one dash.
    ASSERT_EQ(dashes.size(), 6u);
    for (std::size_t i = 0; i + 1 < dashes.size(); ++i)
        EXPECT_NEAR(dashes[i], 5, 0.01) << i;
    EXPECT_NEAR(dashes.back(), 2 * std::numbers::pi * 10 - 60 + 5, 0.05);
}

// The length of a cubic curve from its start to parameter t, by Simpson's rule on pieces
// halved until the halves agree.
double curveLength(const PathSegments::Segment& c, double t)
{
    const auto speed = [&](double u) {
        const double v = 1 - u;
        return std::hypot(3 * (v * v * (c.c1.x - c.p0.x) + 2 * u * v * (c.c2.x - c.c1.x) + u * u * (c.p1.x - c.c2.x)),
                          3 * (v * v * (c.c1.y - c.p0.y) + 2 * u * v * (c.c2.y - c.c1.y) + u * u * (c.p1.y - c.c2.y)));
    };
    std::function<double(double, double, double, double, double, int)> simpson =
        [&](double a, double b, double fa, double fm, double fb, int depth) {
            const double m = (a + b) / 2, fl = speed((a + m) / 2), fr = speed((m + b) / 2);
            const double whole = (b - a) / 6 * (fa + 4 * fm + fb);
            const double halves = (m - a) / 6 * (fa + 4 * fl + fm) + (b - m) / 6 * (fm + 4 * fr + fb);
            if (depth >= 30 || std::abs(halves - whole) < 1e-12)
                return halves;
            return simpson(a, m, fa, fl, fm, depth + 1) + simpson(m, b, fm, fr, fb, depth + 1);
        };
    double total = 0;
    for (int k = 0; k < 64; ++k) {
        const double a = t * k / 64, b = t * (k + 1) / 64;
        total += simpson(a, b, speed(a), speed((a + b) / 2), speed(b), 0);
    }
    return total;
}

// The parameter at which the curve comes nearest to p.
double parameterOf(const PathSegments::Segment& c, PathSegments::Point p)
{
    const auto distance = [&](double t) {
        const auto q = c.at(t);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    constexpr int kSamples = 20000;
    int nearest = 0;
    for (int k = 1; k <= kSamples; ++k)
        if (distance(static_cast<double>(k) / kSamples) < distance(static_cast<double>(nearest) / kSamples))
            nearest = k;
    double lo = std::max(0, nearest - 1) / static_cast<double>(kSamples);
    double hi = std::min(kSamples, nearest + 1) / static_cast<double>(kSamples);
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (distance(m1) < distance(m2))
            hi = m2;
        else
            lo = m1;
    }
    return (lo + hi) / 2;
}

// Each dash of a curve starts and ends where the curve has run the pattern's lengths, to a
// millionth of a unit: on a quarter circle, a loop, a near cusp, a curve that doubles back
// and one whose parameter runs very unevenly along it.
TEST(DashPattern, DashesOfACurveEndWhereItHasRunThePatternsLengths)
{
    const char* const curves[] = {
        "M21 12C21 16.971 16.971 21 12 21", "M2 2C22 12 -8 12 12 2", "M2 2C12 12 2.5 12 12 2",
        "M2 2C12 2 12 2.2 2 2.2",           "M2 2C2 2 2 2 12 2",
    };
    const std::vector<double> pattern{0.7, 0.3};
    for (const char* d : curves) {
        const auto commands = PathParser::parse(d);
        const auto curve = PathSegments::subpaths(commands).at(0).segments.at(0);
        const double total = curveLength(curve, 1);
        const auto dashes = DashPattern::dashed(commands, pattern, 0, 100000);
        ASSERT_TRUE(dashes) << d;
        const auto pieces = PathSegments::subpaths(*dashes);
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(std::ceil(total))) << d;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const double start = curveLength(curve, parameterOf(curve, pieces[k].start));
            const double end = curveLength(curve, parameterOf(curve, pieces[k].segments.back().p1));
            EXPECT_NEAR(start, static_cast<double>(k), 1e-6) << d << " dash " << k;
            EXPECT_NEAR(end, std::min(k + 0.7, total), 1e-6) << d << " dash " << k;
        }
    }
}

// The dashes stroked solid, drawn beside the same outline stroked with the dash pattern and
// offset by an independent renderer.
TEST(DashPattern, DashesDrawWhereTheRendererDrawsThem)
{
    const struct {
        const char* path;
        const char* array;
        const char* offset;
    } cases[] = {
        {"M2 12H22", "4 2", "0"},
        {"M2 12H22", "4 2", "3"},
        {"M2 12H22", "4 2", "-2.5"},
        {"M2 12H22", "4 2", "21"}, // past the pattern's length: 21 is 3 into it
        {"M2 12H22", "5 1 2", "4"}, // an odd count doubles: the offset runs over all six
        {"M12 3A9 9 0 1 1 11.99 3", "6 3", "7"},
        // Closed subpaths, each starting the pattern afresh at its own start; round caps and
        // joins, so a dash across the start draws alike whether or not it joins.
        {"M4 4H20V20H4Z M8 8H16V16H8Z", "7 4", "9"},
        {"M4 4H20V20H4Z", "7 4", "-30"},
    };
    const auto svg = [](const std::string& body) {
        return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='64' height='64'>" + body + "</svg>";
    };
    for (const auto& c : cases) {
        const auto pattern = DashPattern::parse(c.array);
        const auto offset = DashPattern::offset(c.offset);
        ASSERT_TRUE(pattern && offset) << c.array << " " << c.offset;
        const auto dashes = DashPattern::dashed(PathParser::parse(c.path), *pattern, *offset, 10000);
        ASSERT_TRUE(dashes) << c.path;
        const std::string style = "fill='none' stroke='#000' stroke-width='1.5' stroke-linecap='round' "
                                  "stroke-linejoin='round'";
        const auto source = test::renderWithRsvg(
            svg("<path d='" + std::string(c.path) + "' " + style + " stroke-dasharray='" + c.array +
                "' stroke-dashoffset='" + c.offset + "'/>"),
            64);
        const auto drawn = test::renderWithRsvg(svg("<path d='" + pathText(*dashes) + "' " + style + "/>"), 64);
        ASSERT_TRUE(source && drawn) << c.path;
        EXPECT_LE(test::pixelsOff(*source, *drawn), 4u) << c.path << " dashes " << c.array << " offset " << c.offset;
    }
}

TEST(DashPattern, GivesUpPastItsCommandLimit)
{
    EXPECT_FALSE(DashPattern::dashed(PathParser::parse("M0 0H1000"), {0.01, 0.01}, 0, 10000));
    EXPECT_TRUE(DashPattern::dashed(PathParser::parse("M0 0H1000"), {1, 1}, 0, 10000));
    // Numbers near the largest a double holds: the curve's length overflows.
    for (const char* huge : {"M0 0C1e308 1e308 -1e308 -1e308 1e308 0", "M-1e308 0L1e308 0"})
        EXPECT_FALSE(DashPattern::dashed(PathParser::parse(huge), {1, 1}, 0, 10000)) << huge;
}

// The outline of each stroke filled, drawn beside the stroke itself: alike at 64 px, and at
// 256 px (beside the stroke drawn larger and shrunk, without librsvg's own flattening
// errors) alike and without a hairline where the outline's pieces meet.
TEST(StrokeOutline, FillsWhatTheStrokeDraws)
{
    const struct {
        const char* path;
        const char* style; // stroke-* attributes
        StrokeOutline::Style geometry;
    } cases[] = {
        {"M4 12H20", "stroke-width='4'", {4, LineCap::butt, LineJoin::miter, 4}},
        {"M4 12H20", "stroke-width='4' stroke-linecap='round'", {4, LineCap::round, LineJoin::miter, 4}},
        {"M4 12H20", "stroke-width='4' stroke-linecap='square'", {4, LineCap::square, LineJoin::miter, 4}},
        {"M4 20L12 4L20 20", "stroke-width='3'", {3, LineCap::butt, LineJoin::miter, 4}},
        {"M4 20L12 4L20 20", "stroke-width='3' stroke-miterlimit='1.5'", {3, LineCap::butt, LineJoin::miter, 1.5}},
        {"M4 20L12 4L20 20", "stroke-width='3' stroke-linejoin='round'", {3, LineCap::butt, LineJoin::round, 4}},
        {"M4 20L12 4L20 20", "stroke-width='3' stroke-linejoin='bevel'", {3, LineCap::butt, LineJoin::bevel, 4}},
        {"M5 5H19V19H5Z", "stroke-width='2'", {2, LineCap::butt, LineJoin::miter, 4}},
        {"M12 3A9 9 0 1 1 11.99 3", "stroke-width='2' stroke-linecap='round'", {2, LineCap::round, LineJoin::miter, 4}},
        {"M12 3A9 9 0 1 0 12 21A9 9 0 1 0 12 3Z", "stroke-width='1.5'", {1.5, LineCap::butt, LineJoin::miter, 4}},
        // A thick stroke on a tight curve: the inner side folds over itself.
        {"M4 18C4 2 20 2 20 18", "stroke-width='6'", {6, LineCap::butt, LineJoin::miter, 4}},
        {"M6 6Q18 6 18 18T6 18", "stroke-width='2.5' stroke-linejoin='round'", {2.5, LineCap::butt, LineJoin::round, 4}},
        // Folds wider than the curve, a loop, a way back over itself and subpaths
        // running opposite ways over each other: no part may cancel another.
        {"M3 14C3 4 7 4 7 14", "stroke-width='7'", {7, LineCap::butt, LineJoin::miter, 4}},
        {"M4 14C24 2 0 2 20 14", "stroke-width='2.5'", {2.5, LineCap::butt, LineJoin::bevel, 4}},
        {"M3 12H21L9 12", "stroke-width='3' stroke-linecap='square' stroke-linejoin='round'",
         {3, LineCap::square, LineJoin::round, 4}},
        {"M4 4H20V20H4Z M4 4V20H20V4Z M2 12H22", "stroke-width='3'", {3, LineCap::butt, LineJoin::miter, 4}},
        {"M12 12m-6 0a6 6 0 1 0 12 0a6 6 0 1 0-12 0ZM12 12m-6 0a6 6 0 1 1 12 0a6 6 0 1 1-12 0Z",
         "stroke-width='4'", {4, LineCap::butt, LineJoin::miter, 4}},
        {"M3 20L6 4L9 20L12 4L15 20L18 4L21 20", "stroke-width='2' stroke-miterlimit='10'",
         {2, LineCap::butt, LineJoin::miter, 10}},
        // Relative steps that return to the start but for a rounding error: the closing
        // piece of no length turns nothing.
        {"m14.703299 8.087264 l-5.465818 7.558691 -3.923614 1.11745 -4.758586-3.494389 2.258927-7.197243 "
         "8.094216-3.580983 3.794875 5.596474z",
         "stroke-width='2'", {2, LineCap::butt, LineJoin::miter, 4}},
        // Subpaths of no length draw their caps alone.
        {"M12 12Z M6 6L6 6", "stroke-width='4' stroke-linecap='round'", {4, LineCap::round, LineJoin::miter, 4}},
        {"M12 12L12 12", "stroke-width='4' stroke-linecap='square'", {4, LineCap::square, LineJoin::miter, 4}},
    };
    const auto svg = [](const std::string& body) {
        return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='64' height='64'>" + body + "</svg>";
    };
    for (const auto& c : cases) {
        // A fortieth of a pixel at 256 px.
        const auto outline = StrokeOutline::outline(PathParser::parse(c.path), c.geometry, 0.0025, 100000);
        ASSERT_TRUE(outline) << c.path;
        const std::string stroke =
            svg("<path d='" + std::string(c.path) + "' fill='none' stroke='#000' " + c.style + "/>");
        const std::string filled = svg("<path d='" + pathText(*outline) + "' fill='#000'/>");
        const auto stroke64 = test::renderWithRsvg(stroke, 64), filled64 = test::renderWithRsvg(filled, 64);
        const auto stroke256 = test::renderSupersampledWithRsvg(stroke, 256, 8);
        const auto filled256 = test::renderWithRsvg(filled, 256);
        ASSERT_TRUE(stroke64 && filled64 && stroke256 && filled256) << c.path;
        EXPECT_LE(test::pixelsOff(*stroke64, *filled64), 4u) << c.path << " " << c.style;
        EXPECT_LE(test::pixelsOff(*stroke256, *filled256), 4u) << c.path << " " << c.style << " at 256 px";
        EXPECT_EQ(test::seamPixels(*stroke256, *filled256, 256), 0u) << c.path << " " << c.style << " at 256 px";
    }
}

TEST(StrokeOutline, NoWidthDrawsNothingAndTooMuchGivesUp)
{
    const auto line = PathParser::parse("M0 0H10");
    EXPECT_EQ(StrokeOutline::outline(line, {0, LineCap::round, LineJoin::round, 4}, 0.01, 100), std::vector<PathCommand>{});
    EXPECT_FALSE(StrokeOutline::outline(PathParser::parse("M0 0L1 1L0 2L1 3L0 4L1 5L0 6"),
                                        {1, LineCap::round, LineJoin::round, 4}, 0.001, 50));
    // Numbers near the largest a double holds overflow on the way: no outline with them.
    for (const char* huge : {"M0 0C1e308 1e308 -1e308 -1e308 1e308 0", "M-1e308 0L1e308 0L1e308 1e308"})
        EXPECT_FALSE(StrokeOutline::outline(PathParser::parse(huge), {1, LineCap::round, LineJoin::miter, 4}, 0.01,
                                            100000))
            << huge;
}

} // namespace
} // namespace norv
