#include "cleanup_numeric_values.h"

#include "document/svg_document.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace norv {

namespace {

const std::unordered_set<std::string_view>& numericAttrs()
{
    static const std::unordered_set<std::string_view> names{
        "x",  "y",      "cx",     "cy",      "r",            "rx",
        "ry", "x1",     "y1",     "x2",      "y2",           "width",
        "height", "viewBox", "stroke-width", "stroke-dashoffset", "stroke-miterlimit", "opacity",
        "fill-opacity", "stroke-opacity", "offset", "d", "points", "transform"};
    return names;
}

// Length of the UTF-8 sequence at s[i] and its code point; {1, -1} when malformed.
std::pair<std::size_t, char32_t> decodeAt(std::string_view s, std::size_t i)
{
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > s.size())
        return {1, static_cast<char32_t>(-1)};
    char32_t cp = c & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return {1, static_cast<char32_t>(-1)};
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    return {len, cp};
}

// Byte length of the number character (anything with a Unicode numeric type: ASCII
// digits, other scripts' digits, superscripts, fractions...) at s[i], or 0.
std::size_t numberCharAt(std::string_view s, std::size_t i)
{
    if (i >= s.size())
        return 0;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return c >= '0' && c <= '9' ? 1 : 0;
    auto [len, cp] = decodeAt(s, i);
    if (cp == static_cast<char32_t>(-1))
        return 0;
    return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE ? len : 0;
}

// Length of the character at s[i], so that multi-byte characters are copied whole.
std::size_t charLengthAt(std::string_view s, std::size_t i)
{
    return decodeAt(s, i).first;
}

bool isPathCommand(char c)
{
    switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
        return true;
    default:
        return false;
    }
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

enum class Mode { plain, pathData, transform };

// Whether formatNumber would give the token back unchanged at this precision: plain
// digits, no "+", no needless zeros, no exponent, at most `precision` decimals and few
// enough digits that a double holds them exactly. Most numbers of an already clean
// document are; skipping the parse and print for them is the common fast path.
bool isAlreadyShortest(std::string_view t, int precision)
{
    std::size_t i = 0;
    if (!t.empty() && t[0] == '-')
        ++i;
    std::size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    std::size_t intDigits = i - intStart;
    std::size_t fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        std::size_t fracStart = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0 || t[i - 1] == '0' || fracDigits > static_cast<std::size_t>(precision))
            return false;
    }
    if (i != t.size() || intDigits + fracDigits == 0 || intDigits + fracDigits > 15)
        return false;
    if (intDigits > 0 && t[intStart] == '0') // "0" alone is fine, "-0", "00", "0.5" are not
        return intDigits == 1 && fracDigits == 0 && intStart == 0;
    return true;
}

// Decimals kept for one number of a transform: at least `precision`, and enough for
// precision + 2 significant digits, so that a scale or rotation factor such as .15055
// keeps its relative accuracy (to 3 decimals it would be .151, and every coordinate it
// scales would move by 0.3 %).
int transformDecimals(double x, int precision)
{
    if (x == 0 || !std::isfinite(x))
        return precision;
    int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    return std::clamp(precision + 1 - magnitude, precision, 8);
}

std::string roundText(std::string_view s, int precision, Mode mode)
{
    const bool pathData = mode == Mode::pathData;
    precision = std::clamp(precision, 0, 8);
    std::string out;
    out.reserve(s.size());

    // The last thing written was a number token; a following token that would read as
    // its continuation gets a space in between.
    bool afterNumber = false;
    bool afterNumberHasPoint = false;
    auto emitToken = [&](std::string_view token) {
        if (afterNumber && !token.empty() &&
            ((token[0] >= '0' && token[0] <= '9') || (token[0] == '.' && !afterNumberHasPoint)))
            out += ' ';
        out.append(token);
        afterNumber = true;
        afterNumberHasPoint = token.find('.') != std::string_view::npos;
    };
    auto emitOther = [&](std::string_view text) {
        out.append(text);
        afterNumber = false;
    };

    char command = 0;
    int argument = 0; // index of the next argument of the current path command

    std::size_t p = 0;
    while (p < s.size()) {
        char c = s[p];
        std::size_t digitLen = numberCharAt(s, p);
        if (digitLen == 0 && c != '-' && c != '+' && c != '.') {
            std::size_t len = charLengthAt(s, p);
            if (pathData && isPathCommand(c)) {
                command = c;
                argument = 0;
            }
            emitOther(s.substr(p, len));
            p += len;
            continue;
        }
        // Arc flags are one character each and may touch the next number ("01.5").
        if (pathData && (command == 'A' || command == 'a') && (argument % 7 == 3 || argument % 7 == 4) &&
            (c == '0' || c == '1')) {
            emitOther(s.substr(p, 1));
            ++argument;
            ++p;
            continue;
        }

        std::size_t q = p;
        if (c == '-' || c == '+')
            ++q;
        bool digitSeen = false;
        while (std::size_t n = numberCharAt(s, q)) {
            q += n;
            digitSeen = true;
        }
        if (q < s.size() && s[q] == '.') {
            ++q;
            while (std::size_t n = numberCharAt(s, q)) {
                q += n;
                digitSeen = true;
            }
        }
        if (q < s.size() && (s[q] == 'e' || s[q] == 'E') && q + 1 < s.size() &&
            (s[q + 1] == '+' || s[q + 1] == '-' || numberCharAt(s, q + 1))) {
            ++q;
            if (s[q] == '+' || s[q] == '-')
                ++q;
            while (std::size_t n = numberCharAt(s, q))
                q += n;
        }
        if (!digitSeen) {
            emitOther(s.substr(p, 1));
            ++p;
            continue;
        }
        std::string_view token = s.substr(p, q - p);
        if (isAlreadyShortest(token, precision)) {
            emitToken(token);
            ++argument;
            p = q;
            continue;
        }
        std::optional<double> value = parseCNumber(token);
        int decimals = value && mode == Mode::transform ? transformDecimals(*value, precision) : precision;
        double scaled = value ? *value * kPowersOfTen[decimals] : 0;
        if (value && std::isfinite(scaled))
            emitToken(CleanupNumericValuesPass::formatNumber(*value, decimals));
        else
            emitToken(token); // unparsable, or too large to round: kept as written
        ++argument;
        p = q;
    }
    return out;
}

} // namespace

CleanupNumericValuesPass::CleanupNumericValuesPass(int precision)
    : precision_(std::clamp(precision, 0, 8))
{
}

bool CleanupNumericValuesPass::isNumericAttr(std::string_view name)
{
    return numericAttrs().contains(name);
}

std::string CleanupNumericValuesPass::roundNumbers(std::string_view text, int precision)
{
    return roundText(text, precision, Mode::plain);
}

std::string CleanupNumericValuesPass::roundPathNumbers(std::string_view text, int precision)
{
    return roundText(text, precision, Mode::pathData);
}

std::string CleanupNumericValuesPass::roundTransformNumbers(std::string_view text, int precision)
{
    return roundText(text, precision, Mode::transform);
}

std::string CleanupNumericValuesPass::formatNumber(double x, int precision)
{
    if (x == 0)
        return "0";
    precision = std::clamp(precision, 0, 8);
    double scale = kPowersOfTen[precision];
    double v = std::round(x * scale) / scale; // halves away from zero
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    std::string text(buf, ec == std::errc() ? end : buf);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text.starts_with("0."))
        text.erase(0, 1);
    else if (text.starts_with("-0."))
        text.erase(1, 1);
    return text;
}

void CleanupNumericValuesPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    const int n = precision_;
    document.root->walkElements([n](SVGElement& e) {
        for (SVGAttribute& a : e.attributes) {
            if (!isNumericAttr(a.name))
                continue;
            if (a.name == "d")
                a.value = roundPathNumbers(a.value, n);
            else if (a.name == "transform")
                a.value = roundTransformNumbers(a.value, n);
            else
                a.value = roundNumbers(a.value, n);
        }
    });
}

} // namespace norv
