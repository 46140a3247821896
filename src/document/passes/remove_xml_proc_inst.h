#pragma once
// removeXMLProcInst: "Strip <?xml ?> declaration and processing instructions"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops the XML declaration and every processing instruction, in the prolog, the epilog and
// inside elements, except style sheet instructions (they style the drawing).
class RemoveXMLProcInstPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeXMLProcInst";
    static constexpr std::string_view kDescription = "Strip <?xml ?> declaration and processing instructions";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
