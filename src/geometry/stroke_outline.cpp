// Stroke outlines as one contour round each open subpath, one along each side of a closed one.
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

// The angle an arc of `radius` may turn by between two points for its chord to stray from it
// by no more than the tolerance; at most an eighth of a turn.
double arcStep(double tolerance, double radius)
{
    const double quarter = std::numbers::pi / 4;
    return tolerance < radius ? std::min(2 * std::acos(1 - tolerance / radius), quarter) : quarter;
}

// How far a curve's control points stray from its chord: more than the curve itself does.
double flatness(const PathSegments::Segment& s)
{
    const Point chord = s.p1 - s.p0;
    const double length = std::hypot(chord.x, chord.y);
    double worst = 0;
    for (Point c : {s.c1, s.c2}) {
        const Point d = c - s.p0;
        worst = std::max(worst, length > 0 ? std::abs(cross(chord, d)) / length : std::hypot(d.x, d.y));
    }
    return worst;
}

// How far a curve's direction turns at most: the turns of its control polygon, summed.
double turning(const PathSegments::Segment& s)
{
    double total = 0;
    std::optional<Point> previous;
    for (Point leg : {s.c1 - s.p0, s.c2 - s.c1, s.p1 - s.c2}) {
        if (leg.x == 0 && leg.y == 0)
            continue;
        if (previous)
            total += std::abs(std::atan2(cross(*previous, leg), dot(*previous, leg)));
        previous = leg;
    }
    return total;
}

// The points of a subpath with curves flattened, repeated points dropped; nullopt past
// `limit` points. A curve is halved until each piece strays from it by less than the
// tolerance and turns by less than `maxTurn`, so the stroke's offsets, `maxTurn` being the
// bend whose offset strays by the tolerance, follow it as closely on its outer side.
std::optional<std::vector<Vertex>> flattened(const PathSegments::Subpath& subpath, double tolerance, double maxTurn,
                                             std::size_t limit)
{
    // Points this close are one: a piece shorter has no direction to join by (a rounding
    // error left by relative steps back to the start would otherwise turn the stroke's
    // corner toward any side), and a renderer passes over it.
    const double apart = tolerance * 1e-3;
    const auto same = [&](Point a, Point b) { return std::abs(a.x - b.x) <= apart && std::abs(a.y - b.y) <= apart; };
    std::vector<Vertex> out{{subpath.start, true, {}, {}}};
    auto add = [&](Point p, bool corner) {
        if (same(p, out.back().p)) {
            out.back().corner = out.back().corner || corner;
            return;
        }
        out.push_back({p, corner, {}, {}});
    };
    for (const auto& s : subpath.segments) {
        if (same(s.p0, s.p1) && (!s.cubic || (same(s.c1, s.p0) && same(s.c2, s.p0))))
            continue;
        if (!out.back().out)
            out.back().out = startTangent(s);
        if (s.cubic) {
            // Depth first, so the pieces come in order; 2^10 pieces at most.
            std::vector<std::pair<PathSegments::Segment, int>> pending{{s, 0}};
            while (!pending.empty()) {
                const auto [piece, depth] = pending.back();
                pending.pop_back();
                if (depth >= 10 || (flatness(piece) <= tolerance && turning(piece) <= maxTurn)) {
                    if (!pending.empty())
                        add(piece.p1, false);
                    if (out.size() > limit)
                        return std::nullopt;
                    continue;
                }
                pending.push_back({piece.part(0.5, 1), depth + 1});
                pending.push_back({piece.part(0, 0.5), depth + 1});
            }
        }
        add(s.p1, true);
        out.back().in = endTangent(s);
        if (out.size() > limit)
            return std::nullopt;
    }
    if (subpath.closed && out.size() > 1 && same(out.back().p, out.front().p)) {
        out.front().in = out.back().in;
        out.pop_back();
    }
    return out;
}

// The outline is traced as the boundary of the area a segment across the stroke sweeps on
// its way: along each piece, turning at each vertex. On the side a vertex turns away from,
// the segment's end draws the join; on the side it turns toward, the segment draws itself
// in to the vertex and out again, sweeping nothing (or, where the two pieces' sides cross
// well inside both, the side takes the crossing). So every part of the area is swept the
// same way round, however the stroke folds over itself, and the non-zero fill gives the
// whole area; no two of its edges run along each other, so antialiasing leaves no seam.
class Builder {
public:
    Builder(const Style& style, double tolerance, std::size_t maxCommands)
        : style_(style), half_(style.width / 2), tolerance_(tolerance), max_(maxCommands)
    {
    }

    bool full() const { return out_.size() > max_; }
    std::vector<PathCommand> take() { return std::move(out_); }

    // The stroke of a subpath's vertices (at least two): `dir[i]` is the direction of the
    // piece from vertex i to the next. It starts at the first vertex's tangent, where a
    // closed subpath's last join ends.
    void subpath(const std::vector<Vertex>& v, bool closed)
    {
        const std::size_t n = v.size();
        const std::size_t pieces = closed ? n : n - 1;
        std::vector<Point> dir(pieces);
        std::vector<double> length(pieces);
        for (std::size_t i = 0; i < pieces; ++i) {
            const Point d = v[(i + 1) % n].p - v[i].p;
            dir[i] = unit(d);
            length[i] = std::hypot(d.x, d.y);
        }
        Sides sides;
        const Point first = v[0].out.value_or(dir[0]);
        sides.to(v[0].p, normal(first) * half_);
        turn(sides, v[0].p, first, dir[0], std::nullopt, Inner::fromTangent(v[1].p));
        for (std::size_t i = 0; i < pieces && !full(); ++i) {
            const std::size_t j = (i + 1) % n;
            sides.to(v[j].p, normal(dir[i]) * half_);
            if (j == n - 1 && !closed)
                break;
            const Inner between = Inner::between(length[i], length[j], j == 0);
            if (!v[j].corner) {
                turn(sides, v[j].p, dir[i], dir[j], std::nullopt, between);
                continue;
            }
            // A corner turns from the arriving curve's tangent to the leaving one's by the
            // style; the chords it was flattened into meet those tangents as a curve does.
            const Point in = v[j].in.value_or(dir[i]), out = v[j].out.value_or(dir[j]);
            turn(sides, v[j].p, dir[i], in, std::nullopt, Inner::toTangent());
            turn(sides, v[j].p, in, out, style_.join, between);
            if (j != 0)
                turn(sides, v[j].p, out, dir[j], std::nullopt, Inner::fromTangent(v[(j + 1) % n].p));
        }
        if (closed) {
            contour(sides.left);
            std::reverse(sides.right.begin(), sides.right.end());
            contour(sides.right);
            return;
        }
        const Point last = v[n - 1].in.value_or(dir[pieces - 1]);
        turn(sides, v[n - 1].p, dir[pieces - 1], last, std::nullopt, Inner::toTangent());
        std::vector<Point> points = std::move(sides.left);
        cap(points, v[n - 1].p, last);
        points.insert(points.end(), sides.right.rbegin(), sides.right.rend());
        cap(points, v[0].p, first * -1);
        contour(points);
    }

    // A subpath of no length: round and square caps still draw, square ones square to the x axis.
    void point(Point p)
    {
        if (style_.cap == LineCap::butt)
            return;
        const Point d{1, 0};
        std::vector<Point> points{p + normal(d) * half_};
        cap(points, p, d);
        points.push_back(p - normal(d) * half_);
        cap(points, p, d * -1);
        contour(points);
    }

private:
    // The two sides of the stroke traced so far: its left (the normal's side) and its right.
    struct Sides {
        std::vector<Point> left, right;
        // To the segment across the stroke at p whose left end is `offset` from p.
        void to(Point p, Point offset)
        {
            left.push_back(p + offset);
            right.push_back(p - offset);
        }
    };

    // How the side a turn bends toward goes: in to the vertex and out again, unless it can
    // take a shorter way that keeps the area whole.
    struct Inner {
        enum class Kind { pivot, between, fromTangent, toTangent } kind = Kind::pivot;
        double before = 0, after = 0; // between: the lengths of the pieces either side
        bool closing = false;         // between: the turn closes a subpath at its start
        Point next;                   // fromTangent: the vertex the leaving chord runs to

        // Between two pieces: where their sides cross, when that is well inside both.
        static Inner between(double before, double after, bool closing)
        {
            return {Kind::between, before, after, closing, {}};
        }
        // From a curve's end tangent to its first chord, or from its last chord to the
        // tangent: the chord's end would stick out past the tangent's square end, so the
        // piece runs from (or to) the tangent's end instead.
        static Inner fromTangent(Point next) { return {Kind::fromTangent, 0, 0, false, next}; }
        static Inner toTangent() { return {Kind::toTangent, 0, 0, false, {}}; }
    };

    // The segment across the stroke at v turns from direction d0 to d1: the join of `kind`
    // on the outer side (nullopt: inside a curve, round or, for a bend this small, a
    // straight line well within tolerance); on the inner side, as `how` says.
    void turn(Sides& sides, Point v, Point d0, Point d1, std::optional<LineJoin> kind, const Inner& how)
    {
        const double cosine = dot(d0, d1);
        double angle = std::atan2(cross(d0, d1), cosine);
        if (angle == 0 && cosine > 0)
            return;
        // A turn right round goes by the left side: either would do, one must be chosen.
        if (std::abs(angle) == std::numbers::pi)
            angle = -std::numbers::pi;
        const bool leftOuter = angle < 0;
        std::vector<Point>& outer = leftOuter ? sides.left : sides.right;
        std::vector<Point>& inner = leftOuter ? sides.right : sides.left;
        const double side = leftOuter ? 1 : -1;
        const Point from = normal(d0) * (half_ * side), to = normal(d1) * (half_ * side);
        const LineJoin join = kind ? *kind : half_ * (1 - cosine) < tolerance_ ? LineJoin::bevel : LineJoin::round;
        if (join == LineJoin::round) {
            arc(outer, v, from, angle);
        } else if (join == LineJoin::miter && 1 / std::sqrt(std::max((1 + cosine) / 2, 0.0)) <= style_.miterLimit) {
            outer.push_back(v + (normal(d0) + normal(d1)) * (half_ * side / (1 + cosine)));
        }
        outer.push_back(v + to);
        // A piece cut so still runs forward, and turns by little, unless the stroke is wide
        // enough to fold over the curve there.
        const auto forward = [&](Point a, Point b) {
            return std::abs(angle) <= std::numbers::pi / 4 && dot(b - a, d0) > 0 && dot(b - a, d1) > 0;
        };
        switch (how.kind) {
        case Inner::Kind::pivot: break;
        case Inner::Kind::between: {
            // The sides cross this far from the vertex along each piece; taking half of each
            // piece at most leaves the other half to the turn at its other end.
            const double reach = half_ * std::tan(std::abs(angle) / 2);
            if (reach <= std::min(how.before, how.after) / 2) {
                const Point crossing = v - (normal(d0) + normal(d1)) * (half_ * side / (1 + cosine));
                inner.back() = crossing;
                if (how.closing)
                    inner.front() = crossing;
                return;
            }
            break;
        }
        case Inner::Kind::fromTangent:
            if (forward(inner.back(), how.next - to))
                return;
            break;
        case Inner::Kind::toTangent:
            if (inner.size() >= 2 && forward(inner[inner.size() - 2], v - to)) {
                inner.back() = v - to;
                return;
            }
            break;
        }
        inner.push_back(v);
        inner.push_back(v - to);
    }

    // The points strictly between `from` (an offset from c) and it turned by `angle` round c.
    void arc(std::vector<Point>& points, Point c, Point from, double angle) const
    {
        const double steps = std::ceil(std::abs(angle) / arcStep(tolerance_, half_));
        const int n = steps > 1 ? static_cast<int>(std::min(steps, 64.0)) : 1;
        for (int k = 1; k < n; ++k) {
            const double a = angle * k / n, cs = std::cos(a), sn = std::sin(a);
            points.push_back(c + Point{from.x * cs - from.y * sn, from.x * sn + from.y * cs});
        }
    }

    // The cap at end point e of a stroke arriving in direction d: from its left end round
    // to its right end, both ends already in (or about to be put in) `points`.
    void cap(std::vector<Point>& points, Point e, Point d) const
    {
        if (style_.cap == LineCap::round) {
            arc(points, e, normal(d) * half_, -std::numbers::pi);
        } else if (style_.cap == LineCap::square) {
            points.push_back(e + (normal(d) + d) * half_);
            points.push_back(e + (d - normal(d)) * half_);
        }
    }

    // A closed contour through the points, repeated points dropped; nothing once full. Taken
    // backwards: the sides run round a stroke anticlockwise on a y-down screen, and shapes
    // there run clockwise.
    void contour(const std::vector<Point>& points)
    {
        if (full())
            return;
        std::vector<Point> kept;
        kept.reserve(points.size());
        for (auto p = points.rbegin(); p != points.rend(); ++p)
            if (kept.empty() || p->x != kept.back().x || p->y != kept.back().y)
                kept.push_back(*p);
        while (kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y)
            kept.pop_back();
        // A point on the way straight on from the one before to the one after (a miter's
        // tip on a square's side) says nothing.
        std::vector<Point> corners;
        corners.reserve(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const Point before = corners.empty() ? kept.back() : corners.back();
            const Point a = kept[i] - before, b = kept[(i + 1) % kept.size()] - kept[i];
            if (cross(a, b) != 0 || dot(a, b) <= 0)
                corners.push_back(kept[i]);
        }
        if (corners.size() < 3)
            return;
        out_.push_back(PathCommand::moveTo(corners[0].x, corners[0].y));
        for (std::size_t i = 1; i < corners.size(); ++i)
            out_.push_back(PathCommand::lineTo(corners[i].x, corners[i].y));
        out_.push_back(PathCommand::close());
    }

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
    const double maxTurn = arcStep(tolerance, style.width / 2);
    Builder b(style, tolerance, maxCommands);
    for (const auto& subpath : PathSegments::subpaths(commands)) {
        if (!subpath.drawn)
            continue;
        // Each point gives at least one command: past the limit in points, the outline is
        // past it in commands.
        const auto flat = flattened(subpath, tolerance, maxTurn, maxCommands);
        if (!flat)
            return std::nullopt;
        if (flat->size() == 1)
            b.point(flat->front().p);
        else
            b.subpath(*flat, subpath.closed);
        if (b.full())
            return std::nullopt;
    }
    auto out = b.take();
    // Numbers near the largest a double holds overflow on the way: no outline to give.
    for (const PathCommand& c : out)
        if (!std::all_of(c.v.begin(), c.v.end(), [](double v) { return std::isfinite(v); }))
            return std::nullopt;
    return out;
}

} // namespace norv::StrokeOutline
