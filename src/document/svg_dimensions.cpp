#include "svg_dimensions.h"
#include "base/text_trim.h"

#include <charconv>
#include <cmath>

namespace norv::SVGDimensions {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// "0x" hexadecimal floating point after an optional sign: hex digits with an optional
// fraction and an optional binary exponent.
std::optional<double> parseHexFloat(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return std::nullopt;
    s.remove_prefix(2);
    if (s.front() == '+' || s.front() == '-') // from_chars would take a second sign
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::hex);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseNumber(std::string_view piece)
{
    std::optional<double> value = parseCNumber(piece);
    if (!value)
        value = parseHexFloat(piece);
    // A non-finite view box or size is of no use to anyone downstream (pixel sizes,
    // scale factors), so it reads as no number at all.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<SVGViewBox> parseViewBox(std::string_view text)
{
    double numbers[4] = {};
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        if (i == start)
            continue;
        if (auto v = parseNumber(text.substr(start, i - start))) {
            if (count == 4)
                return std::nullopt; // a fifth number
            numbers[count++] = *v;
        }
    }
    if (count != 4)
        return std::nullopt;
    return SVGViewBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<double> parseLength(std::string_view text)
{
    std::string_view s = trimSpacesTabs(text);
    if (s.ends_with("px"))
        s.remove_suffix(2);
    if (s.ends_with("pt"))
        s.remove_suffix(2);
    return parseNumber(trimSpacesTabs(s));
}

} // namespace norv::SVGDimensions
