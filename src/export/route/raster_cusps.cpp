#include "export/route/raster_cusps.h"

#include "export/route/raster_extent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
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

// `roundStart`, `roundEnd`: the curve's start and end are capped or joined round.
void judgeCurve(const std::array<double, 8>& c, double width, bool dashed, bool roundStart, bool roundEnd,
                CurveCusps& out)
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
    // (A bit of a curve within twice its stroke's width counts too: the hunt's 1878-1638, a
    // quadratic folding back under a stroke twice its length, parts from a 10-px stroke as
    // longer ones do; counting such bits moves no real file at any size.)
    if (!(length > 0))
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
    const auto turnAround = [&](int i, double within = 0.5) {
        int before = i, after = i;
        while (before > 0 && samples[i].s - samples[before].s < width * within)
            --before;
        while (after < kSteps && samples[after].s - samples[i].s < width * within)
            ++after;
        return angleBetween(samples[before].dx, samples[before].dy, samples[after].dx, samples[after].dy);
    };
    // (A cusp within a third of the width of an end hides under its cap or join: seen alike
    // in real icons up to 1.3 times the width at which the finds part.)
    const auto inside = [&](int i) { return samples[i].s >= width / 3 && length - samples[i].s >= width / 3; };
    const bool cusp = (stops && inside(slowest) && turnAround(slowest) >= 90) ||
                      (tightestRadius < width / 20 && inside(tightest) && turnAround(tightest) >= 90);
    // (Dashed, a curve turned right back along its own line counts though its speed falls to
    // nothing between the samples and no crossing tells the turn: found by the differential
    // hunt, a quadratic whose reflected control point turns it back.)
    const bool reversed = dashed && inside(slowest) && turnAround(slowest) >= 170;
    out.stops = out.stops || stops || cusp || reversed;
    if (cusp && width > 0) {
        const bool hairpin = std::hypot(c[6] - c[0], c[7] - c[1]) <= width * kHairpinEndsShare;
        const double scale = (hairpin ? kHairpinStrokePixels : kCuspStrokePixels) / width;
        out.partingScale = out.partingScale > 0 ? std::min(out.partingScale, scale) : scale;
    }
    // A bend that turns back again within half the width: librsvg facets its outer side.
    if (!cusp && width > 0 && tightestRadius < width / 20 && inside(tightest) &&
        turnAround(tightest, kTightBendWindowShare) >= 90) {
        // (half width × scale)² / (radius × scale) = kTightBendPixels; never before a cusp parts.
        const double scale =
            std::max(kTightBendPixels * tightestRadius / (width * width / 4), kCuspStrokePixels / width);
        out.partingScale = out.partingScale > 0 ? std::min(out.partingScale, scale) : scale;
    }
    // A curve that turns right back within a third of the width of an end (a quadratic whose
    // control point lies behind its start): the end's cap or join stands beyond the cusp, and
    // the canvas leaves a hole where the stroke folds over it that librsvg fills.
    for (const auto& [i, folds, sharp] : {std::tuple{slowest, stops, stops},
                                          std::tuple{tightest, tightestRadius < width / 20,
                                                     tightestRadius < width * kSharpCuspRadiusShare}}) {
        if (!folds || inside(i) || !(width > 0))
            continue;
        const bool round = samples[i].s < length / 2 ? roundStart : roundEnd;
        if (turnAround(i) < (sharp && !round ? kSharpCuspAtAnEndTurn : kCuspAtAnEndTurn))
            continue;
        const double scale = (round ? kCuspAtARoundEndPixels : kCuspStrokePixels) / width;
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

double angleBetween(double ax, double ay, double bx, double by)
{
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0))
        return 0;
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0)) * 180 / kPi;
}

void joinOutside(double x, double y, std::array<double, 2> from, std::array<double, 2> to, double half, bool mitred,
                 std::vector<std::array<double, 2>>& points)
{
    const double lf = std::hypot(from[0], from[1]), lt = std::hypot(to[0], to[1]);
    if (!(lf > 0) || !(lt > 0))
        return;
    const double side = from[0] * to[1] - from[1] * to[0] > 0 ? half : -half;
    // The normals to the right of each direction.
    const std::array<double, 2> a{from[1] / lf, -from[0] / lf}, b{to[1] / lt, -to[0] / lt};
    points.push_back({x + side * a[0], y + side * a[1]});
    points.push_back({x + side * b[0], y + side * b[1]});
    const double meet = 1 + a[0] * b[0] + a[1] * b[1];
    if (mitred && meet > 1e-9)
        points.push_back({x + side * (a[0] + b[0]) / meet, y + side * (a[1] + b[1]) / meet});
}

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
    double least = 0;
    for (const ClosingHair& hair : closingHairs(path, strokeWidth, miterLimit, turned))
        least = least > 0 ? std::min(least, hair.scale) : hair.scale;
    return least;
}

std::vector<ClosingHair> closingHairs(const SVGElement& path, double strokeWidth, double miterLimit, bool turned)
{
    std::vector<ClosingHair> out;
    // The closing segment as the page reads the data: librsvg reads it in double precision,
    // where it may be longer or none at all, and drops so short a segment.
    forEachPageClosingHair(path, strokeWidth, strokeWidth * kClosingHairShare, [&](const Subpath& subpath,
                                                                                  const PageClosingHair& closing) {
        const OutlinePiece& hair = subpath.pieces.back();
        const double hairX = closing.x, hairY = closing.y, length = closing.length;
        // The page drops a segment no longer than kClosingHairPixels along either axis; turned,
        // its longer side may be its length.
        const double reach = turned ? length : std::max(std::abs(hairX), std::abs(hairY));
        const OutlinePiece& before = closing.before;
        const OutlinePiece& first = closing.first;
        // The angles between the directions leaving each join: the page's two around the hair
        // and librsvg's one between its neighbours.
        const double into = angleBetween(-before.endX, -before.endY, hairX, hairY);
        const double outOf = angleBetween(-hairX, -hairY, first.startX, first.startY);
        const double direct = angleBetween(-before.endX, -before.endY, first.startX, first.startY);
        // A hair along either neighbour, or turned back along it, leaves the page the other
        // join, which is librsvg's (a hair turned back along a side in single precision, as
        // elementary's preferences-desktop has, is a known difference left with librsvg).
        const auto alongANeighbour = [](double angle) { return angle >= kStraightJoin || angle <= 180 - kStraightJoin; };
        if (alongANeighbour(into) || alongANeighbour(outOf))
            return;
        // The stroke's width in pixels from which they part. Where the neighbours meet at a
        // corner, librsvg's join there is missing from the page's (or the page's from
        // librsvg's): from a width at which that join's wedge, its mitre (tan of half the turn,
        // in squared half-widths) or its bevel (half the sine of the turn), covers some pixels.
        const double turn = (180 - direct) * kPi / 180;
        const bool mitred = 1 / std::sin(direct * kPi / 360) <= miterLimit;
        const double wedge = mitred ? std::tan(turn / 2) : std::sin(turn) / 2;
        const auto bevelled = [miterLimit](double angle) { return 1 / std::sin(angle * kPi / 360) > miterLimit; };
        const bool shallow = mitred && direct >= 180 - kClosingHairShallowTurn && bevelled(into) && bevelled(outOf);
        const double corner = !mitred && std::min(into, outOf) <= kClosingHairBackAlong ? kClosingHairBevelNotchPixels
                              : shallow                                                ? kClosingHairShallowCornerPixels
                                                                                       : kClosingHairCornerPixels;
        double strokePixels = wedge > 0 ? corner / std::sqrt(wedge) : 0;
        // Where a join at the hair spikes (80° or less, mitred within the limit: 1/sin of half
        // the angle), sooner the sharper it is.
        for (const double angle : {into, outOf}) {
            const double ratio = 1 / std::sin(angle * kPi / 360);
            if (angle > 80 || ratio > miterLimit)
                continue;
            const double spike =
                (direct >= kStraightJoin ? kClosingHairSpikePixels : kClosingHairCornerSpikePixels) / ratio;
            strokePixels = strokePixels > 0 ? std::min(strokePixels, spike) : spike;
        }
        if (!(strokePixels > 0))
            return;
        // (A hair of exactly kClosingHairPixels is still dropped.)
        const double scale = std::max(strokePixels / strokeWidth, kClosingHairPixels / reach * (1 + 1e-9));
        // At a corner, cairo keeps a hair it can place (as read in double precision) and joins
        // it as the page does.
        if (direct < kStraightJoin && hair.length * scale >= kClosingHairKeptPixels)
            return;
        ClosingHair found{scale, {{hair.x1, hair.y1}}};
        const std::array<double, 2> arriving{before.endX, before.endY}, along{hairX, hairY},
            leaving{first.startX, first.startY};
        for (const auto& [from, to, angle] : {std::tuple{arriving, along, into}, std::tuple{along, leaving, outOf},
                                              std::tuple{arriving, leaving, direct}})
            joinOutside(hair.x1, hair.y1, from, to, strokeWidth / 2, 1 / std::sin(angle * kPi / 360) <= miterLimit,
                        found.joins);
        out.push_back(std::move(found));
    });
    return out;
}

CurveCusps judgeCurveCusps(const SVGElement& path, double strokeWidth, bool dashed, bool roundCaps, bool roundJoins)
{
    CurveCusps out;
    const auto outline = strokeOutline(path);
    if (!outline)
        return out;
    for (const Subpath& subpath : *outline)
        for (std::size_t k = 0; k < subpath.pieces.size(); ++k) {
            const OutlinePiece& piece = subpath.pieces[k];
            // (An open subpath's ends are capped, any other end joined.)
            const bool roundStart = k == 0 && !subpath.closed ? roundCaps : roundJoins;
            const bool roundEnd = k + 1 == subpath.pieces.size() && !subpath.closed ? roundCaps : roundJoins;
            if (!piece.straight && piece.length > 0 && piece.curve != std::array<double, 8>{})
                judgeCurve(piece.curve, strokeWidth, dashed, roundStart, roundEnd, out);
        }
    return out;
}

} // namespace norv
