#pragma once
// Layers clipped to the view box along its top and bottom, drawn in a picture of another
// aspect. Where the clip's side and the paint's edge both fall inside a row, the page covers
// that row under the clip by the cube of the share of its four rows of samples the paint
// holds (three: 0.42, two: 0.125, one: 0.016), librsvg by the paint's share to a 15th. Along
// the top the page counts the samples below the edge, along the bottom those above it or on
// it. So a light layer over a dark one comes out lighter in one engine's row than the other's
// and than the light colour below it, beyond what the judge's neighbourhood spans (flag-icons'
// is, its white cross over the blue field in a group clipped to the view box: 33 levels along
// the top at every size 8k + 1 from 321 px, along both edges at 8k + 4 to 8k + 6; the same
// clipped 20 units past the edge, or unclipped, alike).
#include "export/route/raster_letterbox_edges.h"

#include <vector>

namespace norv {

// Whether a picture `width` × `height` of a view box `userWidth` × `userHeight` centred in it,
// its top and bottom rows holding more than an eighth of the view box (shares to an eighth
// the letterbox rule reads), leaves layers clipped on those edges rows the engines part by: in
// runs where two such layers or more lie stacked, one engine's row further than the judge's 32
// levels below the other's and below the top layer's colour, along more than its 20 pixels
// on both edges together.
bool clippedEdgeRowsPart(const std::vector<EdgeLayer>& layers, double userWidth, double userHeight, int width,
                         int height);

} // namespace norv
