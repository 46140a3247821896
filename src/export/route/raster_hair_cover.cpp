#include "export/route/raster_hair_cover.h"

#include <algorithm>

namespace norv {

namespace {

// The margin opaque paint must leave past a join's reach, in pixels at the scale it parts.
constexpr double kCoverMarginPixels = 1.5;
// Points sampled along each line between the joins' points.
constexpr int kSamples = 8;

} // namespace

void HairCover::note(const std::vector<ClosingHair>& hairs, const std::array<double, 6>& ctm, double stretch)
{
    for (const ClosingHair& h : hairs) {
        Hair hair{{}, h.scale / stretch, {}};
        for (const auto& [x, y] : h.joins)
            hair.joins.push_back({ctm[0] * x + ctm[2] * y + ctm[4], ctm[1] * x + ctm[3] * y + ctm[5]});
        hairs_.push_back(std::move(hair));
    }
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
        // The joins' outer sides, from where the hair lies (the first point) to each of their
        // points and between them, each point sampled deep in one shape painted above.
        const double margin = kCoverMarginPixels / hair.scale;
        const auto deep = [&](double x, double y) {
            const std::vector<CoveredEdge> covered = hair.above.covered({{x, y, x, y}}, 1);
            return !covered.empty() && covered.front().depth >= margin;
        };
        bool hidden = hair.hidden || (!hair.above.empty() && !hair.joins.empty());
        for (std::size_t i = 0; hidden && !hair.hidden && i < hair.joins.size(); ++i)
            for (const std::size_t j : {std::size_t{0}, i + 1 < hair.joins.size() ? i + 1 : i})
                for (int k = 0; hidden && k <= kSamples; ++k) {
                    const double t = static_cast<double>(k) / kSamples;
                    hidden = deep(hair.joins[i][0] + t * (hair.joins[j][0] - hair.joins[i][0]),
                                  hair.joins[i][1] + t * (hair.joins[j][1] - hair.joins[i][1]));
                }
        if (hidden)
            continue;
        least = least > 0 ? std::min(least, hair.scale) : hair.scale;
    }
    return least;
}

} // namespace norv
