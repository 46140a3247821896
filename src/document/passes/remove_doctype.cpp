#include "remove_doctype.h"
#include "element_walk.h"

#include "document/svg_parser.h"

#include <map>

namespace norv {

void RemoveDoctypePass::run(SVGDocument& document) const
{
    if (!document.doctype)
        return;
    // Namespace declarations the doctype gives by default decide what the names mean (a
    // root without xmlns is SVG only through them), so they are written where it gave them.
    // Other defaults go with it: written out, a declared handler would run in a page.
    if (document.root && doctypeDeclaresAttributes(*document.doctype)) {
        std::map<std::string, std::vector<SVGAttribute>, std::less<>> declarations; // by element name
        forEachElement(*document.root, [&](SVGElement& e) {
            auto it = declarations.find(e.name);
            if (it == declarations.end()) {
                std::vector<SVGAttribute> found;
                for (SVGAttribute& a : doctypeDefaults(*document.doctype, e.name))
                    if (a.name == "xmlns" || a.name.starts_with("xmlns:"))
                        found.push_back(std::move(a));
                it = declarations.emplace(e.name, std::move(found)).first;
            }
            bool added = false;
            for (const SVGAttribute& a : it->second)
                if (!e.findAttr(a.name)) {
                    e.attributes.push_back(a);
                    added = true;
                }
            if (added)
                SVGParser::orderAttributes(e.attributes);
        });
    }
    document.doctype.reset();
}

} // namespace norv
