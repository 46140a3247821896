#include "export/route/raster_hair_cover.h"

#include <algorithm>

namespace norv {

namespace {

// The margin opaque paint must leave past a join's reach, in pixels at the scale it parts.
constexpr double kCoverMarginPixels = 1.5;

} // namespace

void HairCover::note(const std::vector<ClosingHair>& hairs, const std::array<double, 6>& ctm, double stretch)
{
    for (const ClosingHair& h : hairs)
        hairs_.push_back({ctm[0] * h.x + ctm[2] * h.y + ctm[4], ctm[1] * h.x + ctm[3] * h.y + ctm[5], h.reach * stretch,
                          h.scale / stretch, {}});
}

void HairCover::paintAbove(const SVGElement& shape, const std::array<double, 6>& ctm)
{
    for (Hair& hair : hairs_)
        hair.above.add(shape, ctm);
}

double HairCover::partingScale()
{
    double least = 0;
    for (Hair& hair : hairs_) {
        const double depth = hair.reach + kCoverMarginPixels / hair.scale;
        const std::vector<CoveredEdge> covered =
            hair.above.empty() ? std::vector<CoveredEdge>{} : hair.above.covered({{hair.x, hair.y, hair.x, hair.y}}, 1);
        if (std::any_of(covered.begin(), covered.end(), [depth](const CoveredEdge& c) { return c.depth >= depth; }))
            continue;
        least = least > 0 ? std::min(least, hair.scale) : hair.scale;
    }
    return least;
}

} // namespace norv
