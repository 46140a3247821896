/*
 * Works out from what scale, in pixels per unit, the engines draw dashes or folded short curves
 * differently, by holding an outline against bands tied to the stroke's width. The scale functions
 * divide a threshold in pixels of stroke by that width, and 0 means no such scale was found. Those
 * for paths take the pieces of strokeOutline() and hand each cubic to turnsTightly(), which
 * samples it; those for circles, ellipses and curved outlines in general read the element's
 * attributes instead. They read dash lists as plain numbers, so text with units has to go through
 * dashLengthsInUserUnits() first. No state is kept between calls.
 */
#include "export/route/raster_dashes.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_cusps.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace norv {
namespace {

constexpr double kDashPi = 3.14159265358979323846;
// Used both for sampling a cubic and for walking an ellipse. It must stay a multiple of 4, or the
// quarter turns in dashedEllipseTurnScale() would not fall on whole steps.
constexpr int kTurnSteps = 1024;

} // namespace

// Matches the unit exactly as spelled, in lower case. A percentage gives 0 like an unknown unit,
// so dashLengthsInUserUnits() puts in its own factor for it.
double userUnitsPer(std::string_view unit)
{
    if (unit.empty() || unit == "px")
        return 1;
    if (unit == "in")
        return 96;
    if (unit == "cm")
        return 96 / 2.54;
    if (unit == "mm")
        return 96 / 25.4;
    if (unit == "pt")
        return 96.0 / 72;
    if (unit == "pc")
        return 16;
    return 0;
}

namespace {

// The angle comes from the normalised dot product, so it lies between 0 and 180 degrees and says
// nothing of the side turned to. The clamp matters for near-parallel directions, where rounding
// can push the cosine just past 1 and acos would give NaN. A direction of no length counts as no
// turn.
double turnBetween(double ax, double ay, double bx, double by)
{
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0))
        return 0;
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0)) * 180 / kDashPi;
}

// Whether cubic `c` (start, control points, end) turns `degrees` (a quarter round) within half
// of `width` around a point where its radius is under `share` of it (its ends included: a hook
// at the end of one curve is followed by the dashes of the next).
bool turnsTightly(const std::array<double, 8>& c, double width, double share = kDashedTurnRadiusShare,
                  bool midway = false, double degrees = 90)
{
    // One point of the cubic: its first derivative (the direction, not normalised), the length run
    // so far and the radius of curvature.
    struct Sample {
        double dx, dy, s, radius;
    };
    std::vector<Sample> samples(kTurnSteps + 1);
    double px = c[0], py = c[1], length = 0;
    for (int i = 0; i <= kTurnSteps; ++i) {
        const double t = static_cast<double>(i) / kTurnSteps, u = 1 - t;
        const auto at = [&](int k) {
            return u * u * u * c[k] + 3 * u * u * t * c[k + 2] + 3 * u * t * t * c[k + 4] + t * t * t * c[k + 6];
        };
        const auto first = [&](int k) {
            return 3 * u * u * (c[k + 2] - c[k]) + 6 * u * t * (c[k + 4] - c[k + 2]) + 3 * t * t * (c[k + 6] - c[k + 4]);
        };
        const auto second = [&](int k) {
            return 6 * u * (c[k + 4] - 2 * c[k + 2] + c[k]) + 6 * t * (c[k + 6] - 2 * c[k + 4] + c[k + 2]);
        };
        const double x = at(0), y = at(1), dx = first(0), dy = first(1);
        // Length is summed over chords between samples, so distances along the curve are close
        // approximations, not exact arc lengths.
        length += std::hypot(x - px, y - py);
        px = x;
        py = y;
        // The radius of curvature is speed cubed over the cross product of the first and second
        // derivatives. Where that product is 0, on a straight stretch or at a full stop, the
        // radius is taken as infinite; a cusp is then caught by the samples beside it, whose radii
        // are tiny.
        const double crossing = dx * second(1) - dy * second(0), speed = std::hypot(dx, dy);
        samples[i] = {dx, dy, length, crossing != 0 ? speed * speed * speed / std::abs(crossing) : HUGE_VAL};
    }
    for (int i = 0; i <= kTurnSteps; ++i) {
        // Written as a negated comparison so that a radius that is not a number is passed over
        // too.
        if (!(samples[i].radius < width * share))
            continue;
        // (Midway: both arms of the fold at least kFoldArmShare of the curve, and a cusp sharp
        // for the curve too, not a curve that only bends under a stroke far wider than itself.)
        if (midway && (std::min(samples[i].s, length - samples[i].s) < kFoldArmShare * length ||
                       !(samples[i].radius < length / 20)))
            continue;
        // Walks out from the tight point both ways until half a width of curve is covered or the
        // curve ends. Under a stroke 4 wide that is 2 units each way; a point 0.5 from the start
        // gets only 0.5 on that side.
        int before = i, after = i;
        while (before > 0 && samples[i].s - samples[before].s < width / 2)
            --before;
        while (after < kTurnSteps && samples[after].s - samples[i].s < width / 2)
            ++after;
        // Only the directions at the window's two ends are compared, not the turning summed
        // between them.
        if (turnBetween(samples[before].dx, samples[before].dy, samples[after].dx, samples[after].dy) >= degrees)
            return true;
    }
    return false;
}

} // namespace

// Splits the text at commas and white space, scales each length and joins the results with single
// spaces. With a percentBase of 200, "1in 50%" becomes "96 100". One length that cannot be
// converted gives up the whole list, since a partly converted pattern would place every later dash
// wrongly.
std::optional<std::string> dashLengthsInUserUnits(std::string_view text, double percentBase)
{
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::string out;
    bool converted = false;
    for (std::size_t i = 0; i < spaced.size();) {
        // At the last word the search finds nothing and returns npos, which the minimum turns into
        // the end of the text. Separators in a row give an empty word, which is skipped.
        const std::size_t end = std::min(spaced.find_first_of(" \t\n\r", i), spaced.size());
        if (end > i) {
            const std::string_view word = std::string_view(spaced).substr(i, end - i);
            const std::optional<Length> l = readLength(word);
            if (!l)
                return std::nullopt;
            double factor = userUnitsPer(l->unit);
            if (l->unit == "%")
                factor = percentBase / 100;
            // Also refuses a percentage when percentBase is 0, that is, when the viewport is not
            // known.
            if (!(factor > 0))
                return std::nullopt;
            converted = converted || !(l->unit.empty() || l->unit == "px");
            char number[40];
            // Seventeen significant digits let a double survive being written out and read back.
            std::snprintf(number, sizeof number, "%.17g", l->number * factor);
            out += (out.empty() ? "" : " ") + std::string(number);
        }
        i = end + 1;
    }
    return converted ? out : std::string(text);
}

// Looks for a tight turn on each curved piece first and for the wider fold only after it. For a
// stroke 2 wide a tight turn gives 10 / 2 = 5 pixels per unit, a fold 7.5 with a long dash or 11
// without.
double dashedTightTurnScale(const SVGElement& path, std::string_view dashes, double strokeWidth)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return 0;
    const auto outline = strokeOutline(path);
    if (!outline)
        return 0;
    double least = HUGE_VAL;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (piece.straight || !(piece.length > 0) || piece.curve == std::array<double, 8>{})
                continue;
            // Can return at once: the tight turn's threshold is the lowest of the three, so no
            // later piece could lower the result.
            if (turnsTightly(piece.curve, strokeWidth))
                return kDashedTurnStrokePixels / strokeWidth;
            // A fold's scale depends on the dashes and the width, not on the piece, so once one is
            // found the later pieces are searched for tight turns alone.
            if (!std::isfinite(least) &&
                turnsTightly(piece.curve, strokeWidth, kDashedFoldRadiusShare, false, kDashedFoldTurnDegrees)) {
                // (A list of odd length repeats, each length then a dash once.)
                const std::vector<double> pattern = parseNumberList(dashes);
                // In an even list the dashes stand at every other entry; in an odd one each entry
                // is looked at. With "1 5 1" under a stroke 4 wide, the 5 becomes a dash on the
                // second round and makes the pattern long (2 or more).
                bool longDash = false;
                for (std::size_t k = 0; k < pattern.size(); k += pattern.size() % 2 ? 1 : 2)
                    longDash = longDash || !(pattern[k] < strokeWidth / 2);
                least = (longDash ? kDashedFoldStrokePixels : kDashedFoldShortStrokePixels) / strokeWidth;
            }
        }
    return std::isfinite(least) ? least : 0;
}

// Example: radii 10 and 4 give a tightest radius of 16 / 10 = 1.6. Under a stroke 8 wide that is
// 0.2 of the width, between the two bands, so the result is 24 / 8 = 3, or 12 / 8 = 1.5 when a
// dash begins or ends near a tip.
double dashedEllipseTurnScale(const SVGElement& shape, const DashStyle& dash, double strokeWidth)
{
    const std::string_view name = localName(shape.name);
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth) || (name != "circle" && name != "ellipse"))
        return 0;
    const std::optional<double> rx = userUnits(shape, name == "circle" ? "r" : "rx", std::nullopt);
    const std::optional<double> ry = name == "circle" ? rx : userUnits(shape, "ry", rx);
    if (!rx || !ry || !(*rx > 0) || !(*ry > 0))
        return 0;
    const double tightest = std::min(*rx, *ry) * std::min(*rx, *ry) / std::max(*rx, *ry);
    if (tightest < kDashedTurnRadiusShare * strokeWidth)
        return kDashedTurnStrokePixels / strokeWidth;
    if (!(tightest < kDashedEllipseRadiusShare * strokeWidth))
        return 0;
    // The outline starts at the right and turns through the bottom; its tightest points are
    // its ends along the longer axis.
    const std::optional<DashPattern> pattern = *rx != *ry ? readDashes(dash) : std::nullopt;
    // A circle comes here without a pattern, as it has no tip tighter than the rest, and takes the
    // general threshold below; so does an ellipse whose dashes cannot be read.
    if (pattern) {
        std::array<double, 5> quarters{}; // the length along it at each quarter turn
        double length = 0, x = *rx, y = 0;
        for (int i = 1; i <= kTurnSteps; ++i) {
            const double t = 2 * kDashPi * i / kTurnSteps;
            const double nx = *rx * std::cos(t), ny = *ry * std::sin(t);
            length += std::hypot(nx - x, ny - y);
            x = nx;
            y = ny;
            if (i % (kTurnSteps / 4) == 0)
                quarters[static_cast<std::size_t>(i / (kTurnSteps / 4))] = length;
        }
        // Distance along the outline either side of a tip, 4 units under a stroke 8 wide.
        const double band = kDashedEllipseTipBandShare * strokeWidth;
        const std::array<double, 2> tips =
            *rx > *ry ? std::array{0.0, quarters[2]} : std::array{quarters[1], quarters[3]};
        for (const double tip : tips) {
            // (Around the start, the end's side too.)
            const bool near = tip == 0 ? pattern->boundaryWithin(0, band) || pattern->boundaryWithin(length - band, length)
                                       : pattern->boundaryWithin(tip - band, tip + band);
            if (near)
                return kDashedEllipseTipStrokePixels / strokeWidth;
        }
    }
    return kDashedEllipseStrokePixels / strokeWidth;
}

// Returns a reason in words rather than a scale, or nothing when the case does not apply. It reads
// the written text to see whether shares were used and the converted text to measure.
std::optional<std::string> roundDashesInSharesEndingAtAStart(const SVGElement& element, const DashStyle& written,
                                                             const std::optional<std::string>& dashes,
                                                             const std::optional<std::string>& offset)
{
    const auto inShares = [](std::string_view text) { return text.find('%') != std::string_view::npos; };
    if (!written.roundCaps || !(inShares(written.dashes) || inShares(written.offset)))
        return std::nullopt;
    const std::string reason = "round-capped dashes in shares of a viewport";
    // Shares that could not be converted are reported rather than passed as harmless.
    if (!dashes || !offset)
        return reason + " not measured";
    std::vector<double> pattern = parseNumberList(*dashes);
    if (pattern.size() % 2)
        pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    double period = 0;
    for (const double d : pattern)
        period += d;
    const std::vector<double> shift = parseNumberList(*offset);
    const auto outline = strokeOutline(element);
    if (!(period > 0) || !std::isfinite(period) || shift.size() > 1 || !outline)
        return std::nullopt;
    // Where in the pattern the outline starts. fmod keeps the sign of the offset, so a negative
    // one is moved up by a period: -3 in a period of 10 becomes 7.
    double phase = std::fmod(shift.empty() ? 0 : shift[0], period);
    phase = phase < 0 ? phase + period : phase;
    // Where each dash ends along the pattern (the last one at its period, when no gap follows).
    const double eps = 1e-6 * std::max(1.0, period);
    bool endsThere = false;
    double edge = 0;
    // Adds up dash and gap in pairs, so it needs an even count. With "6 4" and an offset of 6 the
    // first dash ends right at the start. Adding a period to the phase catches a dash ending at
    // the period itself, as "10 0" does at phase 0.
    for (std::size_t k = 0; k < pattern.size(); k += 2) {
        edge += pattern[k];
        endsThere = endsThere || std::abs(phase - edge) <= eps || std::abs(phase + period - edge) <= eps;
        edge += pattern[k + 1];
    }
    if (!endsThere)
        return std::nullopt;
    // A closed subpath has no open start to dot, so one open subpath with pieces is needed.
    for (const Subpath& subpath : *outline)
        if (!subpath.closed && !subpath.pieces.empty())
            return reason + " ending where a path starts";
    return std::nullopt;
}

// Both the stroke and the curve must span enough pixels, so the larger of two scales counts for
// each piece and the smallest over the path is returned. A curve 1 long under a stroke 5 wide
// gives max(10 / 5, 4 / 1) = 4.
double shortCurveFoldScale(const SVGElement& path, double strokeWidth)
{
    if (!(strokeWidth > 0) || !(strokeWidth < 1e9))
        return 0;
    const auto outline = strokeOutline(path);
    if (!outline)
        return 0;
    double least = HUGE_VAL;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (!piece.straight && piece.length >= kFoldLengthShare * strokeWidth && piece.length < 2 * strokeWidth &&
                piece.curve != std::array<double, 8>{} && turnsTightly(piece.curve, strokeWidth, 1.0 / 20, true))
                least = std::min(least, std::max(kCuspStrokePixels / strokeWidth, kFoldCurvePixels / piece.length));
    return std::isfinite(least) ? least : 0;
}

namespace {

// Whether `element`'s outline holds a curve: a circle, an ellipse, a rounded rectangle, path
// data with curves or arcs.
bool curvedOutline(const SVGElement& element)
{
    const std::string_view name = localName(element.name);
    // The attribute being there is enough, whatever its value; path data likewise counts as curved
    // by its command letters, not by its geometry.
    if (name == "rect")
        return element.hasAttr("rx") || element.hasAttr("ry");
    if (name == "path")
        return element.attr("d").value_or("").find_first_of("CcSsQqTtAa") != std::string::npos;
    return name == "circle" || name == "ellipse";
}

// The dash array read as dash, gap, dash, gap... (an odd count repeated once).
std::vector<double> dashPattern(std::string_view dashes)
{
    std::vector<double> pattern = parseNumberList(dashes);
    if (pattern.size() % 2)
        pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    return pattern;
}

} // namespace

// A single short dash in the pattern is enough. Dashes of length 0 are not counted. Under a stroke
// 4 wide, a dash of 1 or less gives 24 / 4 = 6.
double shortDashesOnCurvesScale(const SVGElement& element, std::string_view dashes, double strokeWidth)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth) || !curvedOutline(element))
        return 0;
    const std::vector<double> pattern = dashPattern(dashes);
    for (std::size_t k = 0; k < pattern.size(); k += 2)
        if (pattern[k] > 0 && pattern[k] <= strokeWidth * kShortDashShare)
            return kShortDashStrokePixels / strokeWidth;
    return 0;
}

// Unlike the short-dash rule, this one needs the whole pattern to be fine, so it measures the
// widest step. Under a stroke 4 wide the limit is 1.8: "0.5 1" steps by 1.5 and gives 5 / 4 =
// 1.25.
double denseDashesOnCurvesScale(const SVGElement& element, std::string_view dashes, double strokeWidth)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth) || !curvedOutline(element))
        return 0;
    const std::vector<double> pattern = dashPattern(dashes);
    // Each dash and the gap after it, the widest such step of the pattern.
    double step = 0;
    for (std::size_t k = 0; k + 1 < pattern.size(); k += 2)
        if (pattern[k] < 0 || pattern[k + 1] < 0)
            return 0; // (no dashes at all)
        else
            step = std::max(step, pattern[k] + pattern[k + 1]);
    // A step of 0 means an empty list or one of zeros, which gives no scale.
    return step > 0 && step <= strokeWidth * kDenseDashPeriodShare ? kDenseDashStrokePixels / strokeWidth : 0;
}

// Example: under an identity matrix a circle at (12, 24) of radius 5 in a box 0 0 24 24 starts at
// (17, 24), on the bottom edge, and runs down out of it: true. Centred at (12, 0) it starts on the
// top edge but runs into the picture: false.
bool dashedOutlineLeavesAtItsStart(const SVGElement& shape, const std::array<double, 6>& ctm,
                                   const std::array<double, 4>& rootBox)
{
    const std::string_view name = localName(shape.name);
    if (name != "circle" && name != "ellipse")
        return false;
    // A missing attribute reads as 0, while a value in another unit reads as nothing and makes the
    // function answer false.
    const auto plain = [&](const char* attribute) -> std::optional<double> {
        const std::optional<std::string> text = shape.attr(attribute);
        if (!text)
            return 0.0;
        const std::optional<Length> l = readLength(*text);
        return l && (l->unit.empty() || l->unit == "px") ? std::optional(l->number) : std::nullopt;
    };
    const std::optional<double> cx = plain("cx"), cy = plain("cy");
    std::optional<double> rx = plain(name == "circle" ? "r" : "rx");
    if (name == "ellipse" && !shape.hasAttr("rx"))
        rx = plain("ry"); // (auto: the other radius)
    if (!cx || !cy || !rx || !(*rx > 0))
        return false;
    // The start, (cx + rx, cy), and the way the outline runs from it, +y, in the root's units.
    const auto& [a, b, c, d, e, f] = ctm;
    const double x = a * (*cx + *rx) + c * *cy + e, y = b * (*cx + *rx) + d * *cy + f;
    // The tolerance grows with the box, so rounding in the matrix product does not hide a start
    // that lies on an edge.
    const double near = 1e-9 * std::max({1.0, std::abs(rootBox[2]), std::abs(rootBox[3])});
    const auto on = [&](double p, double edge) { return std::abs(p - edge) <= near; };
    // The matrix sends the direction +y to (c, d), so the signs of c and d tell whether the
    // outline crosses that edge outwards. Where it runs along the edge the component is 0 and the
    // answer is false.
    return (on(x, rootBox[0]) && c < 0) || (on(x, rootBox[0] + rootBox[2]) && c > 0) ||
           (on(y, rootBox[1]) && d < 0) || (on(y, rootBox[1] + rootBox[3]) && d > 0);
}

} // namespace norv
