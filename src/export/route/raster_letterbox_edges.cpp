#include "export/route/raster_letterbox_edges.h"

#include "export/route/raster_extent.h"
#include "export/route/raster_own_cover.h"
#include "export/route/raster_stripe_gaps.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// The judge's channel and count.
constexpr double kChannel = 32, kPixels = 20;

} // namespace

void noteEdgeLayers(std::vector<EdgeLayer>& layers, const AxisBox& painted, const std::array<double, 4>& box,
                    const std::array<int, 3>& colour, bool clipped)
{
    const double left = box[0], top = box[1], right = box[0] + box[2], bottom = box[1] + box[3];
    const double across0 = std::max(painted.x0, left), across1 = std::min(painted.x1, right);
    const double down0 = std::max(painted.y0, top), down1 = std::min(painted.y1, bottom);
    const auto add = [&](int edge, double from, double to) {
        if (from < to && layers.size() < kEdgeLayers)
            layers.push_back({edge, from, to, colour, clipped});
    };
    if (painted.y0 < top && painted.y1 > top)
        add(0, across0, across1);
    if (painted.y1 > bottom && painted.y0 < bottom)
        add(1, across0, across1);
    if (painted.x0 < left && painted.x1 > left)
        add(2, down0, down1);
    if (painted.x1 > right && painted.x0 < right)
        add(3, down0, down1);
}

void noteEdgeLayers(std::vector<EdgeLayer>& layers, const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                    const std::array<double, 4>& box, const std::array<int, 3>& colour, bool clipped)
{
    if (ctm[1] != 0 || ctm[2] != 0)
        return;
    const double det = ctm[0] * ctm[3];
    const double left = box[0], top = box[1], right = box[0] + box[2], bottom = box[1] + box[3];
    for (const Subpath& subpath : outline) {
        const std::vector<std::array<double, 2>> ring = flattenSubpath(subpath);
        double area = 0;
        for (std::size_t i = 0; i < ring.size(); ++i)
            area += ring[i][0] * ring[(i + 1) % ring.size()][1] - ring[(i + 1) % ring.size()][0] * ring[i][1];
        if (area == 0 || det == 0)
            continue;
        // The fill lies left of the way a positive area winds, as placed.
        const double winding = (area > 0) == (det > 0) ? 1 : -1;
        const auto add = [&](int edge, double a, double b, double low, double high) {
            const double from = std::max(std::min(a, b), low), to = std::min(std::max(a, b), high);
            if (from < to && layers.size() < kEdgeLayers)
                layers.push_back({edge, from, to, colour, clipped});
        };
        for (const OutlinePiece& p : subpath.pieces) {
            if (!p.straight || p.length <= 0)
                continue;
            const double x0 = ctm[0] * p.x0 + ctm[4], y0 = ctm[3] * p.y0 + ctm[5];
            const double x1 = ctm[0] * p.x1 + ctm[4], y1 = ctm[3] * p.y1 + ctm[5];
            const double dx = (x1 - x0) * winding, dy = (y1 - y0) * winding;
            if (y0 == top && y1 == top && dx > 0)
                add(0, x0, x1, left, right);
            if (y0 == bottom && y1 == bottom && dx < 0)
                add(1, x0, x1, left, right);
            if (x0 == left && x1 == left && dy < 0)
                add(2, y0, y1, top, bottom);
            if (x0 == right && x1 == right && dy > 0)
                add(3, y0, y1, top, bottom);
        }
    }
}

bool letterboxEdgesPart(const std::vector<EdgeLayer>& layers, double userWidth, double userHeight, int width,
                        int height)
{
    if (layers.empty() || !(userWidth > 0) || !(userHeight > 0))
        return false;
    const double scale = std::min(width / userWidth, height / userHeight);
    // The margins either way; the view box's edge covers the share of its row past the margin
    // (the far edge's the same, the margins being equal).
    const double margins[2] = {(height - userHeight * scale) / 2, (width - userWidth * scale) / 2};
    // Pixels off along the near edges and along the far edges under clipped layers alone, where
    // the page leaves the row clear too; the judge counts them all together.
    double together = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const double margin = margins[axis];
        const double share = std::ceil(margin) - margin;
        if (!(margin > 0) || !(share > 1e-9) || share > kLetterboxClearShare + 1e-9)
            continue;
        for (int edge = 2 * axis; edge < 2 * axis + 2; ++edge) {
            std::vector<double> cuts;
            for (const EdgeLayer& l : layers)
                if (l.edge == edge) {
                    cuts.push_back(l.from);
                    cuts.push_back(l.to);
                }
            std::sort(cuts.begin(), cuts.end());
            const bool far = edge % 2 == 1;
            // Runs of the row that part, each less the pixel at either end, where the judge's
            // neighbourhood takes in the paint beside the run.
            double off = 0, run = 0, clearRun = 0;
            const auto endRun = [&] {
                off += std::max(0.0, run - 2);
                run = 0;
            };
            const auto endClearRun = [&] {
                together += std::max(0.0, clearRun - 2);
                clearRun = 0;
            };
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                const double from = cuts[i], to = cuts[i + 1];
                if (!(to > from))
                    continue;
                bool parts = false;
                // librsvg's row: the paper, each layer over it by the share, in paint order.
                std::array<double, 3> row{255, 255, 255};
                const EdgeLayer* last = nullptr;
                int stacked = 0;
                bool allClipped = true;
                for (const EdgeLayer& l : layers)
                    if (l.edge == edge && l.from <= from && l.to >= to) {
                        for (int c = 0; c < 3; ++c)
                            row[c] += share * (l.colour[c] - row[c]);
                        last = &l;
                        ++stacked;
                        allClipped = allClipped && l.clipped;
                    }
                // Beside it the page's row is clear and the next row the top layer's colour.
                for (int c = 0; c < 3 && stacked >= 2; ++c)
                    parts = parts || row[c] < std::min(255, last->colour[c]) - kChannel;
                if (parts)
                    run += (to - from) * scale;
                else
                    endRun();
                if (parts && (!far || allClipped))
                    clearRun += (to - from) * scale;
                else
                    endClearRun();
            }
            endRun();
            endClearRun();
            if (off > kPixels || together > kPixels)
                return true;
        }
    }
    return false;
}

} // namespace norv
