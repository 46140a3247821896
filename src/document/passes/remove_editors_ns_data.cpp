#include "remove_editors_ns_data.h"

#include <string>
#include <vector>

namespace norv {

namespace {

// "prefix:" of an editor namespace at the start of the name.
bool hasEditorPrefix(std::string_view name)
{
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view prefix = name.substr(0, colon);
    for (std::string_view p : RemoveEditorsNSDataPass::prefixes)
        if (prefix == p)
            return true;
    return false;
}

bool isEditorNamespaceDeclaration(std::string_view name)
{
    if (!name.starts_with("xmlns:"))
        return false;
    std::string_view prefix = name.substr(6);
    for (std::string_view p : RemoveEditorsNSDataPass::prefixes)
        if (prefix == p)
            return true;
    return false;
}

// Recursion depth is the tree depth, which the parser bounds.
void scrub(SVGElement& element)
{
    std::erase_if(element.attributes, [](const SVGAttribute& a) {
        return hasEditorPrefix(a.name) || isEditorNamespaceDeclaration(a.name);
    });
    bool unwraps = false;
    for (const SVGNode& n : element.children)
        if (SVGElement* child = n.asElement()) {
            scrub(*child);
            unwraps = unwraps || hasEditorPrefix(child->name);
        }
    if (!unwraps)
        return;
    std::vector<SVGNode> rebuilt;
    rebuilt.reserve(element.children.size());
    for (SVGNode& n : element.children) {
        SVGElement* child = n.asElement();
        if (child && hasEditorPrefix(child->name)) {
            for (SVGNode& grandchild : child->children)
                rebuilt.push_back(std::move(grandchild));
            child->children.clear();
        } else {
            rebuilt.push_back(std::move(n));
        }
    }
    element.children = std::move(rebuilt);
}

} // namespace

void RemoveEditorsNSDataPass::run(SVGDocument& document) const
{
    if (document.root)
        scrub(*document.root);
}

} // namespace norv
