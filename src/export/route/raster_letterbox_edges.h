#pragma once
// Layers of paint along the edge of a view box drawn in a picture of another aspect. The
// view box is centred, so at some sizes its edge falls inside a row (or column) of pixels,
// which it covers by a share. While that share is an eighth of the row or less, the page
// leaves the row clear; librsvg covers it by the share with each layer in turn, so where
// opaque layers lie stacked along the edge their colours add up under the top one (a flag's
// field, its canton and a white cross: the row comes out 52 levels darker than the white
// beside it). flag-icons' ax, by, sh-ac, tz and vg part so at every size leaving an eighth of
// a row (123 to 176 pixels at 1,023 and 1,199 px). Along the far edge the page covers the row
// by a quarter with each layer, unless the layer is clipped; a clipped layer reaching past the
// edge librsvg draws by its reach too (ax).
#include "export/route/raster_stripe_gaps.h"

#include <array>
#include <optional>
#include <vector>

namespace norv {

class SVGElement;
struct Subpath;

// A layer of opaque paint that reaches an edge of the view box: which edge (0 top, 1 bottom,
// 2 left, 3 right), the span it covers along it in root units, its colour, whether it lies in
// a clipped group, and how far each end of the span draws in along the edge per unit into the
// view box (a slanted side's; 0 where the span keeps or widens).
struct EdgeLayer {
    int edge = 0;
    double from = 0, to = 0;
    std::array<int, 3> colour{};
    bool clipped = false;
    double shrinkFrom = 0, shrinkTo = 0;
    // How far a clipped layer's paint, as its clip leaves it, reaches past the edge (root units).
    double reach = 0;
    // How far the clip's box reaches past the edge (root units), when the layer is clipped by
    // one rectangle along the axes.
    std::optional<double> clipPast;
    // How far inside the edge the side lies (root units): 0 on it, up to kEdgeInset for a side
    // noted by an outline (flag-icons' ax: its field and clip end 0.003 unit above the bottom).
    double inset = 0;
};

// The share of a row from which the page covers the edge's row (measured: three layers under
// a white one, edges leaving 0.09, 0.11 and 0.125 of a row part, 0.03, 0.06, 0.14 to 0.35
// alike; a white cross over a field alone, or a field and a canton, alike).
inline constexpr double kLetterboxClearShare = 0.125;
// How far inside an edge an outline's side may lie and still be noted (root units); the rows
// laid above read only the sides lying on the edge.
inline constexpr double kEdgeInset = 0.01;
// Layers noted at most (the first painted).
inline constexpr std::size_t kEdgeLayers = 256;

// The share of the edge's row librsvg covers with a clipped layer whose paint reaches `reach`
// pixels past an edge `margin` pixels in (`far`: the bottom or the right edge): the paint's
// edge taken to a 256th of a pixel, then to the nearest of 15 rows of samples in the pixel.
double librsvgClippedCover(double margin, double reach, bool far);

// The box a clip path (in user units, placed by `ctm`) leaves when it is one rectangle along
// the axes; nothing for any other.
std::optional<AxisBox> clipPathBox(const SVGElement& clipPath, const std::array<double, 6>& ctm);

// Notes the edges of view box `box` (x, y, width, height, in root units) that an opaque box
// of `colour` painted next reaches across (one whose side lies on an edge is noted by its
// outline, below); in a clipped group, as the clip's box `clip` leaves it, when known.
void noteEdgeLayers(std::vector<EdgeLayer>& layers, const AxisBox& painted, const std::array<double, 4>& box,
                    const std::array<int, 3>& colour, bool clipped = false,
                    const std::optional<AxisBox>& clip = std::nullopt);
// The same for a filled outline (its units placed into the root's by `ctm`, which keeps the
// axes): each straight piece lying on an edge with its fill on the view box's side (a flag's
// saltire along its top), with the slant of the straight sides beside it.
void noteEdgeLayers(std::vector<EdgeLayer>& layers, const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                    const std::array<double, 4>& box, const std::array<int, 3>& colour, bool clipped = false,
                    const std::optional<AxisBox>& clip = std::nullopt);

// Whether a picture `width` × `height` of a view box `userWidth` × `userHeight` centred in it
// leaves such layers an edge row the engines part by: librsvg's row darker in a channel than
// the top layer's colour by more than the judge's 32 levels, along more than its 20 pixels
// on one edge, or on the near edges and the far edges' rows of clipped layers together (the
// page covers a far edge's row by a quarter with each layer, leaving it clear under a clip:
// flag-icons' tz, its flag in a clipped group, parts by 19 and 14 pixels along its top and
// bottom at 255 px).
bool letterboxEdgesPart(const std::vector<EdgeLayer>& layers, double userWidth, double userHeight, int width,
                        int height);

} // namespace norv
