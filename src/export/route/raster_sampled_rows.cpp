#include "export/route/raster_sampled_rows.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// A piece counts while it runs within this slope of an axis (its rows a hundredth of a pixel
// apart over a pixel along).
constexpr double kAlongAxisSlope = 0.01;

} // namespace

std::vector<SampledRun> sampledRuns(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                                    double originX, double originY, double width)
{
    std::vector<SampledRun> runs;
    const double sx = std::abs(ctm[0]), sy = std::abs(ctm[3]);
    if (ctm[1] != 0 || ctm[2] != 0 || !(sx > 0) || !(sy > 0) || !(width > 0) || !std::isfinite(width))
        return runs;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (!piece.straight)
                continue;
            const double x0 = ctm[0] * piece.x0 + ctm[4] - originX, x1 = ctm[0] * piece.x1 + ctm[4] - originX;
            const double y0 = ctm[3] * piece.y0 + ctm[5] - originY, y1 = ctm[3] * piece.y1 + ctm[5] - originY;
            const double dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
            if (dx > 0 && dy <= kAlongAxisSlope * dx)
                runs.push_back({true, (y0 + y1) / 2, std::min(x0, x1), std::max(x0, x1), width * sy});
            else if (dy > 0 && dx <= kAlongAxisSlope * dy)
                runs.push_back({false, (x0 + x1) / 2, std::min(y0, y1), std::max(y0, y1), width * sx});
        }
    return runs;
}

bool sampledRowsPart(const std::vector<SampledRun>& runs, double scale, double left, double top)
{
    double length = 0;
    for (const SampledRun& run : runs) {
        const double w = run.width * scale;
        if (!(w > kSampledRowsFromPixels) || w > kSampledRowsUpToPixels)
            continue;
        const double middle = run.across * scale + (run.alongX ? top : left);
        const double nearEdge = middle - w / 2, farEdge = middle + w / 2;
        const double past = nearEdge - std::floor(nearEdge), before = std::ceil(farEdge) - farEdge;
        const auto parts = [](double d) { return d >= kSampledRowsEdgeFrom && d <= kSampledRowsEdgeUpTo; };
        // (Runs are not summed: lucide's icons, stroked 2 units in 24, have short sides placed so
        // at 17 and 19 px, five of them 20 px or more in all, drawn alike.)
        if (parts(past) || parts(before))
            length = std::max(length, (run.to - run.from) * scale);
    }
    return length > kSampledRowsLengthPixels;
}

} // namespace norv
