#include "export/route/raster_shared_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norv {

namespace {

// How near every point of a curve lies to another's to run on it (root units: 1f1f8-1f1ff's
// curves 0.0007 to 0.002 apart, their ends 0.025 apart along them).
constexpr double kNear = 0.01;
// The shared length from which the fringe parts (1f1f8-1f1ff: 23.7 units of curve judged
// every 6 px from 1,040 to 1,256 px: unlike at 17 of the 23 sizes from 1,124 px, where they
// span 740 px, and at one of the 14 below).
constexpr double kSharedCurvePixels = 740;
// How much lighter the fill beneath (the mean over the channels), and how light.
constexpr double kLighter = 140, kLight = 200;
// Points a curve is laid by, and points of it tried; pairs of curves laid out at most per fill
// (a bound on the walk's time: a pair whose boxes meet costs some thousand steps).
constexpr int kFlattened = 64, kTried = 16, kPairsLaid = 4096;

double mean(const std::array<int, 3>& c)
{
    return (c[0] + c[1] + c[2]) / 3.0;
}

std::array<double, 2> at(const std::array<double, 8>& c, double t)
{
    const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0] + b * c[2] + d * c[4] + e * c[6], a * c[1] + b * c[3] + d * c[5] + e * c[7]};
}

// Whether their control points' boxes meet within kNear.
bool boxesMeet(const std::array<double, 8>& top, const std::array<double, 8>& beneath)
{
    const auto box = [](const std::array<double, 8>& c) {
        return std::array<double, 4>{std::min({c[0], c[2], c[4], c[6]}), std::min({c[1], c[3], c[5], c[7]}),
                                     std::max({c[0], c[2], c[4], c[6]}), std::max({c[1], c[3], c[5], c[7]})};
    };
    const std::array<double, 4> a = box(top), b = box(beneath);
    return !(a[0] > b[2] + kNear || b[0] > a[2] + kNear || a[1] > b[3] + kNear || b[1] > a[3] + kNear);
}

// Whether every point tried along `top` lies within kNear of `beneath`, laid by straight pieces.
bool runsOn(const std::array<double, 8>& top, const std::array<double, 8>& beneath)
{
    std::array<std::array<double, 2>, kFlattened + 1> laid;
    for (int i = 0; i <= kFlattened; ++i)
        laid[i] = at(beneath, static_cast<double>(i) / kFlattened);
    for (int k = 0; k <= kTried; ++k) {
        const std::array<double, 2> p = at(top, static_cast<double>(k) / kTried);
        double nearest = std::numeric_limits<double>::infinity();
        for (int i = 0; i < kFlattened; ++i) {
            const double dx = laid[i + 1][0] - laid[i][0], dy = laid[i + 1][1] - laid[i][1];
            const double span = dx * dx + dy * dy;
            const double t =
                span > 0 ? std::clamp(((p[0] - laid[i][0]) * dx + (p[1] - laid[i][1]) * dy) / span, 0.0, 1.0) : 0;
            nearest = std::min(nearest, std::hypot(laid[i][0] + t * dx - p[0], laid[i][1] + t * dy - p[1]));
        }
        if (nearest > kNear)
            return false;
    }
    return true;
}

} // namespace

std::vector<FillCurve> fillCurves(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                                  const std::array<int, 3>& colour)
{
    std::vector<FillCurve> out;
    const double stretch = std::sqrt(std::abs(ctm[0] * ctm[3] - ctm[1] * ctm[2]));
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& p : subpath.pieces) {
            if (p.straight || !p.arcPoints.empty())
                continue;
            FillCurve c;
            for (int k = 0; k < 4; ++k) {
                const double x = p.curve[2 * k], y = p.curve[2 * k + 1];
                c.curve[2 * k] = ctm[0] * x + ctm[2] * y + ctm[4];
                c.curve[2 * k + 1] = ctm[1] * x + ctm[3] * y + ctm[5];
            }
            c.length = p.length * stretch;
            c.colour = colour;
            out.push_back(c);
        }
    return out;
}

bool concaveOutline(const std::vector<Subpath>& outline)
{
    if (outline.size() != 1)
        return true;
    // The turns along the outline's points and control points, each way.
    std::vector<std::array<double, 2>> points;
    for (const OutlinePiece& p : outline.front().pieces) {
        if (p.straight) {
            points.push_back({p.x0, p.y0});
            continue;
        }
        for (int k = 0; k < 3; ++k)
            points.push_back({p.curve[2 * k], p.curve[2 * k + 1]});
    }
    points.erase(std::unique(points.begin(), points.end()), points.end());
    while (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    const std::size_t n = points.size();
    bool left = false, right = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % n];
        const auto& c = points[(i + 2) % n];
        const double turn = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        left = left || turn > 1e-9;
        right = right || turn < -1e-9;
    }
    return left && right;
}

std::optional<ScaleBand> sharedCurveBand(const std::vector<FillCurve>& top, const std::vector<FillCurve>& beneath)
{
    double shared = 0;
    int laid = 0;
    for (const FillCurve& t : top)
        for (const FillCurve& b : beneath)
            if (mean(b.colour) >= kLight && mean(b.colour) - mean(t.colour) >= kLighter &&
                boxesMeet(t.curve, b.curve) && laid++ < kPairsLaid && runsOn(t.curve, b.curve)) {
                shared += std::min(t.length, b.length);
                break;
            }
    if (!(shared > 0))
        return std::nullopt;
    return ScaleBand{kSharedCurvePixels / shared, std::numeric_limits<double>::infinity()};
}

} // namespace norv
