/*
 * Keeps what has been painted so far as a stack of placed shapes, bottom first, and answers what
 * lies under a point or beside a line. `fill` and `stroke` flatten outlines to rings in the root's
 * units and push them in paint order; the queries find the shapes holding a point through
 * `Layer::winding`. `sideShares`, behind both public share methods, samples points on either side
 * of a stroke and tells how much of its length stands apart from the paint there. Its answers hold
 * only for the layers laid before the call, so shapes must be added in the order they are painted.
 */
#include "raster_hairline_sides.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// 4/3 tan(π/8): a quarter of an ellipse as a cubic from its ends' tangents.
constexpr double kQuarterArc = 0.5522847498;
// Points a curve is laid at, and each side's sample along it.
constexpr int kCurveSteps = 16;
constexpr int kSamplesPerCurve = 3;

using Point = std::array<double, 2>;

Point cubicAt(const std::array<double, 8>& c, double t)
{
    const double u = 1 - t;
    return {u * u * u * c[0] + 3 * u * u * t * c[2] + 3 * u * t * t * c[4] + t * t * t * c[6],
            u * u * u * c[1] + 3 * u * u * t * c[3] + 3 * u * t * t * c[5] + t * t * t * c[7]};
}

// A piece as a cubic where it is curved and tells its shape (an ellipse's quarter from its
// ends' tangents); nothing for a straight piece or an arc of path data (laid by its points).
std::optional<std::array<double, 8>> pieceCubic(const OutlinePiece& p)
{
    if (p.straight)
        return std::nullopt;
    // An all-zero array stands for no cubic given, so the tangents are tried next.
    if (p.curve != std::array<double, 8>{})
        return p.curve;
    if (p.startX == 0 && p.startY == 0)
        return std::nullopt;
    // The tangents must be as long as the ellipse's radii for the constant to fit: a quarter of
    // radius 10 from (10, 0) to (0, 10), with tangents (0, 10) and (-10, 0), gets its controls at
    // (10, 5.52) and (5.52, 10).
    return std::array<double, 8>{p.x0, p.y0, p.x0 + kQuarterArc * p.startX, p.y0 + kQuarterArc * p.startY,
                                 p.x1 - kQuarterArc * p.endX, p.y1 - kQuarterArc * p.endY, p.x1, p.y1};
}

// The widest gap in a single channel, not a sum: (255, 0, 0) against (200, 30, 0) gives 55.
int channelDistance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    int most = 0;
    for (std::size_t k = 0; k < 3; ++k)
        most = std::max(most, std::abs(a[k] - b[k]));
    return most;
}

} // namespace

// Lays the centre line through `fill`, then turns that layer into a band of half the width on
// either side. `width` is in the root's units already: `m` places the points but never scales it.
// One layer is added, or none where the outline does not place or the width is zero, negative or
// NaN.
void PaintBelow::stroke(const std::vector<Subpath>& outline, const std::array<double, 6>& m, double originX,
                        double originY, double width, const ToldPaint& told)
{
    fill(outline, m, originX, originY, std::nullopt, told);
    Layer& band = layers_.back();
    if (band.everywhere || !(width > 0)) {
        layers_.pop_back(); // (a band not placed is left out, as strokes were)
        return;
    }
    // A `band` above zero is what marks the layer as a stroke for `winding` and `colourAt`; at
    // zero it would be read as a filled shape.
    band.band = width / 2;
    // `winding` turns points outside the box away first, so the box has to hold the band's outer
    // half too.
    band.box.add(band.box.x0 - band.band, band.box.y0 - band.band);
    band.box.add(band.box.x1 + band.band, band.box.y1 + band.band);
    for (std::size_t i = 0; i < outline.size() && i < band.rings.size(); ++i)
        if (!outline[i].closed)
            band.open.push_back(i);
}

// Adds exactly one layer whatever the outline holds, so positions in the stack stay in step with
// the fills laid.
void PaintBelow::fill(const std::vector<Subpath>& outline, const std::array<double, 6>& m, double originX,
                      double originY, std::optional<std::array<int, 3>> colour, std::optional<ToldPaint> told)
{
    Layer layer;
    layer.everywhere = false;
    layer.colour = colour;
    layer.told = std::move(told);
    const auto place = [&](double x, double y) {
        return Point{m[0] * x + m[2] * y + m[4] - originX, m[1] * x + m[3] * y + m[5] - originY};
    };
    for (const Subpath& s : outline) {
        if (s.pieces.empty())
            continue;
        std::vector<Point> ring{place(s.pieces.front().x0, s.pieces.front().y0)};
        for (const OutlinePiece& p : s.pieces) {
            // The start is in the ring already and the end is pushed below, so steps 1 to 15 give
            // 16 chords. Points are taken in the outline's own units and placed afterwards, which
            // gives the same curve, as the placing is affine.
            if (const std::optional<std::array<double, 8>> c = pieceCubic(p))
                for (int i = 1; i < kCurveSteps; ++i) {
                    const Point q = cubicAt(*c, static_cast<double>(i) / kCurveSteps);
                    ring.push_back(place(q[0], q[1]));
                }
            for (const Point& q : p.arcPoints)
                ring.push_back(place(q[0], q[1]));
            ring.push_back(place(p.x1, p.y1));
        }
        for (const Point& p : ring) {
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
                // One such point gives up the whole shape, rings already built included; `stroke`
                // looks for this layer and takes it off again.
                layers_.push_back({}); // (a shape that does not place lies anywhere)
                return;
            }
            layer.box.add(p[0], p[1]);
        }
        layer.rings.push_back(std::move(ring));
    }
    layers_.push_back(std::move(layer)); // (kept in order even when it holds nothing)
}

// For a band, 1 within half the width of the centre line and 0 elsewhere; for a fill, the signed
// count of turns round the point, which may be negative. Callers test `% 2` against zero, which
// holds for -1 as for 1.
int PaintBelow::Layer::winding(double x, double y) const
{
    if (box.empty || x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1)
        return 0;
    if (band > 0) {
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const std::vector<Point>& ring = rings[r];
            const bool open = std::find(this->open.begin(), this->open.end(), r) != this->open.end();
            // An open ring leaves out the edge from its last point back to its first; a closed one
            // wraps round to it.
            for (std::size_t i = 0; i + (open ? 1 : 0) < ring.size(); ++i) {
                const Point& a = ring[i];
                const Point& b = ring[(i + 1) % ring.size()];
                const double dx = b[0] - a[0], dy = b[1] - a[1], along = dx * dx + dy * dy;
                // The nearest point is held to the chord's ends, so the band has round ends and
                // joins. Two equal points give a chord of no length, where t = 0 avoids dividing
                // by zero.
                const double t = along > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / along, 0.0, 1.0) : 0;
                if (std::hypot(x - a[0] - t * dx, y - a[1] - t * dy) <= band)
                    return 1;
            }
        }
        return 0;
    }
    int winding = 0;
    for (const std::vector<Point>& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % ring.size()];
            // Counting one end in and the other out makes a corner lying on the ray count once,
            // and keeps level edges, which would divide by zero, out of the next line. In a square
            // from 0 to 10, the point (5, 5) meets only the right edge, at cx = 10, and gets 1 or
            // -1.
            if ((a[1] <= y) != (b[1] <= y)) {
                const double cx = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                if (cx > x)
                    winding += b[1] > a[1] ? 1 : -1;
            }
        }
    return winding;
}

// The colour of the topmost fill holding the point, strokes passed over, down to the white paper.
// No colour comes back where a shape lies anywhere, the winding is even but not zero, or the fill
// has none told. `last` is true only if that fill is the topmost one in the stack.
PaintBelow::Met PaintBelow::colourAt(double x, double y) const
{
    bool last = true;
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        if (layer->band > 0)
            continue;
        if (layer->everywhere)
            return {};
        const int winding = layer->winding(x, y);
        if (winding == 0) {
            last = false;
            continue;
        }
        // (Inside by either rule, or only by the non-zero one: which is not read here.)
        if (winding % 2 == 0)
            return {};
        return {layer->colour, last};
    }
    return {std::array<int, 3>{255, 255, 255}, false};
}

// Unlike `colourAt`, this counts stroke bands and blends see-through layers. An unreadable layer
// spoils the answer only if met before an opaque one, since the walk stops there.
std::optional<ToldColour> PaintBelow::toldAt(double x, double y) const
{
    // The layers met there, top first, down to one that covers whole.
    std::vector<ToldColour> met;
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        if (layer->everywhere)
            return std::nullopt;
        const int winding = layer->winding(x, y);
        if (winding == 0)
            continue;
        if (winding % 2 == 0 || !layer->told)
            return std::nullopt;
        met.push_back(layer->told->at(x, y));
        if (met.back().alpha >= 1)
            break;
    }
    ToldColour out;
    for (auto c = met.rbegin(); c != met.rend(); ++c) {
        // Laid from the bottom up, with channels kept unmultiplied: alpha 0.5 and channel 90 over
        // alpha 0.5 and channel 0 gives alpha 0.75 and channel 45 / 0.75 = 60.
        const double alpha = c->alpha + out.alpha * (1 - c->alpha);
        for (std::size_t k = 0; k < 3; ++k)
            out.rgb[k] = alpha > 0 ? (c->alpha * c->rgb[k] + (1 - c->alpha) * out.alpha * out.rgb[k]) / alpha : 0;
        out.alpha = alpha;
    }
    return out;
}

// `from` is a position in the stack and is itself looked at; past the end the answer is false.
// Shapes that lie anywhere are passed over, as they cannot be shown to cover the point.
bool PaintBelow::opaqueAbove(std::size_t from, double x, double y) const
{
    for (std::size_t i = from; i < layers_.size(); ++i) {
        const Layer& layer = layers_[i];
        if (!layer.everywhere && layer.told && layer.winding(x, y) % 2 != 0 && layer.told->at(x, y).alpha >= 1)
            return true;
    }
    return false;
}

PaintBelow::Shares PaintBelow::curveShares(const std::vector<Subpath>& outline, const std::array<double, 6>& m,
                                           double originX, double originY, double width,
                                           const std::array<int, 3>& colour, double alpha, double least) const
{
    // Paint that cannot be read counts as the strongest contrast this alpha allows, so unknown
    // sides raise the curves' share.
    return sideShares(outline, m, originX, originY, width, colour, alpha, least, nullptr, alpha * 255);
}

std::array<double, kSideReaches> PaintBelow::diagonalShares(const std::vector<Subpath>& outline,
                                                            const std::array<double, 6>& m, double originX,
                                                            double originY, double width,
                                                            const std::array<int, 3>& colour, double alpha,
                                                            double least, bool (*diagonal)(double dx, double dy)) const
{
    // Here unread paint counts as no contrast, so a diagonal counts only where both sides are
    // known to stand apart.
    return sideShares(outline, m, originX, originY, width, colour, alpha, least, diagonal, 0).beside;
}

PaintBelow::Shares PaintBelow::sideShares(const std::vector<Subpath>& outline, const std::array<double, 6>& m,
                                          double originX, double originY, double width,
                                          const std::array<int, 3>& colour, double alpha, double least,
                                          bool (*diagonal)(double dx, double dy), double untold) const
{
    const auto place = [&](double x, double y) {
        return Point{m[0] * x + m[2] * y + m[4] - originX, m[1] * x + m[3] * y + m[5] - originY};
    };
    const auto levels = [&](const Met& side, bool lastApart) {
        // With `lastApart`, the topmost fill is taken for the stroke's own and gets the `untold`
        // level in place of its real distance.
        return side.colour && !(lastApart && side.last) ? alpha * channelDistance(colour, *side.colour) : untold;
    };
    // (Curves count by how far they stand apart; diagonals wholly from `least` on.)
    const auto part = [least, diagonal](double nearer) {
        // `least` must stay under 255 for curves. At 160, a side 195 levels apart gives 35 / 95,
        // about 0.37, and one at 160 or less gives 0.
        return diagonal ? (nearer >= least ? 1.0 : 0.0) : std::clamp((nearer - least) / (255 - least), 0.0, 1.0);
    };
    double weight = 0;
    Shares counted{};
    for (const Subpath& s : outline)
        for (const OutlinePiece& p : s.pieces) {
            if (p.straight != (diagonal != nullptr))
                continue;
            if (diagonal) {
                const Point a = place(p.x0, p.y0), b = place(p.x1, p.y1);
                // Tested once placed, since a skew or turn may make a diagonal of a piece that was
                // none, or the reverse.
                if (!diagonal(b[0] - a[0], b[1] - a[1]))
                    continue;
            }
            const std::optional<std::array<double, 8>> c = pieceCubic(p);
            for (int i = 0; i < kSamplesPerCurve; ++i) {
                const double t = (i + 0.5) / kSamplesPerCurve;
                Point at, ahead;
                if (c) {
                    const Point q = cubicAt(*c, t), a = cubicAt(*c, std::min(1.0, t + 1e-3)),
                                b = cubicAt(*c, std::max(0.0, t - 1e-3));
                    at = place(q[0], q[1]);
                    const Point pa = place(a[0], a[1]), pb = place(b[0], b[1]);
                    ahead = {pa[0] - pb[0], pa[1] - pb[1]};
                } else if (p.arcPoints.size() >= 3) {
                    // Held from 1 to size - 2 so that a neighbour exists on both sides for the
                    // direction; with 16 points the three samples fall on 2, 8 and 13.
                    const std::size_t k = std::clamp<std::size_t>(
                        static_cast<std::size_t>(t * static_cast<double>(p.arcPoints.size())), 1, p.arcPoints.size() - 2);
                    const Point& q = p.arcPoints[k];
                    at = place(q[0], q[1]);
                    const Point a = place(p.arcPoints[k + 1][0], p.arcPoints[k + 1][1]),
                                b = place(p.arcPoints[k - 1][0], p.arcPoints[k - 1][1]);
                    ahead = {a[0] - b[0], a[1] - b[1]};
                } else {
                    at = place(p.x0 + t * (p.x1 - p.x0), p.y0 + t * (p.y1 - p.y0));
                    const Point a = place(p.x1, p.y1), b = place(p.x0, p.y0);
                    ahead = {a[0] - b[0], a[1] - b[1]};
                }
                // The direction is taken between placed points, so the sides lie square to the
                // line as drawn, even under a skew. A sample with no direction is left out before
                // it adds weight.
                const double run = std::hypot(ahead[0], ahead[1]);
                if (!(run > 0) || !std::isfinite(run))
                    continue;
                weight += p.length;
                // Each side by the most it stands apart anywhere out to the reach, from just past
                // the band on.
                double left = 0, right = 0, leftApart = 0, rightApart = 0;
                for (std::size_t r = 0; r < kSideReaches; ++r) {
                    const double d = kSideReach[r] * width;
                    const double nx = -ahead[1] / run * d, ny = ahead[0] / run * d;
                    const Met l = colourAt(at[0] + nx, at[1] + ny), o = colourAt(at[0] - nx, at[1] - ny);
                    left = std::max(left, levels(l, false));
                    right = std::max(right, levels(o, false));
                    leftApart = std::max(leftApart, levels(l, true));
                    rightApart = std::max(rightApart, levels(o, true));
                    // The nearer side decides: 200 levels on one and 40 on the other count as 40.
                    // As `left` and `right` only grow with r, a further reach never has a smaller
                    // share.
                    counted.beside[r] += p.length * part(std::min(left, right));
                    counted.ownApart[r] += p.length * part(std::min(leftApart, rightApart));
                }
            }
        }
    for (std::size_t r = 0; r < kSideReaches; ++r) {
        // An outline with no piece of the kind asked for gets 1, the same as the defaults in
        // `HairlineStroke`.
        counted.beside[r] = weight > 0 ? counted.beside[r] / weight : 1;
        counted.ownApart[r] = weight > 0 ? counted.ownApart[r] / weight : 1;
    }
    return counted;
}

} // namespace norv
