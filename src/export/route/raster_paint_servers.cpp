/*
 * Reads paint servers and CSS shadows as written in the document and tells where two rendering
 * engines would draw them differently. The checks that find such a case return its reason as text;
 * an empty result means that none was found, which includes input that could not be read. Gradient
 * and pattern checks walk a chain of the element and its templates, nearest first, so that a
 * nearer attribute hides a farther one. Lengths of radial gradients all pass through one reader,
 * and both checks on gradient colours share the same choice and comparison of stops. Nothing is
 * kept between calls, so they may run in any order.
 */
#include "export/route/raster_paint_servers.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_pattern_tiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace norv {

std::optional<double> paintServerLength(const std::optional<std::string>& text, bool boxUnits, double viewportSide)
{
    // Missing and unreadable text end alike, as nothing; a caller that wants a default must put it
    // in place of the text first.
    const std::optional<Length> l = text ? readLength(*text) : std::nullopt;
    if (!l || !(l->unit.empty() || l->unit == "px" || l->unit == "%"))
        return std::nullopt;
    if (l->unit != "%")
        return l->number;
    // In box units 25% and a plain 0.25 both give 0.25. In user units 25% of a side of 200 gives
    // 50.
    if (boxUnits)
        return l->number / 100;
    return viewportSide > 0 ? std::optional<double>(l->number / 100 * viewportSide) : std::nullopt;
}

bool patternTileInShares(const std::vector<const SVGElement*>& chain)
{
    for (const char* name : {"x", "y", "width", "height"})
        for (const SVGElement* at : chain)
            if (const std::string* v = at->findAttr(name)) {
                const std::optional<Length> l = readLength(*v);
                if (l && l->unit == "%")
                    return true;
                // Each attribute is settled on its own: a width of 10 on the pattern hides a width
                // of 50% on its template, while a height given only by the template still counts.
                break; // the nearest that gives it
            }
    return false;
}

bool insideNestedViewport(const SVGElement& root, const SVGElement& element)
{
    // Depth-first from the root, noting whether a nested svg stands above.
    const std::function<int(const SVGElement&, bool, int)> find = [&](const SVGElement& at, bool nested,
                                                                       int depth) -> int {
        // The search answers 1 for found under a nested svg, 0 for found without one, and -1 for
        // not found in this branch, so only -1 lets the loop go on to the next sibling.
        if (&at == &element)
            return nested ? 1 : 0;
        // Bounds the recursion on very deep trees; an element below this depth is reported as not
        // nested.
        if (depth > 4096)
            return -1;
        // The flag is handed to the children only, so an svg standing directly in the root does
        // not count as inside itself.
        const bool below = nested || (&at != &root && localName(at.name) == "svg");
        for (const SVGNode& child : at.children)
            if (const SVGElement* e = child.asElement())
                if (const int found = find(*e, below, depth + 1); found >= 0)
                    return found;
        return -1;
    };
    return find(root, false, 0) == 1;
}

std::optional<std::string> cssShadowApart(std::string_view functions, const SVGElement& element, bool filled,
                                          bool stroked, double strokeWidth)
{
    for (const std::string_view part : splitOutside(functions, ' ')) {
        const std::string_view item = cssTrim(part);
        if (item.substr(0, 12) != "drop-shadow(")
            continue;
        const std::string_view inside = item.substr(12, item.rfind(')') - 12);
        // Its offsets and blur radius, the colour (before or after them) passed over.
        std::vector<double> lengths;
        // Pieces that do not read as lengths drop out, which leaves the two offsets first and the
        // blur third: "red 2px 3px 0" gives 2, 3, 0. Only the numbers are kept, whatever their
        // unit.
        for (const std::string_view piece : splitOutside(inside, ' '))
            if (const std::optional<Length> l = readLength(cssTrim(piece)))
                lengths.push_back(l->number);
        // This stands before the blur test because a fractional offset counts for blurred shadows
        // too. Comparing with the floor works for negative offsets as well: -0.75 floors to -1 and
        // differs.
        for (std::size_t k = 0; k < std::min<std::size_t>(2, lengths.size()); ++k)
            if (std::floor(lengths[k]) != lengths[k])
                return std::string("a CSS drop-shadow offset by a share of a unit (the canvas floors it)");
        if (lengths.size() < 2 || (lengths.size() >= 3 && lengths[2] > 0))
            continue;
        const std::string_view kind = localName(element.name);
        const bool shape = kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" ||
                           kind == "polyline" || kind == "polygon" || kind == "path";
        // (Each subpath apart too: a line drawn beside a filled shape is its stroke alone.)
        const std::optional<OutlineMeasure> outline = filled && shape ? measureOutline(element) : std::nullopt;
        // The thinner of the whole fill's mean width and its thinnest subpath decides. An outline
        // that cannot be measured counts as 0, leaving only the stroke to cover the offset.
        const double fill =
            filled && shape ? std::min(filledMeanWidth(element), outline ? outline->thinnestSubpath : 0.0) : 0;
        const double thickness = (fill > 0 ? fill : 0) + (stroked ? strokeWidth : 0);
        // Offsets of 3 and 4 make a shadow 5 away, so a thickness of exactly 5 is still reported.
        // The negated comparison also catches a thickness that is not a number.
        if (!shape || !(thickness > std::hypot(lengths[0], lengths[1])))
            return std::string("a CSS drop-shadow without blur off a shape no thicker than its offset (the engines "
                               "cover the gap between them otherwise)");
    }
    return std::nullopt;
}

std::optional<std::string> focalAtTheEdge(const std::vector<const SVGElement*>& chain, double viewportWidth,
                                          double viewportHeight)
{
    if (chain.empty() || localName(chain.front()->name) != "radialGradient")
        return std::nullopt;
    // The first of the chain that gives an attribute (geometry from radial gradients only).
    const auto first = [&](const char* name, bool geometry) -> std::optional<std::string> {
        // Templates may be gradients of another kind: their spread and units are inherited, but a
        // linear one is passed over when geometry is sought.
        for (const SVGElement* at : chain)
            if (!geometry || localName(at->name) == "radialGradient")
                if (const std::optional<std::string> v = at->attr(name))
                    return v;
        return std::nullopt;
    };
    const std::string spread(cssTrim(first("spreadMethod", false).value_or("")));
    const bool box = cssTrim(first("gradientUnits", false).value_or("")) != "userSpaceOnUse";
    // The length that a percentage radius is measured against: a viewport of 300 by 400 gives
    // about 353.6.
    const double diagonal = std::sqrt((viewportWidth * viewportWidth + viewportHeight * viewportHeight) / 2);
    const auto length = [&](const std::optional<std::string>& text, const char* fallback, double across) {
        return paintServerLength(text.value_or(fallback), box, across);
    };
    const std::optional<std::string> cxText = first("cx", true), cyText = first("cy", true);
    // A missing focal coordinate takes the centre's text, not a default of its own, so that with
    // neither given the focus falls on the centre and the distance below is 0.
    const std::optional<double> cx = length(cxText, "50%", viewportWidth), cy = length(cyText, "50%", viewportHeight),
                                r = length(first("r", true), "50%", diagonal),
                                fx = length(first("fx", true).has_value() ? first("fx", true) : cxText, "50%", viewportWidth),
                                fy = length(first("fy", true).has_value() ? first("fy", true) : cyText, "50%", viewportHeight);
    if (!cx || !cy || !r || !fx || !fy || !(*r > 0))
        return std::nullopt;
    const double d = std::hypot(*fx - *cx, *fy - *cy);
    // The guard on d avoids dividing by zero for a centred focus. With a radius of 100, a focus
    // 100.02 from the centre gives about 0.0002 and is reported, whatever the spread; at 100.03 it
    // gives about 0.0003 and is not.
    if (d > 0 && std::abs(1 - *r / d) <= kFocalOnCircle)
        return std::string("a radial gradient focused on its circle (the canvas paints a half-plane there)");
    // For a radius of 50 this takes in distances from 48 to 52. Both tests weigh d against r, so
    // they hold in box shares as in user units.
    if ((spread == "reflect" || spread == "repeat") && std::abs(d - *r) <= kFocalEdgeShare * *r)
        return std::string("a radial gradient reflected or repeated, focused at its circle's edge (its rings shrink "
                           "to nothing there)");
    return std::nullopt;
}

// A limit of 4 on a width of 10 reaches 20. Zero, negative or not-a-number input gives 0.
double mitredReach(double limit, double width)
{
    // (The router marks a width it cannot read as 1e9.)
    if (!(width > 0) || !(width < 1e9) || !(limit > 0))
        return 0;
    return limit * width / 2;
}

namespace {

// The stops of the first of `chain` (nearest first) that has any.
std::vector<const SVGElement*> gradientStops(const std::vector<const SVGElement*>& chain)
{
    std::vector<const SVGElement*> stops;
    for (const SVGElement* at : chain) {
        for (const SVGNode& node : at->children)
            if (const SVGElement* e = node.asElement(); e && localName(e->name) == "stop")
                stops.push_back(e);
        // Stops are not merged along the chain: the nearest element with any stop supplies them
        // all.
        if (!stops.empty())
            break;
    }
    return stops;
}

// Whether two stops give the same colour and opacity as written (one not told: not alike).
bool stopsAlike(const SVGElement& a, const SVGElement& b)
{
    const auto paint = [](const SVGElement& stop, const char* name, const char* fallback) -> std::optional<std::string> {
        const std::optional<std::string> v = writtenProperty(stop, name);
        const std::string value(cssTrim(v.value_or(fallback)));
        // These depend on context outside the stop, so the comparison below fails even between two
        // stops that both say currentColor.
        if (value == "currentColor" || value == "inherit")
            return std::nullopt;
        return value;
    };
    const std::optional<std::string> c0 = paint(a, "stop-color", "black"), c1 = paint(b, "stop-color", "black"),
                                     a0 = paint(a, "stop-opacity", "1"), a1 = paint(b, "stop-opacity", "1");
    // The comparison is textual: "red" and "#f00" count as different, as do opacities "1" and
    // "1.0".
    return c0 && c1 && a0 && a1 && *c0 == *c1 && *a0 == *a1;
}

} // namespace

bool gradientOfOneColour(const std::vector<const SVGElement*>& chain)
{
    if (chain.empty() || (localName(chain.front()->name) != "linearGradient" && localName(chain.front()->name) != "radialGradient"))
        return false;
    const std::vector<const SVGElement*> stops = gradientStops(chain);
    // The first stop is compared with itself too, so a lone stop in currentColor does not pass as
    // one colour.
    return !stops.empty() && std::all_of(stops.begin(), stops.end(),
                                         [&](const SVGElement* stop) { return stopsAlike(*stops.front(), *stop); });
}

std::optional<std::string> repeatedWithASlantedStep(const std::vector<const SVGElement*>& chain, bool turned)
{
    if (chain.empty() || localName(chain.front()->name) != "linearGradient")
        return std::nullopt;
    // The first of the chain that gives an attribute (the vector from linear gradients only).
    const auto first = [&](const char* name, bool vector) -> std::optional<std::string> {
        for (const SVGElement* at : chain)
            if (!vector || localName(at->name) == "linearGradient")
                if (const std::optional<std::string> v = at->attr(name))
                    return std::string(cssTrim(*v));
        return std::nullopt;
    };
    if (first("spreadMethod", false).value_or("") != "repeat")
        return std::nullopt;
    const auto along = [&](const char* from, const char* to, const char* fromFallback, const char* toFallback) {
        const std::optional<Length> a = readLength(first(from, true).value_or(fromFallback)),
                                    b = readLength(first(to, true).value_or(toFallback));
        // Both ends must have the same unit as well as the same number, so "0" and "0%" count as
        // different.
        return a && b && a->unit == b->unit && a->number == b->number;
    };
    // One unchanging coordinate is enough to keep the vector on an axis. The defaults run from 0%
    // to 100% across with y constant, so a gradient without coordinates is not slanted.
    bool slanted = turned || (!along("x1", "x2", "0%", "100%") && !along("y1", "y2", "0%", "0%"));
    if (const std::optional<std::string> t = first("gradientTransform", false)) {
        const std::optional<std::array<double, 6>> m = transformMatrix(*t);
        // Shifts and scalings leave these two entries at 0; a rotation or skew sets them. A
        // transform that cannot be read counts as slanted.
        slanted = slanted || !m || (*m)[1] != 0 || (*m)[2] != 0;
    }
    if (!slanted)
        return std::nullopt;
    const std::vector<const SVGElement*> stops = gradientStops(chain);
    if (stops.size() < 2)
        return std::nullopt;
    // Only the ends matter, since the step lies where the last colour meets the first again: red,
    // blue, red has none.
    if (!stopsAlike(*stops.front(), *stops.back()))
        return std::string("a gradient repeated with a step off the pixels' axes (the engines place it otherwise)");
    return std::nullopt;
}

} // namespace norv
