#pragma once
// Caps of a line of no length. The page draws a square cap's square at every scale; librsvg
// draws nothing of it below 2 pixels a unit of the line's own (a cap 4 units wide in a 24-unit
// icon: unlike at 24 to 40 px, wherever the line stands; alike from 48 px; the hunt's
// 1553-1743, a cap 30 units wide at 1.33 px a unit: 720 pixels). Under a transform's or a
// viewport's scale it goes at every size (the router's "a line of no length with square caps
// under a scale").
#include "export/route/raster_thin_strokes.h"

#include <optional>

namespace norv {

class SVGElement;

// Pixels a unit of its own from which librsvg draws a square cap of a line of no length.
inline constexpr double kSquareCapOfNoLengthPixels = 2;

// The root scales (pixels a root unit) at which librsvg leaves out the square cap of `line`:
// a line of no length, stroked with square caps, whose units are the root's; nothing for
// any other element.
std::optional<ScaleBand> squareCapOfNoLengthBand(const SVGElement& line, bool stroked, bool squareCaps);

} // namespace norv
