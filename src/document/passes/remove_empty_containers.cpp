#include "remove_empty_containers.h"

#include <algorithm>

namespace norv {

namespace {

bool isContainer(std::string_view name)
{
    const auto& c = RemoveEmptyContainersPass::containers;
    return std::find(c.begin(), c.end(), name) != c.end();
}

bool isEmptyContainer(const SVGElement& e)
{
    if (!isContainer(e.name) || e.hasAttr("id"))
        return false;
    return std::all_of(e.children.begin(), e.children.end(),
                       [](const SVGNode& n) { return n.kind == SVGNode::Kind::comment; });
}

} // namespace

void RemoveEmptyContainersPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    document.root->walkElements([](SVGElement& e) {
        std::erase_if(e.children, [](const SVGNode& n) {
            const SVGElement* child = n.asElement();
            return child && isEmptyContainer(*child);
        });
    });
}

} // namespace norv
