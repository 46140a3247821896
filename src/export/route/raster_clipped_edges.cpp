#include "export/route/raster_clipped_edges.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace norv {

namespace {

// The judge's channel and count.
constexpr double kChannel = 32, kPixels = 20;
// How near the clip's side must lie to the edge (root units).
constexpr double kOnEdge = 1e-6;

// The share of the edge's row the page covers with a layer ending there: its rows of samples
// lie at odd eighths of the pixel, and it covers the share of them the paint holds; under a
// clip ending there too, that share cubed (flag-icons' is: 107, 32 and 4 of 255 with three,
// two and one).
double pageCover(double share, bool far, bool clippedThere)
{
    int samples = 0;
    for (int i = 0; i < 4; ++i) {
        const double at = (2 * i + 1) / 8.0;
        samples += far ? (at <= share + 1e-9 ? 1 : 0) : (at > 1 - share + 1e-9 ? 1 : 0);
    }
    const double held = samples / 4.0;
    return clippedThere ? held * held * held : held;
}

} // namespace

bool clippedEdgeRowsPart(const std::vector<EdgeLayer>& layers, double userWidth, double userHeight, int width,
                         int height)
{
    if (layers.empty() || !(userWidth > 0) || !(userHeight > 0))
        return false;
    const double scale = std::min(width / userWidth, height / userHeight);
    const double margin = (height - userHeight * scale) / 2;
    const double share = std::ceil(margin) - margin;
    if (!(margin > 0) || !(share > kLetterboxClearShare + 1e-9))
        return false;
    double off = 0;
    for (int edge = 0; edge < 2; ++edge) {
        const bool far = edge == 1;
        std::vector<double> cuts;
        for (const EdgeLayer& l : layers)
            if (l.edge == edge) {
                cuts.push_back(l.from);
                cuts.push_back(l.to);
            }
        std::sort(cuts.begin(), cuts.end());
        // Runs that part, each less the pixel at either end (where the judge's neighbourhood
        // takes in the paint beside the run) and less what the top layer's slanted side draws
        // in at an end over the next row.
        double length = 0, startLoss = 0, endLoss = 0;
        const auto close = [&] {
            if (length > 0)
                off += std::max(0.0, length - 2 - startLoss - endLoss);
            length = 0;
        };
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double from = cuts[i], to = cuts[i + 1];
            if (!(to > from))
                continue;
            // Both rows on the paper, each layer over it by its engine's share, in paint order.
            std::array<double, 3> ours{255, 255, 255}, theirs{255, 255, 255};
            const EdgeLayer* last = nullptr;
            int stacked = 0;
            // (A layer clipped otherwise, or by a clip not known, is not measured.)
            bool known = true, clippedThere = false;
            for (const EdgeLayer& l : layers)
                if (l.edge == edge && l.from <= from && l.to >= to) {
                    // (Its side a hair inside the edge holds that much less of the row.)
                    const double inset = l.inset * scale, held = share - inset;
                    const bool there = l.clipped && l.clipPast && std::abs(*l.clipPast + l.inset) <= kOnEdge;
                    known = known && (!l.clipped || there);
                    clippedThere = clippedThere || there;
                    const double librsvg = held > 0 ? librsvgClippedCover(margin, -inset, far) : 0;
                    const double page = held > 0 ? pageCover(held, far, there) : 0;
                    for (int c = 0; c < 3; ++c) {
                        ours[c] += librsvg * (l.colour[c] - ours[c]);
                        theirs[c] += page * (l.colour[c] - theirs[c]);
                    }
                    last = &l;
                    ++stacked;
                }
            // The row beyond is the paper in both, the next row inside the top layer's colour.
            bool parts = false;
            for (int c = 0; c < 3 && stacked >= 2 && known && clippedThere; ++c) {
                const double below = last->colour[c];
                parts = parts || ours[c] < std::min(theirs[c], below) - kChannel ||
                        theirs[c] < std::min(ours[c], below) - kChannel;
            }
            if (!parts) {
                close();
                continue;
            }
            if (length == 0)
                startLoss = last->from == from ? last->shrinkFrom : 0;
            length += (to - from) * scale;
            endLoss = last->to == to ? last->shrinkTo : 0;
        }
        close();
    }
    return off > kPixels;
}

} // namespace norv
