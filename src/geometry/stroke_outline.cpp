// Stroke outlines as polygons that all wind the same way.
#include "geometry/stroke_outline.h"

#include "geometry/path_segments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace norv::StrokeOutline {

namespace {

using PathSegments::Point;

struct Vertex {
    Point p;
    bool corner = true; // a join of the style; false inside a flattened curve
    // At a corner, the directions the outline arrives and leaves in (a curve's tangents,
    // which its flattened chords only approach); absent at an end of an open subpath.
    std::optional<Point> in, out;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

Point unit(Point a)
{
    const double n = std::hypot(a.x, a.y);
    return n > 0 ? Point{a.x / n, a.y / n} : Point{1, 0};
}

// The left normal of a direction.
Point normal(Point d) { return {-d.y, d.x}; }

// The direction of a segment at its start and at its end.
Point startTangent(const PathSegments::Segment& s)
{
    if (s.cubic)
        for (Point p : {s.c1, s.c2})
            if (p.x != s.p0.x || p.y != s.p0.y)
                return unit(p - s.p0);
    return unit(s.p1 - s.p0);
}

Point endTangent(const PathSegments::Segment& s)
{
    if (s.cubic)
        for (Point p : {s.c2, s.c1})
            if (p.x != s.p1.x || p.y != s.p1.y)
                return unit(s.p1 - p);
    return unit(s.p1 - s.p0);
}

// The points of a subpath with curves flattened, repeated points dropped; nullopt past
// `limit` points.
std::optional<std::vector<Vertex>> flattened(const PathSegments::Subpath& subpath, double tolerance, std::size_t limit)
{
    std::vector<Vertex> out{{subpath.start, true, {}, {}}};
    auto add = [&](Point p, bool corner) {
        if (p.x == out.back().p.x && p.y == out.back().p.y) {
            out.back().corner = out.back().corner || corner;
            return;
        }
        out.push_back({p, corner, {}, {}});
    };
    for (const auto& s : subpath.segments) {
        if (s.p0.x == s.p1.x && s.p0.y == s.p1.y && (!s.cubic || (s.c1.x == s.p0.x && s.c1.y == s.p0.y &&
                                                                   s.c2.x == s.p0.x && s.c2.y == s.p0.y)))
            continue;
        if (!out.back().out)
            out.back().out = startTangent(s);
        if (s.cubic) {
            // Enough pieces that each strays less than the tolerance from the curve.
            const double dd = std::max(std::hypot(s.p0.x - 2 * s.c1.x + s.c2.x, s.p0.y - 2 * s.c1.y + s.c2.y),
                                       std::hypot(s.c1.x - 2 * s.c2.x + s.p1.x, s.c1.y - 2 * s.c2.y + s.p1.y));
            const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * dd / tolerance))), 1, 256);
            for (int i = 1; i < n; ++i)
                add(s.at(static_cast<double>(i) / n), false);
        }
        add(s.p1, true);
        out.back().in = endTangent(s);
        if (out.size() > limit)
            return std::nullopt;
    }
    if (subpath.closed && out.size() > 1 && out.back().p.x == out.front().p.x && out.back().p.y == out.front().p.y) {
        out.front().in = out.back().in;
        out.pop_back();
    }
    return out;
}

class Builder {
public:
    Builder(const Style& style, double tolerance, std::size_t maxCommands)
        : style_(style), half_(style.width / 2), tolerance_(tolerance), max_(maxCommands)
    {
    }

    bool full() const { return out_.size() > max_; }
    std::vector<PathCommand> take() { return std::move(out_); }

    // A polygon, turned so that it winds like every other; nothing once the outline is full.
    void polygon(std::vector<Point> points)
    {
        if (full())
            return;
        double area = 0;
        for (std::size_t i = 0; i < points.size(); ++i)
            area += cross(points[i], points[(i + 1) % points.size()]);
        if (area == 0)
            return;
        if (area < 0)
            std::reverse(points.begin(), points.end());
        out_.push_back(PathCommand::moveTo(points[0].x, points[0].y));
        for (std::size_t i = 1; i < points.size(); ++i)
            out_.push_back(PathCommand::lineTo(points[i].x, points[i].y));
        out_.push_back(PathCommand::close());
    }

    void disc(Point c)
    {
        const double r = half_;
        const double step = tolerance_ < r ? 2 * std::acos(1 - tolerance_ / r) : std::numbers::pi / 4;
        const int n = std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi / step)), 8, 128);
        std::vector<Point> points;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        polygon(std::move(points));
    }

    // The stroke along a straight piece from a to b, its ends square to the given directions.
    void piece(Point a, Point da, Point b, Point db)
    {
        const Point na = normal(da) * half_, nb = normal(db) * half_;
        polygon({a + na, b + nb, b - nb, a - na});
    }

    // The join at v from direction d0 into direction d1.
    void join(Point v, Point d0, Point d1, bool corner)
    {
        const double turn = cross(d0, d1);
        const double along = dot(d0, d1);
        if (std::abs(turn) < 1e-12 && along > 0)
            return;
        LineJoin kind = corner ? style_.join : LineJoin::round;
        // Inside a flattened curve a bend this small is closed by a triangle well within tolerance.
        if (!corner && half_ * (1 - along) < tolerance_)
            kind = LineJoin::bevel;
        if (kind == LineJoin::round) {
            disc(v);
            return;
        }
        // The outer side is the one the path turns away from.
        const double side = turn > 0 ? -1 : 1;
        const Point a = v + normal(d0) * (half_ * side), b = v + normal(d1) * (half_ * side);
        if (kind == LineJoin::miter) {
            const double ratio = 1 / std::sqrt(std::max((1 + along) / 2, 0.0));
            if (ratio <= style_.miterLimit) {
                const Point tip = v + (normal(d0) + normal(d1)) * (half_ * side / (1 + along));
                polygon({v, a, tip, b});
                return;
            }
        }
        polygon({v, a, b});
    }

    // The cap at end point e, the stroke leaving it in direction d.
    void cap(Point e, Point d)
    {
        if (style_.cap == LineCap::round) {
            disc(e);
        } else if (style_.cap == LineCap::square) {
            const Point n = normal(d) * half_, out = d * half_;
            polygon({e + n, e + n + out, e - n + out, e - n});
        }
    }

    // A subpath of no length: round and square caps still draw.
    void point(Point p)
    {
        if (style_.cap == LineCap::round)
            disc(p);
        else if (style_.cap == LineCap::square)
            polygon({{p.x - half_, p.y - half_}, {p.x + half_, p.y - half_}, {p.x + half_, p.y + half_},
                     {p.x - half_, p.y + half_}});
    }

private:
    Style style_;
    double half_;
    double tolerance_;
    std::size_t max_;
    std::vector<PathCommand> out_;
};

} // namespace

std::optional<std::vector<PathCommand>> outline(const std::vector<PathCommand>& commands, const Style& style,
                                                double tolerance, std::size_t maxCommands)
{
    if (!(style.width > 0) || !std::isfinite(style.width))
        return std::vector<PathCommand>{};
    tolerance = std::max(tolerance, style.width * 1e-4);
    Builder b(style, tolerance, maxCommands);
    for (const auto& subpath : PathSegments::subpaths(commands)) {
        if (!subpath.drawn)
            continue;
        // Each point gives at least one polygon of several commands: past the limit in
        // points, the outline is past it in commands.
        const auto flat = flattened(subpath, tolerance, maxCommands);
        if (!flat)
            return std::nullopt;
        const std::vector<Vertex>& v = *flat;
        if (v.size() == 1) {
            b.point(v[0].p);
            continue;
        }
        const std::size_t n = v.size();
        const std::size_t pieces = subpath.closed ? n : n - 1;
        // Chords inside a curve; the tangents of the outline where it has them.
        auto chord = [&](std::size_t from) { return unit(v[(from + 1) % n].p - v[from].p); };
        auto leaving = [&](std::size_t i) { return v[i].out.value_or(chord(i)); };
        auto arriving = [&](std::size_t i) { return v[i].in.value_or(chord((i + n - 1) % n)); };
        for (std::size_t i = 0; i < pieces && !b.full(); ++i) {
            const std::size_t j = (i + 1) % n;
            b.piece(v[i].p, v[i].corner ? leaving(i) : chord(i), v[j].p, v[j].corner ? arriving(j) : chord(i));
        }
        for (std::size_t i = subpath.closed ? 0 : 1; i < (subpath.closed ? n : n - 1) && !b.full(); ++i)
            b.join(v[i].p, v[i].corner ? arriving(i) : chord((i + n - 1) % n),
                   v[i].corner ? leaving(i) : chord(i), v[i].corner);
        if (!subpath.closed) {
            b.cap(v[0].p, leaving(0) * -1);
            b.cap(v[n - 1].p, arriving(n - 1));
        }
        if (b.full())
            return std::nullopt;
    }
    return b.take();
}

} // namespace norv::StrokeOutline
