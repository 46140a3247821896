/*
 * Decides whether a flood or noise filter inside a symbol paints beyond the symbol's view box. The
 * content is walked recursively with its accumulated transform, each filter reference is resolved
 * through the lookup, and the filter region's corners are mapped into view box units and compared
 * with the box. Doubt counts as being past the box: an unreadable transform or region length, or
 * unknown extents, yields true, and the first true ends the walk.
 */
#include "export/route/raster_symbol_filters.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace norv {
namespace {

// The id a filter reference names, from the attribute or the style (url(#id)).
std::optional<std::string> filterId(const SVGElement& e)
{
    std::string_view text;
    if (const std::string* a = e.findAttr("filter"))
        text = *a;
    const std::string* style = e.findAttr("style");
    // A filter in the style replaces the attribute's value. From
    // "fill:red;filter:url(#a);opacity:1" the text kept starts after the colon, and the search for
    // the closing bracket below cuts it to "a".
    if (style)
        if (const std::size_t at = style->find("filter:"); at != std::string::npos)
            text = std::string_view(*style).substr(at + 7);
    text = cssTrim(text);
    if (text.substr(0, 5) != "url(#")
        return std::nullopt;
    const std::size_t end = text.find(')');
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(cssTrim(text.substr(5, end - 5)));
}

// A length of the region: a number, or nothing (percentages and units are not told).
std::optional<double> regionNumber(const SVGElement& filter, const char* name, std::optional<double> fallback)
{
    const std::string* v = filter.findAttr(name);
    if (!v)
        return fallback;
    const std::vector<double> n = parseNumberList(*v);
    // The unit check is needed besides the count, as "10%" may still parse as one number. It looks
    // for single characters, so an exponent such as 1e2 is also treated as not told.
    if (n.size() != 1 || cssTrim(*v).find_first_of("%emxptcin") != std::string_view::npos)
        return std::nullopt;
    return n[0];
}

// True as soon as this element or a descendant has a filled region outside `box`; `ctm` maps the
// parent's units to those of the box.
bool past(const SVGElement& e, const std::array<double, 6>& ctm, const Extent& box, const ElementLookup& lookup)
{
    std::array<double, 6> m = ctm;
    if (const std::string* t = e.findAttr("transform")) {
        const std::optional<std::array<double, 6>> own = transformMatrix(*t);
        // This returns before any filter is looked for, since nothing below the element could be
        // placed.
        if (!own)
            return true;
        m = compose(ctm, *own);
    }
    if (const std::optional<std::string> id = filterId(e))
        if (const SVGElement* filter = lookup(*id); filter && fillsItsRegion(*filter)) {
            const bool user = cssTrim(filter->attr("filterUnits").value_or("")) == "userSpaceOnUse";
            // (In user space the defaults are shares of the viewport: not told.)
            const std::optional<double> edge = user ? std::nullopt : std::optional(-0.1);
            // Relative to the element's box, the defaults start a tenth before it and span 1.2 of
            // it. A box from 0 to 10 gives a region from -1 to 11.
            const std::optional<double> side = user ? std::nullopt : std::optional(1.2);
            const auto x = regionNumber(*filter, "x", edge), y = regionNumber(*filter, "y", edge);
            const auto w = regionNumber(*filter, "width", side), h = regionNumber(*filter, "height", side);
            const std::optional<Extents> ext = elementExtents(e, lookup, 0);
            if (!x || !y || !w || !h || !ext)
                return true;
            Extent region;
            if (user) {
                region.add(*x, *y);
                region.add(*x + *w, *y + *h);
            } else if (!ext->outer.empty) {
                const Extent& o = ext->outer;
                region.add(o.x0 + *x * o.width(), o.y0 + *y * o.height());
                region.add(o.x0 + (*x + *w) * o.width(), o.y0 + (*y + *h) * o.height());
            }
            if (!region.empty) {
                // The tolerance follows the box's larger side, 0.000024 for a box of 24, so that
                // rounding in the transforms does not push a region that just touches the edge
                // outside.
                const double slack = 1e-6 * std::max(box.width(), box.height());
                // All four corners are mapped because a rotation or skew can carry any of them
                // out. The box is convex, so when the four lie within it the whole region does.
                for (const auto& [px, py] : {std::pair{region.x0, region.y0}, std::pair{region.x1, region.y0},
                                             std::pair{region.x0, region.y1}, std::pair{region.x1, region.y1}}) {
                    const double u = m[0] * px + m[2] * py + m[4], v = m[1] * px + m[3] * py + m[5];
                    if (u < box.x0 - slack || v < box.y0 - slack || u > box.x1 + slack || v > box.y1 + slack)
                        return true;
                }
            }
        }
    // Children are visited even when this element has no filter of interest, and they start from
    // `m`, which already includes its transform.
    for (const SVGNode& node : e.children)
        if (const SVGElement* child = node.asElement())
            if (past(*child, m, box, lookup))
                return true;
    return false;
}

} // namespace

bool fillsItsRegion(const SVGElement& filter)
{
    // The filter's direct children are examined; one flood or turbulence is enough, whatever the
    // other primitives do with its result.
    for (const SVGNode& node : filter.children)
        if (const SVGElement* e = node.asElement())
            if (const std::string_view kind = localName(e->name); kind == "feFlood" || kind == "feTurbulence")
                return true;
    return false;
}

bool filledRegionPastSymbol(const SVGElement& symbol, const ElementLookup& lookup)
{
    // Without exactly four numbers there is no box to compare with, and the answer is false rather
    // than the cautious true used for unclear regions.
    const std::vector<double> n = parseNumberList(symbol.attr("viewBox").value_or(""));
    if (n.size() != 4)
        return false;
    Extent viewBox;
    viewBox.add(n[0], n[1]);
    viewBox.add(n[0] + n[2], n[1] + n[3]);
    // The walk starts at the symbol's children with the identity matrix, as their coordinates are
    // already in view box units. A filter or transform on the symbol itself is not considered.
    for (const SVGNode& node : symbol.children)
        if (const SVGElement* child = node.asElement())
            if (past(*child, {1, 0, 0, 1, 0, 0}, viewBox, lookup))
                return true;
    return false;
}

} // namespace norv
