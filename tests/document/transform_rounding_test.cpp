// Transform lists rounded by what they move, and the boxes of content they move.
#include "document/content_bounds.h"
#include "document/svg_parser.h"
#include "document/transform_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace norv;

namespace {

// One row of the table below. The lists before and after are compared as text, and the matrices
// behind them by how far they move the corners of content.
struct RoundingCase {
    const char* name;
    const char* before;
    std::optional<PlaneBox> content; // what the list moves, in the coordinates it maps from
    // In the coordinates the list maps to, since the test compares it with a distance between
    // mapped points.
    double tolerance;
    // Passed on as the last argument. With 3 and no content, 1.0933518 comes out as 1.093. With 1,
    // 3.14159 still stops at 3.14, because 3.1 would be off by 0.04 and the tolerance there is
    // 0.0195.
    int fewest;
    const char* after;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RoundingCase.
// The name appears only here: the tests are numbered by index, since gtest does not allow spaces
// in a parameter name.
void PrintTo(const RoundingCase& c, std::ostream* os)
{
    *os << c.name;
}

// A fiftieth of a pixel at 1024 px over a 24-unit view box.
constexpr double k24 = 24 * 0.02 / 1024;

// The instances run as the suite Cases/RoundTransformList, so the plain TEST of the same name
// below is a suite of its own.
class RoundTransformList : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundTransformList, KeepsWhatItMovesInPlace)
{
    const RoundingCase& c = GetParam();
    const std::vector<PlanePoint> corners = c.content ? c.content->corners() : std::vector<PlanePoint>{};
    const std::optional<std::string> rounded = roundTransformList(c.before, corners, c.tolerance, c.fewest);
    ASSERT_TRUE(rounded) << c.before;
    EXPECT_EQ(*rounded, c.after);
    // Whatever it chose, no corner moves further than the tolerance.
    const PlaneMatrix was = TransformList::parse(c.before)->matrix(), is = TransformList::parse(*rounded)->matrix();
    // Corners are enough: the difference of two affine maps is itself affine, so its length over a
    // box is greatest at a corner.
    for (const PlanePoint& p : corners) {
        const PlanePoint a = was.apply(p), b = is.apply(p);
        // Writing 45.00049 degrees as 45 turns a corner 16.97 units from the centre by 0.0000086
        // radians. That moves it by about 0.00015, against a tolerance of 0.00047.
        EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y), c.tolerance) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTransformList,
    testing::Values(
        // Content near y = 1030 under a scale of 1.09: to five digits the icon moves by 0.04
        // units, 0.6 px at 256 px over 16 units. The translation needs only what it moves by.
        RoundingCase{"far content keeps the scale's digits", "matrix(1.093343,0,0,1.0933518,-1.3054,-1128.5694)",
                     PlaneBox{2, 1032.3, 15.8, 1046.9}, 16 * 0.02 / 1024, 3, "matrix(1.09334,0,0,1.0933518,-1.3054,-1128.5694)"},
        // Content 340 units out under scales of 14 and 10, drawn into a 128-unit view box.
        RoundingCase{"large scale and translation", "matrix(14.004991,0,0,10.001571,-4702.9384,-2104.564)",
                     PlaneBox{335.8, 210.4, 345, 223.2}, 128 * 0.02 / 1024, 3, "matrix(14.00499,0,0,10.00157,-4702.938,-2104.564)"},
        // A factor of a flag 140 units wide keeps its relative accuracy.
        RoundingCase{"small scale of large content", "translate(3.6 26.2)scale(.15055)", PlaneBox{0, 0, 140, 100}, k24, 3,
                     "translate(3.6 26.2)scale(.15055)"},
        RoundingCase{"rotation about the centre", "rotate(45.00049 12 12)", PlaneBox{0, 0, 24, 24}, k24, 3, "rotate(45 12 12)"},
        RoundingCase{"rotation matrix", "matrix(.70710678 .70710678 -.70710678 .70710678 12.00001 -3.45678)",
                     PlaneBox{0, 0, 24, 24}, k24, 3, "matrix(.70711 .70711 -.70711 .70711 12 -3.4568)"},
        RoundingCase{"nothing drawn", "matrix(1.093343,0,0,1.0933518,-1.3054,-1128.5694)", std::nullopt, k24, 3,
                     "matrix(1.093,0,0,1.093,-1.305,-1128.569)"},
        // More decimals than 8 do not help a point 1e9 units out: the number stays as written.
        RoundingCase{"beyond eight decimals", "scale(1.0000000001234)", PlaneBox{0, 0, 1e9, 1e9}, k24, 3,
                     "scale(1.0000000001234)"},
        RoundingCase{"numbers that would run together", "translate(1.00001.5)", PlaneBox{0, 0, 24, 24}, k24, 3,
                     "translate(1 .5)"},
        RoundingCase{"lower precision asked", "translate(3.14159 2.71828)", PlaneBox{0, 0, 1000, 1000}, 1000 * 0.02 / 1024, 1,
                     "translate(3.14 2.72)"},
        RoundingCase{"exponents", "scale(1e-1)translate(1E+2)", PlaneBox{0, 0, 24, 24}, k24, 3, "scale(.1)translate(100)"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(RoundTransformList, RefusesWhatIsNoTransformList)
{
    // With no corners to move, the tolerance cannot be the reason for a refusal.
    const std::vector<PlanePoint> none;
    for (const char* text : {"translate(1 2 3)", "scale()", "rotate(1 2)", "turn(1)", "translate(1", "translate(1,,2)",
                             "matrix(1 0 0 1 0)", "translate(1)x", "translate(a)"})
        EXPECT_FALSE(roundTransformList(text, none, 1, 3)) << text;
    EXPECT_EQ(roundTransformList(" translate( 1.00001 , 2 ) ,scale(2) ", none, 1, 3), " translate( 1 , 2 ) ,scale(2) ");
}

// The six numbers stand in SVG order: x' = ax + cy + e and y' = bx + dy + f. rotate(90 10 0) has
// to leave its centre (10, 0) in place: x' = 0 + 10 and y' = 10 - 10. In translate(3 4)scale(2)
// the scale acts first, so (1, 1) goes to (5, 6).
TEST(TransformList, MatrixOfEachFunction)
{
    struct Case {
        const char* text;
        PlaneMatrix matrix;
    };
    const Case cases[] = {
        {"translate(3)", {1, 0, 0, 1, 3, 0}},
        {"translate(3 4)scale(2)", {2, 0, 0, 2, 3, 4}},
        {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
        {"rotate(90 10 0)", {0, 1, -1, 0, 10, -10}},
        {"skewX(45)", {1, 0, 1, 1, 0, 0}},
        {"skewY(45)", {1, 1, 0, 1, 0, 0}},
        {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const PlaneMatrix m = TransformList::parse(c.text)->matrix();
        // Compared with a margin, because the cosine of 90 degrees worked out from a rounded pi is
        // not exactly zero.
        for (auto [got, want] : {std::pair{m.a, c.matrix.a}, {m.b, c.matrix.b}, {m.c, c.matrix.c}, {m.d, c.matrix.d},
                                 {m.e, c.matrix.e}, {m.f, c.matrix.f}})
            EXPECT_NEAR(got, want, 1e-12) << c.text;
    }
}

// Gives nullopt when the bounds are unknown and a zero box when they are known to hold nothing, so
// the test can tell the two apart. The id must name an element of the text.
std::optional<PlaneBox> boxOf(const char* svg, const char* id)
{
    SVGDocument doc = SVGParser().parse(svg);
    ContentBounds bounds(*doc.root);
    const SVGElement* found = nullptr;
    std::vector<const SVGElement*> stack{doc.root.get()};
    while (!stack.empty() && !found) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (const std::string* v = e->findAttr("id"); v && *v == id)
            found = e;
        for (const SVGNode& n : e->children)
            if (n.asElement())
                stack.push_back(n.asElement());
    }
    const ContentBounds::Result r = bounds.of(*found);
    if (!r.known)
        return std::nullopt;
    return r.box ? r.box : PlaneBox{0, 0, 0, 0};
}

TEST(ContentBounds, BoxOfWhatAGroupDraws)
{
    struct Case {
        const char* svg;
        std::optional<PlaneBox> box;
    };
#define NORV_SVG(body) "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" body "</svg>"
    // The second row joins the circle, 3 to 7 both ways, with the line, whose ends map to (102, 2)
    // and (104, 6). The arc row expects 10, the diameter, on each side of the start point, more
    // than the half circle needs. Text, a percentage and a use of its own group give no known box.
    const Case cases[] = {
        {NORV_SVG(R"~(<g id="g"><path d="M10 20h5v5z"/><rect x="-1" y="2" width="3" height="4"/></g>)~"), PlaneBox{-1, 2, 15, 25}},
        {NORV_SVG(R"~(<g id="g"><circle cx="5" cy="5" r="2"/><g transform="translate(100 0)scale(2)"><line x1="1" y1="1" x2="2" y2="3"/></g></g>)~"),
         PlaneBox{3, 2, 104, 7}},
        {NORV_SVG(R"~(<g id="g"><polygon points="1,2 3,-4 5 6"/><ellipse cx="0" cy="0" rx="1" ry="2"/></g>)~"), PlaneBox{-1, -4, 5, 6}},
        // An arc bulges past its ends: room for it.
        {NORV_SVG(R"~(<g id="g"><path d="M0 0a5 5 0 0 1 10 0"/></g>)~"), PlaneBox{-10, -10, 10, 10}},
        {NORV_SVG(R"~(<defs><path id="p" d="M1 1h2v2"/></defs><g id="g"><use xlink:href="#p" x="10" y="20"/></g>)~"), PlaneBox{11, 21, 13, 23}},
        {NORV_SVG(R"~(<g id="g"><title>t</title><linearGradient><stop/></linearGradient></g>)~"), PlaneBox{0, 0, 0, 0}},
        {NORV_SVG(R"~(<g id="g"><text x="1" y="2">A</text></g>)~"), std::nullopt},
        {NORV_SVG(R"~(<g id="g"><rect width="50%" height="2"/></g>)~"), std::nullopt},
        {NORV_SVG(R"~(<g id="g"><use href="#g"/></g>)~"), std::nullopt},
    };
#undef NORV_SVG
    for (const Case& c : cases) {
        const std::optional<PlaneBox> box = boxOf(c.svg, "g");
        // Ends the test on a mismatch, so from here on either both boxes are set or neither is.
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.svg;
        if (!box)
            continue;
        EXPECT_DOUBLE_EQ(box->minX, c.box->minX) << c.svg;
        EXPECT_DOUBLE_EQ(box->minY, c.box->minY) << c.svg;
        EXPECT_DOUBLE_EQ(box->maxX, c.box->maxX) << c.svg;
        EXPECT_DOUBLE_EQ(box->maxY, c.box->maxY) << c.svg;
    }
}

} // namespace
