/*
 * Sums edge lengths two independent ways: pieces close to another paint's border, converted to
 * pixels, and segments running along an axis, left in their own units.
 */
#include "export/route/raster_own_borders.h"

#include <algorithm>
#include <cmath>

namespace norv {

double sharedBorderPixels(const std::vector<BorderEdge>& along, double least, double hidden)
{
    double pixels = 0;
    for (const BorderEdge& piece : along)
        if (piece.distance * least <= kSharedBorderPixels && piece.depth * least < hidden)
            pixels += piece.length * least;
    return pixels;
}

double axisSides(const std::vector<std::array<double, 4>>& segments)
{
    double length = 0;
    for (const std::array<double, 4>& s : segments) {
        const double dx = std::abs(s[2] - s[0]), dy = std::abs(s[3] - s[1]);
        const double l = std::hypot(dx, dy);
        // The tolerance scales with the length, so tiny rounding differences still pass.
        if (l > 0 && std::min(dx, dy) <= 1e-9 * l)
            length += l;
    }
    return length;
}

} // namespace norv
