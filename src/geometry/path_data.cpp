// Path data: reading SVG path syntax into absolute commands, writing it back, arcs to
// cubic curves and the control-polygon bounding box.
#include "geometry/path_data.h"

#include "document/svg_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace norv {

// The number of leading entries of `v` that carry meaning for this kind. Comparison, printing,
// serializing and the bounding box all take their loop bounds from it.
int PathCommand::valueCount() const
{
    switch (kind) {
    case Kind::moveTo:
    case Kind::lineTo: return 2;
    case Kind::curveTo: return 6;
    case Kind::quadTo: return 4;
    case Kind::close: return 0;
    }
    return 0;
}

// The end point is the last pair of values whatever the kind, so a curveTo gives v[4] and v[5]. A
// close has no values and returns nothing; its target depends on the start of the subpath, which
// the command does not hold.
std::optional<std::pair<double, double>> PathCommand::endpoint() const
{
    const int n = valueCount();
    if (n == 0)
        return std::nullopt;
    return std::pair{v[n - 2], v[n - 1]};
}

// Entries past valueCount() are ignored, so leftovers there cannot make equal commands differ. The
// comparison is exact, with no tolerance, and a NaN makes a command unequal even to itself.
bool PathCommand::operator==(const PathCommand& other) const
{
    if (kind != other.kind)
        return false;
    for (int i = 0; i < valueCount(); ++i)
        if (!(v[i] == other.v[i]))
            return false;
    return true;
}

std::string describe(const PathCommand& command)
{
    // Indexed by the numeric value of Kind, so the letters must stay in the order of that enum;
    // the table in serialize has the same dependency.
    static constexpr char letters[] = {'M', 'L', 'C', 'Q', 'Z'};
    std::string out(1, letters[static_cast<int>(command.kind)]);
    for (int i = 0; i < command.valueCount(); ++i) {
        if (i > 0)
            out += ' ';
        char buf[64];
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same double, so unlike serialize nothing is rounded away here.
        auto r = std::to_chars(buf, buf + sizeof buf, command.v[i]);
        out.append(buf, r.ptr);
    }
    return out;
}

namespace {

// Commas count as plain blanks, so runs such as "1,,2" read as two numbers.
bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The parser's cursor over the path text.
struct Scanner {
    std::string_view text;
    std::size_t i = 0;
    bool malformed = false; // a number or flag the text should hold was not there

    bool atEnd() const { return i >= text.size(); }
    // Needs !atEnd(); there is no bounds check here.
    char peek() const { return text[i]; }
    void skipSeparators()
    {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
    }

    // One number read greedily. No digits: nothing consumed. A malformed exponent, or a
    // value beyond the range of a double: nothing returned, the characters stay consumed
    // (an infinity would poison every later coordinate and the arc maths).
    std::optional<double> nextNumber()
    {
        skipSeparators();
        const std::size_t start = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // Counts digits on both sides of the point, so ".5" and "5." are numbers while a lone "."
        // or sign is not. Reading stops at the first character that cannot continue the number,
        // which splits "10-5" into 10 and -5, and "1.5.5" into 1.5 and .5.
        std::size_t digits = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && isDigit(text[i]))
                ++i, ++digits;
        }
        if (digits == 0) {
            i = start;
            malformed = true;
            return std::nullopt;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            while (i < text.size() && isDigit(text[i]))
                ++i;
        }
        auto value = parseCNumber(text.substr(start, i - start));
        if (!value || !std::isfinite(*value)) {
            malformed = true;
            return std::nullopt;
        }
        return value;
    }

    // Two numbers, x then y, each moved by its offset; nothing when either is missing (what
    // was read stays read).
    std::optional<std::pair<double, double>> nextPair(double dx = 0, double dy = 0)
    {
        const auto x = nextNumber();
        if (!x)
            return std::nullopt;
        const auto y = nextNumber();
        if (!y)
            return std::nullopt;
        // The sum can overflow even though both numbers are finite; callers check the result with
        // finite() before using it.
        return std::make_pair(*x + dx, *y + dy);
    }

    // An arc flag: exactly one character, "0" or "1"; anything else is left unread.
    std::optional<bool> nextFlag()
    {
        // Taking a single character lets flags run into what follows: in "0110" two calls give
        // false and true, and the next number is 10.
        skipSeparators();
        if (i < text.size() && (text[i] == '0' || text[i] == '1'))
            return text[i++] == '1';
        malformed = true;
        return std::nullopt;
    }
};

} // namespace

namespace PathParser {

namespace {
// Relative coordinates and reflections can overflow; such a group is not emitted.
bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace

// SIZE_MAX stands for no limit: the size checks in the other overload then never stop the parse.
std::vector<PathCommand> parse(std::string_view text) { return parse(text, SIZE_MAX); }

// The limit is tested between argument groups, not inside one, so the result can exceed it: by one
// command usually, by up to four when the last group is an arc. A size above `limit` therefore
// tells that the bound was passed.
std::vector<PathCommand> parse(std::string_view text, std::size_t limit)
{
    std::vector<PathCommand> out;
    // The test also keeps limit + 1 below from wrapping to 0. The letter e is left out of the
    // count since it belongs to exponents. Repeated argument groups without a letter can outgrow
    // the reservation, and the vector then grows as usual.
    if (limit != SIZE_MAX) {
        // Room for a command per letter, within the bound: a long path's list is then made once
        // instead of being copied into fresh memory at every doubling.
        const std::size_t letters = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return c != 'e' && c != 'E' && isLetter(c);
        }));
        out.reserve(std::min(letters, limit + 1));
    }
    Scanner s{text};
    // State carried between commands, all in absolute coordinates: the current point, the start of
    // the subpath that a close returns to, and the last control point of each curve family. The
    // flags say whether the latter may be reflected by a following s or t.
    double curX = 0, curY = 0;
    double startX = 0, startY = 0;
    double lastCubicX = 0, lastCubicY = 0;
    double lastQuadX = 0, lastQuadY = 0;
    bool cubicFlag = false, quadFlag = false;

    while (out.size() <= limit) {
        s.skipSeparators();
        // A command must start with a letter, so a stray number, for instance after a z, ends the
        // parse with what was read so far.
        if (s.atEnd() || !isLetter(s.peek()))
            break;
        const char letter = s.peek();
        ++s.i;
        const bool rel = letter >= 'a' && letter <= 'z';
        const char cmd = static_cast<char>(rel ? letter : letter - 'A' + 'a');
        // Handled apart because it takes no arguments; entering the group loop would try to read
        // some. Relative commands that follow start from the subpath's start point.
        if (cmd == 'z') {
            out.push_back(PathCommand::close());
            curX = startX;
            curY = startY;
            cubicFlag = quadFlag = false;
            continue;
        }
        if (std::string_view("mlhvcsqta").find(cmd) == std::string_view::npos)
            break;

        bool emitted = false;
        bool first = true;
        // Each pass reads one argument group, and further groups may follow without repeating the
        // letter. A case sets `complete` only after its command is stored; any earlier break
        // leaves the loop.
        for (;;) {
            // Taken anew for each group, so "l 1 1 1 1" from the origin reaches (1,1) and then
            // (2,2). Within a curve group all pairs share this one offset, because the current
            // point moves only at the end.
            const double ox = rel ? curX : 0, oy = rel ? curY : 0;
            bool complete = false;
            switch (cmd) {
            case 'm':
            case 'l': {
                const auto p = s.nextPair(ox, oy);
                if (!p || !finite({p->first, p->second}))
                    break;
                curX = p->first;
                curY = p->second;
                // Only the first pair of a moveto starts a subpath; the rest are lines, so "M0 0
                // 10 0 10 10" gives one moveTo and two lineTo. The start point must not follow
                // those lines, or a later close would return to the wrong place.
                if (cmd == 'm' && first) {
                    out.push_back(PathCommand::moveTo(curX, curY));
                    startX = curX;
                    startY = curY;
                } else {
                    out.push_back(PathCommand::lineTo(curX, curY));
                }
                complete = true;
                break;
            }
            case 'h': {
                auto x = s.nextNumber();
                if (!x || !finite({*x + ox}))
                    break;
                curX = *x + ox;
                out.push_back(PathCommand::lineTo(curX, curY));
                complete = true;
                break;
            }
            case 'v': {
                auto y = s.nextNumber();
                if (!y || !finite({*y + oy}))
                    break;
                curY = *y + oy;
                out.push_back(PathCommand::lineTo(curX, curY));
                complete = true;
                break;
            }
            case 'c':
            case 's': {
                // An s with no cubic before it uses the current point as its first control point.
                // After a cubic it mirrors the previous second control point through the current
                // point: at (100,50) with the last control at (80,30) it becomes (120,70).
                double c1x = curX, c1y = curY;
                if (cmd == 'c') {
                    const auto c1 = s.nextPair(ox, oy);
                    if (!c1)
                        break;
                    c1x = c1->first;
                    c1y = c1->second;
                } else if (cubicFlag) {
                    c1x = 2 * curX - lastCubicX;
                    c1y = 2 * curY - lastCubicY;
                }
                const auto c2 = s.nextPair(ox, oy);
                if (!c2)
                    break;
                const auto end = s.nextPair(ox, oy);
                if (!end)
                    break;
                const double c2x = c2->first, c2y = c2->second;
                // Tested before any state changes, so a rejected group leaves the current point
                // and the stored control point as they were.
                if (!finite({c1x, c1y, c2x, c2y, end->first, end->second}))
                    break;
                curX = end->first;
                curY = end->second;
                out.push_back(PathCommand::curveTo(c1x, c1y, c2x, c2y, curX, curY));
                lastCubicX = c2x;
                lastCubicY = c2y;
                cubicFlag = true;
                complete = true;
                break;
            }
            case 'q':
            case 't': {
                double cx = curX, cy = curY;
                if (cmd == 'q') {
                    const auto c = s.nextPair(ox, oy);
                    if (!c)
                        break;
                    cx = c->first;
                    cy = c->second;
                } else if (quadFlag) {
                    cx = 2 * curX - lastQuadX;
                    cy = 2 * curY - lastQuadY;
                }
                const auto end = s.nextPair(ox, oy);
                if (!end || !finite({cx, cy, end->first, end->second}))
                    break;
                curX = end->first;
                curY = end->second;
                out.push_back(PathCommand::quadTo(cx, cy, curX, curY));
                // The control point is stored for t as well, so a chain keeps alternating: after
                // "Q10 10 20 0", "T40 0" gets control (30,-10), and a further "T60 0" gets
                // (50,10).
                lastQuadX = cx;
                lastQuadY = cy;
                quadFlag = true;
                complete = true;
                break;
            }
            case 'a': {
                // No offset: radii are lengths and stay the same for a relative arc.
                const auto radii = s.nextPair();
                if (!radii)
                    break;
                auto angle = s.nextNumber();
                if (!angle)
                    break;
                auto large = s.nextFlag();
                if (!large)
                    break;
                auto sweep = s.nextFlag();
                if (!sweep)
                    break;
                const auto end = s.nextPair(ox, oy);
                if (!end)
                    break;
                const double ex = end->first, ey = end->second;
                if (!finite({ex, ey}))
                    break;
                // May return one to four cubics, a single line, or nothing when the end points
                // coincide. The group counts as complete in each case.
                auto arc = ArcToBezier::arcToCubic(curX, curY, ex, ey, radii->first, radii->second, *angle, *large,
                                                   *sweep);
                out.insert(out.end(), arc.begin(), arc.end());
                // The current point is set from the parsed end, not from the last cubic, whose end
                // comes out of trigonometry and may be off by rounding.
                curX = ex;
                curY = ey;
                complete = true;
                break;
            }
            default: break;
            }
            if (!complete)
                break;
            emitted = true;
            first = false;
            // Repeated groups need their own check, as one letter can be followed by any number of
            // them.
            if (out.size() > limit)
                break;
            s.skipSeparators();
            if (s.atEnd() || isLetter(s.peek()))
                break;
        }

        // An error ends the data: a browser draws what came before it and nothing after.
        if (s.malformed)
            break;
        // A reflection is allowed only directly after the same curve family. So a cubic clears the
        // quadratic flag and the reverse, and other commands clear both. That includes an arc:
        // although it is stored as cubics, a following s must not reflect their control points.
        switch (cmd) {
        case 'c':
        case 's':
            quadFlag = false;
            if (emitted)
                cubicFlag = true;
            break;
        case 'q':
        case 't':
            cubicFlag = false;
            if (emitted)
                quadFlag = true;
            break;
        default: cubicFlag = quadFlag = false; break;
        }
    }
    return out;
}

} // namespace PathParser

namespace PathSerializer {

// Whole values get no fraction, others exactly three decimals with trailing zeros kept: 10 gives
// "10" and 1.5 gives "1.500". Finer detail is lost, so parsing the text again can give slightly
// different coordinates. The buffer holds the longest fixed form of a double, which has 309 digits
// before the point.
std::string formatNumber(double value)
{
    char buf[400];
    if (std::isfinite(value) && value == std::nearbyint(value)) {
        if (value == 0)
            return "0"; // negative zero too
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string serialize(const std::vector<PathCommand>& commands)
{
    std::string out;
    out.reserve(commands.size() * 16);
    static constexpr char letters[] = {'M', 'L', 'C', 'Q', 'Z'};
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const PathCommand& c = commands[k];
        if (k > 0)
            out += ' ';
        out += letters[static_cast<int>(c.kind)];
        const int n = c.valueCount();
        for (int i = 0; i < n; ++i) {
            // A comma goes inside a pair and a space between pairs, as in "C1,2 3,4 5,6"; the
            // first value follows its letter directly.
            if (i > 0)
                out += (i % 2 == 1) ? ',' : ' ';
            out += formatNumber(c.v[i]);
        }
    }
    return out;
}

} // namespace PathSerializer

namespace ArcToBezier {

namespace {

// The centre-parameterised conversion; the caller has excluded the degenerate cases.
std::vector<PathCommand> convert(double x1, double y1, double x2, double y2, double rx, double ry,
                                 double phiDegrees, bool largeArc, bool sweep)
{
    constexpr double pi = std::numbers::pi;
    const double c = std::cos(phiDegrees * pi / 180);
    const double s = std::sin(phiDegrees * pi / 180);
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    // Half the chord, turned by -phi into the axes of the ellipse, where its equation has no mixed
    // term.
    const double xp = c * dx + s * dy;
    const double yp = c * dy - s * dx;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Above 1 the radii are too short to span the end points, and both grow by the same factor
    // until they just reach. From (0,0) to (20,0) with radii 5, lambda is 4, the factor 2 and the
    // radii become 10.
    const double lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
    if (lambda > 1) {
        const double root = std::sqrt(lambda);
        rx *= root;
        ry *= root;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    double q = (rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / (rx2 * yp * yp + ry2 * xp * xp);
    if (!std::isfinite(q)) {
        // The squares overflowed or underflowed: the same quotient with rx²·ry² divided out.
        const double u = (yp / ry) * (yp / ry) + (xp / rx) * (xp / rx);
        q = u > 0 ? (1 - u) / u : 0;
    }
    // Rounding can push the quotient just below zero once the radii have been scaled, and sqrt
    // would then give NaN. The negated test catches a NaN quotient too.
    if (!(q > 0))
        q = 0;
    // Two ellipses pass through both points, and the flags pick one by the sign. From (0,0) to
    // (10,0) with radii 10, q is 3; a small arc with sweep set gives k of about 1.732 and the
    // centre (5, 8.66).
    const double k = (largeArc != sweep ? 1 : -1) * std::sqrt(q);
    const double cxp = k * rx * yp / ry;
    const double cyp = -k * ry * xp / rx;
    const double cx = (x1 + x2) / 2 + c * cxp - s * cyp;
    const double cy = (y1 + y2) / 2 + s * cxp + c * cyp;

    // The start and end as seen from the centre, scaled so that the ellipse becomes a unit circle.
    const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry;
    const double vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
    const double ulen = std::hypot(ux, uy), vlen = std::hypot(vx, vy);
    // The clamp keeps rounding from leaving the domain of acos. Since acos returns only 0 to π,
    // the sign comes from uy here, and from the cross product of both vectors for delta.
    double theta1 = std::acos(std::clamp(ux / ulen, -1.0, 1.0));
    if (uy < 0)
        theta1 = -theta1;
    double delta = std::acos(std::clamp((ux * vx + uy * vy) / (ulen * vlen), -1.0, 1.0));
    if (ux * vy < uy * vx)
        delta = -delta;
    // With sweep set the angle must grow, otherwise it must shrink, so a delta of the wrong sign
    // moves by a full turn: 60 degrees without sweep becomes -300.
    if (!sweep && delta > 0)
        delta -= 2 * pi;
    else if (sweep && delta < 0)
        delta += 2 * pi;

    // The empty list is a signal that arcToCubic turns into a straight line.
    if (!std::isfinite(theta1) || !std::isfinite(delta))
        return {};
    // Each piece covers at most a quarter turn, where a cubic follows an ellipse closely: 300
    // degrees gives 4 pieces, 60 gives 1. The upper clamp absorbs rounding just above a full turn.
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2))), 1, 4);
    const double step = delta / n;
    // Length of the control arms on the unit circle, about 0.5523 for a quarter turn. It takes the
    // sign of the step, so the same formulas serve both directions.
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    std::vector<PathCommand> out;
    out.reserve(static_cast<std::size_t>(n));
    auto map = [&](double X, double Y) {
        return std::pair{cx + c * X - s * Y, cy + s * X + c * Y};
    };
    double a = theta1;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // Each control point is an end of the piece moved by t along the tangent there, forwards
        // from the start and backwards from the end. The piece's start is not stored, because it
        // is where the previous command ended.
        auto [p1x, p1y] = map(rx * (ca - t * sa), ry * (sa + t * ca));
        auto [p2x, p2y] = map(rx * (cb + t * sb), ry * (sb - t * cb));
        auto [ex, ey] = map(rx * cb, ry * sb);
        out.push_back(PathCommand::curveTo(p1x, p1y, p2x, p2y, ex, ey));
        a = b;
    }
    return out;
}

} // namespace

std::vector<PathCommand> arcToCubic(double x1, double y1, double x2, double y2, double rx,
                                    double ry, double phiDegrees, bool largeArc, bool sweep)
{
    // A zero radius means a straight line, and convert would divide by it. Negative radii pass
    // through, since convert takes their absolute value.
    if (rx == 0 || ry == 0)
        return {PathCommand::lineTo(x2, y2)};
    // Coinciding end points draw nothing. They must not reach convert, where a chord of length
    // zero makes the divisor of q zero.
    if (x1 == x2 && y1 == y2)
        return {};
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return {PathCommand::lineTo(x2, y2)};
    // A radius or angle that is not a number has no arc: draw the chord.
    if (std::isnan(rx) || std::isnan(ry) || !std::isfinite(phiDegrees))
        return {PathCommand::lineTo(x2, y2)};
    auto out = convert(x1, y1, x2, y2, rx, ry, phiDegrees, largeArc, sweep);
    // Radii so large that the centre is beyond double precision leave no usable curve;
    // the arc is then indistinguishable from its chord.
    for (const PathCommand& cmd : out)
        for (int i = 0; i < 6; ++i)
            if (!std::isfinite(cmd.v[i]))
                return {PathCommand::lineTo(x2, y2)};
    if (out.empty())
        return {PathCommand::lineTo(x2, y2)};
    return out;
}

} // namespace ArcToBezier

// Control points count like end points, so the box encloses the curves but can be larger than the
// drawn shape: "M0 0 Q50 100 100 0" gives a maxY of 100, while the curve rises only to 50.
PathBoundingBox PathBoundingBox::of(const std::vector<PathCommand>& commands)
{
    PathBoundingBox box;
    bool any = false;
    for (const PathCommand& c : commands) {
        const int n = c.valueCount();
        for (int i = 0; i + 1 < n; i += 2) {
            const double x = c.v[i], y = c.v[i + 1];
            // The first point replaces the initial box instead of being merged into it, so default
            // values cannot stretch the result. A list without coordinates, empty or holding only
            // closes, returns the default box.
            if (!any) {
                box = {x, y, x, y};
                any = true;
            } else {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    return box;
}

} // namespace norv
