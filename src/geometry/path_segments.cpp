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

// Samples per curve for its length table: enough that the chords' length is the curve's
// to far below a pixel at any size an icon is drawn.
constexpr int kSamples = 64;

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

LengthTable::LengthTable(const Segment& segment)
{
    if (!segment.cubic) {
        lengths_ = {0, std::hypot(segment.p1.x - segment.p0.x, segment.p1.y - segment.p0.y)};
        return;
    }
    lengths_.reserve(kSamples + 1);
    lengths_.push_back(0);
    Point previous = segment.p0;
    for (int i = 1; i <= kSamples; ++i) {
        const Point p = segment.at(static_cast<double>(i) / kSamples);
        lengths_.push_back(lengths_.back() + std::hypot(p.x - previous.x, p.y - previous.y));
        previous = p;
    }
}

double LengthTable::parameterAt(double length) const
{
    if (length <= 0 || lengths_.back() <= 0)
        return 0;
    if (length >= lengths_.back())
        return 1;
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), length);
    const auto i = static_cast<std::size_t>(it - lengths_.begin());
    const double before = lengths_[i - 1], after = lengths_[i];
    const double within = after > before ? (length - before) / (after - before) : 0;
    return (static_cast<double>(i - 1) + within) / static_cast<double>(lengths_.size() - 1);
}

} // namespace norv::PathSegments
