#pragma once
// Trimming helpers shared by the colour and style code.
#include <cstddef>
#include <string_view>

namespace norv {

// Byte length of a Unicode space separator (Zs) or horizontal tab starting at s[i] in
// UTF-8, or 0 when there is none there. Line breaks are not spaces here.
std::size_t spaceSeparatorOrTabAt(std::string_view s, std::size_t i);

// s without the space separators and tabs at both ends.
std::string_view trimSpaceSeparatorsAndTabs(std::string_view s);

} // namespace norv
