/*
 * Rewrites an SVG's text so that even blurs under a turn carry a separate deviation for each axis.
 * Both forms of librsvgText end in blursForTheirTurns, one after asking the router for the turned
 * blurs, the other with a list handed in; it parses the text, finds each filter by id, reads its
 * deviation through evenBlurOnly and writes the pair from deviationsForTurn. An empty string means
 * that there is no rewritten text, because nothing needed changing or something failed. The
 * remaining functions measure turns, outlines, ids and sizes and change nothing.
 */
#include "export/route/raster_turned_blurs.h"

#include "document/svg_document.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "export/route/raster_blurred_thin.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_route.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace norv {
namespace {

// How far a scale may be uneven and still count as uniform: a thousandth.
constexpr double kUnevenScale = 1e-3;

// to_chars writes the shortest text that reads back as the same double, with a point whatever the
// locale; 32 characters hold any double.
std::string number(double v)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

} // namespace

std::optional<double> evenBlurOnly(const SVGElement& filter)
{
    // A filter that refers to another may inherit from it, so its own children do not tell the
    // whole effect.
    if (filter.hasAttr("href") || filter.hasAttr("xlink:href"))
        return std::nullopt;
    const SVGElement* blur = nullptr;
    for (const SVGNode& node : filter.children)
        if (const SVGElement* e = node.asElement()) {
            // Any second child element refuses the filter, even one that paints nothing;
            // blursForTheirTurns relies on the blur being the sole one.
            if (blur || localName(e->name) != "feGaussianBlur")
                return std::nullopt;
            blur = e;
        }
    if (!blur)
        return std::nullopt;
    // On a filter's first primitive a missing `in` means SourceGraphic.
    if (const std::string* in = blur->findAttr("in"); in && cssTrim(*in) != "SourceGraphic")
        return std::nullopt;
    // "3" and "3 3" both give 3; "3 0", a zero or a negative number gives nothing.
    const std::vector<double> n = parseNumberList(blur->attr("stdDeviation").value_or(""));
    if (n.empty() || n.size() > 2 || !(n[0] > 0) || (n.size() == 2 && n[1] != n[0]))
        return std::nullopt;
    return n[0];
}

std::optional<double> uniformTurn(const std::array<double, 6>& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double scale = std::hypot(a, b);
    if (!(scale > 0) || !std::isfinite(scale))
        return std::nullopt;
    // (A turn and a uniform scale: a = d, b = −c; editors leave scales uneven by a few
    // hundred-thousandths, which change a blur by as little.)
    if (std::abs(a - d) > kUnevenScale * scale || std::abs(b + c) > kUnevenScale * scale)
        return std::nullopt;
    const double quarter = std::numbers::pi / 2;
    // Quarter turns are taken off, leaving an angle from 0 up to a quarter: 120° gives 30°, and
    // -30° gives 60°.
    double angle = std::fmod(std::atan2(b, a), quarter);
    if (angle < 0)
        angle += quarter;
    // (Within a hair of a quarter turn is one.)
    return angle < 1e-9 || quarter - angle < 1e-9 ? 0 : angle;
}

std::array<double, 2> deviationsForTurn(double sigma, double angle)
{
    // The turn takes (x, y) to (x cos − y sin, x sin + y cos); of the four vectors (±σ, ±σ)
    // turned back, one lies in the first quadrant.
    const double c = std::cos(angle), s = std::sin(angle);
    // For σ = 2 at 30° the first try gives (2.73, 0.73). At 60° it gives (2.73, -0.73) and is
    // passed over, and (-2, 2) turned back gives (0.73, 2.73).
    for (const double u : {sigma, -sigma})
        for (const double v : {sigma, -sigma}) {
            const double x = u * c + v * s, y = -u * s + v * c;
            // At 45° one part is zero but for rounding; the tolerance lets it through and max
            // clears a tiny negative.
            if (x >= -1e-12 * sigma && y >= -1e-12 * sigma)
                return {std::max(0.0, x), std::max(0.0, y)};
        }
    return {sigma, sigma};
}

bool outlineInsideBox(const SVGElement& shape, const std::array<double, 6>& ctm, const std::array<double, 4>& box,
                      double margin)
{
    if (localName(shape.name) == "path") {
        const std::string* d = shape.findAttr("d");
        const std::optional<Extent> placed = d ? placedPathPoints(*d, ctm) : std::nullopt;
        // `box` is x, y, width and height. The comparisons are strict, so touching the margin
        // counts as outside, as does a path without readable points.
        return placed && !placed->empty && placed->x0 > box[0] + margin && placed->y0 > box[1] + margin &&
               placed->x1 < box[0] + box[2] - margin && placed->y1 < box[1] + box[3] - margin;
    }
    // (A circle's or an ellipse's quarters lie within the disc their length spans around their
    // chord's middle.)
    const std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    if (!outline)
        return false;
    // The factor by which a turn with a uniform scale stretches lengths; it brings the pieces'
    // lengths into the box's units.
    const double scale = std::sqrt(std::abs(ctm[0] * ctm[3] - ctm[1] * ctm[2]));
    const auto inside = [&](double x, double y, double r) {
        const double u = ctm[0] * x + ctm[2] * y + ctm[4], v = ctm[1] * x + ctm[3] * y + ctm[5];
        return u - r > box[0] + margin && v - r > box[1] + margin && u + r < box[0] + box[2] - margin &&
               v + r < box[1] + box[3] - margin;
    };
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& p : subpath.pieces) {
            // For a straight piece its two ends are enough, since a box that holds both holds the
            // line between them.
            if (!inside(p.x0, p.y0, 0) || !inside(p.x1, p.y1, 0))
                return false;
            if (p.straight)
                continue;
            // No point of a curve is further from the chord's middle than half the curve's length.
            // A quarter circle of radius 10 is 15.7 long, so a disc of 7.9 is tested, a hundredth
            // added.
            if (!inside((p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2, 1.01 * scale * p.length / 2))
                return false;
        }
    return true;
}

int elementsNamed(const SVGElement& root, std::string_view id)
{
    int named = 0;
    // A stack of its own instead of recursion, so deep nesting does not use up the call stack; the
    // root is counted too.
    std::vector<const SVGElement*> next{&root};
    while (!next.empty()) {
        const SVGElement* e = next.back();
        next.pop_back();
        if (const std::string* own = e->findAttr("id"); own && *own == id)
            ++named;
        for (const SVGNode& node : e->children)
            if (const SVGElement* child = node.asElement())
                next.push_back(child);
    }
    return named;
}

std::string blursForTheirTurns(std::string_view svg, const std::vector<TurnedBlur>& blurs)
{
    // Without a turn nothing would change, so the text is not even parsed.
    if (std::none_of(blurs.begin(), blurs.end(), [](const TurnedBlur& b) { return b.angle != 0; }))
        return {};
    SVGDocument document;
    try {
        document = SVGParser().parse(svg);
    } catch (const SVGParseError&) {
        return {};
    }
    bool changed = false;
    for (const TurnedBlur& turned : blurs) {
        if (turned.angle == 0)
            continue;
        // The first element of that id, as the router reads it (it sends a filter whose id
        // is not unique away).
        SVGElement* filter = nullptr;
        document.root->walkElements([&](SVGElement& e) {
            if (!filter && e.attr("id") == turned.filter)
                filter = &e;
        });
        if (!filter)
            continue;
        // The deviation comes from the document, not from the list. A filter listed twice is
        // rewritten once: its two numbers then differ, and evenBlurOnly refuses it.
        const std::optional<double> sigma = evenBlurOnly(*filter);
        if (!sigma)
            continue;
        const std::array<double, 2> d = deviationsForTurn(*sigma, turned.angle);
        for (const SVGNode& node : filter->children)
            if (SVGElement* blur = node.asElement())
                blur->setAttr("stdDeviation", number(d[0]) + " " + number(d[1]));
        changed = true;
    }
    return changed ? SVGSerializer::serialize(document) : std::string();
}

bool turnedBlurParts(const TurnedBlur& blur, double scale)
{
    if (blur.angle == 0)
        return false;
    // A `thinnest` or `compact` of zero leaves its test out. Thin content parts by its size alone,
    // compact content only if the blur is also wide enough in pixels.
    if (blur.thinnest > 0 && blur.thinnest * scale < kTurnedBlurContentPixels)
        return true;
    return blur.compact > 0 && blur.compact * scale < kTurnedBlurContentPixels &&
           blur.deviation * scale >= kBlurredThinSigmaFrom;
}

std::string librsvgText(std::string_view svg)
{
    // (Most documents blur nothing: they are not read twice.)
    if (svg.find("feGaussianBlur") == std::string_view::npos)
        return {};
    try {
        // The router's list is used as it comes; a failure there or in the rewriting yields an
        // empty string, not an exception.
        return blursForTheirTurns(svg, chooseRasterEngine(svg).turnedBlurs);
    } catch (const std::exception&) {
        return {};
    }
}

std::string librsvgText(std::string_view svg, const std::vector<TurnedBlur>& turned)
{
    // For a caller that already holds the list, which spares a second run of the router.
    try {
        return blursForTheirTurns(svg, turned);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace norv
