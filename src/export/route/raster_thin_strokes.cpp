#include "raster_thin_strokes.h"

#include "document/svg_document.h"
#include "raster_css.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace norv {

namespace {

struct Vec {
    double x = 0, y = 0;
};

// The page's measure of a vector's length (the larger part and half the smaller).
double pageLength(Vec v)
{
    const double a = std::abs(v.x), b = std::abs(v.y);
    return std::max(a, b) + std::min(a, b) / 2;
}

Vec mapped(const ThinStrokePlace& place, Vec v)
{
    if (!place.linear)
        return v;
    const auto& m = *place.linear;
    return {m[0] * v.x + m[2] * v.y, m[1] * v.x + m[3] * v.y};
}

// How much of straight piece `b` runs along piece `a`, back or the same way, nearly parallel
// and within `near` of its line, measured along `a` (in the path's units). (The page paints
// its line twice either way; the outline covers it once.)
double runAlong(const OutlinePiece& a, const OutlinePiece& b, double near)
{
    if (!(a.length > 0) || !(b.length > 0))
        return 0;
    const double ux = (a.x1 - a.x0) / a.length, uy = (a.y1 - a.y0) / a.length;
    const double vx = (b.x1 - b.x0) / b.length, vy = (b.y1 - b.y0) / b.length;
    if (std::abs(ux * vy - uy * vx) > 0.1) // (more than about 6° from parallel)
        return 0;
    // b's ends across a's line, and the share of b within `near` of it.
    const double d0 = (b.x0 - a.x0) * -uy + (b.y0 - a.y0) * ux, d1 = (b.x1 - a.x0) * -uy + (b.y1 - a.y0) * ux;
    double t0 = 0, t1 = 1;
    if (d0 != d1) {
        const double ta = (-near - d0) / (d1 - d0), tb = (near - d0) / (d1 - d0);
        t0 = std::max(0.0, std::min(ta, tb));
        t1 = std::min(1.0, std::max(ta, tb));
    } else if (std::abs(d0) > near) {
        return 0;
    }
    if (t0 >= t1)
        return 0;
    // That share along a's line, inside a.
    const double s0 = (b.x0 + t0 * (b.x1 - b.x0) - a.x0) * ux + (b.y0 + t0 * (b.y1 - b.y0) - a.y0) * uy;
    const double s1 = (b.x0 + t1 * (b.x1 - b.x0) - a.x0) * ux + (b.y0 + t1 * (b.y1 - b.y0) - a.y0) * uy;
    return std::max(0.0, std::min(std::max(s0, s1), a.length) - std::max(std::min(s0, s1), 0.0));
}

// The page's line a pixel wide: how wide the stroke spans at most along either axis, and the
// mean of the two, at one pixel per root unit (not knowing the matrix, as far as the
// transforms may shrink and stretch it).
struct PageLine {
    double widest = 0, mean = 0;
};

PageLine pageLine(const ThinStrokePlace& place)
{
    const double w = place.width;
    if (!place.linear)
        return {w * place.shrink, w * place.stretch};
    const double across = pageLength(mapped(place, {w, 0})), down = pageLength(mapped(place, {0, w}));
    return {std::max(across, down), (across + down) / 2};
}

// How much a root unit stretches a length along piece `a`.
double rootLength(const OutlinePiece& a, const ThinStrokePlace& place)
{
    const Vec u{(a.x1 - a.x0) / a.length, (a.y1 - a.y0) / a.length};
    return a.length * (place.linear ? std::hypot(mapped(place, u).x, mapped(place, u).y) : place.shrink);
}

} // namespace

std::optional<ScaleBand> thinClosingSideMoved(const std::vector<Subpath>& outline, const ThinStrokePlace& place,
                                              bool roundCaps)
{
    if (!(place.width > 0) || !(place.alpha > 0))
        return std::nullopt;
    const PageLine line = pageLine(place);
    if (!(line.widest > 0) || !(line.mean > 0))
        return std::nullopt;
    // The line is moved along the subpath's first direction (as if the start were capped), so
    // a closing side counts by how far across it that direction runs: not at all along it.
    double sides = 0;
    for (const Subpath& subpath : outline) {
        if (!subpath.closed || subpath.pieces.empty() || !subpath.pieces.back().straight ||
            !(subpath.pieces.back().length > 0))
            continue;
        const OutlinePiece& first = subpath.pieces.front();
        const OutlinePiece& side = subpath.pieces.back();
        const Vec start = mapped(place, {first.startX, first.startY});
        const Vec along = mapped(place, {side.x1 - side.x0, side.y1 - side.y0});
        const double a = std::hypot(start.x, start.y), b = std::hypot(along.x, along.y);
        // (A start whose direction is not told, an arc's, counts whole.)
        const double across = a > 0 && b > 0 ? std::abs(start.x * along.y - start.y * along.x) / (a * b) : 1;
        sides += rootLength(side, place) * across;
    }
    if (!(sides > 0))
        return std::nullopt;
    const double least = roundCaps ? kThinClosingRoundLeastAlpha : kThinClosingLeastAlpha;
    const double from = std::max(kThinClosingSidePixels / sides, least / (line.mean * place.alpha));
    const double upTo = 1 / line.widest;
    if (!(from <= upTo))
        return std::nullopt;
    return ScaleBand{from, upTo};
}

ThinFold thinStrokeFold(const std::vector<Subpath>& outline, const ThinStrokePlace& place)
{
    const double w = place.width;
    if (!(w > 0) || !(place.alpha > 0))
        return {};
    // The page draws a line a pixel wide while the stroke's width, mapped along either axis,
    // spans at most a pixel; its alpha is scaled by the mean of the two.
    const PageLine line = pageLine(place);
    if (!(line.widest > 0) || !(line.mean > 0))
        return {};

    std::vector<const OutlinePiece*> straight;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (piece.straight && piece.length > 0)
                straight.push_back(&piece);
    if (straight.size() > 512)
        return {}; // (more than the router measures piece by piece)

    // Runs along itself: the longest length the page paints twice, and all of them, in root
    // units.
    double run = 0, runs = 0;
    for (std::size_t i = 0; i < straight.size(); ++i)
        for (std::size_t j = i + 1; j < straight.size(); ++j) {
            const OutlinePiece& a = *straight[i];
            const double along = runAlong(a, *straight[j], w / 2) / a.length * rootLength(a, place);
            run = std::max(run, along);
            runs += along;
        }
    if (!(run > 0))
        return {};
    // Seen while the doubled line spans some pixels and its alpha (a = ma·s at s pixels per
    // unit) gains enough.
    const double ma = line.mean * place.alpha;
    const double least = kThinFoldLeastAlpha / ma, bothRows = kThinFoldBothRowsAlpha / ma;
    const double upTo = std::min(1 / line.widest, kThinFoldMostAlpha / ma);
    ThinFold fold;
    if (const double from = std::max({kThinFoldPixels / run, least, bothRows}); from <= upTo)
        fold.bands.push_back({from, upTo});
    if (least <= std::min(upTo, bothRows))
        fold.row = ThinFoldRow{runs, ma, least, std::min(upTo, bothRows)};
    return fold;
}

bool thinFoldRowsPart(const std::vector<ThinFoldRow>& rows, double scale, int width, int height)
{
    // Each run paints one row of pixels along it, each gaining a(1 - a). (Each stroke alone:
    // editors' faint rules lie over opaque paint, where they gain less.)
    for (const ThinFoldRow& row : rows)
        if (scale >= row.from && scale <= row.upTo) {
            const double a = std::min(1.0, row.alphaPerScale * scale);
            if (row.run * scale > kThinFoldOneRowPixels || row.run * scale * a * (1 - a) > kThinAlphaOfPicture * width * height)
                return true;
        }
    return false;
}

std::optional<ThinAlpha> thinStrokeAlpha(const std::vector<Subpath>& outline, const ThinStrokePlace& place,
                                         const std::function<double(const OutlinePiece&)>& inside)
{
    if (!place.linear || !(place.width > 0) || !(place.alpha > 0))
        return std::nullopt;
    const PageLine line = pageLine(place);
    if (!(line.widest > 0))
        return std::nullopt;
    const auto& m = *place.linear;
    const double det = std::abs(m[0] * m[3] - m[1] * m[2]);
    ThinAlpha sum;
    sum.upTo = 1 / line.widest;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            if (!piece.straight)
                return std::nullopt;
            const Vec along = mapped(place, {piece.x1 - piece.x0, piece.y1 - piece.y0});
            const double share = inside(piece);
            sum.outline += place.width * piece.length * det * place.alpha * share;
            sum.page += line.mean * std::max(std::abs(along.x), std::abs(along.y)) * place.alpha * share;
        }
    return sum;
}

bool thinAlphaParts(const std::vector<ThinAlpha>& strokes, double scale, int width, int height)
{
    double outline = 0, page = 0;
    for (const ThinAlpha& stroke : strokes) {
        outline += stroke.outline * scale * scale;
        // (Wider, the page strokes the outline too.)
        page += (scale <= stroke.upTo ? stroke.page : stroke.outline) * scale * scale;
    }
    const double apart = std::abs(outline - page);
    return apart > kThinAlphaOfPicture * width * height && apart > kThinAlphaShare * page;
}

namespace {

// A stroked ellipse's smaller and larger radii (none for another element or no stroke).
std::optional<std::pair<double, double>> strokedEllipseRadii(const SVGElement& element, double strokeWidth)
{
    if (localName(element.name) != "ellipse" || !(strokeWidth > 0))
        return std::nullopt;
    // (One radius given alone sets both.)
    const std::optional<double> rx = userUnits(element, "rx", -1), ry = userUnits(element, "ry", -1);
    if (!rx || !ry)
        return std::nullopt;
    const double a = *rx < 0 ? *ry : *rx, b = *ry < 0 ? *rx : *ry;
    return std::pair{std::min(a, b), std::max(a, b)};
}

} // namespace

bool strokedEllipseAllButFlat(const SVGElement& element, double strokeWidth)
{
    const auto radii = strokedEllipseRadii(element, strokeWidth);
    return radii && radii->first > 0 && radii->first < kFlatEllipseAspect * radii->second && strokeWidth > radii->first;
}

bool ellipseStrokedPastItsLength(const SVGElement& element, double strokeWidth)
{
    const auto radii = strokedEllipseRadii(element, strokeWidth);
    return radii && radii->first > 0 && radii->first <= kPastLengthEllipseAspect * radii->second &&
           strokeWidth >= 2 * radii->second;
}

bool strokedSpeck(const SVGElement& element, double strokeWidth)
{
    const std::string_view name = localName(element.name);
    if ((name != "circle" && name != "ellipse") || !(strokeWidth > 0))
        return false;
    double large = 0;
    if (name == "circle") {
        const std::optional<double> r = userUnits(element, "r", 0);
        if (!r)
            return false;
        large = *r;
    } else {
        // (One radius given alone sets both.)
        const std::optional<double> rx = userUnits(element, "rx", -1), ry = userUnits(element, "ry", -1);
        if (!rx || !ry)
            return false;
        large = std::max(*rx, *ry);
    }
    return large > 0 && large < kSpeckRadiusShare * strokeWidth;
}

} // namespace norv
