#include "export/route/raster_hair_closings.h"

#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>

namespace norv {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// Calls `visit` with each closed subpath of `path`'s outline that has three pieces or more, the
// last straight (where `Z` closes it), while `strokeWidth` is a width.
template <typename Visit>
void forEachClosedSubpath(const SVGElement& path, double strokeWidth, Visit visit)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return;
    if (const auto outline = strokeOutline(path))
        for (const Subpath& subpath : *outline)
            if (subpath.closed && subpath.pieces.size() >= 3 && subpath.pieces.back().straight)
                visit(subpath);
}

} // namespace

std::vector<ClosingHair> foldedClosingHairs(const SVGElement& path, double strokeWidth, double miterLimit, bool bevelled,
                                            bool turned)
{
    std::vector<ClosingHair> out;
    forEachClosedSubpath(path, strokeWidth, [&](const Subpath& subpath) {
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        const double hairX = subpath.pageCloseX, hairY = subpath.pageCloseY;
        const double length = std::hypot(hairX, hairY);
        if (!(length > 0) || length > strokeWidth * kClosingHairShare)
            return;
        const OutlinePiece& before = pieces[pieces.size() - 2];
        const OutlinePiece& first = pieces.front();
        if (std::hypot(before.endX, before.endY) == 0 || std::hypot(first.startX, first.startY) == 0)
            return;
        // The hair folds back along the side before it (the last side runs past the start) or
        // along the side after it (the last side stops on the first one's line, past the start).
        const double into = angleBetween(-before.endX, -before.endY, hairX, hairY);
        const double outOf = angleBetween(-hairX, -hairY, first.startX, first.startY);
        if (std::min(into, outOf) > 180 - kStraightJoin)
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

std::vector<ScaleBand> cornerClosingHairBands(const SVGElement& path, double strokeWidth, bool turned)
{
    std::vector<ScaleBand> out;
    forEachClosedSubpath(path, strokeWidth, [&](const Subpath& subpath) {
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        const OutlinePiece& hair = pieces.back();
        if (!(hair.length > 0) || hair.length > strokeWidth * kClosingHairShare)
            return;
        const double slant = std::atan2(std::min(std::abs(hair.endX), std::abs(hair.endY)),
                                        std::max(std::abs(hair.endX), std::abs(hair.endY)));
        if (!turned && slant < kCornerHairLeastSlant * kDegree)
            return;
        const OutlinePiece& before = pieces[pieces.size() - 2];
        const OutlinePiece& first = pieces.front();
        if (std::hypot(before.endX, before.endY) == 0 || std::hypot(first.startX, first.startY) == 0)
            return;
        if (180 - angleBetween(-before.endX, -before.endY, first.startX, first.startY) < kCornerHairLeastTurn)
            return;
        const ScaleBand band{std::max(kCornerHairLeastPixels / hair.length, kFoldedHairNotchPixels / strokeWidth),
                             kClosingHairKeptPixels / hair.length};
        if (band.from < band.upTo)
            out.push_back(band);
    });
    return out;
}

} // namespace norv
