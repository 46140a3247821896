#include "remove_useless_defs.h"
#include "conditions.h"
#include "element_walk.h"

#include <algorithm>
#include <unordered_set>

namespace norv {

namespace {

bool isRegexSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDefKind(std::string_view name)
{
    const auto& k = RemoveUselessDefsPass::defKinds;
    return std::find(k.begin(), k.end(), name) != k.end();
}

bool startsWithURLCaseless(std::string_view s)
{
    if (s.size() < 4 || s[3] != '(')
        return false;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    return lower(s[0]) == 'u' && lower(s[1]) == 'r' && lower(s[2]) == 'l';
}

// Whether the element or one inside it carries a referenced id: an element goes only when
// nothing in it is referenced, since editors nest defs in defs and wrap definitions in
// groups, and a use may draw a path out of a clip path.
bool holdsReferenced(const SVGElement& e, const std::unordered_set<std::string>& referenced)
{
    if (const std::string* id = e.findAttr("id"); id && referenced.contains(*id))
        return true;
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement(); child && holdsReferenced(*child, referenced))
            return true;
    return false;
}

} // namespace

void RemoveUselessDefsPass::collectURLReferences(std::string_view text, std::vector<std::string>& ids)
{
    std::size_t from = 0;
    while (true) {
        // Cheap search for the "(" of a url( and look back for its name.
        std::size_t paren = text.find('(', from);
        if (paren == std::string_view::npos)
            return;
        from = paren + 1;
        if (paren < 3 || !startsWithURLCaseless(text.substr(paren - 3)))
            continue;
        std::size_t i = paren + 1;
        while (i < text.size() && isRegexSpace(text[i]))
            ++i;
        char quote = 0;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            quote = text[i];
            ++i;
        }
        if (i >= text.size() || text[i] != '#')
            continue;
        std::size_t start = ++i;
        while (i < text.size() && text[i] != ')' && !isRegexSpace(text[i]) && !(quote && text[i] == quote))
            ++i;
        if (i == start)
            continue;
        std::size_t end = i;
        if (quote) {
            if (i >= text.size() || text[i] != quote)
                continue;
            ++i;
        }
        while (i < text.size() && isRegexSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != ')')
            continue;
        ids.emplace_back(text.substr(start, end - start));
        from = i + 1;
    }
}

void RemoveUselessDefsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;

    std::vector<std::string> found;
    forEachElement(*document.root, [&](SVGElement& e) {
        for (const SVGAttribute& a : e.attributes) {
            // Any prefix may be bound to XLink ("x:href"), so every prefixed href counts.
            if ((a.name == "href" || std::string_view(a.name).ends_with(":href")) && a.value.starts_with('#'))
                found.push_back(a.value.substr(1));
            collectURLReferences(a.value, found);
        }
        // CSS in style elements references paint servers, clips and masks too.
        if (e.name == "style")
            for (const SVGNode& n : e.children)
                if (n.kind == SVGNode::Kind::text || n.kind == SVGNode::Kind::cdata)
                    collectURLReferences(n.text, found);
    });
    const std::unordered_set<std::string> referenced(found.begin(), found.end());

    auto unreferenced = [&](const SVGElement& e) { return !holdsReferenced(e, referenced); };
    forEachElement(*document.root, [&](SVGElement& e) {
        if (picksAChild(e))
            return;
        const bool inDefs = e.name == "defs";
        std::erase_if(e.children, [&](const SVGNode& n) {
            const SVGElement* child = n.asElement();
            if (!child || child->name == "style")
                return false;
            return (inDefs || isDefKind(child->name)) && unreferenced(*child);
        });
    });
}

} // namespace norv
