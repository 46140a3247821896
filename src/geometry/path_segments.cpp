// Subpaths of straight and cubic segments, with arc length lookups.
#include "geometry/path_segments.h"

#include <algorithm>
#include <cmath>

namespace norv::PathSegments {

namespace {

Point lerp(Point a, Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool same(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}

// How fast a cubic curve moves at parameter t.
double speed(const Segment& s, double t)
{
    const double u = 1 - t;
    const double x = 3 * (u * u * (s.c1.x - s.p0.x) + 2 * t * u * (s.c2.x - s.c1.x) + t * t * (s.p1.x - s.c2.x));
    const double y = 3 * (u * u * (s.c1.y - s.p0.y) + 2 * t * u * (s.c2.y - s.c1.y) + t * t * (s.p1.y - s.c2.y));
    return std::hypot(x, y);
}

// The curve's length between parameters a and b by five-point Gauss-Legendre quadrature:
// exact for a speed that is a polynomial of degree nine, so for any smooth stretch of a
// curve short enough.
double gaussLength(const Segment& s, double a, double b)
{
    static const double root = std::sqrt(10.0 / 7);
    static const double nodes[5] = {0, std::sqrt(5 - 2 * root) / 3, -std::sqrt(5 - 2 * root) / 3,
                                    std::sqrt(5 + 2 * root) / 3, -std::sqrt(5 + 2 * root) / 3};
    static const double weights[5] = {128.0 / 225, (322 + 13 * std::sqrt(70.0)) / 900,
                                      (322 + 13 * std::sqrt(70.0)) / 900, (322 - 13 * std::sqrt(70.0)) / 900,
                                      (322 - 13 * std::sqrt(70.0)) / 900};
    const double half = (b - a) / 2, mid = (a + b) / 2;
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += weights[i] * speed(s, mid + half * nodes[i]);
    return sum * half;
}

// Where the quadrature of a piece and of its two halves agree to this share of the curve's
// size, the piece is taken as measured.
constexpr double kLengthPrecision = 1e-9;
// Pieces a curve is measured in at least (a loop or a cusp could hide between fewer), and
// how often each is halved at most: a bend within a sixteen-thousandth of the parameter is
// left to the quadrature.
constexpr int kFirstPieces = 8;
constexpr int kMaxDepth = 11;

} // namespace

Point Segment::at(double t) const
{
    if (!cubic)
        return lerp(p0, p1, t);
    const Point a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p1, t);
    const Point d = lerp(a, b, t), e = lerp(b, c, t);
    return lerp(d, e, t);
}

Segment Segment::part(double t0, double t1) const
{
    if (!cubic)
        return {false, at(t0), {}, {}, at(t1)};
    // De Casteljau: keep the part before t1, then the part of that after t0 / t1.
    const Point a = lerp(p0, c1, t1), b = lerp(c1, c2, t1), c = lerp(c2, p1, t1);
    const Point d = lerp(a, b, t1), e = lerp(b, c, t1), end = lerp(d, e, t1);
    Segment head{true, p0, a, d, end};
    if (t1 <= 0 || t0 <= 0)
        return head;
    const double s = std::clamp(t0 / t1, 0.0, 1.0);
    const Point f = lerp(head.p0, head.c1, s), g = lerp(head.c1, head.c2, s), h = lerp(head.c2, head.p1, s);
    const Point i = lerp(f, g, s), j = lerp(g, h, s), start = lerp(i, j, s);
    return {true, start, j, h, head.p1};
}

std::vector<Subpath> subpaths(const std::vector<PathCommand>& commands)
{
    std::vector<Subpath> out;
    Point current;
    auto open = [&]() -> Subpath& {
        if (out.empty() || out.back().closed)
            out.push_back({current, {}, false, false});
        return out.back();
    };
    for (const PathCommand& c : commands) {
        const auto& v = c.v;
        switch (c.kind) {
        case PathCommand::Kind::moveTo:
            current = {v[0], v[1]};
            out.push_back({current, {}, false, false});
            break;
        case PathCommand::Kind::lineTo: {
            Subpath& s = open();
            s.segments.push_back({false, current, {}, {}, {v[0], v[1]}});
            s.drawn = true;
            current = {v[0], v[1]};
            break;
        }
        case PathCommand::Kind::curveTo: {
            Subpath& s = open();
            s.segments.push_back({true, current, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
            s.drawn = true;
            current = {v[4], v[5]};
            break;
        }
        case PathCommand::Kind::quadTo: {
            Subpath& s = open();
            const Point q{v[0], v[1]}, end{v[2], v[3]};
            s.segments.push_back({true, current, lerp(current, q, 2.0 / 3), lerp(end, q, 2.0 / 3), end});
            s.drawn = true;
            current = end;
            break;
        }
        case PathCommand::Kind::close: {
            Subpath& s = open();
            if (!same(current, s.start))
                s.segments.push_back({false, current, {}, {}, s.start});
            s.closed = s.drawn = true;
            current = s.start;
            break;
        }
        }
    }
    return out;
}

LengthTable::LengthTable(const Segment& segment) : segment_(segment)
{
    parameters_ = {0};
    lengths_ = {0};
    if (!segment.cubic) {
        parameters_.push_back(1);
        lengths_.push_back(std::hypot(segment.p1.x - segment.p0.x, segment.p1.y - segment.p0.y));
        return;
    }
    scale_ = std::hypot(segment.c1.x - segment.p0.x, segment.c1.y - segment.p0.y) +
             std::hypot(segment.c2.x - segment.c1.x, segment.c2.y - segment.c1.y) +
             std::hypot(segment.p1.x - segment.c2.x, segment.p1.y - segment.c2.y);
    // Each first piece halved until its quadrature holds, depth first so the pieces come in order.
    for (int k = 0; k < kFirstPieces; ++k) {
        struct Piece {
            double a, b, length;
            int depth;
        };
        const double a0 = static_cast<double>(k) / kFirstPieces, b0 = static_cast<double>(k + 1) / kFirstPieces;
        std::vector<Piece> pending{{a0, b0, gaussLength(segment, a0, b0), 0}};
        while (!pending.empty()) {
            const Piece piece = pending.back();
            pending.pop_back();
            const double m = (piece.a + piece.b) / 2;
            const double left = gaussLength(segment, piece.a, m), right = gaussLength(segment, m, piece.b);
            if (piece.depth >= kMaxDepth || std::abs(left + right - piece.length) <= kLengthPrecision * scale_) {
                parameters_.push_back(m);
                lengths_.push_back(lengths_.back() + left);
                parameters_.push_back(piece.b);
                lengths_.push_back(lengths_.back() + right);
                continue;
            }
            pending.push_back({m, piece.b, right, piece.depth + 1});
            pending.push_back({piece.a, m, left, piece.depth + 1});
        }
    }
}

double LengthTable::parameterAt(double length) const
{
    if (!(length > 0) || !(lengths_.back() > 0))
        return 0;
    if (length >= lengths_.back())
        return 1;
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), length);
    const auto i = std::min(static_cast<std::size_t>(it - lengths_.begin()), lengths_.size() - 1) - 1;
    const double a = parameters_[i], b = parameters_[i + 1];
    const double target = length - lengths_[i], span = lengths_[i + 1] - lengths_[i];
    if (!segment_.cubic || span <= 0)
        return span > 0 ? a + (b - a) * target / span : a;
    // Newton steps on the piece's length from its start, kept inside a shrinking bracket.
    double lo = a, hi = b, t = a + (b - a) * target / span;
    for (int step = 0; step < 60; ++step) {
        const double error = gaussLength(segment_, a, t) - target;
        if (std::abs(error) <= kLengthPrecision * scale_)
            break;
        (error > 0 ? hi : lo) = t;
        const double v = speed(segment_, t);
        const double newton = v > 0 ? t - error / v : lo;
        t = newton > lo && newton < hi ? newton : (lo + hi) / 2;
    }
    return t;
}

} // namespace norv::PathSegments
