#include "remove_empty_attrs.h"

namespace norv {

void RemoveEmptyAttrsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    document.root->walkElements([](SVGElement& e) {
        std::erase_if(e.attributes, [](const SVGAttribute& a) { return a.value.empty(); });
    });
}

} // namespace norv
