#pragma once
// Dashes the engines lay otherwise along curves (found by the differential hunt,
// tools/route_hunt.cpp; the bands measured by drawing both engines): along a curve that
// turns within a tenth of the stroke's width, and short dashes on a curved outline under
// an uneven stretch. Also the dash lengths read in user units, so that the router's other
// dash measures see dashes given in millimetres, inches or shares of the viewport.
#include "export/route/raster_structures.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

class SVGElement;

// User units per unit of an absolute length (96 per inch; 1 for none and px); 0 for any
// other unit (em, shares).
double userUnitsPer(std::string_view unit);

// A dash array or offset as written, with each length in user units (absolute units at 96
// per inch, percentages of `percentBase`: the normalised diagonal of the viewport, 0 when
// not known), written as plain numbers; the text as it is when it holds no unit. Nothing when
// a length does not read or cannot be told (em, a share of no known viewport).
std::optional<std::string> dashLengthsInUserUnits(std::string_view text, double percentBase);

// Dashes along a curve whose radius somewhere falls under this share of the stroke's width
// where the curve turns a quarter round within half the width: librsvg lays the dashes' ends
// otherwise in the fold (seen parting at 0.077 and 0.082 of the width, alike at 0.092 and
// 0.115)...
inline constexpr double kDashedTurnRadiusShare = 0.1;
// ...once the stroke spans this many pixels (seen parting from 10.7 px, alike at 5.3, 8 and 9).
inline constexpr double kDashedTurnStrokePixels = 10;

// Dashes along a curve whose radius somewhere falls under this share of the stroke's width
// (the stroke's inner side folds over within a dash) where the curve turns this many degrees
// within half the width: the engines fill the fold's corners at the dashes' ends otherwise...
inline constexpr double kDashedFoldRadiusShare = 0.5;
inline constexpr double kDashedFoldTurnDegrees = 30;
// ...once the stroke spans this many pixels, with a dash at least half the width long (waves of
// quadratics turning at 0.25 to 0.45 of the width parting from 15.8 to 17.8 px, alike at 14.2
// and 15.2; a hook turned 39° parting at 20 px, 14 pixels visibly at 16; a turn of 0.11 of the
// width at 24 px, 17 pixels at 20; at 0.6 of the width alike up to 256 px)...
inline constexpr double kDashedFoldStrokePixels = 15;
// ...or this many with shorter dashes only (a quarter of the width: a turn of 0.115 of it alike
// up to 26.7 px, parting at 32; waves parting from 21.3 to 42.7 px).
inline constexpr double kDashedFoldShortStrokePixels = 22;

// The scale (pixels per unit of the path) from which the dashes (`dashes`, in user units) along
// `path`'s curves, stroked `strokeWidth` wide, part at a tight turn or a fold (0: none).
double dashedTightTurnScale(const SVGElement& path, std::string_view dashes, double strokeWidth);

// Dashes on a circle or an ellipse, whose tightest radius (the smaller radius squared over
// the larger) falls under kDashedTurnRadiusShare of the stroke's width, part as a path's from
// kDashedTurnStrokePixels of stroke; and from kDashedEllipseStrokePixels while it falls under
// kDashedEllipseRadiusShare (measured on an ellipse 20.6 units wide: at 0.14 of the width
// alike under 21.3 px of stroke, parting from 26.7 px; at 0.11 alike at 28.3 px, parting at
// 33 px; at 42.7 px parting at 0.1 to 0.22, alike at 0.39. Left: a stroke of 85 px parted at
// 0.43 and 170 px at 2, the band widening with the size).
inline constexpr double kDashedEllipseRadiusShare = 0.25;
inline constexpr double kDashedEllipseStrokePixels = 24;

// A dash of such an ellipse (`dash` in user units; rx and ry apart) starting or ending within
// this share of the stroke's width of a tip (along the outline) parts sooner...
inline constexpr double kDashedEllipseTipBandShare = 0.5;
// ...from this many pixels of stroke (found by the differential hunt: an ellipse turning at
// 0.15 of the width, a dash over its tip ending 0.16 to 0.35 of the width past it parting from
// 14.8 to 21.3 px, alike at 12.7; a gap over the tip with the dash ending 0.06 of the width
// before it parting at 21.2 px).
inline constexpr double kDashedEllipseTipStrokePixels = 12;

// The scale (pixels per unit of the shape) from which the dashes on `shape` (a circle or an
// ellipse), stroked `strokeWidth` wide, part where it turns tightest (0: none, or another shape).
double dashedEllipseTurnScale(const SVGElement& shape, const DashStyle& dash, double strokeWidth);

// Round-capped dashes (`written`) whose array or offset is in shares of a viewport, with a dash
// ending where an open subpath starts (`dashes` and `offset` in user units; not known when
// nothing): librsvg resolves the share a hair short and dots the start, the canvas does not
// (found by the differential hunt: 150 % of a 24-unit viewport; 36 units written as such, butt
// caps, or a share that starts a dash there drawn alike). Also when the shares are not known.
std::optional<std::string> roundDashesInSharesEndingAtAStart(const SVGElement& element, const DashStyle& written,
                                                             const std::optional<std::string>& dashes,
                                                             const std::optional<std::string>& offset);

// Short dashes (one no longer than this share of the stroke's width) on a curved outline (a
// circle, an ellipse, a rounded rectangle, path data with curves or arcs) stretched unevenly
// or skewed: the engines lay their ends otherwise (a dash of half a unit under a 4-unit
// stroke parts at 256 px, a quarter of a unit and a dash of a unit are alike there)...
inline constexpr double kShortDashShare = 0.25;
// ...once the stroke spans this many pixels (parting at 42.7 px, alike at 21.3 and 10.7).
inline constexpr double kShortDashStrokePixels = 24;

// The scale (pixels per unit of the element) from which short dashes (`dashes` in user units)
// on `element`'s curved outline, stroked `strokeWidth` wide, part once stretched unevenly (0:
// none; the caller knows the stretch).
double shortDashesOnCurvesScale(const SVGElement& element, std::string_view dashes, double strokeWidth);

// Dense dashes on a curved outline (as shortDashesOnCurvesScale() takes it), each dash with the
// gap after it no longer than this share of the stroke's width: the dashes fan across the
// stroke, finer than a pixel toward its inner side, and the engines cover the fan otherwise,
// librsvg more (found by the differential hunt: dashes of 0.3 unit on a circle of radius 4.8
// under a 3.3-unit stroke, 43 pixels visibly at 64 px; measured on circles of radius 3 to 8,
// each dash with its gap 0.08 to 0.42 of the width parting, at 0.5 and more alike, as is a
// straight line from 64 to 1,024 px)...
inline constexpr double kDenseDashPeriodShare = 0.45;
// ...once the stroke spans this many pixels (parting from 5.3 px, and at 6.7 to 48 px; a
// stroke of 2.7 px alike).
inline constexpr double kDenseDashStrokePixels = 5;

// The scale (pixels per unit of the element) from which dense dashes (`dashes` in user units)
// on `element`'s curved outline, stroked `strokeWidth` wide, part (0: none).
double denseDashesOnCurvesScale(const SVGElement& element, std::string_view dashes, double strokeWidth);

// A dashed circle or ellipse (`shape`, placed by `ctm` in the root's units) whose start, where
// its first dash begins, lies on an edge of the root's view box (`rootBox`: x y width height)
// with the outline running out of the picture from it: librsvg lays the last dash, running
// into the start, apart from the first, which the canvas joins to it, and the short piece shows
// along the picture's last row of pixels (found by the differential hunt: a circle centred on
// the bottom edge, 39 pixels visibly at 256 px; by size it parts sporadically, at 256 px and
// with another dash offset at 512 px; the start a tenth of a unit off the edge, or the outline
// running into the picture from it, alike from 64 to 512 px).
bool dashedOutlineLeavesAtItsStart(const SVGElement& shape, const std::array<double, 6>& ctm,
                                   const std::array<double, 4>& rootBox);

// A curve shorter than twice its stroke's width that folds back on itself midway (its
// radius under a twentieth of the width where it turns a quarter round or more, each arm of
// the fold at least this share of the curve): the engines stroke the fold otherwise once the
// stroke spans some pixels (found by the differential hunt: curves 0.46 to 0.7 of strokes of
// 3 to 24 units, arms 0.35 to 0.49, and shorter for wider strokes; editors' bits of curves
// under wide strokes, folding with an arm of 0.23 of the curve and less, are drawn alike; the
// cusp rule, raster_cusps.h, judges longer curves).
inline constexpr double kFoldArmShare = 0.3;
// It parts once the stroke spans kCuspStrokePixels and the curve this many pixels (the finds'
// curves spanned 4.6 to 7 px where their strokes reached 10)...
inline constexpr double kFoldCurvePixels = 4;
// ...and a curve shorter than this share of the width is left alone (an editor's fold of 0.045
// unit under a 1-unit stroke is drawn alike at 1,024 px; a fold of 0.19 of an 8-unit stroke
// parts at 64 px).
inline constexpr double kFoldLengthShare = 0.1;

// The scale (pixels per unit of the path) from which such a fold parts; 0 when none folds.
double shortCurveFoldScale(const SVGElement& path, double strokeWidth);

} // namespace norv
