#include "export/route/raster_hair_closings.h"

#include "export/route/raster_closing_joins.h"
#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>

namespace norv {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

} // namespace

std::vector<ClosingHair> foldedClosingHairs(const SVGElement& path, double strokeWidth, double miterLimit, bool bevelled,
                                            bool turned)
{
    std::vector<ClosingHair> out;
    forEachPageClosingHair(path, strokeWidth, strokeWidth * kClosingHairShare, [&](const Subpath& subpath,
                                                                                  const PageClosingHair& hair) {
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        const double hairX = hair.x, hairY = hair.y, length = hair.length;
        const OutlinePiece& before = hair.before;
        const OutlinePiece& first = hair.first;
        // The hair folds back along the side before it (the last side runs past the start) or
        // along the side after it (the last side stops on the first one's line, past the start).
        const double into = angleBetween(-before.endX, -before.endY, hairX, hairY);
        const double outOf = angleBetween(-hairX, -hairY, first.startX, first.startY);
        if (std::min(into, outOf) > 180 - kStraightJoin)
            return;
        // (Folding along another hair, it leaves no notch to see: accessories-text-editor (48)'s
        // hair back along a last piece of 5e-6 unit adds 15 pixels at 4,096 px.)
        if ((into <= outOf ? before : first).length <= strokeWidth * kClosingHairShare)
            return;
        // librsvg's join at the corner; none where the sides run on straight.
        const double direct = angleBetween(-before.endX, -before.endY, first.startX, first.startY);
        if (direct >= kStraightJoin || direct <= 180 - kStraightJoin)
            return;
        const double turn = (180 - direct) * kDegree;
        const bool mitred = !bevelled && 1 / std::sin(direct * kDegree / 2) <= miterLimit;
        const double wedge = mitred ? std::tan(turn / 2) : std::sin(turn) / 2;
        // The page drops a hair no longer than kClosingHairPixels along either axis.
        const double reach = turned ? length : std::max(std::abs(hairX), std::abs(hairY));
        const double scale =
            std::max(kFoldedHairNotchPixels / std::sqrt(wedge) / strokeWidth, kClosingHairPixels / reach * (1 + 1e-9));
        // A hair folding along the first side that cairo keeps (as read in double precision) it
        // joins as the page does.
        if (outOf < into && pieces.back().length * scale >= kClosingHairKeptPixels)
            return;
        ClosingHair found{scale, {}};
        joinOutside(first.x0, first.y0, {before.endX, before.endY}, {first.startX, first.startY}, strokeWidth / 2, mitred,
                    found.joins);
        found.joins.insert(found.joins.begin(), {first.x0, first.y0});
        out.push_back(std::move(found));
    });
    return out;
}

std::vector<ScaleBand> cornerClosingHairBands(const SVGElement& path, double strokeWidth, double miterLimit,
                                              const std::optional<std::array<double, 4>>& linear)
{
    std::vector<ScaleBand> out;
    const std::array<double, 4> m = linear.value_or(std::array<double, 4>{1, 0, 0, 1});
    const auto placed = [&m](double x, double y) {
        return std::array<double, 2>{m[0] * x + m[2] * y, m[1] * x + m[3] * y};
    };
    forEachClosedSubpath(path, strokeWidth, [&](const Subpath& subpath) {
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        const OutlinePiece& hair = pieces.back();
        const OutlinePiece& before = pieces[pieces.size() - 2];
        const OutlinePiece& first = pieces.front();
        if (!(hair.length > 0) || hair.length > strokeWidth * kClosingHairShare ||
            std::hypot(before.endX, before.endY) == 0 || std::hypot(first.startX, first.startY) == 0)
            return;
        const auto h = placed(hair.endX, hair.endY), a = placed(before.endX, before.endY),
                   f = placed(first.startX, first.startY);
        if (180 - angleBetween(-a[0], -a[1], f[0], f[1]) < kCornerHairLeastTurn)
            return;
        // The grid's directions either side of the hair's, and librsvg's closing join from each.
        const double angle = std::atan2(h[1], h[0]) / kDegree;
        std::vector<JoinWedge> wedges;
        for (const double grid : {std::floor(angle / 45) * 45, std::ceil(angle / 45) * 45}) {
            const double turn = angleBetween(std::cos(grid * kDegree), std::sin(grid * kDegree), f[0], f[1]);
            if (turn >= kCornerHairLeastJoinTurn && !roundsClosingJoin(turn, strokeWidth))
                wedges.push_back({strokeWidth / 2, turn * kDegree, 1 / std::cos(turn * kDegree / 2) <= miterLimit});
        }
        if (wedges.empty())
            return;
        // The larger of the two shows first.
        double shows = 0;
        for (const JoinWedge& w : wedges) {
            const double scale = wedgesShowScale({w});
            shows = shows > 0 ? std::min(shows, scale) : scale;
        }
        const ScaleBand band{std::max(kCornerHairLeastPixels / hair.length, shows), kClosingHairKeptPixels / hair.length};
        if (band.from < band.upTo)
            out.push_back(band);
    });
    return out;
}

} // namespace norv
