#include "export/route/raster_viewport_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace norv {

bool strokedFillAlongViewportEdge(const SVGElement& element, const Extent& clip)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline || clip.empty)
        return false;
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
            const auto overlaps = [](double a0, double a1, double b0, double b1) {
                return std::min(std::max(a0, a1), b1) - std::max(std::min(a0, a1), b0) > 0;
            };
            if (std::abs(dy) <= slack && std::abs(dx) > slack && overlaps(a[0], b[0], clip.x0, clip.x1) &&
                ((std::abs(a[1] - clip.y0) <= slack && inY > 0) || (std::abs(a[1] - clip.y1) <= slack && inY < 0)))
                return true;
            if (std::abs(dx) <= slack && std::abs(dy) > slack && overlaps(a[1], b[1], clip.y0, clip.y1) &&
                ((std::abs(a[0] - clip.x0) <= slack && inX > 0) || (std::abs(a[0] - clip.x1) <= slack && inX < 0)))
                return true;
        }
    }
    return false;
}

} // namespace norv
