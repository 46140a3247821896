#pragma once
// The small text steps every CSS reader of the geometry library shares: CSS white space,
// trimming by it, and ASCII lower case (CSS keywords and property names compare so).
#include "base/text_trim.h"

#include <string>
#include <string_view>

namespace norv::CSSText {

// Whether the character is CSS white space (space, tab, line feed, carriage return, form feed).
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The text without CSS white space at either end.
constexpr std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The text with ASCII upper-case letters lowered; other bytes as they are.
inline std::string lowered(std::string_view s) { return asciiLowered(s); }

} // namespace norv::CSSText
