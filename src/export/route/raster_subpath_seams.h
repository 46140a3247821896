#pragma once
// Subpaths of one fill that meet along a side, the two running along each other a hair apart
// with a gap between them (shapes cut apart by an editor, each written back with its numbers
// rounded: simple-icons' junit5 draws its ring as two such pieces, 0.001 unit apart). librsvg
// covers the gap by its share of each pixel, next to nothing; the page draws the seam as a
// line tinted by up to half the fill's contrast, where its rows of samples fall in the gap.
// Which pixels it tints turns on where the gap falls in them, so the engines part at some
// sizes and not at the next, from gaps of a few hundredths of a pixel to nearly a pixel.
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <optional>

namespace norv {

class SVGElement;

// The gap's band in pixels over which the engines may part, and how long the two sides must
// run along each other (the judge's count, in pixels).
// (Measured on a 16-unit square cut in two across by a flat, a slanted and a curved side, at
// 256 to 2,048 px: gaps of 0.043 to 0.85 px part at one size or more (38 to 1,362 pixels),
// 0.0085 px and a gap of nothing alike; 0.53 px and from 1.07 px alike; pieces overlapping by
// the same hairs instead alike at every size. junit5, 0.001 unit in 24: alike up to 700 px
// (0.029 px), unlike from 780 px at most sizes.)
inline constexpr double kSeamFromPixels = 0.03, kSeamUpToPixels = 0.9, kSeamLengthPixels = 20;
// How far apart the two may lie at most, in shares of the shorter's length: hairs (junit5's
// 0.001 unit over 3 to 8 units; measured up to 0.03 over 16). Sides 4 % of their length apart
// (flag-icons' aw, simple-icons' bookstack and postman) are drawn alike where the band would
// send them. Under a millionth they lie on each other (sums of relative data).
inline constexpr double kSeamEndsShare = 0.01, kSeamNothing = 1e-6;
// Pieces of a path compared (the first met): each with every other of another subpath.
inline constexpr std::size_t kSeamPieces = 2048;

// The scales (pixels per root unit, `linear` mapping the path's units to the root's) at which
// a filled path's subpaths part along a seam so: a straight piece or curve of one subpath whose
// ends lie on those of a piece of another (either way round) within kSeamEndsShare of its
// length, the other lying wholly beside it on the outside of both
// (a gap, not an overlap), the widest gap between them under the band, the piece over
// kSeamLengthPixels; the band over all such seams. Nothing for any other element.
std::optional<ScaleBand> subpathSeam(const SVGElement& path, const std::array<double, 4>& linear);

} // namespace norv
