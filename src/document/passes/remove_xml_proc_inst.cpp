#include "remove_xml_proc_inst.h"
#include "element_walk.h"

#include <vector>

namespace norv {

namespace {
// A style sheet instruction styles the drawing, so it stays.
void dropPIs(std::vector<SVGNode>& nodes)
{
    std::erase_if(nodes, [](const SVGNode& n) { return n.kind == SVGNode::Kind::pi && n.target() != "xml-stylesheet"; });
}
} // namespace

void RemoveXMLProcInstPass::run(SVGDocument& document) const
{
    // Without a declaration the parser holds a leading style sheet instruction in its place.
    if (!(document.xmlDeclaration && document.xmlDeclaration->starts_with("<?xml-stylesheet")))
        document.xmlDeclaration.reset();
    dropPIs(document.prolog);
    dropPIs(document.epilog);
    if (document.root)
        forEachElement(*document.root, [](SVGElement& e) { dropPIs(e.children); });
}

} // namespace norv
