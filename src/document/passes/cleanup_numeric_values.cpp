#include "cleanup_numeric_values.h"

#include "document/path_rounding.h"
#include "document/passes/remove_useless_defs.h"
#include "document/content_bounds.h"
#include "document/svg_document.h"
#include "document/transform_rounding.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>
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

enum class Mode { plain, length, pathData };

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
        int decimals = precision;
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

// How far the rounded transforms may move what they place: a twentieth of a pixel at the
// largest size an icon is exported at, over the drawing's extent, shared by the transforms
// of groups nested in one another (with the rounding of their paths, below a tenth of a
// pixel together).
constexpr double kLargestSize = 1024;
constexpr double kTransformMovePixels = 0.05;

// Where an element stands: how many units the drawing spans in its coordinate system and,
// for content drawn where it stands, the corners of the viewport in that system.
struct Placement {
    double extent = 24;
    std::optional<std::array<PlanePoint, 4>> view;
    int transformsAbove = 0; // transformed elements it stands in
    bool dashed = false;     // its strokes are dashed (the dash array inherits)
    double strokeWidth = 0;  // the stroke width it inherits, where one is set
    bool stroked = false;    // the stroke it inherits paints
};

std::optional<std::array<PlanePoint, 4>> viewBoxCorners(const std::string* viewBox)
{
    if (!viewBox)
        return std::nullopt;
    std::vector<double> v = readNumberList(*viewBox);
    if (v.size() != 4 || !(v[2] > 0) || !(v[3] > 0))
        return std::nullopt;
    return std::array<PlanePoint, 4>{{{v[0], v[1]}, {v[0] + v[2], v[1]}, {v[0] + v[2], v[1] + v[3]}, {v[0], v[1] + v[3]}}};
}

// The larger side of a box given by its corners.
double extentOf(const std::array<PlanePoint, 4>& corners)
{
    return std::max(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}

// Whether a dash array's value dashes (not "none", not all zeros).
bool dashes(std::string_view value)
{
    return value.find_first_of("123456789") != std::string_view::npos;
}

// Whether the element sets a dash array that dashes, as an attribute or in its style.
bool setsDashes(const SVGElement& e)
{
    if (const std::string* value = e.findAttr("stroke-dasharray"); value && dashes(*value))
        return true;
    const std::string* style = e.findAttr("style");
    const std::size_t at = style ? style->find("stroke-dasharray") : std::string::npos;
    return at != std::string::npos && dashes(std::string_view(*style).substr(at, style->find(';', at) - at));
}

// Whether a style sheet of the document sets a dash array that dashes (to whichever
// elements it applies).
bool sheetsDash(const SVGElement& e)
{
    if (e.name == "style")
        for (const SVGNode& n : e.children)
            for (std::size_t at = n.text.find("stroke-dasharray"); at != std::string::npos;
                 at = n.text.find("stroke-dasharray", at + 1))
                if (dashes(std::string_view(n.text).substr(at, n.text.find_first_of(";}", at) - at)))
                    return true;
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement(); child && sheetsDash(*child))
            return true;
    return false;
}

// The number of the declaration whose name starts at `at` in a style text, up to its end
// (a length in units or per cent counts by its number).
std::optional<double> declaredNumber(std::string_view text, std::size_t at)
{
    const std::size_t colon = text.find(':', at);
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = text.find_first_of(";}", colon);
    const std::vector<double> v =
        readNumberList(text.substr(colon + 1, end == std::string_view::npos ? std::string_view::npos : end - colon - 1));
    return v.empty() ? std::nullopt : std::optional<double>(std::fabs(v[0]));
}

// Whether the element sets its stroke to a paint (true) or to none (false), in its style or
// as an attribute.
std::optional<bool> setsStroke(const SVGElement& e)
{
    auto paints = [](std::string_view value) {
        const std::size_t from = value.find_first_not_of(" \t\n\r");
        return from == std::string_view::npos || value.substr(from, 4) != "none";
    };
    if (const std::string* style = e.findAttr("style"))
        for (std::size_t at = style->find("stroke"); at != std::string::npos; at = style->find("stroke", at + 1)) {
            const std::size_t colon = style->find_first_not_of(" \t\n\r", at + 6);
            if ((at == 0 || std::string_view(" ;\t\n\r").find((*style)[at - 1]) != std::string_view::npos) && colon != std::string::npos &&
                (*style)[colon] == ':')
                return paints(std::string_view(*style).substr(colon + 1, style->find(';', colon) - colon - 1));
        }
    if (const std::string* value = e.findAttr("stroke"))
        return paints(*value);
    return std::nullopt;
}

// The stroke width the element sets, in its style or as an attribute, where it reads.
std::optional<double> setsStrokeWidth(const SVGElement& e)
{
    if (const std::string* style = e.findAttr("style"))
        if (const std::size_t at = style->find("stroke-width"); at != std::string::npos)
            if (const std::optional<double> width = declaredNumber(*style, at))
                return width;
    const std::string* value = e.findAttr("stroke-width");
    const std::vector<double> v = value ? readNumberList(*value) : std::vector<double>{};
    return v.empty() ? std::nullopt : std::optional<double>(std::fabs(v[0]));
}

// The widest stroke a style sheet of the document sets (to whichever elements it applies);
// 0 when none does. A sheet that sets any stroke counts as painting every element's.
double sheetsStrokeWidth(const SVGElement& e, bool& paints)
{
    double widest = 0;
    if (e.name == "style")
        for (const SVGNode& n : e.children) {
            for (std::size_t at = n.text.find("stroke-width"); at != std::string::npos; at = n.text.find("stroke-width", at + 1))
                widest = std::max(widest, declaredNumber(n.text, at).value_or(0));
            paints = paints || n.text.find("stroke") != std::string::npos;
        }
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement())
            widest = std::max(widest, sheetsStrokeWidth(*child, paints));
    return widest;
}

// The elements whose names decide how their coordinates relate to their parent's; `other`
// for every shape, group and the rest.
enum class Kind : unsigned char { other, svg, symbol, pattern, marker, gradient, clipPath, mask, filter, defs, stop };

Kind kindOf(std::string_view name)
{
    // Most elements are paths and groups: one look at the length.
    switch (name.size()) {
    case 3: return name == "svg" ? Kind::svg : Kind::other;
    case 4: return name == "mask" ? Kind::mask : name == "defs" ? Kind::defs : name == "stop" ? Kind::stop : Kind::other;
    case 6: return name == "symbol" ? Kind::symbol : name == "marker" ? Kind::marker : name == "filter" ? Kind::filter : Kind::other;
    case 7: return name == "pattern" ? Kind::pattern : Kind::other;
    case 8: return name == "clipPath" ? Kind::clipPath : Kind::other;
    case 14: return name == "linearGradient" || name == "radialGradient" ? Kind::gradient : Kind::other;
    default: return Kind::other;
    }
}

// Containers whose content is drawn elsewhere (through a reference) or not at all.
bool drawsElsewhere(Kind kind)
{
    return kind != Kind::other && kind != Kind::svg && kind != Kind::stop;
}

// Elements with a view box of their own.
bool hasViewport(Kind kind)
{
    return kind == Kind::svg || kind == Kind::symbol || kind == Kind::pattern || kind == Kind::marker;
}

// An element's coordinate systems: of its own geometry, and of its children.
struct Frame {
    double own = 24;
    Placement inner;
    double box = 0; // the extent of its view box, when it has one
};

// The transform of an element's own coordinates, as read once per run.
struct OwnTransform {
    Kind kind = Kind::other;
    PlaneMatrix matrix;
    double stretch = 1;
    bool moves = false;       // it has one (its own `transform`, or a paint server's)
    bool placesChildren = false; // its `transform` attribute, which carries what it holds
};

// The transform of an element's own coordinates: a paint server's own one.
const std::string* ownTransform(const SVGElement& e, Kind kind)
{
    if (kind == Kind::gradient)
        return e.findAttr("gradientTransform");
    if (kind == Kind::pattern)
        return e.findAttr("patternTransform");
    return e.findAttr("transform");
}

// Whether an attribute can hold a url() reference to something drawn in the element's
// coordinates.
bool mayReference(std::string_view name)
{
    return name == "fill" || name == "stroke" || name == "style" || name == "clip-path" || name == "mask" ||
           name == "filter" || name.starts_with("marker");
}

std::vector<OwnTransform>& threadOwns()
{
    thread_local std::vector<OwnTransform> owns;
    if (owns.capacity() > (std::size_t{1} << 16))
        owns = {}; // a huge document's table goes with it
    return owns;
}

bool isUse(const SVGElement& e)
{
    return e.name == "use" || e.name.ends_with(":use");
}

// The ids an element's local hrefs name.
std::vector<std::string> hrefs(const SVGElement& e)
{
    std::vector<std::string> ids;
    for (const SVGAttribute& a : e.attributes)
        if ((a.name == "href" || a.name.ends_with(":href")) && a.value.starts_with('#'))
            ids.push_back(a.value.substr(1));
    return ids;
}

void indexIds(const SVGElement& e, std::unordered_map<std::string, const SVGElement*>& ids)
{
    if (const std::string* id = e.findAttr("id"))
        ids.emplace(*id, &e);
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement())
            indexIds(*child, ids);
}

// The url() references of the style sheets in `e` and its descendants.
void collectSheetReferences(const SVGElement& e, std::vector<std::string>& ids)
{
    if (e.name == "style")
        for (const SVGNode& n : e.children)
            RemoveUselessDefsPass::collectURLReferences(n.text, ids);
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement())
            collectSheetReferences(*child, ids);
}

class NumericRounding {
public:
    // Reads where everything of the tree is drawn.
    NumericRounding(const SVGElement& root, const Placement& placed, int precision);

    // Rounds the numeric attributes of the root and its descendants.
    void round(SVGElement& root, const Placement& placed)
    {
        std::size_t index = 0;
        round(root, placed, index);
    }

private:
    // Elements are numbered in document order, as every walk here meets them.
    void round(SVGElement& e, const Placement& placed, std::size_t& index);
    // Where `e` stands, placed in the tree as `placed` says: a referenced element is also
    // drawn wherever it is referenced from, at the smallest extent of those places, and with
    // the widest stroke a "use" of it carries, dashed where one dashes it.
    Placement placedAt(const SVGElement& e, Placement placed) const;
    Frame frame(const SVGElement& e, const OwnTransform& own, const Placement& placed) const;
    // Notes the extent each reference of `e` and its descendants is drawn at.
    void survey(const SVGElement& e, const Placement& placed, std::unordered_map<std::string, double>& found,
                std::size_t& index) const;

    // The transform list of `e` (placed as `placed` says) rounded as far as what it moves
    // allows; none when it stays as written.
    std::optional<std::string> roundTransform(const SVGElement& e, const std::string& list, const Placement& placed);

    // Reads the transforms of `e` and its descendants and notes the extent each reference
    // is drawn at, as the tree places them; what it found: the most transformed elements
    // nested in one another inside `e` (not counting `e`), and whether it references.
    struct Read {
        int transformsBelow = 0;
        bool references = false; // something in it references something
        bool hair = false;       // something in it strokes a closing hair
    };
    Read read(const SVGElement& e, const Placement& placed, std::unordered_map<std::string, double>& found);
    // Whether `e` or something in it scales what it holds (a transform, a view box).
    bool scales(const SVGElement& e) const;
    // Notes the extent each reference of `e` (framed as `f`) is drawn at; whether it has any.
    bool note(const SVGElement& e, const Frame& f, std::unordered_map<std::string, double>& found) const;
    // The shortest closing hair (a close that misses its start, in its units) of the paths
    // `e` or what it holds strokes, a "use" in it through what it draws (`stroked`: the
    // stroke it inherits paints); infinity when none.
    double strokedHair(const SVGElement& e, bool stroked);
    // The same for what a "use" draws, each element worked out once (a loop finds none).
    double strokedHairDrawn(const SVGElement& drawn, bool stroked);
    // The element an id names (the first that has it), or nullptr.
    const SVGElement* named(const std::string& id);
    // Whether `e` is painted with a pattern (its fill or stroke, or a style sheet's).
    bool paintsWithPattern(const SVGElement& e);

    const SVGElement* root_;
    bool scales_ = false; // something scales what it holds
    bool sheetsStroke_ = false;   // a style sheet sets a stroke
    double sheetStrokeWidth_ = 0; // the widest stroke a style sheet sets
    int precision_;
    ContentBounds bounds_;
    std::vector<OwnTransform>& owns_; // in document order (the thread's, kept from run to run)
    std::unordered_map<const SVGElement*, int> transformsBelow_;
    std::unordered_set<const SVGElement*> holdsHair_; // transformed, over a stroked closing hair
    std::unordered_map<std::string, const SVGElement*> ids_; // read when a "use" is first met
    bool indexed_ = false;
    int sheetsPattern_ = -1; // whether a style sheet paints with a pattern; -1: not read yet
    std::unordered_map<const SVGElement*, double> hairs_[2]; // strokedHairDrawn's, unstroked and stroked
    std::unordered_map<std::string, double> referencedAt_; // id -> the smallest extent it is drawn at
    std::unordered_map<std::string, double> strokedThrough_; // id -> the widest stroke a "use" draws it with
    std::unordered_set<std::string> dashedThrough_; // ids a "use" draws with dashes
    std::vector<std::string> referencing_; // ids of elements that reference something or hold what does
};

NumericRounding::NumericRounding(const SVGElement& root, const Placement& placed, int precision)
    : root_(&root), sheetStrokeWidth_(sheetsStrokeWidth(root, sheetsStroke_)), precision_(precision), bounds_(root),
      owns_(threadOwns())
{
    owns_.clear();
    // Where nothing scales (most icons), everything is drawn at the root's extent: no
    // reference is followed.
    scales_ = scales(root);
    std::unordered_map<std::string, double> found;
    read(root, placed, found);
    if (!scales_ || found.empty())
        return;
    referencedAt_ = std::move(found);
    // A reference from inside referenced content (a gradient another extends) is drawn
    // where that content is: a second survey takes the first one's places.
    if (std::none_of(referencing_.begin(), referencing_.end(),
                     [&](const std::string& id) { return referencedAt_.contains(id); }))
        return;
    std::size_t index = 0;
    survey(root, placed, found, index);
    referencedAt_ = std::move(found);
}

NumericRounding::Read NumericRounding::read(const SVGElement& e, const Placement& placed,
                                            std::unordered_map<std::string, double>& found)
{
    OwnTransform own;
    own.kind = kindOf(e.name);
    if (const std::string* transform = ownTransform(e, own.kind)) {
        if (const std::optional<TransformList> list = TransformList::parse(*transform)) {
            own.matrix = list->matrix();
            const double stretch = own.matrix.stretch();
            own.stretch = std::isfinite(stretch) && stretch > 0 ? stretch : 1.0;
        }
        own.moves = true;
        own.placesChildren = e.hasAttr("transform");
    }
    owns_.push_back(own);
    const Frame f = frame(e, own, placed);
    // A "use" strokes what it draws with its own stroke, as wide in the units of that content,
    // and dashes it with its own dashes.
    if (isUse(e) && (f.inner.stroked || sheetsStroke_))
        for (const SVGAttribute& a : e.attributes)
            if ((a.name == "href" || a.name.ends_with(":href")) && a.value.starts_with('#')) {
                double& widest = strokedThrough_[a.value.substr(1)];
                widest = std::max({widest, f.inner.strokeWidth, sheetStrokeWidth_});
            }
    if (isUse(e) && f.inner.dashed)
        for (std::string& id : hrefs(e))
            dashedThrough_.insert(std::move(id));
    Read read{0, scales_ && note(e, f, found)};
    // A closing hair far below a pixel is stroked in the direction the renderer's grid gives
    // it, and any move of what places it can turn that and its joins: the transforms above it
    // stay as written.
    if (f.inner.transformsAbove > 0 && (f.inner.stroked || sheetsStroke_))
        if (const std::string* d = e.name == "path" ? e.findAttr("d") : nullptr)
            for (const auto& gap : closeGaps(*d))
                if ((gap[0] != 0 || gap[1] != 0) && std::hypot(gap[0], gap[1]) < f.own / kLargestSize)
                    read.hair = true;
    // librsvg draws a pattern's tile on a surface of whole pixels: a tile placed across a
    // whole number of them (as editors align it) loses or gains one when a rounded transform
    // scales it by a hair. The transforms above what a pattern paints stay as written too.
    if (f.inner.transformsAbove > 0 && paintsWithPattern(e))
        read.hair = true;
    // So is one drawn through a "use" (the referenced content drawn in the use's coordinates).
    if (f.inner.transformsAbove > 0 && isUse(e))
        for (const std::string& id : hrefs(e))
            if (const SVGElement* drawn = named(id))
                read.hair = read.hair || strokedHairDrawn(*drawn, f.inner.stroked) < f.inner.extent / kLargestSize;
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement()) {
            const Read inner = this->read(*child, f.inner, found);
            read.transformsBelow = std::max(read.transformsBelow, inner.transformsBelow + (child->hasAttr("transform") ? 1 : 0));
            read.references = read.references || inner.references;
            read.hair = read.hair || inner.hair;
        }
    if (read.hair && own.placesChildren)
        holdsHair_.insert(&e);
    if (read.transformsBelow > 0)
        transformsBelow_.emplace(&e, read.transformsBelow);
    if (read.references)
        if (const std::string* id = e.findAttr("id"))
            referencing_.push_back(*id);
    return read;
}

const SVGElement* NumericRounding::named(const std::string& id)
{
    if (!indexed_)
        indexIds(*root_, ids_);
    indexed_ = true;
    const auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : found->second;
}

bool NumericRounding::paintsWithPattern(const SVGElement& e)
{
    thread_local std::vector<std::string> ids;
    ids.clear();
    for (const SVGAttribute& a : e.attributes)
        if (a.name == "fill" || a.name == "stroke" || a.name == "style")
            RemoveUselessDefsPass::collectURLReferences(a.value, ids);
    if (sheetsPattern_ < 0) {
        // Once per run: any sheet naming a pattern may paint any element with it.
        std::vector<std::string> sheetIds;
        collectSheetReferences(*root_, sheetIds);
        sheetsPattern_ = 0;
        for (const std::string& id : sheetIds)
            if (const SVGElement* p = named(id); p && kindOf(p->name) == Kind::pattern)
                sheetsPattern_ = 1;
    }
    if (sheetsPattern_ == 1)
        return true;
    for (const std::string& id : ids)
        if (const SVGElement* p = named(id); p && kindOf(p->name) == Kind::pattern)
            return true;
    return false;
}

double NumericRounding::strokedHair(const SVGElement& e, bool stroked)
{
    stroked = setsStroke(e).value_or(stroked);
    double shortest = std::numeric_limits<double>::infinity();
    if (stroked || sheetsStroke_)
        if (const std::string* d = e.name == "path" ? e.findAttr("d") : nullptr)
            for (const auto& gap : closeGaps(*d))
                if (gap[0] != 0 || gap[1] != 0)
                    shortest = std::min(shortest, std::hypot(gap[0], gap[1]));
    if (isUse(e))
        for (const std::string& id : hrefs(e))
            if (const SVGElement* drawn = named(id))
                shortest = std::min(shortest, strokedHairDrawn(*drawn, stroked));
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement())
            shortest = std::min(shortest, strokedHair(*child, stroked));
    return shortest;
}

double NumericRounding::strokedHairDrawn(const SVGElement& drawn, bool stroked)
{
    auto& done = hairs_[stroked ? 1 : 0];
    if (const auto found = done.find(&drawn); found != done.end())
        return found->second;
    done.emplace(&drawn, std::numeric_limits<double>::infinity()); // a use of itself adds nothing
    const double shortest = strokedHair(drawn, stroked);
    done[&drawn] = shortest;
    return shortest;
}

bool NumericRounding::scales(const SVGElement& e) const
{
    const Kind kind = kindOf(e.name);
    if (ownTransform(e, kind) || (&e != root_ && hasViewport(kind)))
        return true;
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement(); child && scales(*child))
            return true;
    return false;
}

Placement NumericRounding::placedAt(const SVGElement& e, Placement placed) const
{
    if (referencedAt_.empty() && strokedThrough_.empty() && dashedThrough_.empty())
        return placed;
    const std::string* id = e.findAttr("id");
    if (!id)
        return placed;
    placed.dashed = placed.dashed || dashedThrough_.contains(*id);
    if (const auto through = strokedThrough_.find(*id); through != strokedThrough_.end()) {
        placed.strokeWidth = std::max(placed.strokeWidth, through->second);
        placed.stroked = true;
    }
    const auto found = referencedAt_.find(*id);
    if (found == referencedAt_.end())
        return placed;
    placed.extent = std::min(placed.extent, found->second);
    placed.view.reset(); // drawn elsewhere too
    return placed;
}

Frame NumericRounding::frame(const SVGElement& e, const OwnTransform& own, const Placement& placed) const
{
    Frame f;
    f.own = placed.extent / own.stretch;
    f.inner = Placement{f.own, std::nullopt, placed.transformsAbove + (own.placesChildren ? 1 : 0),
                        placed.dashed || setsDashes(e), setsStrokeWidth(e).value_or(placed.strokeWidth),
                        setsStroke(e).value_or(placed.stroked)};
    const Kind kind = own.kind;
    if (placed.view && !drawsElsewhere(kind)) {
        if (!own.placesChildren)
            f.inner.view = placed.view;
        else if (const std::optional<PlaneMatrix> back = own.matrix.inverse()) {
            f.inner.view.emplace();
            for (std::size_t k = 0; k < 4; ++k)
                (*f.inner.view)[k] = back->apply((*placed.view)[k]);
        }
    }
    if (kind == Kind::other || kind == Kind::defs || kind == Kind::stop)
        return f;
    // Fractions of the bounding box: 1 unit spans the shape.
    if ((kind == Kind::gradient && !hasValue(e, "gradientUnits", "userSpaceOnUse")) ||
        (kind == Kind::pattern && !hasValue(e, "patternUnits", "userSpaceOnUse")) ||
        (kind == Kind::mask && !hasValue(e, "maskUnits", "userSpaceOnUse")) ||
        (kind == Kind::filter && !hasValue(e, "filterUnits", "userSpaceOnUse")))
        f.own = 1 / own.stretch;
    if ((kind == Kind::clipPath && hasValue(e, "clipPathUnits", "objectBoundingBox")) ||
        (kind == Kind::mask && hasValue(e, "maskContentUnits", "objectBoundingBox")) ||
        (kind == Kind::pattern && hasValue(e, "patternContentUnits", "objectBoundingBox")) ||
        (kind == Kind::filter && hasValue(e, "primitiveUnits", "objectBoundingBox")))
        f.inner.extent = 1 / own.stretch;
    if (hasViewport(kind))
        if (const auto corners = viewBoxCorners(e.findAttr("viewBox"))) {
            f.box = extentOf(*corners);
            f.inner.extent = f.box / own.stretch;
            f.inner.view = corners;
        }
    return f;
}

void NumericRounding::survey(const SVGElement& e, const Placement& parent,
                             std::unordered_map<std::string, double>& found, std::size_t& index) const
{
    const Placement placed = placedAt(e, parent);
    const Frame f = frame(e, owns_[index++], placed);
    note(e, f, found);
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement())
            survey(*child, f.inner, found, index);
}

bool NumericRounding::note(const SVGElement& e, const Frame& f, std::unordered_map<std::string, double>& found) const
{
    // What the element references is drawn in its own coordinates: paint servers, clips,
    // masks and filters of a shape, the element a use draws, the gradient another extends.
    thread_local std::vector<std::string> ids;
    ids.clear();
    for (const SVGAttribute& a : e.attributes) {
        if ((a.name == "href" || std::string_view(a.name).ends_with(":href")) && a.value.starts_with('#'))
            ids.push_back(a.value.substr(1));
        else if (mayReference(a.name))
            RemoveUselessDefsPass::collectURLReferences(a.value, ids);
    }
    for (const std::string& id : ids) {
        auto [at, added] = found.emplace(id, f.own);
        if (!added)
            at->second = std::min(at->second, f.own);
    }
    return !ids.empty();
}

std::optional<std::string> NumericRounding::roundTransform(const SVGElement& e, const std::string& list,
                                                           const Placement& placed)
{
    // No number has more decimals than the fewest any rounding keeps: nothing to round (a
    // list of numbers reads as path data does).
    const int fewest = decimalsFor(placed.extent, precision_);
    if (pathDataIsRounded(list, fewest) || holdsHair_.contains(&e))
        return std::nullopt;
    // The points whose movement counts: the corners of what the element draws, else the
    // part of its coordinates the viewport shows.
    std::vector<PlanePoint> points;
    if (const ContentBounds::Result content = bounds_.of(e); content.known) {
        if (content.box)
            points = content.box->corners();
    } else if (placed.view) {
        const std::optional<TransformList> parsed = TransformList::parse(list);
        const std::optional<PlaneMatrix> back = parsed ? parsed->matrix().inverse() : std::nullopt;
        if (!back)
            return std::nullopt;
        for (const PlanePoint& corner : *placed.view)
            points.push_back(back->apply(corner));
    } else {
        return std::nullopt;
    }
    const auto below = transformsBelow_.find(&e);
    const int chain = placed.transformsAbove + 1 + (below == transformsBelow_.end() ? 0 : below->second);
    const double tolerance = placed.extent * kTransformMovePixels / kLargestSize / chain;
    return roundTransformList(list, points, tolerance, fewest);
}

void NumericRounding::round(SVGElement& e, const Placement& parent, std::size_t& index)
{
    const Placement placed = placedAt(e, parent);
    const OwnTransform& own = owns_[index++];
    const Frame f = frame(e, own, placed);
    // A dash pattern runs along the outline from its start: an outline longer or shorter by
    // the rounding of its size moves the last dashes by several times that.
    const int ownDecimals =
        std::min(decimalsFor(own.kind == Kind::stop ? 1 : f.own, precision_) + (f.inner.dashed ? 1 : 0), 8);
    for (SVGAttribute& a : e.attributes) {
        if (!CleanupNumericValuesPass::isNumericAttr(a.name))
            continue;
        std::string rounded;
        if (a.name == "d") {
            // A sheet's stroke may apply whatever the element and its ancestors set.
            const bool stroked = f.inner.stroked || sheetsStroke_;
            // One with an id may be drawn by a "use" that strokes it.
            std::optional<std::string> path = roundedPathData(
                a.value, ownDecimals, stroked ? std::max(f.inner.strokeWidth, sheetStrokeWidth_) : 0,
                stroked || e.hasAttr("id"), f.inner.dashed);
            if (!path)
                continue; // already as short as rounding makes it: no copy
            rounded = std::move(*path);
        } else if (a.name == "transform") {
            std::optional<std::string> list = roundTransform(e, a.value, placed);
            if (!list)
                continue;
            rounded = std::move(*list);
        } else if (a.name == "viewBox")
            rounded = roundText(a.value, decimalsFor(f.box > 0 ? f.box : f.own, precision_), Mode::plain);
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
            round(*child, f.inner, index);
}

} // namespace

void CleanupNumericValuesPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    // The root's own coordinates: its view box, else its size, else a typical icon's.
    const SVGElement& root = *document.root;
    Placement placed;
    placed.view = viewBoxCorners(root.findAttr("viewBox"));
    double extent = placed.view ? extentOf(*placed.view) : 0;
    if (extent == 0) {
        auto size = [&](std::string_view attr) {
            const std::string* v = root.findAttr(attr);
            std::vector<double> n = v ? readNumberList(*v) : std::vector<double>{};
            return n.size() == 1 && n[0] > 0 ? n[0] : 0.0;
        };
        const double width = size("width"), height = size("height");
        extent = std::max(width, height);
        if (width > 0 && height > 0)
            placed.view = std::array<PlanePoint, 4>{{{0, 0}, {width, 0}, {width, height}, {0, height}}};
    }
    placed.extent = extent > 0 ? extent : 24;
    placed.dashed = sheetsDash(root);
    NumericRounding(root, placed, precision_).round(*document.root, placed);
}

} // namespace norv
