/*
 * Trims tabs and Unicode space separators from both ends of UTF-8 text by matching their encoded
 * bytes; line breaks stay. The result is a view into the caller's bytes, so it must not outlive
 * them.
 */
#include "base/text_trim.h"

namespace norv {

namespace {

// Encoded length of the Zs character (or tab) ending exactly at s[end - 1], or 0.
std::size_t spaceSeparatorOrTabEndingAt(std::string_view s, std::size_t end)
{
    // The match must be exactly len bytes long to end at end: for a final C2 A0, length 1 sees a
    // lone A0 and fails, while length 2 matches.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len)
        if (spaceSeparatorOrTabAt(s, end - len) == len)
            return len;
    return 0;
}

} // namespace

std::size_t spaceSeparatorOrTabAt(std::string_view s, std::size_t i)
{
    if (i >= s.size())
        return 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c == ' ' || c == '\t')
        return 1;
    if (c == 0xC2 && i + 1 < s.size() && at(i + 1) == 0xA0) // U+00A0
        return 2;
    // The remaining separators take three bytes, so this check keeps the reads below in bounds.
    if (i + 2 >= s.size())
        return 0;
    unsigned char c1 = at(i + 1), c2 = at(i + 2);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) // U+1680
        return 3;
    if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A && c2 >= 0x80)) // U+2000..U+200A
        return 3;
    if (c == 0xE2 && c1 == 0x80 && c2 == 0xAF) // U+202F
        return 3;
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) // U+205F
        return 3;
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) // U+3000
        return 3;
    return 0;
}

std::string_view trimSpaceSeparatorsAndTabs(std::string_view s)
{
    // An empty view yields 0, which ends either loop.
    while (std::size_t n = spaceSeparatorOrTabAt(s, 0))
        s.remove_prefix(n);
    while (std::size_t n = spaceSeparatorOrTabEndingAt(s, s.size()))
        s.remove_suffix(n);
    return s;
}

} // namespace norv
