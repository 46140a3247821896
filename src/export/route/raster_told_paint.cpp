/*
 * Reads a solid colour or a user-space gradient into a ToldPaint and answers what it lays at a
 * point. `linear` and `radial` both go through `read`, which gathers attributes and stops along
 * the template chain, returns nothing for what it cannot tell exactly, and keeps the inverse of
 * the gradient's placement; `at` then carries a root point back through that inverse and blends
 * two stops. Beside it, roundedRectPaint splits a rounded rect into polygons, from which
 * roundedRectSides picks the straight sides, and paintedContrast weighs one told colour over
 * another.
 */
#include "export/route/raster_told_paint.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_hairline_rows.h"
#include "export/route/raster_pattern_tiles.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace norv {

namespace {

// The first of the chain that gives an attribute (the geometry from gradients of the first's kind only).
std::optional<std::string> firstGiven(const std::vector<const SVGElement*>& chain, const char* name, bool vector)
{
    // The chain runs from the gradient to its templates, so the nearest one that gives the
    // attribute wins. With `vector`, templates of another kind are passed over: a linearGradient
    // may take its gradientTransform from a radialGradient, but not its x1.
    for (const SVGElement* at : chain)
        if (!vector || localName(at->name) == localName(chain.front()->name))
            if (const std::optional<std::string> v = at->attr(name))
                return std::string(cssTrim(*v));
    return std::nullopt;
}

std::optional<std::array<double, 6>> inverted(const std::array<double, 6>& m)
{
    const double det = m[0] * m[3] - m[1] * m[2];
    // Written as a negation so that a NaN determinant is refused too.
    if (!(std::abs(det) > 1e-12) || !std::isfinite(det))
        return std::nullopt;
    // Scale 2 shifted by 10 along x, {2, 0, 0, 2, 10, 0}, has determinant 4 and gives {0.5, 0, 0,
    // 0.5, -5, 0}: 10 goes back to 0.
    return std::array<double, 6>{m[3] / det,  -m[1] / det, -m[2] / det, m[0] / det,
                                 (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det};
}

} // namespace

ToldPaint ToldPaint::solid(const std::array<int, 3>& rgb, double alpha)
{
    ToldPaint paint;
    // With a single stop `at` returns before it uses the matrix or the vector, so those keep their
    // defaults.
    paint.stops_.push_back({0, {{double(rgb[0]), double(rgb[1]), double(rgb[2])}, alpha}});
    return paint;
}

std::optional<ToldPaint> ToldPaint::linear(const std::vector<const SVGElement*>& chain,
                                           const std::array<double, 6>& ctm, double alpha)
{
    return read(chain, ctm, alpha, false);
}

std::optional<ToldPaint> ToldPaint::radial(const std::vector<const SVGElement*>& chain,
                                           const std::array<double, 6>& ctm, double alpha)
{
    return read(chain, ctm, alpha, true);
}

std::optional<ToldPaint> ToldPaint::read(const std::vector<const SVGElement*>& chain, const std::array<double, 6>& ctm,
                                         double alpha, bool radial)
{
    if (chain.empty() || localName(chain.front()->name) != (radial ? "radialGradient" : "linearGradient"))
        return std::nullopt;
    // A missing gradientUnits means the shape's bounding box in SVG, which is not known here, so
    // it is refused; a missing spreadMethod means pad, the one spread `at` paints.
    if (firstGiven(chain, "gradientUnits", false).value_or("") != "userSpaceOnUse" ||
        firstGiven(chain, "spreadMethod", false).value_or("pad") != "pad")
        return std::nullopt;
    ToldPaint paint;
    paint.radial_ = radial;
    const char* linearNames[4] = {"x1", "y1", "x2", "y2"};
    const char* radialNames[5] = {"cx", "cy", "r", "fx", "fy"};
    std::array<double, 5> given{};
    for (std::size_t k = 0; k < (radial ? 5u : 4u); ++k) {
        // (Shares of the viewport are not read: the defaults are shares too; a focus not given
        // is the centre.)
        std::optional<std::string> v = firstGiven(chain, radial ? radialNames[k] : linearNames[k], true);
        // k - 3 takes fx from cx and fy from cy, which relies on the order of radialNames: the
        // centre is read before the focus.
        if (radial && k >= 3 && !v) {
            given[k] = given[k - 3];
            continue;
        }
        const std::optional<Length> l = v ? readLength(*v) : std::nullopt;
        if (!l || !l->unit.empty())
            return std::nullopt;
        given[k] = l->number;
    }
    // `at` measures the distance from the centre and divides by r, which holds only for a focus on
    // the centre and a radius above zero.
    if (radial && (given[3] != given[0] || given[4] != given[1] || !(given[2] > 0)))
        return std::nullopt;
    std::copy_n(given.begin(), 4, paint.vector_.begin());
    std::array<double, 6> placed = ctm;
    // The gradient's own transform acts first, then ctm. One that does not read refuses the paint,
    // since leaving it out would put the colours elsewhere.
    if (const std::optional<std::string> t = firstGiven(chain, "gradientTransform", false)) {
        const std::optional<std::array<double, 6>> m = transformMatrix(*t);
        if (!m)
            return std::nullopt;
        placed = compose(ctm, *m);
    }
    const std::optional<std::array<double, 6>> back = inverted(placed);
    if (!back)
        return std::nullopt;
    paint.fromRoot_ = *back;
    // The stops of the first template that has any.
    for (const SVGElement* at : chain) {
        // The highest offset so far: a lower one after it is raised to it, so stops_ never
        // descends, which the search in `at` needs. Offsets of 40% and then 0.25 become 0.4 and
        // 0.4.
        double least = 0;
        for (const SVGNode& node : at->children) {
            const SVGElement* stop = node.asElement();
            if (!stop || localName(stop->name) != "stop")
                continue;
            const std::optional<Length> offset = readLength(stop->attr("offset").value_or("0"));
            const std::optional<std::array<int, 3>> rgb =
                writtenColour(cssTrim(writtenProperty(*stop, "stop-color").value_or("black")));
            const std::optional<double> opacity = cssNumber(writtenProperty(*stop, "stop-opacity").value_or("1"));
            // One unread stop refuses the whole gradient: were it dropped, its neighbours would
            // blend straight across its place.
            if (!offset || (!offset->unit.empty() && offset->unit != "%") || !rgb || !opacity)
                return std::nullopt;
            least = std::max(least, std::clamp(offset->number / (offset->unit == "%" ? 100 : 1), 0.0, 1.0));
            // The paint's alpha is multiplied in here, so `at` gives the final alpha.
            paint.stops_.push_back(
                {least, {{double((*rgb)[0]), double((*rgb)[1]), double((*rgb)[2])}, std::clamp(*opacity, 0.0, 1.0) * alpha}});
        }
        if (!paint.stops_.empty())
            break;
    }
    if (paint.stops_.empty())
        return std::nullopt;
    return paint;
}

ToldColour ToldPaint::at(double x, double y) const
{
    if (stops_.size() == 1)
        return stops_.front().second;
    const std::array<double, 6>& m = fromRoot_;
    const double gx = m[0] * x + m[2] * y + m[4], gy = m[1] * x + m[3] * y + m[5];
    const double dx = vector_[2] - vector_[0], dy = vector_[3] - vector_[1], along = dx * dx + dy * dy;
    // (A vector of no length paints its last stop.)
    const double t = radial_ ? std::hypot(gx - vector_[0], gy - vector_[1]) / vector_[2]
                     : along > 0 ? ((gx - vector_[0]) * dx + (gy - vector_[1]) * dy) / along
                                 : 1;
    // Padding before the first stop; the negation sends a NaN t here as well.
    if (!(t > stops_.front().first))
        return stops_.front().second;
    // Finds the first stop at or past t. Two stops at one offset make a hard edge: exactly there
    // the earlier one is painted, just past it the later.
    for (std::size_t i = 1; i < stops_.size(); ++i)
        if (t <= stops_[i].first) {
            const auto& [t0, a] = stops_[i - 1];
            const auto& [t1, b] = stops_[i];
            // Between stops at 0.2 and 0.6, t = 0.3 gives s = 0.25: a channel going from 0 to 200
            // is 50 there.
            const double s = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
            ToldColour c;
            for (std::size_t k = 0; k < 3; ++k)
                c.rgb[k] = a.rgb[k] + s * (b.rgb[k] - a.rgb[k]);
            c.alpha = a.alpha + s * (b.alpha - a.alpha);
            return c;
        }
    return stops_.back().second;
}

std::optional<RoundedRectPaint> roundedRectPaint(const SVGElement& rect)
{
    if (localName(rect.name) != "rect")
        return std::nullopt;
    // The -1 marks a radius not given, so a written 0 still counts as given and makes the corners
    // square.
    const auto x = userUnits(rect, "x", 0), y = userUnits(rect, "y", 0), w = userUnits(rect, "width", 0),
               h = userUnits(rect, "height", 0), givenX = userUnits(rect, "rx", -1), givenY = userUnits(rect, "ry", -1);
    if (!x || !y || !w || !h || !givenX || !givenY || !(*w > 0) || !(*h > 0))
        return std::nullopt;
    // (One radius given serves for both; each is bound by half the side.)
    const double rx = std::min(*givenX >= 0 ? *givenX : std::max(*givenY, 0.0), *w / 2);
    // Each radius falls back on the other as written, before that one is bound: rx = 8 alone on a
    // 10 × 40 rect gives rx = 5 but ry = 8.
    const double ry = std::min(*givenY >= 0 ? *givenY : std::max(*givenX, 0.0), *h / 2);
    if (!(rx > 0) || !(ry > 0))
        return std::nullopt;
    const auto ring = [](const std::vector<std::array<double, 2>>& points) {
        Subpath s;
        s.closed = true;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::array<double, 2>& a = points[i];
            const std::array<double, 2>& b = points[(i + 1) % points.size()];
            OutlinePiece piece{a[0], a[1], b[0], b[1]};
            piece.length = std::hypot(b[0] - a[0], b[1] - a[1]);
            s.pieces.push_back(piece);
        }
        return s;
    };
    const double x0 = *x, y0 = *y, x1 = *x + *w, y1 = *y + *h;
    RoundedRectPaint paint;
    // Twelve corners of a cross: the four sides, joined by two short pieces round each corner's
    // square.
    paint.told.push_back(ring({{x0 + rx, y0}, {x1 - rx, y0}, {x1 - rx, y0 + ry}, {x1, y0 + ry}, {x1, y1 - ry},
                               {x1 - rx, y1 - ry}, {x1 - rx, y1}, {x0 + rx, y1}, {x0 + rx, y1 - ry}, {x0, y1 - ry},
                               {x0, y0 + ry}, {x0 + rx, y0 + ry}}));
    for (const double cx : {x0, x1 - rx})
        for (const double cy : {y0, y1 - ry})
            paint.corners.push_back(ring({{cx, cy}, {cx + rx, cy}, {cx + rx, cy + ry}, {cx, cy + ry}}));
    return paint;
}

std::optional<std::vector<Subpath>> roundedRectSides(const SVGElement& rect)
{
    const std::optional<RoundedRectPaint> paint = roundedRectPaint(rect);
    if (!paint || paint->told.empty())
        return std::nullopt;
    // (Of the ring the rect less its corners' squares makes, the pieces on its outer box.)
    Extent box;
    for (const OutlinePiece& piece : paint->told.front().pieces)
        box.add(piece.x0, piece.y0);
    Subpath sides;
    for (const OutlinePiece& piece : paint->told.front().pieces) {
        // Exact comparison works because the box takes its bounds from these same coordinates. In
        // a 20 × 10 rect at the origin with radii of 2, (2, 0) to (18, 0) stays and (18, 0) to
        // (18, 2) goes; a side the radii use up has no length and goes too.
        const bool alongX = piece.y0 == piece.y1 && (piece.y0 == box.y0 || piece.y0 == box.y1);
        const bool alongY = piece.x0 == piece.x1 && (piece.x0 == box.x0 || piece.x0 == box.x1);
        if ((alongX || alongY) && piece.length > 0)
            sides.pieces.push_back(piece);
    }
    return std::vector<Subpath>{sides};
}

double paintedContrast(const ToldColour& top, const ToldColour& below)
{
    // (Both on white, as pictures are judged: where nothing lay beneath, the paper shows.)
    double most = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        // Half-opaque black leaves 127.5 on white; white at alpha 0.4 over it moves the channel by
        // 0.4 · 127.5 = 51.
        const double under = below.alpha * below.rgb[k] + (1 - below.alpha) * 255;
        most = std::max(most, top.alpha * std::abs(top.rgb[k] - under));
    }
    return most;
}

} // namespace norv
