/*
 * Finds the range of scales at which two subpaths of one path show a hairline gap between them.
 * Every straight or cubic piece is sampled into a polyline in root units and tagged with its
 * subpath's winding, so that the inside of the shape is known along it. Pairs from different
 * subpaths are then tested for matching ends, opposed insides and closeness along their whole run.
 * Each pair that passes turns its widest gap into a band of scales, and the bands are merged into
 * one.
 */
#include "export/route/raster_subpath_seams.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_own_cover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace norv {

namespace {

using Point = std::array<double, 2>;

// A piece placed in the root's units, as a polyline, with the way its subpath winds.
struct PlacedPiece {
    std::vector<Point> points;
    double length = 0;
    int winding = 0; // +1 or -1: the sign of its subpath's area
    std::size_t subpath = 0;
};

// Segments per piece, giving 33 points at indices 0 to 32. insideAcross reads the points either
// side of the middle one (15 and 17), so a change here must keep both in range.
constexpr int kSteps = 32;

double distance(const Point& a, const Point& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Where `p` lies from polyline `a`: its distance, signed positive on the side away from the
// inside of a's subpath.
double outward(const PlacedPiece& a, const Point& p)
{
    double best = std::numeric_limits<double>::infinity(), signedBest = 0;
    for (std::size_t i = 0; i + 1 < a.points.size(); ++i) {
        const Point& s = a.points[i];
        const Point& e = a.points[i + 1];
        const double dx = e[0] - s[0], dy = e[1] - s[1], len2 = dx * dx + dy * dy;
        // The projection is clamped to the segment, so a point past its end is measured to that
        // end. A segment of no length takes its start point, which avoids dividing by zero.
        const double t = len2 > 0 ? std::clamp(((p[0] - s[0]) * dx + (p[1] - s[1]) * dy) / len2, 0.0, 1.0) : 0;
        const Point q{s[0] + t * dx, s[1] + t * dy};
        const double d = distance(p, q);
        if (d < best) {
            best = d;
            // The inside lies to the left of the way a positive area winds: (-dy, dx).
            const double side = (-(dy) * (p[0] - q[0]) + dx * (p[1] - q[1])) * a.winding;
            signedBest = side > 0 ? -d : d;
        }
    }
    return signedBest;
}

// The inside's direction across a piece at its middle.
Point insideAcross(const PlacedPiece& a)
{
    // The chord between the middle point's two neighbours stands for the tangent there. The result
    // is not normalised, so its sign in a dot product is usable but its size is not.
    const Point& s = a.points[kSteps / 2 - 1];
    const Point& e = a.points[kSteps / 2 + 1];
    return {-(e[1] - s[1]) * a.winding, (e[0] - s[0]) * a.winding};
}

} // namespace

std::optional<ScaleBand> subpathSeam(const SVGElement& path, const std::array<double, 4>& linear)
{
    if (localName(path.name) != "path")
        return std::nullopt;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(path);
    if (!outline || outline->size() < 2)
        return std::nullopt;
    // Plain names: clang 14 cannot capture structured bindings.
    const double a = linear[0], b = linear[1], c = linear[2], d = linear[3];
    // The linear part alone is enough: a translation would shift all pieces equally and change no
    // distance between them.
    const auto place = [&](double x, double y) { return Point{a * x + c * y, b * x + d * y}; };
    std::vector<PlacedPiece> pieces;
    for (std::size_t s = 0; s < outline->size() && pieces.size() < kSeamPieces; ++s) {
        const std::vector<Point> ring = flattenSubpath((*outline)[s]);
        double area = 0;
        // Shoelace sum, twice the signed area in the path's own units. The index wraps, closing
        // the ring; the sign and whether it is zero are all that is used.
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point& p = ring[i];
            const Point& q = ring[(i + 1) % ring.size()];
            area += p[0] * q[1] - q[0] * p[1];
        }
        const double det = a * d - b * c;
        if (area == 0 || det == 0)
            continue;
        // A mirroring matrix (negative determinant) reverses the way the placed points wind. A
        // positive area under a negative determinant therefore gives -1, which keeps outward and
        // insideAcross pointing to the true inside.
        const int winding = (area > 0) == (det > 0) ? 1 : -1;
        for (const OutlinePiece& p : (*outline)[s].pieces) {
            if (pieces.size() >= kSeamPieces)
                break;
            const std::array<double, 8>& k = p.curve;
            // A piece that is not straight and whose control values are all zero carries no curve
            // to sample, so it is skipped.
            const bool curve = !p.straight && k != std::array<double, 8>{};
            if (!p.straight && !curve)
                continue; // an arc: not told
            PlacedPiece placed;
            placed.winding = winding;
            placed.subpath = s;
            for (int i = 0; i <= kSteps; ++i) {
                const double t = double(i) / kSteps, u = 1 - t;
                const double x = curve ? u * u * u * k[0] + 3 * u * u * t * k[2] + 3 * u * t * t * k[4] + t * t * t * k[6]
                                       : u * p.x0 + t * p.x1;
                const double y = curve ? u * u * u * k[1] + 3 * u * u * t * k[3] + 3 * u * t * t * k[5] + t * t * t * k[7]
                                       : u * p.y0 + t * p.y1;
                placed.points.push_back(place(x, y));
                if (i > 0)
                    placed.length += distance(placed.points[i - 1], placed.points[i]);
            }
            if (placed.length > 0)
                pieces.push_back(std::move(placed));
        }
    }
    std::optional<ScaleBand> hull;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const PlacedPiece& p = pieces[i];
            const PlacedPiece& q = pieces[j];
            if (p.subpath == q.subpath)
                continue;
            // Lengths of 8 and 3 allow 0.01 * 3 = 0.03 root units, both between the ends and along
            // the sides.
            const double near = kSeamEndsShare * std::min(p.length, q.length);
            const Point &p0 = p.points.front(), &p1 = p.points.back(), &q0 = q.points.front(), &q1 = q.points.back();
            if (!((distance(p0, q1) <= near && distance(p1, q0) <= near) ||
                  (distance(p0, q0) <= near && distance(p1, q1) <= near)))
                continue;
            // Each inside away from the other: a gap between them, or an overlap.
            const Point ip = insideAcross(p), iq = insideAcross(q);
            if (ip[0] * iq[0] + ip[1] * iq[1] >= 0)
                continue;
            double gap = 0;
            bool beside = true;
            // The ends were compared above, so the inner points of q are what is left to measure
            // against p. Overlap counts as negative and leaves the gap at 0, so a pair that
            // overlaps throughout is dropped below.
            for (int k = 1; k < kSteps && beside; ++k) {
                const double o = outward(p, q.points[k]);
                beside = std::abs(o) <= near;
                gap = std::max(gap, o);
            }
            if (!beside || !(gap > kSeamNothing * p.length))
                continue;
            // Pixels divided by root units give a scale. A gap of 0.001 along a length of 5 gives
            // from = max(0.03 / 0.001, 20 / 5) = 30 and upTo = 0.9 / 0.001 = 900.
            const ScaleBand band{std::max(kSeamFromPixels / gap, kSeamLengthPixels / p.length), kSeamUpToPixels / gap};
            if (!(band.from < band.upTo))
                continue;
            // The result spans from the lowest start to the highest end, so it can include scales
            // between two bands that belong to neither.
            hull = hull ? ScaleBand{std::min(hull->from, band.from), std::max(hull->upTo, band.upTo)} : band;
        }
    return hull;
}

} // namespace norv
