#pragma once
// removeMetadata: "Strip <metadata> elements"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops every element named exactly "metadata", with its content, unless a switch holds it.
class RemoveMetadataPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeMetadata";
    static constexpr std::string_view kDescription = "Strip <metadata> elements";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
