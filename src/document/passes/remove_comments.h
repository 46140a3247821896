#pragma once
// removeComments: "Strip XML comments"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops every comment node: prolog, epilog and every element's children.
class RemoveCommentsPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeComments";
    static constexpr std::string_view kDescription = "Strip XML comments";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
