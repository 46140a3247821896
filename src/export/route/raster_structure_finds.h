#pragma once
// Structures (masks, clip paths, uses, nested viewports) librsvg draws otherwise, as the
// differential hunt found them (tools/route_hunt.cpp) and as they were measured by drawing
// both engines; each rule is called from the router where the structure is judged.
#include "export/route/raster_extent.h"

namespace norv {

class SVGElement;

// How far what a mask in its user's bounding box units holds reaches, in the user units of
// `masked`: the content's farthest point in shares of the box times the box's larger side;
// 0 when the mask's content is in user units or either cannot be told.
double maskContentReach(const SVGElement& mask, const SVGElement& masked, const ElementLookup& lookup);

} // namespace norv
