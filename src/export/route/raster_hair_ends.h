#pragma once
// Curve ends set by a hair, as librsvg flattens them. cairo cuts a curve into straight pieces,
// halving it until each piece's control points lie within a tenth of a pixel of its chord,
// and strokes each piece between the directions the curve has at the piece's two ends. Where
// a hair turns the curve's end, the last piece runs from a point where the curve still goes
// its own way to the end, where the hair has turned it: librsvg narrows, twists or empties
// the stroke along that whole piece, where the canvas strokes the curve round its turn. A
// nearly straight curve leaves a long last piece (all of it while the hair spans under a
// tenth of a pixel), which no measure of the hair against the curve or the width sees
// (found by the differential hunt: 1015-1494, 1204-2896, 1218-537, thin lines whose last
// sixth librsvg draws faint at 64 px).
#include <vector>

#include "raster_extent.h"
#include "raster_thin_strokes.h"

namespace norv {

// cairo's flattening tolerance, in pixels: a piece is kept once its control points lie
// closer than this to its chord.
inline constexpr double kFlatteningTolerance = 0.1;
// A last piece turned at least this many degrees from the curve's direction at its end...
inline constexpr double kHairPieceTurn = 50;
// ...parts from this many square pixels of piece length times stroke width where it turns
// this many degrees or more (the stroke twists): of 450 ends drawn by both engines at 16
// to 512 px, none parted under 15.6 (drawn alike up to 200)...
inline constexpr double kHairPieceTwistTurn = 100, kHairPieceArea = 15.5;
// ...and from this many where it turns less (the stroke mostly narrows): none parted under
// 35.6 (a stroke 1.3 px wide along an axis; drawn alike up to 200 along a diagonal). Some
// ends sent away are drawn alike. (With 10 at every turn the flags sm and mp left librsvg
// at 565 to 817 and 520 to 640 px, where they are drawn alike.)
inline constexpr double kHairPieceNarrowingArea = 35;
// The piece at least this many widths long (a shorter one under a wider stroke is the hair
// rule's, judgeCurveEnds(); of 190 pieces one to two widths long, 2 turned 100° and more and
// 4 turned less were sent away though drawn alike, none unlike kept), the stroke a pixel
// wide or more (thinner ones are the thin strokes' family).
inline constexpr double kHairPieceWidths = 1;

// The scales (pixels per unit of the outline) at which librsvg strokes an end of a curve of
// `outline`, stroked `width` units wide, along a last (or first) piece so turned.
std::vector<ScaleBand> hairEndPieceBands(const std::vector<Subpath>& outline, double width);

} // namespace norv
