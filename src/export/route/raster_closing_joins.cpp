#include "export/route/raster_closing_joins.h"

#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>

namespace norv {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Joins turned less than this many degrees are left: their wedges are thin (under a third of
// the half width deep, or less), and of ten real files whose closings turn 34° to 80°, seven were
// drawn alike well past the size their wedges alone part at (paint over or under them of a
// like colour; elementary's dialog-objects, computer-laptop, video-display...).
constexpr double kLeastTurn = kToldClosingJoinTurn;
// Down to this many degrees a join counts where its wedge is told to show against what lies
// beneath it (elementary's document-revert-rtl: 34° under a 0.96-unit stroke, unlike from
// 4,096 px).
constexpr double kLeastToldTurn = 30;
// A piece this share of its coordinates long goes nowhere but for rounding.
constexpr double kRoundingShare = 1e-6;
// How far from the other picture's edge a pixel of a wedge must lie for the judge to count
// it (its neighbourhood reaches a pixel; measured counts fit between a half and a whole).
constexpr double kJudgedMarginPixels = 0.75;

// The pixels the judge sees off at a join of half width `radius` pixels turned `turn` radians:
// those of librsvg's mitre (or, where the page's round join reaches past librsvg's bevel,
// of the page's round) more than kJudgedMarginPixels from the other's edge, summed over
// directions from the join's point.
double wedgePixels(double radius, double turn, bool mitred)
{
    constexpr int kSteps = 64;
    double area = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double across = -turn / 2 + (i + 0.5) * turn / kSteps;
        // The distances along that direction to the mitre's side, or to the bevel.
        const double far = mitred ? radius / std::cos(turn / 2 - std::abs(across)) : radius;
        const double near = mitred ? radius + kJudgedMarginPixels
                                   : radius * std::cos(turn / 2) / std::cos(across) + kJudgedMarginPixels;
        if (far > near)
            area += (far * far - near * near) / 2 * turn / kSteps;
    }
    return area;
}

} // namespace

bool roundsClosingJoin(double turn, double strokeWidth)
{
    // The fan is drawn while the directions' cosine lies under that of twice the angle whose
    // cosine is 1 - tolerance / half width (squared, so it holds for hairs under the tolerance).
    const double ratio = 1 - kRoundJoinTolerance / (strokeWidth / 2);
    return std::cos(turn * kPi / 180) < 2 * ratio * ratio - 1;
}

std::vector<ClosingHair> roundClosingJoins(const SVGElement& element, double strokeWidth, double miterLimit,
                                           std::vector<JoinWedge>& wedges,
                                           const std::function<bool(double, double)>& showsAt)
{
    std::vector<ClosingHair> out;
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return out;
    const auto outline = strokeOutline(element);
    if (!outline)
        return out;
    const double half = strokeWidth / 2;
    std::vector<JoinWedge> own;
    for (const Subpath& subpath : *outline) {
        if (!subpath.closed)
            continue;
        // The way the subpath arrives at its start and leaves it, past pieces of no length but
        // for the rounding of relative data, which librsvg drops (an arc there, whose direction
        // is not told, is left).
        const auto long_ = [](const OutlinePiece& p) {
            return p.length > kRoundingShare * (1 + std::abs(p.x0) + std::abs(p.y0));
        };
        const auto arriving = std::find_if(subpath.pieces.rbegin(), subpath.pieces.rend(), long_);
        const auto leaving = std::find_if(subpath.pieces.begin(), subpath.pieces.end(), long_);
        if (arriving == subpath.pieces.rend() || leaving == subpath.pieces.end())
            continue;
        const double la = std::hypot(arriving->endX, arriving->endY);
        const double lb = std::hypot(leaving->startX, leaving->startY);
        if (!(la > 0) || !(lb > 0))
            continue;
        const double ax = arriving->endX / la, ay = arriving->endY / la;
        const double bx = leaving->startX / lb, by = leaving->startY / lb;
        const double turn = std::atan2(std::abs(ax * by - ay * bx), ax * bx + ay * by);
        const double degrees = turn * 180 / kPi;
        if (degrees < kLeastToldTurn || roundsClosingJoin(degrees, strokeWidth))
            continue;
        // The join's outer side: away from the turn, the sides' offsets and the mitre's tip.
        const double x = leaving->x0, y = leaving->y0;
        const double ox = ax - bx, oy = ay - by, lo = std::hypot(ox, oy);
        const double reach = half / std::cos(turn / 2);
        const bool mitred = 1 / std::cos(turn / 2) <= miterLimit;
        // (A narrower join is judged in the wedge's middle: between the arc and the tip, or the bevel.)
        const double middle = (half + (mitred ? reach : half * std::cos(turn / 2))) / 2;
        if (degrees < kLeastTurn && (!showsAt || !showsAt(x + ox / lo * middle, y + oy / lo * middle)))
            continue;
        // (A subpath shorter than the stroke is wide is a dot inside its own stroke: elementary's
        // video-display closes two of 0.1 unit under a 1-unit highlight, drawn alike to 4,096 px.)
        double length = 0;
        for (const OutlinePiece& p : subpath.pieces)
            length += p.length;
        if (degrees < kLeastTurn && length < strokeWidth)
            continue;
        own.push_back({half, turn, mitred});
        const auto outward = [&](double dx, double dy) {
            const double s = -dy * ox + dx * oy >= 0 ? 1 : -1;
            return std::array<double, 2>{x - s * dy * half, y + s * dx * half};
        };
        out.push_back({0, {{x, y}, outward(ax, ay), {x + ox / lo * reach, y + oy / lo * reach}, outward(bx, by)}});
    }
    const double scale = wedgesShowScale(own);
    for (ClosingHair& join : out)
        join.scale = scale;
    wedges.insert(wedges.end(), own.begin(), own.end());
    return out;
}

double wedgesShowScale(const std::vector<JoinWedge>& wedges)
{
    if (wedges.empty())
        return 0;
    // The count grows with the scale: found by halving the bounds' interval.
    const auto shown = [&](double scale) {
        double pixels = 0;
        for (const JoinWedge& w : wedges)
            pixels += wedgePixels(w.half * scale, w.turn, w.mitred);
        return pixels;
    };
    // Bounds a factor of two apart, the count short of the pixels at the lower.
    double low = 1;
    while (shown(low) >= kRoundClosingJoinPixels && low > 1e-12)
        low /= 2;
    while (shown(low * 2) < kRoundClosingJoinPixels && low < 1e12)
        low *= 2;
    double high = low * 2;
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2;
        (shown(middle) < kRoundClosingJoinPixels ? low : high) = middle;
    }
    return high;
}

} // namespace norv
