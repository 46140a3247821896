#include "remove_xml_proc_inst.h"

#include <vector>

namespace norv {

namespace {
void dropPIs(std::vector<SVGNode>& nodes)
{
    std::erase_if(nodes, [](const SVGNode& n) { return n.kind == SVGNode::Kind::pi; });
}
} // namespace

void RemoveXMLProcInstPass::run(SVGDocument& document) const
{
    document.xmlDeclaration.reset();
    dropPIs(document.prolog);
    dropPIs(document.epilog);
    if (document.root)
        document.root->walkElements([](SVGElement& e) { dropPIs(e.children); });
}

} // namespace norv
