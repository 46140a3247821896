/*
 * One walk gathers the prefixes used in names across the whole tree, then the root's attributes
 * are filtered against that set; declarations on inner elements stay.
 */
#include "remove_unused_ns.h"
#include "element_walk.h"

#include <set>
#include <string>

namespace norv {

void RemoveUnusedNSPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    std::set<std::string, std::less<>> used;
    auto usePrefixOf = [&](std::string_view name) {
        if (std::size_t colon = name.find(':'); colon != std::string_view::npos)
            used.emplace(name.substr(0, colon));
    };
    forEachElement(*document.root, [&](SVGElement& e) {
        usePrefixOf(e.name);
        for (const SVGAttribute& a : e.attributes)
            if (!std::string_view(a.name).starts_with("xmlns:"))
                usePrefixOf(a.name);
    });
    std::erase_if(document.root->attributes, [&](const SVGAttribute& a) {
        std::string_view name = a.name;
        // Past the six characters of "xmlns:", "xmlns:xlink" gives "xlink", kept if a name like
        // "xlink:href" was seen.
        return name.starts_with("xmlns:") && !used.contains(name.substr(6));
    });
}

} // namespace norv
