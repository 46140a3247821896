/*
 * Builds single elements by hand, asks ShapeSynthesizer::commands for their outline and compares
 * the result. Three answers are kept apart: no value for an element without an outline to give (a
 * group, a path without d), an empty list for a known shape that draws nothing, and a list of
 * commands. No parser runs, so attribute values reach the synthesizer with their padding, units
 * and malformed numbers intact. Rounded outlines are compared through nearCommands, since their
 * control points are written here to four decimals.
 */
#include "geometry/shape_synthesizer.h"

#include "geometry_test_util.h"

#include "document/svg_document.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using C = PathCommand;
using test::nearCommands;

SVGElement element(std::string name, std::vector<SVGAttribute> attributes)
{
    return SVGElement(std::move(name), std::move(attributes));
}

TEST(ShapeSynthesizer, SquareRectangle)
{
    auto out = ShapeSynthesizer::commands(element("rect", {{"width", "20"}, {"height", "10"}}));
    ASSERT_TRUE(out);
    EXPECT_EQ(PathSerializer::serialize(*out), "M0,0 L20,0 L20,10 L0,10 Z");
}

TEST(ShapeSynthesizer, RoundedRectangle)
{
    auto out = ShapeSynthesizer::commands(
        element("rect", {{"width", "20"}, {"height", "10"}, {"rx", "2"}}));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 10u);
    // With rx alone, ry takes the same 2, so the first corner ends at (20, 2). Its control points
    // lie 0.5523 of the radius along each side: 18 + 2 * 0.5523 = 19.1046 and 2 - 1.1046 = 0.8954.
    EXPECT_TRUE(nearCommands({(*out)[0], (*out)[1], (*out)[2]},
                             {C::moveTo(2, 0), C::lineTo(18, 0), C::curveTo(19.1046, 0, 20, 0.8954, 20, 2)}));
    // Corners run clockwise and end where the next edge starts.
    EXPECT_TRUE(nearCommands({(*out)[8]}, {C::curveTo(0, 0.8954, 0.8954, 0, 2, 0)}));
    EXPECT_EQ(out->back(), C::close());
}

TEST(ShapeSynthesizer, RectangleCornerRadiusRules)
{
    // The count is 5 for square corners (move, three lines, close), 10 for rounded ones (move,
    // four edges, four curves, close) and 0 when nothing is drawn; prefix holds just the leading
    // commands to compare.
    struct Case {
        std::vector<SVGAttribute> attrs;
        std::size_t count;
        std::vector<PathCommand> prefix;
    };
    // A width that is no plain finite number empties the outline, while a bad rx only squares the
    // corners, even beside a valid ry. The width may be padded with no-break spaces, spaces and
    // tabs, but not with a newline.
    const std::vector<Case> cases = {
        // A padded rx does not convert: square corners.
        {{{"width", "20"}, {"height", "10"}, {"rx", " 2"}}, 5, {C::moveTo(0, 0)}},
        // Clamped to half the sides: the top edge has zero length.
        {{{"width", "20"}, {"height", "10"}, {"rx", "50"}}, 10, {C::moveTo(10, 0), C::lineTo(10, 0)}},
        {{{"width", "20"}, {"height", "10"}, {"rx", "-5"}, {"ry", "5"}}, 5, {C::moveTo(0, 0)}},
        // ry alone gives rx too.
        {{{"x", "1"}, {"y", "1"}, {"width", "20"}, {"height", "10"}, {"ry", "3"}}, 10, {C::moveTo(4, 1)}},
        {{{"width", "10px"}, {"height", "10"}}, 0, {}},
        {{{"width", "nan"}, {"height", "10"}}, 0, {}},
        {{{"width", "20"}, {"height", "10"}, {"rx", "inf"}}, 5, {C::moveTo(0, 0)}},
        {{{"width", "\xC2\xA0 20\t"}, {"height", "10"}}, 5, {C::moveTo(0, 0), C::lineTo(20, 0)}},
        {{{"width", "20\n"}, {"height", "10"}}, 0, {}},
    };
    for (const auto& c : cases) {
        auto out = ShapeSynthesizer::commands(element("rect", c.attrs));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.count) << c.attrs[0].value;
        // A wrong count does not end the test, so this keeps the slice below from running past the
        // end of a shorter list.
        if (out->size() >= c.prefix.size()) {
            EXPECT_TRUE(nearCommands({out->begin(), out->begin() + c.prefix.size()}, c.prefix));
        }
    }
}

TEST(ShapeSynthesizer, CircleAndEllipse)
{
    auto circle = ShapeSynthesizer::commands(element("circle", {{"cx", "10"}, {"cy", "10"}, {"r", "10"}}));
    ASSERT_TRUE(circle);
    // Clockwise on screen from the rightmost point (down first), as renderers draw a
    // circle: the other way round mirrors its dashes.
    EXPECT_TRUE(nearCommands(*circle, {C::moveTo(20, 10), C::curveTo(20, 15.5228, 15.5228, 20, 10, 20),
                                       C::curveTo(4.4772, 20, 0, 15.5228, 0, 10),
                                       C::curveTo(0, 4.4772, 4.4772, 0, 10, 0),
                                       C::curveTo(15.5228, 0, 20, 4.4772, 20, 10), C::close()}));
    auto ellipse = ShapeSynthesizer::commands(element("ellipse", {{"rx", "4"}, {"ry", "2"}}));
    ASSERT_TRUE(ellipse);
    ASSERT_EQ(ellipse->size(), 6u);
    EXPECT_TRUE(nearCommands({(*ellipse)[1]}, {C::curveTo(4, 1.1046, 2.2091, 2, 0, 2)}));
    // Unlike a rectangle, an ellipse with only ry does not borrow it for rx: the missing radius
    // leaves nothing to draw.
    const std::vector<std::pair<const char*, std::vector<SVGAttribute>>> empties = {
        {"circle", {{"r", "0"}}}, {"ellipse", {{"ry", "3"}}}, {"circle", {{"r", "-2"}}}};
    for (const auto& [name, attrs] : empties) {
        auto out = ShapeSynthesizer::commands(element(name, attrs));
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->empty());
    }
}

TEST(ShapeSynthesizer, LinesAndPointLists)
{
    // Missing coordinates count as 0, and a line of zero length still keeps both its commands.
    EXPECT_EQ(*ShapeSynthesizer::commands(element("line", {})),
              (std::vector<PathCommand>{C::moveTo(0, 0), C::lineTo(0, 0)}));
    EXPECT_EQ(*ShapeSynthesizer::commands(element("line", {{"x1", "1"}, {"y2", "5"}})),
              (std::vector<PathCommand>{C::moveTo(1, 0), C::lineTo(0, 5)}));
    struct Case {
        const char* name;
        const char* points;
        std::vector<PathCommand> expected;
    };
    // An odd number at the end is dropped, and a single point draws nothing. In "10-5x" the stray
    // letter discards the 10 too: were only "-5x" lost, the second point would be 10,3.
    const std::vector<Case> cases = {
        {"polyline", "0,0 10,10 20", {C::moveTo(0, 0), C::lineTo(10, 10)}},
        {"polyline", "5,5", {}},
        {"polygon", "0,0 10,0 10,10", {C::moveTo(0, 0), C::lineTo(10, 0), C::lineTo(10, 10), C::close()}},
        {"polygon", "1,1", {}},
        // A sign or a second decimal point starts the next number.
        {"polyline", "0,0 10-5 3 4", {C::moveTo(0, 0), C::lineTo(10, -5), C::lineTo(3, 4)}},
        {"polyline", ".5.5 1e1-1e1", {C::moveTo(0.5, 0.5), C::lineTo(10, -10)}},
        {"polyline", "0,0 10-5x 3 4", {C::moveTo(0, 0), C::lineTo(3, 4)}},
        {"polyline", "\t0\n0,,1 1", {C::moveTo(0, 0), C::lineTo(1, 1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(*ShapeSynthesizer::commands(element(c.name, {{"points", c.points}})), c.expected) << c.points;
    EXPECT_TRUE(ShapeSynthesizer::commands(element("polygon", {}))->empty());
}

TEST(ShapeSynthesizer, PathsAndOtherElements)
{
    // An empty d is a path that draws nothing; a path without d, below, gives no value at all.
    EXPECT_TRUE(ShapeSynthesizer::commands(element("path", {{"d", ""}}))->empty());
    EXPECT_EQ(*ShapeSynthesizer::commands(element("path", {{"d", "M1 2"}})),
              std::vector<PathCommand>{C::moveTo(1, 2)});
    EXPECT_FALSE(ShapeSynthesizer::commands(element("path", {})));
    EXPECT_FALSE(ShapeSynthesizer::commands(element("g", {})));
    // Element names are matched with their case.
    EXPECT_FALSE(ShapeSynthesizer::commands(element("Rect", {{"width", "2"}, {"height", "2"}})));
}

} // namespace
} // namespace norv
