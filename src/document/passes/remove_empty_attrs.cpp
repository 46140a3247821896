#include "remove_empty_attrs.h"
#include "element_walk.h"

namespace norv {

void RemoveEmptyAttrsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    forEachElement(*document.root, [](SVGElement& e) {
        std::erase_if(e.attributes, [](const SVGAttribute& a) { return a.value.empty(); });
    });
}

} // namespace norv
