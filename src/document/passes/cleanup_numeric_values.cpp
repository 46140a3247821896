#include "cleanup_numeric_values.h"

#include "document/path_rounding.h"
#include "document/svg_document.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The decimals a drawing ten units across keeps whatever precision is asked.
constexpr int kVisibleDecimals = 3;

enum class Mode { plain, length, pathData, transform };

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
        if (isShortestNumber(token, precision)) {
            emitToken(token);
            ++argument;
            p = q;
            continue;
        }
        std::optional<double> value = parseCNumber(token);
        int decimals = value && mode == Mode::transform ? transformDecimals(*value, precision) : precision;
        double scaled = value ? *value * kPowersOfTen[decimals] : 0;
        if (value && std::isfinite(scaled)) {
            std::string text = CleanupNumericValuesPass::formatNumber(*value, decimals);
            // A length that is not zero never becomes zero: the shape or stroke would vanish.
            while (mode == Mode::length && *value != 0 && (text == "0" || text == "-0")) {
                if (decimals == 8) {
                    text = token;
                    break;
                }
                text = CleanupNumericValuesPass::formatNumber(*value, ++decimals);
            }
            emitToken(text);
        } else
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
    return roundPathData(text, precision);
}

std::string CleanupNumericValuesPass::roundTransformNumbers(std::string_view text, int precision)
{
    return roundText(text, precision, Mode::transform);
}

namespace {

static_assert(std::endian::native == std::endian::little, "the fraction's digits are read eight bytes at a time, the first lowest");

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

constexpr std::uint64_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The text of n / 10^P, n a whole number, with a whole part below 100 (nearly every number
// of an icon), laid out around a fixed place for the point so that nothing branches on the
// digits; empty when the whole part is larger.
// Writes ±n / 10^P at `out`, with a space before it when `separate` says the number
// must not touch the one before, when the whole part is below 10,000 (nearly every number
// of an icon): laid out from the lengths of its parts so that nothing branches on the
// digits. Returns the end, or nullptr (nothing written) when the whole part is larger;
// writes up to 16 bytes from `out` whatever the text's length.
template <int P>
char* writeSmall(char* out, std::uint64_t n, bool negative, const CleanupNumericValuesPass::Separation& separate,
                 bool& point)
{
    constexpr std::uint64_t scale = kWholePowersOfTen[P];
    if (n >= 10000 * scale)
        return nullptr;
    // Below 2^32 the arithmetic fits 32 bits; every divisor is a constant.
    using Whole = std::conditional_t<(P <= 5), std::uint32_t, std::uint64_t>;
    const auto value = static_cast<Whole>(n);
    const auto whole = static_cast<std::uint32_t>(value / static_cast<Whole>(scale));
    const auto fraction = static_cast<std::uint32_t>(value % static_cast<Whole>(scale));
    const bool bare = (whole == 0) & (fraction != 0); // ".5", never "0.5"
    const int wholeLength = 1 + (whole >= 10) + (whole >= 100) + (whole >= 1000) - bare;
    // It starts with "-", "." or a digit; a space keeps a digit, or a point after a number
    // without one, from joining the number before.
    const bool space = separate.afterNumber & !negative & (!bare | !separate.afterNumberHasPoint);
    char* at = out;
    *at = ' ';
    at += space;
    *at = '-';
    at += negative;
    // The four digits of the whole part, its leading zeros shifted out (the first character
    // is the lowest byte).
    std::uint16_t high, low;
    std::memcpy(&high, kDigitPairs + 2 * (whole / 100), 2);
    std::memcpy(&low, kDigitPairs + 2 * (whole % 100), 2);
    const std::uint64_t digits = (high | std::uint64_t{low} << 16) >> (8 * (4 - wholeLength));
    std::memcpy(at, &digits, 4);
    char* const dot = at + wholeLength;
    *dot = '.';
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((std::memcpy(dot + P - 1 - 2 * K, kDigitPairs + 2 * (fraction / kWholePowersOfTen[2 * K] % 100), 2)), ...);
    }(std::make_index_sequence<P / 2>{});
    if constexpr (P % 2 == 1)
        dot[1] = static_cast<char>('0' + fraction / kWholePowersOfTen[P - 1]);
    // The trailing zeros of the fraction go: its digits as written, eight bytes at once,
    // the last one that is not "0" ends it.
    int fractionLength = 0;
    if constexpr (P > 0) {
        std::uint64_t digits;
        std::memcpy(&digits, dot + 1, 8);
        digits ^= 0x3030303030303030ull;
        if constexpr (P < 8)
            digits &= (std::uint64_t{1} << (8 * P)) - 1;
        fractionLength = static_cast<int>((std::bit_width(digits) + 7) / 8);
    }
    point = fractionLength > 0;
    return dot + fractionLength + (fractionLength > 0);
}

} // namespace

std::string CleanupNumericValuesPass::formatNumber(double x, int precision)
{
    char buffer[kNumberTextMax];
    bool point = false;
    return std::string(writeNumber(x, precision, buffer, point));
}

char* CleanupNumericValuesPass::appendScaled(char* out, std::uint64_t n, bool negative, int precision,
                                             const Separation& separate, bool& point)
{
    switch (precision) {
    case 0: return writeSmall<0>(out, n, negative, separate, point);
    case 1: return writeSmall<1>(out, n, negative, separate, point);
    case 2: return writeSmall<2>(out, n, negative, separate, point);
    case 3: return writeSmall<3>(out, n, negative, separate, point);
    case 4: return writeSmall<4>(out, n, negative, separate, point);
    case 5: return writeSmall<5>(out, n, negative, separate, point);
    case 6: return writeSmall<6>(out, n, negative, separate, point);
    case 7: return writeSmall<7>(out, n, negative, separate, point);
    default: return writeSmall<8>(out, n, negative, separate, point);
    }
}

std::string_view CleanupNumericValuesPass::writeScaled(std::uint64_t n, bool negative, int precision, char* buffer,
                                                       bool& point)
{
    point = false;
    if (char* end = appendScaled(buffer, n, negative, precision, {}, point))
        return {buffer, static_cast<std::size_t>(end - buffer)};
    // Two digits a step, from the last one.
    char* const end = buffer + 48; // at most 18 characters end here
    char* p = end;
    auto pair = [&](std::uint64_t twoDigits) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * twoDigits, 2);
    };
    int decimals = precision;
    while (decimals > 0 && n % 10 == 0) { // trailing zeros of the fraction go
        n /= 10;
        --decimals;
    }
    int fraction = decimals;
    for (; fraction >= 2; fraction -= 2, n /= 100)
        pair(n % 100);
    if (fraction == 1) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) {
        *--p = '.';
        point = true;
    }
    // The whole part is 100 or more here.
    for (; n >= 100; n /= 100)
        pair(n % 100);
    if (n >= 10)
        pair(n);
    else
        *--p = static_cast<char>('0' + n);
    if (negative)
        *--p = '-';
    return {p, static_cast<std::size_t>(end - p)};
}

std::string_view CleanupNumericValuesPass::writeNumber(double x, int precision, char* buffer, bool& point)
{
    if (x == 0) {
        point = false;
        buffer[0] = '0';
        return {buffer, 1};
    }
    precision = std::clamp(precision, 0, 8);
    double scale = kPowersOfTen[precision];
    const double scaled = roundHalfAway(x * scale);
    // Below 2^53 the rounded value is an exact integer n, and printing n / scale to
    // `precision` decimals writes n's digits with the point put back: done directly.
    // A negative number that rounds to 0 is "-0".
    if (std::fabs(scaled) < 9e15)
        return writeScaled(static_cast<std::uint64_t>(std::fabs(scaled)), std::signbit(x), precision, buffer, point);
    point = false;
    double v = scaled / scale;
    auto [end, ec] = std::to_chars(buffer, buffer + kNumberTextMax, v, std::chars_format::fixed, precision);
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    if (!text.empty() && text.find('.') != std::string_view::npos) {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    if (text.starts_with("0."))
        text.remove_prefix(1);
    else if (text.starts_with("-0.")) {
        buffer[1] = '-';
        text.remove_prefix(1);
    }
    point = text.find('.') != std::string_view::npos;
    return text;
}

namespace {

// Decimals for numbers in a coordinate system in which the drawing spans `extent` units:
// the asked precision for a drawing of ten units or more, one more decimal for each
// tenfold shrink, so that a tiny view box or a large scale keeps its visible precision.
// Fewer decimals are asked only where they do not show: never fewer than three give a
// drawing ten units across (a step of a ten-thousandth of its size, a tenth of a pixel at
// 1024 px), so a low precision shortens large drawings and leaves small ones as drawn.
int decimalsFor(double extent, int precision)
{
    if (!(extent > 0) || !std::isfinite(extent))
        extent = 24;
    // Nearly every element of a document is placed in the same few coordinate systems:
    // the logarithm of the last extent is kept.
    thread_local double lastExtent = -1;
    thread_local int lastExtra = 0;
    if (extent != lastExtent) {
        lastExtra = static_cast<int>(std::ceil(std::log10(10.0 / extent) - 1e-9));
        lastExtent = extent;
    }
    const int extra = lastExtra;
    const int visible = kVisibleDecimals + extra;
    return std::clamp(std::max(precision + std::max(0, extra), visible), precision, 8);
}

// The numbers of a list ("0 0 24 24", "2 0 0 2 5 5"), as far as they read.
std::vector<double> readNumbers(std::string_view text)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        std::size_t end = i;
        if (end < text.size() && (text[end] == '-' || text[end] == '+'))
            ++end;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
                                     text[end] == 'E' ||
                                     ((text[end] == '-' || text[end] == '+') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
            ++end;
        std::optional<double> v = end > i ? parseCNumber(text.substr(i, end - i)) : std::nullopt;
        if (!v)
            break;
        out.push_back(*v);
        i = end;
    }
    return out;
}

// The largest factor by which a transform list stretches lengths (the larger singular
// value of its linear part); 1 when the list does not read.
double transformStretch(std::string_view list)
{
    double a = 1, b = 0, c = 0, d = 1;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t open = list.find('(', i);
        if (open == std::string_view::npos)
            break;
        std::size_t close = list.find(')', open);
        if (close == std::string_view::npos)
            return 1;
        std::string_view name = list.substr(i, open - i);
        while (!name.empty() && (name.front() == ' ' || name.front() == ',' || name.front() == '\t' || name.front() == '\n'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n'))
            name.remove_suffix(1);
        std::vector<double> v = readNumbers(list.substr(open + 1, close - open - 1));
        double fa = 1, fb = 0, fc = 0, fd = 1;
        const double rad = 3.14159265358979323846 / 180;
        if (name == "matrix" && v.size() == 6) {
            fa = v[0], fb = v[1], fc = v[2], fd = v[3];
        } else if (name == "scale" && !v.empty()) {
            fa = v[0];
            fd = v.size() > 1 ? v[1] : v[0];
        } else if (name == "skewX" && v.size() == 1) {
            fc = std::tan(v[0] * rad);
        } else if (name == "skewY" && v.size() == 1) {
            fb = std::tan(v[0] * rad);
        } else if (name != "translate" && name != "rotate") {
            return 1;
        }
        double na = a * fa + c * fb, nb = b * fa + d * fb, nc = a * fc + c * fd, nd = b * fc + d * fd;
        a = na, b = nb, c = nc, d = nd;
        i = close + 1;
    }
    double s = a * a + b * b + c * c + d * d, det = a * d - b * c;
    double stretch = std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
    return std::isfinite(stretch) && stretch > 0 ? stretch : 1;
}

// Extent (larger side) of a viewBox value; 0 when it does not read.
double viewBoxExtent(const std::string* viewBox)
{
    if (!viewBox)
        return 0;
    std::vector<double> v = readNumbers(*viewBox);
    if (v.size() != 4 || !(v[2] > 0) || !(v[3] > 0))
        return 0;
    return std::max(v[2], v[3]);
}

bool isLengthAttr(std::string_view name)
{
    return name == "width" || name == "height" || name == "r" || name == "rx" || name == "ry" || name == "stroke-width";
}

// Ratios whose meaning does not depend on the drawing's size.
bool isUnitFree(std::string_view name)
{
    return name == "opacity" || name == "fill-opacity" || name == "stroke-opacity" || name == "stroke-miterlimit";
}

bool hasValue(const SVGElement& e, std::string_view name, std::string_view value)
{
    const std::string* v = e.findAttr(name);
    return v && *v == value;
}

// Rounds the numeric attributes of `e` and its descendants. `extent` is how many units the
// drawing spans in the coordinate system `e` is placed in.
void roundElement(SVGElement& e, double extent, int precision)
{
    const double stretch = [&] {
        const std::string* t = e.findAttr("transform");
        return t ? transformStretch(*t) : 1.0;
    }();
    const int placement = decimalsFor(extent, precision); // the transform's own numbers
    double own = extent / stretch;                         // geometry of the element itself
    double inner = own;                                    // coordinates of its children
    const std::string_view name = e.name;
    const bool gradient = name == "linearGradient" || name == "radialGradient";
    // Fractions of the bounding box: 1 unit spans the shape.
    if ((gradient && !hasValue(e, "gradientUnits", "userSpaceOnUse")) ||
        ((name == "pattern" && !hasValue(e, "patternUnits", "userSpaceOnUse"))) ||
        (name == "mask" && !hasValue(e, "maskUnits", "userSpaceOnUse")) ||
        (name == "filter" && !hasValue(e, "filterUnits", "userSpaceOnUse")))
        own = 1;
    if ((name == "clipPath" && hasValue(e, "clipPathUnits", "objectBoundingBox")) ||
        (name == "mask" && hasValue(e, "maskContentUnits", "objectBoundingBox")) ||
        (name == "pattern" && hasValue(e, "patternContentUnits", "objectBoundingBox")) ||
        (name == "filter" && hasValue(e, "primitiveUnits", "objectBoundingBox")))
        inner = 1;
    const double box = name == "svg" || name == "symbol" || name == "pattern" || name == "marker"
                           ? viewBoxExtent(e.findAttr("viewBox"))
                           : 0;
    if (box > 0)
        inner = box / stretch;
    const int ownDecimals = decimalsFor(name == "stop" ? 1 : own, precision);
    for (SVGAttribute& a : e.attributes) {
        if (!CleanupNumericValuesPass::isNumericAttr(a.name))
            continue;
        std::string rounded;
        if (a.name == "d") {
            std::optional<std::string> path = roundedPathData(a.value, ownDecimals);
            if (!path)
                continue; // already as short as rounding makes it: no copy
            rounded = std::move(*path);
        }
        else if (a.name == "transform")
            rounded = CleanupNumericValuesPass::roundTransformNumbers(a.value, placement);
        else if (a.name == "viewBox")
            rounded = roundText(a.value, decimalsFor(box > 0 ? box : own, precision), Mode::plain);
        else if (isUnitFree(a.name))
            rounded = roundText(a.value, std::max(ownDecimals, kVisibleDecimals), Mode::plain);
        else
            rounded = roundText(a.value, ownDecimals, isLengthAttr(a.name) ? Mode::length : Mode::plain);
        // A clean-up never lengthens a value: the text as written draws the same.
        if (rounded.size() <= a.value.size())
            a.value = std::move(rounded);
    }
    for (SVGNode& n : e.children)
        if (SVGElement* child = n.asElement())
            roundElement(*child, inner, precision);
}

} // namespace

void CleanupNumericValuesPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    // The root's own coordinates: its view box, else its size, else a typical icon's.
    const SVGElement& root = *document.root;
    double extent = viewBoxExtent(root.findAttr("viewBox"));
    if (extent == 0) {
        auto size = [&](std::string_view attr) {
            const std::string* v = root.findAttr(attr);
            std::vector<double> n = v ? readNumbers(*v) : std::vector<double>{};
            return n.size() == 1 && n[0] > 0 ? n[0] : 0.0;
        };
        extent = std::max(size("width"), size("height"));
    }
    roundElement(*document.root, extent > 0 ? extent : 24, precision_);
}

} // namespace norv
