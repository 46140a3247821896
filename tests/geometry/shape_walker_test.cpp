#include "geometry/shape_walker.h"

#include "geometry_test_util.h"
#include "test_data.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace norv {
namespace {

using C = PathCommand;
using test::nearCommands;

std::vector<DrawableShape> walk(const std::string& body, const std::string& rootAttrs = "")
{
    return ShapeWalker::shapes(SVGParser().parse("<svg xmlns='http://www.w3.org/2000/svg' "
                                                 "xmlns:xlink='http://www.w3.org/1999/xlink' " +
                                                 rootAttrs + ">" + body + "</svg>"));
}

const char* kSquare = "d='M0 0 H10 V10 Z'";

TEST(ShapeWalker, FillSourcesInOrder)
{
    struct Case {
        std::string rootAttrs;
        std::string body;
        Paint fill;
    };
    const std::string p = kSquare;
    const std::vector<Case> cases = {
        {"fill='red'", "<path " + p + "/>", Paint::solid("#ff0000")},
        {"", "<path " + p + "/>", Paint::solid("#000000")},
        {"", "<path fill='red' style='fill: blue' " + p + "/>", Paint::solid("#0000ff")},
        {"", "<style>.a{fill:green}</style><path class='a' fill='red' " + p + "/>", Paint::solid("#008000")},
        {"", "<style>.a{fill:green}</style><path class='a' fill='red' style='fill:yellow' " + p + "/>",
         Paint::solid("#ffff00")},
        {"fill='red'", "<path fill='inherit' " + p + "/>", Paint::solid("#ff0000")},
        {"fill='red'", "<path style='fill:bogus' fill='blue' " + p + "/>", Paint::solid("#0000ff")},
        {"fill='red'", "<path fill='url(#missing)' " + p + "/>", Paint::none()},
        {"", "<path fill='currentColor' " + p + "/>", Paint::currentColor()},
        {"", "<path fill=' NONE ' " + p + "/>", Paint::none()},
    };
    for (const auto& c : cases) {
        auto shapes = walk(c.body, c.rootAttrs);
        ASSERT_EQ(shapes.size(), 1u) << c.body;
        EXPECT_EQ(shapes[0].fill, c.fill) << c.body;
    }
}

TEST(ShapeWalker, NumbersAndKeywords)
{
    const std::string p = kSquare;
    auto shapes = walk("<g opacity='0.5' stroke-dasharray='4 2' stroke-linecap='ROUND'>"
                       "<g opacity='0.5'><path fill-opacity='0.8' stroke-width='3' style='stroke-width:5' " +
                       p + "/><path stroke-dasharray='none' stroke-width='2px' fill-rule='EvenOdd' " + p +
                       "/><path stroke-linejoin='weird' stroke-miterlimit='9' " + p + "/></g></g>");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_DOUBLE_EQ(shapes[0].fillOpacity, 0.2);
    EXPECT_DOUBLE_EQ(shapes[0].strokeOpacity, 0.25);
    EXPECT_EQ(shapes[0].strokeWidth, 5); // the style attribute over the presentation attribute
    EXPECT_EQ(shapes[0].strokeDashArray, "4 2");
    EXPECT_EQ(shapes[0].strokeLineCap, LineCap::round);
    EXPECT_EQ(shapes[1].strokeDashArray, std::nullopt);
    EXPECT_EQ(shapes[1].strokeWidth, 2);
    EXPECT_EQ(shapes[1].fillRule, FillRule::evenOdd);
    EXPECT_EQ(shapes[2].strokeLineJoin, LineJoin::miter);
    EXPECT_EQ(shapes[2].strokeMiterLimit, 9);
}

TEST(ShapeWalker, TransformsAndUse)
{
    auto shapes = walk("<g transform='translate(10 0)'><path stroke-width='2' d='M0 0 L1 1'/></g>");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].commands, (std::vector<PathCommand>{C::moveTo(10, 0), C::lineTo(11, 1)}));
    EXPECT_EQ(shapes[0].strokeWidth, 2);

    shapes = walk("<defs><path id='p' d='M0 0 L1 0'/></defs><g transform='scale(2)'>"
                  "<use href='#p' x='10' y='5'/></g>");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].commands, (std::vector<PathCommand>{C::moveTo(20, 10), C::lineTo(22, 10)}));

    shapes = walk("<symbol id='s'><rect width='2' height='2'/><circle r='1'/></symbol>"
                  "<use xlink:href=' #s' fill='red'/><use href='#nope'/><use href='s'/>");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].fill, Paint::solid("#ff0000"));
}

TEST(ShapeWalker, SkippedAndPassThroughElements)
{
    const std::string p = kSquare;
    auto shapes = walk("<defs><path " + p + "/></defs><clipPath><path " + p + "/></clipPath><mask><path " + p +
                       "/></mask><symbol><path " + p + "/></symbol><path display='none' " + p +
                       "/><a transform='translate(1)'><path " + p + "/></a><path/><circle r='0'/>");
    // The path with display none draws nothing, as in a renderer.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].commands[0], C::moveTo(1, 0));
}

TEST(ShapeWalker, SelfReferenceStopsAtTheDepthLimit)
{
    auto shapes = walk("<g id='g'><path d='M0 0 L1 0'/><use href='#g'/></g>");
    EXPECT_EQ(shapes.size(), 17u); // the group itself, then sixteen nested uses
}

TEST(ShapeWalker, ExponentialUseExpansionIsBounded)
{
    std::string body = "<defs><path id='l0' d='M0 0 L1 1 L2 2 L3 3 Z'/>";
    for (int level = 1; level <= 15; ++level) {
        body += "<g id='l" + std::to_string(level) + "'>";
        for (int k = 0; k < 10; ++k)
            body += "<use href='#l" + std::to_string(level - 1) + "'/>";
        body += "</g>";
    }
    body += "</defs><use href='#l15'/>";
    try {
        walk(body);
        FAIL() << "an expansion past the limits must end the walk";
    } catch (const ShapeWalker::WalkError& e) {
        EXPECT_EQ(e.kind, ShapeWalker::WalkError::Kind::tooManyShapes);
        EXPECT_EQ(e.userText(), "the drawing is too complex: it has more than 100000 shapes");
    }
}

// A small document that references its own group twice expands to about a million shapes;
// the walk ends with an error instead of growing without bound.
TEST(ShapeWalker, SelfReferencingBombEndsWithAnError)
{
    std::string body = "<g id='a'>";
    for (int i = 0; i < 15; ++i)
        body += "<path d='M0 0 L1 0 L1 1 Z'/>";
    body += "<use href='#a'/><use href='#a' x='1'/></g>";
    EXPECT_LT(body.size(), 1300u);
    EXPECT_THROW(walk(body), ShapeWalker::WalkError);

    // Groups alone (nothing drawn) are bounded by the element count.
    std::string groups = "<g id='b'><g/><g/><use href='#b'/><use href='#b'/><use href='#b'/></g>";
    try {
        walk(groups);
        FAIL();
    } catch (const ShapeWalker::WalkError& e) {
        EXPECT_EQ(e.kind, ShapeWalker::WalkError::Kind::tooManyElements);
    }

    // Few shapes with very long outlines are bounded by the command count.
    std::string d = "M0 0";
    for (int i = 0; i < 20000; ++i)
        d += " L1 1";
    for (const std::string& attrs : {std::string(), std::string(" transform='scale(1e300) scale(1e300)'"),
                                     std::string(" transform='scale(1e200)' d2='x'")}) {
        // Also when the outline is read but overflows and draws nothing.
        const std::string lines = "<g id='c'><path" + attrs + " d='" + d + (attrs.empty() ? "" : " L1e300 1e300") +
                                  "'/><use href='#c'/><use href='#c'/></g>";
        try {
            walk(lines);
            FAIL() << attrs;
        } catch (const ShapeWalker::WalkError& e) {
            EXPECT_EQ(e.kind, ShapeWalker::WalkError::Kind::tooManyCommands) << attrs;
        }
    }
}

// The command limit holds exactly: an outline that brings the count to the limit (alone or
// after other shapes) is read whole and drawn, one command more is refused.
TEST(ShapeWalker, OutlinesUpToTheCommandLimitDrawAndOneMoreIsRefused)
{
    const std::size_t limit = ShapeWalker::kMaxOutputCommands;
    const auto lines = [](std::size_t commands) {
        std::string d = "M0 0";
        d.reserve(commands * 5);
        for (std::size_t i = 1; i < commands; ++i)
            d += " L1 1";
        return d;
    };
    const std::string rect = "<rect width='4' height='4'/>"; // 5 commands, closed
    struct Case {
        std::string name, body;
        std::size_t drawn; // shapes, or 0 when the walk is refused
    };
    const std::vector<Case> cases = {
        {"one path past the limit", "<path d='" + lines(limit) + " L7 9'/>", 0},
        {"one path at the limit", "<path d='" + lines(limit - 1) + " L7 9'/>", 1},
        {"a rect, then a path to the limit", rect + "<path d='" + lines(limit - 6) + " L7 9'/>", 2},
    };
    for (const Case& c : cases) {
        try {
            const auto shapes = walk(c.body);
            ASSERT_EQ(shapes.size(), c.drawn) << c.name;
            // Read to its end: the last command is the one written last.
            const PathCommand& last = shapes.back().commands.back();
            EXPECT_EQ(last.endpoint(), std::pair(7.0, 9.0)) << c.name;
            std::size_t commands = 0;
            for (const auto& shape : shapes)
                commands += shape.commands.size();
            EXPECT_EQ(commands, limit) << c.name;
        } catch (const ShapeWalker::WalkError& e) {
            EXPECT_EQ(c.drawn, 0u) << c.name << ": " << e.userText();
            EXPECT_EQ(e.kind, ShapeWalker::WalkError::Kind::tooManyCommands) << c.name;
        }
    }
}

// Drawings that uses multiply past a limit are refused by counting before anything is
// expanded: the walk adds no shape at all, whichever limit it names (the one a walk would
// reach first). Below the limits uses draw as before, hidden parts and the depth limit
// included.
TEST(ShapeWalker, UseBombsAreRefusedBeforeAnythingIsWalked)
{
    const auto fanOut = [](const std::string& leaf, int levels, int copies) {
        std::string body = "<defs>" + leaf;
        for (int level = 1; level <= levels; ++level) {
            body += "<g id='l" + std::to_string(level) + "'>";
            for (int k = 0; k < copies; ++k)
                body += "<use href='#l" + std::to_string(level - 1) + "'/>";
            body += "</g>";
        }
        return body + "</defs><use href='#l" + std::to_string(levels) + "'/>";
    };
    std::string longPath = "M0 0";
    for (int i = 0; i < 20000; ++i)
        longPath += " L1 1";
    struct Case {
        const char* name;
        std::string body;
        ShapeWalker::WalkError::Kind kind;
    };
    using K = ShapeWalker::WalkError::Kind;
    const std::vector<Case> cases = {
        {"10^12 paths", fanOut("<path id='l0' d='M0 0 L1 1 L2 2 L3 3 Z'/>", 12, 10), K::tooManyShapes},
        {"a billion empty groups", fanOut("<g id='l0'/>", 9, 10), K::tooManyElements},
        {"long outlines, few copies", fanOut("<path id='l0' d='" + longPath + "'/>", 1, 60), K::tooManyCommands},
        {"a group that uses itself twice",
         "<g id='a'><path d='M0 0 L1 0 L1 1 Z'/><use href='#a'/><use href='#a' x='1'/></g>", K::tooManyShapes},
        {"symbols", fanOut("<symbol id='l0'><rect width='1' height='1'/><circle r='1'/></symbol>", 8, 10),
         K::tooManyShapes},
    };
    for (const Case& c : cases) {
        const SVGDocument doc = SVGParser().parse("<svg xmlns='http://www.w3.org/2000/svg'>" + c.body + "</svg>");
        std::vector<DrawableShape> into;
        try {
            ShapeWalker::walk(*doc.root, {}, Affine2D::identity(), ShapeWalker::collectGradients(*doc.root),
                              ShapeWalker::collectReferenceables(*doc.root), CSSStylesheet::gather(*doc.root), into,
                              0);
            ADD_FAILURE() << c.name << ": walked";
        } catch (const ShapeWalker::WalkError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.name;
        }
        EXPECT_TRUE(into.empty()) << c.name << ": " << into.size() << " shapes were walked before the refusal";
    }

    // Under the limits nothing changes: 10^4 copies, hidden copies, a reference past the
    // sixteenth level.
    EXPECT_EQ(walk(fanOut("<path id='l0' d='M0 0 L1 1'/>", 4, 10)).size(), 10000u);
    EXPECT_EQ(walk(fanOut("<path id='l0' display='none' d='M0 0 L1 1'/>", 5, 10)).size(), 0u);
    EXPECT_EQ(walk("<g visibility='hidden'>" + fanOut("<path id='l0' visibility='visible' d='M0 0 L1 1'/>", 3, 10) +
                   "</g>")
                  .size(),
              1000u);
    EXPECT_EQ(walk(fanOut("<path id='l0' d='M0 0 L1 1'/>", 16, 1)).size(), 0u) << "seventeen nested uses";
    EXPECT_EQ(walk(fanOut("<path id='l0' d='M0 0 L1 1'/>", 15, 1)).size(), 1u);
}

// Rules apply as in a browser: by specificity, then in sheet order; over presentation
// attributes and under the style attribute; also for elements reached through use.
TEST(ShapeWalker, StyleSheetRulesApplyBySpecificityThenOrder)
{
    struct Case {
        std::string sheet;
        std::string attrs;
        Paint fill;
        double strokeWidth;
    };
    const std::vector<Case> cases = {
        {"#x{fill:red} path{fill:blue}", "id='x'", Paint::solid("#ff0000"), 1},
        {"path{fill:blue} #x{fill:red}", "id='x'", Paint::solid("#ff0000"), 1},
        {".b{fill:red} .a{fill:green;stroke-width:3}", "class='a b'", Paint::solid("#008000"), 3},
        {".a{fill:green} .b{fill:red}", "class=' a\tb '", Paint::solid("#ff0000"), 1},
        {".a{fill:green} .b{fill:red}", "class='a	b'", Paint::solid("#ff0000"), 1},
        {"PATH, .q {stroke-width:4} .q{fill:red}", "", Paint::solid("#000000"), 1},
        {".a{fill:red;stroke-width:2} .a{fill:blue}", "class='a'", Paint::solid("#0000ff"), 2},
        {".a{fill:red}", "class='a' style='fill:green'", Paint::solid("#008000"), 1},
        {".a{stroke-width:5}", "class='a' stroke-width='2'", Paint::solid("#000000"), 5},
        {".a{stroke-width:5 !important}", "class='a' style='stroke-width:2'", Paint::solid("#000000"), 5},
        {".a{fill:bogus}", "class='a' fill='red'", Paint::solid("#ff0000"), 1},
        {"#nope{fill:red} rect{fill:red}", "", Paint::solid("#000000"), 1},
    };
    for (const auto& c : cases) {
        const bool named = c.attrs.find("id=") != std::string::npos;
        const std::string id = named ? "x" : "p";
        const std::string body = "<style>" + c.sheet + "</style><defs><path " + (named ? "" : "id='p' ") +
                                 c.attrs + " " + kSquare + "/></defs><use href='#" + id + "'/><use href='#" + id +
                                 "'/>";
        auto shapes = walk(body);
        ASSERT_EQ(shapes.size(), 2u) << c.sheet;
        for (const auto& shape : shapes) {
            EXPECT_EQ(shape.fill, c.fill) << c.sheet << " " << c.attrs;
            EXPECT_EQ(shape.strokeWidth, c.strokeWidth) << c.sheet << " " << c.attrs;
        }
    }

    // Thousands of rules: each element still gets the last rule that names it.
    std::string sheet;
    for (int i = 0; i < 5000; ++i)
        sheet += ".c" + std::to_string(i % 2500) + "{stroke-width:" + std::to_string(i) + "}";
    auto shapes = walk("<style>" + sheet + "</style><path class='c7' " + std::string(kSquare) +
                       "/><path class='c2499 c3' " + kSquare + "/>");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].strokeWidth, 2507);
    EXPECT_EQ(shapes[1].strokeWidth, 4999);
}

// Long reference chains between gradients resolve in one pass; stops shared by many
// gradients and shapes count against the output limit.
TEST(ShapeWalker, GradientChainsAndSharedStopsStayBounded)
{
    constexpr int n = 20000;
    std::string defs = "<defs>";
    for (int i = 0; i < n; ++i)
        defs += "<linearGradient id='g" + std::to_string(i) + "' href='#g" + std::to_string(i + 1) + "'/>";
    defs += "<linearGradient id='g" + std::to_string(n) +
            "' gradientTransform='scale(2)'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
            "</linearGradient><linearGradient id='loopA' href='#loopB'/><linearGradient id='loopB' href='#loopA'/>"
            "</defs>";
    auto shapes = walk(defs + "<path fill='url(#g0)' " + std::string(kSquare) + "/><path fill='url(#g" +
                       std::to_string(n / 2) + ")' " + kSquare + "/>");
    ASSERT_EQ(shapes.size(), 2u);
    for (const auto& shape : shapes) {
        ASSERT_EQ(shape.fill.kind, Paint::Kind::linearGradient);
        ASSERT_EQ(shape.fill.linear.stops.size(), 2u);
        EXPECT_EQ(shape.fill.linear.stops[1].hex, "#0000ff");
    }

    // One gradient of 2,000 stops that 1,000 gradients refer to.
    std::string many = "<defs><linearGradient id='s'>";
    for (int i = 0; i < 2000; ++i)
        many += "<stop offset='0.5' stop-color='red'/>";
    many += "</linearGradient>";
    for (int i = 0; i < 1000; ++i)
        many += "<linearGradient id='r" + std::to_string(i) + "' href='#s'/>";
    many += "</defs>";
    try {
        walk(many + "<path fill='url(#r1)' " + std::string(kSquare) + "/>");
        FAIL();
    } catch (const ShapeWalker::WalkError& e) {
        EXPECT_EQ(e.kind, ShapeWalker::WalkError::Kind::tooManyCommands);
    }
    // Few gradients, many shapes painted with a long one.
    std::string painted = "<defs><linearGradient id='s'>";
    for (int i = 0; i < 2000; ++i)
        painted += "<stop offset='0.5' stop-color='red'/>";
    painted += "</linearGradient></defs><g id='a'><path fill='url(#s)' " + std::string(kSquare) +
               "/><use href='#a'/><use href='#a'/></g>";
    EXPECT_THROW(walk(painted), ShapeWalker::WalkError);
}

bool allFinite(const Paint& p)
{
    auto stops = [](const std::vector<GradientStop>& s) {
        return std::all_of(s.begin(), s.end(), [](const GradientStop& g) {
            return std::isfinite(g.offset) && std::isfinite(g.opacity);
        });
    };
    auto affine = [](const Affine2D& t) {
        return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
               std::isfinite(t.e) && std::isfinite(t.f);
    };
    const auto& l = p.linear;
    const auto& r = p.radial;
    return std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) && std::isfinite(l.y2) &&
           stops(l.stops) && affine(l.gradientTransform) && std::isfinite(r.cx) && std::isfinite(r.cy) &&
           std::isfinite(r.r) && std::isfinite(r.fx) && std::isfinite(r.fy) && stops(r.stops) &&
           affine(r.gradientTransform);
}

bool allFinite(const DrawableShape& s)
{
    for (const auto& c : s.commands)
        for (int i = 0; i < c.valueCount(); ++i)
            if (!std::isfinite(c.v[static_cast<std::size_t>(i)]))
                return false;
    if (s.strokeDashArray && (s.strokeDashArray->find("inf") != std::string::npos ||
                              s.strokeDashArray->find("nan") != std::string::npos))
        return false;
    return std::isfinite(s.strokeWidth) && std::isfinite(s.fillOpacity) && std::isfinite(s.strokeOpacity) &&
           std::isfinite(s.strokeMiterLimit) && allFinite(s.fill) && allFinite(s.stroke);
}

// Numbers out of a double's range never reach a drawn shape as infinity or NaN.
TEST(ShapeWalker, NoNonFiniteNumberLeavesTheWalk)
{
    const std::string p = kSquare;
    struct Case {
        std::string body;
        std::size_t shapes; // how many shapes are still drawn
    };
    const std::vector<Case> cases = {
        {"<path transform='scale(1e999)' " + p + "/>", 1},
        {"<path transform='rotate(1e308)' " + p + "/>", 1},
        {"<g transform='scale(1e200)'><path transform='scale(1e200)' " + p + "/></g>", 0},
        {"<g transform='scale(1e300)'><path d='M1e300 0 L1 1'/></g>", 0},
        {"<rect x='1e308' width='1e308' height='1'/>", 0},
        {"<g opacity='1e300'><g opacity='1e300'><path fill-opacity='1e300' stroke-opacity='1e308' " + p +
             "/></g></g>",
         1},
        {"<g transform='scale(1e150)'><path stroke='red' stroke-width='1e300' stroke-dasharray='1e300 2' "
         "stroke-miterlimit='1e308' d='M0 0 L1e-150 1e-150'/></g>",
         1},
        {"<defs><linearGradient id='g' x1='0' x2='1e308' gradientUnits='userSpaceOnUse' "
         "gradientTransform='scale(1e308)'><stop stop-color='red'/></linearGradient></defs>"
         "<path fill='url(#g)' transform='scale(1e10)' " + p + "/>",
         1},
        {"<defs><radialGradient id='r' r='1e308' gradientTransform='matrix(1e308 0 0 1e308 0 0)'>"
         "<stop offset='1e999' stop-opacity='1e999' stop-color='blue'/></radialGradient></defs>"
         "<path fill='url(#r)' stroke='url(#r)' d='M0 0 L1e300 1e300 L0 1e300 Z'/>",
         1},
        {"<path d='M0 0 L1e999 1' stroke='red'/>", 1},
    };
    for (const auto& c : cases) {
        const auto shapes = walk(c.body);
        EXPECT_EQ(shapes.size(), c.shapes) << c.body;
        for (const auto& s : shapes) {
            EXPECT_TRUE(allFinite(s)) << c.body;
            EXPECT_GE(s.fillOpacity, 0) << c.body;
            EXPECT_LE(s.fillOpacity, 1) << c.body;
            EXPECT_LE(s.strokeOpacity, 1) << c.body;
        }
    }
}

TEST(ShapeWalker, Gradients)
{
    auto shapes = walk(
        "<defs><linearGradient id='Base' x1='0.3' x2='100%' gradientUnits='userSpaceOnUse' "
        "gradientTransform='scale(2)'>"
        "<stop offset='50%' stop-color='#F00' style='stop-color:blue'/><stop offset='x' style='stop-color:blue;"
        "stop-opacity:0.5'/><stop stop-color='currentColor' stop-opacity='bad' style='stop-opacity:0.2'/>"
        "</linearGradient>"
        "<linearGradient id='Child' xlink:href='#Base' x1='0.7'/>"
        "<radialGradient id='R' href='#Rb' cx='0.2'/><radialGradient id='Rb' fx='0.9' r='0.4' cy='0.1'/>"
        "<linearGradient id='loopA' href='#loopB'/><linearGradient id='loopB' href='#loopA'/></defs>"
        "<path fill='url(#Child)' " + std::string(kSquare) + "/><path fill=\"url('#R')\" " + kSquare +
        "/><path fill='url(#loopA)' " + kSquare + "/>");
    ASSERT_EQ(shapes.size(), 3u);
    ASSERT_EQ(shapes[0].fill.kind, Paint::Kind::linearGradient);
    const LinearGradient& g = shapes[0].fill.linear;
    EXPECT_EQ(g.x1, 0.7);
    // A percentage in user space is of the viewport: a page's 300 px across here.
    EXPECT_EQ(g.x2, 300);
    EXPECT_TRUE(g.inUserSpace);
    EXPECT_EQ(g.gradientTransform, Affine2D::scale(2, 2));
    ASSERT_EQ(g.stops.size(), 3u);
    // The style attribute over the attribute; currentColor with no colour set is the host's
    // (black here), and an invalid attribute is passed over for the style's value.
    EXPECT_EQ(g.stops[0], (GradientStop{0.5, "#0000ff", 1}));
    EXPECT_EQ(g.stops[1], (GradientStop{0, "#0000ff", 0.5}));
    EXPECT_EQ(g.stops[2], (GradientStop{0, "#000000", 0.2}));
    ASSERT_EQ(shapes[1].fill.kind, Paint::Kind::radialGradient);
    const RadialGradient& r = shapes[1].fill.radial;
    EXPECT_EQ(r.cx, 0.2);
    EXPECT_EQ(r.cy, 0.1);
    EXPECT_EQ(r.r, 0.4);
    // The focus is inherited along the reference as the centre is; unset, it is the centre.
    EXPECT_EQ(r.fx, 0.9);
    EXPECT_EQ(r.fy, 0.1);
    // Bounding-box units are carried in user space: the 10 by 10 box becomes the transform.
    EXPECT_TRUE(r.inUserSpace);
    EXPECT_EQ(r.gradientTransform, Affine2D::scale(10, 10));
    EXPECT_TRUE(shapes[2].fill.linear.stops.empty());
    // Two shapes from one gradient hold equal values.
    EXPECT_EQ(ShapeWalker::collectGradients(*SVGParser().parse("<svg><linearGradient id='a'/></svg>").root)
                  .linear.at("a"),
              LinearGradient{});
}

// Strokes are in root units like the outlines they follow.
TEST(ShapeWalker, StrokeLengthsFollowTheTransform)
{
    struct Case {
        const char* transform;
        double width;
        std::optional<std::string> dashes;
    };
    for (const Case& c : {Case{"scale(2)", 6, "8 4"}, Case{"translate(5 5)", 3, "4 2"},
                          Case{"rotate(30)scale(.5)", 1.5, "2 1"},
                          // Non-uniform: the geometric mean of the two scales.
                          Case{"scale(4 1)", 6, "8 4"}}) {
        const std::string dash = std::string(c.transform) == "translate(5 5)" ? "4,2" : "4 2";
        auto shapes = walk(std::string("<g transform='") + c.transform + "'><path stroke='red' stroke-width='3' "
                           "stroke-dasharray='" + dash + "' " + kSquare + "/></g>");
        ASSERT_EQ(shapes.size(), 1u) << c.transform;
        EXPECT_NEAR(shapes[0].strokeWidth, c.width, 1e-9) << c.transform;
        EXPECT_EQ(shapes[0].strokeDashArray, c.dashes) << c.transform;
    }
    // Lengths with units and percentages (of the viewport's normalised diagonal) are in user
    // units; numbers run together part as in any list.
    auto shapes = walk(std::string("<g transform='scale(2)'><path stroke-dasharray='4px 2' ") + kSquare + "/></g>");
    EXPECT_EQ(shapes.at(0).strokeDashArray, "8 4");
    shapes = walk(std::string("<path stroke-dasharray='1pt,10% .5.5' ") + kSquare + "/>", "viewBox='0 0 10 10'");
    EXPECT_EQ(shapes.at(0).strokeDashArray, "1.3333333333333333 1 0.5 0.5");
}

// The dash offset is inherited, follows the transform into root units like the dash lengths,
// and a value that is no length is ignored as a renderer ignores it.
TEST(ShapeWalker, DashOffsetsAreInheritedAndFollowTheTransform)
{
    const std::string sq = kSquare;
    const struct {
        std::string markup;
        std::optional<std::string> offset;
    } cases[] = {
        {"<path " + sq + "/>", std::nullopt},
        {"<g stroke-dashoffset='3'><path " + sq + "/></g>", "3"},
        {"<g transform='scale(2)' style='stroke-dashoffset: -1.5'><path " + sq + "/></g>", "-3"},
        {"<g stroke-dashoffset='3'><path stroke-dashoffset='oops' " + sq + "/></g>", "3"},
        {"<g stroke-dashoffset='3'><path stroke-dashoffset=' 4 ' " + sq + "/></g>", "4"},
        {"<g transform='scale(2)'><path stroke-dashoffset='2px' " + sq + "/></g>", "4"},
        {"<path stroke-dashoffset='10%' " + sq + "/>", "1"},
    };
    for (const auto& c : cases) {
        auto shapes = walk("<g stroke='red' stroke-dasharray='4 2'>" + c.markup + "</g>", "viewBox='0 0 10 10'");
        ASSERT_EQ(shapes.size(), 1u) << c.markup;
        EXPECT_EQ(shapes[0].strokeDashOffset, c.offset) << c.markup;
    }
}

// A browser dashes a rectangle along its own axes otherwise than any other outline (the
// join at its start): the shape says when a dashed outline is one, judged before the
// transform, since a turned rectangle is still one to the browser and a diamond is not.
TEST(ShapeWalker, DashedRectanglesAreMarkedInTheirOwnSpace)
{
    const std::pair<const char*, bool> cases[] = {
        {"<rect x='2' y='2' width='6' height='4'/>", true},
        {"<path d='M2 2V8H8V2Z'/>", true},                         // drawn the other way round
        {"<path d='M2 2H8V8H2V2Z'/>", true},                       // a side back to the start, then closed
        {"<polygon points='2,2 8,2 8,8 2,8'/>", true},
        {"<rect x='2' y='2' width='6' height='4' transform='rotate(30 5 5)'/>", true},
        {"<path d='M5 1L9 5L5 9L1 5Z'/>", false},                  // a square turned by its own data
        {"<path d='M2 2H8V8H2Z M3 3H4V4H3Z'/>", false},            // two subpaths
        {"<path d='M2 2H8V8H2V2'/>", false},                       // not closed
        {"<path d='M2 2H5H8V8H2Z'/>", false},                      // a corner that does not turn
        {"<path d='M2 2L8 2L9 8L2 8Z'/>", false},
        {"<rect x='2' y='2' width='6' height='4' rx='1'/>", false},
    };
    for (const auto& [markup, rectangle] : cases) {
        auto shapes = walk(std::string("<g fill='none' stroke='red' stroke-dasharray='2 1'>") + markup + "</g>",
                           "viewBox='0 0 10 10'");
        ASSERT_EQ(shapes.size(), 1u) << markup;
        EXPECT_EQ(shapes[0].rectangle, rectangle) << markup;
    }
    // Undashed, nothing reads it.
    EXPECT_FALSE(walk("<rect x='2' y='2' width='6' height='4' fill='none' stroke='red'/>").at(0).rectangle);
}

// A dashed rectangle turned or skewed out of its own axes carries the map of those axes (in
// root units: determinant ±1), along which its dashes fall; moved, evenly scaled or mirrored
// it stays a rectangle in root space and carries none.
TEST(ShapeWalker, TurnedDashedRectanglesCarryTheirOwnAxes)
{
    const double h = std::sqrt(0.5), t = std::tan(0.25 * std::acos(-1.0)); // 45 degrees
    const std::pair<const char*, Affine2D> cases[] = {
        {"transform='translate(1 2) scale(2)'", {}},
        {"transform='scale(-2 2)'", {}},
        {"transform='rotate(45 5 5)'", {h, h, -h, h, 0, 0}},
        {"transform='scale(2) rotate(-45)'", {h, -h, h, h, 0, 0}},
        {"transform='skewX(45)'", {1, 0, t, 1, 0, 0}},
        {"transform='scale(2 0.5)'", {2, 0, 0, 0.5, 0, 0}},
    };
    for (const auto& [transform, axes] : cases) {
        auto shapes = walk(std::string("<rect x='2' y='2' width='6' height='4' fill='none' stroke='red' "
                                       "stroke-dasharray='2 1' ") + transform + "/>",
                           "viewBox='0 0 10 10'");
        ASSERT_EQ(shapes.size(), 1u) << transform;
        const Affine2D& m = shapes[0].rectangleAxes;
        const double got[] = {m.a, m.b, m.c, m.d, m.e, m.f}, want[] = {axes.a, axes.b, axes.c, axes.d, 0, 0};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-12) << transform << " [" << k << "]";
    }
    // Undashed, or no rectangle: nothing to carry.
    EXPECT_TRUE(walk("<rect width='6' height='4' fill='none' stroke='red' transform='rotate(30)'/>")
                    .at(0).rectangleAxes.isIdentity());
    EXPECT_TRUE(walk("<circle r='4' fill='none' stroke='red' stroke-dasharray='2' transform='rotate(30)'/>")
                    .at(0).rectangleAxes.isIdentity());
}

// A stroke drawn through a map that stretches one way more than another is not one width:
// the shape says so, for the targets to name what they lose.
TEST(ShapeWalker, StrokesUnderUnevenScalesAreMarked)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"scale(2)", false},
        {"rotate(30) scale(3)", false},
        {"scale(-1 1)", false}, // a mirror keeps widths
        {"scale(2 1) scale(.5 1)", false},
        {"scale(4 1)", true},
        {"skewX(20)", true},
        {"rotate(30) scale(1 2)", true},
        {"matrix(1 0.001 0 1 0 0)", true},
    };
    for (const auto& [transform, uneven] : cases) {
        auto shapes = walk(std::string("<g transform='") + transform + "'><path stroke='red' " + kSquare + "/></g>");
        ASSERT_EQ(shapes.size(), 1u) << transform;
        EXPECT_EQ(shapes[0].unevenStrokeScale, uneven) << transform;
    }
}

TEST(ShapeWalker, HiddenElementsDrawNothing)
{
    struct Case {
        const char* body;
        std::size_t shapes;
    };
    const std::string p = kSquare;
    for (const Case& c : {Case{"<g display='none'><path d='M0 0H1'/></g><path d='M0 0H1'/>", 1},
                          Case{"<path style='display: none' d='M0 0H1'/>", 0},
                          Case{"<style>.h{display:none}</style><path class='h' d='M0 0H1'/>", 0},
                          Case{"<g visibility='hidden'><path d='M0 0H1'/><path visibility='visible' d='M0 0H1'/></g>", 1},
                          Case{"<path visibility='collapse' d='M0 0H1'/><path visibility='inherit' d='M0 0H1'/>", 1},
                          Case{"<defs><path id='p' display='none' d='M0 0H1'/></defs><use href='#p'/>", 0}}) {
        EXPECT_EQ(walk(c.body).size(), c.shapes) << c.body;
    }
}

TEST(ShapeWalker, EveryColourKeyword)
{
    auto shapes = walk("<defs><linearGradient id='g'><stop stop-color='DarkSlateGray'/></linearGradient></defs>"
                       "<path fill='gold' stroke='rebeccapurple' d='M0 0H1V1Z'/><path fill='url(#g)' d='M0 0H1V1Z'/>"
                       "<path fill='notacolour' d='M0 0H1V1Z'/>");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].fill, Paint::solid("#ffd700"));
    EXPECT_EQ(shapes[0].stroke, Paint::solid("#663399"));
    EXPECT_EQ(shapes[1].fill.linear.stops.at(0).hex, "#2f4f4f");
    EXPECT_EQ(shapes[2].fill, Paint::solid("#000000"));
}

// A gradient is drawn in the user space of the element that uses it: its transform
// comes along into root space.
TEST(ShapeWalker, GradientsFollowTheElementTransform)
{
    auto shapes = walk("<defs><radialGradient id='r' gradientUnits='userSpaceOnUse' cx='5' cy='5' r='5' "
                       "gradientTransform='scale(1 .5)'/></defs>"
                       "<g transform='translate(10 0)'><path fill='url(#r)' d='M0 0H10V10H0Z'/></g>");
    ASSERT_EQ(shapes.size(), 1u);
    const RadialGradient& g = shapes[0].fill.radial;
    EXPECT_TRUE(g.inUserSpace);
    EXPECT_EQ(g.gradientTransform, (Affine2D{1, 0, 0, 0.5, 10, 0}));
    EXPECT_EQ(g.r, 5);
}

TEST(ShapeWalker, ClipPathsMasksAndFiltersAreReported)
{
    auto result = ShapeWalker::shapesWithWarnings(SVGParser().parse(
        "<svg xmlns='http://www.w3.org/2000/svg'><defs><clipPath id='c'><rect width='1' height='1'/></clipPath>"
        "<filter id='f'/></defs>"
        "<g clip-path='url(#c)'><path clip-path='url(#c)' d='M0 0H1'/></g><path style='filter:url(#f)' d='M0 0H1'/>"
        "<path clip-path='none' mask='none' d='M0 0H1'/><path display='none' mask='url(#m)' d='M0 0H1'/></svg>"));
    EXPECT_EQ(result.shapes.size(), 3u);
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0], (ShapeWalker::WalkWarning{ShapeWalker::WalkWarning::Kind::clipPath, 2}));
    EXPECT_EQ(result.warnings[0].description(), "2 clip paths are not drawn");
    EXPECT_EQ(result.warnings[1].description(), "1 filter is not drawn");
    EXPECT_TRUE(ShapeWalker::shapesWithWarnings(SVGParser().parse("<svg><path d='M0 0H1'/></svg>")).warnings.empty());
}

TEST(ShapeWalker, DeepTransformNestingWithUseDoesNotExhaustTheStack)
{
    std::string body = "<g id='top'>";
    for (int i = 0; i < 990; ++i)
        body += "<g transform='translate(1 0)'>";
    body += "<path d='M0 0 L1 0'/><use href='#top'/>";
    for (int i = 0; i < 990; ++i)
        body += "</g>";
    body += "</g>";
    auto shapes = walk(body);
    ASSERT_EQ(shapes.size(), 17u);
    EXPECT_EQ(shapes.back().commands[0], C::moveTo(990 * 17, 0));
}

TEST(ShapeWalker, StyleProp)
{
    const std::string style = " Fill : red ; ;stroke;fill:blue;STROKE-width: 2 ";
    EXPECT_EQ(ShapeWalker::styleProp(&style, "fill"), "red");
    EXPECT_EQ(ShapeWalker::styleProp(&style, "stroke-width"), "2");
    EXPECT_EQ(ShapeWalker::styleProp(&style, "stroke"), std::nullopt);
    EXPECT_EQ(ShapeWalker::styleProp(nullptr, "fill"), std::nullopt);
}

// Every shared icon walks without trouble and every shape has an outline.
TEST(ShapeWalker, SharedIcons)
{
    std::size_t shapes = 0;
    for (const auto& text : test::sharedIconTexts()) {
        SVGDocument doc;
        try {
            doc = SVGParser().parse(text);
        } catch (const SVGParseError&) {
            continue;
        }
        for (const auto& s : ShapeWalker::shapes(doc)) {
            ++shapes;
            EXPECT_FALSE(s.commands.empty());
        }
    }
    if (!test::sharedIconTexts().empty()) {
        EXPECT_GT(shapes, 500u);
    }
}

} // namespace
} // namespace norv
