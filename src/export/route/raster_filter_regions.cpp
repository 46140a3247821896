#include "export/route/raster_filter_regions.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_pattern_tiles.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace norv {
namespace {

// Whether a matrix moves the axes off themselves (a turn other than quarter turns, or a skew).
bool offTheAxes(const std::array<double, 6>& m)
{
    // (A quarter turn written as rotate(90) leaves cos 90° = 6e-17 on the diagonal.)
    const double scale = std::abs(m[0]) + std::abs(m[1]) + std::abs(m[2]) + std::abs(m[3]);
    const auto zero = [&](double v) { return std::abs(v) <= 1e-12 * scale; };
    return !((zero(m[1]) && zero(m[2])) || (zero(m[0]) && zero(m[3])));
}

constexpr double kUntold = 1e30;

double turnedStrokeReach(const SVGElement& element, bool stroked, double width, const std::array<double, 6>& m,
                         bool sheets, int depth, const ElementLookup& lookup);

// How far the stroke of `child` (a shape, a group, or a use and what it draws), given the
// stroke its parent hands down, reaches past its shapes once the transforms inside (`m`, from
// the container on) turn it off the axes.
double childStrokeReach(const SVGElement& child, bool stroked, double width, const std::array<double, 6>& m,
                        bool sheets, int depth, const ElementLookup& lookup)
{
    if (depth > 64)
        return kUntold;
    const std::string_view kind = localName(child.name);
    bool strokes = stroked;
    if (const std::optional<std::string> s = writtenProperty(child, "stroke"))
        strokes = cssTrim(*s) != "none";
    double w = width;
    if (const std::optional<std::string> s = writtenProperty(child, "stroke-width")) {
        const std::optional<Length> l = readLength(*s);
        w = l && (l->unit.empty() || l->unit == "px") ? std::abs(l->number) : kUntold;
    }
    std::array<double, 6> placed = m;
    if (const std::string* t = child.findAttr("transform")) {
        const std::optional<std::array<double, 6>> own = transformMatrix(*t);
        if (!own)
            return kUntold;
        placed = compose(m, *own);
    }
    if (kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" || kind == "polyline" ||
        kind == "polygon" || kind == "path")
        // (A style sheet may stroke it: its width is not told.)
        return (strokes || sheets) && offTheAxes(placed) ? (sheets ? kUntold : w / 2 * std::sqrt(2.0) * mostScale(placed)) : 0;
    if (kind == "g" || kind == "a" || kind == "switch")
        return turnedStrokeReach(child, strokes, w, placed, sheets, depth + 1, lookup);
    // Found by the differential hunt: what a use draws, stroked as the use hands down.
    if (kind == "use") {
        const std::optional<std::string_view> id = hrefTarget(child);
        const SVGElement* target = id ? lookup(*id) : nullptr;
        if (!target)
            return 0;
        const std::optional<double> x = userUnits(child, "x", 0.0), y = userUnits(child, "y", 0.0);
        if (!x || !y || localName(target->name) == "symbol" || localName(target->name) == "svg")
            return strokes || sheets ? kUntold : 0;
        return childStrokeReach(*target, strokes, w, compose(placed, {1, 0, 0, 1, *x, *y}), sheets, depth + 1, lookup);
    }
    return 0;
}

// How far the strokes of the shapes `element` holds that the transforms inside (`m`, from the
// container on) turn off the axes reach past their shapes in the container's units: half the
// width, mitred at a right angle, stretched; 0 when none is; huge when it cannot be told.
double turnedStrokeReach(const SVGElement& element, bool stroked, double width, const std::array<double, 6>& m,
                         bool sheets, int depth, const ElementLookup& lookup)
{
    double reach = 0;
    for (const SVGNode& node : element.children)
        if (const SVGElement* child = node.asElement())
            reach = std::max(reach, childStrokeReach(*child, stroked, width, m, sheets, depth, lookup));
    return reach;
}

} // namespace

std::optional<std::string> turnedStrokeCutByRegion(const SVGElement& element, const ElementLookup& lookup,
                                                   const std::array<double, 4>& region, bool stroked,
                                                   double strokeWidth, bool sheets)
{
    const std::string_view kind = localName(element.name);
    if (!(kind == "g" || kind == "a" || kind == "switch"))
        return std::nullopt;
    const double reach = turnedStrokeReach(element, stroked, strokeWidth, {1, 0, 0, 1, 0, 0}, sheets, 0, lookup);
    if (reach <= 0)
        return std::nullopt;
    const std::optional<Extents> extents = elementExtents(element, lookup, stroked ? strokeWidth : 0);
    if (!extents || extents->outer.empty)
        return std::nullopt;
    // Measured: a 4-unit stroke turned 45° (its mitred corner 2.8 units out) past a region
    // 1.6 units from the box parts; a 2-unit one (1.4 units out) alike. (A turned shape's box
    // is told only from outside.)
    const Extent& box = extents->inner.empty ? extents->outer : extents->inner;
    const double w = box.width(), h = box.height();
    const auto& [x, y, width, height] = region;
    if (-x * w >= reach && (x + width - 1) * w >= reach && -y * h >= reach && (y + height - 1) * h >= reach)
        return std::nullopt;
    return std::string("a filter region in the box of a turned stroke (librsvg's box takes the stroke in)");
}

} // namespace norv
