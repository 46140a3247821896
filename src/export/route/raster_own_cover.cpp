/*
 * Decides whether a paint is certain to be opaque and whether a clip leaves a box whole, and
 * measures how edges lie inside or beside opaque shapes. Outlines are first reduced to rings of
 * points by flattenSubpath, and the winding, clip and cover computations work on those rings.
 * OpaqueCover gathers shapes through add, turns each into rings when edgesOver next runs, and
 * keeps the rings for later calls. It holds the added elements by pointer, so they must outlive
 * those calls.
 */
#include "export/route/raster_own_cover.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace norv {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(cssTrim(text));
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the cast.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A colour without alpha: #rgb, #rrggbb, rgb() of three numbers, or a name (the names that
// are not colours, or are not opaque, excepted; unknown names the route refuses elsewhere).
bool opaqueColour(std::string_view value)
{
    const std::string v = lowered(value);
    if (v.empty())
        return false;
    if (v[0] == '#') {
        // Four or eight hex digits carry alpha, so only three or six are taken.
        if (v.size() != 4 && v.size() != 7)
            return false;
        return std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    // Two commas mean three channels: rgb(1,2,3,0.5) has three and is refused, as is the
    // space-separated form, which has none.
    if (v.rfind("rgb(", 0) == 0)
        return v.back() == ')' && std::count(v.begin(), v.end(), ',') == 2 && v.find('/') == std::string::npos;
    for (const char* not_opaque : {"none", "transparent", "currentcolor", "inherit", "context-fill", "context-stroke"})
        if (v == not_opaque)
            return false;
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The value a stop gives a property, from its attribute or its style (every one given
// counts: `ok` must hold for each); true when none is given.
bool eachGiven(const SVGElement& stop, std::string_view property, bool (*ok)(std::string_view))
{
    // Attribute and style are both tested, without working out which wins; `property` must come in
    // lower case, since declaration names are lowered before comparing.
    if (const std::string* v = stop.findAttr(std::string(property)); v && !ok(*v))
        return false;
    if (const std::string* style = stop.findAttr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (lowered(d.name) == property && !ok(d.value))
                return false;
    return true;
}

bool fullOpacity(std::string_view value)
{
    // Text that gives no number counts as not opaque, while a value above 1 passes because opacity
    // is clamped to 1.
    const std::optional<double> n = cssNumber(value);
    return n && *n >= 1;
}

// Walks from template to template by href. The limit of 16 gradients makes a cycle of references
// end in false, and a null from `find` ends the loop the same way.
bool opaqueGradient(const SVGElement* gradient, const std::function<const SVGElement*(std::string_view)>& find)
{
    // The stops are those of the first template in the chain that has any.
    for (int hops = 0; gradient && hops < 16; ++hops) {
        const std::string_view kind = localName(gradient->name);
        if (kind != "linearGradient" && kind != "radialGradient")
            return false;
        int stops = 0;
        for (const SVGNode& node : gradient->children)
            if (const SVGElement* stop = node.asElement(); stop && localName(stop->name) == "stop") {
                ++stops;
                if (!eachGiven(*stop, "stop-opacity", fullOpacity) || !eachGiven(*stop, "stop-color", opaqueColour))
                    return false;
            }
        // Reaching here with stops means every one passed; a gradient without stops goes on to its
        // template instead.
        if (stops > 0)
            return true;
        const std::string* href = gradient->findAttr("href");
        if (!href)
            href = gradient->findAttr("xlink:href");
        // Only a reference within the document can be followed, so anything not starting with # is
        // refused.
        if (!href || href->empty() || (*href)[0] != '#')
            return false;
        gradient = find(std::string_view(*href).substr(1));
    }
    return false;
}

// Projects the point on the segment and clamps to its ends: from (13, 4) to the segment (0,
// 0)-(10, 0), t is 1.3, held to 1, and the distance is 5. A segment of no length keeps t at 0 and
// measures to its single point.
double distanceToSegment(double px, double py, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double along = dx * dx + dy * dy;
    const double t = along > 0 ? std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / along, 0.0, 1.0) : 0;
    return std::hypot(px - a[0] - t * dx, py - a[1] - t * dy);
}

} // namespace

bool opaquePaint(std::string_view value, const std::function<const SVGElement*(std::string_view)>& find)
{
    const std::string v = lowered(value);
    if (v.rfind("url(", 0) != 0)
        return opaqueColour(v);
    const std::size_t close = v.find(')');
    if (close == std::string::npos)
        return false;
    // The id is cut from the original text because ids are case-sensitive. The offset found in `v`
    // still fits, as lowering changes no lengths and both are trimmed alike: in URL(#Grad) the
    // bracket is at 9, so five characters from 4 give #Grad.
    std::string_view id = cssTrim(std::string_view(cssTrim(value)).substr(4, close - 4));
    // Drops the quotes at both ends; a lone quote leaves an empty id, which the next test refuses.
    if (!id.empty() && (id.front() == '"' || id.front() == '\''))
        id = id.substr(1, id.size() >= 2 ? id.size() - 2 : 0);
    if (id.empty() || id.front() != '#')
        return false;
    return opaqueGradient(find(id.substr(1)), find);
}

// Gives the start of the first piece, then the end of each piece. Nothing closes the ring here:
// callers join the last point to the first by wrapping the index, and a repeated closing point
// only adds an edge of no length.
std::vector<std::array<double, 2>> flattenSubpath(const Subpath& subpath)
{
    std::vector<std::array<double, 2>> points;
    if (subpath.pieces.empty())
        return points;
    points.push_back({subpath.pieces.front().x0, subpath.pieces.front().y0});
    for (const OutlinePiece& p : subpath.pieces) {
        const std::array<double, 8>& c = p.curve;
        if (!p.straight && c != std::array<double, 8>{})
            for (int i = 1; i < 16; ++i) {
                // Fifteen inner points of the cubic, at t = 1/16 to 15/16; the end is added below
                // from the piece itself, so neighbouring pieces meet exactly.
                const double t = i / 16.0, u = 1 - t;
                points.push_back({u * u * u * c[0] + 3 * u * u * t * c[2] + 3 * u * t * t * c[4] + t * t * t * c[6],
                                  u * u * u * c[1] + 3 * u * u * t * c[3] + 3 * u * t * t * c[5] + t * t * t * c[7]});
            }
        points.push_back({p.x1, p.y1});
    }
    return points;
}

// The sign of the shoelace sum, turned over when the transform mirrors. The ring (0,0), (1,0),
// (1,1), (0,1) sums to +2, so it gives 1 under a positive `det` and -1 under a negative one. Zero
// means no direction can be told, and rimSides skips such a subpath.
double fillWinding(const Subpath& subpath, double det)
{
    const std::vector<std::array<double, 2>> ring = flattenSubpath(subpath);
    double area = 0;
    for (std::size_t i = 0; i < ring.size(); ++i)
        area += ring[i][0] * ring[(i + 1) % ring.size()][1] - ring[(i + 1) % ring.size()][0] * ring[i][1];
    if (area == 0 || det == 0)
        return 0;
    return (area > 0) == (det > 0) ? 1 : -1;
}

const SVGElement* soleClipElement(const SVGElement& clipPath)
{
    // Either attribute would place the child in other coordinates than the plain user units
    // callers go by.
    if (clipPath.hasAttr("transform") || cssTrim(clipPath.attr("clipPathUnits").value_or("")) == "objectBoundingBox")
        return nullptr;
    const SVGElement* only = nullptr;
    for (const SVGNode& node : clipPath.children)
        if (const SVGElement* child = node.asElement()) {
            if (only)
                return nullptr;
            only = child;
        }
    return only;
}

// True only when the clip is a single path that `m` turns into an axis-aligned rectangle
// containing all of `box` (x, y, width, height). Any doubt gives false.
bool clipsNothingShown(const SVGElement& clipPath, const std::array<double, 6>& m, const std::array<double, 4>& box)
{
    const SVGElement* only = soleClipElement(clipPath);
    if (!only || localName(only->name) != "path" || only->hasAttr("transform") || only->hasAttr("style") ||
        only->hasAttr("clip-path"))
        return false;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(*only);
    if (!outline || outline->size() != 1)
        return false;
    std::vector<std::array<double, 2>> ring = flattenSubpath(outline->front());
    if (ring.size() < 4)
        return false;
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left, twice = 0;
    // Points are placed by `m` before measuring, so a rectangle turned by 45° fails the area test
    // below while a quarter turn passes.
    for (std::array<double, 2>& p : ring) {
        p = {m[0] * p[0] + m[2] * p[1] + m[4], m[1] * p[0] + m[3] * p[1] + m[5]};
        left = std::min(left, p[0]);
        right = std::max(right, p[0]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    for (std::size_t i = 0; i < ring.size(); ++i)
        twice += ring[i][0] * ring[(i + 1) % ring.size()][1] - ring[(i + 1) % ring.size()][0] * ring[i][1];
    // A polygon within its bounding box as large as the box fills it.
    const double boxArea = (right - left) * (bottom - top);
    // A 10 by 10 square has area 100, equal to its bounds; a diamond in the same bounds has 50 and
    // is refused. The area has a relative tolerance, but the containment tests have none.
    return std::isfinite(boxArea) && boxArea > 0 && std::abs(std::abs(twice) / 2 - boxArea) <= 1e-9 * boxArea &&
           left <= box[0] && top <= box[1] && right >= box[0] + box[2] && bottom >= box[1] + box[3];
}

void OpaqueCover::add(const SVGElement& shape, const std::array<double, 6>& ctm)
{
    Shape added;
    added.path = &shape;
    added.ctm = ctm;
    shapes_.push_back(std::move(added));
}

void OpaqueCover::flatten(Shape& shape) const
{
    // Set before any return, so a shape whose outline can't be read isn't tried again; its empty
    // rings make edgesOver pass it by.
    shape.flattened = true;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(*shape.path);
    if (!outline)
        return;
    const std::array<double, 6>& m = shape.ctm;
    shape.left = shape.top = std::numeric_limits<double>::infinity();
    shape.right = shape.bottom = -std::numeric_limits<double>::infinity();
    for (const Subpath& s : *outline) {
        std::vector<std::array<double, 2>> ring = flattenSubpath(s);
        if (ring.size() < 3)
            continue;
        for (std::array<double, 2>& p : ring) {
            p = {m[0] * p[0] + m[2] * p[1] + m[4], m[1] * p[0] + m[3] * p[1] + m[5]};
            // One point that isn't finite discards the whole shape, as a partial outline would
            // give wrong insides and distances.
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
                shape.rings.clear();
                return;
            }
            shape.left = std::min(shape.left, p[0]);
            shape.right = std::max(shape.right, p[0]);
            shape.top = std::min(shape.top, p[1]);
            shape.bottom = std::max(shape.bottom, p[1]);
        }
        shape.rings.push_back(std::move(ring));
    }
}

// Cuts each segment into short pieces and judges each by its middle, against every shape. A piece
// can be noted both as covered and as running along a border.
OpaqueCover::EdgesOver OpaqueCover::edgesOver(const std::vector<std::array<double, 4>>& segments, double step,
                                               double reach, const SVGElement* self)
{
    for (Shape& shape : shapes_)
        if (!shape.flattened)
            flatten(shape);
    EdgesOver out;
    for (const std::array<double, 4>& s : segments) {
        const double length = std::hypot(s[2] - s[0], s[3] - s[1]);
        // A length of 10 with a step of 3 gives 4 pieces of 2.5; a segment of no length still
        // gives one.
        const int pieces = std::clamp(static_cast<int>(std::ceil(length / std::max(step, 1e-12))), 1, 4096);
        const double piece = length / pieces;
        for (int i = 0; i < pieces; ++i) {
            const double t = (i + 0.5) / pieces;
            const double x = s[0] + t * (s[2] - s[0]), y = s[1] + t * (s[3] - s[1]);
            // `nearest` starts at the reach and shrinks with each closer border, which also
            // narrows the box test for the shapes after it.
            double deepest = 0, nearest = reach;
            bool near = false;
            for (const Shape& shape : shapes_) {
                if (shape.rings.empty())
                    continue;
                const bool within = x > shape.left && x < shape.right && y > shape.top && y < shape.bottom;
                // The shape named by `self` is left out here, since a piece of its own edge would
                // find its own border at distance zero.
                const bool beside = shape.path != self && x >= shape.left - nearest && x <= shape.right + nearest &&
                                    y >= shape.top - nearest && y <= shape.bottom + nearest;
                if (!within && !beside)
                    continue;
                // Inside by the even-odd rule (and so by the non-zero one too), and how far
                // from the nearest border.
                bool inside = false;
                double border = std::numeric_limits<double>::infinity();
                for (const auto& ring : shape.rings)
                    for (std::size_t k = 0; k < ring.size(); ++k) {
                        const std::array<double, 2>& a = ring[k];
                        const std::array<double, 2>& b = ring[(k + 1) % ring.size()];
                        // Counts crossings to the right of the point. Taking one end as above and
                        // the other as not counts a shared corner once, and skips level edges,
                        // which would divide by zero.
                        if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                            inside = !inside;
                        border = std::min(border, distanceToSegment(x, y, a, b));
                    }
                // Keeps the greatest depth within a single shape; overlapping shapes aren't
                // merged. With depth 3 and a piece 2 long, 3 - 1 = 2 is noted as covered.
                if (within && inside)
                    deepest = std::max(deepest, border);
                if (beside && border <= nearest) {
                    nearest = border;
                    near = true;
                }
            }
            // Each point of the piece lies within half its length of its middle.
            if (deepest - piece / 2 > 0)
                out.covered.push_back({deepest - piece / 2, piece});
            // (A piece along a border runs along it: its middle's distance is its own.)
            if (near)
                out.along.push_back({nearest, piece, deepest});
        }
    }
    return out;
}

} // namespace norv
