#pragma once
// Structures whose every piece is admitted but which librsvg draws unlike the canvas where
// the pieces meet: a dash that starts or ends exactly at a corner, a miter limit equal to a
// corner's ratio, a pattern's view box centred in a tile of another aspect, a gradient held
// by a mask. Each was drawn by both engines from a minimal document (the route's structure
// cases) before its condition was written.
#include "export/route/raster_extent.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// The XInclude namespace: librsvg includes what such an element names (a data: document,
// its fallback), the canvas draws nothing of it.
inline constexpr std::string_view kXIncludeNamespace = "http://www.w3.org/2001/XInclude";

// How a stroke is dashed and ended, as given to an element (its last declarations).
struct DashStyle {
    std::string_view dashes;  // the dash array as written ("" or "none": solid)
    std::string_view offset;  // the dash offset as written ("" for 0)
    bool roundCaps = false;
};

// A dash array (doubled when odd) and its offset, in user units.
struct DashPattern {
    std::vector<double> lengths;
    double period = 0;
    double offset = 0;

    // Where along the pattern a position falls, in [0, period).
    double phase(double at) const;
    // Whether a dash starts or ends somewhere in [from, to].
    bool boundaryWithin(double from, double to) const;
};

// The pattern of `style` read as plain numbers; nothing when solid, or when a length does not
// read or is in a unit.
std::optional<DashPattern> readDashes(const DashStyle& style);

// A dash boundary this far (in user units) past a corner is drawn as at it by one engine and
// not by the other (found by the differential hunt: 0.001 to 0.003 unit past a rectangle's
// corner parts, whatever the scale; 0.004 and 0.005 past it, or 0.001 before it, drawn alike).
inline constexpr double kDashHairPastACorner = 0.0035;

// A dashed stroke of `element` with a dash boundary exactly at a corner of its outline, or
// up to kDashHairPastACorner past it (the engines part on the join's corner piece there), or a round-capped dash starting exactly at
// an open end (librsvg draws a dot of no length, the canvas nothing). Given `curvedEndBand`
// (in user units), also a round-capped dash starting up to that far before the open end of
// a subpath with curves: the engines measure curves apart by about that much, and librsvg
// draws that dash's dot where the canvas draws nothing (found by the differential hunt).
// Nothing when none, or when the outline or the dashes do not read.
std::optional<std::string> dashBoundaryAtACorner(const SVGElement& element, const DashStyle& style,
                                                 double curvedEndBand = 0);

// A round-capped dash starting a little before the open end of a subpath with curves parts
// while that gap spans these pixels and the stroke (the dot's width) at least the last: the
// engines measure the curve apart by up to about a sixth of a pixel, and librsvg dots the dash
// where the canvas draws nothing (found by the differential hunt, a stroke 2 units wide: a gap
// of 0.038 unit unlike at 0.1 px, alike at 0.15 and, the stroke 4 px wide, at 0.076; 0.02
// unlike at 0.05 to 0.11 px, alike at 0.16 and 0.21; 0.005 alike at 0.027 px, unlike from 0.04;
// 0.01 alike at 0.21; 0.06 unlike at 0.16, alike at 0.23; 0.1 alike at 0.27; a wave stroked 1
// unit, its gap 0.02, alike at 0.05 px under a 2.7-px stroke).
inline constexpr double kCurvedEndDashFromPixels = 0.02, kCurvedEndDashUpToPixels = 0.17;
inline constexpr double kCurvedEndDotPixels = 5;

// The shortest such gap (user units) of `element` dashed as `style`: 0 when none (nor when
// the outline or the dashes do not read).
double roundDashBeforeACurvedEnd(const SVGElement& element, const DashStyle& style);

// A closed subpath turning where it closes whose first dash began a little before its start,
// or ends a little after it (within this share of the dash; exactly at it is a dash boundary
// at a corner): the canvas draws the closing corner's join piece where librsvg does not, for
// most lengths of the outline (found by the differential hunt: a dash offset of 1e-5 unit; on
// a rectangle of 2-unit dashes parting from 1e-5 to 0.25 unit in, alike from 0.3, and from
// 0.25 to 0.05 unit before the dash's end; on one of 7.6-unit dashes parting to 0.75 unit in,
// alike from 1, and from 0.8 unit before its end)...
inline constexpr double kDashedClosingCornerShare = 0.125;
// ...from this many pixels of stroke (a 1-unit stroke parts at 10.7 px, 24 pixels visibly,
// alike at 9.3 px with 19). The scale (pixels per unit of `element`) from which it parts; 0
// when none does, or when the outline or the dashes (in user units) do not read.
inline constexpr double kDashedClosingCornerStrokePixels = 9;
double dashedClosingCornerScale(const SVGElement& element, const DashStyle& style, double strokeWidth);

// A miter limit a hair below the miter ratio of some corner of `element`'s outline
// (1.4142135 on a right angle), or within a band of it on either side at a corner that
// `linear` (the 2 × 2 part of what places it in the root; nothing when unknown) turns off the
// pixel axes, or within the band cairo's rounding gives where the corner's tip is first seen
// (straight pieces of any length): one engine miters the corner, the other bevels it.
std::optional<std::string> miterAtTheLimit(const SVGElement& element, double limit, double strokeWidth,
                                           const std::optional<std::array<double, 4>>& linear);

// A corner turned back so far that its miter ratio is vast (a path that runs out and back
// along itself): the page bevels a join whose directions lie within about 1.27° of opposite
// (a cosine within 1/4,096 of -1) whatever the limit, while cairo mitres it within the limit
// into a spike ratio × half the width long (the hunt's 2406-2383, a polyline turned back
// through 179.34° under a limit of 700). Lines in a 24-unit icon under a limit of 700: turned
// to within 0.3° to 1.26° of opposite, unlike at every size from 64 px (86 to 1,310 pixels
// visibly at 64 and 256 px); within 1.4° to 3°, alike; at 0.66° under limits of 50 to 120
// (below its ratio, 174: both bevel), alike. (Along the pixel axes, such lines part now and
// then whether mitred or not, 30 to 65 pixels from 256 px, none turned 30°: not this spike.)
inline constexpr double kTurnedBackBevelDegrees = 1.35;
// The spike parts from this many pixels of stroke: at 0.66° under a limit of 700, strokes of
// 0.05 to 0.5 unit part from 0.53 to 0.67 px (in 37 to 82 pixels visibly), alike at 0.27 and
// 0.4 px (14 and 19).
inline constexpr double kTurnedBackSpikePixels = 0.4;
// The scale (pixels per unit of `element`) from which such a corner of its outline, stroked
// `strokeWidth` wide under mitred joins within `limit`, parts the engines; 0 when none does.
double turnedBackMitreScale(const SVGElement& element, double limit, double strokeWidth);

// A mitred corner of a path, point list or line whose miter ratio lies on one side of the
// limit in its own units and on the other once `linear` (the 2 × 2 part of what places it
// in the root: an uneven scale or a skew) stretches it: one engine tells a miter from a
// bevel before the stretch, the other after it (found by the differential hunt).
std::optional<std::string> miterAcrossTheLimitUnderAStretch(const SVGElement& element,
                                                             const std::array<double, 4>& linear, double limit);

// The area of the miter tips of those corners (the tip one engine draws past the bevel the
// other draws) for a stroke `strokeWidth` wide, once placed by `linear`: 0 when none crosses.
double miterTipsAcrossTheLimit(const SVGElement& element, const std::array<double, 4>& linear, double limit,
                               double strokeWidth);

// The 2 × 2 parts of what places a pattern's or mask's content, or a marker's, in the user
// units of `user`, which names it by `property` (a paint, mask, or marker-start, -mid or
// -end): a view box's stretch, a pattern's transform, content in the box's units, a marker's
// turn at each vertex it stands on. Nothing for a clip path (its strokes are not drawn), nor
// where an attribute is not read.
std::vector<std::array<double, 4>> contentStretches(const SVGElement& resource, const SVGElement& user,
                                                    std::string_view property, const ElementLookup& lookup);

// Whether a filter lights its input (feDiffuseLighting or feSpecularLighting).
bool lightsItsInput(const SVGElement& filter);

// A pattern (the element of the document itself) whose view box has another aspect than
// its tile and is aligned off the tile's top left (the default xMidYMid meet), or stands away
// from the origin: the engines place or clip the content otherwise.
std::optional<std::string> patternViewBoxOffCorner(const SVGElement& pattern);
// The same for a tile of `width` × `height` user units as it paints (its sides resolved from
// shares), the view box and its alignment from `chain` (the pattern and its templates).
std::optional<std::string> patternViewBoxOffItsTile(const std::vector<const SVGElement*>& chain, double width,
                                                    double height);

// Whether what a mask holds is painted by a linear or radial gradient measured in its own
// bounding box (`lookup` finds the gradient of a url).
bool holdsBoxGradient(const SVGElement& mask, const ElementLookup& lookup);

// Whether `extents` (in an element's user units, its stroke reach included), mapped by the
// matrix `ctm` into the root's user units, pass the root's view box (x, y, width, height)
// by more than a hair on some side, or (given a `margin`) come within it of the edge.
bool pastTheRootsBox(const Extents& extents, const std::array<double, 6>& ctm, const std::array<double, 4>& box,
                     double margin = 0);


// A filter that shifts (feOffset) what fills its region (a flood, noise) before anything cuts
// it to a shape: librsvg fills only the image's part of the region, and the shift brings its
// edge into view.
std::optional<std::string> filledRegionShifted(const SVGElement& filter);

// A filter that composites its input (feComposite) and then changes its colours by a transfer
// function (feFuncR, feFuncG or feFuncB): the engines part on translucent pixels.
std::optional<std::string> transferAfterComposite(const SVGElement& filter);

// A composite of an input with itself (feComposite xor, or arithmetic to the same effect)
// that leaves only the input's antialiased edges, steeper than the input's own: the engines
// part on them.
std::optional<std::string> compositeOfItsOwnEdges(const SVGElement& filter);

// A clip path whose shapes wind different ways (a path or point list drawn anticlockwise
// beside a rectangle, say): librsvg fills its shapes as one path, so where they overlap the
// windings cancel; the canvas clips by the union of each.
std::optional<std::string> clipShapesWindBothWays(const SVGElement& clipPath);

// A clip path of two or more shapes where a path holds a cubic that meets itself within
// kLoopAtEndsParameter of both its ends (its loop closing where it starts and ends, whether
// or not it crosses there): the canvas unions the shapes and, for some such cubics, loses
// the cubic and what it overlaps (draws nothing of them); librsvg draws them.
std::optional<std::string> clipCubicLoopingAtItsEnds(const SVGElement& clipPath);

// How near its ends, in its parameter, a cubic meets itself for the clip's union to be
// unsure: of 790 such clip paths drawn (cubics within 0.1 of both ends), the union lost the
// cubic in 25, each within 0.088; none of 303 with cubics meeting themselves farther off.
inline constexpr double kLoopAtEndsParameter = 0.1;

// CSS filter functions on `element`, stroked `strokeWidth` wide (0: not stroked), or holding
// children that set their own strokes: librsvg filters within the default region (a tenth of
// the bounding box past each side) and cuts a stroke reaching farther, the canvas draws it
// whole. Also when the box of a stroked element cannot be told.
std::optional<std::string> cssFilterCutsTheStroke(const SVGElement& element, const ElementLookup& lookup,
                                                  double strokeWidth);

// A filter region in the bounding box's shares given with a unit ("1pt"): the engines read it
// otherwise.
std::optional<std::string> filterRegionInUnits(const SVGElement& filter);

// A dashed stroke wider than the shape it follows (its bounding box's smaller side), or one
// whose width or shape is not told: the engines dash the inside of so wide a stroke otherwise.
std::optional<std::string> dashedStrokeWiderThanItsShape(const SVGElement& element, double strokeWidth);

// Whether path data holds curves or arcs (what a skew offsets otherwise when stroked wide).
bool hasCurves(const SVGElement& element);

// Path data with a quadratic curve that ends where it starts while its control point lies
// elsewhere, its loop longer than a 16th of the root's larger side (`rootSide`; any when
// unknown): the engines fill and stroke it otherwise.
std::optional<std::string> curveBackToItsStart(const SVGElement& element, double rootSide);

// A path the element draws (itself, or a descendant reached through groups that do not move
// it) whose data is that of the one path `clipPath` is made of, as PDF imports write every
// shape: the clip's edge and the shape's cross the same pixels, where the canvas multiplies
// the two coverages (an edge pixel half covered comes out a quarter) and librsvg intersects
// the outlines. The thinnest such path's mean width (twice its area over its perimeter),
// area, and the length of its edges inside the root's view box (`box`: x, y, width, height,
// where `ctm` maps the element's units; the whole perimeter without them), in the element's
// user units (arcs measured by their chords), and those edges as segments; nothing when
// none is.
struct OwnOutline {
    double width = 0, area = 0, edge = 0;
    std::vector<std::array<double, 4>> edges;
    const SVGElement* path = nullptr;
};
std::optional<OwnOutline> clippedByItsOwnOutline(const SVGElement& element, const SVGElement& clipPath,
                                                 const std::array<double, 6>* ctm, const std::array<double, 4>* box);


} // namespace norv
