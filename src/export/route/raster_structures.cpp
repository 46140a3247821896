#include "export/route/raster_structures.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_cusps.h"
#include "export/route/raster_own_cover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace norv {

namespace {

// The numbers of a dash array or length list in user units; nothing when one is in another
// unit or does not read.
std::optional<std::vector<double>> userNumbers(std::string_view text)
{
    std::vector<double> out;
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    for (std::size_t i = 0; i < spaced.size();) {
        const std::size_t end = std::min(spaced.find_first_of(" \t\n\r", i), spaced.size());
        if (end > i) {
            const std::optional<Length> l = readLength(std::string_view(spaced).substr(i, end - i));
            if (!l || (!l->unit.empty() && l->unit != "px"))
                return std::nullopt;
            out.push_back(l->number);
        }
        i = end + 1;
    }
    return out;
}

bool hasDirection(double x, double y) { return x != 0 || y != 0; }

// The corners of an outline: at each, the position along its subpath (exact only while
// every piece before is straight), and the directions in and out.
struct Corner {
    double at = 0;
    bool exact = true;
    double inX = 0, inY = 0, outX = 0, outY = 0;
    bool known = true; // both directions told
    double inLength = 0, outLength = 0; // of the pieces on either side
    bool straightSides = false;          // both straight
};

struct SubpathCorners {
    std::vector<Corner> corners;
    double length = 0;
    bool exact = true;
    bool closed = false;
};

std::vector<SubpathCorners> cornersOf(const std::vector<Subpath>& outline)
{
    std::vector<SubpathCorners> out;
    for (const Subpath& s : outline) {
        SubpathCorners sc;
        sc.closed = s.closed;
        // The pieces that go somewhere (a piece of no length has no direction).
        std::vector<const OutlinePiece*> pieces;
        for (const OutlinePiece& p : s.pieces)
            if (p.length > 0 || !p.straight)
                pieces.push_back(&p);
        double at = 0;
        bool exact = true;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            at += pieces[i]->length;
            exact = exact && pieces[i]->straight;
            const bool last = i + 1 == pieces.size();
            if (last && !s.closed)
                break;
            const OutlinePiece& next = *pieces[last ? 0 : i + 1];
            Corner c{at, exact, pieces[i]->endX, pieces[i]->endY, next.startX, next.startY};
            c.known = hasDirection(c.inX, c.inY) && hasDirection(c.outX, c.outY);
            c.inLength = pieces[i]->length;
            c.outLength = next.length;
            c.straightSides = pieces[i]->straight && next.straight;
            sc.corners.push_back(c);
        }
        sc.length = at;
        sc.exact = exact;
        out.push_back(std::move(sc));
    }
    return out;
}

// Whether the path turns at a corner (its directions in and out differ).
bool turnsAt(const Corner& c)
{
    if (!c.known)
        return true;
    const double cross = c.inX * c.outY - c.inY * c.outX, dot = c.inX * c.outX + c.inY * c.outY;
    return std::abs(std::atan2(cross, dot)) > 1e-9;
}

} // namespace

double DashPattern::phase(double at) const
{
    const double p = std::fmod(at + offset, period);
    return p < 0 ? p + period : p;
}

bool DashPattern::boundaryWithin(double from, double to) const
{
    if (!(to >= from))
        return false;
    double edge = 0;
    for (const double d : lengths) {
        // The first position of this edge at or after `from`.
        const double at = from + std::fmod(std::fmod(edge - offset - from, period) + period, period);
        if (at <= to)
            return true;
        edge += d;
    }
    return false;
}

std::optional<DashPattern> readDashes(const DashStyle& style)
{
    const std::string_view dashes = cssTrim(style.dashes);
    if (dashes.empty() || dashes == "none")
        return std::nullopt;
    std::optional<std::vector<double>> pattern = userNumbers(dashes);
    if (!pattern || pattern->empty())
        return std::nullopt;
    if (pattern->size() % 2)
        pattern->insert(pattern->end(), pattern->begin(), pattern->end());
    DashPattern out;
    for (const double d : *pattern) {
        if (!(d >= 0))
            return std::nullopt;
        out.period += d;
    }
    if (!(out.period > 0) || !std::isfinite(out.period))
        return std::nullopt;
    if (!cssTrim(style.offset).empty()) {
        const std::optional<std::vector<double>> o = userNumbers(style.offset);
        if (!o || o->size() != 1 || !std::isfinite((*o)[0]))
            return std::nullopt;
        out.offset = (*o)[0];
    }
    out.lengths = std::move(*pattern);
    return out;
}

std::optional<std::string> dashBoundaryAtACorner(const SVGElement& element, const DashStyle& style,
                                                 double curvedEndBand)
{
    const std::optional<DashPattern> dashes = readDashes(style);
    if (!dashes)
        return std::nullopt;
    const std::vector<double>* const pattern = &dashes->lengths;
    const double period = dashes->period;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    // Where along the pattern a position falls, and whether a dash starts or ends there.
    const auto phase = [&](double at) { return dashes->phase(at); };
    const auto boundary = [&](double at, bool startsOnly) {
        const double p = phase(at), eps = 1e-6 * std::max({1.0, period, std::abs(at)});
        double edge = 0;
        for (std::size_t k = 0; k <= pattern->size(); ++k) {
            if ((!startsOnly || k % 2 == 0) && (std::abs(p - edge) <= eps))
                return true;
            if (k < pattern->size())
                edge += (*pattern)[k];
        }
        return false;
    };
    // Whether a dash starts at most `band` before `at` (a hair past it counts as at it).
    const auto startsWithin = [&](double at, double band) {
        const double p = phase(at), eps = 1e-6 * std::max({1.0, period, std::abs(at)});
        double edge = 0;
        for (std::size_t k = 0; k <= pattern->size(); k += 2) {
            if (p - edge >= -eps && p - edge <= band)
                return true;
            if (k < pattern->size())
                edge += (*pattern)[k] + (k + 1 < pattern->size() ? (*pattern)[k + 1] : 0);
        }
        return false;
    };
    for (const SubpathCorners& s : cornersOf(*outline)) {
        for (const Corner& c : s.corners) {
            if (c.exact && turnsAt(c) && boundary(c.at, false))
                return std::string("a dash that starts or ends exactly at a corner");
            if (c.exact && turnsAt(c) && dashes->boundaryWithin(c.at, c.at + kDashHairPastACorner))
                return std::string("a dash that starts or ends a hair past a corner");
        }
        // A closed subpath's start is a corner too (its closing corner, last of its corners).
        if (s.closed && !s.corners.empty() && turnsAt(s.corners.back()) && boundary(0, false))
            return std::string("a dash that starts or ends exactly at a corner");

        if (style.roundCaps && !s.closed && s.exact && s.length > 0 && boundary(s.length, true))
            return std::string("a round-capped dash that starts exactly at the end of a path");
        if (style.roundCaps && !s.closed && !s.exact && curvedEndBand > 0 && startsWithin(s.length, curvedEndBand))
            return std::string("a round-capped dash that starts a hair before the end of a curved path");
    }
    return std::nullopt;
}

double roundDashBeforeACurvedEnd(const SVGElement& element, const DashStyle& style)
{
    const std::optional<DashPattern> dashes = readDashes(style);
    const std::optional<std::vector<Subpath>> outline = style.roundCaps && dashes ? strokeOutline(element) : std::nullopt;
    if (!outline)
        return 0;
    double shortest = 0;
    for (const SubpathCorners& s : cornersOf(*outline)) {
        if (s.closed || s.exact || !(s.length > 0))
            continue;
        // How far before the end the last dash started (its start a hair past counts as at it).
        const double p = dashes->phase(s.length), eps = 1e-6 * std::max({1.0, dashes->period, s.length});
        double edge = 0, gap = HUGE_VAL;
        for (std::size_t k = 0; k < dashes->lengths.size(); k += 2) {
            // (Only while the end falls within that dash.)
            if (p - edge >= -eps && p - edge < dashes->lengths[k])
                gap = std::max(p - edge, 0.0);
            edge += dashes->lengths[k] + (k + 1 < dashes->lengths.size() ? dashes->lengths[k + 1] : 0);
        }
        if (gap < HUGE_VAL && gap > 0 && (shortest == 0 || gap < shortest))
            shortest = gap;
    }
    return shortest;
}

double dashedClosingCornerScale(const SVGElement& element, const DashStyle& style, double strokeWidth)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return 0;
    const std::optional<DashPattern> dashes = readDashes(style);
    if (!dashes)
        return 0;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return 0;
    // The dash the outline starts within, and how far into it the start falls.
    const double p = dashes->phase(0);
    double edge = 0;
    std::size_t k = 0;
    for (; k < dashes->lengths.size() && p >= edge + dashes->lengths[k]; ++k)
        edge += dashes->lengths[k];
    if (k % 2 || k == dashes->lengths.size() || !(p - edge > 0))
        return 0;
    const double band = kDashedClosingCornerShare * dashes->lengths[k];
    if (!(p - edge <= band) && !(edge + dashes->lengths[k] - p <= band))
        return 0;
    for (const SubpathCorners& s : cornersOf(*outline))
        if (s.closed && s.length > 0 && !s.corners.empty() && turnsAt(s.corners.back()))
            return kDashedClosingCornerStrokePixels / strokeWidth;
    return 0;
}

// The square pixels from which a miter's tip that one engine draws and the other bevels is
// judged seen (the hunt's finds part from about 20).
constexpr double kMiterTipSeenPixels = 8;

std::optional<std::string> miterAtTheLimit(const SVGElement& element, double limit, double strokeWidth,
                                           const std::optional<std::array<double, 4>>& linear)
{
    // A rectangle's corners are right angles, whatever units it is measured in.
    const double square = std::sqrt(2.0);
    if (localName(element.name) == "rect" && !element.hasAttr("rx") && !element.hasAttr("ry") && limit < square &&
        square - limit <= 1e-6 * square)
        return std::string("a miter limit equal to a corner's miter ratio");
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    // Whether a direction stays on a pixel axis once placed (unknown placement: it may not).
    const auto onAxis = [&](double x, double y) {
        if (!linear)
            return false;
        const auto [a, b, c, d] = *linear;
        const double px = a * x + c * y, py = b * x + d * y;
        return std::min(std::abs(px), std::abs(py)) <= 1e-9 * std::max(std::abs(px), std::abs(py));
    };
    for (const SubpathCorners& s : cornersOf(*outline))
        for (const Corner& c : s.corners) {
            if (!c.known || !turnsAt(c))
                continue;
            // The angle between the two pieces at the corner, and its miter's ratio to the
            // stroke's width.
            const double cosine = -(c.inX * c.outX + c.inY * c.outY) / (std::hypot(c.inX, c.inY) * std::hypot(c.outX, c.outY));
            const double half = std::acos(std::clamp(cosine, -1.0, 1.0)) / 2;
            if (!(std::sin(half) > 0))
                continue;
            const double ratio = 1 / std::sin(half);
            // (Just below it: cairo bevels, the canvas's single precision still miters. Beside a
            // curve, whose direction each engine takes in its own precision, just above too.)
            if (ratio - limit <= 1e-6 * ratio && (limit < ratio || (!c.exact && limit - ratio <= 1e-6 * ratio)))
                return std::string("a miter limit equal to a corner's miter ratio");
            // cairo rounds the corner's points to 1/256 of a pixel, which turns a piece off the
            // pixel axes by up to about 1/(256 × its length in pixels): the corner's ratio moves
            // by that turn times half the cotangent of its half angle, on either side. That parts
            // once the miter's tip spans some pixels, where the stroke's width is some pixels:
            // a band of the width over the pieces' lengths (measured up to 6e-5 of the ratio
            // for a 3-unit stroke on a turned 8 × 9 rectangle at 128 px, none at 1e-4), at most
            // 2e-4. Judged between straight pieces at least half the width long (a shorter one
            // may round away; curves are the rule above's).
            if (onAxis(c.inX, c.inY) && onAxis(c.outX, c.outY))
                continue;
            if (!c.straightSides || !(strokeWidth > 0) || !(c.inLength > 0) || !(c.outLength > 0))
                continue;
            const double band =
                std::min(1e-4 * strokeWidth * (1 / c.inLength + 1 / c.outLength) / std::tan(half), 2e-4);
            if (std::min(c.inLength, c.outLength) >= strokeWidth / 2 && std::abs(ratio - limit) <= band * ratio)
                return std::string("a miter limit within cairo's rounding of a turned corner's miter ratio");
            // The same rounding where the tip is first seen: each point moves up to √2/512 px,
            // which turns a piece k px long by up to 1/(181 k) and the ratio by the half angle's
            // cotangent times half the turns summed. The tip past the bevel (half the width
            // squared times the half angle's cosine times the ratio less its sine) parts once it
            // covers about its own area in pixels; judged from where it covers 8, at the scale
            // whose band is widest. An acute corner's long tip parts while the stroke is a few
            // pixels wide, beside short pieces too (measured down to an eighth of the width;
            // shorter ones are the closing hairs' rules'). Judged where the placement is known.
            if (!linear || std::min(c.inLength, c.outLength) < strokeWidth / 8)
                continue;
            const double tip = strokeWidth * strokeWidth / 4 * std::cos(half) * (ratio - std::sin(half));
            if (!(tip > 0))
                continue;
            const double firstSeen = std::sqrt(kMiterTipSeenPixels / tip);
            // (At most 4e-3: the finds part within 6e-4, corners 8e-3 off are drawn alike.)
            const double seenBand =
                std::min((1 / c.inLength + 1 / c.outLength) / std::tan(half) / (362 * firstSeen), 4e-3);
            if (std::abs(ratio - limit) <= seenBand * ratio)
                return std::string("a miter limit within cairo's rounding of a corner's miter ratio, its tip seen");
        }
    return std::nullopt;
}

double turnedBackMitreScale(const SVGElement& element, double limit, double strokeWidth)
{
    if (!(strokeWidth > 0))
        return 0;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return 0;
    for (const SubpathCorners& s : cornersOf(*outline))
        for (const Corner& c : s.corners) {
            if (!c.known)
                continue;
            // The angle between the two pieces at the corner (0 where the path turns right back).
            const double cosine = -(c.inX * c.outX + c.inY * c.outY) / (std::hypot(c.inX, c.inY) * std::hypot(c.outX, c.outY));
            const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
            // (Turned exactly back, its ratio is infinite: both engines bevel.)
            if (angle > 0 && angle * 180 / std::numbers::pi < kTurnedBackBevelDegrees && 1 / std::sin(angle / 2) <= limit)
                return kTurnedBackSpikePixels / strokeWidth;
        }
    return 0;
}

double miterTipsAcrossTheLimit(const SVGElement& element, const std::array<double, 4>& linear, double limit,
                               double strokeWidth)
{
    std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return 0;
    // Found by the differential hunt: a closing segment as short as the closing hairs' (a
    // hundredth of the width) is dropped by both engines while it spans next to nothing, and
    // the corner across it joined, told a miter or a bevel in either measure.
    for (Subpath& s : *outline)
        if (s.closed && s.pieces.size() >= 3 && s.pieces.back().straight &&
            s.pieces.back().length <= kClosingHairShare * strokeWidth)
            s.pieces.pop_back();
    // A corner's miter ratio (to the stroke's width) between directions `in` and `out`.
    const auto ratioOf = [](double inX, double inY, double outX, double outY) {
        const double cosine = -(inX * outX + inY * outY) / (std::hypot(inX, inY) * std::hypot(outX, outY));
        return 1 / std::sin(std::acos(std::clamp(cosine, -1.0, 1.0)) / 2);
    };
    const auto [a, b, c, d] = linear;
    double area = 0;
    for (const SubpathCorners& s : cornersOf(*outline))
        for (const Corner& k : s.corners) {
            if (!k.known || !turnsAt(k))
                continue;
            const double user = ratioOf(k.inX, k.inY, k.outX, k.outY);
            const double screen = ratioOf(a * k.inX + c * k.inY, b * k.inX + d * k.inY, a * k.outX + c * k.outY,
                                          b * k.outX + d * k.outY);
            if (!std::isfinite(user) || !std::isfinite(screen) || (user > limit) == (screen > limit))
                continue;
            // The tip one engine draws past the bevel, a triangle: its base the bevel (the width
            // times the cosine of the half angle), its height half the width times the ratio
            // less the half angle's sine; measured at the side that mitres, then placed.
            const double sine = 1 / std::min(user, screen);
            area += strokeWidth * strokeWidth / 4 * std::sqrt(1 - sine * sine) * (1 / sine - sine) * std::abs(a * d - b * c);
        }
    return area;
}

std::optional<std::string> miterAcrossTheLimitUnderAStretch(const SVGElement& element,
                                                             const std::array<double, 4>& linear, double limit)
{
    if (miterTipsAcrossTheLimit(element, linear, limit, 1) > 0)
        return std::string("a mitred corner that a stretch moves across the miter limit");
    return std::nullopt;
}

std::vector<std::array<double, 4>> contentStretches(const SVGElement& resource, const SVGElement& user,
                                                    std::string_view property, const ElementLookup& lookup)
{
    using Linear = std::array<double, 4>;
    const auto times = [](const Linear& m, const Linear& n) {
        return Linear{m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3],
                      m[1] * n[2] + m[3] * n[3]};
    };
    const auto inBox = [&](const char* units) {
        return cssTrim(resource.attr(units).value_or("")) == "objectBoundingBox";
    };
    // The user's box (its geometry's), for what is measured in it.
    const auto box = [&]() -> std::optional<Linear> {
        const std::optional<Extents> e = elementExtents(user, lookup, 0);
        if (!e || !(e->outer.width() > 0) || !(e->outer.height() > 0))
            return std::nullopt;
        return Linear{e->outer.width(), 0, 0, e->outer.height()};
    };
    // A view box fitted to a viewport of this size (an even scale, unless stretched to fill it).
    const auto fitted = [&](double width, double height) -> std::optional<Linear> {
        const std::string* text = resource.findAttr("viewBox");
        if (!text)
            return Linear{1, 0, 0, 1};
        const std::vector<double> n = parseNumberList(*text);
        if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0) || !(width > 0) || !(height > 0))
            return std::nullopt;
        if (cssTrim(resource.attr("preserveAspectRatio").value_or("")) != "none")
            return Linear{1, 0, 0, 1};
        return Linear{width / n[2], 0, 0, height / n[3]};
    };
    const std::string_view kind = localName(resource.name);
    if (kind == "mask") {
        if (!inBox("maskContentUnits"))
            return {Linear{1, 0, 0, 1}};
        if (const std::optional<Linear> b = box())
            return {*b};
        return {};
    }
    if (kind == "pattern") {
        // (Attributes a pattern takes from another it names are not read here.)
        if (hrefTarget(resource))
            return {};
        std::optional<Linear> content = Linear{1, 0, 0, 1};
        if (resource.hasAttr("viewBox")) {
            const std::optional<double> width = userUnits(resource, "width", 0.0);
            const std::optional<double> height = userUnits(resource, "height", 0.0);
            const std::optional<Linear> b = inBox("patternUnits") || !resource.hasAttr("patternUnits")
                                                ? box()
                                                : std::optional(Linear{1, 0, 0, 1});
            if (!width || !height || !b)
                return {};
            content = fitted(*width * (*b)[0], *height * (*b)[3]);
        } else if (inBox("patternContentUnits")) {
            content = box();
        }
        if (!content)
            return {};
        if (const std::string* t = resource.findAttr("patternTransform")) {
            const std::optional<std::array<double, 6>> m = transformMatrix(*t);
            if (!m)
                return {};
            return {times({(*m)[0], (*m)[1], (*m)[2], (*m)[3]}, *content)};
        }
        return {*content};
    }
    if (kind != "marker")
        return {};
    const std::optional<double> width = userUnits(resource, "markerWidth", 3.0);
    const std::optional<double> height = userUnits(resource, "markerHeight", 3.0);
    const std::optional<Linear> content = width && height ? fitted(*width, *height) : std::nullopt;
    if (!content)
        return {};
    const std::string orient(cssTrim(resource.attr("orient").value_or("0")));
    const auto turned = [&](double x, double y) {
        const double length = std::hypot(x, y);
        return length > 0 ? times({x / length, y / length, -y / length, x / length}, *content) : *content;
    };
    if (orient.substr(0, 4) != "auto") {
        const std::optional<double> degrees = cssNumber(orient.size() > 3 && orient.substr(orient.size() - 3) == "deg"
                                                            ? std::string_view(orient).substr(0, orient.size() - 3)
                                                            : std::string_view(orient));
        if (!degrees)
            return {};
        const double a = *degrees * std::acos(-1.0) / 180;
        return {turned(std::cos(a), std::sin(a))};
    }
    // Turned along the path: at each vertex the property names, halfway between the pieces
    // that meet there.
    const std::optional<std::vector<Subpath>> outline = strokeOutline(user);
    if (!outline)
        return {};
    std::vector<Linear> out;
    for (const Subpath& s : *outline) {
        if (s.pieces.empty())
            continue;
        if (property == "marker-start")
            out.push_back(turned(s.pieces.front().startX, s.pieces.front().startY));
        if (property == "marker-mid")
            for (std::size_t k = 0; k + 1 < s.pieces.size(); ++k) {
                const OutlinePiece& in = s.pieces[k];
                const OutlinePiece& next = s.pieces[k + 1];
                const double a = std::hypot(in.endX, in.endY), b = std::hypot(next.startX, next.startY);
                if (a > 0 && b > 0)
                    out.push_back(turned(in.endX / a + next.startX / b, in.endY / a + next.startY / b));
            }
        if (property == "marker-end")
            out.push_back(turned(s.pieces.back().endX, s.pieces.back().endY));
    }
    return out;
}

bool lightsItsInput(const SVGElement& filter)
{
    for (const SVGNode& node : filter.children)
        if (const SVGElement* e = node.asElement()) {
            const std::string_view kind = localName(e->name);
            if (kind == "feDiffuseLighting" || kind == "feSpecularLighting")
                return true;
        }
    return false;
}

std::optional<std::string> patternViewBoxOffCorner(const SVGElement& pattern)
{
    const std::optional<std::string> box = pattern.attr("viewBox");
    if (!box)
        return std::nullopt;
    const std::optional<std::vector<double>> n = userNumbers(*box);
    // Found by the differential hunt: a view box away from the origin clips its content
    // otherwise.
    if (n && n->size() == 4 && ((*n)[0] != 0 || (*n)[1] != 0))
        return std::string("a pattern's view box away from the origin");
    const std::optional<std::vector<double>> width = userNumbers(pattern.attr("width").value_or("")),
                                             height = userNumbers(pattern.attr("height").value_or(""));
    if (!width || !height || width->size() != 1 || height->size() != 1)
        return std::nullopt;
    return patternViewBoxOffItsTile({&pattern}, (*width)[0], (*height)[0]);
}

std::optional<std::string> patternViewBoxOffItsTile(const std::vector<const SVGElement*>& chain, double w, double h)
{
    // The view box and its alignment, each from the nearest template that gives it.
    std::optional<std::string> box, align;
    for (const SVGElement* at : chain) {
        if (!box)
            box = at->attr("viewBox");
        if (!align)
            align = at->attr("preserveAspectRatio");
    }
    const std::optional<std::vector<double>> n = userNumbers(box.value_or(""));
    if (!n || n->size() != 4 || !((*n)[2] > 0) || !((*n)[3] > 0) || !(w > 0) || !(h > 0))
        return std::nullopt;
    const double boxAspect = (*n)[2] / (*n)[3], tileAspect = w / h;
    if (std::abs(boxAspect - tileAspect) <= 1e-9 * tileAspect)
        return std::nullopt;
    const std::string aligned(cssTrim(align.value_or("xMidYMid")));
    if (aligned.rfind("none", 0) == 0)
        return std::nullopt;
    // A wider view box leaves room above and below it, a taller one beside it.
    const bool offCorner = boxAspect > tileAspect ? aligned.find("YMin") == std::string::npos
                                                  : aligned.rfind("xMin", 0) != 0;
    if (offCorner)
        return std::string("a pattern's view box of another aspect aligned off its corner");
    return std::nullopt;
}

namespace {

bool boxGradient(std::string_view value, const ElementLookup& lookup)
{
    value = cssTrim(value);
    if (value.substr(0, 5) != "url(#")
        return false;
    const std::size_t close = value.find(')');
    if (close == std::string_view::npos)
        return false;
    const SVGElement* target = lookup(cssTrim(value.substr(5, close - 5)));
    if (!target)
        return false;
    const std::string_view kind = localName(target->name);
    return (kind == "linearGradient" || kind == "radialGradient") &&
           cssTrim(target->attr("gradientUnits").value_or("")) != "userSpaceOnUse";
}

bool paintedByBoxGradient(const SVGElement& element, const ElementLookup& lookup, int depth)
{
    if (depth > 64)
        return false;
    for (const SVGAttribute& a : element.attributes) {
        if ((a.name == "fill" || a.name == "stroke") && boxGradient(a.value, lookup))
            return true;
        if (a.name == "style")
            for (const CSSDeclaration& d : cssDeclarations(a.value))
                if ((d.name == "fill" || d.name == "stroke") && boxGradient(d.value, lookup))
                    return true;
    }
    for (const SVGNode& node : element.children)
        if (const SVGElement* e = node.asElement(); e && paintedByBoxGradient(*e, lookup, depth + 1))
            return true;
    return false;
}

} // namespace

bool holdsBoxGradient(const SVGElement& mask, const ElementLookup& lookup)
{
    for (const SVGNode& node : mask.children)
        if (const SVGElement* e = node.asElement(); e && paintedByBoxGradient(*e, lookup, 0))
            return true;
    return false;
}

bool pastTheRootsBox(const Extents& extents, const std::array<double, 6>& ctm, const std::array<double, 4>& box,
                     double margin)
{
    if (extents.outer.empty)
        return false;
    const double r = extents.strokeReach;
    Extent mapped;
    for (const double x : {extents.outer.x0 - r, extents.outer.x1 + r})
        for (const double y : {extents.outer.y0 - r, extents.outer.y1 + r})
            mapped.add(ctm[0] * x + ctm[2] * y + ctm[4], ctm[1] * x + ctm[3] * y + ctm[5]);
    const double slack = margin > 0 ? -margin : 1e-6 * std::max(box[2], box[3]);
    return mapped.x0 < box[0] - slack || mapped.y0 < box[1] - slack || mapped.x1 > box[0] + box[2] + slack ||
           mapped.y1 > box[1] + box[3] + slack;
}


std::optional<std::string> filledRegionShifted(const SVGElement& filter)
{
    // The results that fill the region (by name, and the last one made).
    std::vector<std::string_view> filling;
    bool lastFills = false;
    for (const SVGNode& node : filter.children) {
        const SVGElement* p = node.asElement();
        if (!p)
            continue;
        const std::string_view kind = localName(p->name);
        const std::optional<std::string> in = p->attr("in");
        const bool readsFilling = in ? std::find(filling.begin(), filling.end(), cssTrim(*in)) != filling.end() : lastFills;
        if (kind == "feOffset" && readsFilling)
            return std::string("a filter that shifts a region it fills");
        lastFills = kind == "feFlood" || kind == "feTurbulence";
        if (lastFills)
            if (const std::string* result = p->findAttr("result"))
                filling.push_back(cssTrim(*result));
    }
    return std::nullopt;
}

std::optional<std::string> transferAfterComposite(const SVGElement& filter)
{
    bool composited = false;
    for (const SVGNode& node : filter.children) {
        const SVGElement* p = node.asElement();
        if (!p)
            continue;
        const std::string_view kind = localName(p->name);
        if (kind == "feComposite")
            composited = true;
        if (kind == "feComponentTransfer" && composited)
            for (const SVGNode& child : p->children)
                if (const SVGElement* f = child.asElement(); f && localName(f->name) != "feFuncA")
                    return std::string("a colour transfer after a composite");
    }
    return std::nullopt;
}

std::optional<std::string> compositeOfItsOwnEdges(const SVGElement& filter)
{
    // What a primitive reads, named: its own input, else the last result (the source at first).
    // The source's colours and its alpha have one coverage.
    const auto named = [](std::string_view in, const std::string& last) -> std::string {
        in = cssTrim(in);
        if (in.empty())
            return last;
        return in == "SourceAlpha" ? std::string("SourceGraphic") : std::string(in);
    };
    std::string last = "SourceGraphic";
    int index = 0;
    for (const SVGNode& node : filter.children) {
        const SVGElement* p = node.asElement();
        if (!p)
            continue;
        if (localName(p->name) == "feComposite") {
            const std::string a = named(p->attr("in").value_or(""), last), b = named(p->attr("in2").value_or(""), last);
            const std::string op(cssTrim(p->attr("operator").value_or("over")));
            // Its alpha at a coverage c of the one input: f(c) = k1 c² + (k2 + k3) c + k4.
            double k1 = 0, k23 = 0, k4 = 0;
            if (op == "xor") {
                k1 = -2;
                k23 = 2;
            } else if (op == "arithmetic") {
                const auto k = [&](const char* name) {
                    const std::optional<Length> l = readLength(cssTrim(p->attr(name).value_or("0")));
                    return l && l->unit.empty() ? l->number : std::nan("");
                };
                k1 = k("k1");
                k23 = k("k2") + k("k3");
                k4 = k("k4");
            }
            // Nothing where the input is clear or opaque, only its antialiased edges, which
            // the engines cover otherwise by up to an eighth: seen once the edges' slope
            // passes 1 (xor's is 2: 107 pixels visibly at 256 px; `out`'s of 1, alike).
            const double steepest = std::max(std::abs(k23), std::abs(2 * k1 + k23));
            if (a == b && std::abs(k4) < 1.0 / 255 && std::abs(k1 + k23 + k4) < 1.0 / 255 && steepest > 1)
                return std::string("a composite of an input with itself (only its antialiased edges are left)");
        }
        ++index;
        const std::optional<std::string> result = p->attr("result");
        last = result && !cssTrim(*result).empty() ? std::string(cssTrim(*result)) : "#" + std::to_string(index);
    }
    return std::nullopt;
}

namespace {

// Twice the signed area of a closed polygon (positive clockwise on the screen).
double twiceSignedArea(const std::vector<std::array<double, 2>>& ring)
{
    double area = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        area += x0 * y1 - x1 * y0;
    }
    return area;
}

// The signs of the loops a closed polygon that crosses itself makes (a figure eight's two
// lobes wind opposite ways, a star's points and centre one way): each loop cut off where the
// walk crosses its own track, then what is left; loops under a millionth of the ring's box
// (a crossing of rounding) not counted.
std::vector<int> loopSigns(const std::vector<std::array<double, 2>>& ring)
{
    double x0 = ring.front()[0], y0 = ring.front()[1], x1 = x0, y1 = y0;
    for (const auto& [x, y] : ring) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const double least = 2e-6 * (x1 - x0) * (y1 - y0);
    std::vector<int> out;
    const auto note = [&](const std::vector<std::array<double, 2>>& loop) {
        const double a = twiceSignedArea(loop);
        if (std::abs(a) > least)
            out.push_back(a > 0 ? 1 : -1);
    };
    std::vector<std::array<double, 2>> track{ring.front()};
    for (std::size_t i = 1; i <= ring.size(); ++i) {
        const std::array<double, 2> next = ring[i % ring.size()];
        // (The latest crossing first: the smallest loop; then what the rest of the step crosses.)
        for (bool cut = true; cut;) {
            cut = false;
            for (std::size_t j = track.size() - 1; j-- > 1;) {
                if (const std::optional<std::array<double, 2>> at = segmentCrossing(track[j - 1], track[j], track.back(), next)) {
                    std::vector<std::array<double, 2>> loop{*at};
                    loop.insert(loop.end(), track.begin() + static_cast<std::ptrdiff_t>(j), track.end());
                    note(loop);
                    track.resize(j);
                    track.push_back(*at);
                    cut = true;
                    break;
                }
            }
        }
        track.push_back(next);
    }
    track.pop_back(); // (back at the start)
    if (track.size() > 2)
        note(track);
    return out;
}

// The signs of the areas an element's subpaths enclose (+1 clockwise on the screen, -1 the
// other way; a subpath that crosses itself, each of its loops'), its own transform's mirror
// counted; nothing when not told.
std::optional<std::vector<int>> windings(const SVGElement& element)
{
    const std::string_view name = localName(element.name);
    int mirror = 1;
    if (const std::optional<std::string> t = element.attr("transform")) {
        const std::optional<std::array<double, 6>> m = transformMatrix(*t);
        if (!m)
            return std::nullopt;
        mirror = (*m)[0] * (*m)[3] - (*m)[1] * (*m)[2] < 0 ? -1 : 1;
    }
    if (name == "rect" || name == "circle" || name == "ellipse")
        return std::vector<int>{mirror};
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    std::vector<int> out;
    for (const Subpath& s : *outline) {
        // The pieces' points, curves along 32 points each (a subpath of one curve encloses
        // what its chord closes; an arc's points are not told here).
        std::vector<std::array<double, 2>> ring;
        for (const OutlinePiece& p : s.pieces) {
            if (ring.empty())
                ring.push_back({p.x0, p.y0});
            if (p.straight) {
                ring.push_back({p.x1, p.y1});
                continue;
            }
            if (p.curve == std::array<double, 8>{})
                return std::nullopt;
            const std::array<double, 8>& c = p.curve;
            for (int i = 1; i <= 32; ++i) {
                const double t = i / 32.0, u = 1 - t;
                ring.push_back({u * u * u * c[0] + 3 * u * u * t * c[2] + 3 * u * t * t * c[4] + t * t * t * c[6],
                                u * u * u * c[1] + 3 * u * u * t * c[3] + 3 * u * t * t * c[5] + t * t * t * c[7]});
            }
        }
        if (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() < 3)
            continue;
        const double area = twiceSignedArea(ring);
        if (area != 0)
            out.push_back(area > 0 ? mirror : -mirror);
        for (const int sign : loopSigns(ring))
            out.push_back(sign * mirror);
    }
    return out;
}

} // namespace

namespace {

// The shapes a clip path holds (each filled into the clip).
std::vector<const SVGElement*> clipShapes(const SVGElement& clipPath)
{
    std::vector<const SVGElement*> out;
    for (const SVGNode& node : clipPath.children) {
        const SVGElement* e = node.asElement();
        if (!e)
            continue;
        const std::string_view kind = localName(e->name);
        if (kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "path" || kind == "polygon" ||
            kind == "polyline" || kind == "use")
            out.push_back(e);
    }
    return out;
}

// Where a cubic (`c`: start, control points, end) meets itself, as its two parameters
// (s < t, either may lie past 0 to 1); nothing for a cubic with no such point.
std::optional<std::array<double, 2>> doublePoint(const std::array<double, 8>& c)
{
    // B(t) = a t^3 + b t^2 + k t + c0; B(s) = B(t) for s != t gives a (u^2 - v) + b u + k = 0
    // along each axis, with u = s + t and v = s t.
    const double ax = -c[0] + 3 * c[2] - 3 * c[4] + c[6], ay = -c[1] + 3 * c[3] - 3 * c[5] + c[7];
    const double bx = 3 * c[0] - 6 * c[2] + 3 * c[4], by = 3 * c[1] - 6 * c[3] + 3 * c[5];
    const double kx = 3 * (c[2] - c[0]), ky = 3 * (c[3] - c[1]);
    const double denominator = ay * bx - ax * by;
    const double scale = std::max({std::abs(ax), std::abs(ay), std::abs(bx), std::abs(by), 1e-300});
    if (std::abs(denominator) <= 1e-9 * scale * scale)
        return std::nullopt;
    const double u = (ax * ky - ay * kx) / denominator;
    const double v = std::abs(ax) > std::abs(ay) ? u * u + (bx * u + kx) / ax : u * u + (by * u + ky) / ay;
    const double discriminant = u * u - 4 * v;
    if (!(discriminant > 0))
        return std::nullopt;
    const double r = std::sqrt(discriminant);
    return std::array<double, 2>{(u - r) / 2, (u + r) / 2};
}

} // namespace

std::optional<std::string> clipShapesWindBothWays(const SVGElement& clipPath)
{
    const std::vector<const SVGElement*> shapes = clipShapes(clipPath);
    bool clockwise = false, anticlockwise = false;
    for (const SVGElement* e : shapes) {
        const std::optional<std::vector<int>> signs = localName(e->name) == "use" ? std::nullopt : windings(*e);
        if (!signs) {
            clockwise = anticlockwise = true;
            continue;
        }
        for (const int sign : *signs)
            (sign > 0 ? clockwise : anticlockwise) = true;
    }
    if (shapes.size() > 1 && clockwise && anticlockwise)
        return std::string("a clip path whose shapes wind both ways");
    return std::nullopt;
}

std::optional<std::string> clipCubicLoopingAtItsEnds(const SVGElement& clipPath)
{
    const std::vector<const SVGElement*> shapes = clipShapes(clipPath);
    if (shapes.size() < 2)
        return std::nullopt;
    for (const SVGElement* e : shapes) {
        if (localName(e->name) != "path")
            continue;
        const std::optional<std::vector<Subpath>> outline = strokeOutline(*e);
        if (!outline)
            continue;
        for (const Subpath& s : *outline)
            for (const OutlinePiece& p : s.pieces) {
                if (p.straight || p.quadratic || p.curve == std::array<double, 8>{})
                    continue;
                if (const std::optional<std::array<double, 2>> at = doublePoint(p.curve);
                    at && std::abs((*at)[0]) < kLoopAtEndsParameter && std::abs(1 - (*at)[1]) < kLoopAtEndsParameter)
                    return std::string("a clip path of several shapes holding a cubic that loops back to its ends");
            }
    }
    return std::nullopt;
}

std::optional<std::string> cssFilterCutsTheStroke(const SVGElement& element, const ElementLookup& lookup,
                                                  double strokeWidth)
{
    const std::optional<Extents> extents = elementExtents(element, lookup, 0);
    // (Strokes its children set count too: the region is the filtered element's box.)
    const double reach = std::max(strokeWidth > 0 ? strokeWidth / 2 : 0.0, extents ? extents->strokeReach : 0.0);
    if (!(reach > 0))
        return std::nullopt;
    if (extents && !extents->outer.empty && reach <= 0.1 * extents->inner.width() &&
        reach <= 0.1 * extents->inner.height())
        return std::nullopt;
    // (A box not told is the element's own stroke's concern alone, as before.)
    if (!extents && !(strokeWidth > 0))
        return std::nullopt;
    return std::string("a CSS filter on a stroke that passes its default region");
}

std::optional<std::string> filterRegionInUnits(const SVGElement& filter)
{
    if (cssTrim(filter.attr("filterUnits").value_or("")) == "userSpaceOnUse")
        return std::nullopt;
    for (const char* side : {"x", "y", "width", "height"})
        if (const std::optional<std::string> text = filter.attr(side)) {
            const std::optional<Length> l = readLength(*text);
            if (l && !l->unit.empty() && l->unit != "%")
                return std::string("a filter region in the bounding box's shares given with a unit");
        }
    return std::nullopt;
}

std::optional<std::string> dashedStrokeWiderThanItsShape(const SVGElement& element, double strokeWidth)
{
    const std::optional<Extents> extents = elementExtents(element, [](std::string_view) { return nullptr; }, 0);
    // (A width in shares of the viewport, or a shape not measured here, is not told.)
    if (!extents || extents->outer.empty || !(strokeWidth < 1e9))
        return std::string("a dashed stroke wider than its shape");
    const double side = std::min(extents->outer.width(), extents->outer.height());
    // (A line along an axis has no second side.)
    const double length = std::max(extents->outer.width(), extents->outer.height());
    if (side > 0 ? strokeWidth > side : strokeWidth > length)
        return std::string("a dashed stroke wider than its shape");
    return std::nullopt;
}

bool hasCurves(const SVGElement& element)
{
    const std::optional<std::string> d = element.attr("d");
    return d && d->find_first_of("CcSsQqTtAa") != std::string::npos;
}

std::optional<std::string> curveBackToItsStart(const SVGElement& element, double rootSide)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    const std::optional<std::string> d = element.attr("d");
    if (!d || d->find_first_of("QqTt") == std::string::npos)
        return std::nullopt;
    for (const Subpath& s : *outline)
        for (const OutlinePiece& p : s.pieces)
            if (p.quadratic && p.x0 == p.x1 && p.y0 == p.y1 && p.length > (rootSide > 0 ? rootSide / 16 : 0))
                return std::string("a curve that comes back to where it starts");
    return std::nullopt;
}

namespace {

struct Placement {
    const std::array<double, 6>* ctm = nullptr;
    const std::array<double, 4>* box = nullptr;

    // Whether the piece from (x0, y0) to (x1, y1) lies along the box's border or past it.
    bool outside(double x0, double y0, double x1, double y1) const
    {
        if (!ctm || !box)
            return false;
        const std::array<double, 6>& m = *ctm;
        const std::array<double, 4>& b = *box;
        const double ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
        const double bx = m[0] * x1 + m[2] * y1 + m[4], by = m[1] * x1 + m[3] * y1 + m[5];
        const double e = 1e-9 * std::max(b[2], b[3]);
        return (ax <= b[0] + e && bx <= b[0] + e) || (ay <= b[1] + e && by <= b[1] + e) ||
               (ax >= b[0] + b[2] - e && bx >= b[0] + b[2] - e) || (ay >= b[1] + b[3] - e && by >= b[1] + b[3] - e);
    }
};

// A path's mean width, area and edges inside the box, each subpath closed as a fill closes it.
std::optional<OwnOutline> meanWidth(const SVGElement& path, const Placement& placed)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(path);
    if (!outline)
        return std::nullopt;
    double area = 0, perimeter = 0, edge = 0;
    std::vector<std::array<double, 4>> edges;
    for (const Subpath& s : *outline) {
        if (s.pieces.empty())
            continue;
        const std::vector<std::array<double, 2>> points = flattenSubpath(s);
        // Each piece's stretch of the polygon (a curve's 16 segments, a line's one).
        std::size_t at = 0;
        for (const OutlinePiece& p : s.pieces) {
            const std::size_t end = at + (!p.straight && p.curve != std::array<double, 8>{} ? 16 : 1);
            perimeter += p.length;
            if (!placed.outside(p.x0, p.y0, p.x1, p.y1)) {
                edge += p.length;
                for (std::size_t k = at; k < end && k + 1 < points.size(); ++k)
                    edges.push_back({points[k][0], points[k][1], points[k + 1][0], points[k + 1][1]});
            }
            at = end;
        }
        const std::array<double, 2> &first = points.front(), &last = points.back();
        perimeter += std::hypot(first[0] - last[0], first[1] - last[1]);
        if (!placed.outside(last[0], last[1], first[0], first[1])) {
            edge += std::hypot(first[0] - last[0], first[1] - last[1]);
            edges.push_back({last[0], last[1], first[0], first[1]});
        }
        double twice = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::array<double, 2>& a = points[i];
            const std::array<double, 2>& b = points[(i + 1) % points.size()];
            twice += a[0] * b[1] - b[0] * a[1];
        }
        area += std::abs(twice) / 2;
    }
    if (!(perimeter > 0) || !std::isfinite(area))
        return std::nullopt;
    return OwnOutline{2 * area / perimeter, area, edge, std::move(edges)};
}

void findOwnOutline(const SVGElement& element, std::string_view d, const Placement& placed,
                    std::optional<OwnOutline>& thinnest)
{
    const std::string_view kind = localName(element.name);
    if (kind == "path") {
        if (cssTrim(element.attr("d").value_or("")) == d)
            if (std::optional<OwnOutline> shape = meanWidth(element, placed);
                shape && (!thinnest || shape->width < thinnest->width)) {
                shape->path = &element;
                thinnest = std::move(shape);
            }
        return;
    }
    if (kind != "g")
        return;
    for (const SVGNode& node : element.children)
        if (const SVGElement* child = node.asElement(); child && !child->hasAttr("transform"))
            findOwnOutline(*child, d, placed, thinnest);
}

} // namespace

std::optional<OwnOutline> clippedByItsOwnOutline(const SVGElement& element, const SVGElement& clipPath,
                                                 const std::array<double, 6>* ctm, const std::array<double, 4>* box)
{
    const SVGElement* only = soleClipElement(clipPath);
    if (!only || localName(only->name) != "path" || only->hasAttr("transform"))
        return std::nullopt;
    const std::string d(cssTrim(only->attr("d").value_or("")));
    if (d.empty())
        return std::nullopt;
    std::optional<OwnOutline> thinnest;
    findOwnOutline(element, d, Placement{ctm, box}, thinnest);
    return thinnest;
}


} // namespace norv
