#include "remove_editors_ns_data.h"

#include <set>
#include <string>
#include <vector>

namespace norv {

namespace {

// Namespaces whose names draw: a prefix bound to one of them is never editor data, even
// if it is spelt like an editor's ("x:href" with x bound to xlink).
bool isDrawingNamespace(std::string_view uri)
{
    return uri == "http://www.w3.org/2000/svg" || uri == "http://www.w3.org/1999/xlink" ||
           uri == "http://www.w3.org/1999/xhtml" || uri == "http://www.w3.org/XML/1998/namespace";
}

struct Scrubber {
    std::set<std::string, std::less<>> editorPrefixes; // the eight, less those bound to a drawing namespace

    // "prefix:" of an editor namespace at the start of the name.
    bool hasEditorPrefix(std::string_view name) const
    {
        std::size_t colon = name.find(':');
        return colon != std::string_view::npos && editorPrefixes.contains(name.substr(0, colon));
    }

    // Whether unwrapping the element would put nothing on the page: renderers do not draw
    // the content of an element in a foreign namespace, so an element or text inside it
    // must stay hidden inside it.
    static bool holdsOnlyBlanks(const SVGElement& e)
    {
        for (const SVGNode& n : e.children) {
            if (n.kind == SVGNode::Kind::comment)
                continue;
            if (n.kind != SVGNode::Kind::text)
                return false;
            if (n.text.find_first_not_of(" \t\r\n") != std::string::npos)
                return false;
        }
        return true;
    }

    // Recursion depth is the tree depth, which the parser bounds.
    void scrub(SVGElement& element) const
    {
        std::erase_if(element.attributes, [&](const SVGAttribute& a) { return hasEditorPrefix(a.name); });
        bool unwraps = false;
        for (const SVGNode& n : element.children)
            if (SVGElement* child = n.asElement()) {
                scrub(*child);
                unwraps = unwraps || (hasEditorPrefix(child->name) && holdsOnlyBlanks(*child));
            }
        if (!unwraps)
            return;
        std::vector<SVGNode> rebuilt;
        rebuilt.reserve(element.children.size());
        for (SVGNode& n : element.children) {
            SVGElement* child = n.asElement();
            if (child && hasEditorPrefix(child->name) && holdsOnlyBlanks(*child)) {
                for (SVGNode& grandchild : child->children)
                    rebuilt.push_back(std::move(grandchild));
                child->children.clear();
            } else {
                rebuilt.push_back(std::move(n));
            }
        }
        element.children = std::move(rebuilt);
    }
};

void collectPrefixes(SVGElement& root, std::set<std::string, std::less<>>& used)
{
    auto usePrefixOf = [&](std::string_view name) {
        if (std::size_t colon = name.find(':'); colon != std::string_view::npos)
            used.emplace(name.substr(0, colon));
    };
    root.walkElements([&](SVGElement& e) {
        usePrefixOf(e.name);
        for (const SVGAttribute& a : e.attributes)
            if (!std::string_view(a.name).starts_with("xmlns:"))
                usePrefixOf(a.name);
    });
}

} // namespace

void RemoveEditorsNSDataPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    Scrubber scrubber;
    for (std::string_view p : prefixes)
        scrubber.editorPrefixes.emplace(p);
    document.root->walkElements([&](SVGElement& e) {
        for (const SVGAttribute& a : e.attributes)
            if (std::string_view(a.name).starts_with("xmlns:") && isDrawingNamespace(a.value))
                scrubber.editorPrefixes.erase(a.name.substr(6));
    });
    scrubber.scrub(*document.root);

    // An editor's declaration goes once nothing kept still uses its prefix.
    std::set<std::string, std::less<>> used;
    collectPrefixes(*document.root, used);
    document.root->walkElements([&](SVGElement& e) {
        std::erase_if(e.attributes, [&](const SVGAttribute& a) {
            std::string_view name = a.name;
            if (!name.starts_with("xmlns:"))
                return false;
            std::string_view prefix = name.substr(6);
            return scrubber.editorPrefixes.contains(prefix) && !used.contains(prefix);
        });
    });
}

} // namespace norv
