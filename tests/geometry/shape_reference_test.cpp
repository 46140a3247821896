// Basic shapes agree with the outlines of an independent renderer: rsvg-convert writes
// every shape as a cairo path when asked for SVG output.
#include "geometry/shape_synthesizer.h"

#include "test_data.h"

#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <set>

namespace norv {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Dense samples along the outline (curves at 32 steps, lines at 8).
Points flatten(const std::vector<PathCommand>& cmds)
{
    Points out;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    // The start point is not emitted because the previous step already added it. The current point
    // may change only after the loop, since each sample is interpolated from the old one.
    auto line = [&](double x, double y) {
        for (int i = 1; i <= 8; ++i)
            out.emplace_back(cx + (x - cx) * i / 8, cy + (y - cy) * i / 8);
        cx = x;
        cy = y;
    };
    for (const auto& c : cmds) {
        const auto& v = c.v;
        switch (c.kind) {
        case PathCommand::Kind::moveTo:
            // The subpath start is remembered here because a close draws a line back to it and
            // continues from there.
            cx = sx = v[0];
            cy = sy = v[1];
            out.emplace_back(cx, cy);
            break;
        case PathCommand::Kind::lineTo: line(v[0], v[1]); break;
        case PathCommand::Kind::close: line(sx, sy); break;
        case PathCommand::Kind::quadTo:
        case PathCommand::Kind::curveTo: {
            const bool cubic = c.kind == PathCommand::Kind::curveTo;
            // The four points of a cubic: the current point, two controls and the end. For a
            // quadratic the last three are replaced below so that one sampling loop serves both.
            double p[4][2] = {{cx, cy}, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
            if (!cubic) {
                p[3][0] = v[2], p[3][1] = v[3];
                p[2][0] = v[2], p[2][1] = v[3];
                // The quadratic's control as the equivalent cubic's two controls.
                p[1][0] = cx + 2.0 / 3 * (v[0] - cx), p[1][1] = cy + 2.0 / 3 * (v[1] - cy);
                // The second control lies two thirds of the way from the end to the quadratic's
                // control. For start (0, 0), control (3, 3) and end (6, 0) the cubic controls are
                // (2, 2) and (4, 2).
                p[2][0] = v[2] + 2.0 / 3 * (v[0] - v[2]), p[2][1] = v[3] + 2.0 / 3 * (v[1] - v[3]);
            }
            for (int i = 1; i <= 32; ++i) {
                // t runs from 1/32 to exactly 1, so the curve's end is sampled while its start,
                // already in the list, is not repeated. The four weights add up to 1.
                const double t = i / 32.0, u = 1 - t;
                const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                double x = 0, y = 0;
                for (int k = 0; k < 4; ++k)
                    x += w[k] * p[k][0], y += w[k] * p[k][1];
                out.emplace_back(x, y);
            }
            cx = p[3][0];
            cy = p[3][1];
            break;
        }
        }
    }
    return out;
}

// Largest distance from a sample of a to the polyline through the samples of b.
double directedDistance(const Points& a, const Points& b)
{
    double worst = 0;
    for (auto [px, py] : a) {
        // If b has fewer than two points the distance stays infinite, so a missing outline fails
        // the comparison instead of passing it.
        double best = INFINITY;
        for (std::size_t i = 0; i + 1 < b.size(); ++i) {
            const auto [x0, y0] = b[i];
            const auto [x1, y1] = b[i + 1];
            const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
            // The point is projected onto the segment and kept between its ends. Repeated samples
            // give a segment of zero length, where dividing by len2 would be invalid, so its first
            // point is used.
            const double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

bool plainNumber(const std::string& text) { return parseCNumber(text).has_value(); }

// A copy of a basic shape with only its geometry, when every geometry value is a plain
// number (units and padding are read differently on purpose).
SVGElementPtr geometryOnly(const SVGElement& e)
{
    static const std::set<std::string> geometry = {"x",  "y",  "width", "height", "rx", "ry", "cx",
                                                   "cy", "r",  "x1",    "y1",     "x2", "y2"};
    auto copy = SVGElement::make(e.name);
    for (const auto& a : e.attributes) {
        if (a.name == "points") {
            // Any minus sign rejects the polygon, even in a well separated list such as "0,0
            // -5,3".
            if (std::count_if(a.value.begin(), a.value.end(), [](char c) { return c == '-'; }) > 0)
                return nullptr; // "10-5" pieces are read differently from path syntax
            copy->setAttr("points", a.value);
        } else if (geometry.contains(a.name)) {
            // One unusable value drops the whole shape, because leaving out just that attribute
            // would compare a different shape.
            if (!plainNumber(a.value))
                return nullptr;
            // Other attributes, such as transform or style, are not copied, so both sides see
            // nothing but the bare geometry.
            copy->setAttr(a.name, a.value);
        }
    }
    return copy;
}

// The shell's lookup returns 0 only when it finds the command; its output is discarded to keep the
// test log quiet.
bool haveRenderer() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

void compareWithRenderer(const std::vector<SVGElementPtr>& elements)
{
    // The outlines are stored in the same order as the shapes are added to the SVG, since the
    // comparison pairs them by index.
    std::vector<std::vector<PathCommand>> mine;
    auto root = SVGElement::make("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                                         {"width", "1000"}, {"height", "1000"}, {"viewBox", "0 0 1000 1000"}});
    for (const auto& e : elements) {
        auto cmds = ShapeSynthesizer::commands(*e);
        if (!cmds || cmds->empty() || e->name == "line" || e->name == "polyline")
            continue; // lines draw nothing without a stroke
        // The renderer culls shapes outside its canvas.
        const auto box = PathBoundingBox::of(*cmds);
        // A shape that is culled would yield no path and shift every later pair, so anything
        // reaching outside the 1000 by 1000 canvas is left out on both sides.
        if (box.minX < 0 || box.minY < 0 || box.maxX > 1000 || box.maxY > 1000)
            continue;
        e->setAttr("fill", "#000");
        // The caller's element itself goes into the tree, fill included, so the elements passed in
        // are modified.
        root->appendChild(SVGNode::makeElement(e));
        mine.push_back(*cmds);
    }
    if (mine.empty())
        return;
    SVGDocument doc;
    doc.root = root;
    // The directory object must live until the output has been read back, as both files are inside
    // it.
    test::TempDir dir;
    const auto in = dir.path() / "in.svg", out = dir.path() / "out.svg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the renderer opens it.
    std::ofstream(in) << SVGSerializer::serialize(doc);
    const std::string cmd = "rsvg-convert -f svg -o '" + out.string() + "' '" + in.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SVGDocument rendered = SVGParser().parse(test::readFile(out));
    std::vector<std::vector<PathCommand>> theirs;
    rendered.root->walkElements([&](SVGElement& e) {
        if (e.name == "path")
            if (const std::string* d = e.findAttr("d"))
                theirs.push_back(PathParser::parse(*d));
    });
    // Each shape must come back as exactly one path. Stopping here also keeps the loop from
    // reading past the end of theirs.
    ASSERT_EQ(theirs.size(), mine.size());
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const Points a = flatten(mine[i]), b = flatten(theirs[i]);
        // Both directions are needed: if one outline has an extra part, the distance from the
        // other one to it can still be zero.
        const double d = std::max(directedDistance(a, b), directedDistance(b, a));
        // The two sides may split their curves differently, so they are compared by distance,
        // within 0.05 units, and not command by command.
        EXPECT_LT(d, 0.05) << PathSerializer::serialize(mine[i]) << "\nvs " << PathSerializer::serialize(theirs[i]);
    }
}

TEST(ShapeSynthesizerReference, TableOfShapesMatchesRsvg)
{
    if (!haveRenderer())
        GTEST_SKIP() << "rsvg-convert not installed";
    // The rectangles cover square corners, a single given radius, two different radii, and an rx
    // of 50 that is larger than half the width of 20. The circle of radius 250 magnifies small
    // differences in how a circle is approximated. The polygons mix spaces and commas as
    // separators.
    const char* shapes[] = {
        "<rect x='1' y='2' width='20' height='10'/>",
        "<rect x='1' y='2' width='20' height='10' rx='2'/>",
        "<rect x='30' y='2' width='20' height='10' rx='50'/>",
        "<rect x='60' y='2' width='20' height='10' ry='3'/>",
        "<rect x='90' y='2' width='20' height='10' rx='4' ry='1'/>",
        "<circle cx='10' cy='50' r='10'/>",
        "<circle cx='300' cy='300' r='250'/>",
        "<ellipse cx='50' cy='50' rx='20' ry='5'/>",
        "<polygon points='0,100 10,100 10,110'/>",
        "<polygon points='200 200,250 260 180,240 300 300'/>",
    };
    std::vector<SVGElementPtr> elements;
    // Each string is parsed as a document of its own, so the shape is its root element.
    for (const char* s : shapes)
        elements.push_back(SVGParser().parse(s).root);
    compareWithRenderer(elements);
}

TEST(ShapeSynthesizerReference, SharedIconShapesMatchRsvg)
{
    if (!haveRenderer() || test::sharedIconTexts().empty())
        GTEST_SKIP() << "rsvg-convert or shared icons missing";
    std::vector<SVGElementPtr> elements;
    for (const auto& text : test::sharedIconTexts()) {
        SVGDocument doc;
        try {
            doc = SVGParser().parse(text);
        } catch (const SVGParseError&) {
            // An icon that cannot be parsed is passed over, so one bad file does not end the
            // comparison.
            continue;
        }
        doc.root->walkElements([&](SVGElement& e) {
            // Lines and polylines are left out here because the comparison would skip them anyway.
            static const std::set<std::string> basic = {"rect", "circle", "ellipse", "polygon"};
            if (basic.contains(e.name))
                if (auto copy = geometryOnly(e))
                    elements.push_back(copy);
        });
    }
    // Many shapes can be filtered out above, so a minimum is required to show that the comparison
    // still has something to work on.
    EXPECT_GT(elements.size(), 20u);
    compareWithRenderer(elements);
}

} // namespace
} // namespace norv
