#pragma once
// Strokes no wider than a pixel. The page draws such a stroke as a line one pixel wide whose
// alpha is scaled by the stroke's width, piece by piece; librsvg fills the stroke's outline.
// Where a path runs back along itself, or over itself the same way, the page paints the line
// twice (0.4 of alpha becomes 0.64) while the outline covers it once (found by the differential hunt, measured by
// drawing both engines). (Along a diagonal the page's line also holds less alpha than the
// stroke's area, 29 % less at 45°, but that is seen only in sum and not told here.)
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "raster_extent.h"

namespace norv {

// The scales (pixels per root unit) at which the page draws a stroke otherwise: from `from`
// to `upTo`, both included.
struct ScaleBand {
    double from = 0, upTo = 0;
};

// How a stroke stands in the root: its width in its own units, the linear part of the matrix
// from its units to the root's when known (a b c d), else how much the transforms may
// shrink and stretch its lengths, and the alpha it is painted with (opacities multiplied).
struct ThinStrokePlace {
    double width = 1;
    std::optional<std::array<double, 4>> linear;
    double shrink = 1, stretch = 1;
    double alpha = 1;
};

// A run along itself shows while the page's doubled line spans this many pixels
// (seen at 53 px of a 0.8-px stroke, alike at 10.7 px)...
inline constexpr double kThinFoldPixels = 12;
// ...and while its alpha a gains enough, doubled, to be seen: a(1 - a) is more than 32
// levels from 0.15 to 0.85 (a fold stroked a pixel wide at full alpha, as editors write
// lines of text, gains nothing). The most is 0.95: a stroke's paint may be translucent
// (`#36c8`), which the alpha here, the opacities', does not count.
inline constexpr double kThinFoldLeastAlpha = 0.15, kThinFoldMostAlpha = 0.95;

// The scales at which the page draws the stroke of `outline`, placed as `place` says,
// otherwise where it runs along itself (back or the same way); nothing when there are none.
std::optional<ScaleBand> thinStrokeFold(const std::vector<Subpath>& outline, const ThinStrokePlace& place);

// A closed subpath's closing side, stroked under a pixel with square or round caps: the page
// draws that side's line moved across it (half a pixel under square caps, about 0.4 under
// round ones), librsvg where it lies. Measured at 64 px under a 0.3-unit stroke (0.8 px):
// closing sides of 37 and 50 px, along either axis or a diagonal, put 34 to 48 pixels
// visibly off, two of 21 px 24 (about a pixel off per pixel of side: the judge sees it from
// about 20); one of 5.3 px, a subpath closed by an explicit return (its closing side of no
// length), butt caps, a 0.1-unit stroke (0.27 of alpha) and one at 0.15 opacity were alike,
// as was a rectangle with mitred joins (the page draws it as a rectangle, not a path; with
// round or bevelled joins it parts). The line moves along the subpath's first direction (as
// if its start were capped): a closing side along that direction (editors' rounded frames
// whose first curve leaves along it) is drawn alike, one across it parts. The closing sides
// of an element count together, each by how far across the first direction it runs.
inline constexpr double kThinClosingSidePixels = 24;
inline constexpr double kThinClosingLeastAlpha = 0.3;

// The scales at which the page draws the closing side of a closed subpath of `outline`, placed
// as `place` says, across from where it lies; nothing when there are none.
std::optional<ScaleBand> thinClosingSideMoved(const std::vector<Subpath>& outline, const ThinStrokePlace& place);

// The alpha a stroke paints in all, where it is no wider than a pixel: librsvg fills its
// outline (its width times its length, stretched by the matrix), the page a line a pixel wide
// along the axis it runs most along, its alpha the width's mean (a 45° line 29 % less, one
// under a skew more or less). A lone thin line parts only in that sum (the hunt's 1015-1817,
// 1044-985: 0.3 unit corner to corner at 64 px, 41 % more alpha on librsvg, 0.51 % of the
// picture). Both in pixels at one pixel per root unit (times the scale squared), with the
// most scale at which the page draws the line so.
struct ThinAlpha {
    double outline = 0, page = 0;
    double upTo = 0;
};
// The judge's share: a difference of alpha counts from this share of the page's sum, and
// from this share of the whole picture.
inline constexpr double kThinAlphaShare = 0.025, kThinAlphaOfPicture = 0.005;

// The alpha of the stroke of `outline` placed as `place` says (its matrix known), each piece
// counted by the share of it that `inside` tells lies in the picture; nothing when a piece is
// not straight or the matrix is not known.
std::optional<ThinAlpha> thinStrokeAlpha(const std::vector<Subpath>& outline, const ThinStrokePlace& place,
                                         const std::function<double(const OutlinePiece&)>& inside);

// Whether the strokes, each alone in a picture of `width` × `height` pixels drawn at `scale`
// pixels per root unit, part in their alpha sum (nothing else painted).
bool thinAlphaParts(const std::vector<ThinAlpha>& strokes, double scale, int width, int height);

// An ellipse whose smaller radius is under this share of its larger...
inline constexpr double kFlatEllipseAspect = 1.0 / 50;

// Whether `element` is an ellipse so flat (its smaller radius under kFlatEllipseAspect of its
// larger) that a stroke wider than that radius parts: librsvg leaves much of the stroke's band
// out around its middle and tips (40-80 % less alpha at 64 px), the page fills it. Measured on
// ellipses 9 units tall at 64 and 256 px: 0.05 to 0.12 unit wide under strokes of 0.3 to 4
// units parted, 0.2 unit wide alike, as were the same ellipses filled alone or under a
// stroke narrower than the radius. (Larger, from 1,024 px, the tips of thin ellipses part
// under strokes of tens of pixels as curve ends do; not told here.)
bool strokedEllipseAllButFlat(const SVGElement& element, double strokeWidth);

} // namespace norv
