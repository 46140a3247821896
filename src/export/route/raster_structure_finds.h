#pragma once
// Structures (masks, clip paths, uses, nested viewports) librsvg draws otherwise, as the
// differential hunt found them (tools/route_hunt.cpp) and as they were measured by drawing
// both engines; each rule is called from the router where the structure is judged.
#include "export/route/raster_extent.h"
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <optional>

namespace norv {

class SVGElement;

// How far what a mask in its user's bounding box units holds reaches, in the user units of
// `masked`: the content's farthest point in shares of the box times the box's larger side;
// 0 when the mask's content is in user units or either cannot be told.
double maskContentReach(const SVGElement& mask, const SVGElement& masked, const ElementLookup& lookup);

// Whether a shape (a path, rect, circle, ellipse, polygon or polyline) filled and stroked
// `strokeWidth` wide has its fill all under its stroke (its box's smaller side at most the
// width; a box that cannot be told may be as thin). Clipped in its box's units, on it or on a
// group above, the canvas clips fill and stroke apart, so where the clip's edge crosses them
// the fill shows through the stroke's edge pixels; librsvg clips the two as one (in user
// units both clip each apart).
bool filledUnderStroke(const SVGElement& shape, double strokeWidth, const ElementLookup& lookup);

// Whether a filter that may fill its region (a flood, noise, lighting, an alpha transfer)
// filters something a symbol holds with a region reaching past the symbol's view box (or,
// without one, past `width` × `height`, 0 when not known): the canvas clips it at the
// symbol's viewport, librsvg draws it whole. A region that cannot be told (in shares of the
// viewport, under a transform, of a box that cannot be measured) counts as reaching past.
bool symbolFilterFillsPastViewport(const SVGElement& symbol, double width, double height, const ElementLookup& lookup);

// A filled shape of one subpath enclosing some area, drawn wholly as a horizontal sliver
// (its box, mapped by `linear` from its units to the root's, which keeps axes, thinner than
// kSliverPixels and at least kSliverLengthPixels long), is covered otherwise: the page
// samples a pixel's rows, librsvg takes the exact area, so a sliver under a pixel tall comes
// out as much as a quarter of a pixel apart along its whole length. Upright slivers are drawn
// alike, and lines of no area (as flags write them, two far apart in one path) draw nothing.
// The scales (pixels per root unit) at which it parts; nothing when there are none.
// Measured at 256 px on slivers 128 px long at three places in a pixel: 0.05 to 0.3 px tall
// part at one place or two, 0.4 px at the one place tried and 0.5 px at none (0.6 px
// parted at one: left, as an editor's line a unit tall, drawn alike at 29 to 64 px, would go
// with it); 20 pixels is what the judge counts.
// A sliver of straight sides that cross one another (a bowtie) parts while it is thinner than
// kCrossedSliverPixels: the page covers one lobe of a bowtie within a pixel row with up to
// twice its area and the other with none (the hunt's 1597-1622, 0.089 unit tall, 11 wide:
// 27 and 54 pixels at 128 and 256 px, 0.47 and 0.95 px tall). Measured on bowties 0.045 to
// 0.18 unit tall: parting from 0.24 to 0.95 px tall, alike at 0.96 px; the same sliver
// uncrossed, or either lobe alone, alike (at 1,024 px a lobe's tip parts: left).
inline constexpr double kSliverPixels = 0.35, kSliverLengthPixels = 20, kCrossedSliverPixels = 0.95;
std::optional<ScaleBand> horizontalSliver(const SVGElement& shape, const std::array<double, 4>& linear);

// A filled subpath of one curve (closed by its chord) whose control points lie within
// kCurveAlongChordShare of its chord's length of the chord's line, on either side of it (an
// S): the page covers the sliver between them as a line along the chord, librsvg flattens
// the curve onto the chord and covers next to nothing. Measured on the hunt's 1617-972 (an S
// 0.4 % of its chord off it: 29 to 195 pixels at 64 to 1,024 px, librsvg 26 to 97 % less
// alpha) and on S-shaped curves 22.6 units long: 0.1 and 0.3 % off their chord part at 128
// to 1,024 px, 1 to 3 % off are alike (one-sided bulges 0.3 to 1.3 % off are alike from
// 64 px). The scales (pixels per root unit, `linear` mapping the shape's units to the
// root's) from which its chord spans kCurveAlongChordPixels; nothing for any other shape.
// A curve to one side of its chord that strays from it by at most kBulgeAlongChordShare of
// its length parts from a chord of kBulgeAlongChordPixels (the hunt's 1995-1595, 0.19 % off
// under a skew: 44 to 67 pixels at 256 to 1,024 px). Measured on 48 bulges along a 24-unit
// row, 0.09 % to 1.6 % off, at two heights, skewed or not, at 64 to 1,024 px: up to 0.47 %
// off they part at one size or more from 128 px (a chord of 128 px; none at 64 px); 0.56 % to
// 0.94 % off at one size on some (left), 0.63 % off alike on one row, 1.6 % off alike, and a
// bulge 0.94 % off along the diagonal alike.
inline constexpr double kCurveAlongChordShare = 0.005, kCurveAlongChordPixels = 40;
inline constexpr double kBulgeAlongChordShare = 0.005, kBulgeAlongChordPixels = 100;
std::optional<ScaleBand> curveAlongChord(const SVGElement& shape, const std::array<double, 4>& linear);

// A filled path's curve that folds back along itself (it reaches from its chord's middle
// more than kFoldReachShare of its chord: out and back) with its two sides within
// kFoldWidthPixels of each other on average, over kFoldLengthPixels: the page covers the
// fold's rows otherwise (the hunt's 2903-1005, a smooth quadratic out 4.8 units and back,
// its sides 0.06 unit apart and crossing: 25 pixels at 256 px, 0.6 px wide over 105 px;
// 1618-1995, one of no width along the diagonal: 24 at 256 px). Measured on quadratics out 4
// and 8 units and back, flat or turned 30°, their ends 0 to 0.4 unit apart, at 64 to 1,024
// px: of no width they part at 512 px and 1,024 px (from 177 px long), 0.05 unit apart at
// 256 px (0.35 px wide, 170 long) and at 1,024 px (1.4 px, left), a tenth of a unit apart
// and more alike (0.71 px and wider), and of no width along a row or column alike (both
// fill nothing). The scales (pixels per root unit) at which one does; nothing when none.
inline constexpr double kFoldReachShare = 0.6, kFoldWidthPixels = 0.65, kFoldLengthPixels = 100;
std::optional<ScaleBand> thinFold(const SVGElement& shape, const std::array<double, 4>& linear);

} // namespace norv
