#pragma once
// Repeated pattern tiles librsvg draws otherwise (found by the differential hunt,
// tools/route_hunt.cpp). The canvas draws a repeated tile resampled to whole pixels, librsvg
// at its true size: shapes of some pixels are drawn alike either way; strokes and shapes
// thinner than a few pixels part where a tile's side in pixels is not whole (a 0.5-unit
// stroke in a 4-unit tile at 64 px, 10.7 px: 40-80 pixels visibly; the same in a 4.5- or
// 6-unit tile, 12 or 16 px, alike). And content reaching far past its tile is drawn
// otherwise from some hundreds of thousands of pixels.
#include "export/route/raster_extent.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

class SVGElement;

// A property of an element as its attribute or style attribute gives it (the style wins);
// nothing when neither says.
std::optional<std::string> writtenProperty(const SVGElement& element, std::string_view name);

// The most a matrix [a b c d e f] stretches a length (its larger singular value).
double mostScale(const std::array<double, 6>& m);

// Content thinner than this many pixels in a tile whose side is not a whole number of
// pixels parts: 1.3 and 2.1 px seen unlike, 3.2 px alike (strokes across 10.7- and
// 42.7-px tiles at 64 and 256 px).
inline constexpr double kThinTileContentPixels = 3;

// A tile's side in pixels is whole within this much.
inline constexpr double kWholeTilePixels = 0.01;

// Stroked content in a tile reaching past this many pixels from the tile's origin parts: a
// circle of radius 100,000 units stroked in a 6-unit tile, alike at 267,000 px (64 px),
// unlike at a million (256 px); one of radius 10,000 alike at 107,000 px.
inline constexpr double kTileStrokeReachPixels = 5e5;
// Filled content likewise: the same circle filled alike at a million pixels, an ellipse
// 100,000 units wide in the box's units unlike at 2.3 million (64 px).
inline constexpr double kTileFillReachPixels = 1.5e6;

// A pattern tile as the root sees it: its sides along the root's axes (when the transforms
// above it keep them there), its thinnest content, and how far its stroked and its filled
// content reach from its origin, in the root's user units.
struct PatternTile {
    double width = 0, height = 0;
    bool alongTheAxes = false;
    double thinnest = 0; // 0 when not told; huge for a tile that does not repeat
    double strokeReach = 0, fillReach = 0;
    // The share of the tile its filled shapes' boxes cover (at most 1), and the area of the
    // box it paints, in the root's user units (0 when not told): resampled to whole pixels,
    // the tile's content is stretched, and with it the picture's alpha.
    double cover = 0, paintedArea = 0;
    bool repeats = true;
    // Dashes along an outline that curves (a circle, an ellipse, an arch): the engines lay them
    // otherwise in a tile at one size or another from 64 to 1,024 px, in tiles of whole pixels
    // too (along straight pieces, open or closed, alike).
    bool dashesCurve = false;
};

// The content of a pattern's tile (`chain`: it and its templates, nearest first; the content
// is the first one's that has children), in the pattern's content units: how far what is
// stroked and what is filled reach from its origin (stretched by the transforms inside), and
// its thinnest content.
struct TileContent {
    double thinnest = 1e30, strokeReach = 0, fillReach = 0;
    double filledArea = 0; // the filled shapes' boxes, stretched by the transforms inside
    bool drawn = false;
    bool dashesCurve = false; // dashes along an outline that curves
};
TileContent tileContent(const std::vector<const SVGElement*>& chain, bool sheets, const ElementLookup& lookup);

// The mean width of a filled outline: twice its area (the polygon of its pieces' ends) over
// its perimeter; 0 when it encloses nothing or does not read.
double filledMeanWidth(const SVGElement& shape);

// The thinnest content of a pattern's tile (`chain` as above), in the pattern's content
// units: each stroke's width and each filled shape's smaller side or mean width (twice its
// area over its perimeter), of what is at least three times as long (a speck is drawn
// alike), shrunk by the transforms inside; 0 when not told (text, images, uses, style
// sheets: `sheets`) or when a gradient painting it steps (two stops at one offset in other
// colours: an edge without antialiasing, whatever its size), its id found by `lookup`.
double thinnestInTile(const std::vector<const SVGElement*>& chain, bool sheets, const ElementLookup& lookup);

// The content units of a pattern (`chain` as above) in its user units, for a tile of `width`
// × `height` user units painted on a box of `boxWidth` × `boxHeight`: the smaller and the
// larger scale its view box or its content measured in the box gives (1 when neither).
std::pair<double, double> tileContentScale(const std::vector<const SVGElement*>& chain, double width, double height,
                                           double boxWidth, double boxHeight);

// A tile of `width` × `height` (the pattern's user units; `chain` as above) as the
// root sees it: `placed` maps the pattern's user units to the root's (its transform under
// those above what it paints; nothing when not known, then `shrink` and `stretch` are the
// least and the most they stretch), the box it paints `boxWidth` × `boxHeight`, `sheets`
// whether style sheets may style its content, `lookup` the element of an id. Nothing for a
// tile that draws nothing.
std::optional<PatternTile> measurePatternTile(const std::vector<const SVGElement*>& chain, double width, double height,
                                              const std::optional<std::array<double, 6>>& placed, double shrink,
                                              double stretch, double boxWidth, double boxHeight, bool sheets,
                                              const ElementLookup& lookup);

// A repeated tile whose side in pixels is stretched by more than this share when resampled to
// whole pixels parts the picture's alpha where its content covers enough: 10.7- and 12.7-px
// tiles (3.1 and 2.6 %) seen parting by 0.5-0.8 % of the picture; 12.8-px ones (1.6 %)
// alike, or parting by a hair (left).
inline constexpr double kTileResampleShare = 0.02;
// The share of the picture's alpha that parts it (as the judge of what a user sees counts).
inline constexpr double kTileAlphaShare = 0.005;

// Whether a tile's content parts in an image drawing `scale` pixels per root user unit, of
// `pictureArea` root user units: thin content in a tile whose side is not a whole number of
// pixels, content covering enough of a tile the canvas stretches by a share to whole pixels,
// or content reaching too far.
bool patternTileParts(const PatternTile& tile, double scale, double pictureArea);

} // namespace norv
