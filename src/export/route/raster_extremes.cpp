/*
 * Tests a gradient chain or a stroked element against a numeric threshold and gives a reason text
 * when it is crossed, nullopt otherwise. The two checks share no state and can run in any order.
 * The gradient check also gives nullopt when a length cannot be read or has a unit other than px,
 * so an empty answer does not prove that the paint is coarse enough.
 */
#include "export/route/raster_extremes.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"

#include <cmath>

namespace norv {

std::optional<std::string> repeatedGradientTooFine(const std::vector<const SVGElement*>& chain, double shrink,
                                                   double least)
{
    // The negated comparison turns away a NaN `least` as well as zero and below. An empty chain
    // must leave here because chain.front() is read further down.
    if (chain.empty() || !(least > 0))
        return std::nullopt;
    // The first of the chain that gives an attribute.
    const auto first = [&](const char* name) -> std::optional<std::string> {
        for (const SVGElement* at : chain)
            if (const std::optional<std::string> v = at->attr(name))
                return v;
        return std::nullopt;
    };
    if (cssTrim(first("spreadMethod").value_or("")) != "repeat" ||
        cssTrim(first("gradientUnits").value_or("")) != "userSpaceOnUse")
        return std::nullopt;
    // The fallback stands in only for an attribute no element of the chain gives; one that is
    // written but unreadable yields nullopt and ends the whole check.
    const auto number = [&](const char* name, double fallback) -> std::optional<double> {
        const std::optional<std::string> text = first(name);
        if (!text)
            return fallback;
        const std::optional<Length> l = readLength(*text);
        if (!l || !(l->unit.empty() || l->unit == "px"))
            return std::nullopt;
        return l->number;
    };
    double period = 0;
    if (localName(chain.front()->name) == "radialGradient") {
        const std::optional<double> r = number("r", 0);
        if (!r)
            return std::nullopt;
        period = std::abs(*r);
    } else {
        const std::optional<double> x1 = number("x1", 0), y1 = number("y1", 0), x2 = number("x2", 0), y2 = number("y2", 0);
        if (!x1 || !y1 || !x2 || !y2)
            return std::nullopt;
        // With x1=0 and x2=0.05 on one level the period is 0.05; at shrink 1 against a `least` of
        // 0.15 (a 24-unit root over 160) that is told.
        period = std::hypot(*x2 - *x1, *y2 - *y1);
    }
    // (A period of nothing paints one colour in both.)
    if (period > 0 && period * shrink < least)
        return std::string("a gradient repeated finer than the pixels sample it");
    return std::nullopt;
}

std::optional<std::string> arcsUnderAVastStroke(const SVGElement& element, std::string_view name, double strokeWidth)
{
    // (The router marks a width it cannot read, a share or em, as 1e9: not told.)
    if (!(strokeWidth >= kWidestStrokeOnArcs) || !(strokeWidth < 1e9))
        return std::nullopt;
    bool arcs = name == "circle" || name == "ellipse";
    if (name == "rect")
        arcs = element.hasAttr("rx") || element.hasAttr("ry");
    // Among path commands only the elliptical arc uses the letter A, so searching the raw text is
    // enough and the path need not be parsed.
    if (name == "path")
        arcs = element.attr("d").value_or("").find_first_of("Aa") != std::string::npos;
    if (arcs)
        return std::string("arcs under a stroke a hundred thousand units wide");
    return std::nullopt;
}

} // namespace norv
