/*
 * Filters each node list in place, keeping the order of the nodes that stay.
 */
#include "remove_comments.h"
#include "element_walk.h"

#include <vector>

namespace norv {

namespace {
void dropComments(std::vector<SVGNode>& nodes)
{
    std::erase_if(nodes, [](const SVGNode& n) { return n.kind == SVGNode::Kind::comment; });
}
} // namespace

void RemoveCommentsPass::run(SVGDocument& document) const
{
    // These two lists lie outside the root, so they are filtered even when there is none.
    dropComments(document.prolog);
    dropComments(document.epilog);
    if (document.root)
        forEachElement(*document.root, [](SVGElement& e) { dropComments(e.children); });
}

} // namespace norv
