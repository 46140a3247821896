#include "export/route/raster_structure_finds.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace norv {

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

bool filledUnderStrokeClippedInBox(const SVGElement& shape, const SVGElement& clipPath, double strokeWidth,
                                   const ElementLookup& lookup)
{
    if (cssTrim(clipPath.attr("clipPathUnits").value_or("")) != "objectBoundingBox")
        return false;
    const std::optional<Extents> box = elementExtents(shape, lookup, 0);
    // (A box that cannot be told may be as thin.)
    return !box || box->outer.empty || std::min(box->outer.width(), box->outer.height()) <= strokeWidth;
}

} // namespace norv
