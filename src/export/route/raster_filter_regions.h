#pragma once
// Filter regions measured in the box of what they filter, where the engines bound that box
// otherwise (found by the differential hunt, tools/route_hunt.cpp; each measured by drawing
// both engines).
#include "export/route/raster_extent.h"

#include <array>
#include <optional>
#include <string>

namespace norv {

class SVGElement;

// A filter region in shares of the box of `element` (`region`: x, y, width and height as
// shares) on a container holding a stroked shape that a transform inside the container turns
// off the axes or skews, where the region leaves less room around the box than the stroke
// reaches (its half width, mitred at a right angle): librsvg's box takes such a stroke in, the
// canvas cuts the stroke at the region. `stroked` and `strokeWidth` are what the container
// inherits; `sheets` whether style sheets may stroke what it holds. Nothing otherwise (a
// quarter turn, a mirror or a stretch keeps the box as the canvas's).
std::optional<std::string> turnedStrokeCutByRegion(const SVGElement& element, const ElementLookup& lookup,
                                                   const std::array<double, 4>& region, bool stroked,
                                                   double strokeWidth, bool sheets);

} // namespace norv
