#pragma once
// Rounding of path data that keeps the drawn shape: every point lands within the printed
// precision of its source position, whatever the mix of absolute and relative commands.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Rewrites the numbers of path data `d` to `precision` decimals (0...8), keeping commands,
// separators and arc flags as written. Relative offsets are taken from the already
// rounded previous point, so errors never pile up and a path that returns to an earlier
// point still meets it exactly. Points joined by a very short segment or control arm, and
// arcs whose shape hangs on their last digits (radius near half the chord), keep as many
// more decimals as their shape needs; if 8 are not enough, the whole value is returned as
// written. Text after a syntax error (which renderers ignore) is copied unchanged.
std::string roundPathData(std::string_view d, int precision);

// roundPathData's result, or none when `d` is already in its shortest form
// (pathDataIsRounded) and comes back as it is. `strokeWidth`, when given, is the widest
// stroke the path is drawn with, in its own units: sharp corners keep their miters in place
// for it when it is wider than two thousand rounding steps. `stroked`: whether it may be
// stroked at all; only then is the point before each close kept where the web page finds
// the source's, on its subpath's start or a hair off, and on the start for renderers that
// add up in double (a fill does not show the hair); a subpath no rounded digits close so
// keeps its source's numbers. `dashed`: whether its stroke may be dashed; then a subpath
// closing within a rounding step of its start keeps its source's numbers wherever the page
// finds a closing hair in them (it lays the dashes along the lengths it adds up).
std::optional<std::string> roundedPathData(std::string_view d, int precision, double strokeWidth = 0,
                                           bool stroked = true, bool dashed = false);

// Whether a number token is already in its shortest form at `precision` decimals: plain
// digits, no "+", no needless zeros, no exponent, at most `precision` decimals and few
// enough digits for a double to hold exactly. Rounding leaves such a number as it is.
bool isShortestNumber(std::string_view token, int precision);

// Whether every number of path data `d` is already in its shortest form at `precision`
// decimals (as isShortestNumber judges each), so that roundPathData returns `d` unchanged.
bool pathDataIsRounded(std::string_view d, int precision);

// The box around every point of path data `d` as renderers read it (its ends and control
// points, each arc with room for its bulge), as {minX, minY, maxX, maxY}; none when the
// data reaches no point.
std::optional<std::array<double, 4>> pathDataBounds(std::string_view d);

// For each close of path data `d` (up to its first syntax error), where the web page
// finds the point before it, less its subpath's start: the page reads numbers and adds up
// relative steps in single precision, so {0, 0} only where they meet exactly there.
std::vector<std::array<double, 2>> pageCloseGaps(std::string_view d);

// The same, as renderers that read and add up path data in double precision find it.
std::vector<std::array<double, 2>> closeGaps(std::string_view d);

// An arc of path data as its ellipse, by the endpoint-to-centre conversion renderers use
// (radii grown to reach both ends where they fall short): its centre, radii, the cosine and
// sine of its turn, and the angles it starts at and sweeps, in radians; `line` where a
// radius is 0 and the arc is drawn as a straight line.
struct ArcEllipse {
    bool line = false;
    double cx = 0, cy = 0, rx = 0, ry = 0, cos = 1, sin = 0, start = 0, sweep = 0;
};
ArcEllipse arcEllipse(double x0, double y0, double rx, double ry, double degrees, bool large, bool sweep, double x1,
                      double y1);

// std::round (halves away from zero, the sign of zero kept) without the library call and
// without a branch on the digits: below 2^52 the fraction a truncation leaves is exact,
// above it every double is whole.
inline double roundHalfAway(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0)) // 2^52; also infinities and NaN
        return v;
    const double whole = static_cast<double>(static_cast<std::int64_t>(v));
    const double carry = std::fabs(v - whole) >= 0.5 ? 1.0 : 0.0;
    return std::copysign(std::fabs(whole) + carry, v);
}

} // namespace norv
