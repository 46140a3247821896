#pragma once
// Curves that stop or turn back inside themselves (a cusp, or all but one: the curve
// crosses its own control polygon and turns half round within a hair of its length). The
// engines stroke the outline around such a point otherwise once the stroke spans some
// pixels, and librsvg measures such a curve's length otherwise when it dashes it (found by
// the differential hunt, tools/route_hunt.cpp; the band measured by drawing both engines).
// The ends of a curve are the hair rule's (judgeCurveEnds()); this looks inside only.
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

// The cusps inside the curves of a path element, stroked `strokeWidth` wide (user units),
// `dashed` or not (a curve within twice the width counts only when dashed).
CurveCusps judgeCurveCusps(const SVGElement& path, double strokeWidth, bool dashed);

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
// ...and the stroke at least this many (edit-clear parts at 512 px, a 21-px stroke: 89
// pixels; at 256 px, 11 px, alike; a loop of cubics under a 21-px stroke drew 7 to 10).
inline constexpr double kClosingHairStrokePixels = 16;
// A spike painted with at most this share of full alpha differs from none by at most 32
// levels of 255, which no one sees (elementary's contact-new: a hair between spiking joins
// on a stroke at 5 % opacity, alike up to 2,048 px).
inline constexpr double kClosingHairUnseenAlpha = 0.125;

// The scale (pixels per unit of the path) from which a closing hair of a path stroked
// `strokeWidth` wide under mitred joins within `miterLimit` parts the engines (a join of the
// hair at 80° or less and mitred: a spike); 0 when none does.
// `turned`: the path is drawn turned (neither axis of its own along the picture's).
double closingHairScale(const SVGElement& path, double strokeWidth, double miterLimit, bool turned);

// Whether a path's data has a curve whose end (or start) a control point within a
// hundredth of its span sets turned back (170° and more) from the way the curve arrives:
// filled, the engines flatten the spike it makes otherwise (found by the differential hunt:
// 147-1134, 149-2096, 161-897, each turned 180°; seen unlike at 64 or 256 px). Real icons
// turn such ends less (108-159° seen in flags and emoji, which a bound of 90° sent away).
// Strokes are the hair rule's.
bool filledCurveTurnedAtAnEnd(const SVGElement& path);

} // namespace norv
