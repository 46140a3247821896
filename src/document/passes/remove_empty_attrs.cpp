#include "remove_empty_attrs.h"
#include "conditions.h"
#include "element_walk.h"

namespace norv {

void RemoveEmptyAttrsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    forEachElement(*document.root, [](SVGElement& e) {
        // An empty condition is false and an empty default namespace takes the element out
        // of SVG: either decides what is drawn, so both stay.
        std::erase_if(e.attributes,
                      [](const SVGAttribute& a) { return a.value.empty() && !isCondition(a.name) && a.name != "xmlns"; });
    });
}

} // namespace norv
