#include "export/route/raster_structure_finds.h"
#include "export/route/raster_curve_reach.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {
namespace {

// The id of a filter an element names by its attribute or its style attribute ("url(#f)").
std::optional<std::string_view> filterId(const SVGElement& e)
{
    std::string_view value;
    if (const std::string* a = e.findAttr("filter"))
        value = *a;
    if (const std::string* style = e.findAttr("style"); style && style->find("filter") != std::string::npos)
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (d.name == "filter")
                value = d.value;
    const std::size_t open = value.find("url(#");
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = value.find(')', open);
    if (close == std::string_view::npos)
        return std::nullopt;
    return cssTrim(value.substr(open + 5, close - open - 5));
}

// Whether a filter may fill its region: it floods, makes noise, lights, or transfers alpha
// (which may raise transparent pixels).
bool mayFillRegion(const SVGElement& filter)
{
    for (const SVGNode& node : filter.children)
        if (const SVGElement* p = node.asElement()) {
            const std::string_view kind = localName(p->name);
            if (kind == "feFlood" || kind == "feTurbulence" || kind == "feDiffuseLighting" ||
                kind == "feSpecularLighting")
                return true;
            if (kind == "feComponentTransfer")
                for (const SVGNode& f : p->children)
                    if (const SVGElement* func = f.asElement(); func && localName(func->name) == "feFuncA")
                        return true;
        }
    return false;
}

// A filter's region on `element` in its user units; nothing when it cannot be told.
std::optional<Extent> filterRegion(const SVGElement& filter, const SVGElement& element, const ElementLookup& lookup)
{
    const bool user = cssTrim(filter.attr("filterUnits").value_or("")) == "userSpaceOnUse";
    std::optional<Extent> box;
    if (!user) {
        const std::optional<Extents> e = elementExtents(element, lookup, 0);
        if (!e || e->outer.empty)
            return std::nullopt;
        box = e->outer;
    }
    double n[4];
    const char* names[4] = {"x", "y", "width", "height"};
    const double fallback[4] = {-0.1, -0.1, 1.2, 1.2};
    for (int k = 0; k < 4; ++k) {
        const std::optional<std::string> text = filter.attr(names[k]);
        if (!text) {
            if (user) // (shares of the viewport)
                return std::nullopt;
            n[k] = fallback[k];
            continue;
        }
        const std::optional<Length> l = readLength(*text);
        if (!l || (!l->unit.empty() && !(l->unit == "%" && !user)))
            return std::nullopt;
        n[k] = l->unit == "%" ? l->number / 100 : l->number;
    }
    Extent region;
    if (user) {
        region.add(n[0], n[1]);
        region.add(n[0] + n[2], n[1] + n[3]);
    } else {
        const double w = box->width(), h = box->height();
        region.add(box->x0 + n[0] * w, box->y0 + n[1] * h);
        region.add(box->x0 + (n[0] + n[2]) * w, box->y0 + (n[1] + n[3]) * h);
    }
    return region;
}

// Whether a region-filling filter on `e` or what it holds reaches past `viewport` (its
// user units those of the symbol while no transform stands between).
bool fillsPast(const SVGElement& e, const Extent& viewport, bool placed, const ElementLookup& lookup)
{
    const std::string_view name = localName(e.name);
    if (name == "defs" || name == "clipPath" || name == "mask" || name == "pattern" || name == "marker" ||
        name == "symbol" || name == "filter")
        return false;
    placed = placed && !e.hasAttr("transform");
    if (const std::optional<std::string_view> id = filterId(e))
        if (const SVGElement* filter = lookup(*id); filter && mayFillRegion(*filter)) {
            const std::optional<Extent> region = placed ? filterRegion(*filter, e, lookup) : std::nullopt;
            const double slack = 1e-6 * std::max(viewport.width(), viewport.height());
            if (!region || region->x0 < viewport.x0 - slack || region->y0 < viewport.y0 - slack ||
                region->x1 > viewport.x1 + slack || region->y1 > viewport.y1 + slack)
                return true;
        }
    for (const SVGNode& node : e.children)
        if (const SVGElement* child = node.asElement(); child && fillsPast(*child, viewport, placed, lookup))
            return true;
    return false;
}

// Whether a polygon's sides (its corners in order, closed) cross one another: two sides that
// share no corner meet strictly inside both.
bool crossesItself(const std::vector<std::array<double, 2>>& corners)
{
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j + 1 == n)
                continue; // (the closing side meets the first at the first corner)
            if (segmentCrossing(corners[i], corners[(i + 1) % n], corners[j], corners[(j + 1) % n]))
                return true;
        }
    return false;
}

} // namespace

double maskContentReach(const SVGElement& mask, const SVGElement& masked, const ElementLookup& lookup)
{
    if (cssTrim(mask.attr("maskContentUnits").value_or("")) != "objectBoundingBox")
        return 0;
    const std::optional<Extents> content = contentExtents(mask, lookup, 0);
    const std::optional<Extents> box = elementExtents(masked, lookup, 0);
    if (!content || !box || content->outer.empty || box->outer.empty)
        return 0;
    const Extent& c = content->outer;
    const Extent& b = box->outer;
    const double shares = std::max({std::abs(c.x0), std::abs(c.x1), std::abs(c.y0), std::abs(c.y1)});
    // (The box's corner is where the shares start from.)
    const double corner = std::max({std::abs(b.x0), std::abs(b.y0)});
    return corner + shares * std::max(b.x1 - b.x0, b.y1 - b.y0);
}

bool filledUnderStroke(const SVGElement& shape, double strokeWidth, const ElementLookup& lookup)
{
    const std::string_view name = localName(shape.name);
    if (name != "path" && name != "rect" && name != "circle" && name != "ellipse" && name != "polygon" &&
        name != "polyline")
        return false;
    const std::optional<Extents> box = elementExtents(shape, lookup, 0);
    return !box || box->outer.empty || std::min(box->outer.width(), box->outer.height()) <= strokeWidth;
}

bool symbolFilterFillsPastViewport(const SVGElement& symbol, double width, double height, const ElementLookup& lookup)
{
    Extent viewport;
    if (const std::string* box = symbol.findAttr("viewBox")) {
        const std::vector<double> n = parseNumberList(*box);
        if (n.size() != 4)
            return true;
        viewport.add(n[0], n[1]);
        viewport.add(n[0] + n[2], n[1] + n[3]);
    } else {
        viewport.add(0, 0);
        viewport.add(width, height);
    }
    for (const SVGNode& node : symbol.children)
        if (const SVGElement* child = node.asElement(); child && fillsPast(*child, viewport, true, lookup))
            return true;
    return false;
}

std::optional<ScaleBand> horizontalSliver(const SVGElement& shape, const std::array<double, 4>& linear)
{
    // Plain names: clang 14 cannot capture structured bindings.
    const double a = linear[0], b = linear[1], c = linear[2], d = linear[3];
    // (Kept axes: scaled or mirrored, or turned a quarter.)
    const bool straight = b == 0 && c == 0, quarter = a == 0 && d == 0;
    if (!(straight || quarter))
        return std::nullopt;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    if (!outline || outline->size() != 1 || outline->front().pieces.empty())
        return std::nullopt;
    Extent box;
    for (const OutlinePiece& piece : outline->front().pieces) {
        box.add(piece.x0, piece.y0);
        box.add(piece.x1, piece.y1);
        if (!piece.straight)
            for (int c = 2; c < 6; c += 2)
                box.add(piece.curve[c], piece.curve[c + 1]);
    }
    // The box along the curves, as the engines cover them.
    if (const std::optional<Extent> curves = curveBox(shape))
        box = *curves;
    // (A curve along its chord's line but for a hair's bulge encloses that bulge: found by the
    // differential hunt, 1424-1729, a sliver of no area between its chords.)
    const double area = twiceAreaAlongCurves(outline->front());
    const double wide = straight ? box.width() * std::abs(a) : box.height() * std::abs(c);
    const double tall = straight ? box.height() * std::abs(d) : box.width() * std::abs(b);
    // (Only a shape some twenty times as wide as it is tall may be a sliver at any scale.)
    if (box.empty || !(tall > 0) || !(wide > 0) || !(kSliverLengthPixels / wide < kCrossedSliverPixels / tall))
        return std::nullopt;
    // (A bowtie's lobes may cancel in the sum: its sides cross.)
    const std::optional<FilledPolygon> polygon = filledPolygon(outline->front());
    const bool crossed = polygon && crossesItself(polygon->corners);
    if (area == 0 && !crossed)
        return std::nullopt;
    const ScaleBand band{kSliverLengthPixels / wide, (crossed ? kCrossedSliverPixels : kSliverPixels) / tall};
    if (!(band.from < band.upTo))
        return std::nullopt;
    return band;
}

std::optional<ScaleBand> curveAlongChord(const SVGElement& shape, const std::array<double, 4>& linear)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    if (!outline || outline->size() != 1)
        return std::nullopt;
    // One curve, and at most a straight piece back to its start.
    const std::vector<OutlinePiece>& pieces = outline->front().pieces;
    if (pieces.empty() || pieces.size() > 2 || pieces.front().straight)
        return std::nullopt;
    const OutlinePiece& curve = pieces.front();
    if (pieces.size() == 2 && !(pieces[1].straight && pieces[1].x1 == curve.x0 && pieces[1].y1 == curve.y0))
        return std::nullopt;
    // Plain names: clang 14 cannot capture structured bindings.
    const double a = linear[0], b = linear[1], c = linear[2], d = linear[3];
    const auto& k = curve.curve;
    const auto root = [&](int i) { return std::array{a * k[i] + c * k[i + 1], b * k[i] + d * k[i + 1]}; };
    const auto start = root(0), end = root(6);
    const double dx = end[0] - start[0], dy = end[1] - start[1], chord = std::hypot(dx, dy);
    if (!(chord > 0))
        return std::nullopt;
    // Each control point's signed distance from the chord's line, in shares of the chord.
    double off[2];
    for (int i = 0; i < 2; ++i) {
        const auto p = root(2 + 2 * i);
        off[i] = ((p[0] - start[0]) * dy - (p[1] - start[1]) * dx) / (chord * chord);
    }
    if (off[0] * off[1] < 0) {
        if (std::abs(off[0]) > kCurveAlongChordShare || std::abs(off[1]) > kCurveAlongChordShare)
            return std::nullopt;
        return ScaleBand{kCurveAlongChordPixels / chord, std::numeric_limits<double>::infinity()};
    }
    // To one side: how far the curve itself strays, which a control point on an end halves.
    double peak = 0;
    for (int i = 1; i < 64; ++i) {
        const double t = i / 64.0;
        peak = std::max(peak, std::abs(3 * t * (1 - t) * ((1 - t) * off[0] + t * off[1])));
    }
    if (!(peak > 0) || peak > kBulgeAlongChordShare)
        return std::nullopt;
    return ScaleBand{kBulgeAlongChordPixels / chord, std::numeric_limits<double>::infinity()};
}

std::optional<ScaleBand> thinFold(const SVGElement& shape, const std::array<double, 4>& linear)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    if (!outline)
        return std::nullopt;
    // Plain names: clang 14 cannot capture structured bindings.
    const double a = linear[0], b = linear[1], c = linear[2], d = linear[3];
    const bool axesKept = (b == 0 && c == 0) || (a == 0 && d == 0);
    std::optional<ScaleBand> hull;
    constexpr int kSteps = 256;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            const std::array<double, 8>& k = piece.curve;
            if (piece.straight || k == std::array<double, 8>{})
                continue;
            // Along a row or column both fill a fold of no width with nothing.
            if (axesKept && ((k[0] == k[2] && k[2] == k[4] && k[4] == k[6]) || (k[1] == k[3] && k[3] == k[5] && k[5] == k[7])))
                continue;
            // (The curve stays within its control points' hull: none of them out so far, no fold.)
            const auto place = [&](int i) { return std::array{a * k[i] + c * k[i + 1], b * k[i] + d * k[i + 1]}; };
            const std::array<double, 2> start = place(0), end = place(6);
            const double middleX = (start[0] + end[0]) / 2, middleY = (start[1] + end[1]) / 2;
            const double ends = kFoldReachShare * std::hypot(end[0] - start[0], end[1] - start[1]);
            if (std::hypot(place(2)[0] - middleX, place(2)[1] - middleY) <= ends &&
                std::hypot(place(4)[0] - middleX, place(4)[1] - middleY) <= ends)
                continue;
            std::array<std::array<double, 2>, kSteps + 1> p;
            for (int i = 0; i <= kSteps; ++i) {
                const double t = double(i) / kSteps, u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                const double x = w0 * k[0] + w1 * k[2] + w2 * k[4] + w3 * k[6];
                const double y = w0 * k[1] + w1 * k[3] + w2 * k[5] + w3 * k[7];
                p[i] = {a * x + c * y, b * x + d * y};
            }
            // It folds when it reaches from its chord's middle further than the chord's ends do
            // by a margin: out and back, its tip the point farthest from there.
            const double mx = (p[0][0] + p[kSteps][0]) / 2, my = (p[0][1] + p[kSteps][1]) / 2;
            const double chord = std::hypot(p[kSteps][0] - p[0][0], p[kSteps][1] - p[0][1]);
            int tip = 0;
            double reach = 0;
            for (int i = 0; i <= kSteps; ++i)
                if (const double r = std::hypot(p[i][0] - mx, p[i][1] - my); r > reach) {
                    reach = r;
                    tip = i;
                }
            if (!(reach > kFoldReachShare * chord))
                continue;
            // Its width: twice the area between it and the line from the middle to its tip
            // (each side counted), over its length.
            const double vx = (p[tip][0] - mx) / reach, vy = (p[tip][1] - my) / reach;
            double length = 0, area = 0;
            for (int i = 0; i < kSteps; ++i) {
                const double dx = p[i + 1][0] - p[i][0], dy = p[i + 1][1] - p[i][1];
                const auto across = [&](int j) { return (p[j][1] - my) * vx - (p[j][0] - mx) * vy; };
                length += std::hypot(dx, dy);
                area += std::abs(across(i) + across(i + 1)) / 2 * std::abs(dx * vx + dy * vy);
            }
            const double width = 2 * area / length;
            const ScaleBand band{kFoldLengthPixels / length,
                                 width > 0 ? kFoldWidthPixels / width : std::numeric_limits<double>::infinity()};
            if (!(band.from < band.upTo))
                continue;
            hull = hull ? ScaleBand{std::min(hull->from, band.from), std::max(hull->upTo, band.upTo)} : band;
        }
    return hull;
}

} // namespace norv
