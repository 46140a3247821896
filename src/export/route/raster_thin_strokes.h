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
// Under this alpha the doubled line gains enough in one row of pixels at most (its alpha split
// over two rows leaves each under 0.15), so the runs show only along more than the judge's 20
// pixels, or by their gain in alpha over kThinAlphaOfPicture of the picture.
// Elementary's event-new closes a rule a pixel wide back along itself at 0.25 of alpha,
// 13 px long at 24 px: 12 pixels visibly off, 0.42 % of the picture, alike; 19 px long parts
// by alpha (0.6 %), 23 px long in a 48-px picture visibly (22 pixels). The flag of Spain's
// castle runs its masonry's lines along its outline at 0.4 unit: 15 pixels off at 383 px,
// 41 at 420 px (a = 0.26), its runs together. Two strokes' runs are told apart: elementary's
// event-new draws a second rule in white at 0.2 over the page's paper (alike).
inline constexpr double kThinFoldBothRowsAlpha = 0.3, kThinFoldOneRowPixels = 20;

// A stroke's runs along itself while its doubled line is so faint: their length in all (root
// units) and the line's alpha per pixel per root unit (a = alphaPerScale · s), between the
// scales `from` and `upTo`.
struct ThinFoldRow {
    double run = 0, alphaPerScale = 0;
    double from = 0, upTo = 0;
};

// Where the page draws the stroke of `outline`, placed as `place` says, otherwise where it runs
// along itself (back or the same way): the scales at which its doubled line spans two rows
// (`bands`), and its runs while it spans one (`row`).
struct ThinFold {
    std::vector<ScaleBand> bands;
    std::optional<ThinFoldRow> row;
};
ThinFold thinStrokeFold(const std::vector<Subpath>& outline, const ThinStrokePlace& place);

// Whether a stroke's faint runs of `rows`, in a picture of `width` × `height` pixels drawn at
// `scale` pixels per root unit, part: more than the judge's pixels, or their gain a share of it.
bool thinFoldRowsPart(const std::vector<ThinFoldRow>& rows, double scale, int width, int height);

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
// Moved by d pixels, a line of alpha a is off by a·d at most: under square caps seen from 0.3
// (0.25 alike), under round ones, moved about 0.37 px, from 0.38 (elementary's drive-harddisk
// closes its body's outline so at 0.35, a pixel wide at 48 px: 14 pixels off, alike).
inline constexpr double kThinClosingLeastAlpha = 0.3, kThinClosingRoundLeastAlpha = 0.36;

// The scales at which the page draws the closing side of a closed subpath of `outline`, placed
// as `place` says and capped square or round (`roundCaps`), across from where it lies; nothing
// when there are none.
std::optional<ScaleBand> thinClosingSideMoved(const std::vector<Subpath>& outline, const ThinStrokePlace& place,
                                              bool roundCaps);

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

// An ellipse whose smaller radius is at most this share of its larger...
inline constexpr double kPastLengthEllipseAspect = 1.0 / 4;

// Whether `element` is an ellipse (its smaller radius at most kPastLengthEllipseAspect of its
// larger) under a stroke at least as wide as it is long: the stroke's inner side leaves a hole
// bounded by arcs swept round the tips, which the page draws round and librsvg in facets.
// Measured on ellipses 16 units long, the whole stroke in view, at 64 to 1,024 px: a 20th to a
// quarter as wide under strokes 1.05 to 4 times the length parted (from 64 px where a 20th or an
// eighth as wide and at least 1.1 times, from 256 or 1,024 px where a quarter), three eighths and
// half as wide alike under up to 4 times. (Short of the length, thin ones part from 1,024 px:
// not told here.)
bool ellipseStrokedPastItsLength(const SVGElement& element, double strokeWidth);

// A circle or ellipse whose larger radius is under this share of its stroke's width, and
// the stroke's width in pixels from which it parts.
inline constexpr double kSpeckRadiusShare = 1.0 / 45, kSpeckStrokePixels = 10;

// Whether `element` is a circle or ellipse a speck under its stroke (its larger radius under
// kSpeckRadiusShare of `strokeWidth`): the engines draw the dot otherwise once the stroke
// spans kSpeckStrokePixels (found by the differential hunt, 1977-1574: radius 0.05 under 4
// units, 21 pixels at 64 px). Measured on circles of radius 0.01 to 0.12 under strokes of 1
// and 4 units at 64 to 1,024 px: a 400th to a 50th of the width parts at one size or more
// from 10.7 px of stroke, none at 5.3 or 8.5 px; a 40th and a 33rd alike at every size.
bool strokedSpeck(const SVGElement& element, double strokeWidth);

} // namespace norv
