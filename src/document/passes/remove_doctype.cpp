#include "remove_doctype.h"

namespace norv {

void RemoveDoctypePass::run(SVGDocument& document) const
{
    document.doctype.reset();
}

} // namespace norv
