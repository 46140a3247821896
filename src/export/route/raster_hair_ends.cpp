#include "raster_hair_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace norv {

namespace {

struct Point {
    double x = 0, y = 0;
};
using Knots = std::array<Point, 4>;

Point middle(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// How far a control point lies from the chord a-d, as cairo measures it (from the nearer end
// where it projects past one).
double offChord(Point p, Point a, Point d)
{
    double px = p.x - a.x, py = p.y - a.y;
    const double dx = d.x - a.x, dy = d.y - a.y;
    if (dx != 0 || dy != 0) {
        const double v = dx * dx + dy * dy, u = px * dx + py * dy;
        if (u >= v) {
            px -= dx;
            py -= dy;
        } else if (u > 0) {
            px -= u / v * dx;
            py -= u / v * dy;
        }
    }
    return std::hypot(px, py);
}

// The second half of a curve (de Casteljau at its middle).
Knots secondHalf(const Knots& k)
{
    const Point bc = middle(k[1], k[2]), cd = middle(k[2], k[3]);
    const Point bccd = middle(bc, cd);
    return {middle(middle(middle(k[0], k[1]), bc), bccd), bccd, cd, k[3]};
}

// The angle in degrees between two directions.
double turnBetween(double ax, double ay, double bx, double by)
{
    return std::abs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)) * 180 / 3.14159265358979323846;
}

// The scales at which the last piece of `curve` (its end last) parts, added to `bands`.
void endBands(const Knots& curve, double width, std::vector<ScaleBand>& bands)
{
    const Point d = curve[3];
    // The direction the curve ends in, as cairo takes it: from the last control point not on
    // the end.
    Point from = curve[0];
    for (int k = 2; k >= 1; --k)
        if (curve[k].x != d.x || curve[k].y != d.y) {
            from = curve[k];
            break;
        }
    const double tx = d.x - from.x, ty = d.y - from.y;
    if (tx == 0 && ty == 0)
        return;
    // The last piece at scale s is the first of the halvings that hold the end whose control
    // points lie within the tolerance of its chord: the j-th from the scale the one before
    // left and up to the scale it is kept at.
    Knots piece = curve;
    double least = 0;
    for (int j = 0; j < 48 && least < 1e7; ++j, piece = secondHalf(piece)) {
        const double off = std::max(offChord(piece[1], piece[0], d), offChord(piece[2], piece[0], d));
        const double most = off > 0 ? kFlatteningTolerance / off : std::numeric_limits<double>::infinity();
        const double length = std::hypot(d.x - piece[0].x, d.y - piece[0].y);
        const double turn = turnBetween(d.x - piece[0].x, d.y - piece[0].y, tx, ty);
        if (most > least && length >= kHairPieceWidths * width && turn >= kHairPieceTurn) {
            const double area = turn >= kHairPieceTwistTurn ? kHairPieceArea : kHairPieceNarrowingArea;
            const double parts = std::max({least, std::sqrt(area / (length * width)), 1 / width});
            if (parts < most)
                bands.push_back({parts, most});
        }
        if (!(off > 0))
            break;
        least = std::max(least, most);
    }
}

} // namespace

std::vector<ScaleBand> hairEndPieceBands(const std::vector<Subpath>& outline, double width)
{
    std::vector<ScaleBand> bands;
    if (!(width > 0))
        return bands;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            // (An arc's directions are not told; an ellipse's quarters hold no hair.)
            const auto& c = piece.curve;
            if (piece.straight || (piece.startX == 0 && piece.startY == 0) || (piece.endX == 0 && piece.endY == 0) ||
                c[0] != piece.x0 || c[1] != piece.y0 || c[6] != piece.x1 || c[7] != piece.y1)
                continue;
            const Knots curve{{{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}}};
            endBands(curve, width, bands);
            endBands({curve[3], curve[2], curve[1], curve[0]}, width, bands);
        }
    std::sort(bands.begin(), bands.end(), [](const ScaleBand& a, const ScaleBand& b) { return a.from < b.from; });
    std::vector<ScaleBand> merged;
    for (const ScaleBand& band : bands)
        if (!merged.empty() && band.from <= merged.back().upTo)
            merged.back().upTo = std::max(merged.back().upTo, band.upTo);
        else
            merged.push_back(band);
    return merged;
}

} // namespace norv
