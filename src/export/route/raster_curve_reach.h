#pragma once
// Where a path's curves really reach. The router's extents bound a curve by its control
// points (elementExtents()), which a hair turning its end, or any bulge, carries past the
// curve; both engines measure a path's bounding box along the curve itself (its extremes).
// A rule that reads shares of that box reads them here.
#include "raster_extent.h"

#include <optional>
#include <vector>

namespace norv {

class SVGElement;

// The box of an outline's straight pieces and curves (each curve's extremes), in its own user
// units; nothing when a piece is an arc (its reach is not told) or the outline is empty.
std::optional<Extent> outlineBox(const std::vector<Subpath>& outline);

// The box of a path's straight pieces and curves (each curve's extremes, S and T with their
// mirrored control points), in its own user units; nothing for other elements, an arc, or
// data that does not read.
std::optional<Extent> curveBox(const SVGElement& path);

} // namespace norv
