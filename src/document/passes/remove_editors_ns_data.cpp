#include "remove_editors_ns_data.h"
#include "conditions.h"
#include "element_walk.h"

#include <array>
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
    // Which of the eight editor prefixes still are one (not bound to a drawing namespace).
    std::array<bool, RemoveEditorsNSDataPass::prefixes.size()> editor{};

    // The editor prefix at index, or -1 for any other.
    static int prefixIndex(std::string_view prefix)
    {
        const auto& all = RemoveEditorsNSDataPass::prefixes;
        for (std::size_t k = 0; k < all.size(); ++k)
            if (all[k] == prefix)
                return static_cast<int>(k);
        return -1;
    }

    bool isEditorPrefix(std::string_view prefix) const
    {
        const int k = prefixIndex(prefix);
        return k >= 0 && editor[static_cast<std::size_t>(k)];
    }

    // "prefix:" of an editor namespace at the start of the name.
    bool hasEditorPrefix(std::string_view name) const
    {
        std::size_t colon = name.find(':');
        return colon != std::string_view::npos && isEditorPrefix(name.substr(0, colon));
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
        // A switch would draw the child after one taken away.
        if (!unwraps || picksAChild(element))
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

// Which editor prefixes a name of the tree (element or attribute, declarations aside) uses.
std::array<bool, RemoveEditorsNSDataPass::prefixes.size()> usedEditorPrefixes(SVGElement& root)
{
    std::array<bool, RemoveEditorsNSDataPass::prefixes.size()> used{};
    auto usePrefixOf = [&](std::string_view name) {
        if (std::size_t colon = name.find(':'); colon != std::string_view::npos)
            if (const int k = Scrubber::prefixIndex(name.substr(0, colon)); k >= 0)
                used[static_cast<std::size_t>(k)] = true;
    };
    forEachElement(root, [&](SVGElement& e) {
        usePrefixOf(e.name);
        for (const SVGAttribute& a : e.attributes)
            if (!std::string_view(a.name).starts_with("xmlns:"))
                usePrefixOf(a.name);
    });
    return used;
}

} // namespace

void RemoveEditorsNSDataPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    Scrubber scrubber;
    scrubber.editor.fill(true);
    forEachElement(*document.root, [&](SVGElement& e) {
        for (const SVGAttribute& a : e.attributes)
            if (std::string_view(a.name).starts_with("xmlns:") && isDrawingNamespace(a.value))
                if (const int k = Scrubber::prefixIndex(std::string_view(a.name).substr(6)); k >= 0)
                    scrubber.editor[static_cast<std::size_t>(k)] = false;
    });
    scrubber.scrub(*document.root);

    // An editor's declaration goes once nothing kept still uses its prefix.
    const auto used = usedEditorPrefixes(*document.root);
    forEachElement(*document.root, [&](SVGElement& e) {
        std::erase_if(e.attributes, [&](const SVGAttribute& a) {
            std::string_view name = a.name;
            if (!name.starts_with("xmlns:"))
                return false;
            const int k = Scrubber::prefixIndex(name.substr(6));
            return k >= 0 && scrubber.editor[static_cast<std::size_t>(k)] && !used[static_cast<std::size_t>(k)];
        });
    });
}

} // namespace norv
