#pragma once
// Thin content in repeated pattern tiles (found by the differential hunt,
// tools/route_hunt.cpp): the canvas draws a repeated tile resampled to whole pixels, librsvg
// at its true size. Shapes of some pixels are drawn alike either way; strokes and shapes
// thinner than a few pixels part where a tile's side in pixels is not whole (a 0.5-unit
// stroke in a 4-unit tile at 64 px, 10.7 px: 40-80 pixels visibly; the same in a 4.5- or
// 6-unit tile, 12 or 16 px, alike).
#include <array>
#include <optional>
#include <vector>

namespace norv {

class SVGElement;

// Content thinner than this many pixels in a tile whose side is not a whole number of
// pixels parts: 1.3 and 2.1 px seen unlike, 3.2 px alike (strokes across 10.7- and
// 42.7-px tiles at 64 and 256 px).
inline constexpr double kThinTileContentPixels = 3;

// A tile's side in pixels is whole within this much.
inline constexpr double kWholeTilePixels = 0.01;

// A repeated tile as the root sees it: its sides along the root's axes (when the transforms
// above it keep them there) and its thinnest content, in the root's user units.
struct TileOfThinContent {
    double width = 0, height = 0;
    bool alongTheAxes = false;
    double thinnest = 0; // 0 when not told
};

// The thinnest content of a pattern's tile (`chain`: it and its templates, nearest first; the
// content is the first one's that has children), in the pattern's content units: each
// stroke's width and each filled shape's smaller side or mean width (twice its area over
// its perimeter), of what is at least three times as long (a speck is drawn alike), shrunk
// by the transforms inside; 0 when not told (text, images, uses,
// style sheets: `sheets`).
double thinnestInTile(const std::vector<const SVGElement*>& chain, bool sheets);

// The content units of a pattern (`chain` as above) in its user units, for a tile of `width`
// × `height` user units painted on a box of `boxWidth` × `boxHeight`: the smaller scale
// its view box or its content measured in the box gives (1 when neither).
double tileContentScale(const std::vector<const SVGElement*>& chain, double width, double height, double boxWidth,
                        double boxHeight);

// A repeated tile of `width` × `height` (the pattern's user units; `chain` as above) as the
// root sees it: `placed` maps the pattern's user units to the root's (its transform under
// those above what it paints; nothing when not known, then `shrink` is the least they
// stretch), the box it paints `boxWidth` × `boxHeight`, `sheets` whether style sheets may
// style its content.
TileOfThinContent measureThinTile(const std::vector<const SVGElement*>& chain, double width, double height,
                                  const std::optional<std::array<double, 6>>& placed, double shrink, double boxWidth,
                                  double boxHeight, bool sheets);

// Whether content `thinnest` units thin in a tile of `tile` parts in an image drawing
// `scale` pixels per root user unit.
bool thinTileParts(const TileOfThinContent& tile, double scale);

} // namespace norv
