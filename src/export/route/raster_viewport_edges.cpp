#include "export/route/raster_viewport_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace norv {

std::vector<EdgeStretch> filledSidesOnViewportEdges(const SVGElement& element, const Extent& clip)
{
    std::vector<EdgeStretch> out;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline || clip.empty)
        return out;
    const double slack = 1e-9 * std::max({1.0, clip.width(), clip.height()});
    for (const Subpath& subpath : *outline) {
        // Its corners as the fill closes it, and the way it winds (its fill's side of each side).
        const bool straight = std::all_of(subpath.pieces.begin(), subpath.pieces.end(),
                                          [](const OutlinePiece& piece) { return piece.straight; });
        if (subpath.pieces.empty() || !straight)
            continue;
        std::vector<std::array<double, 2>> corners;
        for (const OutlinePiece& piece : subpath.pieces)
            corners.push_back({piece.x0, piece.y0});
        corners.push_back({subpath.pieces.back().x1, subpath.pieces.back().y1});
        double area = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            area += a[0] * b[1] - b[0] * a[1];
        }
        if (!(std::abs(area) > slack))
            continue;
        const double turn = area > 0 ? 1 : -1;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            // The fill lies along (-dy, dx) turned by the winding; the viewport's inside along
            // the edge's inward normal.
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double inX = -dy * turn, inY = dx * turn;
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
    if (!std::isfinite(thick) || !(thick > 0) || !(length > 0))
        return std::nullopt;
    const ScaleBand band{kViewportBandLengthPixels / length, kViewportBandPixels / thick};
    if (!(band.from < band.upTo))
        return std::nullopt;
    return band;
}

} // namespace norv
