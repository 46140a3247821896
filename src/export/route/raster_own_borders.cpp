#include "export/route/raster_own_borders.h"

namespace norv {

double sharedBorderPixels(const std::vector<BorderEdge>& along, double least, double hidden)
{
    double pixels = 0;
    for (const BorderEdge& piece : along)
        if (piece.distance * least <= kSharedBorderPixels && piece.depth * least < hidden)
            pixels += piece.length * least;
    return pixels;
}

} // namespace norv
