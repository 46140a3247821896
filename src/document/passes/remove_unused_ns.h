#pragma once
// removeUnusedNS: "Drop unused xmlns:* declarations"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops the root's xmlns:<prefix> declarations whose prefix no element or attribute name uses.
class RemoveUnusedNSPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeUnusedNS";
    static constexpr std::string_view kDescription = "Drop unused xmlns:* declarations";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
