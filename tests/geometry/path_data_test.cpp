/*
 * Checks the whole path round trip: text is parsed into absolute commands, arcs become cubic
 * curves, and commands are written back as compact text or measured for a bounding box. Most
 * checks compare command lists through nearCommands, with a tolerance of zero where the result
 * must be exact. Tables cover the grammar and its error rules, while extreme numbers and very long
 * input check that output stays finite and bounded. The last test feeds the shared icons through
 * parse, serialize and parse again, and is skipped when there are none.
 */
#include "geometry/path_data.h"

#include "geometry_test_util.h"
#include "test_data.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>

namespace norv {
namespace {

using test::nearCommands;
using C = PathCommand;

// The expected list is in the parser's normal form: coordinates are absolute, and h, v, s and t
// appear as plain lines and curves.
struct ParseCase {
    const char* text;
    std::vector<PathCommand> expected;
};

TEST(PathParser, ReadsTheTableOfCases)
{
    // A syntax error keeps the complete commands before it and drops the rest, while an
    // overflowing result drops its own command and lets later ones continue. Reflection mirrors
    // the last control through the current point: after Q10 0 10 10, T uses (2*10 - 10, 2*10 - 0)
    // = (10, 20). Numbers may touch, so "1e3.5" reads as 1000 and 0.5. After z the current point
    // is the subpath's start, so "M1 1 L5 5 z l1 0" ends at (2, 1).
    const std::vector<ParseCase> cases = {
        {"", {}},
        {" \t\r\n,, ", {}},
        {"m10 20 5 5", {C::moveTo(10, 20), C::lineTo(15, 25)}},
        {"M10 20 5 5", {C::moveTo(10, 20), C::lineTo(5, 5)}},
        {"M0 0 L10 10 20", {C::moveTo(0, 0), C::lineTo(10, 10)}},
        {"M0 0 L10 10 # L20 20", {C::moveTo(0, 0), C::lineTo(10, 10)}},
        {"M0 0 X1 1", {C::moveTo(0, 0)}},
        // An error ends the data, as a browser reads it: what follows is not drawn.
        {"M0 0 L Z", {C::moveTo(0, 0)}},
        {"M2 2H14L14 14 8C2 14 2 8 2 2Z", {C::moveTo(2, 2), C::lineTo(14, 2), C::lineTo(14, 14)}},
        {"m12 0 10c-2 1 0-8 0-10z", {C::moveTo(12, 0)}},
        {"M0 0 A10 10 0 2 1 5 5 L9 9", {C::moveTo(0, 0)}},
        {"M0 0 L+ 5 L9 9", {C::moveTo(0, 0)}},
        {"M0 0 A10 10 0 2 1 5 5", {C::moveTo(0, 0)}},
        {"M0 0 A0 10 0 0 1 20 0", {C::moveTo(0, 0), C::lineTo(20, 0)}},
        {"M5 5 A10 10 0 0 1 5 5", {C::moveTo(5, 5)}},
        {"M0 0 Q10 0 10 10 T20 20", {C::moveTo(0, 0), C::quadTo(10, 0, 10, 10), C::quadTo(10, 20, 20, 20)}},
        {"M0 0 L5 5 T10 10", {C::moveTo(0, 0), C::lineTo(5, 5), C::quadTo(5, 5, 10, 10)}},
        {"M0 0 C0 5 5 10 10 10 S20 5 20 0",
         {C::moveTo(0, 0), C::curveTo(0, 5, 5, 10, 10, 10), C::curveTo(15, 10, 20, 5, 20, 0)}},
        {"M1 1 L5 5 z l1 0", {C::moveTo(1, 1), C::lineTo(5, 5), C::close(), C::lineTo(2, 1)}},
        {"L10 10", {C::lineTo(10, 10)}},
        {"M10,,20", {C::moveTo(10, 20)}},
        {"M-.5 1.", {C::moveTo(-0.5, 1)}},
        {"M1.5.5", {C::moveTo(1.5, 0.5)}},
        {"M10-5", {C::moveTo(10, -5)}},
        {"M1e3 1e3.5 2", {C::moveTo(1000, 1000), C::lineTo(0.5, 2)}},
        // A malformed exponent is an error.
        {"M1e L2 2", {}},
        {"M0 0 h5 v5 H1 V1", {C::moveTo(0, 0), C::lineTo(5, 0), C::lineTo(5, 5), C::lineTo(1, 5), C::lineTo(1, 1)}},
        {"M1 1 h2 2", {C::moveTo(1, 1), C::lineTo(3, 1), C::lineTo(5, 1)}},
        {"M1 1 c1 1 2 2 3 3 1 1 2 2 3 3",
         {C::moveTo(1, 1), C::curveTo(2, 2, 3, 3, 4, 4), C::curveTo(5, 5, 6, 6, 7, 7)}},
        // S after a non-cubic uses the current point as first control.
        {"M0 0 L4 4 S8 8 10 10", {C::moveTo(0, 0), C::lineTo(4, 4), C::curveTo(4, 4, 8, 8, 10, 10)}},
        // Q then S: the cubic flag is off.
        {"M0 0 Q1 1 2 2 S5 5 6 6", {C::moveTo(0, 0), C::quadTo(1, 1, 2, 2), C::curveTo(2, 2, 5, 5, 6, 6)}},
        // Repeated T reflects the previous group's control.
        {"M0 0 Q2 2 4 0 T8 0 12 0",
         {C::moveTo(0, 0), C::quadTo(2, 2, 4, 0), C::quadTo(6, -2, 8, 0), C::quadTo(10, 2, 12, 0)}},
        // Relative q/t.
        {"M10 10 q2 2 4 0 t4 0", {C::moveTo(10, 10), C::quadTo(12, 12, 14, 10), C::quadTo(16, 8, 18, 10)}},
        // Z does not repeat: a number after it ends the parse.
        {"M0 0 Z 5 5", {C::moveTo(0, 0), C::close()}},
        {"M0 0 Zz", {C::moveTo(0, 0), C::close(), C::close()}},
        // Out-of-range numbers are not read.
        {"M1e999 5", {}},
        {"M0 0 Linf 5", {C::moveTo(0, 0)}},
        {"M+3 -4", {C::moveTo(3, -4)}},
        // Relative steps and reflections that overflow end the command.
        {"m1e308 0 1e308 0 L1 1", {C::moveTo(1e308, 0), C::lineTo(1, 1)}},
        {"M1e308 0 h1e308 V2", {C::moveTo(1e308, 0), C::lineTo(1e308, 2)}},
        {"M0 0 C0 0 -1e308 0 1e308 0 S1 1 2 2", {C::moveTo(0, 0), C::curveTo(0, 0, -1e308, 0, 1e308, 0)}},
    };
    // Zero tolerance demands exact values, which these inputs allow because none of them yields a
    // real arc.
    for (const auto& c : cases)
        EXPECT_TRUE(nearCommands(PathParser::parse(c.text), c.expected, 0)) << "text: " << c.text;
}

// A read bounded by a count of commands is the whole read cut just past the bound: every
// command up to it as the whole read gives them, then one more command (an arc's whole run of
// curves), then nothing.
TEST(PathParser, ABoundedReadStopsJustPastItsBound)
{
    for (const char* text : {"M1 1 h2 2 v3", "M0 0 Q2 2 4 0 T8 0 12 0", "M1 1 L5 5 z l1 0 Zz",
                             "M0 0 A10 10 0 0 1 20 0 L1 1 A5 5 0 1 1 0 1 Z", "M M 1 1 X 2 2", ""}) {
        const auto whole = PathParser::parse(text);
        // The limit runs up to and including the full size, so the case where the bound equals the
        // number of commands is covered too.
        for (std::size_t limit = 0; limit <= whole.size(); ++limit) {
            const auto bounded = PathParser::parse(text, limit);
            // This must stop the test on failure, because std::equal below walks whole for as many
            // items as bounded holds.
            ASSERT_LE(bounded.size(), whole.size()) << text << " within " << limit;
            EXPECT_TRUE(std::equal(bounded.begin(), bounded.end(), whole.begin())) << text << " within " << limit;
            // One arc can add four curves at once, so a cut read may hold up to limit + 4
            // commands. With limit 1, "M0 0 A10 10 0 0 1 20 0" has one command after the move, and
            // its half circle then adds two curves, giving three.
            if (whole.size() <= limit)
                EXPECT_EQ(bounded.size(), whole.size()) << text << " within " << limit;
            else
                EXPECT_TRUE(bounded.size() > limit && bounded.size() <= limit + 4) << text << " within " << limit;
        }
    }
}

TEST(PathParser, ArcFlagsAreSingleCharacters)
{
    // Each flag takes exactly one digit, so "1120" reads as flag 1, flag 1 and x = 20. Reading it
    // as an ordinary number would leave the arc short of arguments.
    auto a = PathParser::parse("M0 0 A10 10 0 1120 20");
    auto b = PathParser::parse("M0 0 A10 10 0 1 1 20 20");
    // Two parses that both stopped at the move would also compare equal, so this makes sure the
    // arc was read.
    EXPECT_FALSE(a.size() < 2);
    EXPECT_TRUE(nearCommands(a, b, 0));
    EXPECT_EQ(a.back().endpoint()->first, b.back().endpoint()->first);
}

TEST(ArcToBezier, HalfCircleAndItsEquivalentForms)
{
    // A half circle splits into two quarters. The controls lie 4/3 * tan(22.5 degrees) * 10 =
    // 5.5228 from the quarter ends along the tangents. With y downwards, sweep 1 from (0, 0) to
    // (20, 0) passes through (10, -10).
    const std::vector<PathCommand> sweep1 = {
        C::moveTo(0, 0), C::curveTo(0, -5.5228, 4.4772, -10, 10, -10),
        C::curveTo(15.5228, -10, 20, -5.5228, 20, 0)};
    // All four texts name the same arc: a radius of 1 is too small for a chord of 20 and grows to
    // 10, negative radii lose their sign, and a relative arc from the origin equals the absolute
    // one.
    for (const char* text : {"M0 0 A10 10 0 0 1 20 0", "M0 0 A1 1 0 0 1 20 0",
                             "M0 0 A-10 -10 0 0 1 20 0", "M0 0 a10 10 0 0 1 20 0"})
        EXPECT_TRUE(nearCommands(PathParser::parse(text), sweep1)) << text;
    // Clearing the sweep flag mirrors the arc to the other side of the chord, through (10, 10).
    const std::vector<PathCommand> sweep0 = {
        C::moveTo(0, 0), C::curveTo(0, 5.5228, 4.4772, 10, 10, 10),
        C::curveTo(15.5228, 10, 20, 5.5228, 20, 0)};
    EXPECT_TRUE(nearCommands(PathParser::parse("M0 0 A10 10 0 0 0 20 0"), sweep0));
}

TEST(ArcToBezier, DegenerateAndHostileInputsStayBounded)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x1, y1, x2, y2, rx, ry, phi;
        std::size_t maxCount;
    };
    // These values break the usual arc arithmetic: squaring 1e300 overflows, squaring 1e-300 gives
    // zero, and infinity or NaN would spread into every result. In the last row even the
    // difference of the end points exceeds a double.
    const std::vector<Case> cases = {
        {0, 0, 20, 0, 1e300, 1e300, 0, 4},
        {0, 0, 20, 0, 1e-300, 1e-300, 0, 4},
        {0, 0, 1e-310, 0, 5, 5, 0, 4},
        {0, 0, 20, 0, inf, 10, 0, 4},
        {0, 0, 20, 0, nan, 10, 0, 4},
        {0, 0, 20, 0, 10, 10, nan, 4},
        {0, 0, 20, 0, 10, 10, 1e300, 4},
        {1e308, -1e308, -1e308, 1e308, 1, 1, 45, 4},
    };
    for (const auto& c : cases)
        for (bool large : {false, true})
            for (bool sweep : {false, true}) {
                auto out = ArcToBezier::arcToCubic(c.x1, c.y1, c.x2, c.y2, c.rx, c.ry, c.phi, large, sweep);
                // The list must not be empty, since out.back() is read below.
                ASSERT_FALSE(out.empty());
                EXPECT_LE(out.size(), c.maxCount);
                // Only the slots that the command's kind uses are checked, as counted by
                // valueCount().
                for (const auto& cmd : out)
                    for (int k = 0; k < cmd.valueCount(); ++k)
                        EXPECT_TRUE(std::isfinite(cmd.v[k])) << c.rx << " " << c.phi;
                // The arc always ends where it was asked to.
                auto end = out.back().endpoint();
                // The tolerance has a relative part for ends near 1e308, where an absolute 1e-6
                // would mean nothing, and an absolute part for ends near zero.
                EXPECT_NEAR(end->first, c.x2, std::fabs(c.x2) * 1e-9 + 1e-6);
                EXPECT_NEAR(end->second, c.y2, std::fabs(c.y2) * 1e-9 + 1e-6);
            }
    // A zero radius turns the arc into a straight line to its end.
    EXPECT_EQ(ArcToBezier::arcToCubic(0, 0, 5, 5, 0, 10, 0, false, false),
              std::vector<PathCommand>{C::lineTo(5, 5)});
    // An arc that ends where it starts draws nothing, even with the large flag set, so callers
    // must accept an empty list.
    EXPECT_TRUE(ArcToBezier::arcToCubic(3, 3, 3, 3, 10, 10, 0, true, true).empty());
}

TEST(ArcToBezier, LargeArcUsesUpToFourSegments)
{
    // The arc runs 270 degrees around the origin, from (10, 0) the long way to (0, -10), and each
    // curve covers at most a quarter turn.
    auto out = ArcToBezier::arcToCubic(10, 0, 0, -10, 10, 10, 0, true, true);
    EXPECT_EQ(out.size(), 3u); // three quarters of a circle
    auto end = out.back().endpoint();
    EXPECT_NEAR(end->first, 0, 1e-9);
    EXPECT_NEAR(end->second, -10, 1e-9);
}

TEST(PathSerializer, WritesCompactAbsoluteText)
{
    EXPECT_EQ(PathSerializer::serialize({}), "");
    // Whole numbers are written without decimals and others with exactly three. A comma joins x
    // and y, and a space separates the pairs.
    EXPECT_EQ(PathSerializer::serialize({C::moveTo(0, 0), C::lineTo(10.5, 20), C::curveTo(1, 2, 3, 4, 5, 6),
                                         C::close()}),
              "M0,0 L10.500,20 C1,2 3,4 5,6 Z");
    EXPECT_EQ(PathSerializer::serialize({C::quadTo(1, -2, 3.25, 4)}), "Q1,-2 3.250,4");
    // The position is rounded only when written: h1 runs from 0.1234 to 1.1234, which prints as
    // 1.123, and the relative h comes back as an absolute L.
    EXPECT_EQ(PathSerializer::serialize(PathParser::parse("M0.1234,5 h1")), "M0.123,5 L1.123,5");
}

TEST(PathSerializer, NumberFormatTable)
{
    // Whether decimals appear depends on the value before rounding: 2.0004 is not whole, so it
    // prints "2.000" and not "2". In the same way -0.0004 keeps its sign as "-0.000", while an
    // exact -0.0 prints "0". Large whole numbers are written out without an exponent.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.500"},    {2.0004, "2.000"},  {-0.0004, "-0.000"}, {-0.0, "0"},
        {-3, "-3"},        {1e20, "100000000000000000000"},         {12.3456, "12.346"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(PathSerializer::formatNumber(value), text) << value;
}

TEST(PathSerializer, IgnoresACommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name must be
    // copied before the locale changes.
    const std::string saved = old ? old : "C";
    // On failure setlocale returns null and leaves the locale as it was, so skipping here needs no
    // restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    // Both directions run under the comma locale: reading must still take "." as the decimal
    // point, and writing must still produce it.
    const std::string text = PathSerializer::serialize(PathParser::parse("M0.5,1.25 L2.5e1,3.75"));
    // The locale belongs to the whole process, so it is put back before anything else runs.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "M0.500,1.250 L25,3.750");
}

TEST(PathBoundingBox, SpansTheControlPolygon)
{
    // The box covers the control points, not the tight curve: this curve only reaches y = 15, but
    // its controls lie at 20. Callers get a box that may be larger than the drawing.
    EXPECT_EQ(PathBoundingBox::of({C::moveTo(0, 0), C::curveTo(-5, 20, 30, 20, 10, 0)}),
              (PathBoundingBox{-5, 0, 30, 20}));
    EXPECT_EQ(PathBoundingBox::of({}), PathBoundingBox{});
    // A lone close has no points, so it gives the same default box as an empty list.
    EXPECT_EQ(PathBoundingBox::of({C::close()}), PathBoundingBox{});
    auto box = PathBoundingBox::of({C::moveTo(2, 3), C::quadTo(8, -1, 4, 4), C::close()});
    EXPECT_EQ(box, (PathBoundingBox{2, -1, 8, 4}));
    EXPECT_EQ(box.width(), 6);
    EXPECT_EQ(box.height(), 5);
}

TEST(PathCommand, EndpointAndEquality)
{
    // A close has no endpoint of its own; its target depends on the subpath's start, which the
    // command does not store.
    EXPECT_FALSE(C::close().endpoint());
    EXPECT_EQ(*C::curveTo(1, 2, 3, 4, 5, 6).endpoint(), std::pair(5.0, 6.0));
    EXPECT_EQ(*C::quadTo(1, 2, 3, 4).endpoint(), std::pair(3.0, 4.0));
    // Equality includes the kind, so equal coordinates alone are not enough.
    EXPECT_NE(C::moveTo(1, 2), C::lineTo(1, 2));
    EXPECT_EQ(C::lineTo(1, 2), C::lineTo(1, 2));
}

TEST(PathParser, HostileInputIsReadInLinearBoundedWork)
{
    std::string giant;
    // Each piece is a relative arc whose radii and steps are 1e300. Squares of that size overflow,
    // while even 200000 such steps only add up to about 2e305, still within a double.
    for (int i = 0; i < 200000; ++i)
        giant += "a1e300 1e300 1e300 1 1 1e300 -1e300 ";
    auto out = PathParser::parse("M0 0 " + giant);
    // One move plus at most four curves for each arc bounds the output, so its size stays
    // proportional to the input.
    EXPECT_LE(out.size(), 1u + 4u * 200000u);
    for (const auto& cmd : out)
        for (int k = 0; k < cmd.valueCount(); ++k)
            ASSERT_TRUE(std::isfinite(cmd.v[k]));
    // Endless separators and digits end without output.
    EXPECT_TRUE(PathParser::parse(std::string(1 << 20, ',')).empty());
    // 65536 nines are far above the largest double, so the number is rejected and the move gets no
    // coordinates.
    EXPECT_EQ(PathParser::parse("M" + std::string(1 << 16, '9') + " 0").size(), 0u);
}

// Every path of every shared icon survives serialize and parse again, up to rounding.
TEST(PathParser, SharedIconsRoundTrip)
{
    const auto& texts = test::sharedIconTexts();
    if (texts.empty())
        GTEST_SKIP() << "no shared icons";
    std::size_t paths = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SVGDocument doc;
        try {
            doc = SVGParser().parse(texts[i]);
        } catch (const SVGParseError&) {
            // Icons that the document parser rejects are left out, since this test is about path
            // data only.
            continue;
        }
        doc.root->walkElements([&](SVGElement& e) {
            if (e.name != "path")
                return;
            const std::string* d = e.findAttr("d");
            if (!d)
                return;
            ++paths;
            auto first = PathParser::parse(*d);
            const std::string text = PathSerializer::serialize(first);
            auto second = PathParser::parse(text);
            // Three decimals can shift a coordinate by half of the last digit, 0.0005, and 1e-9
            // leaves room for floating-point error.
            EXPECT_TRUE(nearCommands(second, first, 0.0005 + 1e-9)) << test::sharedIcons()[i];
            // Two empty lists would pass the comparison above, so a non-empty d that yields no
            // commands is reported on its own.
            if (!d->empty() && first.empty())
                ADD_FAILURE() << "no commands from " << test::sharedIcons()[i];
        });
    }
    // Without a minimum count the test could pass after reading hardly any paths.
    EXPECT_GT(paths, 500u);
}

} // namespace
} // namespace norv
