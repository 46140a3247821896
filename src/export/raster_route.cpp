#include "export/raster_route.h"

#include "document/display_budget.h"
#include "document/svg_parser.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace norv {

namespace {

// Every entry below was found by drawing a one-feature document with both engines at
// 256 px and comparing: what librsvg 2.54 draws differently from the canvas is here,
// what both draw alike (selectors, filters, masks, clip paths, patterns, markers, blend
// modes, installed fonts…) is not.

using Problem = std::optional<std::string>;

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::string_view localName(std::string_view qualified)
{
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Splits at `separator` outside parentheses, brackets and quotes.
std::vector<std::string_view> splitOutside(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The declarations of a style attribute or rule body: lower-case names, values trimmed of
// space and "!important".
std::vector<std::pair<std::string, std::string>> declarations(std::string_view block)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string_view part : splitOutside(block, ';')) {
        const std::size_t colon = part.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = lower(trim(part.substr(0, colon)));
        std::string_view value = trim(part.substr(colon + 1));
        const std::string low = lower(value);
        const std::size_t bang = low.rfind("!important");
        if (bang != std::string::npos && trim(low.substr(bang + 10)).empty())
            value = trim(value.substr(0, bang));
        if (!name.empty())
            out.emplace_back(name, std::string(value));
    }
    return out;
}

// The function names and identifiers of a value, lower case; numbers' units come as
// identifiers that follow a digit (flagged).
struct Token {
    std::string text;
    bool function = false;
    bool unit = false;
};

std::vector<Token> tokens(std::string_view value)
{
    std::vector<Token> out;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto identStart = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = value.find(c, i + 1);
            i = end == std::string_view::npos ? value.size() : end + 1;
        } else if (c == '#') { // a colour or a fragment: never a keyword
            ++i;
            while (i < value.size() && isIdentChar(value[i]))
                ++i;
        } else if (digit(c) || (c == '.' && i + 1 < value.size() && digit(value[i + 1]))) {
            while (i < value.size() && (digit(value[i]) || value[i] == '.'))
                ++i;
            // An exponent belongs to the number.
            if (i + 1 < value.size() && (value[i] == 'e' || value[i] == 'E') &&
                (digit(value[i + 1]) || value[i + 1] == '-' || value[i + 1] == '+')) {
                i += 2;
                while (i < value.size() && digit(value[i]))
                    ++i;
            }
            const std::size_t start = i;
            while (i < value.size() && std::isalpha(static_cast<unsigned char>(value[i])))
                ++i;
            if (i > start)
                out.push_back({lower(value.substr(start, i - start)), false, true});
        } else if (identStart(c) || (c == '-' && i + 1 < value.size() && (identStart(value[i + 1]) || value[i + 1] == '-'))) {
            const std::size_t start = i;
            while (i < value.size() && isIdentChar(value[i]))
                ++i;
            Token token{lower(value.substr(start, i - start))};
            token.function = i < value.size() && value[i] == '(';
            const bool url = token.function && token.text == "url";
            out.push_back(std::move(token));
            if (url) { // a reference, not a value to read
                const std::size_t close = value.find(')', i);
                i = close == std::string_view::npos ? value.size() : close + 1;
            }
        } else {
            ++i;
        }
    }
    return out;
}

// CSS functions the canvas computes and librsvg does not (or draws black).
constexpr std::array kRoutedFunctions{"var",   "calc",  "hwb", "lab", "lch", "oklab", "oklch", "color", "color-mix",
                                      "env",   "attr",  "min", "max", "clamp", "light-dark"};
// Colours taken from the system (and the page's colour scheme).
constexpr std::array kSystemColors{
    "canvas",          "canvastext",         "linktext",         "visitedtext",    "activetext",
    "buttonface",      "buttontext",         "buttonborder",     "field",          "fieldtext",
    "highlight",       "highlighttext",      "selecteditem",     "selecteditemtext", "mark",
    "marktext",        "graytext",           "accentcolor",      "accentcolortext", "activeborder",
    "activecaption",   "appworkspace",       "background",       "buttonhighlight", "buttonshadow",
    "captiontext",     "inactiveborder",     "inactivecaption",  "inactivecaptiontext", "infobackground",
    "infotext",        "menu",               "menutext",         "scrollbar",      "threeddarkshadow",
    "threedface",      "threedhighlight",    "threedlightshadow", "threedshadow",  "window",
    "windowframe",     "windowtext"};
constexpr std::array kColorProperties{"fill",          "stroke",         "color",           "stop-color",
                                      "flood-color",   "lighting-color", "solid-color",     "background-color",
                                      "background"};
// Lengths relative to the page's viewport or root font, which the canvas page sets.
constexpr std::array kRoutedUnits{"vw", "vh", "vmin", "vmax", "vi", "vb", "rem"};
// Lengths relative to the font's own measures, which each engine takes from another font.
constexpr std::array kFontMeasureUnits{"ex", "ch"};
// Named font sizes the two engines scale differently (medium, larger and smaller agree).
constexpr std::array kNamedFontSizes{"xx-small", "x-small", "small", "large", "x-large", "xx-large", "xxx-large"};

template <std::size_t N>
bool among(const std::array<const char*, N>& list, std::string_view text)
{
    return std::any_of(list.begin(), list.end(), [&](const char* item) { return text == item; });
}

// Properties librsvg ignores or lays out otherwise, whatever their value but these.
struct RoutedProperty {
    const char* name;
    std::array<const char*, 3> harmless; // values that change nothing
};
constexpr std::array<RoutedProperty, 19> kRoutedProperties{{
    {"vector-effect", {"none", "", ""}},
    {"transform-origin", {"", "", ""}},
    {"transform-box", {"", "", ""}},
    {"color-scheme", {"normal", "", ""}},
    {"dominant-baseline", {"auto", "", ""}},
    {"alignment-baseline", {"auto", "baseline", ""}},
    {"baseline-shift", {"0", "baseline", ""}},
    {"text-decoration", {"none", "", ""}},
    {"text-decoration-line", {"none", "", ""}},
    {"font-variant", {"normal", "", ""}},
    {"font-variant-caps", {"normal", "", ""}},
    {"word-spacing", {"normal", "0", ""}},
    {"font-kerning", {"auto", "normal", ""}},
    {"white-space", {"normal", "nowrap", ""}},
    {"animation", {"none", "", ""}},
    {"animation-name", {"none", "", ""}},
    {"background", {"none", "transparent", ""}},
    {"background-color", {"transparent", "", ""}},
    {"background-image", {"none", "", ""}},
}};

// Attributes that hold lengths (the units check reads only these among attributes).
constexpr std::array kLengthAttributes{
    "x",           "y",            "width",         "height",        "r",            "rx",        "ry",
    "cx",          "cy",           "x1",            "y1",            "x2",           "y2",        "dx",
    "dy",          "fx",           "fy",            "fr",            "stroke-width", "font-size", "stroke-dashoffset",
    "stroke-dasharray", "letter-spacing", "markerwidth", "markerheight", "refx",   "refy",      "startoffset"};

// librsvg clamps its blur kernel (about 1.9 standard deviations a side, at most 500
// pixels): past this deviation in pixels it blurs less than the canvas.
constexpr double kNativeBlurLimit = 250;
// Cairo keeps device coordinates in 24.8 fixed point (about ±8.4 million pixels); a drawing
// reaching past most of that is the canvas's.
constexpr double kNativeCoordinateLimit = 6e6;

// An upper bound of the magnitudes of the numbers in a text (path data, a point list, a
// length, a transform), from their digits: a number's first digit plus one, times 10 to the
// power of its other integer digits and its exponent (at most twice the number). Linear
// and allocation-free: path data can be megabytes long.
double numberReach(std::string_view text)
{
    double widest = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    while (i < n) {
        if (!digit(i) && !(text[i] == '.' && digit(i + 1))) {
            ++i;
            continue;
        }
        int integer = 0, lead = 0;
        while (digit(i)) {
            if (integer == 0 && text[i] != '0')
                lead = text[i] - '0';
            if (integer > 0 || text[i] != '0')
                ++integer;
            ++i;
        }
        if (i < n && text[i] == '.') {
            ++i;
            while (digit(i))
                ++i;
        }
        int exponent = 0;
        if (i + 1 < n && (text[i] == 'e' || text[i] == 'E') &&
            (digit(i + 1) || ((text[i + 1] == '-' || text[i + 1] == '+') && digit(i + 2)))) {
            const bool negative = text[i + 1] == '-';
            i += text[i + 1] == '-' || text[i + 1] == '+' ? 2 : 1;
            while (digit(i)) {
                exponent = std::min(exponent * 10 + (text[i] - '0'), 400);
                ++i;
            }
            if (negative)
                exponent = -exponent;
        }
        if (integer > 0)
            widest = std::max(widest, (lead + 1) * std::pow(10.0, std::min(integer - 1 + exponent, 400)));
    }
    return std::isfinite(widest) ? widest : 1e300;
}

// The most a transform list can stretch a length: the product of each function's largest
// singular value. An unreadable list counts as none (the engines drop it too).
double transformStretch(std::string_view list)
{
    double stretch = 1;
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t open = list.find('(', i);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = list.find(')', open);
        if (close == std::string_view::npos)
            break;
        std::string_view name = trim(list.substr(i, open - i));
        if (!name.empty() && name.front() == ',')
            name = trim(name.substr(1));
        const std::vector<double> n = parseNumberList(list.substr(open + 1, close - open - 1));
        // The largest singular value of [[a c] [b d]].
        const auto norm = [](double a, double b, double c, double d) {
            const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
            return std::sqrt((t + std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2);
        };
        constexpr double kDegrees = 3.14159265358979323846 / 180;
        if (name == "matrix" && n.size() == 6)
            stretch *= norm(n[0], n[1], n[2], n[3]);
        else if (name == "scale" && !n.empty())
            stretch *= std::max(std::abs(n[0]), std::abs(n.size() > 1 ? n[1] : n[0]));
        else if ((name == "skewX" || name == "skewY") && n.size() == 1)
            stretch *= norm(1, 0, std::tan(n[0] * kDegrees), 1);
        i = close + 1;
    }
    return std::isfinite(stretch) ? stretch : 1e30;
}

// A viewport's view box as width and height, when it has a usable one.
std::optional<std::pair<double, double>> viewBoxSize(const SVGElement& element)
{
    const std::string* box = element.findAttr("viewBox");
    if (!box)
        return std::nullopt;
    const std::vector<double> n = parseNumberList(*box);
    if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
        return std::nullopt;
    return std::make_pair(n[2], n[3]);
}

// A length as its number and its unit (lower case, "" for none); nothing when it does not
// start with a number.
std::optional<std::pair<double, std::string>> numberAndUnit(std::string_view text)
{
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc())
        return std::nullopt;
    return std::make_pair(number, lower(std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end))));
}

// A positive plain length in user units ("24", "24px"); nothing for shares and other units.
std::optional<double> userLength(const std::string* text)
{
    const auto length = text ? numberAndUnit(*text) : std::nullopt;
    if (!length || (!length->second.empty() && length->second != "px") || !(length->first > 0))
        return std::nullopt;
    return length->first;
}

struct Document {
    // The element of each id (the first of that id).
    std::map<std::string, const SVGElement*, std::less<>> elements;
    const SVGElement* root = nullptr;
    // The markers that turn with the path (orient="auto" or "auto-start-reverse").
    std::set<std::string, std::less<>> turnedMarkers;
    // Each filter's largest blur deviation, in the user units of the element it filters.
    std::map<std::string, double, std::less<>> filterBlur;
    // A filter blurs by a share of the bounding box.
    std::set<std::string, std::less<>> boxBlurFilters;
    double userWidth = 0, userHeight = 0; // the root's user size, when it has one
};

// What the drawing of an element inherits from its ancestors.
struct Context {
    std::optional<std::string> family;
    bool inText = false;
    bool root = false;
    // An ancestor (or the element) gives an absolute font size: without one, each engine
    // starts from its own default (16 px on the canvas, 12 px in librsvg).
    bool sized = false;
    // A marker property set on it or an ancestor names a marker that turns with the path.
    bool markers = false;
    // How much the transforms and viewports above it may stretch its lengths.
    double stretch = 1;
};

// Whether a font-size value sizes the font whatever the default: anything but a share of
// the parent's size (%, em, smaller, larger, inherit).
bool absoluteFontSize(std::string_view value)
{
    const std::string v = lower(trim(value));
    if (v.empty() || v == "inherit" || v == "smaller" || v == "larger" || v == "unset" || v == "revert")
        return false;
    if (v.back() == '%' || (v.size() > 2 && v.substr(v.size() - 2) == "em"))
        return false;
    return true;
}

// The target id of a url(#id) value, or of a lone "#id" reference.
std::optional<std::string> urlTarget(std::string_view value)
{
    value = trim(value);
    const std::string low = lower(value.substr(0, std::min<std::size_t>(4, value.size())));
    if (low != "url(")
        return std::nullopt;
    const std::size_t close = value.find(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view inside = trim(value.substr(4, close - 4));
    if (!inside.empty() && (inside.front() == '"' || inside.front() == '\'') && inside.size() >= 2)
        inside = inside.substr(1, inside.size() - 2);
    if (inside.empty() || inside.front() != '#')
        return std::nullopt;
    return std::string(inside.substr(1));
}

// The widest blur a filter property value asks for, in the user units of the element it
// filters: its filter references' blurs and its CSS blur() functions. `boxUnits` is set
// when a reference blurs by a share of the bounding box.
double filterBlur(std::string_view value, const Document& doc, bool& boxUnits)
{
    double widest = 0;
    for (std::string_view item : splitOutside(value, ' ')) {
        item = trim(item);
        if (item.empty())
            continue;
        if (const std::optional<std::string> target = urlTarget(item)) {
            if (const auto found = doc.filterBlur.find(*target); found != doc.filterBlur.end())
                widest = std::max(widest, found->second);
            boxUnits = boxUnits || doc.boxBlurFilters.count(*target) > 0;
        } else if (lower(item.substr(0, std::min<std::size_t>(5, item.size()))) == "blur(") {
            const std::string radius(trim(item.substr(5, item.find(')') - 5)));
            widest = std::max(widest, userLength(&radius).value_or(0));
        }
    }
    return widest;
}

// What in one property value the canvas draws and librsvg does not, for any property.
Problem valueProblem(std::string_view property, std::string_view value, bool lengthsChecked, bool sized)
{
    const std::string low = lower(trim(value));
    if (low == "initial")
        return "the \"initial\" keyword";
    if (low.find("context-stroke") != std::string::npos || low.find("context-fill") != std::string::npos)
        return "context-stroke or context-fill paint";
    const bool colorProperty = among(kColorProperties, property);
    for (const Token& token : tokens(value)) {
        if (token.function && among(kRoutedFunctions, token.text))
            return "the CSS function " + token.text + "()";
        if (token.unit && lengthsChecked && among(kRoutedUnits, token.text))
            return "a length in " + token.text;
        if (token.unit && lengthsChecked && among(kFontMeasureUnits, token.text))
            return "a length in " + token.text + " (the font's own measure)";
        if (token.unit && lengthsChecked && !sized && token.text == "em")
            return "a length in em with no font size given";
        if (!token.function && !token.unit && colorProperty && among(kSystemColors, token.text))
            return "the system colour " + token.text;
    }
    return std::nullopt;
}

// A "font" shorthand's size (the first piece that starts with a digit or is a size
// keyword, before any "/line-height") and the family list that follows it; both empty when
// it has no size.
struct FontShorthand {
    std::string size, families;
};

FontShorthand readFontShorthand(std::string_view font)
{
    std::size_t i = 0;
    while (i < font.size()) {
        while (i < font.size() && isSpace(font[i]))
            ++i;
        const std::size_t start = i;
        while (i < font.size() && !isSpace(font[i]))
            ++i;
        const std::string_view piece = font.substr(start, i - start);
        if (piece.empty())
            break;
        const std::string size = lower(piece.substr(0, piece.find('/')));
        if (std::isdigit(static_cast<unsigned char>(piece.front())) || piece.front() == '.' ||
            among(kNamedFontSizes, size) || size == "medium" || size == "smaller" || size == "larger")
            return {size, std::string(trim(font.substr(i)))};
    }
    return {};
}

std::string shorthandFamilies(std::string_view font)
{
    return readFontShorthand(font).families;
}

// What one property (presentation attribute or CSS declaration) asks that librsvg draws
// otherwise. `css`: written as a declaration (CSS-only properties count there).
Problem propertyProblem(std::string_view name, std::string_view rawValue, bool css, bool root, bool sized,
                        const Document& doc)
{
    const std::string value = lower(trim(rawValue));
    for (const RoutedProperty& routed : kRoutedProperties) {
        if (name != routed.name)
            continue;
        const bool harmless = std::any_of(routed.harmless.begin(), routed.harmless.end(),
                                          [&](const char* item) { return *item && value == item; });
        if (!harmless)
            return "the " + std::string(name) + " property";
    }
    if (css && (name == "transform" || name == "d"))
        return "the CSS " + std::string(name) + " property";
    if (root && (name == "transform" || name == "filter") && value != "none" && !value.empty())
        return std::string(name) + " on the root element";
    if (root && name == "display" && value == "none")
        return "display: none on the root element";
    if (name == "image-rendering" && value == "pixelated")
        return "image-rendering: pixelated";
    if (name == "clip-path" && value != "none" && !value.empty() && !(urlTarget(value) && value.back() == ')'))
        return "a CSS clip-path shape";
    if (name == "font-size" && among(kNamedFontSizes, value))
        return "a named font size";
    if (name == "stroke-dasharray") {
        for (const double n : parseNumberList(value))
            if (n == 0)
                return "a stroke dash of length 0";
    }
    if (name == "filter" && value != "none" && !value.empty()) {
        const std::vector<std::string_view> items = splitOutside(std::string_view(value), ' ');
        int pieces = 0, urls = 0;
        for (std::string_view item : items) {
            if (trim(item).empty())
                continue;
            ++pieces;
            if (auto target = urlTarget(item)) {
                ++urls;
                // The canvas draws nothing for a filter that is not there; librsvg draws the
                // element unfiltered.
                const auto found = doc.elements.find(*target);
                if (found == doc.elements.end() || localName(found->second->name) != "filter")
                    return "a filter reference to no filter";
            }
        }
        if (urls > 0 && pieces > 1)
            return "a list of filters with a reference";
    }
    return valueProblem(name, rawValue, css || among(kLengthAttributes, name), sized);
}

// ---- style sheets ----------------------------------------------------------------------

// Pseudo-classes both engines match alike.
constexpr std::array kPseudoClasses{"first-child",  "last-child",      "only-child",       "nth-child",
                                    "nth-last-child", "first-of-type", "last-of-type",     "only-of-type",
                                    "nth-of-type",  "nth-last-of-type", "not",             "root",
                                    "empty",        "lang"};

Problem selectorProblem(std::string_view selector)
{
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (c == '\\') { // an escaped character is part of a name
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::size_t end = selector.find(c, i + 1);
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        if (c == '[') {
            const std::size_t end = selector.find(']', i);
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        if (c != ':')
            continue;
        if (i + 1 < selector.size() && selector[i + 1] == ':')
            return "the pseudo-element in \"" + std::string(trim(selector)) + "\"";
        std::size_t end = i + 1;
        while (end < selector.size() && isIdentChar(selector[end]))
            ++end;
        const std::string name = lower(selector.substr(i + 1, end - i - 1));
        if (!among(kPseudoClasses, name))
            return "the selector :" + name;
        i = end - 1;
    }
    return std::nullopt;
}

// Families a style sheet sets, with whether the rule reaches every text (its selector is
// the whole document or every text element).
struct SheetFont {
    std::string families;
    bool everywhere = false;
};

struct SheetFindings {
    Problem problem;
    std::vector<SheetFont> fonts;
    // A rule for every element, or for every text, gives an absolute font size.
    bool sizedEverywhere = false, sizedText = false;
    // Some rule sets overflow, or marker properties.
    bool overflow = false;
    bool markers = false;
    // The widest blur a rule's filter asks for (at whatever element it reaches).
    double blur = 0;
};

// Whether a property gives a marker that turns with the path.
bool turnsMarkers(std::string_view name, std::string_view value, const Document& doc)
{
    if (name != "marker" && name != "marker-start" && name != "marker-mid" && name != "marker-end")
        return false;
    const std::optional<std::string> target = urlTarget(value);
    return target && doc.turnedMarkers.count(*target) > 0;
}

// Whether a selector may match the root element: it names no ancestor or sibling (the root
// has none), and its type, id and classes are the root's. Attribute and pseudo-class
// tests are taken to match.
bool mayMatchRoot(std::string_view selector, const SVGElement& root)
{
    const std::string_view s = trim(selector);
    if (s.empty() || s.find_first_of(" \t\n\r>+~") != std::string_view::npos)
        return false;
    const std::string* id = root.findAttr("id");
    std::string classes = " " + root.attr("class").value_or("") + " ";
    std::replace_if(classes.begin(), classes.end(), [](char c) { return isSpace(c); }, ' ');
    // The type: svg, any element, or none written.
    const std::size_t typeEnd = s.find_first_of("#.[:");
    const std::string type = lower(s.substr(0, typeEnd));
    if (!type.empty() && type != "*" && type != "svg" && type != "*|svg" && type != "svg|svg" && type != "*|*")
        return false;
    std::size_t i = typeEnd == std::string_view::npos ? s.size() : typeEnd;
    while (i < s.size()) {
        const char kind = s[i];
        std::size_t end = i + 1;
        if (kind == '[') {
            end = s.find(']', i);
            end = end == std::string_view::npos ? s.size() : end + 1;
        } else if (kind == ':') {
            while (end < s.size() && (isIdentChar(s[end]) || s[end] == ':'))
                ++end;
            if (end < s.size() && s[end] == '(') {
                const std::size_t close = s.find(')', end);
                end = close == std::string_view::npos ? s.size() : close + 1;
            }
        } else {
            while (end < s.size() && isIdentChar(s[end]))
                ++end;
            const std::string_view name = s.substr(i + 1, end - i - 1);
            if (kind == '#' && (!id || *id != name))
                return false;
            if (kind == '.' && classes.find(" " + std::string(name) + " ") == std::string::npos)
                return false;
        }
        i = end;
    }
    return true;
}

bool isEverywhereSelector(std::string_view selector)
{
    const std::string s = lower(trim(selector));
    return s == "*" || s == "svg" || s == ":root" || s == "text" || s == "svg text" || s == "svg *";
}

bool isTextSelector(std::string_view selector)
{
    const std::string s = lower(trim(selector));
    return s == "text" || s == "svg text";
}

// A style element's media list the canvas page applies exactly when librsvg does (always).
bool mediaAlwaysApplies(std::string_view media)
{
    const std::string m = lower(trim(media));
    return m.empty() || m == "all" || m == "screen";
}

// A media condition both engines leave out of an export: the canvas exports in the light
// scheme, and librsvg reads no @media at all.
bool mediaDarkOnly(std::string_view prelude)
{
    std::string m;
    for (const char c : lower(prelude))
        if (!isSpace(c))
            m += c;
    return m == "(prefers-color-scheme:dark)" || m == "screenand(prefers-color-scheme:dark)";
}

// One block of rules (between braces or the whole sheet).
void scanRules(std::string_view text, const Document& doc, SheetFindings& out)
{
    std::size_t i = 0;
    while (i < text.size() && !out.problem) {
        // Skip space and comments.
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        if (text.substr(i, 2) == "/*") {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
            continue;
        }
        if (text.substr(i, 4) == "<!--" || text.substr(i, 3) == "-->") {
            i += text[i] == '<' ? 4 : 3;
            continue;
        }
        // The prelude: up to a block or a semicolon, outside strings and parentheses.
        std::size_t j = i;
        int depth = 0;
        char quote = 0;
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == '\\')
                    ++j;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && depth > 0) {
                --depth;
            } else if (depth == 0 && (c == '{' || c == ';')) {
                break;
            }
        }
        const std::string_view prelude = trim(text.substr(i, j - i));
        if (j >= text.size())
            break;
        if (text[j] == ';') { // a statement at-rule (@import, @charset, @namespace)
            const std::string name = lower(prelude.substr(0, prelude.find_first_of(" \t\n\r(\"'")));
            if (!prelude.empty() && prelude.front() == '@' && name != "@import" && name != "@charset")
                out.problem = "the style rule " + name;
            i = j + 1;
            continue;
        }
        // The block: to its matching brace.
        std::size_t k = j + 1;
        depth = 1;
        quote = 0;
        for (; k < text.size() && depth > 0; ++k) {
            const char c = text[k];
            if (quote) {
                if (c == '\\')
                    ++k;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
        }
        const std::string_view body = text.substr(j + 1, (depth == 0 ? k - 1 : k) - j - 1);
        i = k;
        if (!prelude.empty() && prelude.front() == '@') {
            const std::size_t nameEnd = prelude.find_first_of(" \t\n\r(");
            const std::string name = lower(prelude.substr(0, nameEnd));
            if (name == "@font-face")
                continue; // neither engine loads a font from a document
            if (name == "@media" && mediaDarkOnly(prelude.substr(nameEnd == std::string_view::npos ? prelude.size() : nameEnd)))
                continue; // applied by neither engine in an export
            out.problem = name == "@media" ? "a @media rule" : "the style rule " + name;
            return;
        }
        for (std::string_view selector : splitOutside(prelude, ',')) {
            if ((out.problem = selectorProblem(selector)))
                return;
        }
        // Whether the rule reaches every text, every element, and maybe the root.
        bool everyText = true, everyElement = true, root = false;
        for (std::string_view selector : splitOutside(prelude, ',')) {
            everyText = everyText && isEverywhereSelector(selector);
            everyElement = everyElement && isEverywhereSelector(selector) && !isTextSelector(selector);
            root = root || (doc.root && mayMatchRoot(selector, *doc.root));
        }
        for (const auto& [name, value] : declarations(body)) {
            if ((out.problem = propertyProblem(name, value, true, false, false, doc)))
                return;
            if (root && name == "display" && lower(value) == "none") {
                out.problem = "display: none on the root element, from a style sheet";
                return;
            }
            if (name == "font-size" || name == "font") {
                const bool absolute = absoluteFontSize(name == "font" ? readFontShorthand(value).size : value);
                out.sizedEverywhere = out.sizedEverywhere || (everyElement && absolute);
                out.sizedText = out.sizedText || (everyText && absolute);
            }
            out.overflow = out.overflow || name == "overflow";
            if (name == "filter") {
                bool boxUnits = false;
                out.blur = std::max(out.blur, filterBlur(value, doc, boxUnits));
                if (boxUnits) {
                    out.problem = "a blur measured in the bounding box";
                    return;
                }
            }
            out.markers = out.markers || turnsMarkers(name, value, doc);
            if (name == "font-family" || name == "font")
                out.fonts.push_back({name == "font" ? shorthandFamilies(value) : value, everyText});
        }
    }
}

// ---- fonts -----------------------------------------------------------------------------

// Families that name no font but a kind, which both engines resolve alike.
constexpr std::array kGenericFamilies{"serif", "sans-serif", "monospace", "cursive", "system-ui"};

// The families of a font-family value, unquoted, in order.
std::vector<std::string> familyList(std::string_view value)
{
    std::vector<std::string> out;
    for (std::string_view part : splitOutside(value, ',')) {
        part = trim(part);
        if (part.size() >= 2 && (part.front() == '"' || part.front() == '\'') && part.back() == part.front())
            part = part.substr(1, part.size() - 2);
        if (!part.empty())
            out.emplace_back(part);
    }
    return out;
}

// Fontconfig answers, kept for the process: whether a family is installed, and the
// characters of the font a family resolves to.
class FontCatalog {
public:
    static FontCatalog& shared()
    {
        static FontCatalog catalog;
        return catalog;
    }

    bool installed(const std::string& family)
    {
        std::lock_guard lock(mutex_);
        const std::string key = lower(family);
        if (auto it = installed_.find(key); it != installed_.end())
            return it->second;
        bool found = false;
        if (FcPattern* pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            if (FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr)) {
                if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
                    found = set->nfont > 0;
                    FcFontSetDestroy(set);
                }
                FcObjectSetDestroy(objects);
            }
            FcPatternDestroy(pattern);
        }
        installed_.emplace(key, found);
        return found;
    }

    // Whether the font `family` resolves to has every character of the UTF-8 text that
    // draws something.
    bool covers(const std::string& family, std::string_view text)
    {
        std::lock_guard lock(mutex_);
        FcCharSet* chars = charset(family);
        if (!chars)
            return false;
        std::size_t i = 0;
        while (i < text.size()) {
            FcChar32 c = 0;
            const int read = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(text.data() + i), &c,
                                          static_cast<int>(text.size() - i));
            if (read <= 0)
                return false;
            i += static_cast<std::size_t>(read);
            if (c <= 0x20 || c == 0xa0 || (c >= 0x7f && c < 0xa0) || c == 0x200d || (c >= 0xfe00 && c <= 0xfe0f))
                continue; // space, controls, joiners and selectors draw nothing of their own
            if (!FcCharSetHasChar(chars, c))
                return false;
        }
        return true;
    }

private:
    FontCatalog() { FcInit(); }

    FcCharSet* charset(const std::string& family)
    {
        const std::string key = lower(family);
        if (auto it = charsets_.find(key); it != charsets_.end())
            return it->second;
        FcCharSet* found = nullptr;
        if (FcPattern* pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                FcCharSet* chars = nullptr;
                if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && chars)
                    found = FcCharSetCopy(chars);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        charsets_.emplace(key, found);
        return found;
    }

    std::mutex mutex_;
    std::map<std::string, bool> installed_;
    std::map<std::string, FcCharSet*> charsets_;
};

// The font that draws a family list in both engines alike: its first family must be
// installed or generic (an unknown first family falls back differently in each).
Problem fontProblem(std::string_view families, std::string* chosen)
{
    const std::vector<std::string> list = familyList(families);
    if (list.empty())
        return "text in the default font";
    const std::string& first = list.front();
    if (!among(kGenericFamilies, lower(first)) && !FontCatalog::shared().installed(first))
        return "a font that is not installed: " + first;
    *chosen = first;
    return std::nullopt;
}

// Attributes that hold no property value: names, references, data and lists of numbers.
bool readsAsProperty(std::string_view attr)
{
    static const std::set<std::string_view> skipped{"id",     "class",       "href",      "xlink:href", "d",
                                                    "points", "viewbox",     "values",    "keytimes",   "keysplines",
                                                    "kernelmatrix", "tablevalues", "xmlns", "version", "xml:space"};
    return !skipped.count(attr) && attr.substr(0, 5) != "data-" && attr.substr(0, 5) != "aria-" &&
           attr.substr(0, 6) != "xmlns:" && attr.substr(0, 9) != "sodipodi:" && attr.substr(0, 9) != "inkscape:";
}

// ---- the walk --------------------------------------------------------------------------

// Routed elements, by local name.
constexpr std::array kRoutedElements{"foreignObject",    "animate",      "animateMotion", "animateTransform",
                                     "animateColor",     "set",          "discard",       "textPath",
                                     "feDropShadow",     "feImage",      "feConvolveMatrix", "feSpecularLighting",
                                     "feSpotLight",      "feTile",       "feMorphology"};
constexpr std::array kTextElements{"text", "tspan", "tref", "textPath", "a"};

class Walk {
public:
    Walk(const Document& doc, const SheetFindings& sheets) : doc_(doc), sheets_(sheets)
    {
        for (const SheetFont& font : sheets.fonts)
            if (font.everywhere)
                sheetDefault_ = font.families;
    }

    Problem visit(const SVGElement& element, const Context& inherited)
    {
        const std::string_view name = localName(element.name);
        if (among(kRoutedElements, name))
            return "the " + std::string(name) + " element";
        if (Problem p = elementProblem(element, name))
            return p;

        Context own = inherited;
        own.root = false;
        own.inText = inherited.inText || name == "text";
        if (const std::string* transform = element.findAttr("transform"))
            own.stretch *= transformStretch(*transform);
        if (name == "svg" && !inherited.root)
            own.stretch *= viewportStretch(element, element);
        maxStretch_ = std::max(maxStretch_, own.stretch);
        if (name == "use")
            noteUse(element, own.stretch);
        noteGeometry(element, inherited.stretch, own.stretch);
        // The element's own font size first: its lengths in em are measured by it.
        const auto size = [&](std::string_view property, std::string_view value) {
            if (property == "font-size")
                own.sized = inherited.sized || absoluteFontSize(value);
            else if (property == "font") // the shorthand always gives a size
                own.sized = inherited.sized || absoluteFontSize(readFontShorthand(value).size);
        };
        for (const SVGAttribute& attribute : element.attributes) {
            const std::string attr = lower(attribute.name);
            if (attr == "style") {
                for (const auto& [property, value] : declarations(attribute.value))
                    size(property, value);
            } else if (attr == "font-size") {
                size(attr, attribute.value);
            }
        }
        for (const SVGAttribute& attribute : element.attributes) {
            const std::string attr = lower(attribute.name);
            if (attr == "style") {
                for (const auto& [property, value] : declarations(attribute.value)) {
                    if (Problem p = propertyProblem(property, value, true, inherited.root, own.sized, doc_))
                        return p;
                    if (property == "filter")
                        if (Problem p = noteFilter(value, own.stretch))
                            return p;
                    if (property == "font-family")
                        own.family = value;
                    else if (property == "font")
                        own.family = shorthandFamilies(value);
                    own.markers = own.markers || turnsMarkers(property, value, doc_);
                }
                continue;
            }
            if (!readsAsProperty(attr))
                continue;
            if (Problem p = propertyProblem(attr, attribute.value, false, inherited.root, own.sized, doc_))
                return p;
            if (attr == "filter")
                if (Problem p = noteFilter(attribute.value, own.stretch))
                    return p;
            if (attr == "font-family")
                own.family = attribute.value;
            own.markers = own.markers || turnsMarkers(attr, attribute.value, doc_);
        }

        if (own.inText && among(kTextElements, name)) {
            if (Problem p = textPositionProblem(element))
                return p;
        }
        if (Problem p = markerProblem(element, name, own))
            return p;
        for (const SVGNode& child : element.children) {
            if (const SVGElement* e = child.asElement()) {
                if (Problem p = visit(*e, own))
                    return p;
            } else if (own.inText && (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata) &&
                       !trim(child.text).empty()) {
                if (!own.sized && !sheets_.sizedText)
                    return "text with no font size given";
                if (Problem p = glyphProblem(own.family, child.text))
                    return p;
            }
        }
        return std::nullopt;
    }

    // The widest blur drawn, in the root's user units; after the walk.
    double widestBlur() const
    {
        return std::max(blur_, sheets_.blur * maxStretch_) * std::max(1.0, useStretch_);
    }
    // The farthest coordinate, likewise.
    double coordinateReach() const { return reach_ * std::max(1.0, useStretch_); }

private:
    void noteGeometry(const SVGElement& element, double outer, double inner)
    {
        static const std::set<std::string_view> kGeometry{"d",  "points", "x",  "y",  "width", "height", "cx", "cy",
                                                          "r",  "rx",     "ry", "x1", "y1",    "x2",     "y2"};
        for (const SVGAttribute& attribute : element.attributes) {
            if (attribute.name == "transform")
                reach_ = std::max(reach_, numberReach(attribute.value) * outer);
            else if (kGeometry.count(attribute.name))
                reach_ = std::max(reach_, numberReach(attribute.value) * inner);
        }
    }

    Problem noteFilter(std::string_view value, double stretch)
    {
        bool boxUnits = false;
        blur_ = std::max(blur_, filterBlur(value, doc_, boxUnits) * stretch);
        if (boxUnits)
            return "a blur measured in the bounding box";
        return std::nullopt;
    }

    // How much a viewport (a nested svg, or the symbol or svg a use shows) stretches what it
    // holds: its size, as `sized` gives it (100 % of the root when not given), over its view box.
    double viewportStretch(const SVGElement& viewport, const SVGElement& sized) const
    {
        const auto box = viewBoxSize(viewport);
        if (!box)
            return 1;
        const double width = userLength(sized.findAttr("width")).value_or(doc_.userWidth);
        const double height = userLength(sized.findAttr("height")).value_or(doc_.userHeight);
        return std::max({1.0, width / box->first, height / box->second});
    }

    // A use draws its target again under its own transform (and the target's viewport):
    // every blur is taken as drawn under the largest such stretch.
    void noteUse(const SVGElement& use, double stretch)
    {
        const std::string* href = use.findAttr("href");
        if (!href)
            href = use.findAttr("xlink:href");
        const std::string_view target = href ? trim(*href) : std::string_view();
        if (target.size() > 1 && target.front() == '#') {
            if (const auto found = doc_.elements.find(target.substr(1)); found != doc_.elements.end()) {
                const std::string_view kind = localName(found->second->name);
                if (kind == "symbol" || kind == "svg")
                    stretch *= viewportStretch(*found->second, use);
            }
        }
        useStretch_ = std::max(useStretch_, stretch);
    }

    Problem elementProblem(const SVGElement& element, std::string_view name) const
    {
        if (name == "style") {
            if (const std::string* media = element.findAttr("media"); media && !mediaAlwaysApplies(*media))
                return "a style sheet for other media";
            if (!styleTypeApplies(element))
                return "a style sheet of another type than text/css";
            return std::nullopt;
        }
        if (element.hasAttr("pathLength"))
            return "a pathLength (librsvg ignores it)";
        if (name == "symbol" && (element.hasAttr("overflow") || hasDeclaration(element, "overflow") || sheets_.overflow))
            return "a symbol with overflow set (librsvg clips it otherwise)";
        if (name == "mask" && (element.hasAttr("mask") || hasDeclaration(element, "mask")))
            return "a mask masked by another";
        if (name == "feGaussianBlur") {
            if (const std::string* deviation = element.findAttr("stdDeviation"))
                for (const double n : parseNumberList(*deviation))
                    if (n < 0)
                        return "a negative blur";
        }
        if (name == "feTurbulence" && trim(element.attr("stitchTiles").value_or("")) == "stitch")
            return "noise stitched at the tiles' edges";
        if (name == "linearGradient" || name == "radialGradient" || name == "pattern") {
            if (Problem p = templateProblem(element, name))
                return p;
        }
        if (name == "image") {
            const std::string* href = element.findAttr("href");
            if (!href)
                href = element.findAttr("xlink:href");
            if (href && lower(trim(*href).substr(0, 18)) == "data:image/svg+xml")
                return "an image holding SVG";
        }
        if (name == "symbol" && (element.hasAttr("x") || element.hasAttr("y") || element.hasAttr("width") ||
                                 element.hasAttr("height")))
            return "a symbol with its own position or size";
        if (name == "use") {
            const std::string* href = element.findAttr("href");
            if (!href)
                href = element.findAttr("xlink:href");
            if (href && !href->empty() && href->front() == '#') {
                const auto target = doc_.elements.find(std::string_view(*href).substr(1));
                if (target != doc_.elements.end() && localName(target->second->name) == "svg")
                    return "a use of an svg element";
            }
        }
        if (name == "clipPath" && (element.hasAttr("clip-path") || lower(element.attr("style").value_or("")).find("clip-path") != std::string::npos))
            return "a clip path clipped by another";
        if (name == "polyline" || name == "polygon") {
            if (const std::string* points = element.findAttr("points"); points && parseNumberList(*points).size() % 2 != 0)
                return "a point list with an odd number of coordinates";
        }
        if (name.size() > 2 && name.substr(0, 2) == "fe") {
            for (const char* input : {"in", "in2"}) {
                const std::string* value = element.findAttr(input);
                if (value && (trim(*value) == "BackgroundImage" || trim(*value) == "BackgroundAlpha"))
                    return "a filter reading the background";
            }
        }
        return std::nullopt;
    }

    static bool hasDeclaration(const SVGElement& element, std::string_view property)
    {
        const std::string* style = element.findAttr("style");
        if (!style)
            return false;
        const auto list = declarations(*style);
        return std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.first == property; });
    }

    // The canvas reads a style sheet only when its type is text/css as written (or none is
    // given); librsvg reads it whatever the type says.
    static bool styleTypeApplies(const SVGElement& element)
    {
        const std::string* type = element.findAttr("type");
        return !type || trim(*type).empty() || trim(*type) == "text/css";
    }

    // A gradient's or pattern's templates (href to href): a cycle among them, and the
    // gradients whose geometry is empty, which the canvas paints with the last stop's colour
    // and librsvg does not.
    Problem templateProblem(const SVGElement& element, std::string_view name) const
    {
        std::vector<const SVGElement*> chain{&element};
        for (const SVGElement* at = &element;;) {
            const std::string* href = at->findAttr("href");
            if (!href)
                href = at->findAttr("xlink:href");
            const std::string_view target = href ? trim(*href) : std::string_view();
            if (target.size() < 2 || target.front() != '#')
                break;
            const auto found = doc_.elements.find(target.substr(1));
            if (found == doc_.elements.end())
                break;
            const std::string_view kind = localName(found->second->name);
            if (kind != "linearGradient" && kind != "radialGradient" && kind != "pattern")
                break;
            if (std::find(chain.begin(), chain.end(), found->second) != chain.end())
                return "gradient or pattern templates in a cycle";
            chain.push_back(found->second);
            at = found->second;
        }
        // An attribute as the first element of the chain of the given kind that has it.
        const auto attribute = [&](const char* attr, std::string_view kind, const char* fallback) {
            for (const SVGElement* e : chain)
                if (localName(e->name) == kind || (kind.empty() && localName(e->name) != "pattern"))
                    if (const std::string* value = e->findAttr(attr))
                        return std::string(trim(*value));
            return std::string(fallback);
        };
        const bool boundingBox = attribute("gradientUnits", "", "objectBoundingBox") != "userSpaceOnUse";
        if (name == "linearGradient") {
            const auto x1 = length(attribute("x1", "linearGradient", "0%"), boundingBox);
            const auto y1 = length(attribute("y1", "linearGradient", "0%"), boundingBox);
            const auto x2 = length(attribute("x2", "linearGradient", "100%"), boundingBox);
            const auto y2 = length(attribute("y2", "linearGradient", "0%"), boundingBox);
            if (x1 && y1 && x1 == x2 && y1 == y2)
                return "a linear gradient of no length";
        } else if (name == "radialGradient") {
            const auto r = length(attribute("r", "radialGradient", "50%"), boundingBox);
            if (r && r->first <= 0)
                return "a radial gradient of no radius";
        }
        return std::nullopt;
    }

    // A length as its number and unit; a share in a bounding box is a fraction.
    static std::optional<std::pair<double, std::string>> length(std::string_view text, bool boundingBox)
    {
        auto out = numberAndUnit(text);
        if (out && out->second == "%" && boundingBox)
            out = std::make_pair(out->first / 100, std::string());
        return out;
    }

    // Markers turned with the path: the two engines turn them otherwise where a subpath
    // closes and where a new one starts.
    Problem markerProblem(const SVGElement& element, std::string_view name, const Context& own) const
    {
        if (!own.markers)
            return std::nullopt;
        if (name == "polygon")
            return "turned markers on a closed shape";
        if (name != "path")
            return std::nullopt;
        const std::string* d = element.findAttr("d");
        if (!d)
            return std::nullopt;
        const auto moves = std::count_if(d->begin(), d->end(), [](char c) { return c == 'M' || c == 'm'; });
        if (moves > 1 || d->find_first_of("zZ") != std::string::npos)
            return "turned markers on a closed path or on several subpaths";
        return std::nullopt;
    }

    // Per-glyph positions and stretched text, which librsvg leaves out.
    static Problem textPositionProblem(const SVGElement& element)
    {
        for (const char* attr : {"x", "y", "dx", "dy"}) {
            if (const std::string* value = element.findAttr(attr); value && parseNumberList(*value).size() > 1)
                return "text positioned glyph by glyph";
        }
        if (element.hasAttr("rotate"))
            return "rotated glyphs";
        if (element.hasAttr("textLength") || element.hasAttr("lengthAdjust"))
            return "text stretched to a length";
        return std::nullopt;
    }

    Problem glyphProblem(const std::optional<std::string>& family, std::string_view text) const
    {
        std::string families;
        if (family)
            families = *family;
        else if (sheetDefault_)
            families = *sheetDefault_;
        std::string chosen;
        if (Problem p = fontProblem(families, &chosen))
            return p;
        // Every family a style rule may give this text must be one both engines draw alike.
        for (const SheetFont& font : sheets_.fonts) {
            std::string other;
            if (Problem p = fontProblem(font.families, &other))
                return p;
            if (!FontCatalog::shared().covers(other, text))
                return "characters that the font " + other + " cannot draw";
        }
        if (!FontCatalog::shared().covers(chosen, text))
            return "characters that the font " + chosen + " cannot draw";
        return std::nullopt;
    }

    const Document& doc_;
    const SheetFindings& sheets_;
    std::optional<std::string> sheetDefault_;
    double blur_ = 0, maxStretch_ = 1, useStretch_ = 0, reach_ = 0;
};

void collect(const SVGElement& element, Document& doc, std::string& sheets)
{
    if (const std::string* id = element.findAttr("id"))
        doc.elements.emplace(*id, &element);
    if (const std::string* id = element.findAttr("id"); id && localName(element.name) == "filter") {
        double widest = 0;
        for (const SVGNode& child : element.children)
            if (const SVGElement* e = child.asElement(); e && localName(e->name) == "feGaussianBlur")
                for (const double n : parseNumberList(e->attr("stdDeviation").value_or("")))
                    widest = std::max(widest, std::abs(n));
        if (widest > 0) {
            doc.filterBlur.emplace(*id, widest);
            if (trim(element.attr("primitiveUnits").value_or("")) == "objectBoundingBox")
                doc.boxBlurFilters.insert(*id);
        }
    }
    if (const std::string* id = element.findAttr("id");
        id && localName(element.name) == "marker" && lower(trim(element.attr("orient").value_or(""))).rfind("auto", 0) == 0)
        doc.turnedMarkers.insert(*id);
    const bool style = localName(element.name) == "style";
    if (style) {
        const std::string* media = element.findAttr("media");
        // A sheet for other media is routed by the walk; a dark-only one is read by neither.
        if (!media || mediaAlwaysApplies(*media)) {
            for (const SVGNode& child : element.children)
                if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                    sheets += child.text, sheets += '\n';
        }
    }
    for (const SVGNode& child : element.children)
        if (const SVGElement* e = child.asElement())
            collect(*e, doc, sheets);
}

} // namespace

bool RasterRoute::nativeAt(int width, int height) const
{
    if (engine != RasterEngine::native)
        return false;
    // Pixels per user unit; without a user size, as if the drawing were one unit wide.
    const bool sized = userWidth > 0 && userHeight > 0;
    const double scale = sized ? std::max(width / userWidth, height / userHeight) : std::max(width, height);
    if (coordinateReach * scale > kNativeCoordinateLimit)
        return false;
    if (blurDeviation <= 0)
        return true;
    return sized && blurDeviation * scale <= kNativeBlurLimit;
}

RasterRoute chooseRasterEngine(std::string_view svg)
{
    try {
        SVGDocument parsed;
        try {
            parsed = SVGParser().parse(svg);
        } catch (const SVGParseError&) {
            return RasterRoute::web("the text is not read as a well-formed SVG document");
        }
        if (!parsed.root || localName(parsed.root->name) != "svg")
            return RasterRoute::web("the root is not an svg element");
        // Both engines apply them; the reading above holds only what start tags write.
        if (parsed.doctype && doctypeDeclaresAttributes(*parsed.doctype))
            return RasterRoute::web("attribute defaults declared in the doctype");
        const DisplayBudget budget = measureDisplayBudget(svg);
        if (!budget.fits())
            return RasterRoute::web("the canvas refuses it as too large to display");
        if (budget.useCycle)
            return RasterRoute::web("a use that leads back to itself");

        Document doc;
        doc.root = parsed.root.get();
        if (const auto box = viewBoxSize(*parsed.root)) {
            doc.userWidth = box->first;
            doc.userHeight = box->second;
        } else {
            doc.userWidth = userLength(parsed.root->findAttr("width")).value_or(0);
            doc.userHeight = userLength(parsed.root->findAttr("height")).value_or(0);
        }
        std::string sheetText;
        collect(*parsed.root, doc, sheetText);
        SheetFindings sheets;
        scanRules(sheetText, doc, sheets);
        if (sheets.problem)
            return RasterRoute::web(*sheets.problem);
        Walk walk(doc, sheets);
        if (Problem p = walk.visit(*parsed.root, Context{std::nullopt, false, true, sheets.sizedEverywhere, sheets.markers}))
            return RasterRoute::web(*p);
        RasterRoute route = RasterRoute::native();
        route.blurDeviation = walk.widestBlur();
        route.coordinateReach = walk.coordinateReach();
        route.userWidth = doc.userWidth;
        route.userHeight = doc.userHeight;
        return route;
    } catch (const std::exception& error) {
        return RasterRoute::web(std::string("the document could not be judged: ") + error.what());
    }
}

} // namespace norv
