#pragma once
// CSS colour values as a browser reads them in a paint: every hex form, rgb() and hsl() in
// their comma and space forms with an alpha, the colour keywords and transparent.
#include <optional>
#include <string>
#include <string_view>

namespace norv {

struct CSSColor {
    std::string hex;  // canonical "#rrggbb"
    double alpha = 1; // 0...1
    bool operator==(const CSSColor&) const = default;
};

// The colour of a CSS colour value (trimmed of white space, functions and keywords without
// regard to ASCII case); nullopt for anything else, currentColor included.
std::optional<CSSColor> parseCSSColor(std::string_view text);

} // namespace norv
