#include "path_rounding.h"

#include "document/passes/cleanup_numeric_values.h"
#include "document/svg_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace norv {

bool isShortestNumber(std::string_view t, int precision)
{
    std::size_t i = 0;
    if (!t.empty() && t[0] == '-')
        ++i;
    std::size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    std::size_t intDigits = i - intStart;
    std::size_t fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        std::size_t fracStart = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0 || t[i - 1] == '0' || fracDigits > static_cast<std::size_t>(precision))
            return false;
    }
    if (i != t.size() || intDigits + fracDigits == 0 || intDigits + fracDigits > 15)
        return false;
    if (intDigits > 0 && t[intStart] == '0') // "0" alone is fine, "-0", "00", "0.5" are not
        return intDigits == 1 && fracDigits == 0 && intStart == 0;
    return true;
}


namespace {

constexpr int kMaxDecimals = 8;

constexpr double kPi = 3.14159265358979323846;

struct Num {
    std::size_t begin = 0, end = 0; // span in the source text
    double value = 0;
    bool flag = false;
};

struct Seg {
    char cmd = 0;           // the command this segment runs (implicit repeats included)
    std::size_t first = 0;  // index of its first number
};

int argCount(char upper)
{
    switch (upper) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
    }
}

bool isPathSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Scans an SVG number at s[i]; returns its end or i when there is none.
std::size_t scanNumber(std::string_view s, std::size_t i)
{
    std::size_t q = i;
    if (q < s.size() && (s[q] == '+' || s[q] == '-'))
        ++q;
    bool digits = false;
    while (q < s.size() && isDigit(s[q]))
        ++q, digits = true;
    if (q < s.size() && s[q] == '.') {
        ++q;
        while (q < s.size() && isDigit(s[q]))
            ++q, digits = true;
    }
    if (!digits)
        return i;
    if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        std::size_t e = q + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        if (e < s.size() && isDigit(s[e])) {
            while (e < s.size() && isDigit(s[e]))
                ++e;
            q = e;
        }
    }
    return q;
}

// The path's complete segments up to the first syntax error (renderers draw no further).
struct Parsed {
    std::vector<Num> nums;
    std::vector<Seg> segs;
};

Parsed parsePath(std::string_view s)
{
    Parsed p;
    std::size_t i = 0;
    char cmd = 0;
    auto skipSpace = [&](bool comma) {
        while (i < s.size() && (isPathSpace(s[i]) || (comma && s[i] == ',')))
            ++i;
    };
    while (true) {
        skipSpace(false);
        if (i >= s.size())
            break;
        char c = s[i];
        char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        bool isCommand = argCount(upper) > 0 || upper == 'Z';
        if (isCommand) {
            if (p.segs.empty() && upper != 'M')
                return p;
            cmd = c;
            ++i;
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
            return p; // numbers with no command to take them
        }
        if (cmd == 'Z' || cmd == 'z') {
            p.segs.push_back({cmd, p.nums.size()});
            continue;
        }
        const char up = static_cast<char>(cmd >= 'a' && cmd <= 'z' ? cmd - 32 : cmd);
        const int n = argCount(up);
        Seg seg{cmd, p.nums.size()};
        for (int k = 0; k < n; ++k) {
            skipSpace(k > 0);
            if (i >= s.size())
                goto incomplete;
            if (up == 'A' && (k == 3 || k == 4)) {
                if (s[i] != '0' && s[i] != '1')
                    goto incomplete;
                p.nums.push_back({i, i + 1, static_cast<double>(s[i] - '0'), true});
                ++i;
                continue;
            }
            {
                std::size_t end = scanNumber(s, i);
                if (end == i)
                    goto incomplete;
                std::optional<double> v = parseCNumber(s.substr(i, end - i));
                if (!v || !std::isfinite(*v))
                    goto incomplete;
                p.nums.push_back({i, end, *v, false});
                i = end;
            }
        }
        p.segs.push_back(seg);
        // After a moveto, further pairs are linetos.
        if (cmd == 'M')
            cmd = 'L';
        else if (cmd == 'm')
            cmd = 'l';
        skipSpace(true);
        continue;
    incomplete:
        p.nums.resize(seg.first);
        return p;
    }
    return p;
}

struct Point {
    double x = 0, y = 0;
};

double roundTo(double v, int decimals)
{
    static constexpr double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    double scale = powers[std::clamp(decimals, 0, kMaxDecimals)];
    double r = std::round(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

// Three points along an elliptical arc (a quarter, half and three quarters of its sweep),
// following the endpoint-to-centre conversion renderers use, radii scaled up when too
// small for the chord, and the directions at its ends.
struct ArcShape {
    std::array<Point, 3> samples;
    double startAngle = 0, endAngle = 0; // directions of travel at the two ends, in radians
};

ArcShape arcShape(Point p0, double rx, double ry, double phiDeg, bool large, bool sweep, Point p1)
{
    ArcShape shape;
    std::array<Point, 3>& out = shape.samples;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        for (int k = 0; k < 3; ++k) {
            double t = (k + 1) / 4.0;
            out[k] = {p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
        }
        shape.startAngle = shape.endAngle = std::atan2(p1.y - p0.y, p1.x - p0.x);
        return shape;
    }
    const double phi = phiDeg * kPi / 180;
    const double c = std::cos(phi), s = std::sin(phi);
    const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num) / den) : 0;
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = c * cxp - s * cyp + (p0.x + p1.x) / 2, cy = s * cxp + c * cyp + (p0.y + p1.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    const double theta1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double dtheta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    if (!sweep && dtheta > 0)
        dtheta -= 2 * kPi;
    else if (sweep && dtheta < 0)
        dtheta += 2 * kPi;
    for (int k = 0; k < 3; ++k) {
        double t = theta1 + dtheta * (k + 1) / 4.0;
        out[k] = {cx + rx * c * std::cos(t) - ry * s * std::sin(t), cy + rx * s * std::cos(t) + ry * c * std::sin(t)};
    }
    auto direction = [&](double t) {
        const double sign = dtheta < 0 ? -1 : 1;
        return std::atan2(sign * (-rx * s * std::sin(t) + ry * c * std::cos(t)),
                          sign * (-rx * c * std::sin(t) - ry * s * std::cos(t)));
    };
    shape.startAngle = direction(theta1);
    shape.endAngle = direction(theta1 + dtheta);
    return shape;
}

// Decimals that keep the direction of a segment of length `length` to about a degree
// when both its ends are rounded.
int decimalsForDirection(double length)
{
    if (!(length > 0))
        return 0;
    return static_cast<int>(std::ceil(std::log10(71.0 / length) - 1e-9));
}

} // namespace

bool pathDataIsRounded(std::string_view d, int precision)
{
    // One pass over the text, judging each number as scanNumber would cut it and
    // isShortestNumber would judge it; this runs on every path of every optimized file.
    const std::ptrdiff_t most = std::clamp(precision, 0, kMaxDecimals);
    const char* p = d.data();
    const char* const end = p + d.size();
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    while (p < end) {
        const char c = *p;
        const char* q = c == '+' || c == '-' ? p + 1 : p;
        const char* const intStart = q;
        while (q < end && digit(*q))
            ++q;
        const std::ptrdiff_t intDigits = q - intStart;
        std::ptrdiff_t fracDigits = 0;
        const bool point = q < end && *q == '.';
        if (point) {
            const char* const fracStart = ++q;
            while (q < end && digit(*q))
                ++q;
            fracDigits = q - fracStart;
        }
        if (intDigits + fracDigits == 0) { // no number starts here
            ++p;
            continue;
        }
        if (c == '+')
            return false;
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e < end && (*e == '+' || *e == '-'))
                ++e;
            if (e < end && digit(*e))
                return false; // an exponent
        }
        if (point && (fracDigits == 0 || q[-1] == '0' || fracDigits > most))
            return false;
        if (intDigits + fracDigits > 15)
            return false;
        if (intDigits > 0 && *intStart == '0' && (intDigits > 1 || fracDigits > 0 || c == '-'))
            return false; // "0" alone is fine, "-0", "00", "0.5" are not
        p = q;
    }
    return true;
}

std::string roundPathData(std::string_view d, int precision)
{
    precision = std::clamp(precision, 0, kMaxDecimals);
    // Numbers already at most `precision` decimals long round to themselves, and so does
    // every point they reach: the text stays as it is. Most paths of a clean document are.
    if (pathDataIsRounded(d, precision))
        return std::string(d);
    const Parsed parsed = parsePath(d);
    const std::vector<Num>& nums = parsed.nums;
    const std::vector<Seg>& segs = parsed.segs;

    // Points of the path in absolute source coordinates. Each segment's end point is a
    // slot; control points are slots too. A closepath's end is its subpath's start.
    struct SegSlots {
        int start = -1;         // current point before the segment
        int points[3] = {-1, -1, -1}; // in argument order (controls, then end)
        int count = 0;
    };
    std::vector<Point> src;
    // The slot whose rounding gives each coordinate of a slot: its own, except the
    // coordinate "H" or "V" carries over from the current point without writing it.
    std::vector<int> xFrom, yFrom;
    std::vector<SegSlots> segSlots(segs.size());
    {
        int current = -1, subpathStart = -1;
        Point cur{0, 0};
        for (std::size_t k = 0; k < segs.size(); ++k) {
            const Seg& seg = segs[k];
            const bool rel = seg.cmd >= 'a' && seg.cmd <= 'z';
            const char up = static_cast<char>(rel ? seg.cmd - 32 : seg.cmd);
            SegSlots& ss = segSlots[k];
            ss.start = current;
            if (up == 'Z') {
                ss.points[0] = subpathStart; // the closing line's end; no number of its own
                if (subpathStart >= 0) {
                    current = subpathStart;
                    cur = src[static_cast<std::size_t>(subpathStart)];
                }
                continue;
            }
            auto v = [&](int a) { return nums[seg.first + static_cast<std::size_t>(a)].value; };
            auto addPoint = [&](double x, double y) {
                const int slot = static_cast<int>(src.size());
                src.push_back({rel ? cur.x + x : x, rel ? cur.y + y : y});
                xFrom.push_back(slot);
                yFrom.push_back(slot);
                ss.points[ss.count++] = slot;
            };
            // Before any drawn point (a path must start with "M") the current point is 0,0.
            auto carried = [&](const std::vector<int>& from, int slot) { return current >= 0 ? from[static_cast<std::size_t>(current)] : slot; };
            switch (up) {
            case 'H':
                addPoint(v(0), 0);
                src.back().y = cur.y;
                yFrom.back() = carried(yFrom, yFrom.back());
                break;
            case 'V':
                addPoint(0, v(0));
                src.back().x = cur.x;
                xFrom.back() = carried(xFrom, xFrom.back());
                break;
            case 'A': addPoint(v(5), v(6)); break;
            default:
                for (int a = 0; a < argCount(up); a += 2)
                    addPoint(v(a), v(a + 1));
            }
            current = ss.points[ss.count - 1];
            cur = src[static_cast<std::size_t>(current)];
            if (up == 'M')
                subpathStart = current;
        }
    }

    std::vector<int> dec(src.size(), precision);
    bool raised = false;
    // Raises the decimals of both coordinates of a slot, wherever they are written.
    auto raise = [&](int slot, int decimals) {
        if (slot < 0)
            return;
        const int want = std::min(decimals, kMaxDecimals);
        for (int owner : {xFrom[static_cast<std::size_t>(slot)], yFrom[static_cast<std::size_t>(slot)]}) {
            int& d = dec[static_cast<std::size_t>(owner)];
            if (want > d) {
                d = want;
                raised = true;
            }
        }
    };
    // Where a slot ends up in the output: each coordinate rounded as it is written.
    auto roundedAt = [&](int slot, int atLeast) {
        const std::size_t i = static_cast<std::size_t>(slot);
        const Point p = src[i];
        return Point{roundTo(p.x, std::max(atLeast, dec[static_cast<std::size_t>(xFrom[i])])),
                     roundTo(p.y, std::max(atLeast, dec[static_cast<std::size_t>(yFrom[i])]))};
    };
    auto pointAt = [&](int slot) { return slot >= 0 ? src[static_cast<std::size_t>(slot)] : Point{}; };

    // Short segments and control arms (a few rounding steps long) keep their direction:
    // joins, caps and tangents follow it. Zero-length ones stay zero-length because equal
    // points round alike.
    const double shortSegment = 20 * std::pow(10.0, -precision);
    auto protect = [&](int a, int b) {
        if (a < 0 || b < 0)
            return;
        Point pa = pointAt(a), pb = pointAt(b);
        const double squared = (pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y);
        if (!(squared < shortSegment * shortSegment))
            return;
        int need = decimalsForDirection(std::sqrt(squared));
        if (need > precision) {
            raise(a, need);
            raise(b, need);
        }
    };
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const SegSlots& ss = segSlots[k];
        char up = static_cast<char>(segs[k].cmd & ~0x20);
        if (up == 'Z')
            protect(ss.start, ss.points[0]);
        if (ss.count == 0 || up == 'M')
            continue;
        int prev = ss.start;
        for (int i = 0; i < ss.count; ++i) {
            protect(prev, ss.points[i]);
            prev = ss.points[i];
        }
        if (ss.count > 1)
            protect(ss.start, ss.points[ss.count - 1]);
    }

    // How far each arc's end directions may turn when rounded (sharp corners narrow it).
    std::vector<double> arcTurn(segs.size(), 1e9);
    // The source shape of every arc that draws, computed once.
    std::vector<ArcShape> sourceArcs(segs.size());
    // Sharp corners: a miter join's tip lies far out along the bisector, and a small turn
    // of either arm swings it by the square of its length ratio. The points that set the
    // two directions keep enough decimals that the tip moves no more than a rounding step
    // for a stroke up to two thousand steps wide.
    {
        struct Tangent {
            int from = -1, to = -1; // slots whose difference gives the direction
            int arc = -1;           // or: the segment of an arc, with its direction at that end
            double angle = 0;
            double length = 0;      // the arc's chord
        };
        auto distinct = [&](int a, int b) {
            Point pa = pointAt(a), pb = pointAt(b);
            return a >= 0 && b >= 0 && (pa.x != pb.x || pa.y != pb.y);
        };
        // Start and end tangents of each drawn segment (arcs and closes have none here).
        std::vector<std::pair<Tangent, Tangent>> tangents(segs.size());
        for (std::size_t k = 0; k < segs.size(); ++k) {
            const SegSlots& ss = segSlots[k];
            const char up = static_cast<char>(segs[k].cmd & ~0x20);
            if (up == 'A' && ss.start >= 0 && distinct(ss.start, ss.points[0])) {
                auto v = [&](int a) { return nums[segs[k].first + static_cast<std::size_t>(a)].value; };
                Point p0 = pointAt(ss.start), p1 = pointAt(ss.points[0]);
                const ArcShape& arc = sourceArcs[k] = arcShape(p0, v(0), v(1), v(2), v(3) != 0, v(4) != 0, p1);
                const double chord = std::hypot(p1.x - p0.x, p1.y - p0.y);
                tangents[k] = {{ss.start, ss.points[0], static_cast<int>(k), arc.startAngle, chord},
                               {ss.start, ss.points[0], static_cast<int>(k), arc.endAngle, chord}};
                continue;
            }
            if (up == 'M' || up == 'A' || up == 'Z' || ss.count == 0 || ss.start < 0)
                continue;
            for (int i = 0; i < ss.count; ++i)
                if (distinct(ss.start, ss.points[i])) {
                    tangents[k].first = {ss.start, ss.points[i]};
                    break;
                }
            const int end = ss.points[ss.count - 1];
            for (int i = ss.count - 2; i >= -1; --i) {
                const int from = i >= 0 ? ss.points[i] : ss.start;
                if (distinct(from, end)) {
                    tangents[k].second = {from, end};
                    break;
                }
            }
        }
        const double step = std::pow(10.0, -precision);
        auto sharpCorner = [&](const Tangent& in, const Tangent& out) {
            if (in.from < 0 || out.from < 0)
                return;
            auto arm = [&](const Tangent& t, double& x, double& y, double& length) {
                if (t.arc >= 0) {
                    x = std::cos(t.angle), y = std::sin(t.angle), length = t.length;
                    return;
                }
                Point a = pointAt(t.from), b = pointAt(t.to);
                x = b.x - a.x, y = b.y - a.y, length = std::sqrt(x * x + y * y);
            };
            double ux, uy, lu, vx, vy, lv;
            arm(in, ux, uy, lu);
            arm(out, vx, vy, lv);
            if (in.arc >= 0)
                ux *= lu, uy *= lu;
            if (out.arc >= 0)
                vx *= lv, vy *= lv;
            // cos of the angle between the arms at the corner (-u and v).
            const double cosine = -(ux * vx + uy * vy) / (lu * lv);
            if (cosine < 0.5) // wider than 60 degrees: the miter stays short
                return;
            const double sinHalf = std::sqrt(std::max(1e-12, (1 - cosine) / 2));
            const double ratio = 1 / sinHalf;
            if (ratio > 100) // a turn back on itself: beyond any miter limit, always beveled
                return;
            const double wide = 2000 * step;
            const int need = static_cast<int>(std::ceil(
                precision + std::log10(wide * ratio * ratio * std::sqrt(2.0) / (4 * std::min(lu, lv))) - 1e-9));
            if (need > precision) {
                for (int slot : {in.from, in.to, out.from, out.to})
                    raise(slot, need);
                // An arm that is an arc keeps its end direction to the same accuracy.
                const double tolerance = std::pow(10.0, -need) * std::sqrt(2.0) / std::min(lu, lv);
                for (const Tangent* t : {&in, &out})
                    if (t->arc >= 0)
                        arcTurn[static_cast<std::size_t>(t->arc)] =
                            std::min(arcTurn[static_cast<std::size_t>(t->arc)], tolerance);
            }
        };
        int subpathFirst = -1;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            const char up = static_cast<char>(segs[k].cmd & ~0x20);
            if (up == 'M') {
                subpathFirst = static_cast<int>(k) + 1;
                continue;
            }
            if (k + 1 < segs.size())
                sharpCorner(tangents[k].second, tangents[k + 1].first);
            if (up == 'Z' && subpathFirst >= 0 && static_cast<std::size_t>(subpathFirst) < segs.size() && k > 0) {
                // The closing line, then the corner where the subpath began.
                Tangent closing{segSlots[k].start, segSlots[k].points[0]};
                if (distinct(closing.from, closing.to)) {
                    sharpCorner(tangents[k - 1].second, closing);
                    sharpCorner(closing, tangents[static_cast<std::size_t>(subpathFirst)].first);
                } else {
                    sharpCorner(tangents[k - 1].second, tangents[static_cast<std::size_t>(subpathFirst)].first);
                }
            }
        }
    }

    // Points that coincide in the source must round alike: both coordinates of every one
    // of them get the most decimals any of them has. Raising a carried coordinate can
    // raise another group's, so this runs until nothing changes.
    std::vector<std::size_t> sameAs; // for each slot, the first slot at its place
    auto unify = [&] {
        if (!raised)
            return;
        if (sameAs.empty()) {
            // An open-addressing table of the places seen, twice as large as needed.
            std::size_t size = 16;
            while (size < 2 * src.size())
                size *= 2;
            std::vector<std::size_t> table(size, SIZE_MAX);
            std::vector<std::pair<long long, long long>> keys(src.size());
            sameAs.resize(src.size());
            for (std::size_t i = 0; i < src.size(); ++i) {
                keys[i] = {std::llround(src[i].x * 1e9), std::llround(src[i].y * 1e9)};
                const auto hash = static_cast<std::uint64_t>(keys[i].first) * 0x9E3779B97F4A7C15ull ^
                                  static_cast<std::uint64_t>(keys[i].second) * 0xC2B2AE3D27D4EB4Full;
                std::size_t h = static_cast<std::size_t>(hash >> 20) & (size - 1);
                while (table[h] != SIZE_MAX && keys[table[h]] != keys[i])
                    h = (h + 1) & (size - 1);
                if (table[h] == SIZE_MAX)
                    table[h] = i;
                sameAs[i] = table[h];
            }
        }
        std::vector<int> most(src.size(), 0);
        while (raised) {
            raised = false;
            std::fill(most.begin(), most.end(), 0);
            for (std::size_t i = 0; i < src.size(); ++i)
                most[sameAs[i]] = std::max({most[sameAs[i]], dec[static_cast<std::size_t>(xFrom[i])],
                                            dec[static_cast<std::size_t>(yFrom[i])]});
            for (std::size_t i = 0; i < src.size(); ++i)
                raise(static_cast<int>(i), most[sameAs[i]]);
        }
    };
    unify();

    // Arcs whose shape changes more than their end points move when rounded keep more
    // decimals: near a half circle the radius and the chord together decide between a
    // scaled-up half circle and a real arc, and a tiny change flips one into the other.
    // Each arc is judged by where its rounded curve goes, from its end points as they
    // will be written (a coordinate carried through "H" or "V" included), and judged
    // again whenever other points' decimals rise.
    std::vector<int> arcDec(segs.size(), precision);
    const double tolerance = 2 * std::pow(10.0, -precision);
    auto turned = [](double a, double b) {
        double d = std::fabs(a - b);
        return std::min(d, 2 * kPi - d);
    };
    auto arcHolds = [&](std::size_t k, int dd) {
        const SegSlots& ss = segSlots[k];
        auto v = [&](int a) { return nums[segs[k].first + static_cast<std::size_t>(a)].value; };
        const bool large = v(3) != 0, sweep = v(4) != 0;
        const Point p0 = pointAt(ss.start), p1 = pointAt(ss.points[0]);
        const Point q0 = ss.start >= 0 ? roundedAt(ss.start, dd) : Point{}, q1 = roundedAt(ss.points[0], dd);
        const double rx = roundTo(v(0), dd), ry = roundTo(v(1), dd), phi = roundTo(v(2), dd);
        const bool sourceDraws = p0.x != p1.x || p0.y != p1.y, roundedDraws = q0.x != q1.x || q0.y != q1.y;
        if (sourceDraws != roundedDraws)
            return false;
        // Nothing rounds away (numbers already this short): the very same arc.
        if (!sourceDraws || (q0.x == p0.x && q0.y == p0.y && q1.x == p1.x && q1.y == p1.y && rx == v(0) && ry == v(1) && phi == v(2)))
            return true;
        const ArcShape& source = sourceArcs[k];
        const ArcShape rounded = arcShape(q0, rx, ry, phi, large, sweep, q1);
        for (int i = 0; i < 3; ++i)
            if (std::hypot(source.samples[i].x - rounded.samples[i].x, source.samples[i].y - rounded.samples[i].y) > tolerance)
                return false;
        return arcTurn[k] >= 1e9 || (turned(rounded.startAngle, source.startAngle) <= arcTurn[k] &&
                                     turned(rounded.endAngle, source.endAngle) <= arcTurn[k]);
    };
    for (bool again = true; again;) {
        again = false;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            if ((segs[k].cmd & ~0x20) != 'A' || arcHolds(k, arcDec[k]))
                continue;
            int dd = arcDec[k] + 1;
            while (dd <= kMaxDecimals && !arcHolds(k, dd))
                ++dd;
            if (dd > kMaxDecimals)
                return std::string(d); // no rounding keeps this arc's shape
            arcDec[k] = dd;
            raise(segSlots[k].start, dd);
            raise(segSlots[k].points[0], dd);
            again = true;
        }
        unify();
    }

    // The text of every number: absolute ones are the rounded point, relative ones the
    // step from the rounded previous point as a renderer will have placed it.
    std::vector<std::string> text(nums.size());
    {
        struct Out {
            double x = 0, y = 0;
            int dx = 0, dy = 0; // decimals each coordinate was written with
        };
        std::vector<Out> out(src.size());
        Out cur{};
        int subpathStart = -1;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            const Seg& seg = segs[k];
            const bool rel = seg.cmd >= 'a' && seg.cmd <= 'z';
            const char up = static_cast<char>(rel ? seg.cmd - 32 : seg.cmd);
            const SegSlots& ss = segSlots[k];
            if (up == 'Z') {
                if (subpathStart >= 0)
                    cur = out[static_cast<std::size_t>(subpathStart)];
                continue;
            }
            auto emit = [&](std::size_t numIndex, double value, double from, int decimals, int fromDecimals) {
                if (rel)
                    text[numIndex] = CleanupNumericValuesPass::formatNumber(value - from, std::max(decimals, fromDecimals));
                else
                    text[numIndex] = CleanupNumericValuesPass::formatNumber(value, decimals);
            };
            auto place = [&](int slot, std::size_t numIndex, bool hasX, bool hasY) {
                const std::size_t i = static_cast<std::size_t>(slot);
                const int dd = dec[i];
                Out o = cur;
                if (hasX) {
                    o.x = roundTo(src[i].x, dd);
                    o.dx = dd;
                    emit(numIndex, o.x, cur.x, dd, cur.dx);
                }
                if (hasY) {
                    o.y = roundTo(src[i].y, dd);
                    o.dy = dd;
                    emit(numIndex + (hasX ? 1 : 0), o.y, cur.y, dd, cur.dy);
                }
                out[i] = o;
                return o;
            };
            Out start = cur;
            switch (up) {
            case 'H': cur = place(ss.points[0], seg.first, true, false); break;
            case 'V': cur = place(ss.points[0], seg.first, false, true); break;
            case 'A': {
                for (int a = 0; a < 3; ++a)
                    text[seg.first + static_cast<std::size_t>(a)] =
                        CleanupNumericValuesPass::formatNumber(nums[seg.first + static_cast<std::size_t>(a)].value, arcDec[k]);
                cur = place(ss.points[0], seg.first + 5, true, true);
                break;
            }
            default:
                // Every point of a segment is relative to the segment's start.
                for (int p = 0; p < ss.count; ++p) {
                    cur = start;
                    Out o = place(ss.points[p], seg.first + static_cast<std::size_t>(2 * p), true, true);
                    cur = o;
                }
            }
            if (up == 'M')
                subpathStart = ss.points[0];
        }
    }

    // Rebuild the text: everything but the numbers is copied; a number that would read as
    // the continuation of the one before gets a space.
    std::string result;
    result.reserve(d.size());
    std::size_t pos = 0;
    bool afterNumber = false, afterNumberHasPoint = false;
    for (std::size_t i = 0; i < nums.size(); ++i) {
        const Num& n = nums[i];
        if (n.begin > pos) {
            result.append(d.substr(pos, n.begin - pos));
            afterNumber = false;
        }
        if (n.flag) {
            if (afterNumber)
                result += ' ';
            result += d[n.begin];
            afterNumber = false;
        } else {
            const std::string& t = text[i];
            if (afterNumber && !t.empty() && (isDigit(t[0]) || (t[0] == '.' && !afterNumberHasPoint)))
                result += ' ';
            result += t;
            afterNumber = true;
            afterNumberHasPoint = t.find('.') != std::string::npos;
        }
        pos = n.end;
    }
    // The rest: closing commands, trailing space, or text after an error, as written.
    if (pos < d.size()) {
        std::string_view rest = d.substr(pos);
        if (afterNumber && !rest.empty() && (isDigit(rest[0]) || rest[0] == '.'))
            result += ' ';
        result.append(rest);
    }
    return result;
}

} // namespace norv
