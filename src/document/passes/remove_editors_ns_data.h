#pragma once
// removeEditorsNSData: "Strip editor-specific namespaced data (Inkscape, Sketch, Adobe, Figma)"
#include "document/svg_pass.h"

#include <array>
#include <string_view>

namespace norv {

// Drops editor-prefixed attributes and the editors' xmlns declarations no longer in use,
// and unwraps editor-prefixed elements that hold nothing but blanks and comments. An
// editor element holding elements or text stays (renderers do not draw its content, and
// unwrapping would), and a prefix bound to the SVG, XLink, XHTML or XML namespace is no
// editor's. The root is scrubbed but never unwrapped, nor is a switch's child.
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
