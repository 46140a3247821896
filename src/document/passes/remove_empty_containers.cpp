#include "remove_empty_containers.h"
#include "conditions.h"
#include "element_walk.h"

#include <algorithm>

namespace norv {

namespace {

bool isContainer(std::string_view name)
{
    const auto& c = RemoveEmptyContainersPass::containers;
    return std::find(c.begin(), c.end(), name) != c.end();
}

// A filter draws even on an empty group (a flood fills its region), so a container
// carrying one, directly or through a class when the document's CSS sets filters, stays.
bool carriesFilter(const SVGElement& e, bool cssFilters)
{
    if (e.hasAttr("filter"))
        return true;
    if (const std::string* style = e.findAttr("style"); style && style->find("filter") != std::string::npos)
        return true;
    return cssFilters && e.hasAttr("class");
}

bool isEmptyContainer(const SVGElement& e, bool cssFilters)
{
    if (!isContainer(e.name) || e.hasAttr("id") || carriesFilter(e, cssFilters) || carriesCondition(e))
        return false;
    return std::all_of(e.children.begin(), e.children.end(),
                       [](const SVGNode& n) { return n.kind == SVGNode::Kind::comment; });
}

} // namespace

void RemoveEmptyContainersPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    bool cssFilters = false;
    forEachElement(*document.root, [&](SVGElement& e) {
        if (e.name == "style")
            for (const SVGNode& n : e.children)
                cssFilters = cssFilters || n.text.find("filter") != std::string::npos;
    });
    forEachElement(*document.root, [&](SVGElement& e) {
        if (picksAChild(e))
            return;
        std::erase_if(e.children, [&](const SVGNode& n) {
            const SVGElement* child = n.asElement();
            return child && isEmptyContainer(*child, cssFilters);
        });
    });
}

} // namespace norv
