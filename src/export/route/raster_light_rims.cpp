#include "export/route/raster_light_rims.h"

#include "export/route/raster_extent.h"
#include "export/route/raster_own_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace norv {

namespace {

// Sides within this slope of an axis (about 2°: vg's shield leans 0.34°).
constexpr double kNearAxisSlope = 0.035;
// Comparisons made at most for one outline (a document of thousands of sides stays quick).
constexpr std::size_t kRimComparisons = std::size_t{1} << 22;

double meanLevels(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
}

// Where `side` lies across at `t` along it.
double across(const RimSide& side, double t)
{
    if (!(side.to > side.from))
        return side.at0;
    return side.at0 + (side.at1 - side.at0) * (t - side.from) / (side.to - side.from);
}

} // namespace

std::vector<RimSide> rimSides(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                              const std::array<int, 3>& colour, std::size_t painted)
{
    std::vector<RimSide> sides;
    if (ctm[1] != 0 || ctm[2] != 0)
        return sides;
    const double det = ctm[0] * ctm[3];
    for (const Subpath& subpath : outline) {
        const double winding = fillWinding(subpath, det);
        if (winding == 0)
            continue;
        for (const OutlinePiece& p : subpath.pieces) {
            if (!p.straight || p.length <= 0)
                continue;
            const double x0 = ctm[0] * p.x0 + ctm[4], y0 = ctm[3] * p.y0 + ctm[5];
            const double x1 = ctm[0] * p.x1 + ctm[4], y1 = ctm[3] * p.y1 + ctm[5];
            const double dx = x1 - x0, dy = y1 - y0;
            RimSide side;
            side.colour = colour;
            side.painted = painted;
            if (std::abs(dy) <= kNearAxisSlope * std::abs(dx)) {
                side.axis = 0;
                // Running along +x with the fill below (+y), its outside is above.
                side.outward = dx * winding > 0 ? -1 : 1;
                side.from = std::min(x0, x1), side.to = std::max(x0, x1);
                side.at0 = x0 < x1 ? y0 : y1, side.at1 = x0 < x1 ? y1 : y0;
            } else if (std::abs(dx) <= kNearAxisSlope * std::abs(dy)) {
                side.axis = 1;
                // Running along -y with the fill to the right (+x), its outside is to the left.
                side.outward = dy * winding < 0 ? -1 : 1;
                side.from = std::min(y0, y1), side.to = std::max(y0, y1);
                side.at0 = y0 < y1 ? x0 : x1, side.at1 = y0 < y1 ? x1 : x0;
            } else {
                continue;
            }
            sides.push_back(side);
        }
    }
    return sides;
}

std::array<int, 3> colourBeyond(const RimSide& side, const std::vector<RimBox>& boxes)
{
    const double t = (side.from + side.to) / 2;
    const double at = across(side, t);
    const double out = at + side.outward * 1e-6 * std::max(1.0, std::abs(at));
    const double x = side.axis == 0 ? t : out, y = side.axis == 0 ? out : t;
    std::array<int, 3> colour{255, 255, 255};
    std::size_t last = 0;
    bool found = false;
    for (const RimBox& b : boxes)
        if (b.painted < side.painted && x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1 && (!found || b.painted >= last)) {
            colour = b.colour;
            last = b.painted;
            found = true;
        }
    return colour;
}

std::optional<ScaleBand> lightRim(const std::vector<RimSide>& own, const std::array<double, 2>& strokeWidth,
                                  const std::array<int, 3>& stroke, const std::vector<RimSide>& rims,
                                  const std::vector<RimBox>& boxes)
{
    if (own.size() * rims.size() > kRimComparisons)
        return std::nullopt;
    std::optional<ScaleBand> band;
    for (const RimSide& rim : rims) {
        if (meanLevels(rim.colour, stroke) < kRimLeastLevels)
            continue;
        bool beyondKnown = false, apart = false;
        for (const RimSide& side : own) {
            if (side.axis != rim.axis || side.outward != rim.outward)
                continue;
            const double a = std::max(side.from, rim.from), b = std::min(side.to, rim.to);
            if (!(b > a))
                continue;
            // How far the rim's side lies outside the outline's middle at either end of the
            // run they share, less the outline's half width across.
            const double half = strokeWidth[side.axis == 0 ? 1 : 0] / 2;
            const double v0 = (across(rim, a) - across(side, a)) * rim.outward - half;
            const double v1 = (across(rim, b) - across(side, b)) * rim.outward - half;
            const double least = std::min(v0, v1), most = std::max(v0, v1);
            if (!(least > 0) || !(half > 0))
                continue;
            if (!beyondKnown) {
                apart = meanLevels(rim.colour, colourBeyond(rim, boxes)) >= kRimLeastLevels;
                beyondKnown = true;
            }
            if (!apart)
                break;
            // While the outline is a hairline (a pixel wide at most) of a fifth of a pixel or more.
            const ScaleBand here{std::max({kRimFromPixels / most, kRimStrokeFromPixels / (2 * half),
                                           kRimLengthPixels / (b - a)}),
                                 std::min(kRimUpToPixels / least, 1 / (2 * half))};
            if (!(here.from <= here.upTo))
                continue;
            band = band ? ScaleBand{std::min(band->from, here.from), std::max(band->upTo, here.upTo)} : here;
        }
    }
    return band;
}

} // namespace norv
