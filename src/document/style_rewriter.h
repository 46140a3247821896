#pragma once
// Rewrites chosen declarations of a style attribute's text, leaving the rest untouched.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv::StyleRewriter {

// Splits at ";" (empty pieces kept); for each "property: value" whose trimmed,
// lower-cased property is in names (lower case), the transform of the trimmed value,
// if any, replaces the value after the colon and its leading blanks. Unchanged pieces
// stay character for character.
std::string rewriteDeclarations(std::string_view style, const std::vector<std::string_view>& names,
                                const std::function<std::optional<std::string>(std::string_view)>& transform);

} // namespace norv::StyleRewriter
