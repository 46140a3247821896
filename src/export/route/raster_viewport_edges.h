#pragma once
// Shapes along a nested viewport's edge that the engines clip otherwise (found by the
// differential hunt, tools/route_hunt.cpp; measured by drawing both engines).
#include "export/route/raster_extent.h"

namespace norv {

class SVGElement;

// A shape filled and stroked (`element`) with a straight side on one of the edges of `clip`
// (a nested viewport's rectangle, in the shape's units) and its fill on the viewport's side:
// librsvg clips fill and stroke apart, so the fill shows through the stroke in the pixels the
// edge cuts, where the canvas shows the stroke alone (a triangle's sides along a viewport's
// edges 42.7 px down at 256 px: 85 pixels visibly; the edge at 0.63 to 0.71 of a pixel parts,
// elsewhere alike; unfilled, unstroked, a side a quarter of a unit inside or across the edge,
// alike).
bool strokedFillAlongViewportEdge(const SVGElement& element, const Extent& clip);

} // namespace norv
