#include "export/route/raster_cusps.h"

#include "export/route/raster_extent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace norv {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples along each curve.
constexpr int kSteps = 1024;

struct Sample {
    double dx = 0, dy = 0; // the derivative
    double s = 0;          // the length along the curve so far
    double crossing = 0;   // the derivative crossed with the second derivative
};

// The derivatives of cubic `c` at t.
Sample sampleAt(const std::array<double, 8>& c, double t)
{
    const double u = 1 - t;
    Sample out;
    const auto first = [&](int k) {
        return 3 * u * u * (c[k + 2] - c[k]) + 6 * u * t * (c[k + 4] - c[k + 2]) + 3 * t * t * (c[k + 6] - c[k + 4]);
    };
    const auto second = [&](int k) {
        return 6 * u * (c[k + 4] - 2 * c[k + 2] + c[k]) + 6 * t * (c[k + 6] - 2 * c[k + 4] + c[k + 2]);
    };
    out.dx = first(0);
    out.dy = first(1);
    out.crossing = out.dx * second(1) - out.dy * second(0);
    return out;
}

// The angle in degrees between two directions (0 when either is none).
double angleBetween(double ax, double ay, double bx, double by)
{
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0))
        return 0;
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0)) * 180 / kPi;
}

void judgeCurve(const std::array<double, 8>& c, double width, bool dashed, CurveCusps& out)
{
    std::vector<Sample> samples(kSteps + 1);
    const auto point = [&c](double t, int k) {
        const double u = 1 - t;
        return u * u * u * c[k] + 3 * u * u * t * c[k + 2] + 3 * u * t * t * c[k + 4] + t * t * t * c[k + 6];
    };
    double px = c[0], py = c[1], length = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        samples[i] = sampleAt(c, t);
        const double x = point(t, 0), y = point(t, 1);
        length += std::hypot(x - px, y - py);
        samples[i].s = length;
        px = x;
        py = y;
    }
    // (A bit of a curve within twice its stroke's width, as editors leave them under a
    // wide stroke, is stroked alike: seen in editor-made icons.)
    if (!(length > 0) || (length < 2 * width && !dashed))
        return;
    // Inside the curve only: its ends are the hair rule's.
    const int from = kSteps / 20, to = kSteps - kSteps / 20;
    int slowest = from, tightest = from;
    double tightestRadius = HUGE_VAL;
    for (int i = from; i <= to; ++i) {
        const Sample& a = samples[i];
        const double speed = std::hypot(a.dx, a.dy);
        if (speed < std::hypot(samples[slowest].dx, samples[slowest].dy))
            slowest = i;
        const double radius = a.crossing != 0 ? speed * speed * speed / std::abs(a.crossing) : HUGE_VAL;
        if (radius < tightestRadius) {
            tightestRadius = radius;
            tightest = i;
        }
    }
    // (The mean speed over t is the curve's length.)
    const bool stops = std::hypot(samples[slowest].dx, samples[slowest].dy) < length / 1000;
    // How far the direction turns within half the width on either side of a point.
    const auto turnAround = [&](int i) {
        int before = i, after = i;
        while (before > 0 && samples[i].s - samples[before].s < width / 2)
            --before;
        while (after < kSteps && samples[after].s - samples[i].s < width / 2)
            ++after;
        return angleBetween(samples[before].dx, samples[before].dy, samples[after].dx, samples[after].dy);
    };
    // (A cusp within a third of the width of an end hides under its cap or join: seen alike
    // in real icons up to 1.3 times the width at which the finds part.)
    const auto inside = [&](int i) { return samples[i].s >= width / 3 && length - samples[i].s >= width / 3; };
    const bool cusp = (stops && inside(slowest) && turnAround(slowest) >= 90) ||
                      (tightestRadius < width / 20 && inside(tightest) && turnAround(tightest) >= 90);
    out.stops = out.stops || stops || cusp;
    if (cusp && width > 0) {
        const double scale = kCuspStrokePixels / width;
        out.partingScale = out.partingScale > 0 ? std::min(out.partingScale, scale) : scale;
    }
}

// Whether cubic `c`'s end is set by a control point within a hundredth of its span, turned
// back (170° and more) from the way the curve arrives.
bool endTurnedWithinAHair(const std::array<double, 8>& c)
{
    const double span = std::hypot(c[6] - c[0], c[7] - c[1]);
    // The last control point elsewhere than the end, and the point before it.
    int last = 4;
    while (last >= 0 && c[last] == c[6] && c[last + 1] == c[7])
        last -= 2;
    if (last < 0)
        return false;
    const double hair = std::hypot(c[6] - c[last], c[7] - c[last + 1]);
    if (!(hair > 0) || hair > span / 100)
        return false;
    int before = last - 2;
    while (before >= 0 && c[before] == c[last] && c[before + 1] == c[last + 1])
        before -= 2;
    if (before < 0)
        return false;
    return angleBetween(c[last] - c[before], c[last + 1] - c[before + 1], c[6] - c[last], c[7] - c[last + 1]) >= 170;
}

} // namespace

bool filledCurveTurnedAtAnEnd(const SVGElement& path)
{
    const auto outline = strokeOutline(path);
    if (!outline)
        return false;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (piece.straight || piece.curve == std::array<double, 8>{})
                continue;
            const std::array<double, 8>& c = piece.curve;
            const std::array<double, 8> backwards{c[6], c[7], c[4], c[5], c[2], c[3], c[0], c[1]};
            if (endTurnedWithinAHair(c) || endTurnedWithinAHair(backwards))
                return true;
        }
    return false;
}

double closingHairScale(const SVGElement& path, double strokeWidth, double miterLimit, bool turned)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return 0;
    const auto outline = strokeOutline(path);
    if (!outline)
        return 0;
    double least = 0;
    for (const Subpath& subpath : *outline) {
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        if (!subpath.closed || pieces.size() < 3)
            continue;
        // The closing segment as the page reads the data: librsvg reads it in double
        // precision, where it may be longer or none at all, and drops so short a segment.
        const OutlinePiece& hair = pieces.back();
        const double hairX = subpath.pageCloseX, hairY = subpath.pageCloseY;
        const double length = std::hypot(hairX, hairY);
        if (!hair.straight || !(length > 0) || length > strokeWidth * kClosingHairShare)
            continue;
        // The page drops a segment no longer than kClosingHairPixels along either axis; turned,
        // its longer side may be its length.
        const double reach = turned ? length : std::max(std::abs(hairX), std::abs(hairY));
        // The angle between two directions leaving a join: mitred within the limit (1/sin of
        // half of it) and sharp enough to make a spike.
        const auto parts = [&](double ax, double ay, double bx, double by) {
            const double angle = angleBetween(ax, ay, bx, by);
            return angle <= 80 && 1 / std::sin(angle * kPi / 360) <= miterLimit;
        };
        const OutlinePiece& before = pieces[pieces.size() - 2];
        const OutlinePiece& first = pieces.front();
        // Either join: a spike where the hair leaves the last piece parts as one where the
        // first piece leaves the hair does.
        if (parts(-before.endX, -before.endY, hairX, hairY) || parts(-hairX, -hairY, first.startX, first.startY)) {
            // (A hair of exactly kClosingHairPixels is still dropped.)
            const double scale =
                std::max(kClosingHairStrokePixels / strokeWidth, kClosingHairPixels / reach * (1 + 1e-9));
            least = least > 0 ? std::min(least, scale) : scale;
        }
    }
    return least;
}

CurveCusps judgeCurveCusps(const SVGElement& path, double strokeWidth, bool dashed)
{
    CurveCusps out;
    const auto outline = strokeOutline(path);
    if (!outline)
        return out;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (!piece.straight && piece.length > 0 && piece.curve != std::array<double, 8>{})
                judgeCurve(piece.curve, strokeWidth, dashed, out);
    return out;
}

} // namespace norv
