#pragma once
// Filters librsvg draws unlike the canvas although each primitive in them is admitted:
// results that fill the filter's region (a flood, noise, lighting) shifted or blurred,
// noise lit, a blur of no deviation in sRGB, a filtered shape the canvas leaves out, and
// the part of a sliced view box the picture shows (found by the differential hunt,
// tools/route_hunt.cpp; each measured by drawing both engines).
#include "export/route/raster_extent.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

class SVGElement;

// The part of the root's view box `box` (x, y, width, height) a picture of `width` ×
// `height` shows under `aspect` (preserveAspectRatio as written): when the box is sliced to
// another aspect, only the part its alignment keeps; the whole box otherwise.
std::array<double, 4> shownPartOfTheViewBox(const std::array<double, 4>& box, double width, double height,
                                            std::string_view aspect);

// A filter that blurs a result filling its region (a flood, noise, lighting, an alpha
// transfer raising transparent pixels, or what is made of one without being cut to a shape),
// or that shifts one lighting or such a transfer fills: the engines soften or move the
// region's edge otherwise. (A flood or noise shifted is told by
// filledRegionShifted().) Nothing for any other filter.
std::optional<std::string> regionFillBlurredOrShifted(const SVGElement& filter);

// A filter that lights noise: its relief changes within a pixel at small sizes, and the
// engines light it otherwise. Nothing for any other filter.
std::optional<std::string> noiseLit(const SVGElement& filter);

// A blur of no deviation (none written, or 0) in a filter that may compute in sRGB (said on
// the primitive, the filter or an element above the filter under `root`, or anywhere in a
// style sheet, `sheets`): librsvg passes its input on uncut by the filter's region. Nothing
// for any other filter.
std::optional<std::string> blurOfNoDeviationInSRGB(const SVGElement& root, const SVGElement& filter, bool sheets);

// A filter on `element`, standing inside a group or other container (not directly in
// `root`), whose geometry (`extents` in its user units, stroke included, placed by `ctm`)
// lies wholly outside the picture's box `box`, or touches it from outside (sharing no area
// with it): the canvas leaves it out, its region too; librsvg draws the region. Nothing
// otherwise.
std::optional<std::string> filteredWhollyOutsideInAGroup(const SVGElement& root, const SVGElement& element,
                                                         const Extents& extents, const std::array<double, 6>& ctm,
                                                         const std::array<double, 4>& box);

// CSS filter functions (`functions`, as written) that blur (blur(), or drop-shadow() with a
// blur radius) what may hold more than one paint: a container (`element` its local name), a
// shape both filled and stroked, or one painted by a gradient or pattern (`paintServer`). The
// canvas mixes the colours in sRGB, librsvg in linear light (grey and black part by 43 of
// 255). Nothing for one solid paint, or functions that do not blur.
std::optional<std::string> cssBlurMixingPaints(std::string_view functions, std::string_view element, bool filled,
                                               bool stroked, bool paintServer);

// A filter whose alpha transfer raises transparent pixels of noise (feFuncA with an intercept,
// a table or an offset from above 0): the colours noise gives where it is almost transparent
// come out of each engine's rounding, and show. Nothing for any other filter.
std::optional<std::string> noiseAlphaRaised(const SVGElement& filter);

// A filter that raises transparent pixels (an alpha transfer with an intercept, a table or an
// offset from above 0, or a colour matrix adding to alpha) of what it is given in colour
// (SourceGraphic, not its alpha): a shape's edge pixels of the least coverage keep colours
// each engine rounds its own way (the page a channel at 129 or 255 where librsvg keeps 0),
// raised to where they show along an edge whose slope lines such pixels up (a line sloped one
// in two, painted #33aa55, #808080 or #80ff80: 85 pixels visibly at 256 px). The router lets
// it stay on a shape painted black, white or in other channels all 0 or 255, drawn alike
// (#1a1a1a and #e6e6e6 too, not told). Nothing for any other filter.
std::optional<std::string> drawingAlphaRaised(const SVGElement& filter);

// Noise shrunk past this (the least scale the transforms above it give) is drawn otherwise:
// seen alike under scale(1e-4), unlike under scale(3e-5) and scale(1e-5).
inline constexpr double kNoiseShrinkLimit = 5e-5;

// A filter making noise on what the transforms above it shrink by `shrink` (less than
// kNoiseShrinkLimit): the engines lose its coordinates' precision otherwise. Nothing else.
std::optional<std::string> noiseShrunk(const SVGElement& filter, double shrink);

// A filter passing noise through a discrete transfer (any channel): each engine's noise lands
// on the other side of a step in many pixels. Nothing for any other filter.
std::optional<std::string> noiseStepped(const SVGElement& filter);

// A filter making noise on what the transforms above it (and its own: `ctm`, from the root's
// user units) shift: the engines lay the noise's lattice otherwise off whole pixels. Nothing
// for any other filter, or without a shift.
std::optional<std::string> noiseShifted(const SVGElement& filter, const std::array<double, 6>& ctm);

} // namespace norv
