/*
 * Turns a colour as written in a document into the single text it is keyed by. canonical() trims
 * and lower-cases the value once, then tries hex digits, the name table and rgb() in turn; the
 * helpers rely on that lower-casing and accept no capitals of their own. Anything that yields no
 * colour is nullopt, but inside an rgb() with enough components an unreadable one becomes 0 rather
 * than failing the whole.
 */
#include "canon_hex.h"
#include "base/text_trim.h"

#include "svg_document.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace norv::CanonHex {

namespace {

// Keys are lower case because canonical() compares them after lowering its input. Some colours
// have two names (cyan and aqua, gray and grey), so a search by hex finds the earlier one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNamed{{
    {"black", "#000000"},  {"white", "#ffffff"}, {"red", "#ff0000"},    {"green", "#008000"},
    {"blue", "#0000ff"},   {"yellow", "#ffff00"}, {"cyan", "#00ffff"},  {"magenta", "#ff00ff"},
    {"gray", "#808080"},   {"grey", "#808080"},  {"silver", "#c0c0c0"}, {"maroon", "#800000"},
    {"olive", "#808000"},  {"lime", "#00ff00"},  {"aqua", "#00ffff"},   {"teal", "#008080"},
    {"navy", "#000080"},   {"fuchsia", "#ff00ff"}, {"purple", "#800080"}, {"orange", "#ffa500"},
    {"pink", "#ffc0cb"},   {"brown", "#a52a2a"},
}};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A whole piece read as C's strtod would in the C locale: decimal numbers, and also
// "inf"/"infinity"/"nan" and hexadecimal floats. Input is already lower case.
std::optional<double> parseCFloat(std::string_view s)
{
    if (auto v = parseCNumber(s))
        return v;
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    double value = 0;
    if (body == "inf" || body == "infinity") {
        value = std::numeric_limits<double>::infinity();
    } else if (body.starts_with("nan")) {
        std::string_view rest = body.substr(3);
        if (!rest.empty()) {
            // nan(n-char-sequence)
            if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
                return std::nullopt;
            for (char c : rest.substr(1, rest.size() - 2))
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'))
                    return std::nullopt;
        }
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (body.starts_with("0x") && body.size() > 2) {
        std::string_view hex = body.substr(2);
        // The sign was taken off before "0x", so a second one here is malformed; from_chars would
        // accept a "-".
        if (hex.front() == '+' || hex.front() == '-')
            return std::nullopt;
        auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value,
                                         std::chars_format::hex);
        // The whole piece must be used up. Text with no digits stops at its first character and is
        // refused here too.
        if (ptr != hex.data() + hex.size())
            return std::nullopt;
        // from_chars leaves value untouched when out of range, so the exponent's sign tells which
        // way it went: "0x1p-2000" gives 0, "0x1p2000" infinity.
        if (ec == std::errc::result_out_of_range) {
            std::size_t p = hex.find('p');
            bool tiny = p != std::string_view::npos && p + 1 < hex.size() && hex[p + 1] == '-';
            value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        } else if (ec != std::errc())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// NaN and values beyond int must be caught before the cast, which is undefined for them. Infinity
// becomes 255, minus infinity 0.
int clampChannel(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v);
}

// Expects 0 to 255, as clampChannel() gives; always writes two digits, so 10 becomes "0a".
void appendHexByte(std::string& out, int v)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

// rgb(...) / rgba(...) and any other word beginning with "rgb": the first three
// components; alpha and whatever follows them is ignored.
std::optional<std::string> parseRGB(std::string_view text)
{
    std::size_t open = text.find('(');
    std::size_t close = text.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    std::string_view inner = text.substr(open + 1, close - open - 1);

    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is flushed. Empty pieces are dropped,
    // which lets "255, 0, 0" and "255 0 0 / 50%" split alike; a tab does not separate and is
    // trimmed from its piece later.
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || inner[i] == ',' || inner[i] == '/' || inner[i] == ' ') {
            if (i > start)
                pieces.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() < 3)
        return std::nullopt;

    std::string out = "#";
    // Percentages are scaled and rounded, plain numbers cut toward zero, then both clamped:
    // rgb(127.9, 20%, 300) gives 127, 51 and 255, so "#7f33ff". A piece that is no number leaves
    // its channel at 0.
    for (int k = 0; k < 3; ++k) {
        std::string_view piece = trimSpacesTabs(pieces[k]);
        double channel = 0;
        if (!piece.empty() && piece.back() == '%') {
            if (auto v = parseCFloat(piece.substr(0, piece.size() - 1)))
                channel = std::round(*v * 2.55); // halves away from zero
        } else if (auto v = parseCFloat(piece)) {
            channel = std::trunc(*v);
        }
        appendHexByte(out, clampChannel(channel));
    }
    return out;
}

} // namespace

const std::array<std::pair<std::string_view, std::string_view>, 22>& namedColors()
{
    return kNamed;
}

std::optional<std::string> canonical(std::string_view value)
{
    std::string s(trimSpacesTabs(value));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');

    // These paints have no fixed colour of their own, so they get no key.
    if (s.empty() || s == "none" || s == "transparent" || s == "currentcolor" ||
        s.starts_with("url("))
        return std::nullopt;

    if (s.front() == '#') {
        std::string_view digits = std::string_view(s).substr(1);
        for (char c : digits)
            if (!isHexDigit(c))
                return std::nullopt;
        // Three digits are doubled (#f0a gives #ff00aa) and eight lose their last two, the alpha.
        // Other lengths, four included, are refused.
        switch (digits.size()) {
        case 3:
            return std::string{'#', digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        case 6:
            return s;
        case 8:
            return s.substr(0, 7);
        default:
            return std::nullopt;
        }
    }

    for (const auto& [name, hex] : kNamed)
        if (s == name)
            return std::string(hex);

    if (s.starts_with("rgb"))
        return parseRGB(s);
    return std::nullopt;
}

} // namespace norv::CanonHex
