/*
 * Measures how a shape's fill, stroke or box meets the four edges of a nested viewport's
 * rectangle, as a length of edge or as a band of scales. The fill's route has an order:
 * filledSidesOnViewportEdges collects the stretches under an earlier shape, and paintOverEdgeFills
 * then takes them to judge a later one. Strokes are followed piece by piece from their outline,
 * while bandLeftByViewportEdge works from the painted box alone. No state is kept between calls.
 * Edges are numbered 0 top, 1 bottom, 2 left, 3 right throughout, so the tables of four must keep
 * that order.
 */
#include "export/route/raster_viewport_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace norv {

// Walks each filled polygon's sides, the closing one included, and keeps those that lie on an edge
// with the fill towards the viewport's inside. A shape without an outline, or an empty clip, gives
// no stretches; one side can give several when the shape has more than one subpath on the same
// edge.
std::vector<EdgeStretch> filledSidesOnViewportEdges(const SVGElement& element, const Extent& clip)
{
    std::vector<EdgeStretch> out;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline || clip.empty)
        return out;
    // Coordinates count as equal within a billionth of the clip's longer side, and of 1 for clips
    // smaller than a unit, so rounding in large coordinates does not hide a side on an edge.
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    for (const Subpath& subpath : *outline) {
        // Its corners as the fill closes it, and the way it winds (its fill's side of each side).
        const std::optional<FilledPolygon> polygon = filledPolygon(subpath);
        // A polygon that encloses nothing has no winding to tell the fill's side by. The negated
        // comparison drops a NaN area too.
        if (!polygon || !(std::abs(polygon->twiceArea) > slack))
            continue;
        const std::vector<std::array<double, 2>>& corners = polygon->corners;
        const double turn = polygon->twiceArea > 0 ? 1 : -1;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            // The fill lies along (-dy, dx) turned by the winding; the viewport's inside along
            // the edge's inward normal.
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            // With a positive twiceArea, the side (0,0) to (10,0) gives inY = 10: the fill lies
            // towards larger y, which is inside a top edge at y = 0 and outside a bottom edge
            // there. The same side under a negative area gives -10 and the reverse.
            const double inX = -dy * turn, inY = dx * turn;
            // Cuts the side to the edge's own extent. The ends are sorted first, since a side may
            // run either way; one that meets the edge's extent in a single point leaves no length
            // and is dropped.
            const auto add = [&](int edge, double a0, double a1, double b0, double b1) {
                const double from = std::max(std::min(a0, a1), b0), to = std::min(std::max(a0, a1), b1);
                if (to - from > 0)
                    out.push_back({edge, from, to});
            };
            if (std::abs(dy) <= slack && std::abs(dx) > slack) {
                if (std::abs(a[1] - clip.y0) <= slack && inY > 0)
                    add(0, a[0], b[0], clip.x0, clip.x1);
                if (std::abs(a[1] - clip.y1) <= slack && inY < 0)
                    add(1, a[0], b[0], clip.x0, clip.x1);
            }
            if (std::abs(dx) <= slack && std::abs(dy) > slack) {
                if (std::abs(a[0] - clip.x0) <= slack && inX > 0)
                    add(2, a[1], b[1], clip.y0, clip.y1);
                if (std::abs(a[0] - clip.x1) <= slack && inX < 0)
                    add(3, a[1], b[1], clip.y0, clip.y1);
            }
        }
    }
    return out;
}

// Judges the geometry alone: whether the element really has both a fill and a stroke is for the
// caller to establish.
bool strokedFillAlongViewportEdge(const SVGElement& element, const Extent& clip)
{
    return !filledSidesOnViewportEdges(element, clip).empty();
}

namespace {

// `element`'s box, its stroke included (nothing when it cannot be told).
std::optional<Extent> paintedBox(const SVGElement& element, const ElementLookup& lookup, double strokeWidth)
{
    const std::optional<Extents> extents = elementExtents(element, lookup, strokeWidth);
    if (!extents || extents->inner.empty)
        return std::nullopt;
    Extent box = extents->inner;
    box.x0 -= extents->strokeReach;
    box.y0 -= extents->strokeReach;
    box.x1 += extents->strokeReach;
    box.y1 += extents->strokeReach;
    return box;
}

} // namespace

// Takes the later shape as its box, so a slanted or round one counts as reaching everything its
// box does. The box is not worked out when there is nothing below.
double paintOverEdgeFills(const SVGElement& element, const ElementLookup& lookup, double strokeWidth,
                          const Extent& clip, const std::vector<EdgeStretch>& below)
{
    const std::optional<Extent> box = below.empty() ? std::nullopt : paintedBox(element, lookup, strokeWidth);
    if (!box || clip.empty)
        return 0;
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    // Whether the box reaches each edge from it or across it, and its span along the edge.
    const bool reaches[4] = {box->y0 <= clip.y0 + slack && box->y1 > clip.y0 + slack,
                             box->y1 >= clip.y1 - slack && box->y0 < clip.y1 - slack,
                             box->x0 <= clip.x0 + slack && box->x1 > clip.x0 + slack,
                             box->x1 >= clip.x1 - slack && box->x0 < clip.x1 - slack};
    // Starting from 0 discards the negative lengths of stretches the box misses: a top stretch
    // from 2 to 10 under a box from x = 6 to 20 gives 4, under one from x = 12 it gives -2 and is
    // ignored.
    double longest = 0;
    for (const EdgeStretch& s : below) {
        if (s.edge < 0 || s.edge > 3 || !reaches[s.edge])
            continue;
        const bool across = s.edge < 2;
        const double from = std::max(s.from, across ? box->x0 : box->y0);
        const double to = std::min(s.to, across ? box->x1 : box->y1);
        longest = std::max(longest, to - from);
    }
    return longest;
}

// Builds the stroke's straight sides and a box around all it may paint, then compares the sides
// with each visible edge that the whole box lies beyond. The box may be larger than the paint,
// which can only make the answer 0 more often. One curved piece makes the whole outline give 0.
double strokeOutsideAlongViewportEdge(const SVGElement& element, const Extent& clip, const StrokeShape& stroke,
                                      const std::optional<Extent>& picture, SideNearEdge* nearest)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    const double h = stroke.width / 2;
    if (!outline || clip.empty || !(h > 0) || !std::isfinite(h))
        return 0;
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    // What the stroke may paint (a box around its pieces, caps and joins) and the straight
    // sides of its outline.
    Extent painted;
    std::vector<std::array<double, 4>> sides;
    const auto around = [&](double x, double y, double r) {
        painted.add(x - r, y - r);
        painted.add(x + r, y + r);
    };
    // When both kinds of cap are declared, square wins: its flat end is a side that can lie on an
    // edge, and it is also the larger of the two.
    const bool roundEnds = stroke.roundCaps && !stroke.squareCaps;
    const double capReach = stroke.squareCaps || stroke.roundCaps ? h : 0;
    for (const Subpath& subpath : *outline) {
        std::vector<const OutlinePiece*> pieces;
        for (const OutlinePiece& piece : subpath.pieces) {
            if (!piece.straight)
                return 0;
            // Pieces of no length are left out because the directions below divide by the length,
            // and a join must be formed between pieces that have a direction.
            if (std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0) > slack)
                pieces.push_back(&piece);
        }
        if (pieces.empty()) {
            // A subpath of no length: a dot of its caps at most.
            for (const OutlinePiece& piece : subpath.pieces)
                around(piece.x0, piece.y0, capReach);
            continue;
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const OutlinePiece& p = *pieces[k];
            const double length = std::hypot(p.x1 - p.x0, p.y1 - p.y0);
            // (ux, uy) is the unit direction and (nx, ny) the normal scaled to the half width. A
            // line from (0,0) to (10,0) with a width of 4 gives u = (1,0) and n = (0,2), so its
            // long sides lie at y = 2 and y = -2.
            const double ux = (p.x1 - p.x0) / length, uy = (p.y1 - p.y0) / length, nx = -uy * h, ny = ux * h;
            const bool capped0 = !subpath.closed && k == 0, capped1 = !subpath.closed && k + 1 == pieces.size();
            const double e0 = capped0 && stroke.squareCaps ? h : 0, e1 = capped1 && stroke.squareCaps ? h : 0;
            const double ax = p.x0 - ux * e0, ay = p.y0 - uy * e0, bx = p.x1 + ux * e1, by = p.y1 + uy * e1;
            for (const double side : {1.0, -1.0}) {
                painted.add(ax + side * nx, ay + side * ny);
                painted.add(bx + side * nx, by + side * ny);
                sides.push_back({ax + side * nx, ay + side * ny, bx + side * nx, by + side * ny});
            }
            // A round cap only widens the box; a butt or square one also adds its flat end as a
            // side.
            if (capped0)
                roundEnds ? around(p.x0, p.y0, h) : sides.push_back({ax + nx, ay + ny, ax - nx, ay - ny});
            if (capped1)
                roundEnds ? around(p.x1, p.y1, h) : sides.push_back({bx + nx, by + ny, bx - nx, by - ny});
            // The join to the next piece: within a half width of the corner, or at a miter's tip.
            if (k + 1 == pieces.size() && !subpath.closed)
                continue;
            const OutlinePiece& q = *pieces[(k + 1) % pieces.size()];
            const double qLength = std::hypot(q.x1 - q.x0, q.y1 - q.y0);
            const double vx = (q.x1 - q.x0) / qLength, vy = (q.y1 - q.y0) / qLength;
            around(p.x1, p.y1, h);
            const double cosine = ux * vx + uy * vy;
            // The ratio of miter length to stroke width, from the cosine of the turn between the
            // pieces. A right angle has cosine 0 and a ratio of 1.41, under a limit of 4, and with
            // h = 2 the tip lies 2.83 from the corner. A piece that doubles straight back has
            // cosine -1 and would divide by zero. Both signs of the tip are added, so the side the
            // path turns to need not be told.
            if (!stroke.roundJoins && cosine > -1 && 1 / std::sqrt((1 + cosine) / 2) <= stroke.miterLimit) {
                const double tx = (-uy - vy) * h / (1 + cosine), ty = (ux + vx) * h / (1 + cosine);
                painted.add(p.x1 + tx, p.y1 + ty);
                painted.add(p.x1 - tx, p.y1 - ty);
            }
        }
    }
    if (painted.empty)
        return 0;
    // The edge the stroke lies wholly beyond, and the sides on it.
    double longest = 0;
    SideNearEdge near{HUGE_VAL, 0};
    // Sorts each side against one edge lying at `at`: both ends on it lengthen `longest`, while a
    // parallel side off it can become the nearest. Slanted sides count for neither.
    const auto along = [&](bool horizontal, double at, double from, double to) {
        for (const std::array<double, 4>& side : sides) {
            const double a = horizontal ? side[1] : side[0], b = horizontal ? side[3] : side[2];
            const double s0 = horizontal ? side[0] : side[1], s1 = horizontal ? side[2] : side[3];
            const double overlap = std::min(std::max(s0, s1), to) - std::max(std::min(s0, s1), from);
            if (std::abs(a - at) > slack || std::abs(b - at) > slack) {
                // (Parallel to the edge beyond it: the stroke lies wholly on that side.)
                if (std::abs(a - b) <= slack && overlap > 0 && std::abs(a - at) < near.gap)
                    near = {std::abs(a - at), overlap};
                continue;
            }
            longest = std::max(longest, overlap);
        }
    };
    // An edge on or beyond the picture's own border shows nothing, so it is skipped; with no
    // picture given, all four count.
    const bool seen[4] = {!picture || clip.y0 > picture->y0 + slack, !picture || clip.y1 < picture->y1 - slack,
                          !picture || clip.x0 > picture->x0 + slack, !picture || clip.x1 < picture->x1 - slack};
    if (seen[0] && painted.y1 <= clip.y0 + slack)
        along(true, clip.y0, clip.x0, clip.x1);
    if (seen[1] && painted.y0 >= clip.y1 - slack)
        along(true, clip.y1, clip.x0, clip.x1);
    if (seen[2] && painted.x1 <= clip.x0 + slack)
        along(false, clip.x0, clip.y0, clip.y1);
    if (seen[3] && painted.x0 >= clip.x1 - slack)
        along(false, clip.x1, clip.y0, clip.y1);
    if (nearest)
        *nearest = longest > 0 || !std::isfinite(near.gap) ? SideNearEdge{} : near;
    return longest;
}

// Unlike strokeOutsideAlongViewportEdge, this skips curved pieces and still judges the straight
// ones. The answer is one band spanning every scale found over all pieces and edges, so it may
// include scales between two finds at which none was found.
std::optional<ScaleBand> strokeSideAlongViewportEdge(const SVGElement& element, const Extent& clip, double strokeWidth,
                                                     const std::optional<Extent>& picture,
                                                     const std::array<double, 4>& linear)
{
    const double h = strokeWidth / 2, sx = std::abs(linear[0]), sy = std::abs(linear[3]);
    if (linear[1] != 0 || linear[2] != 0 || !(sx > 0) || !(sy > 0) || !(h > 0) || !std::isfinite(h) || clip.empty)
        return std::nullopt;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    // Each edge: where it lies across, which way the inside is, its stretch along, and the
    // scales of the picture along and across it.
    struct Edge {
        bool horizontal;
        double at, inward, from, to;
    };
    const Edge edges[4] = {{true, clip.y0, 1, clip.x0, clip.x1},
                           {true, clip.y1, -1, clip.x0, clip.x1},
                           {false, clip.x0, 1, clip.y0, clip.y1},
                           {false, clip.x1, -1, clip.y0, clip.y1}};
    const bool seen[4] = {!picture || clip.y0 > picture->y0 + slack, !picture || clip.y1 < picture->y1 - slack,
                          !picture || clip.x0 > picture->x0 + slack, !picture || clip.x1 < picture->x1 - slack};
    // Scales tried, a 32nd of an octave apart, from a 4,096th to 65,536 pixels per unit.
    constexpr int kSteps = 32, kLowest = -12 * kSteps, kHighest = 16 * kSteps;
    // Starts inverted, so the first find sets both ends, and a band still inverted at the end
    // means no scale was found.
    ScaleBand band{HUGE_VAL, 0};
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (!piece.straight)
                continue;
            for (int k = 0; k < 4; ++k) {
                const Edge& edge = edges[k];
                if (!seen[k])
                    continue;
                // From here u runs along the edge and v across it, so one set of formulas serves
                // horizontal and vertical edges alike.
                const double u0 = edge.horizontal ? piece.x0 : piece.y0, u1 = edge.horizontal ? piece.x1 : piece.y1;
                const double v0 = edge.horizontal ? piece.y0 : piece.x0, v1 = edge.horizontal ? piece.y1 : piece.x1;
                const double along = edge.horizontal ? sx : sy, across = edge.horizontal ? sy : sx;
                const double du = u1 - u0, dv = v1 - v0;
                // The slope is compared in pixels, since the two axes may be scaled differently:
                // over 100 px of edge a piece may drift by 1.1 px. The first test also keeps du
                // from being zero in the divisions below.
                if (!(std::abs(du) > slack) || std::abs(dv) * across > kAlongEdgeSlope * std::abs(du) * along)
                    continue;
                const double low = std::max(std::min(u0, u1), edge.from), high = std::min(std::max(u0, u1), edge.to);
                if (!(high > low))
                    continue;
                // How far the band reaches inside (its near side's depth), linear along it; its
                // far side lies beyond while that stays under the band's thickness.
                const double half = h * std::hypot(du, dv) / std::abs(du);
                // Depth is counted positive inside the viewport whichever edge it is. For a top
                // edge at 10 and a level piece at 9 with half = 1, depth0 is 0: the stroke's near
                // side lies on the edge.
                const double depth0 = edge.inward * (v0 - edge.at) + half, slope = edge.inward * dv / du;
                // (Below the scale at which its whole stretch spans the length, none parts.)
                const double first = std::floor(std::log2(kViewportBandLengthPixels / ((high - low) * along)) * kSteps);
                for (int step = static_cast<int>(std::clamp<double>(first, kLowest, kHighest + 1)); step <= kHighest; ++step) {
                    const double scale = std::exp2(static_cast<double>(step) / kSteps);
                    const double least = -kSideNearEdgePixels / (across * scale);
                    // At scale 2 with `across` 1, depths from -0.125 to 0.6 qualify. The second
                    // bound keeps the stroke's far side beyond the edge when the stroke is thinner
                    // than that.
                    const double most = std::min(kViewportBandPixels / (across * scale), 2 * half - slack);
                    double from = low, to = high;
                    if (slope == 0) {
                        if (depth0 < least || depth0 > most)
                            continue;
                    } else {
                        // Solves for where the sloping side crosses the two depth limits and keeps
                        // the part between them. If that part misses the stretch, `to` falls below
                        // `from` and the length test fails.
                        const double a = u0 + (least - depth0) / slope, b = u0 + (most - depth0) / slope;
                        from = std::max(low, std::min(a, b));
                        to = std::min(high, std::max(a, b));
                    }
                    if ((to - from) * along * scale >= kViewportBandLengthPixels) {
                        // Widened by a step each way, because the true limit may lie anywhere
                        // between two scales tried.
                        band.from = std::min(band.from, std::exp2(static_cast<double>(step - 1) / kSteps));
                        band.upTo = std::max(band.upTo, std::exp2(static_cast<double>(step + 1) / kSteps));
                    }
                }
            }
        }
    if (!(band.from < band.upTo))
        return std::nullopt;
    return band;
}

// Measures the strip of the box left inside at each edge it reaches, and turns the thinnest into
// scales. Other edges' strips are dropped even when longer.
std::optional<ScaleBand> bandLeftByViewportEdge(const SVGElement& element, const ElementLookup& lookup,
                                                double strokeWidth, const Extent& clip,
                                                const std::array<double, 4>& linear)
{
    const auto& [a, b, c, d] = linear;
    const std::optional<Extent> painted = paintedBox(element, lookup, strokeWidth);
    if (!(b == 0 && c == 0) || !painted || clip.empty)
        return std::nullopt;
    const Extent& box = *painted;
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    // The thinnest band an edge leaves (in the root's units) and its length.
    double thick = HUGE_VAL, length = 0;
    // Thickness and length are scaled separately, as the axes may differ: horizontal edges pass
    // |d| across and |a| along, vertical ones the reverse.
    const auto note = [&](double from, double to, double edge0, double edge1, double along0, double along1,
                          double across, double alongScale) {
        const double inside = std::min(along1, edge1) - std::max(along0, edge0);
        if (to - from > slack && inside > 0 && (to - from) * across < thick) {
            thick = (to - from) * across;
            length = inside * alongScale;
        }
    };
    // Top and bottom edges: the box from the edge or beyond it, reaching inside.
    if (box.y0 <= clip.y0 + slack && box.y1 > clip.y0 + slack)
        note(clip.y0, std::min(box.y1, clip.y1), clip.x0, clip.x1, box.x0, box.x1, std::abs(d), std::abs(a));
    if (box.y1 >= clip.y1 - slack && box.y0 < clip.y1 - slack)
        note(std::max(box.y0, clip.y0), clip.y1, clip.x0, clip.x1, box.x0, box.x1, std::abs(d), std::abs(a));
    if (box.x0 <= clip.x0 + slack && box.x1 > clip.x0 + slack)
        note(clip.x0, std::min(box.x1, clip.x1), clip.y0, clip.y1, box.y0, box.y1, std::abs(a), std::abs(d));
    if (box.x1 >= clip.x1 - slack && box.x0 < clip.x1 - slack)
        note(std::max(box.x0, clip.x0), clip.x1, clip.y0, clip.y1, box.y0, box.y1, std::abs(a), std::abs(d));
    // Reached with infinite thickness when no edge leaves a strip, and with a zero thickness or
    // length when `linear` flattens an axis.
    if (!std::isfinite(thick) || !(thick > 0) || !(length > 0))
        return std::nullopt;
    // Below `from` the strip is too short to part, above `upTo` too thick. A strip 0.5 thick and
    // 100 long gives 0.2 to 2.4; one 1 thick and 10 long gives 2 to 1.2, which is no band.
    const ScaleBand band{kViewportBandLengthPixels / length, kViewportBandPixels / thick};
    if (!(band.from < band.upTo))
        return std::nullopt;
    return band;
}

} // namespace norv
