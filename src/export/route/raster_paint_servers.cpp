#include "export/route/raster_paint_servers.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"

#include <functional>

namespace norv {

std::optional<double> patternTileLength(const std::optional<std::string>& text, bool boxUnits, double viewportSide)
{
    const std::optional<Length> l = text ? readLength(*text) : std::nullopt;
    if (!l || !(l->unit.empty() || l->unit == "px" || l->unit == "%"))
        return std::nullopt;
    if (l->unit != "%")
        return l->number;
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
                break; // the nearest that gives it
            }
    return false;
}

bool insideNestedViewport(const SVGElement& root, const SVGElement& element)
{
    // Depth-first from the root, noting whether a nested svg stands above.
    const std::function<int(const SVGElement&, bool, int)> find = [&](const SVGElement& at, bool nested,
                                                                       int depth) -> int {
        if (&at == &element)
            return nested ? 1 : 0;
        if (depth > 4096)
            return -1;
        const bool below = nested || (&at != &root && localName(at.name) == "svg");
        for (const SVGNode& child : at.children)
            if (const SVGElement* e = child.asElement())
                if (const int found = find(*e, below, depth + 1); found >= 0)
                    return found;
        return -1;
    };
    return find(root, false, 0) == 1;
}

} // namespace norv
