#pragma once
// convertColors: "Canonicalize and shorten color values"
#include "document/svg_pass.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// Writes every recognised colour of six paint attributes (and of the same properties
// inside style) in its shortest hex form. Values it cannot rewrite without changing
// the picture stay as written.
class ConvertColorsPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "convertColors";
    static constexpr std::string_view kDescription = "Canonicalize and shorten color values";
    static constexpr std::array<std::string_view, 6> paintAttrs{
        "fill", "stroke", "stop-color", "color", "flood-color", "lighting-color"};

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;

    // "#abc" for #aabbcc, else the canonical "#rrggbb"; nullopt for values that are no
    // colour, that are not fully opaque (#ff000080, rgba(0,0,0,.5)) or whose functional
    // form a renderer would reject (rgb(a,b,c)).
    static std::optional<std::string> shorten(std::string_view value);
};

} // namespace norv
