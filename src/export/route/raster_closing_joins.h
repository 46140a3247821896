#pragma once
// The join where a closed subpath meets its start, stroked round. librsvg rounds that join
// only where it turns further than its flattening tolerance (a tenth of a pixel) allows
// beside half the stroke's width taken in user units; short of that it mitres it (bevels it
// beyond the miter limit), while the page rounds it. Its other joins librsvg rounds alike.
// The engines part once the wedges between the two cover some pixels (found by the
// differential hunt on elementary's accessories-screenshot-tool, 128: joins turned 95° under
// a 0.5-unit stroke in a scissor's rings, mitred, visibly unlike from about 2,500 px).
#include "export/route/raster_cusps.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace norv {

class SVGElement;

// librsvg's tolerance, in pixels, that it measures against half the width in user units.
inline constexpr double kRoundJoinTolerance = 0.1;
// The pixels off, summed over the wedges of a document, from which the engines part (the judge's
// count: measured, a 90° join 15 pixels off under a 10.7-px half width, 89 under 21 px; 95°,
// 18 and 89; 60° under 43 px, 73; 70°, 134).
inline constexpr double kRoundClosingJoinPixels = 20;
// A narrower join's wedge shows where painting the stroke over what lies beneath moves a
// channel more than this many levels of 255 (the judge's).
inline constexpr double kWedgeShownLevels = 32;
// Joins turned less than this many degrees (down to 30°) count only where their wedge shows on
// the paint beneath (raster_closing_joins.cpp).
inline constexpr double kToldClosingJoinTurn = 85;
// How many joins a document's sum takes in, and judges with the paint above them, at most.
inline constexpr std::size_t kSummedClosingJoins = 16;

// Whether librsvg rounds a closing join turned `turn` degrees under a stroke `strokeWidth`
// user units wide (it does when the turn exceeds what the tolerance allows: measured to a
// tenth of a degree, 73.7° under a 1-unit stroke, 106.3° under 0.5).
bool roundsClosingJoin(double turn, double strokeWidth);

// A closing join librsvg draws otherwise: half the stroke's width, its turn (radians), and
// whether librsvg mitres it (or bevels it, past the miter limit).
struct JoinWedge {
    double half = 0, turn = 0;
    bool mitred = true;
};

// The round joins closing the subpaths of a rect, polygon or path stroked `strokeWidth` wide
// that librsvg draws otherwise, each as the point it lies at and its wedge's outer points (in
// user units), with the scale (pixels per unit of the element) from which its wedges together
// show kRoundClosingJoinPixels; their wedges are added to `wedges`. Joins turned under 85°
// (down to 30°) count only where `showsAt` holds at their wedge's middle (in user units) and
// their subpath is as long as the stroke is wide: their wedges are shallow, and paint of a like
// colour beneath hides them, as the stroke does a dot's.
std::vector<ClosingHair> roundClosingJoins(const SVGElement& element, double strokeWidth, double miterLimit,
                                           std::vector<JoinWedge>& wedges,
                                           const std::function<bool(double, double)>& showsAt = {});

// The least scale (pixels per unit the halves are measured in) from which `wedges` together
// show kRoundClosingJoinPixels (0: none).
double wedgesShowScale(const std::vector<JoinWedge>& wedges);

} // namespace norv
