/*
 * Finds the scales at which two axis-aligned rectangles lie a sliver of a pixel apart. Outlines
 * are first reduced to boxes in root units, and stripeGap then compares two boxes and turns the
 * gap between them into a band of scales. A shape or pair that does not qualify gives an empty
 * result.
 */
#include "export/route/raster_stripe_gaps.h"

#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

std::optional<AxisBox> subpathBox(const Subpath& subpath, const std::array<double, 6>& ctm)
{
    // Its corners: every piece straight along an axis (a closing piece of no length aside).
    std::vector<std::array<double, 2>> corners;
    for (const OutlinePiece& p : subpath.pieces) {
        if (!p.straight || (p.x0 != p.x1 && p.y0 != p.y1))
            return std::nullopt;
        // Each x depends on x alone and each y on y alone, so equal coordinates stay exactly equal
        // for the comparisons below.
        if (p.length > 0)
            corners.push_back({ctm[0] * p.x0 + ctm[4], ctm[3] * p.y0 + ctm[5]});
    }
    // A rectangle with one side split in two gives five corners and is turned down.
    if (corners.size() != 4)
        return std::nullopt;
    AxisBox box{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
    for (const auto& [x, y] : corners) {
        // Taking the least and greatest keeps x0 <= x1 and y0 <= y1 even when `ctm` mirrors.
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
    }
    // (Four corners along the axes make a rectangle only with two values each way.)
    for (const auto& [x, y] : corners)
        if ((x != box.x0 && x != box.x1) || (y != box.y0 && y != box.y1))
            return std::nullopt;
    return box;
}

} // namespace

std::optional<AxisBox> axisBox(const SVGElement& shape, const std::array<double, 6>& ctm)
{
    if (ctm[1] != 0 || ctm[2] != 0)
        return std::nullopt;
    const auto outline = strokeOutline(shape);
    if (!outline || outline->size() != 1)
        return std::nullopt;
    return subpathBox(outline->front(), ctm);
}

// Unlike axisBox, skips subpaths that are no rectangle and keeps the rest.
std::vector<AxisBox> axisBoxes(const SVGElement& shape, const std::array<double, 6>& ctm)
{
    std::vector<AxisBox> boxes;
    if (ctm[1] != 0 || ctm[2] != 0)
        return boxes;
    if (const auto outline = strokeOutline(shape))
        for (const Subpath& subpath : *outline)
            if (const std::optional<AxisBox> box = subpathBox(subpath, ctm))
                boxes.push_back(*box);
    return boxes;
}

std::optional<ScaleBand> stripeGap(const AxisBox& a, const AxisBox& b)
{
    // The gap across each axis and the length the sides share along the other.
    const double gaps[2] = {std::max(b.y0 - a.y1, a.y0 - b.y1), std::max(b.x0 - a.x1, a.x0 - b.x1)};
    const double shared[2] = {std::min(a.x1, b.x1) - std::max(a.x0, b.x0), std::min(a.y1, b.y1) - std::max(a.y0, b.y0)};
    std::optional<ScaleBand> band;
    for (int axis = 0; axis < 2; ++axis) {
        const double gap = gaps[axis];
        // Boxes apart both ways, corner to corner, share no length and give no band.
        if (!(gap > 0) || !(shared[axis] > 0))
            continue;
        // A gap of 0.1 unit gives scales 1.3 to 2, so the sides must share about 15.4 units to
        // reach 20 pixels at 1.3.
        const ScaleBand here{kStripeGapFromPixels / gap, kStripeGapUpToPixels / gap};
        if (shared[axis] * here.from < kStripeGapLengthPixels)
            continue;
        band = band ? ScaleBand{std::min(band->from, here.from), std::max(band->upTo, here.upTo)} : here;
    }
    return band;
}

} // namespace norv
