#pragma once
// A closed subpath whose last point lies a hair from its start at a corner, so that `Z` adds
// a segment far shorter than a pixel there (editors' relative data summed with rounding).
// The closing hairs of raster_cusps.h turn off the sides around them; these run back along a
// side, or lie at a corner under round joins.
#include "export/route/raster_cusps.h"
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <optional>
#include <vector>

namespace norv {

class SVGElement;

// A hair, as the page reads the data (in single precision), turned back along the side before
// or after it at a corner whose joins are mitred or bevelled: the page joins the side to the
// hair, folding, and the hair to the other side on the inside of the corner, so it leaves a
// notch where the corner's join should be; librsvg drops or folds the hair otherwise and draws
// the join (elementary's node-align-horizontal: a 2-unit square whose relative data runs
// 4.8e-7 past its start, unlike from 3,072 px by a half-width square at each corner).
// The notch shows from this many pixels of stroke over the square root of the area of
// librsvg's join (its mitre, or its bevel, in squared half-widths): triangles of 30° to 165°
// so closed, mitred or bevelled, leave 0.8 of that area off, and part once it passes 25 pixels.
// A hair along the first side is left where cairo keeps it (kClosingHairKeptPixels at that
// scale): squares and triangles so closed 0.001 and 0.01 unit past their start, and the flag
// np (0.1 unit under a 13.8-unit stroke), drew alike up to 2,048 px. Along the last side it
// parts though kept (squares so closed, from 0.016 to 0.96 px).
inline constexpr double kFoldedHairNotchPixels = 10;

// Each closing hair of a path stroked `strokeWidth` wide under mitred (within `miterLimit`)
// or bevelled joins that folds back along a side at a corner, with the scale (pixels per
// unit of the path) from which it parts and the outer side of librsvg's join there.
// `turned`: the path is drawn turned (neither axis of its own along the picture's).
std::vector<ClosingHair> foldedClosingHairs(const SVGElement& path, double strokeWidth, double miterLimit, bool bevelled,
                                            bool turned);

// A hair, as librsvg reads the data (in double precision), at a corner under round joins.
// cairo's fixed point (a 256th of a pixel) turns so short a segment to its grid (along an axis
// or a diagonal), and librsvg's closing join then turns from that direction into the first
// side; it mitres that join where the turn is under what its tolerance allows beside half the
// width in user units (roundsClosingJoin()), while the page rounds the corner (elementary's
// color-picker: a band 0.26 unit wide stopping 5e-6 unit from its start, the hair folding
// back 4° off the first side; turned to the grid's axis the join turns 135°, under librsvg's
// 152°, and its mitre stands out by about half the width: unlike at 1,536, 3,072 and 6,144 px,
// alike at 768). Whether the grid keeps the hair, and which way it turns it, goes with where
// it falls, so the sizes it parts at are erratic: the document is the web engine's while the
// hair spans a share of the grid, from the scale at which the mitre shows (wedgesShowScale()).
// From this many pixels of hair (the shortest seen parting: 3e-6 unit at 7.3e-4 px)...
inline constexpr double kCornerHairLeastPixels = 5e-4;
// ...while it spans less than kClosingHairKeptPixels (the longest seen parting: 1.2e-2 px),
// at a corner turned this many degrees or more (a loop running on straight drew alike), the
// join turned on the grid this many or more: thinner mitres drew alike (twelve right angles
// stroked 1 unit wide closed by hairs of 5e-6 unit in as many directions, at 1,536 to
// 4,096 px), as the round closing joins' rule finds.
inline constexpr double kCornerHairLeastTurn = 60, kCornerHairLeastJoinTurn = 85;

// The scales (pixels per unit of the path) at which each closing hair of a path stroked
// `strokeWidth` wide under round joins parts, the path's units mapped to the picture's by
// `linear` (a b c d) where known (else as they are).
std::vector<ScaleBand> cornerClosingHairBands(const SVGElement& path, double strokeWidth, double miterLimit,
                                              const std::optional<std::array<double, 4>>& linear);

} // namespace norv
