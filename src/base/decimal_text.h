#pragma once
// Integers as text, the same in every locale.

#include <charconv>
#include <concepts>
#include <string>

namespace norv {

// The integer in decimal digits, '-' first when negative; never a locale's separators.
template <std::integral Int>
std::string decimalText(Int value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec; // 24 bytes hold any 64-bit integer
    return std::string(buffer, end);
}

} // namespace norv
