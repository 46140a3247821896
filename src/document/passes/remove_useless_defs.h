#pragma once
// removeUselessDefs: "Drop unreferenced defs (gradients, clipPaths, masks, etc.)"
#include "document/svg_pass.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Drops definitions nothing refers to: children of defs, and definition-kind elements
// anywhere, without a referenced id. References are href/xlink:href "#id" values and
// url(#id) in any attribute value or in the CSS of style elements. Style elements are
// always kept: their CSS styles the drawing.
class RemoveUselessDefsPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeUselessDefs";
    static constexpr std::string_view kDescription =
        "Drop unreferenced defs (gradients, clipPaths, masks, etc.)";
    static constexpr std::array<std::string_view, 9> defKinds{
        "linearGradient", "radialGradient", "pattern", "clipPath", "mask",
        "marker",         "symbol",         "filter",  "cursor"};

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;

    // Appends the id of every url(#id) reference in text: url( #id ) with optional
    // blanks, the id optionally in single or double quotes, "url" in any case.
    static void collectURLReferences(std::string_view text, std::vector<std::string>& ids);
};

} // namespace norv
