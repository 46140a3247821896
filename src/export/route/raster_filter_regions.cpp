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

// How far the strokes of the shapes `element` holds that the transforms inside (`m`, from the
// container on) turn off the axes reach past their shapes in the container's units: half the
// width, mitred at a right angle, stretched; 0 when none is; huge when it cannot be told.
double turnedStrokeReach(const SVGElement& element, bool stroked, double width, const std::array<double, 6>& m,
                         bool sheets, int depth)
{
    constexpr double kUntold = 1e30;
    if (depth > 64)
        return kUntold;
    double reach = 0;
    for (const SVGNode& node : element.children) {
        const SVGElement* child = node.asElement();
        if (!child)
            continue;
        const std::string_view kind = localName(child->name);
        bool strokes = stroked;
        if (const std::optional<std::string> s = writtenProperty(*child, "stroke"))
            strokes = cssTrim(*s) != "none";
        double w = width;
        if (const std::optional<std::string> s = writtenProperty(*child, "stroke-width")) {
            const std::optional<Length> l = readLength(*s);
            w = l && (l->unit.empty() || l->unit == "px") ? std::abs(l->number) : kUntold;
        }
        std::array<double, 6> placed = m;
        if (const std::string* t = child->findAttr("transform")) {
            const std::optional<std::array<double, 6>> own = transformMatrix(*t);
            if (!own)
                return kUntold;
            placed = compose(m, *own);
        }
        if (kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" || kind == "polyline" ||
            kind == "polygon" || kind == "path") {
            // (A style sheet may stroke it: its width is not told.)
            if ((strokes || sheets) && offTheAxes(placed))
                reach = std::max(reach, sheets ? kUntold : w / 2 * std::sqrt(2.0) * mostScale(placed));
        } else if (kind == "g" || kind == "a" || kind == "switch") {
            reach = std::max(reach, turnedStrokeReach(*child, strokes, w, placed, sheets, depth + 1));
        }
    }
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
    const double reach = turnedStrokeReach(element, stroked, strokeWidth, {1, 0, 0, 1, 0, 0}, sheets, 0);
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
