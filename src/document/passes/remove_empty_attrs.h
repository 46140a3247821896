#pragma once
// removeEmptyAttrs: "Drop attributes with empty values"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops every attribute whose value is the empty text (a space is not empty), except the
// conditions and the default namespace, which decide what is drawn.
class RemoveEmptyAttrsPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeEmptyAttrs";
    static constexpr std::string_view kDescription = "Drop attributes with empty values";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
