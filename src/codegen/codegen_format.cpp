/*
 * Turns numbers, colours and style text into the exact strings that generated sources contain, and
 * takes paint references apart. Fractional output goes through formatFixed, which number() and the
 * Swift colour literal share, and upper-casing through unicodeUpper. The functions keep no state
 * and throw no errors of their own: unusable input yields a fallback such as "0", "Color.black",
 * nullopt or empty text.
 */
#include "codegen/codegen_format.h"

#include "document/xml_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace norv {

std::string formatFixed(double value, int decimals)
{
    // Enough for any double printed in fixed notation with a few decimals.
    char buffer[400];
    // The largest double has 309 integer digits, so with sign and point about 89 decimals still
    // fit; a longer result sets ec and gives "0".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

// Full case mapping can change the length: "ß" becomes "SS".
std::string unicodeUpper(std::string_view text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string unicodeLower(std::string_view text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}


namespace CodegenColors {

std::string androidColorLiteral(std::string_view hex)
{
    std::string text(hex);
    if (text.empty() || text.front() != '#')
        text.insert(text.begin(), '#');
    return unicodeUpper(text);
}

std::string composeColorLiteral(std::string_view hex)
{
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    return "Color(0xFF" + unicodeUpper(hex) + ")";
}

std::optional<std::array<double, 3>> rgbDoubles(std::string_view hex)
{
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    if (hex.size() != 6)
        return std::nullopt;
    std::array<double, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned value = 0;
        const char* first = hex.data() + 2 * i;
        auto [ptr, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops at the first character that is no digit, so "1g" parses as 1 without an
        // error; the end pointer check rejects it.
        if (ec != std::errc() || ptr != first + 2)
            return std::nullopt;
        channels[i] = value / 255.0;
    }
    return channels;
}

std::string swiftColorLiteral(std::string_view hex)
{
    auto channels = rgbDoubles(hex);
    if (!channels)
        return "Color.black";
    return "Color(red: " + formatFixed((*channels)[0], 4) + ", green: " + formatFixed((*channels)[1], 4) +
           ", blue: " + formatFixed((*channels)[2], 4) + ")";
}

} // namespace CodegenColors

namespace CodegenFormat {

std::string number(double value)
{
    if (std::isnan(value))
        return formatFixed(value, 3);
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == std::trunc(value)) {
        if (value == 0)
            return "0";
        // Casting a double outside the int64 range is undefined, so 2^63 itself must fail this
        // test.
        if (std::fabs(value) < 9223372036854775808.0) {
            char buffer[24];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
            return std::string(buffer, result.ptr);
        }
        // Whole but beyond 64 bits: still its exact integer digits.
        return formatFixed(value, 0);
    }
    // The choice of form precedes rounding, so 0.9999 gives "1.000", not "1".
    return formatFixed(value, 3);
}

} // namespace CodegenFormat

std::vector<StyleDeclaration> styleDeclarations(std::string_view style)
{
    auto trim = [](std::string_view s) {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
        while (!s.empty() && blank(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && blank(s.back()))
            s.remove_suffix(1);
        return s;
    };
    std::vector<StyleDeclaration> out;
    std::size_t start = 0;
    // With <= an empty style still yields one empty piece, and "a:b;" yields "a:b" and an empty
    // one; the last piece sets start to size + 1, which ends the loop.
    while (start <= style.size()) {
        std::size_t end = style.find(';', start);
        if (end == std::string_view::npos)
            end = style.size();
        // The pieces are views into the caller's text, which must outlive the returned vector.
        StyleDeclaration d;
        d.text = style.substr(start, end - start);
        d.trimmedText = trim(d.text);
        start = end + 1;
        // Only the first colon splits, so later ones stay in the value.
        if (const auto colon = d.text.find(':'); colon != std::string_view::npos) {
            d.hasColon = true;
            d.property = trim(d.text.substr(0, colon));
            d.value = trim(d.text.substr(colon + 1));
        }
        out.push_back(d);
    }
    return out;
}

std::string referencedFragment(std::string_view value)
{
    value = trimXmlSpace(value);
    if (value.size() < 4 || unicodeLower(value.substr(0, 4)) != "url(")
        return {};
    const auto close = value.find(')', 4);
    // In "url(#a)" close is 6, so two characters remain: "#a". Without a ")" the rest of the text
    // is taken, and anything after the ")" is ignored.
    value = trimXmlSpace(value.substr(4, close == std::string_view::npos ? close : close - 4));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A bare "#" or a reference such as "b.svg#a" gives the empty text.
    return value.size() > 1 && value.front() == '#' ? std::string(value.substr(1)) : std::string();
}

} // namespace norv
