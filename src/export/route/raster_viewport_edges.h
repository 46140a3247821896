#pragma once
// Shapes along a nested viewport's edge that the engines clip otherwise (found by the
// differential hunt, tools/route_hunt.cpp; measured by drawing both engines).
#include "export/route/raster_extent.h"
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <optional>
#include <vector>

namespace norv {

class SVGElement;

// A shape filled and stroked (`element`) with a straight side on one of the edges of `clip`
// (a nested viewport's rectangle, in the shape's units) and its fill on the viewport's side:
// librsvg clips fill and stroke apart, so the fill shows through the stroke in the pixels the
// edge cuts, where the canvas shows the stroke alone (a triangle's sides along a viewport's
// edges 42.7 px down at 256 px: 85 pixels visibly; the edge at 0.63 to 0.71 of a pixel parts,
// elsewhere alike; unfilled, unstroked, a side a quarter of a unit inside or across the edge,
// alike).
bool strokedFillAlongViewportEdge(const SVGElement& element, const Extent& clip);

// A band that a nested viewport's edge leaves of a shape reaching across it or running along
// it (the shape's box, its stroke included, from the edge or beyond it into the viewport) parts
// while it spans under this many pixels across: the canvas multiplies the edge's coverage by
// the band's in the pixels both cut, librsvg takes the area left (rectangles along the edge
// 0.53 to 1.07 px thick and one crossing it by 0.27 px parted, by 29 pixels visibly; 1.33 and
// 1.6 px alike; a band a tenth of a unit inside the edge alike)...
inline constexpr double kViewportBandPixels = 1.2;
// ...and this many long.
inline constexpr double kViewportBandLengthPixels = 20;

// The scales (pixels per root unit) at which such a band of `element` parts (nothing when it
// leaves none): `clip` is the viewport's rectangle in the element's own units, `linear` maps
// those units to the root's (a b c d; axes kept, else nothing), `strokeWidth` its stroke (0:
// none).
std::optional<ScaleBand> bandLeftByViewportEdge(const SVGElement& element, const ElementLookup& lookup,
                                                double strokeWidth, const Extent& clip,
                                                const std::array<double, 4>& linear);

// A stretch of one of a viewport's edges (0 top, 1 bottom, 2 left, 3 right), from `from` to
// `to` along it, in the viewport's units.
struct EdgeStretch {
    int edge = 0;
    double from = 0, to = 0;
};

// The stretches of `clip`'s edges along which a straight side of `element`'s filled outline
// lies with the fill on the viewport's side.
std::vector<EdgeStretch> filledSidesOnViewportEdges(const SVGElement& element, const Extent& clip);

// Paint over such a fill along the edge (a later shape's box, its stroke included, from the
// edge or across it) shows the fill below through the edge's pixels on librsvg, as the shape's
// own stroke does (a rectangle's stroke or a fill over 4 units of the edge: 41 and 42 pixels
// visibly at 256 px; 10 px of edge at 64 px, 9 and 10; paint over a fill that crosses the
// edge, alike): the length (in the viewport's units) of the longest stretch of `below` that
// `element`'s paint reaches (0: none). It parts once that spans kViewportBandLengthPixels.
double paintOverEdgeFills(const SVGElement& element, const ElementLookup& lookup, double strokeWidth,
                          const Extent& clip, const std::vector<EdgeStretch>& below);

// How a stroke is drawn at its ends and joins, as far as its declarations tell.
struct StrokeShape {
    double width = 0;
    bool squareCaps = false; // some cap given is square
    bool roundCaps = false;  // some cap given is round
    bool roundJoins = false; // every join given is round
    double miterLimit = 4;
};

// A straight stroke (`element`, every piece straight) wholly outside a nested viewport (`clip`,
// in the element's units) with a straight side of its outline, a butt or square cap or one of
// its long sides, on one of the viewport's edges: the canvas multiplies the edge's coverage by
// the stroke's in the pixels the edge cuts and leaves a sliver, librsvg leaves none (a line's
// cap 1.5 units long on an edge a third of a pixel off the grid: 32 pixels visibly at 256 px, 8
// at 64 px; so is a long side along the edge; a round cap, an end cut aslant, or a cap a
// twentieth of a unit off the edge, alike). The length of the longest such side along the edge
// (0: none); it parts once that spans kViewportBandLengthPixels. `picture`: the image's
// rectangle in the element's units, when known (past an edge on or beyond its own, nothing shows).
// `nearest`, when given, is set to the side nearest the edge beyond it, parallel to it (its
// gap and length along the edge; none when a side lies on it).
struct SideNearEdge {
    double gap = 0, length = 0;
};
double strokeOutsideAlongViewportEdge(const SVGElement& element, const Extent& clip, const StrokeShape& stroke,
                                      const std::optional<Extent>& picture, SideNearEdge* nearest = nullptr);

// A side a gap beyond the edge parts as one on it while that gap spans at most this many
// pixels: the edge and the side then cut one row (found by the differential hunt, 1980-1324:
// a rectangle's side stroked 0.053 unit off a viewport's edge, 0.14 px at 64 px: 32 pixels;
// alike at 96 to 256 px). Measured on the find's side 0.003 to 0.3 unit off edges at two
// places, at 32 to 256 px: unlike at gaps of 0.01 to 0.2 px where the edge cuts a pixel, alike
// at 0.27 px and wider.
inline constexpr double kSideNearEdgePixels = 0.25;

// A straight piece of a stroke that runs along one of the edges (within this slope, across
// over along in pixels) while the stroke reaches inside elsewhere parts as a stroke wholly
// beyond: where the piece's band lies from kSideNearEdgePixels beyond the edge to
// kViewportBandPixels inside it (its far side beyond), over kViewportBandLengthPixels of the
// edge (found by the differential hunt, 3206-490: a triangle's closing side turned 0.13°, from
// 0.03 unit beyond a viewport's bottom edge to a hair inside, 21 and 27 pixels at 64 and 256 px;
// turned 0.6° it parts at 128 and 512 px, 1.1° at 512 px by 21, 2.9° alike).
inline constexpr double kAlongEdgeSlope = 0.011;

// The scales (pixels per root unit) at which such a piece of `element`'s stroke parts (nothing
// when none does): `clip` is the viewport's rectangle in the element's units, `picture` the
// image's when known (edges on or beyond its own show nothing), `linear` maps the element's
// units to the root's (a b c d; axes kept, else nothing).
std::optional<ScaleBand> strokeSideAlongViewportEdge(const SVGElement& element, const Extent& clip, double strokeWidth,
                                                     const std::optional<Extent>& picture,
                                                     const std::array<double, 4>& linear);

} // namespace norv
