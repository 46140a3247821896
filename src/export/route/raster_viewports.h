#pragma once
// Nested viewports (an svg inside the root) as the router places them: what they hold is
// measured in the root's units through them (found by the differential hunt,
// tools/route_hunt.cpp: a circle of radius 100,000 in a viewport reached past librsvg's
// coordinates unmeasured).
#include "export/route/raster_extent.h"

#include <array>
#include <optional>

namespace norv {

class SVGElement;

// The matrix that maps a nested svg's user units into those of what holds it: its x and y,
// its view box scaled into its width and height as its aspect ratio says. Nothing when a
// length is not in user units, the size is missing or none, or the view box does not read.
std::optional<std::array<double, 6>> nestedViewportMatrix(const SVGElement& svg);
// The same for a viewport `width` × `height` at `x`, `y` given apart from `boxed` (a symbol
// as a use sizes it), whose view box and aspect ratio are read (the size only with a view box).
std::optional<std::array<double, 6>> viewBoxPlacement(const SVGElement& boxed, double x, double y, double width,
                                                      double height);

// A rectangle (`clip`, in the units of what holds an element) in the element's own units
// under its `transform`: nothing unless the transform keeps axes (moves, scales, mirrors
// and quarter turns), under which a rectangle stays one.
std::optional<Extent> rectangleInOwnUnits(const Extent& clip, const std::array<double, 6>& transform);

// A filled shape (`element`, its outline straight) wholly outside its clip path (`clipPath`:
// one straight convex shape in user units, neither under a transform) with a side along one
// of the clip's edges: librsvg leaves a sliver of the fill in the pixels the edge cuts, the
// canvas none (found by the differential hunt: a triangle clipped away along the diagonal it
// shares with its clip; the nested viewports' edge, filledSideAlongEdge(), for a clip path).
bool filledSideAlongClipEdge(const SVGElement& element, const SVGElement& clipPath);

} // namespace norv
