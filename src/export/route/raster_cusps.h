#pragma once
// Curves that stop or turn back inside themselves (a cusp, or all but one: the curve
// crosses its own control polygon and turns half round within a hair of its length). The
// engines stroke the outline around such a point otherwise once the stroke spans some
// pixels, and librsvg measures such a curve's length otherwise when it dashes it (found by
// the differential hunt, tools/route_hunt.cpp; the band measured by drawing both engines).
// The ends of a curve are the hair rule's (judgeCurveEnds()); this looks inside, and at a curve
// that turns right back within a third of the width of an end.
#include <array>
#include <vector>

namespace norv {

class SVGElement;

struct CurveCusps {
    // A curve that stops inside (its speed falls to almost nothing, as where its control
    // points fold back on its line) or turns back: librsvg dashes it otherwise at any size.
    bool stops = false;
    // The scale (pixels per unit of the path) from which the stroke around a cusp inside a
    // curve parts (0: none).
    double partingScale = 0;
};

// A cusp inside a curve is stroked otherwise from this many pixels of stroke width
// (a quadratic's cusp under a 1-unit stroke seen parting at 10.7 px; of 150 generated
// cusps drawn at 64 to 512 px, 4 parted, from 16 px, the rest alike at every size).
inline constexpr double kCuspStrokePixels = 10;
// A cusp inside a curve whose ends lie within kHairpinEndsShare of the width of each other (a
// hairpin: the curve runs out and back along itself under its own stroke) parts from this
// many pixels of stroke: librsvg covers up to a quarter less of the overlapping band (the
// hunt's 1714-892, a quadratic under a 3-unit stroke, its ends 0.64 unit apart: unlike from
// 2 px of stroke; of 20 hairpins with ends 0.3 to 3 units apart under strokes of 0.5 to 3
// drawn at 16 to 256 px, those with ends within 0.32 of the width part from 1.3 px, those
// with ends farther apart than the width only by thin strokes' alpha under 1.3 px).
inline constexpr double kHairpinEndsShare = 1.0 / 3, kHairpinStrokePixels = 1.25;
// All but a cusp inside a curve that turns back again within half the width (under 90° there,
// 90° or more within an eighth of the width either side of its tightest point, a radius under a
// twentieth of the width): librsvg facets the stroke's outer side round the bend once the
// squared half width over that radius, both in pixels, reaches this many. Found by the
// differential hunt (2803-392: 126° within 0.2 unit at a radius of a 150th of its 2.8-unit
// stroke, 54° over half the width; 28 pixels visibly at 256 px). Of such bends at radii of a
// 60th to a 200th of the width drawn at 128 to 1,024 px, the least that parted stood at 1,595
// (45.6 px of stroke at a 140th) and 1,821 (36.5 px at a 200th), up to 2,778 (185 px at a
// 60th); cairo's flattening steps by halves, so some larger sizes draw alike again.
inline constexpr double kTightBendPixels = 1500, kTightBendWindowShare = 1.0 / 8;
// A cusp within a third of the width of an end parts too where the curve turns back around it
// by this many degrees or more, from kCuspStrokePixels under a butt or square cap or a
// pointed join (found by the differential hunt: 1164-173, 1127-2904, 1440-2312, quadratics
// whose control point lies behind their start; of 100 such turned 173° to 180° within 0.05
// to 0.33 of the width, capped butt, half parted from 10.7 px of stroke, nearly all from
// 21 px, none under; of those turned 161° to 167°, 7 of 40 parted, from 32 px)...
inline constexpr double kCuspAtAnEndTurn = 170;
// All but a true cusp (its tightest radius under kSharpCuspRadiusShare of the width), from
// this many degrees under a butt or square cap or a pointed join: the window of half a width
// either side runs past the end and measures less of the fold (the hunt's 1926-526, a cubic
// folded at a radius of a 500th of its width a quarter width from its end, measured 163°:
// unlike from a 12-px stroke, alike at 6 px).
inline constexpr double kSharpCuspAtAnEndTurn = 160, kSharpCuspRadiusShare = 1.0 / 100;
// ...and from this many under a round cap or join (of the same 100 capped round, 9 parted
// at 21 px, 42 at 42 px, none under; the flag ug, whose round-capped curve folds so within
// a hair of its start, is drawn alike up to 8,192 px).
inline constexpr double kCuspAtARoundEndPixels = 20;

// The cusps inside the curves of a path element, stroked `strokeWidth` wide (user units),
// `dashed` or not, its caps and its joins round or not.
CurveCusps judgeCurveCusps(const SVGElement& path, double strokeWidth, bool dashed, bool roundCaps, bool roundJoins);

// A closed subpath whose last point lies a hair from its start (editors' relative data
// summed with rounding: 5.4 millionths of a unit in elementary's edit-clear), so that `Z`
// adds a segment of almost no length turned sharply from its neighbours. The page reads path
// data in single precision (relative numbers added to where it is), so its hair may be
// longer, turned otherwise, or none; it keeps the hair and mitres its joins (a spike reaching
// ratio × half the width); librsvg's fixed point drops it and joins the neighbours as one.
// Found at 1,024 px in a 24-unit icon.
// The hair at most this share of the stroke's width (cairo keeps a longer hair but turns it
// to its fixed point's grid, so the spike's direction still moves: a thousandth parted under
// a 4-unit stroke at 256 px; a hundredth drew alike under a 1-unit one up to 2,048 px)...
inline constexpr double kClosingHairShare = 1e-2;
// ...reaches more than this many pixels along an axis (the page drops a closing segment no
// longer than a 16,384th of a pixel either way, as what would be a line of no length:
// elementary's hairs of 1.9e-6 unit parted at 48 px a unit and drew alike at 32; a hair
// 4.3e-5 px and 5.3e-5 px long drew alike, 8.5e-5 px parted)...
inline constexpr double kClosingHairPixels = 1.0 / 16384;
// ...and the stroke at least as many pixels as these give. Where the neighbours either side
// of the hair run on straight, this many over the mitre ratio of the sharper join at the hair
// that spikes (80° or less, within the limit): a 34° pair in elementary's edit-clear (24)
// parts from a 12-px stroke (alike at 10.7), 42° pairs from 21 px (alike at 10.7 and 16),
// 60° to 80° pairs alike up to 32 px.
inline constexpr double kClosingHairSpikePixels = 36;
// Where they meet at a corner, the page joins them in two steps around the hair and librsvg
// in one, each on its own side of the stroke or the one mitred where the other bevels: this
// many over the square root of the area of librsvg's join there (its mitre, or its bevel
// beyond the limit, in squared half-widths). Measured on triangles closed by a hair turned 5°
// to 60° from either side: corners turning 150°, 90° and 30° (mitred) part from 5.3, 9.3 to
// 10.7 and 16 px, and elementary's edit-clear (32)'s highlight (a right angle beside a hair
// turned back 171°) from 7 px...
inline constexpr double kClosingHairCornerPixels = 6.5;
// ...but this many where the corner turns kClosingHairShallowTurn degrees or less, mitred, and
// the page bevels both its joins around the hair (the hair turned back along the side): only
// librsvg's thin mitre differs. Corners turning 15°, 8° and 4.3° so closed (the hair turned
// back about 156°) are unlike at 32, 48 and 128 px of stroke and alike at 16, 32 and 64 px;
// elementary's dialog-warning (64), such a 4.3° corner, alike at 2,149 and 4,096 px and unlike
// at 8,192...
inline constexpr double kClosingHairShallowCornerPixels = 8.5, kClosingHairShallowTurn = 15;
// ...or this many over the mitre ratio of a spiking join at the hair (a 29° join beside a
// corner turning 30° parts from 6.7 px, a 41° one from 9.3 px).
inline constexpr double kClosingHairCornerSpikePixels = 20;
// Where the hair runs back within this many degrees along a side at a corner librsvg bevels,
// the page joins neither side there (its joins turn about the hair: the one back along the
// side bevels to nothing, the other lies inside the stroke) and the two part by librsvg's
// bevel alone: from this many pixels over the square root of that bevel's area. Corners of
// 15°, 20°, 25° and 28° (beyond a limit of 4) closed by a hair turned back 1.5° part from
// 40, 32, 32 and 28 px of stroke, alike at 32, 28, 28 and 24 (at 25°, turned back 4° and 8°
// the same; the flag lk, 25° turned back 1.1°, alike at 14.1 px, its largest export)...
inline constexpr double kClosingHairBackAlong = 8;
inline constexpr double kClosingHairBevelNotchPixels = 12;
// At a corner, a hair this many pixels long at the scale it would part from is kept by cairo
// and joined as the page joins it: corners closed by a hair of a thousandth of the width parted
// while it spanned 0.005 and 0.011 px and drew alike from 0.021 px (and at 4 and 10
// thousandths of the width from 128 px up).
inline constexpr double kClosingHairKeptPixels = 0.04;
// A join this open or more is no join: the directions either side run on straight.
inline constexpr double kStraightJoin = 179;
// A spike painted with at most this share of full alpha differs from none by at most 32
// levels of 255, which no one sees (elementary's contact-new: a hair between spiking joins
// on a stroke at 5 % opacity, alike up to 2,048 px).
inline constexpr double kClosingHairUnseenAlpha = 0.125;

// A closing hair that parts: from what scale (pixels per unit of the path), and the joins
// either engine draws there, the page's two around the hair and librsvg's one between its
// neighbours, each as the points of its outer side (where the hair lies, the offsets of the
// directions either side and, mitred, the tip), in the path's units.
struct ClosingHair {
    double scale = 0;
    std::vector<std::array<double, 2>> joins;
};

// Each closing hair of a path stroked `strokeWidth` wide under mitred joins within
// `miterLimit` that parts the engines, as closingHairScale() judges them.
std::vector<ClosingHair> closingHairs(const SVGElement& path, double strokeWidth, double miterLimit, bool turned);

// The scale (pixels per unit of the path) from which a closing hair of a path stroked
// `strokeWidth` wide under mitred joins within `miterLimit` parts the engines (a spike at the
// hair between neighbours that run on straight, or any hair at a corner, unless it runs along
// a neighbour); 0 when none does.
// `turned`: the path is drawn turned (neither axis of its own along the picture's).
double closingHairScale(const SVGElement& path, double strokeWidth, double miterLimit, bool turned);

// The angle in degrees between two directions (0 when either is none).
double angleBetween(double ax, double ay, double bx, double by);

// The outer side of a join at (x, y) from direction `from` to `to` under a stroke `half`
// wide either side, added to `points`: the offsets of both directions on the side away from
// the turn and, mitred, the tip where they meet.
void joinOutside(double x, double y, std::array<double, 2> from, std::array<double, 2> to, double half, bool mitred,
                 std::vector<std::array<double, 2>>& points);

// Whether a path's data has a curve whose end (or start) a control point within a
// hundredth of its span sets turned back (170° and more) from the way the curve arrives:
// filled, the engines flatten the spike it makes otherwise (found by the differential hunt:
// 147-1134, 149-2096, 161-897, each turned 180°; seen unlike at 64 or 256 px). Real icons
// turn such ends less (108-159° seen in flags and emoji, which a bound of 90° sent away).
// Strokes are the hair rule's.
bool filledCurveTurnedAtAnEnd(const SVGElement& path);

} // namespace norv
