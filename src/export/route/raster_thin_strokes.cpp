#include "raster_thin_strokes.h"

#include "raster_css.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

struct Vec {
    double x = 0, y = 0;
};

// The page's measure of a vector's length (the larger part and half the smaller).
double pageLength(Vec v)
{
    const double a = std::abs(v.x), b = std::abs(v.y);
    return std::max(a, b) + std::min(a, b) / 2;
}

Vec mapped(const ThinStrokePlace& place, Vec v)
{
    if (!place.linear)
        return v;
    const auto& m = *place.linear;
    return {m[0] * v.x + m[2] * v.y, m[1] * v.x + m[3] * v.y};
}

// How much of straight piece `b` runs along piece `a`, back or the same way, nearly parallel
// and within `near` of its line, measured along `a` (in the path's units). (The page paints
// its line twice either way; the outline covers it once.)
double runAlong(const OutlinePiece& a, const OutlinePiece& b, double near)
{
    if (!(a.length > 0) || !(b.length > 0))
        return 0;
    const double ux = (a.x1 - a.x0) / a.length, uy = (a.y1 - a.y0) / a.length;
    const double vx = (b.x1 - b.x0) / b.length, vy = (b.y1 - b.y0) / b.length;
    if (std::abs(ux * vy - uy * vx) > 0.1) // (more than about 6° from parallel)
        return 0;
    // b's ends across a's line, and the share of b within `near` of it.
    const double d0 = (b.x0 - a.x0) * -uy + (b.y0 - a.y0) * ux, d1 = (b.x1 - a.x0) * -uy + (b.y1 - a.y0) * ux;
    double t0 = 0, t1 = 1;
    if (d0 != d1) {
        const double ta = (-near - d0) / (d1 - d0), tb = (near - d0) / (d1 - d0);
        t0 = std::max(0.0, std::min(ta, tb));
        t1 = std::min(1.0, std::max(ta, tb));
    } else if (std::abs(d0) > near) {
        return 0;
    }
    if (t0 >= t1)
        return 0;
    // That share along a's line, inside a.
    const double s0 = (b.x0 + t0 * (b.x1 - b.x0) - a.x0) * ux + (b.y0 + t0 * (b.y1 - b.y0) - a.y0) * uy;
    const double s1 = (b.x0 + t1 * (b.x1 - b.x0) - a.x0) * ux + (b.y0 + t1 * (b.y1 - b.y0) - a.y0) * uy;
    return std::max(0.0, std::min(std::max(s0, s1), a.length) - std::max(std::min(s0, s1), 0.0));
}

} // namespace

std::optional<ScaleBand> thinStrokeFold(const std::vector<Subpath>& outline, const ThinStrokePlace& place)
{
    const double w = place.width;
    if (!(w > 0) || !(place.alpha > 0))
        return std::nullopt;
    // The page draws a line a pixel wide while the stroke's width, mapped along either axis,
    // spans at most a pixel; its alpha is scaled by the mean of the two. (Not knowing the
    // matrix, the band reaches as far as the transforms may shrink the width.)
    const double widest = place.linear ? std::max(pageLength(mapped(place, {w, 0})), pageLength(mapped(place, {0, w})))
                                       : w * place.shrink;
    const double mean = place.linear ? (pageLength(mapped(place, {w, 0})) + pageLength(mapped(place, {0, w}))) / 2
                                     : w * place.stretch;
    if (!(widest > 0) || !(mean > 0))
        return std::nullopt;

    std::vector<const OutlinePiece*> straight;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (piece.straight && piece.length > 0)
                straight.push_back(&piece);
    if (straight.size() > 512)
        return std::nullopt; // (more than the router measures piece by piece)

    // Runs along itself: the longest length the page paints twice, in root units.
    double run = 0;
    for (std::size_t i = 0; i < straight.size(); ++i)
        for (std::size_t j = i + 1; j < straight.size(); ++j) {
            const OutlinePiece& a = *straight[i];
            const double along = runAlong(a, *straight[j], w / 2);
            const Vec u{(a.x1 - a.x0) / a.length, (a.y1 - a.y0) / a.length};
            run = std::max(run, along * (place.linear ? std::hypot(mapped(place, u).x, mapped(place, u).y) : place.shrink));
        }
    if (!(run > 0))
        return std::nullopt;
    // Seen while the doubled line spans some pixels and its alpha gains enough.
    const double from = std::max(kThinFoldPixels / run, kThinFoldLeastAlpha / (mean * place.alpha));
    const double upTo = std::min(1 / widest, kThinFoldMostAlpha / (mean * place.alpha));
    if (!(from <= upTo))
        return std::nullopt;
    return ScaleBand{from, upTo};
}

bool strokedEllipseAllButFlat(const SVGElement& element, double strokeWidth)
{
    if (localName(element.name) != "ellipse" || !(strokeWidth > 0))
        return false;
    // (One radius given alone sets both.)
    const std::optional<double> rx = userUnits(element, "rx", -1), ry = userUnits(element, "ry", -1);
    if (!rx || !ry)
        return false;
    const double a = *rx < 0 ? *ry : *rx, b = *ry < 0 ? *rx : *ry;
    const double small = std::min(a, b), large = std::max(a, b);
    return small > 0 && small < kFlatEllipseAspect * large && strokeWidth > small;
}

} // namespace norv
