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

// A shape filled and stroked whose fill lies all under its stroke (its box's smaller side at
// most `strokeWidth`), clipped by `clipPath` in its box's units: the canvas clips fill and
// stroke apart, so where the clip's edge crosses them the fill shows through the stroke's
// edge pixels; librsvg clips the two as one (in user units both clip each apart).
bool filledUnderStrokeClippedInBox(const SVGElement& shape, const SVGElement& clipPath, double strokeWidth,
                                   const ElementLookup& lookup);

// Whether a filter that may fill its region (a flood, noise, lighting, an alpha transfer)
// filters something a symbol holds with a region reaching past the symbol's view box (or,
// without one, past `width` × `height`, 0 when not known): the canvas clips it at the
// symbol's viewport, librsvg draws it whole. A region that cannot be told (in shares of the
// viewport, under a transform, of a box that cannot be measured) counts as reaching past.
bool symbolFilterFillsPastViewport(const SVGElement& symbol, double width, double height, const ElementLookup& lookup);

} // namespace norv
