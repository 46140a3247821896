#pragma once
// Shapes clipped by their own outline whose edges run along the border of other opaque
// paint, as PDF imports lay a highlight along a silhouette. Where the canvas multiplies the
// clip's coverage by the shape's, the paint beside the edge shares the edge's pixels and
// takes back part of the alpha the edge alone would lose.
#include <array>
#include <vector>

namespace norv {

// A piece of a shape's edge near the border of other opaque paint (painted below or above
// it): its distance from that border, its length, and how deep it lies inside any opaque
// paint (0: in none), in the root's user units.
struct BorderEdge {
    double distance = 0, length = 0, depth = 0;
};

// An edge this many pixels or less from opaque paint's border shares its pixels with that
// border and loses at most half the alpha of an edge over nothing: the shape's coverage c
// is c² on the canvas, the paint's c beside it, c − 2c² + c³ on average against c − c² (1/12
// of a pixel per pixel of edge against 1/6); measured on a band along a dome's border, 37 %
// with the dome drawn plainly, 12 % with the dome clipped by its own outline too.
inline constexpr double kSharedBorderPixels = 0.05;

// The length in pixels of the pieces that share their pixels with paint's border, at
// `least` pixels per root unit (the lesser of the two axes'), but for those lying `hidden`
// pixels or more inside opaque paint (which lose nothing and are counted as such).
double sharedBorderPixels(const std::vector<BorderEdge>& along, double least, double hidden);

// The length of the segments (x0, y0, x1, y1) that run exactly along an axis. The canvas
// snaps such a side of a shape clipped by its own outline to whole pixels, dropping the row
// it half covers or less: a dome's straight side a third of a pixel off the grid lost 3.5 %
// of its alpha at 64 px, and left 0.59 % of the pixels off at 128 px (alike at 256 and
// 1,024 px, on the grid or two thirds off it), where a sixth of a pixel per pixel of edge had
// left it with librsvg. Each pixel of such a side counts as one lost.
double axisSides(const std::vector<std::array<double, 4>>& segments);

} // namespace norv
