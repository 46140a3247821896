#pragma once
// Small text helpers shared across the engine (and the export code).
#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

// Byte length of a Unicode space separator (Zs) or horizontal tab starting at s[i] in
// UTF-8, or 0 when there is none there. Line breaks are not spaces here.
std::size_t spaceSeparatorOrTabAt(std::string_view s, std::size_t i);

// s without the space separators and tabs at both ends.
std::string_view trimSpaceSeparatorsAndTabs(std::string_view s);

// s without ASCII spaces and tabs at both ends (line breaks stay).
constexpr std::string_view trimSpacesTabs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// '0'…'9', independent of the locale.
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text with ASCII letters in lower case and every other byte kept: names that CSS,
// HTML and protocol headers compare without case.
inline std::string asciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The value of one hexadecimal digit of either case, or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace norv
