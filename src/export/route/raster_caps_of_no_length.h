#pragma once
// Caps of a line of no length. The page draws a square cap's square at every scale; librsvg
// draws nothing of it below 2 pixels a unit of the line's own (a cap 4 units wide in a 24-unit
// icon: unlike at 24 to 40 px, wherever the line stands; alike from 48 px; the hunt's
// 1553-1743, a cap 30 units wide at 1.33 px a unit: 720 pixels). Under a transform's or a
// viewport's scale it goes at every size (the router's "a line of no length with square caps
// under a scale").
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <optional>

namespace norv {

class SVGElement;

// Pixels a unit of its own from which librsvg draws a square cap of a line of no length.
inline constexpr double kSquareCapOfNoLengthPixels = 2;

// The root scales (pixels a root unit) at which librsvg leaves out the square cap of `line`:
// a line of no length, stroked with square caps, whose units are the root's; nothing for
// any other element.
std::optional<ScaleBand> squareCapOfNoLengthBand(const SVGElement& line, bool stroked, bool squareCaps);

// A closed subpath that spans next to nothing (the hunt's 1905-2352: two points 1e-5 apart).
// cairo rounds its points to 1/256 of a pixel and, once they meet, draws a subpath of no
// length (round or square caps, no join); the page draws a closed one (a round join, no cap)
// until it spans about 6e-5 px (measured: unlike at 6.7e-5 to 1.6e-3 px, alike at 5.3e-5 px
// and, by where the points fall on cairo's grid, from 1.4e-4 px on). Butt caps with mitred or
// bevelled joins draw nothing either way.
inline constexpr double kClosedSpeckFromPixels = 4e-5;
inline constexpr double kClosedSpeckUpToPixels = 1.0 / 256;

// The root scales at which one engine draws a dot where the other draws none: for each closed
// subpath of `element` (its outline placed by `linear`, the 2 × 2 part of what places it in
// the root) that spans more than nothing, while it spans those pixels; nothing unless its caps
// may be round or square or its joins round.
std::optional<ScaleBand> closedSpeckBand(const SVGElement& element, const std::array<double, 4>& linear,
                                         bool capsDrawn, bool roundJoins);

} // namespace norv
