/*
 * Erases matches from the parent's child list before the walk descends, so removed subtrees are
 * not visited and the root stays.
 */
#include "remove_metadata.h"
#include "conditions.h"
#include "element_walk.h"

namespace norv {

void RemoveMetadataPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    forEachElement(*document.root, [](SVGElement& e) {
        // Spares only the switch's direct children; the walk still enters them.
        if (picksAChild(e))
            return;
        std::erase_if(e.children, [](const SVGNode& n) {
            const SVGElement* child = n.asElement();
            return child && child->name == "metadata";
        });
    });
}

} // namespace norv
