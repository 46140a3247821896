#pragma once
// Structures that the differential hunt (tools/route_hunt.cpp) found librsvg drawing unlike
// the canvas although each entry they use is admitted on its own: each condition here sends
// its structure to the web engine, and each has its shrunk find among the route cases.
#include "export/route/raster_extent.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// A transform list that flattens what it holds (a matrix of no area: all zeros, scale(0),
// matrix(1 1 1 1 0 0)): librsvg refuses the whole document when a use stands under one,
// where the canvas draws the rest. Nothing for any other list (or one that does not read).
std::optional<std::string> flatteningTransform(std::string_view list);

// A clip path in bounding-box units, a mask or a filter (`property` is "clip-path", "mask"
// or "filter"; `target` the element referred to, nullptr for CSS filter functions) on an
// element whose bounding box has no area, or almost none (a line along an axis, a line
// of no length, an ellipse a thousandth of a unit wide): the
// canvas draws nothing of the element, librsvg draws it unclipped, unmasked or filtered.
// Also a clip path in bounding-box units on a group whose box the router can only bound
// (its content turned or curved): the engines bound it otherwise. Nothing when the box has
// an area or cannot be told.
std::optional<std::string> effectOnBoxOfNoArea(const SVGElement& element, const ElementLookup& lookup,
                                               std::string_view property, const SVGElement* target);

// A pattern whose tile, or the offset of its first tile, spans more than this many of the
// root's user units once stretched by what stands above it: librsvg cannot make a tile
// surface that large (it refuses the document) where the canvas paints it.
inline constexpr double kLargestPatternReach = 1e4;

// A pattern (`chain`: it and its templates, nearest first) painted on `element` under
// `stretch` whose tile or first tile's offset passes kLargestPatternReach: a reason then.
std::optional<std::string> patternTooLarge(const std::vector<const SVGElement*>& chain, const SVGElement& element,
                                           const ElementLookup& lookup, double stretch);

// A gradient's or pattern's transform that shrinks it to almost nothing (by more than a
// thousand times along some axis, but not to nothing): the canvas paints it as its edge
// colour or tile, librsvg otherwise. Nothing for any other list.
std::optional<std::string> paintTransformShrinks(std::string_view list);

// A transform list that mirrors what it holds (a negative determinant).
bool mirrors(std::string_view list);

// What the element (`name` its local name) is on its own, seen with both engines: a
// viewport (svg) or marker of no or almost no size, sized one way or stretched unevenly, a rectangle, ellipse or circle almost without width or height,
// a repeated or reflected gradient whose stops do not span its whole vector (or stand
// at one offset), a mask whose region is given in its bounding box's shares, a
// pattern with a view box whose tile is measured in the bounding box, or a view box of
// almost no size, a gradient in the bounding box with a length in a unit. Nothing for
// anything else.
std::optional<std::string> elementOnItsOwn(const SVGElement& element, std::string_view name);

// A property set where it draws otherwise: inline-size on what has a width (the canvas
// takes it for a rectangle's or image's width; librsvg reads it only on text).
std::optional<std::string> propertyOutOfPlace(std::string_view element, std::string_view property);

// A filter (`filter` the element referred to) on path data with arcs, in bounding-box
// units: librsvg measures an arc's box otherwise (larger), and the region cuts elsewhere.
// Not where the filter only blurs, shifts and merges and its blurs' room in the region
// around the true box is proven (`roomProven`: the router requires it of every blur):
// then the region cuts nothing in either engine.
std::optional<std::string> filterOnArcs(const SVGElement& element, const SVGElement& filter, bool roomProven);

// CSS blur() or drop-shadow() functions (`functions`, as written) on an element whose
// drawing, widened by `strokeWidth` and the blur's spread, reaches the edge of the root's
// user box (`rootWidth` × `rootHeight` from the origin; 0 when unknown) or cannot be
// told: the engines blur otherwise what the root's edge cuts. Only an element drawn as
// it stands in the root (stretch and shrink 1) can be told.
// Also such functions on a box thinner than both the stroke and the blur's spread.
std::optional<std::string> cssBlurAtTheEdge(const SVGElement& element, const ElementLookup& lookup,
                                            std::string_view functions, double strokeWidth, double stretch,
                                            double shrink, double rootWidth, double rootHeight);

// A filter (`filter` the element referred to) that shifts by feOffset an element whose
// drawing meets the edge of the root's user box (or whose box cannot be told, or that is
// stretched): the edge the root cuts moves by a share of a pixel, which one engine draws
// hard and the other soft.
// `placed` maps the element's user units to the root's (nullptr when not known, as for what a
// use draws or a mask holds: then the drawing is taken as meeting the edge).
std::optional<std::string> filterShiftAtTheEdge(const SVGElement& element, const ElementLookup& lookup,
                                                const SVGElement& filter, double strokeWidth, double stretch,
                                                double shrink, const std::array<double, 6>* placed,
                                                double rootWidth, double rootHeight);

// A transform list that stretches what it holds by more than ten thousand times: librsvg
// loses such coordinates long before they pass its range (the router's reach limit).
std::optional<std::string> stretchingTransform(std::string_view list);

// A pattern (`chain` as for patternTooLarge()) whose tiles the engines sample otherwise:
// in a root without a user size (`rootSized` false: the tiles' pixels cannot be told), on
// something a transform turns (`turnedAbove`), under a patternTransform that skews it
// (one that only turns and scales evenly is drawn alike), with content drawn without
// antialiasing, or with strokes measured in the bounding box.
std::optional<std::string> patternTurned(const std::vector<const SVGElement*>& chain, bool turnedAbove,
                                         bool rootSized);

// A dash array (as written) with a dash or gap below half a pixel of a 64-pixel export:
// shorter than a 128th of the root's larger user side (`rootSide`; a tenth of a unit
// when unknown), stretched by `stretch`. The engines cover such dashes otherwise.
std::optional<std::string> dashesUnderAPixel(std::string_view dashes, double stretch, double rootSide);

// A filter on an element its own visibility hides (as written on it): the canvas draws
// nothing of it, librsvg draws what the filter makes (a flood, noise).
std::optional<std::string> filterOnHidden(const SVGElement& element);

// A linear gradient (`gradient`, its own attributes) in the bounding box of something
// turned whose vector runs across both axes: the engines keep its stops perpendicular in
// different spaces.
std::optional<std::string> diagonalGradientTurned(const SVGElement& gradient);

// A mask (`mask` the element referred to) whose content is measured in the bounding box
// of something turned (`turned`) or strokes in the box's shares, or whose region in user
// units is left to its default shares or given in shares of a viewport.
std::optional<std::string> maskMeasuredOtherwise(const SVGElement& mask, bool turned);

// How a mask's region cuts what it masks: at every size (`reason`), or from a scale on.
struct MaskCut {
    std::optional<std::string> reason;
    double partingScale = 0; // pixels per user unit from which it shows (0: never)
};

// A mask (`mask` the element referred to) whose region cuts what `element` draws (its
// geometry widened by its stroke, `strokeWidth` the one it inherits) where the mask's
// content reaches past the cut: the engines cut there otherwise (the default region, a
// tenth of the box around it, cuts a stroke wider than that tenth; a region in user units
// cuts between pixels). `toPixels` maps the element's user units to the pixels of a 64-px
// export (nothing when unknown): a cut less than half a pixel deep there, or along a
// pixel's edge, is drawn alike. A cut into less than half a stroke's reach (a cap's tip)
// parts once it is half a pixel deep. A shape's box is its outline's exact box (a curve's
// turning points, not its control points). The tip of a join mitred within `miterLimit` (0:
// joins not mitred) that passes the region parts once the piece cut off spans
// kMaskCutMitrePixels; a square cap's corners (`squareCaps`) reach as far as they lie. Where
// the router only bounds the box of what the mask's default region is measured in (a group
// holding something turned), a stroke that may pass the region on the box surely reached
// parts. Nothing when the extents cannot be told.
MaskCut maskRegionCuts(const SVGElement& element, const ElementLookup& lookup, const SVGElement& mask,
                       double strokeWidth, const std::optional<std::array<double, 6>>& toPixels, double miterLimit,
                       bool squareCaps);

// The square pixels of a miter's tip a mask's region cuts off from which the engines part
// (librsvg cuts it, the page does not): a 43° join under a grey mask parted from 64 px² (28
// pixels visibly; 47 px², 17 pixels, alike), a 53° one under a white mask from 28 px² (24
// pixels; 20 px², 18 pixels, alike).
inline constexpr double kMaskCutMitrePixels = 20;

// A filter (`filter` the element referred to) that fills its region where nothing was (a
// flood, noise, lighting, an alpha raised from nothing) on an element whose bounding box
// the router can only bound (its outer and inner extents differ) or not tell, or that
// also shifts by feOffset: each engine bounds or places the region otherwise, and the
// filled region shows it.
std::optional<std::string> filledRegionOnUnsureBox(const SVGElement& element, const ElementLookup& lookup,
                                                   const SVGElement& filter);

// A rectangle, ellipse, circle or line with a length or coordinate beyond ten thousand
// user units and beyond a hundred times the root's larger user side (`rootSide`; 0 when
// unknown), stretched by `stretch`: librsvg dashes such shapes, and clips by them,
// otherwise (the router asks only for dashed shapes and clip path content).
std::optional<std::string> shapeBeyondReach(const SVGElement& element, std::string_view name, double stretch,
                                            double rootSide);

// Whether path data holds a cubic that comes back to its start along almost the line it
// left by (its control points within a hundredth of its reach of one line through the
// start), reaching further than `least`: a filled loop of no width, which the engines fill
// otherwise. A teardrop is not.
bool filledLoopOfNoWidth(const SVGElement& path, double least);

// Whether path data holds a cubic of no width (its control points within a fiftieth of its
// length of the line through its ends) slanting off both axes (or `turned` by a transform),
// whose first control point lies further along that line than its second, and longer than
// `least`: the canvas fills a sliver of it, librsvg nothing. Along an axis, in order, or
// shorter, both fill nothing.
bool filledCubicDrawnBack(const SVGElement& path, double least, bool turned);

// Whether a shape's fill lies wholly outside `clip` (a nested viewport's rectangle, in the
// shape's user units) with a straight side of its outline (a closing one too) along the
// rectangle's edge: librsvg leaves a sliver of it in the pixels the edge cuts, the canvas
// none; so does a curve that leaves an end along the edge and stays flat beside it. A curve
// touching the edge at a point, or a shape a gap away, is drawn alike.
bool filledSideAlongEdge(const SVGElement& element, const ElementLookup& lookup, const Extent& clip);

// Whether a line goes nowhere (its ends, as written, are one point): the engines cap it
// otherwise under square caps.
bool lineOfNoLength(const SVGElement& line);

// Whether a transform list skews what it holds (turns it and scales it unevenly): the
// engines join strokes otherwise under it. False when the list does not read.
bool skews(std::string_view list);

// A polygon or polyline with a corner sharper than 60 degrees (or points that do not read).
bool hasSharpCorner(const SVGElement& element);

// An ellipse with one radius given (the other auto) drawn as clip path or pattern content
// (`inContent`): librsvg sizes it otherwise there.
std::optional<std::string> autoRadiusInContent(const SVGElement& element, std::string_view name, bool inContent);

// A stroke this wide (user units, stretched by what stands above it) is the canvas's:
// librsvg strokes it otherwise.
inline constexpr double kWidestStroke = 1e4;

} // namespace norv
