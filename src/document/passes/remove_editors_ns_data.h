#pragma once
// removeEditorsNSData: "Strip editor-specific namespaced data (Inkscape, Sketch, Adobe, Figma)"
#include "document/svg_pass.h"

#include <array>
#include <string_view>

namespace norv {

// Drops editor-prefixed attributes and the editors' xmlns declarations, and unwraps
// editor-prefixed elements (their content moves up in their place). The root is
// scrubbed but never unwrapped.
class RemoveEditorsNSDataPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeEditorsNSData";
    static constexpr std::string_view kDescription =
        "Strip editor-specific namespaced data (Inkscape, Sketch, Adobe, Figma)";
    static constexpr std::array<std::string_view, 8> prefixes{
        "sodipodi", "inkscape", "sketch", "adobe", "figma", "i", "ai", "x"};

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
