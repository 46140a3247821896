#include "path_rounding.h"

#include "document/passes/cleanup_numeric_values.h"
#include "document/svg_document.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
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

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

struct Scanned {
    const char* end = nullptr; // where the number ends; where it would start when there is none
    double value = 0;
    bool finite = false;       // it reads as a finite number
};

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The general scan of an SVG number at p, in a text that ends at `end`. Up to 15 digits
// without an exponent are an exact integer over an exact power of ten: one correctly
// rounded division gives the double any correct conversion gives. Longer ones go the
// general way.
Scanned scanNumberSlowly(const char* const p, const char* const end)
{
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-'))
        ++q;
    // Every digit goes into the mantissa; it is used only when 15 digits or fewer count.
    std::uint64_t mantissa = 0;
    const char* const intStart = q;
    while (q < end && isDigit(*q))
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q++ - '0');
    const char* const intEnd = q;
    std::size_t fraction = 0;
    if (q < end && *q == '.') {
        const char* const fracStart = ++q;
        while (q < end && isDigit(*q))
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q++ - '0');
        fraction = static_cast<std::size_t>(q - fracStart);
    }
    const std::size_t digits = static_cast<std::size_t>(intEnd - intStart) + fraction;
    if (digits == 0)
        return {p, 0, false};
    bool exponent = false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        if (e < end && isDigit(*e)) {
            while (e < end && isDigit(*e))
                ++e;
            q = e;
            exponent = true;
        }
    }
    auto significantFit = [&] { // at most 15 digits from the first one that is not zero
        if (digits <= 15)
            return true;
        std::size_t zeros = 0;
        for (const char* z = intStart; z < q && (*z == '0' || *z == '.'); ++z)
            zeros += *z == '0';
        return digits - zeros <= 15;
    };
    if (!exponent && fraction <= 15 && significantFit()) {
        const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
        return {q, negative ? -value : value, true};
    }
    const std::optional<double> value = parseCNumber(std::string_view(p, static_cast<std::size_t>(q - p)));
    return {q, value ? *value : 0, value && std::isfinite(*value)};
}

static_assert(std::endian::native == std::endian::little, "the eight-byte digit scan reads the first byte lowest");

std::uint64_t load8(const char* p)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    return chunk;
}

// How many of the eight bytes start with an ASCII digit run (8 when all are digits).
unsigned digitRun(std::uint64_t chunk)
{
    constexpr std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t low = chunk & ~high; // each byte below 0x80: the sums below stay in it
    const std::uint64_t atLeast0 = low + 0x5050505050505050ull; // high bit: byte >= '0'
    const std::uint64_t above9 = low + 0x4646464646464646ull;   // high bit: byte > '9'
    const std::uint64_t digit = atLeast0 & ~above9 & ~chunk & high;
    return static_cast<unsigned>(std::countr_zero(~digit & high)) >> 3;
}

// The value of the first n (0...7) bytes of the chunk, all digits.
std::uint64_t digitsValue(std::uint64_t chunk, unsigned n)
{
    // The digits moved to the top bytes (in two shifts, so that none digits shift all
    // out); the bytes shifted in read as leading zeros.
    std::uint64_t v = ((chunk - 0x3030303030303030ull) << (8 * (7 - n))) << 8;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    return v;
}

// Scans an SVG number at p and reads it in the same stroke, in a text followed by at least
// sixteen bytes of zeros. Numbers of up to seven digits before and after the point, without
// an exponent (nearly all), are read eight bytes at a time; the others the general way.
Scanned scanNumber(const char* const p, const char* const end)
{
    const char* q = p;
    const bool negative = *q == '-';
    q += (*q == '-') | (*q == '+');
    const std::uint64_t whole = load8(q);
    const unsigned wholeDigits = digitRun(whole);
    const char* const afterWhole = q + wholeDigits;
    const bool point = *afterWhole == '.';
    const char* const fractionStart = afterWhole + point;
    const std::uint64_t fraction = load8(fractionStart);
    const unsigned fractionDigits = digitRun(fraction) & (0u - point);
    q = fractionStart + fractionDigits;
    if (wholeDigits == 8 || fractionDigits == 8 || (*q | 0x20) == 'e')
        return scanNumberSlowly(p, end);
    if (wholeDigits + fractionDigits == 0)
        return {p, 0, false};
    const std::uint64_t mantissa =
        digitsValue(whole, wholeDigits) * kWholePowersOfTen[fractionDigits] + digitsValue(fraction, fractionDigits);
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    // The sign set without a branch: half the numbers of a path are negative.
    return {q, std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) | (std::uint64_t{negative} << 63)), true};
}

struct Point {
    double x = 0, y = 0;
};

// Whether the source's own closing hair, from `end` to `start` along one axis, is longer than
// `limit`: the difference of two decimals read in double carries their reading's error,
// which must not push a hair of exactly `limit` past it.
bool hairBeyond(double end, double start, double limit)
{
    const double noise = 16 * std::numeric_limits<double>::epsilon() * std::max({1.0, std::fabs(end), std::fabs(start)});
    return std::fabs(end - start) > limit + noise;
}

// Points of the path a segment touches: slots in the table of points.
struct SegSlots {
    int start = -1;               // current point before the segment
    int points[3] = {-1, -1, -1}; // in argument order (controls, then end)
    int count = 0;
    int arc = -1;                 // its entry among the source arcs, when it is an arc that draws
};

// An elliptical arc in centre form, following the endpoint-to-centre conversion renderers
// use, radii scaled up when too small for the chord; or a straight line when a radius is 0.
struct ArcCentre {
    bool line = false;
    Point p0, p1;
    double rx = 0, ry = 0, c = 1, s = 0, cx = 0, cy = 0, theta1 = 0, dtheta = 0;
};

ArcCentre arcCentre(Point p0, double rx, double ry, double phiDeg, bool large, bool sweep, Point p1)
{
    ArcCentre arc;
    arc.p0 = p0;
    arc.p1 = p1;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        arc.line = true;
        return arc;
    }
    const double phi = phiDeg * kPi / 180;
    // An unrotated arc (most are) needs no library call: cos 0 is 1, sin ±0 is ±0.
    const double c = phi == 0 ? 1.0 : std::cos(phi), s = phi == 0 ? phi : std::sin(phi);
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
    arc.cx = c * cxp - s * cyp + (p0.x + p1.x) / 2;
    arc.cy = s * cxp + c * cyp + (p0.y + p1.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    arc.theta1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double dtheta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    if (!sweep && dtheta > 0)
        dtheta -= 2 * kPi;
    else if (sweep && dtheta < 0)
        dtheta += 2 * kPi;
    arc.dtheta = dtheta;
    arc.rx = rx, arc.ry = ry, arc.c = c, arc.s = s;
    return arc;
}

// Three points along the arc: a quarter, half and three quarters of its sweep.
std::array<Point, 3> arcSamples(const ArcCentre& a)
{
    std::array<Point, 3> out;
    for (int k = 0; k < 3; ++k) {
        if (a.line) {
            double t = (k + 1) / 4.0;
            out[k] = {a.p0.x + (a.p1.x - a.p0.x) * t, a.p0.y + (a.p1.y - a.p0.y) * t};
            continue;
        }
        double t = a.theta1 + a.dtheta * (k + 1) / 4.0;
        out[k] = {a.cx + a.rx * a.c * std::cos(t) - a.ry * a.s * std::sin(t),
                  a.cy + a.rx * a.s * std::cos(t) + a.ry * a.c * std::sin(t)};
    }
    return out;
}

// The directions of travel at the arc's two ends, in radians.
std::pair<double, double> arcDirections(const ArcCentre& a)
{
    if (a.line) {
        const double along = std::atan2(a.p1.y - a.p0.y, a.p1.x - a.p0.x);
        return {along, along};
    }
    auto direction = [&](double t) {
        const double sign = a.dtheta < 0 ? -1 : 1;
        return std::atan2(sign * (-a.rx * a.s * std::sin(t) + a.ry * a.c * std::cos(t)),
                          sign * (-a.rx * a.c * std::sin(t) - a.ry * a.s * std::cos(t)));
    };
    return {direction(a.theta1), direction(a.theta1 + a.dtheta)};
}

// An arc of the source that draws: its shape, measured once.
struct SourceArc {
    ArcCentre centre;
    double startAngle = 0, endAngle = 0;
    Point startArm, endArm; // unit vectors along those directions
    std::array<Point, 3> samples;
    bool sampled = false; // samples are taken only when a rounding needs them
};

struct Tangent {
    int from = -1, to = -1; // slots whose difference gives the direction
    int arc = -1;           // or: the segment of an arc, with its direction at that end
    Point arm;              // that direction as a unit vector
    double length = 0;      // the arc's chord

    static Tangent line(int from, int to)
    {
        Tangent t;
        t.from = from, t.to = to;
        return t;
    }
};

// Decimals that keep the direction of a segment of length `length` to about a degree
// when both its ends are rounded.
int decimalsForDirection(double length)
{
    if (!(length > 0))
        return 0;
    return static_cast<int>(std::ceil(std::log10(71.0 / length) - 1e-9));
}


// 10 to the power -n for each precision n, as std::pow gives it.
const std::array<double, kMaxDecimals + 1>& negativePowers()
{
    static const std::array<double, kMaxDecimals + 1> powers = [] {
        std::array<double, kMaxDecimals + 1> out{};
        for (int n = 0; n <= kMaxDecimals; ++n)
            out[static_cast<std::size_t>(n)] = std::pow(10.0, -n);
        return out;
    }();
    return powers;
}

double roundTo(double v, int decimals)
{
    static constexpr double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    double scale = powers[std::clamp(decimals, 0, kMaxDecimals)];
    double r = roundHalfAway(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

// std::llround without the library call where the value is exact.
long long roundToInteger(double v)
{
    return std::fabs(v) < 4503599627370496.0 ? static_cast<long long>(roundHalfAway(v)) : std::llround(v);
}

// The working tables of one rounding, kept by each thread from path to path so that a
// document's paths do not allocate them anew; given back after an unusually long path.
struct Scratch {
    std::vector<Num> nums;
    std::vector<Seg> segs;
    std::vector<SegSlots> slots;
    std::vector<Point> src;
    // The slot whose rounding gives each coordinate of a slot: its own, except the
    // coordinate "H" or "V" carries over from the current point without writing it.
    std::vector<int> xFrom, yFrom;
    std::vector<int> dec, arcDec, most, linked;
    std::vector<std::uint32_t> arcHeldWith;
    std::vector<SourceArc> arcs;
    std::vector<double> arcTurn;
    std::vector<std::size_t> table, sameAs;
    std::vector<std::pair<long long, long long>> keys;
    std::vector<char> source, text;

    // A thread keeps the tables of paths of up to 16,384 numbers (a few megabytes at most).
    void trim()
    {
        if (nums.capacity() > (std::size_t{1} << 14) || src.capacity() > (std::size_t{1} << 14) ||
            text.size() > (std::size_t{1} << 19) || source.capacity() > (std::size_t{1} << 19))
            *this = Scratch{};
    }
};

// Separators between the numbers of a path, without and with the comma.
struct SeparatorTable {
    bool space[256] = {};
    bool spaceOrComma[256] = {};
    constexpr SeparatorTable()
    {
        for (unsigned char c : {' ', '\t', '\n', '\r', '\f'})
            space[c] = spaceOrComma[c] = true;
        spaceOrComma[static_cast<unsigned char>(',')] = true;
    }
};
constexpr SeparatorTable kSeparators;

// The path's complete segments up to the first syntax error (renderers draw no further).
// `s` is followed by at least sixteen bytes of zeros.
void parsePath(std::string_view s, std::vector<Num>& nums, std::vector<Seg>& segs)
{
    nums.clear();
    segs.clear();
    const char* const base = s.data();
    const char* const end = base + s.size();
    const char* p = base;
    char cmd = 0;
    // The zeros after the text end every run of separators.
    auto skipSpace = [&](bool comma) {
        const bool* separator = comma ? kSeparators.spaceOrComma : kSeparators.space;
        p += separator[static_cast<unsigned char>(*p)]; // mostly one or none: no branch
        while (separator[static_cast<unsigned char>(*p)])
            ++p;
    };
    while (true) {
        skipSpace(false);
        if (p >= end)
            break;
        char c = *p;
        char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        bool isCommand = argCount(upper) > 0 || upper == 'Z';
        if (isCommand) {
            if (segs.empty() && upper != 'M')
                return;
            cmd = c;
            ++p;
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
            return; // numbers with no command to take them
        }
        if (cmd == 'Z' || cmd == 'z') {
            segs.push_back({cmd, nums.size()});
            continue;
        }
        const char up = static_cast<char>(cmd >= 'a' && cmd <= 'z' ? cmd - 32 : cmd);
        const int n = argCount(up);
        Seg seg{cmd, nums.size()};
        for (int k = 0; k < n; ++k) {
            skipSpace(k > 0);
            if (p >= end)
                goto incomplete;
            const std::size_t at = static_cast<std::size_t>(p - base);
            if (up == 'A' && (k == 3 || k == 4)) {
                if (*p != '0' && *p != '1')
                    goto incomplete;
                nums.push_back({at, at + 1, static_cast<double>(*p - '0'), true});
                ++p;
                continue;
            }
            const Scanned number = scanNumber(p, end);
            if (number.end == p || !number.finite)
                goto incomplete;
            p = number.end;
            nums.push_back({at, static_cast<std::size_t>(p - base), number.value, false});
        }
        segs.push_back(seg);
        // After a moveto, further pairs are linetos.
        if (cmd == 'M')
            cmd = 'L';
        else if (cmd == 'm')
            cmd = 'l';
        skipSpace(true);
        continue;
    incomplete:
        nums.resize(seg.first);
        return;
    }
}

// A number of path data as the web page reads it: in single precision, the whole part
// summed from its last digit up and each decimal added as digit × 0.1ⁿ (0.1ⁿ itself a
// running product), so not always the float nearest the decimal.
float pageNumber(std::string_view t)
{
    std::size_t i = 0;
    float sign = 1;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        sign = t[i++] == '-' ? -1.0f : 1.0f;
    const std::size_t wholeStart = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    float whole = 0, multiplier = 1;
    for (std::size_t j = i; j > wholeStart; --j) {
        whole += multiplier * static_cast<float>(t[j - 1] - '0');
        multiplier *= 10;
    }
    float decimal = 0, fraction = 1;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && isDigit(t[i]); ++i) {
            fraction *= 0.1f;
            decimal += static_cast<float>(t[i] - '0') * fraction;
        }
    float number = whole + decimal;
    number *= sign;
    if (i + 1 < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t e = i + 1;
        const int exponentSign = t[e] == '-' ? -1 : 1;
        e += t[e] == '-' || t[e] == '+';
        int exponent = 0;
        for (; e < t.size() && isDigit(t[e]) && exponent < 10000; ++e)
            exponent = exponent * 10 + (t[e] - '0');
        number *= static_cast<float>(std::pow(10.0, exponentSign * exponent));
    }
    return number;
}

struct PagePoint {
    float x = 0, y = 0;
};

// A coordinate as it is written: rounded to `decimals`, kept as the whole number of
// steps of that size while it is small enough for exact work with it (nearly always),
// and as the rounded double otherwise.
struct Written {
    static constexpr double kExactBelow = 1099511627776.0; // 2^40

    double value = 0;         // when not exact
    std::int64_t steps = 0;   // when exact: the coordinate is steps / 10^decimals
    int decimals = 0;
    bool exact = true;

    static Written of(double v, int decimals)
    {
        const double scale = kPowersOfTen[decimals];
        const double steps = roundHalfAway(v * scale);
        if (std::fabs(steps) < kExactBelow)
            return {0, static_cast<std::int64_t>(steps), decimals, true};
        return {roundTo(v, decimals), 0, decimals, false};
    }

    // The double a renderer reads: what roundTo gives.
    double toDouble() const { return exact ? static_cast<double>(steps) / kPowersOfTen[decimals] : value; }

    // The steps at a finer number of decimals, when that stays exact.
    bool stepsAt(int finer, std::int64_t& out) const
    {
        if (!exact)
            return false;
        constexpr auto below = static_cast<std::int64_t>(kExactBelow);
        return !__builtin_mul_overflow(steps, static_cast<std::int64_t>(kWholePowersOfTen[finer - decimals]), &out) &&
               out < below && out > -below;
    }
};

// Writes the rounded path: everything but the numbers is copied from the source, numbers
// are given in order; a number that would read as the continuation of the one before
// gets a space. Works in a buffer of its own that only grows; the source is followed by
// at least sixteen bytes of zeros.
class PathWriter {
public:
    PathWriter(std::string_view d, const std::vector<Num>& nums, std::vector<char>& buffer)
        : d_(d), nums_(nums), buffer_(buffer)
    {
        // The text between numbers comes from d; a number written from its steps takes at
        // most 20 bytes with its space (and scribbles up to 16 beyond its end): room for
        // all of them at once. Only a number too long for that asks for more.
        const std::size_t room = d.size() + 24 * nums.size() + 64;
        if (buffer_.size() < room)
            buffer_.resize(std::max(room, 2 * buffer_.size()));
        at_ = buffer_.data();
    }

    void number(std::size_t i, double value, int decimals)
    {
        gap(i);
        last_ = static_cast<std::size_t>(at_ - buffer_.data());
        char buffer[CleanupNumericValuesPass::kNumberTextMax];
        bool point = false;
        const std::string_view written = CleanupNumericValuesPass::writeNumber(value, decimals, buffer, point);
        append(written, point);
    }

    // n / 10^decimals, as formatNumber writes a number that rounds to it (0 is "0").
    void text(std::size_t i, std::int64_t n, int decimals)
    {
        gap(i);
        scaled(n, decimals);
    }

    // The same, the text before number i with its last "m" written "M".
    void absoluteMove(std::size_t i, std::int64_t n, int decimals)
    {
        const std::size_t from = pos_, letter = d_.rfind('m', nums_[i].begin);
        gap(i);
        if (letter != std::string_view::npos && letter >= from)
            at_[static_cast<std::ptrdiff_t>(letter) - static_cast<std::ptrdiff_t>(nums_[i].begin)] = 'M';
        scaled(n, decimals);
    }

    // n / 10^decimals where the writing stands.
    void scaled(std::int64_t n, int decimals)
    {
        last_ = static_cast<std::size_t>(at_ - buffer_.data());
        const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        bool point = false;
        if (char* end = CleanupNumericValuesPass::appendScaled(at_, magnitude, n < 0, decimals, separation_, point)) {
            at_ = end;
            separation_ = {true, point};
            return;
        }
        char buffer[CleanupNumericValuesPass::kNumberTextMax];
        const std::string_view written = CleanupNumericValuesPass::writeScaled(magnitude, n < 0, decimals, buffer, point);
        append(written, point);
    }

    // A coordinate written as it is rounded: for steps below 2^40 the text formatNumber
    // gives its double, n / 10^d times 10^d lies within 10^-3 of n and rounds back to it.
    void coordinate(std::size_t i, const Written& c)
    {
        if (c.exact)
            text(i, c.steps, c.decimals);
        else
            number(i, c.value, c.decimals);
    }

    // The step from one written coordinate to the next, at the finer of their decimals:
    // a difference of two correctly rounded quotients, scaled back, lies within 10^-3 of
    // the difference of their steps, so formatNumber of it is the text of that difference.
    void step(std::size_t i, const Written& to, const Written& from)
    {
        if (to.exact && from.exact && to.decimals == from.decimals) // mostly
            return text(i, to.steps - from.steps, to.decimals);
        const int decimals = std::max(to.decimals, from.decimals);
        std::int64_t a = 0, b = 0;
        if (to.stepsAt(decimals, a) && from.stepsAt(decimals, b))
            text(i, a - b, decimals);
        else
            number(i, to.toDouble() - from.toDouble(), decimals);
    }

    // The text of the number written last.
    std::string_view lastNumber() const
    {
        std::size_t from = last_;
        const auto to = static_cast<std::size_t>(at_ - buffer_.data());
        from += from < to && buffer_[from] == ' ';
        return {buffer_.data() + from, to - from};
    }

    // Where the writing stands, to go back to and write a segment otherwise.
    struct Mark {
        std::size_t at = 0, pos = 0;
        CleanupNumericValuesPass::Separation separation;
    };
    Mark mark() const { return {static_cast<std::size_t>(at_ - buffer_.data()), pos_, separation_}; }
    void backTo(const Mark& m)
    {
        at_ = buffer_.data() + m.at;
        pos_ = m.pos;
        separation_ = m.separation;
    }

    // The command `letter` in place of the text between the number before and number i.
    void command(std::size_t i, char letter)
    {
        *at_++ = letter;
        pos_ = nums_[i].begin;
        separation_ = {};
    }

    // Number i as the source wrote it.
    void asWritten(std::size_t i)
    {
        gap(i);
        last_ = static_cast<std::size_t>(at_ - buffer_.data());
        const std::string_view token = d_.substr(nums_[i].begin, nums_[i].end - nums_[i].begin);
        append(token, token.find_first_of(".eE") != std::string_view::npos);
    }

    void flag(std::size_t i)
    {
        gap(i);
        *at_ = ' ';
        at_ += separation_.afterNumber;
        *at_++ = d_[nums_[i].begin];
        separation_ = {};
    }

    // The rest: closing commands, trailing space, or text after an error, as written.
    std::string finish()
    {
        std::string out;
        std::string_view rest = d_.substr(std::min(pos_, d_.size()));
        const bool space = !rest.empty() && separation_.afterNumber && (isDigit(rest[0]) || rest[0] == '.');
        const auto size = static_cast<std::size_t>(at_ - buffer_.data());
        out.reserve(size + rest.size() + (space ? 1 : 0));
        out.append(buffer_.data(), size);
        if (space)
            out += ' ';
        out.append(rest);
        return out;
    }

private:
    // A number too long for the room made at the start.
    void append(std::string_view text, bool point)
    {
        const auto size = static_cast<std::size_t>(at_ - buffer_.data());
        if (buffer_.size() < size + text.size() + 64) {
            buffer_.resize(2 * buffer_.size() + text.size() + 64);
            at_ = buffer_.data() + size;
        }
        const char first = text.empty() ? '\0' : text[0];
        if (separation_.afterNumber && (isDigit(first) || (first == '.' && !separation_.afterNumberHasPoint)))
            *at_++ = ' ';
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
        separation_ = {true, point};
    }

    // The text between the last number and number i: mostly a separator or nothing.
    void gap(std::size_t i)
    {
        const Num& n = nums_[i];
        const std::size_t length = n.begin - pos_;
        if (length <= 8)
            std::memcpy(at_, d_.data() + pos_, 8); // the zeros after d allow it
        else
            std::memcpy(at_, d_.data() + pos_, length);
        at_ += length;
        separation_.afterNumber = separation_.afterNumber && length == 0;
        pos_ = n.end;
    }

    std::string_view d_;
    const std::vector<Num>& nums_;
    std::vector<char>& buffer_;
    char* at_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t last_ = 0; // where the last number's text begins in the buffer
    CleanupNumericValuesPass::Separation separation_;
};

Scratch& threadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// One rounding of one path, stage by stage, in the tables of a Scratch.
class Rounding {
public:
    Rounding(Scratch& w, int precision, double strokeWidth, bool stroked, bool dashed)
        : w_(w), nums_(w.nums), segs_(w.segs), src_(w.src), xFrom_(w.xFrom), yFrom_(w.yFrom), slots_(w.slots),
          dec_(w.dec), precision_(precision), step_(negativePowers()[static_cast<std::size_t>(precision)]),
          strokeWidth_(strokeWidth), stroked_(stroked), dashed_(stroked && dashed)
    {
    }

    std::string run(std::string_view source)
    {
        // A copy followed by zeros, so that scans may read ahead without looking for the end.
        w_.source.assign(source.begin(), source.end());
        w_.source.resize(source.size() + 32, '\0');
        const std::string_view d(w_.source.data(), source.size());
        parsePath(d, nums_, segs_);
        readPoints();
        dec_.assign(src_.size(), precision_);
        protectShortSegments();
        keepSharpCorners();
        w_.sameAs.clear();
        w_.linked.clear();
        unify();
        if (!keepArcs())
            return std::string(d); // no rounding keeps an arc's shape
        return write(d);
    }

private:
    double number(const Seg& seg, int a) const { return nums_[seg.first + static_cast<std::size_t>(a)].value; }
    Point pointAt(int slot) const { return slot >= 0 ? src_[static_cast<std::size_t>(slot)] : Point{}; }

    // Points of the path in absolute source coordinates. Each segment's end point is a
    // slot; control points are slots too. A closepath's end is its subpath's start.
    void readPoints()
    {
        src_.clear();
        xFrom_.clear();
        yFrom_.clear();
        slots_.assign(segs_.size(), SegSlots{});
        int current = -1, subpathStart = -1;
        Point cur{0, 0};
        for (std::size_t k = 0; k < segs_.size(); ++k) {
            const Seg& seg = segs_[k];
            const bool rel = seg.cmd >= 'a' && seg.cmd <= 'z';
            const char up = static_cast<char>(rel ? seg.cmd - 32 : seg.cmd);
            SegSlots& ss = slots_[k];
            ss.start = current;
            if (up == 'Z') {
                ss.points[0] = subpathStart; // the closing line's end; no number of its own
                if (subpathStart >= 0) {
                    current = subpathStart;
                    cur = src_[static_cast<std::size_t>(subpathStart)];
                }
                continue;
            }
            auto addPoint = [&](double x, double y) {
                const int slot = static_cast<int>(src_.size());
                src_.push_back({rel ? cur.x + x : x, rel ? cur.y + y : y});
                xFrom_.push_back(slot);
                yFrom_.push_back(slot);
                ss.points[ss.count++] = slot;
            };
            // Before any drawn point (a path must start with "M") the current point is 0,0.
            auto carried = [&](const std::vector<int>& from, int slot) {
                return current >= 0 ? from[static_cast<std::size_t>(current)] : slot;
            };
            switch (up) {
            case 'H':
                addPoint(number(seg, 0), 0);
                src_.back().y = cur.y;
                yFrom_.back() = carried(yFrom_, yFrom_.back());
                break;
            case 'V':
                addPoint(0, number(seg, 0));
                src_.back().x = cur.x;
                xFrom_.back() = carried(xFrom_, xFrom_.back());
                break;
            case 'A': addPoint(number(seg, 5), number(seg, 6)); break;
            default:
                for (int a = 0; a < argCount(up); a += 2)
                    addPoint(number(seg, a), number(seg, a + 1));
            }
            current = ss.points[ss.count - 1];
            cur = src_[static_cast<std::size_t>(current)];
            if (up == 'M')
                subpathStart = current;
        }
    }

    // Raises the decimals of both coordinates of a slot, wherever they are written.
    void raise(int slot, int decimals)
    {
        if (slot < 0)
            return;
        const int want = std::min(decimals, kMaxDecimals);
        for (int owner : {xFrom_[static_cast<std::size_t>(slot)], yFrom_[static_cast<std::size_t>(slot)]}) {
            int& d = dec_[static_cast<std::size_t>(owner)];
            if (want > d) {
                d = want;
                raised_ = true;
            }
        }
    }

    // Where a slot ends up in the output: each coordinate rounded as it is written.
    Point roundedAt(int slot, int atLeast) const
    {
        const std::size_t i = static_cast<std::size_t>(slot);
        const Point p = src_[i];
        return Point{roundTo(p.x, std::max(atLeast, dec_[static_cast<std::size_t>(xFrom_[i])])),
                     roundTo(p.y, std::max(atLeast, dec_[static_cast<std::size_t>(yFrom_[i])]))};
    }

    // Short segments and control arms (a few rounding steps long) keep their direction:
    // joins, caps and tangents follow it. Zero-length ones stay zero-length because equal
    // points round alike.
    void protectShortSegments()
    {
        const double shortSegment = 20 * step_;
        auto protect = [&](int a, int b) {
            if (a < 0 || b < 0)
                return;
            Point pa = pointAt(a), pb = pointAt(b);
            const double squared = (pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y);
            if (!(squared < shortSegment * shortSegment))
                return;
            int need = decimalsForDirection(std::sqrt(squared));
            if (need > precision_) {
                raise(a, need);
                raise(b, need);
            }
        };
        for (std::size_t k = 0; k < segs_.size(); ++k) {
            const SegSlots& ss = slots_[k];
            char up = static_cast<char>(segs_[k].cmd & ~0x20);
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
    }

    // Sharp corners: a miter join's tip lies far out along the bisector, and a small turn
    // of either arm swings it by the square of its length ratio. The points that set the
    // two directions keep enough decimals that the tip moves no more than a rounding step
    // for a stroke up to two thousand steps wide, or the path's own stroke when it is known
    // to be wider (then every join counts: beside a stroke several times the arms' length
    // even a wide corner's edges reach far).
    // Measures the source shape of every arc that draws on the way.
    void keepSharpCorners()
    {
        // How far each arc's end directions may turn when rounded (sharp corners narrow it).
        std::vector<double>& arcTurn = w_.arcTurn;
        arcTurn.assign(segs_.size(), 1e9);
        std::vector<SourceArc>& sourceArcs = w_.arcs;
        sourceArcs.clear();
        auto distinct = [&](int a, int b) {
            Point pa = pointAt(a), pb = pointAt(b);
            return a >= 0 && b >= 0 && (pa.x != pb.x || pa.y != pb.y);
        };
        auto sharpCorner = [&](const Tangent& in, const Tangent& out) {
            if (in.from < 0 || out.from < 0)
                return;
            auto arm = [&](const Tangent& t, double& x, double& y, double& length) {
                if (t.arc >= 0) {
                    x = t.arm.x, y = t.arm.y, length = t.length;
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
            // A turn of at most 90 degrees (most joins) leaves an angle of at least 90 at
            // the corner: the cosine below would be 0 or less. Beside a stroke known to be
            // wider every join counts: its edges reach out by half the width from any corner.
            const double wide = std::max(2000 * step_, strokeWidth_);
            const bool wideStroke = wide > 2000 * step_;
            const double dot = ux * vx + uy * vy;
            if (!(lu > 0 && lv > 0) || (dot >= 0 && !wideStroke))
                return;
            // cos of the angle between the arms at the corner (-u and v).
            const double cosine = -dot / (lu * lv);
            if (cosine < 0.5 && !wideStroke) // wider than 60 degrees: the miter stays short
                return;
            const double sinHalf = std::sqrt(std::max(1e-12, (1 - cosine) / 2));
            const double ratio = 1 / sinHalf;
            if (ratio > 100) // a turn back on itself: beyond any miter limit, always beveled
                return;
            const int need = static_cast<int>(std::ceil(
                precision_ + std::log10(wide * ratio * ratio * std::sqrt(2.0) / (4 * std::min(lu, lv))) - 1e-9));
            if (need > precision_) {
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
        // Start and end tangents of each drawn segment (none for moves and closes), each
        // corner judged as soon as the segment after it is known; the order of the
        // judgements does not matter, each only raises decimals.
        Tangent previousEnd, subpathStart;
        int subpathFirst = -1;
        for (std::size_t k = 0; k < segs_.size(); ++k) {
            SegSlots& ss = slots_[k];
            const Seg& seg = segs_[k];
            const char up = static_cast<char>(seg.cmd & ~0x20);
            Tangent start, end;
            if (up == 'A' && ss.start >= 0 && distinct(ss.start, ss.points[0])) {
                Point p0 = pointAt(ss.start), p1 = pointAt(ss.points[0]);
                SourceArc arc;
                arc.centre = arcCentre(p0, number(seg, 0), number(seg, 1), number(seg, 2), number(seg, 3) != 0,
                                       number(seg, 4) != 0, p1);
                std::tie(arc.startAngle, arc.endAngle) = arcDirections(arc.centre);
                arc.startArm = {std::cos(arc.startAngle), std::sin(arc.startAngle)};
                arc.endArm = {std::cos(arc.endAngle), std::sin(arc.endAngle)};
                ss.arc = static_cast<int>(sourceArcs.size());
                sourceArcs.push_back(arc);
                const double chord = std::hypot(p1.x - p0.x, p1.y - p0.y);
                start = {ss.start, ss.points[0], static_cast<int>(k), arc.startArm, chord};
                end = {ss.start, ss.points[0], static_cast<int>(k), arc.endArm, chord};
            } else if (up != 'M' && up != 'A' && up != 'Z' && ss.count > 0 && ss.start >= 0) {
                for (int i = 0; i < ss.count; ++i)
                    if (distinct(ss.start, ss.points[i])) {
                        start = Tangent::line(ss.start, ss.points[i]);
                        break;
                    }
                const int last = ss.points[ss.count - 1];
                for (int i = ss.count - 2; i >= -1; --i) {
                    const int from = i >= 0 ? ss.points[i] : ss.start;
                    if (distinct(from, last)) {
                        end = Tangent::line(from, last);
                        break;
                    }
                }
            }
            // The corner between the segment before and this one.
            if (k > 0 && (segs_[k - 1].cmd & ~0x20) != 'M')
                sharpCorner(previousEnd, start);
            if (static_cast<int>(k) == subpathFirst)
                subpathStart = start;
            if (up == 'M')
                subpathFirst = static_cast<int>(k) + 1;
            if (up == 'Z' && subpathFirst >= 0 && static_cast<std::size_t>(subpathFirst) < segs_.size() && k > 0) {
                // The closing line, then the corner where the subpath began.
                const Tangent closing = Tangent::line(ss.start, ss.points[0]);
                if (distinct(closing.from, closing.to)) {
                    sharpCorner(previousEnd, closing);
                    sharpCorner(closing, subpathStart);
                } else {
                    sharpCorner(previousEnd, subpathStart);
                }
            }
            previousEnd = end;
        }
    }

    // Points that coincide in the source must round alike: both coordinates of every one
    // of them get the most decimals any of them has. Raising a carried coordinate can
    // raise another group's, so this runs until nothing changes.
    void unify()
    {
        if (!raised_)
            return;
        std::vector<std::size_t>& sameAs = w_.sameAs; // for each slot, the first slot at its place
        std::vector<int>& linked = w_.linked;
        if (sameAs.empty()) {
            // An open-addressing table of the places seen, twice as large as needed.
            std::size_t size = 16;
            while (size < 2 * src_.size())
                size *= 2;
            std::vector<std::size_t>& table = w_.table;
            std::vector<std::pair<long long, long long>>& keys = w_.keys;
            table.assign(size, SIZE_MAX);
            keys.resize(src_.size());
            sameAs.resize(src_.size());
            for (std::size_t i = 0; i < src_.size(); ++i) {
                keys[i] = {roundToInteger(src_[i].x * 1e9), roundToInteger(src_[i].y * 1e9)};
                const auto hash = static_cast<std::uint64_t>(keys[i].first) * 0x9E3779B97F4A7C15ull ^
                                  static_cast<std::uint64_t>(keys[i].second) * 0xC2B2AE3D27D4EB4Full;
                std::size_t h = static_cast<std::size_t>(hash >> 20) & (size - 1);
                while (table[h] != SIZE_MAX && keys[table[h]] != keys[i])
                    h = (h + 1) & (size - 1);
                if (table[h] == SIZE_MAX)
                    table[h] = i;
                sameAs[i] = table[h];
            }
            // Only slots that share their place, or whose coordinates come from two slots,
            // can raise anything; the rest are left out of the rounds.
            std::vector<int>& members = w_.most;
            members.assign(src_.size(), 0);
            for (std::size_t i = 0; i < src_.size(); ++i)
                ++members[sameAs[i]];
            for (std::size_t i = 0; i < src_.size(); ++i)
                if (members[sameAs[i]] > 1 || xFrom_[i] != yFrom_[i])
                    linked.push_back(static_cast<int>(i));
        }
        std::vector<int>& most = w_.most;
        most.resize(src_.size());
        auto at = [](int i) { return static_cast<std::size_t>(i); };
        while (raised_) {
            raised_ = false;
            for (int i : linked)
                most[sameAs[at(i)]] = 0;
            for (int i : linked)
                most[sameAs[at(i)]] =
                    std::max({most[sameAs[at(i)]], dec_[at(xFrom_[at(i)])], dec_[at(yFrom_[at(i)])]});
            for (int i : linked)
                raise(i, most[sameAs[at(i)]]);
        }
    }

    // Whether arc k drawn with its numbers at `dd` decimals (and its end points as they
    // will be written) stays on its source curve, and turns at its ends no more than a
    // sharp corner there allows.
    bool arcHolds(std::size_t k, int dd)
    {
        const SegSlots& ss = slots_[k];
        const Seg& seg = segs_[k];
        const bool large = number(seg, 3) != 0, sweep = number(seg, 4) != 0;
        const Point p0 = pointAt(ss.start), p1 = pointAt(ss.points[0]);
        const Point q0 = ss.start >= 0 ? roundedAt(ss.start, dd) : Point{}, q1 = roundedAt(ss.points[0], dd);
        const double rx = roundTo(number(seg, 0), dd), ry = roundTo(number(seg, 1), dd), phi = roundTo(number(seg, 2), dd);
        const bool sourceDraws = p0.x != p1.x || p0.y != p1.y, roundedDraws = q0.x != q1.x || q0.y != q1.y;
        if (sourceDraws != roundedDraws)
            return false;
        // Nothing rounds away (numbers already this short): the very same arc.
        if (!sourceDraws || (q0.x == p0.x && q0.y == p0.y && q1.x == p1.x && q1.y == p1.y && rx == number(seg, 0) &&
                             ry == number(seg, 1) && phi == number(seg, 2)))
            return true;
        SourceArc& source = w_.arcs[static_cast<std::size_t>(ss.arc)];
        if (!source.sampled) {
            source.samples = arcSamples(source.centre);
            source.sampled = true;
        }
        const ArcCentre rounded = arcCentre(q0, rx, ry, phi, large, sweep, q1);
        const std::array<Point, 3> samples = arcSamples(rounded);
        const double tolerance = 2 * step_;
        for (int i = 0; i < 3; ++i)
            if (std::hypot(source.samples[i].x - samples[i].x, source.samples[i].y - samples[i].y) > tolerance)
                return false;
        const double turn = w_.arcTurn[k];
        if (turn >= 1e9)
            return true;
        auto turned = [](double a, double b) {
            double d = std::fabs(a - b);
            return std::min(d, 2 * kPi - d);
        };
        const auto [startAngle, endAngle] = arcDirections(rounded);
        return turned(startAngle, source.startAngle) <= turn && turned(endAngle, source.endAngle) <= turn;
    }

    // Arcs whose shape changes more than their end points move when rounded keep more
    // decimals: near a half circle the radius and the chord together decide between a
    // scaled-up half circle and a real arc, and a tiny change flips one into the other.
    // Each arc is judged by where its rounded curve goes, from its end points as they
    // will be written (a coordinate carried through "H" or "V" included), and judged
    // again whenever other points' decimals rise. False when 8 decimals are not enough.
    bool keepArcs()
    {
        std::vector<int>& arcDec = w_.arcDec;
        arcDec.assign(segs_.size(), precision_);
        // The decimals an arc's end points had when it last held: an arc whose ends have
        // not changed since holds again, and is not measured again.
        std::vector<std::uint32_t>& heldWith = w_.arcHeldWith;
        heldWith.assign(segs_.size(), UINT32_MAX);
        auto ends = [&](std::size_t k) {
            const SegSlots& ss = slots_[k];
            auto decimalsOf = [&](int slot, bool y) -> std::uint32_t {
                if (slot < 0)
                    return 15;
                const std::size_t i = static_cast<std::size_t>(slot);
                return static_cast<std::uint32_t>(dec_[static_cast<std::size_t>(y ? yFrom_[i] : xFrom_[i])]);
            };
            return decimalsOf(ss.start, false) | decimalsOf(ss.start, true) << 4 | decimalsOf(ss.points[0], false) << 8 |
                   decimalsOf(ss.points[0], true) << 12 | static_cast<std::uint32_t>(arcDec[k]) << 16;
        };
        for (bool again = true; again;) {
            again = false;
            for (std::size_t k = 0; k < segs_.size(); ++k) {
                if ((segs_[k].cmd & ~0x20) != 'A')
                    continue;
                const std::uint32_t now = ends(k);
                if (heldWith[k] == now)
                    continue;
                if (arcHolds(k, arcDec[k])) {
                    heldWith[k] = now;
                    continue;
                }
                int dd = arcDec[k] + 1;
                while (dd <= kMaxDecimals && !arcHolds(k, dd))
                    ++dd;
                if (dd > kMaxDecimals)
                    return false;
                arcDec[k] = dd;
                raise(slots_[k].start, dd);
                raise(slots_[k].points[0], dd);
                again = true;
            }
            unify();
        }
        return true;
    }

    // Digits for a coordinate that the web page reads as landing on `want` (added to
    // `*base`, where the number is a relative step) and that stand within `tolerance` of
    // `exact`: the fewest decimals from `decimals` on, as {steps, decimals}.
    static std::optional<std::pair<std::int64_t, int>> landing(double exact, float want, const float* base, int decimals,
                                                               double tolerance)
    {
        const double ideal = base ? static_cast<double>(want) - static_cast<double>(*base) : static_cast<double>(want);
        for (int k = decimals; k <= kMaxDecimals; ++k) {
            const double scale = kPowersOfTen[k];
            const double nearest = roundHalfAway(ideal * scale);
            for (const double n : {roundHalfAway(exact * scale), nearest, nearest - 1, nearest + 1}) {
                if (!(std::fabs(n) < Written::kExactBelow) || std::fabs(n / scale - exact) > tolerance)
                    continue;
                char buffer[CleanupNumericValuesPass::kNumberTextMax];
                bool point = false;
                const float read = pageNumber(CleanupNumericValuesPass::writeScaled(
                    static_cast<std::uint64_t>(std::fabs(n)), n < 0, k, buffer, point));
                if ((base ? *base + read : read) == want)
                    return std::pair{static_cast<std::int64_t>(n), k};
            }
            if (tolerance == 0)
                break; // more decimals of the same value read the same
        }
        return std::nullopt;
    }

    // Segment k, the last before a close, was written from `from` and the page reads it as
    // ending at `page`. Where its source ends on the subpath's start (to a few single
    // precision steps), the page must find the written end where it finds the source's,
    // measured from the start: on it, or the same hair off; else it strokes a closing hair
    // the source has not (or loses one it has), with joins of its own. Missing that, the
    // end is written otherwise, the first that lands of: its very value in absolute
    // coordinates (the command in upper case), then digits off its value by less than a
    // thousandth of a rounding step (and the source's own hair in double), relative and
    // then absolute; failing all, as it was.
    void keepClose(PathWriter& writer, const PathWriter::Mark& before, std::size_t k, int startSlot,
                   const Written& fromX, const Written& fromY, PagePoint pageBefore, PagePoint& page,
                   PagePoint pageStart, PagePoint source, PagePoint sourceStart)
    {
        const Seg& seg = segs_[k];
        const SegSlots& ss = slots_[k];
        const bool rel = seg.cmd >= 'a' && seg.cmd <= 'z';
        const char up = static_cast<char>(seg.cmd & ~0x20);
        if (startSlot < 0 || ss.count == 0)
            return;
        const bool writesX = up != 'V', writesY = up != 'H';
        const double wantX = static_cast<double>(pageStart.x) + (static_cast<double>(source.x) - static_cast<double>(sourceStart.x));
        const double wantY = static_cast<double>(pageStart.y) + (static_cast<double>(source.y) - static_cast<double>(sourceStart.y));
        const auto wx = static_cast<float>(wantX), wy = static_cast<float>(wantY);
        if (wx != wantX || wy != wantY || ((!writesX || page.x == wx) && (!writesY || page.y == wy)))
            return;
        // Four single precision steps at a coordinate's size.
        auto steps = [](float v) { return 4 * (std::nextafter(std::fabs(v), HUGE_VALF) - std::fabs(v)); };
        const auto end = static_cast<std::size_t>(ss.points[ss.count - 1]);
        const Point a = src_[end], b = src_[static_cast<std::size_t>(startSlot)];
        // The source's own hair (a hundredth of a rounding step at most) may go: the page
        // draws the end where it finds the source's.
        const double hairX = std::fabs(a.x - b.x), hairY = std::fabs(a.y - b.y);
        if (hairBeyond(a.x, b.x, std::max<double>(steps(wx), 1e-2 * step_)) ||
            hairBeyond(a.y, b.y, std::max<double>(steps(wy), 1e-2 * step_)))
            return; // a closing line of its own
        const Written toX = Written::of(a.x, dec_[end]), toY = Written::of(a.y, dec_[end]);
        using Digits = std::optional<std::pair<std::int64_t, int>>;
        Digits x, y;
        bool absolute = false;
        auto tryRelative = [&](double toleranceX, double toleranceY) {
            x = writesX ? landing(toX.toDouble() - fromX.toDouble(), wx, &pageBefore.x, std::max(toX.decimals, fromX.decimals),
                                  toleranceX)
                        : Digits{};
            y = writesY ? landing(toY.toDouble() - fromY.toDouble(), wy, &pageBefore.y, std::max(toY.decimals, fromY.decimals),
                                  toleranceY)
                        : Digits{};
            absolute = false;
            return (!writesX || x) && (!writesY || y);
        };
        auto tryAbsolute = [&](double toleranceX, double toleranceY) {
            x = writesX ? landing(toX.toDouble(), wx, nullptr, toX.decimals, toleranceX) : Digits{};
            y = writesY ? landing(toY.toDouble(), wy, nullptr, toY.decimals, toleranceY) : Digits{};
            absolute = true;
            return (!writesX || x) && (!writesY || y);
        };
        // Renderers that add up in double draw the end where it is written: a thousandth of
        // a rounding step keeps it on their start (a closing hair there too would be stroked).
        const double nearX = 1e-3 * step_ + hairX, nearY = 1e-3 * step_ + hairY;
        if (!tryAbsolute(0, 0) && !(rel && tryRelative(nearX, nearY)) && !tryAbsolute(nearX, nearY))
            return;
        writer.backTo(before);
        if (absolute && rel)
            writer.command(seg.first, up);
        if (up == 'H' || up == 'V') {
            const Digits& only = up == 'H' ? x : y;
            writer.text(seg.first, only->first, only->second);
        } else {
            for (int p = 0; p + 1 < ss.count; ++p) {
                const auto i = static_cast<std::size_t>(ss.points[p]);
                const Written cx = Written::of(src_[i].x, dec_[i]), cy = Written::of(src_[i].y, dec_[i]);
                const std::size_t n = seg.first + static_cast<std::size_t>(2 * p);
                if (absolute || !rel) {
                    writer.coordinate(n, cx);
                    writer.coordinate(n + 1, cy);
                } else {
                    writer.step(n, cx, fromX);
                    writer.step(n + 1, cy, fromY);
                }
            }
            const std::size_t n = seg.first + static_cast<std::size_t>(2 * (ss.count - 1));
            writer.text(n, x->first, x->second);
            writer.text(n + 1, y->first, y->second);
        }
        if (writesX)
            page.x = wx;
        if (writesY)
            page.y = wy;
    }

    // A subpath's move: its segment, where its text begins, and the point before it as the
    // page reads the written text and the source, and as written.
    struct Subpath {
        std::size_t first = 0;
        PathWriter::Mark mark;
        PagePoint page, source;
        Written x, y;
    };

    // The decimals number i is written with in the source (as many as are kept at most).
    int sourceDecimals(std::size_t i) const
    {
        const std::string_view token(w_.source.data() + nums_[i].begin, nums_[i].end - nums_[i].begin);
        if (token.find_first_of("eE") != std::string_view::npos)
            return kMaxDecimals;
        const std::size_t point = token.find('.');
        return point == std::string_view::npos ? 0 : std::min<int>(kMaxDecimals, static_cast<int>(token.size() - point - 1));
    }

    // At the close after segment `close` - 1 of a stroked subpath whose source ends on its
    // start (to a hair): the page adds its numbers up in single precision and strokes the
    // closing hair it finds, renderers that add up in double find the end on the start.
    // Where the written subpath misses either (its last segment an arc, its start a single
    // precision sum the rounded numbers do not reach, or a source the page reads a hair
    // off), its numbers are written again as the source wrote them, so that each sums what
    // it summed for the source: from the same relative move where both find the point
    // before it where they find the source's, else from an absolute move whose digits the
    // page reads as the source's start (within half a rounding step of it, a thousandth
    // where an absolute end must meet it).
    void keepSubpath(PathWriter& writer, const Subpath& subpath, std::size_t close, int startSlot, Written& curX,
                     Written& curY, Written& startX, Written& startY, PagePoint& page, PagePoint& pageStart,
                     PagePoint source, PagePoint sourceStart)
    {
        const SegSlots& lastSlots = slots_[close - 1];
        if (startSlot < 0 || lastSlots.count == 0)
            return;
        const Point a = src_[static_cast<std::size_t>(lastSlots.points[lastSlots.count - 1])];
        const Point b = src_[static_cast<std::size_t>(startSlot)];
        auto steps = [](double v) {
            const float f = std::fabs(static_cast<float>(v));
            return static_cast<double>(4 * (std::nextafter(f, HUGE_VALF) - f));
        };
        const double hairX = std::fabs(a.x - b.x), hairY = std::fabs(a.y - b.y);
        // A dash pattern is laid along the lengths the page adds up in single precision, a
        // closing hair among them: where the page finds one, ends moved by a rounding step's
        // fraction turn the join at which the last dash meets the first. A dashed subpath
        // closing within a rounding step of its start keeps its numbers wherever the page
        // finds a hair in the source.
        const double ownX = std::max(steps(b.x), dashed_ ? step_ : 1e-2 * step_);
        const double ownY = std::max(steps(b.y), dashed_ ? step_ : 1e-2 * step_);
        if (hairBeyond(a.x, b.x, ownX) || hairBeyond(a.y, b.y, ownY))
            return; // a closing line of its own
        // Hairs within a hundredth of a rounding step of the source's stay as rounding
        // leaves them: the page leaves out closing lines shorter than about 2.4e-4 pixels,
        // and strokes the few pixels longer ones reach with joins that keep the outline.
        auto gap = [](float end, float start) { return static_cast<double>(end) - static_cast<double>(start); };
        const double unseen = 1e-2 * step_;
        const double nearX = 1e-3 * step_ + hairX, nearY = 1e-3 * step_ + hairY;
        const bool pageAlike =
            dashed_ ? source.x == sourceStart.x && source.y == sourceStart.y && page.x == pageStart.x && page.y == pageStart.y
                    : std::fabs(gap(page.x, pageStart.x) - gap(source.x, sourceStart.x)) < unseen &&
                          std::fabs(gap(page.y, pageStart.y) - gap(source.y, sourceStart.y)) < unseen;
        if (pageAlike && std::fabs(curX.toDouble() - startX.toDouble()) <= nearX &&
            std::fabs(curY.toDouble() - startY.toDouble()) <= nearY)
            return;
        const Seg& move = segs_[subpath.first];
        const std::size_t m = move.first;
        const bool rel = move.cmd == 'm' && subpath.first > 0;
        const Point before = pointAt(slots_[subpath.first].start);
        const bool samePoint = !rel || (subpath.page.x == subpath.source.x && subpath.page.y == subpath.source.y &&
                                        subpath.x.toDouble() == before.x && subpath.y.toDouble() == before.y);
        std::optional<std::pair<std::int64_t, int>> x, y;
        if (!samePoint) {
            // Renderers adding up in double find the source's start where it is written: a
            // subpath of relative steps from it moves with it, as rounding moves any point;
            // an absolute end must still meet it.
            bool relative = true;
            for (std::size_t j = subpath.first + 1; j < close; ++j)
                relative = relative && segs_[j].cmd >= 'a';
            const double tolerance = relative ? 0.5 * step_ : 1e-3 * step_;
            x = landing(b.x, sourceStart.x, nullptr, dec_[static_cast<std::size_t>(startSlot)], tolerance);
            y = landing(b.y, sourceStart.y, nullptr, dec_[static_cast<std::size_t>(startSlot)], tolerance);
            if (!x || !y)
                return;
        }
        writer.backTo(subpath.mark);
        if (samePoint) {
            writer.asWritten(m);
            writer.asWritten(m + 1);
            const int fromX = rel ? subpath.x.decimals : 0, fromY = rel ? subpath.y.decimals : 0;
            startX = Written::of(b.x, std::min(kMaxDecimals, std::max(fromX, sourceDecimals(m))));
            startY = Written::of(b.y, std::min(kMaxDecimals, std::max(fromY, sourceDecimals(m + 1))));
        } else {
            writer.absoluteMove(m, x->first, x->second);
            writer.text(m + 1, y->first, y->second);
            startX = {0, x->first, x->second, true};
            startY = {0, y->first, y->second, true};
            // Pairs after a move continue it: relative ones need their own command now.
            const std::size_t next = segs_[subpath.first + 1].first;
            const std::string_view between(w_.source.data() + nums_[m + 1].end, nums_[next].begin - nums_[m + 1].end);
            if (segs_[subpath.first + 1].cmd == 'l' && between.find('l') == std::string_view::npos)
                writer.command(next, 'l');
        }
        const Seg& last = segs_[close - 1];
        const std::size_t end = last.first + static_cast<std::size_t>(argCount(static_cast<char>(last.cmd & ~0x20)));
        for (std::size_t i = m + 2; i < end; ++i) {
            if (nums_[i].flag)
                writer.flag(i);
            else
                writer.asWritten(i);
        }
        curX = startX, curY = startY;
        page = source, pageStart = sourceStart;
    }

    // The text of every number, in order: absolute ones are the rounded point, relative
    // ones the step from the rounded previous point as a renderer will have placed it.
    // The web page adds the steps up in single precision; the point before a close is
    // kept where the page finds the source's (keepClose).
    std::string write(std::string_view d)
    {
        PathWriter writer(d, nums_, w_.text);
        // The current point and the subpath's start as written; kept in plain variables,
        // not passed around as one block, so that each is read back as it was stored.
        Written curX, curY, startX, startY;
        bool inSubpath = false;
        int startSlot = -1;
        // The same two as the page reads the written text, and as it reads the source.
        PagePoint page, pageStart, source, sourceStart;
        // The subpath's move: where its text begins and the points before it, to write the
        // subpath again as the source wrote it (keepSubpath); whether a close came since.
        Subpath subpath;
        bool closedSince = false;
        auto sourceNumber = [&](std::size_t i) { return pageNumber(d.substr(nums_[i].begin, nums_[i].end - nums_[i].begin)); };
        auto read = [&](float& coordinate, bool rel, float number) { coordinate = rel ? coordinate + number : number; };
        for (std::size_t k = 0; k < segs_.size(); ++k) {
            const Seg& seg = segs_[k];
            const bool rel = seg.cmd >= 'a' && seg.cmd <= 'z';
            const char up = static_cast<char>(rel ? seg.cmd - 32 : seg.cmd);
            const SegSlots& ss = slots_[k];
            if (up == 'Z') {
                if (inSubpath && stroked_ && !closedSince && k > subpath.first + 1)
                    keepSubpath(writer, subpath, k, startSlot, curX, curY, startX, startY, page, pageStart, source,
                                sourceStart);
                if (inSubpath)
                    curX = startX, curY = startY, page = pageStart, source = sourceStart;
                closedSince = true;
                continue;
            }
            const PagePoint sourceBefore = source;
            // Where the page finds the source's end of this segment.
            const std::size_t last = seg.first + static_cast<std::size_t>(argCount(up)) - 1;
            if (up != 'V')
                read(source.x, rel, sourceNumber(up == 'H' ? last : last - 1));
            if (up != 'H')
                read(source.y, rel, sourceNumber(last));
            const PathWriter::Mark before = writer.mark();
            const PagePoint pageBefore = page;
            const Written fromX = curX, fromY = curY;
            auto put = [&](std::size_t numIndex, const Written& to, const Written& from) {
                if (rel)
                    writer.step(numIndex, to, from);
                else
                    writer.coordinate(numIndex, to);
            };
            auto at = [&](int slot) { return static_cast<std::size_t>(slot); };
            switch (up) {
            case 'H':
            case 'V': {
                // One coordinate; the other is carried.
                const std::size_t i = at(ss.points[0]);
                Written& current = up == 'V' ? curY : curX;
                const Written written = Written::of(up == 'V' ? src_[i].y : src_[i].x, dec_[i]);
                put(seg.first, written, current);
                read(up == 'V' ? page.y : page.x, rel, pageNumber(writer.lastNumber()));
                current = written;
                break;
            }
            case 'A': {
                for (std::size_t a = 0; a < 3; ++a)
                    writer.number(seg.first + a, nums_[seg.first + a].value, w_.arcDec[k]);
                writer.flag(seg.first + 3);
                writer.flag(seg.first + 4);
                const std::size_t i = at(ss.points[0]);
                const Written x = Written::of(src_[i].x, dec_[i]), y = Written::of(src_[i].y, dec_[i]);
                put(seg.first + 5, x, curX);
                read(page.x, rel, pageNumber(writer.lastNumber()));
                put(seg.first + 6, y, curY);
                read(page.y, rel, pageNumber(writer.lastNumber()));
                curX = x, curY = y;
                break;
            }
            default: {
                // Every point of a segment is relative to the segment's start.
                for (int p = 0; p < ss.count; ++p) {
                    const std::size_t i = at(ss.points[p]);
                    const Written x = Written::of(src_[i].x, dec_[i]), y = Written::of(src_[i].y, dec_[i]);
                    const std::size_t numIndex = seg.first + static_cast<std::size_t>(2 * p);
                    put(numIndex, x, fromX);
                    if (p + 1 == ss.count)
                        read(page.x, rel, pageNumber(writer.lastNumber()));
                    put(numIndex + 1, y, fromY);
                    if (p + 1 == ss.count)
                        read(page.y, rel, pageNumber(writer.lastNumber()));
                    curX = x, curY = y;
                }
            }
            }
            if (up == 'M') {
                startX = curX, startY = curY;
                pageStart = page, sourceStart = source;
                startSlot = ss.points[0];
                inSubpath = true;
                subpath = {k, before, pageBefore, sourceBefore, fromX, fromY};
                closedSince = false;
            } else if (stroked_ && inSubpath && up != 'A' && k + 1 < segs_.size() &&
                       (segs_[k + 1].cmd & ~0x20) == 'Z') {
                keepClose(writer, before, k, startSlot, fromX, fromY, pageBefore, page, pageStart, source, sourceStart);
            }
        }
        return writer.finish();
    }

    Scratch& w_;
    std::vector<Num>& nums_;
    std::vector<Seg>& segs_;
    std::vector<Point>& src_;
    std::vector<int>& xFrom_;
    std::vector<int>& yFrom_;
    std::vector<SegSlots>& slots_;
    std::vector<int>& dec_;
    const int precision_;
    const double step_; // 10^-precision
    const double strokeWidth_; // the widest stroke the path is known to be drawn with, or 0
    const bool stroked_;       // it may be stroked
    const bool dashed_;        // its stroke may be dashed
    bool raised_ = false;
};

} // namespace

ArcEllipse arcEllipse(double x0, double y0, double rx, double ry, double degrees, bool large, bool sweep, double x1,
                      double y1)
{
    const ArcCentre a = arcCentre({x0, y0}, rx, ry, degrees, large, sweep, {x1, y1});
    return {a.line, a.cx, a.cy, a.rx, a.ry, a.c, a.s, a.theta1, a.dtheta};
}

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

std::optional<std::string> roundedPathData(std::string_view d, int precision, double strokeWidth, bool stroked,
                                           bool dashed)
{
    precision = std::clamp(precision, 0, kMaxDecimals);
    // Numbers already at most `precision` decimals long round to themselves, and so does
    // every point they reach: the text stays as it is. Most paths of a clean document are.
    if (pathDataIsRounded(d, precision))
        return std::nullopt;
    Scratch& scratch = threadScratch();
    std::string rounded = Rounding(scratch, precision, std::isfinite(strokeWidth) ? strokeWidth : 0, stroked, dashed).run(d);
    scratch.trim();
    return rounded;
}

std::optional<std::array<double, 4>> pathDataBounds(std::string_view d)
{
    Scratch& scratch = threadScratch();
    std::vector<Num>& nums = scratch.nums;
    std::vector<Seg>& segs = scratch.segs;
    scratch.source.assign(d.begin(), d.end());
    scratch.source.resize(d.size() + 32, '\0'); // the scan reads ahead into zeros
    parsePath(std::string_view(scratch.source.data(), d.size()), nums, segs);
    std::array<double, 4> box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    auto add = [&](double x, double y, double margin) {
        box[0] = std::min(box[0], x - margin);
        box[1] = std::min(box[1], y - margin);
        box[2] = std::max(box[2], x + margin);
        box[3] = std::max(box[3], y + margin);
    };
    Point current{0, 0}, start{0, 0};
    for (const Seg& seg : segs) {
        const bool relative = seg.cmd >= 'a' && seg.cmd <= 'z';
        const char up = static_cast<char>(relative ? seg.cmd - 32 : seg.cmd);
        const auto value = [&](int k) { return nums[seg.first + static_cast<std::size_t>(k)].value; };
        const Point origin = relative ? current : Point{0, 0};
        Point end = current;
        switch (up) {
        case 'Z': end = start; break;
        case 'H': end.x = origin.x + value(0); break;
        case 'V': end.y = origin.y + value(0); break;
        case 'A': {
            end = {origin.x + value(5), origin.y + value(6)};
            // The arc stays within its ellipse, whose radii grow to half the chord when
            // shorter: within twice that of its start.
            const double radius = std::max({std::fabs(value(0)), std::fabs(value(1)),
                                            std::hypot(end.x - current.x, end.y - current.y) / 2});
            add(current.x, current.y, 2 * radius);
            break;
        }
        default:
            for (int a = 0; a + 1 < argCount(up); a += 2)
                add(origin.x + value(a), origin.y + value(a + 1), 0);
            end = {origin.x + value(argCount(up) - 2), origin.y + value(argCount(up) - 1)};
        }
        add(end.x, end.y, 0);
        current = end;
        if (up == 'M')
            start = end;
    }
    scratch.trim();
    if (!(box[0] <= box[2]) || !std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) ||
        !std::isfinite(box[3]))
        return std::nullopt;
    return box;
}

namespace {

// The gap at each close of path data `d`, its numbers read by `number` (single precision as
// the page reads them, or double) and summed in the type it gives.
template <typename Number>
std::vector<std::array<double, 2>> closeGapsAs(std::string_view d, Number number)
{
    Scratch& scratch = threadScratch();
    scratch.source.assign(d.begin(), d.end());
    scratch.source.resize(d.size() + 32, '\0'); // the scan reads ahead into zeros
    const std::string_view text(scratch.source.data(), d.size());
    parsePath(text, scratch.nums, scratch.segs);
    std::vector<std::array<double, 2>> gaps;
    using Value = decltype(number(text, Num{}));
    Value x = 0, y = 0, startX = 0, startY = 0;
    for (const Seg& seg : scratch.segs) {
        const bool relative = seg.cmd >= 'a' && seg.cmd <= 'z';
        const char up = static_cast<char>(seg.cmd & ~0x20);
        if (up == 'Z') {
            gaps.push_back({static_cast<double>(x) - static_cast<double>(startX), static_cast<double>(y) - static_cast<double>(startY)});
            x = startX, y = startY;
            continue;
        }
        const std::size_t last = seg.first + static_cast<std::size_t>(argCount(up)) - 1;
        if (up != 'V')
            x = (relative ? x : Value(0)) + number(text, scratch.nums[up == 'H' ? last : last - 1]);
        if (up != 'H')
            y = (relative ? y : Value(0)) + number(text, scratch.nums[last]);
        if (up == 'M')
            startX = x, startY = y;
    }
    scratch.trim();
    return gaps;
}

} // namespace

std::vector<std::array<double, 2>> pageCloseGaps(std::string_view d)
{
    return closeGapsAs(d, [](std::string_view text, const Num& n) { return pageNumber(text.substr(n.begin, n.end - n.begin)); });
}

std::vector<std::array<double, 2>> closeGaps(std::string_view d)
{
    return closeGapsAs(d, [](std::string_view, const Num& n) { return n.value; });
}

std::string roundPathData(std::string_view d, int precision)
{
    std::optional<std::string> rounded = roundedPathData(d, precision);
    return rounded ? std::move(*rounded) : std::string(d);
}

} // namespace norv
