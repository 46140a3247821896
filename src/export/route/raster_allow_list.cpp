/*
 * Decides piece by piece whether an SVG document stays within a fixed subset: its elements,
 * attributes, properties with their values, selectors and at-rules. Constant tables say what is
 * admitted where, and each table row names a value form that a switch sends to a small parser. An
 * empty Refusal admits, while a filled one carries the reason in words. What is admitted is noted
 * by name through AdmittedEntries, and a call that refuses in the end may already have noted some
 * names. Apart from two lookup tables built on first use and then only read, nothing is kept
 * between calls.
 */
#include "export/route/raster_allow_list.h"

#include "export/route/raster_leftovers.h"

#include "export/route/raster_css.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace norv {

namespace {

// Whether a space-separated list holds a word.
bool listed(std::string_view list, std::string_view word)
{
    // Whole words are compared, with case, so "round" is not found in "ground" and "Round" is not
    // found in "round". The last word has no space after it: find gives npos there, which min
    // turns into the list's length. A value that itself holds a space matches no entry, since each
    // piece compared ends at a space.
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t end = std::min(list.find(' ', i), list.size());
        if (list.substr(i, end - i) == word)
            return true;
        i = end + 1;
    }
    return false;
}

// Cuts a table's list into its words, skipping empty ones. The results are views into the list, so
// the list has to outlive them; the callers here pass string literals, and the lookup tables and
// allowListRows rely on that.
std::vector<std::string_view> words(std::string_view list)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t end = std::min(list.find(' ', i), list.size());
        if (end > i)
            out.push_back(list.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

// Shows a piece of the document in a reason, held to its first 60 bytes so that long path data or
// a long list does not fill the message. A text of exactly 60 bytes is shown whole, and one of 61
// gets the ellipsis.
std::string quoted(std::string_view text)
{
    return "\"" + std::string(text.substr(0, 60)) + (text.size() > 60 ? "…" : "") + "\"";
}

// ---- numbers, lengths, colours ------------------------------------------------------------

constexpr std::string_view kExponentEntry = "number written with an exponent";
// This name and the one above it are written out again as literals in allowListEntries; a change
// of wording has to be made in both places, or the entry noted and the entry listed no longer
// match.
constexpr std::string_view kPlusEntry = "number written with a leading +";

// A number as both engines read it in an attribute or a declaration: an optional sign,
// digits with an optional fraction (at least one digit after a point) and an optional
// exponent. "10." and ".e2" are read differently and are not admitted.
std::optional<double> admittedNumber(std::string_view text, const AdmittedEntries& entries)
{
    // The result says whether the number is admitted; the notes about its spelling are only made
    // once it has been read, so a text that is no number leaves no entry behind.
    const std::optional<double> n = cssNumber(text);
    if (!n)
        return std::nullopt;
    // The whole text has already been read as one number here, so an e can only be that of an
    // exponent. Callers cut off a unit first: "2em" arrives as "2" and is not mistaken for a
    // number with an exponent.
    if (text.find_first_of("eE") != std::string_view::npos)
        entries.use(kExponentEntry);
    if (text.front() == '+')
        entries.use(kPlusEntry);
    return n;
}

// Units both engines measure alike, once a font size is known for em (the router checks that).
constexpr std::array<std::string_view, 8> kUnits{"px", "pt", "pc", "in", "cm", "mm", "%", "em"};

// Also used by allowListEntries, so the name noted for a unit and the name listed for it are the
// same text.
std::string unitEntry(std::string_view unit)
{
    return "length unit " + std::string(unit);
}

// The CSS colour names (Color Level 4 without the system colours), sorted.
constexpr std::array<std::string_view, 148> kColorNames{
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black", "blanchedalmond",
    "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse", "chocolate", "coral", "cornflowerblue",
    "cornsilk", "crimson", "cyan", "darkblue", "darkcyan", "darkgoldenrod", "darkgray", "darkgreen", "darkgrey",
    "darkkhaki", "darkmagenta", "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon",
    "darkseagreen", "darkslateblue", "darkslategray", "darkslategrey", "darkturquoise", "darkviolet", "deeppink",
    "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick", "floralwhite", "forestgreen", "fuchsia",
    "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "green", "greenyellow", "grey", "honeydew", "hotpink",
    "indianred", "indigo", "ivory", "khaki", "lavender", "lavenderblush", "lawngreen", "lemonchiffon", "lightblue",
    "lightcoral", "lightcyan", "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink",
    "lightsalmon", "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue",
    "lightyellow", "lime", "limegreen", "linen", "magenta", "maroon", "mediumaquamarine", "mediumblue",
    "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise",
    "mediumvioletred", "midnightblue", "mintcream", "mistyrose", "moccasin", "navajowhite", "navy", "oldlace",
    "olive", "olivedrab", "orange", "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise",
    "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple", "rebeccapurple",
    "red", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell", "sienna",
    "silver", "skyblue", "slateblue", "slategray", "slategrey", "snow", "springgreen", "steelblue", "tan", "teal",
    "thistle", "tomato", "turquoise", "violet", "wheat", "white", "whitesmoke", "yellow", "yellowgreen"};

bool hexDigits(std::string_view text)
{
    // The cast matters: isxdigit takes an unsigned char value, and a byte above 0x7F would be
    // negative where char is signed. An empty text passes, so the caller has to check the number
    // of digits as well.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The comma-separated arguments of rgb()/rgba()/hsl()/hsla(), each a number or percentage
// as `pattern` says ('n' a whole number in 0…255, 'p' a percentage in 0…100, 'h' a hue (any
// number, turning round), 'a' an alpha number in 0…1).
bool colorArguments(std::string_view inside, std::string_view pattern)
{
    // Only commas separate arguments here, so the form with spaces, "rgb(1 2 3)", comes out as one
    // part against a pattern of three and is refused by the count.
    const std::vector<std::string_view> parts = splitOutside(inside, ',');
    if (parts.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = cssTrim(parts[i]);
        // The percent sign is taken off before the number is read, and remembered, because each
        // pattern letter either demands it or forbids it.
        const bool percent = !part.empty() && part.back() == '%';
        const std::optional<double> n = cssNumber(percent ? part.substr(0, part.size() - 1) : part);
        if (!n)
            return false;
        const char want = pattern[i];
        // An alpha of "50%" is refused here, and so is a hue with a percent sign; only 'p' takes
        // percentages.
        if ((want == 'n' || want == 'a' || want == 'h') && percent)
            return false;
        if (want == 'p' && !percent)
            return false;
        // A hue turns round the circle, so no range applies to it and the checks below are
        // skipped. It still had to read as a bare number above.
        if (want == 'h')
            continue;
        if (want == 'a' && (*n < 0 || *n > 1))
            return false;
        // Components outside their range are clamped by one engine and refused by the other.
        if (want != 'a' && (*n < 0 || *n > (percent ? 100 : 255)))
            return false;
        // librsvg rounds fractional components where the web engine keeps them.
        if (want == 'n' && *n != std::floor(*n))
            return false;
    }
    return true;
}

// A colour as both engines read it; nothing for any other form. currentColor is a colour
// here (its own entry).
Refusal admitColor(std::string_view text, const AdmittedEntries& entries)
{
    // A colour has to be exactly one token, so "red blue" is refused here whatever its words are,
    // and so is a text that cannot be cut into tokens.
    const std::optional<std::vector<CSSToken>> tokens = cssTokens(text);
    if (!tokens || tokens->size() != 1)
        return "the colour " + quoted(text);
    const CSSToken& t = tokens->front();
    if (t.kind == CSSToken::Kind::hash) {
        // The token's text starts with the # itself, which is skipped so that the count below is
        // that of the digits alone: "#fff" has three.
        const std::string_view digits = t.text.substr(1);
        if (!hexDigits(digits))
            return "the colour " + quoted(text);
        switch (digits.size()) {
        case 3: entries.use("colour #rgb"); return std::nullopt;
        case 6: entries.use("colour #rrggbb"); return std::nullopt;
        case 4: entries.use("colour #rgba"); return std::nullopt;
        case 8: entries.use("colour #rrggbbaa"); return std::nullopt;
        default: return "the colour " + quoted(text);
        }
    }
    if (t.kind == CSSToken::Kind::ident) {
        // Names are compared in lower case, but the token keeps the spelling of the document, so
        // the check further down can note "Red" apart from "red".
        const std::string name = asciiLowered(t.name);
        if (name == "currentcolor") {
            entries.use("colour currentColor");
            return std::nullopt;
        }
        if (name == "transparent") {
            entries.use("colour transparent");
            return std::nullopt;
        }
        // A binary search needs the table in sorted order: a name added out of place may not be
        // found. The array's count has to be raised with it as well. Too small a count does not
        // compile, and too large a one leaves empty names at the end, which breaks the order.
        if (std::binary_search(kColorNames.begin(), kColorNames.end(), std::string_view(name))) {
            entries.use(name == t.name ? "colour name" : "colour name not in lower case");
            return std::nullopt;
        }
        return "the colour " + quoted(text);
    }
    if (t.kind == CSSToken::Kind::function) {
        const std::string name(t.name);
        // The two patterns are tried on the whole argument list, so numbers and percentages cannot
        // be mixed. "255, 0, 51" fits "nnn" and "100%, 0%, 20%" fits "ppp", but "255, 0%, 0" fails
        // the first pattern at its second argument and the other at its first.
        if (name == "rgb" && (colorArguments(t.inside, "nnn") || colorArguments(t.inside, "ppp"))) {
            entries.use("colour rgb()");
            return std::nullopt;
        }
        if (name == "rgba" && (colorArguments(t.inside, "nnna") || colorArguments(t.inside, "pppa"))) {
            entries.use("colour rgba()");
            return std::nullopt;
        }
        if (name == "hsl" && colorArguments(t.inside, "hpp")) {
            entries.use("colour hsl()");
            return std::nullopt;
        }
        if (name == "hsla" && colorArguments(t.inside, "hppa")) {
            entries.use("colour hsla()");
            return std::nullopt;
        }
    }
    // Also the end for a colour function whose arguments fit none of its patterns, since the
    // branches above only return when they admit.
    return "the colour " + quoted(text);
}

// url(#id), as written in a property: the reference both engines resolve alike.
bool isLocalURL(const CSSToken& t)
{
    if (t.kind != CSSToken::Kind::function || t.name != "url")
        return false;
    // One matching pair of quotes is taken off, so url("#a") and url(#a) are judged alike. The
    // size check keeps a lone quote from counting as both its opening and its closing one.
    std::string_view inside = cssTrim(t.inside);
    if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') && inside.back() == inside.front())
        inside = inside.substr(1, inside.size() - 2);
    // At least one character has to follow the #. Anything that does not start with # points
    // outside the document, and a backslash is refused because an escaped id would have to be
    // decoded before it could be compared.
    return inside.size() > 1 && inside.front() == '#' &&
           inside.find_first_of(" \t\n\r\"'()\\") == std::string_view::npos;
}

// ---- the properties -------------------------------------------------------------------

enum class Form : unsigned char {
    keywords,        // one of the rule's keywords
    paint,           // none | <colour> | url(#id) [none | <colour>]
    color,           // <colour>
    number,          // any number (opacities are clamped alike)
    lengthPct,       // a length or percentage
    nonNegLengthPct, // the same, not negative
    miterLimit,      // a number of at least 1
    dashArray,       // none | lengths or percentages, none of them 0 nor negative
    reference,       // none | url(#id)
    filter,          // none | url(#id) | the admitted filter functions
    fontFamily,      // a family list
    fontSize,        // a length or percentage, medium, smaller or larger
    fontWeight,      // normal | bold | bolder | lighter | 100 … 900
    font,            // the shorthand
    enableBackground, // accumulate | new [x y w h]
    paintOrder,      // normal | fill, stroke and markers in some order
    lineHeight,      // normal | a number, length or percentage (no effect on SVG text)
    anything,        // a vendor property both ignore
};

// One row for each property name: findProperty keeps the first row of a name, and a second one
// would have no effect on what is admitted. The element list is checked before the value, so a
// property outside its elements is refused even with a harmless value such as none.
struct PropertyRule {
    std::string_view name;
    Form form;
    std::string_view keywords; // admitted keywords, for every form
    bool attribute;            // admitted as a presentation attribute
    bool css;                  // admitted in CSS
    std::string_view on = {};  // the elements it is admitted on (empty: any)
    bool unitlessInCSS = false; // a length may be a bare number in CSS too
};

// The elements that are drawn or group what is drawn: where opacity, clip paths, masks,
// filters and blending apply alike.
constexpr std::string_view kDrawn = "svg g a switch use path rect circle ellipse line polyline polygon image text";
// The same but a nested svg, whose clip, mask or filter librsvg applies to another region.
constexpr std::string_view kDrawnInPlace = "g a switch use path rect circle ellipse line polyline polygon image text";

// Keywords are matched by admitValue before the form is looked at, which is why "none" on
// clip-path or "normal" on letter-spacing needs no case of its own. The paint rows leave their
// keywords empty on purpose of the flow: "none" then reaches the paint case, which notes it as an
// entry of its own.
constexpr std::array kProperties{
    PropertyRule{"fill", Form::paint, "", true, true},
    PropertyRule{"stroke", Form::paint, "", true, true},
    PropertyRule{"fill-opacity", Form::number, "", true, true},
    PropertyRule{"stroke-opacity", Form::number, "", true, true},
    PropertyRule{"opacity", Form::number, "", true, true, kDrawn},
    PropertyRule{"fill-rule", Form::keywords, "nonzero evenodd", true, true},
    PropertyRule{"clip-rule", Form::keywords, "nonzero evenodd", true, true},
    PropertyRule{"stroke-width", Form::nonNegLengthPct, "", true, true, {}, true},
    PropertyRule{"stroke-linecap", Form::keywords, "butt round square", true, true},
    PropertyRule{"stroke-linejoin", Form::keywords, "miter round bevel", true, true},
    PropertyRule{"stroke-miterlimit", Form::miterLimit, "", true, true},
    PropertyRule{"stroke-dasharray", Form::dashArray, "none", true, true, {}, true},
    PropertyRule{"stroke-dashoffset", Form::lengthPct, "", true, true, {}, true},
    PropertyRule{"color", Form::color, "", true, true},
    PropertyRule{"display", Form::keywords, "inline block none", true, true},
    PropertyRule{"visibility", Form::keywords, "visible hidden collapse", true, true},
    PropertyRule{"overflow", Form::keywords, "visible hidden", true, true,
                 "svg g a switch use path rect circle ellipse line polyline polygon image text marker"},
    PropertyRule{"clip-path", Form::reference, "none", true, true, kDrawnInPlace},
    PropertyRule{"mask", Form::reference, "none", true, true, kDrawnInPlace},
    PropertyRule{"filter", Form::filter, "none", true, true, kDrawnInPlace},
    PropertyRule{"marker-start", Form::reference, "none", true, true},
    PropertyRule{"marker-mid", Form::reference, "none", true, true},
    PropertyRule{"marker-end", Form::reference, "none", true, true},
    PropertyRule{"marker", Form::reference, "none", false, true},
    PropertyRule{"mix-blend-mode", Form::keywords,
                 "normal multiply screen overlay darken lighten color-dodge color-burn hard-light soft-light "
                 "difference exclusion hue saturation color luminosity",
                 false, true, kDrawn},
    PropertyRule{"isolation", Form::keywords, "auto isolate", false, true, kDrawn},
    PropertyRule{"paint-order", Form::paintOrder, "normal", true, true},
    PropertyRule{"shape-rendering", Form::keywords, "auto optimizeSpeed crispEdges geometricPrecision", true, true},
    PropertyRule{"text-rendering", Form::keywords, "auto optimizeSpeed optimizeLegibility geometricPrecision", true,
                 true},
    PropertyRule{"color-rendering", Form::keywords, "auto optimizeSpeed optimizeQuality", true, true},
    PropertyRule{"image-rendering", Form::keywords, "auto optimizeQuality optimizeSpeed", true, true},
    PropertyRule{"color-interpolation", Form::keywords, "auto sRGB", true, true},
    PropertyRule{"color-interpolation-filters", Form::keywords, "auto sRGB linearRGB", true, true},
    PropertyRule{"stop-color", Form::color, "", true, true},
    PropertyRule{"stop-opacity", Form::number, "", true, true},
    PropertyRule{"flood-color", Form::color, "", true, true},
    PropertyRule{"flood-opacity", Form::number, "", true, true},
    // The web engine lights in another colour space than librsvg unless the light is white.
    PropertyRule{"lighting-color", Form::keywords, "white #fff #ffffff #FFF #FFFFFF", true, true},
    PropertyRule{"mask-type", Form::keywords, "luminance alpha", true, true, "mask"},
    PropertyRule{"vector-effect", Form::keywords, "none", true, true},
    PropertyRule{"enable-background", Form::enableBackground, "accumulate", true, true},
    PropertyRule{"pointer-events", Form::keywords,
                 "auto none visiblePainted visibleFill visibleStroke visible painted fill stroke all bounding-box",
                 true, true},
    PropertyRule{"cursor", Form::keywords, "auto default pointer", true, true},
    // Text.
    PropertyRule{"font-family", Form::fontFamily, "", true, true},
    PropertyRule{"font-size", Form::fontSize, "", true, true},
    PropertyRule{"font-weight", Form::fontWeight, "", true, true},
    PropertyRule{"font-style", Form::keywords, "normal italic oblique", true, true},
    PropertyRule{"font-stretch", Form::keywords,
                 "normal ultra-condensed extra-condensed condensed semi-condensed semi-expanded expanded "
                 "extra-expanded ultra-expanded",
                 true, true},
    PropertyRule{"font", Form::font, "", false, true},
    PropertyRule{"text-anchor", Form::keywords, "start middle end", true, true},
    PropertyRule{"letter-spacing", Form::lengthPct, "normal", true, true},
    PropertyRule{"direction", Form::keywords, "ltr", true, true},
    PropertyRule{"writing-mode", Form::keywords, "lr-tb lr horizontal-tb", true, true},
    PropertyRule{"unicode-bidi", Form::keywords, "normal", true, true},
    // Properties whose only admitted value is the one that changes nothing (design tools
    // write them out in full).
    PropertyRule{"word-spacing", Form::keywords, "normal 0 0px", true, true},
    PropertyRule{"font-variant", Form::keywords, "normal", true, true},
    PropertyRule{"font-variant-ligatures", Form::keywords, "normal", false, true},
    PropertyRule{"font-variant-caps", Form::keywords, "normal", false, true},
    PropertyRule{"font-variant-numeric", Form::keywords, "normal", false, true},
    PropertyRule{"font-variant-east-asian", Form::keywords, "normal", false, true},
    PropertyRule{"font-variant-position", Form::keywords, "normal", false, true},
    PropertyRule{"font-variant-alternates", Form::keywords, "normal", false, true},
    PropertyRule{"font-feature-settings", Form::keywords, "normal", false, true},
    PropertyRule{"font-variation-settings", Form::keywords, "normal", false, true},
    PropertyRule{"font-kerning", Form::keywords, "auto normal", false, true},
    PropertyRule{"text-decoration", Form::keywords, "none", true, true},
    PropertyRule{"text-decoration-line", Form::keywords, "none", false, true},
    PropertyRule{"text-decoration-style", Form::keywords, "solid", false, true},
    PropertyRule{"text-decoration-color", Form::color, "", false, true},
    PropertyRule{"text-transform", Form::keywords, "none", false, true},
    PropertyRule{"text-indent", Form::keywords, "0 0px", false, true},
    PropertyRule{"text-align", Form::keywords, "start center end left right justify", false, true},
    PropertyRule{"text-orientation", Form::keywords, "mixed", false, true},
    PropertyRule{"dominant-baseline", Form::keywords, "auto", true, true},
    PropertyRule{"alignment-baseline", Form::keywords, "auto baseline", true, true},
    PropertyRule{"baseline-shift", Form::keywords, "baseline 0", true, true},
    PropertyRule{"white-space", Form::keywords, "normal nowrap", false, true},
    PropertyRule{"line-height", Form::lineHeight, "normal", false, true},
    PropertyRule{"solid-color", Form::color, "", false, true},
    PropertyRule{"solid-opacity", Form::number, "", false, true},
    PropertyRule{"shape-padding", Form::keywords, "0", false, true},
    PropertyRule{"shape-margin", Form::keywords, "0", false, true},
    PropertyRule{"inline-size", Form::keywords, "0", false, true},
    PropertyRule{"-inkscape-font-specification", Form::anything, "", false, true},
    PropertyRule{"-inkscape-stroke", Form::keywords, "none", false, true},
};

// Finds a property's row by its exact name, with case, or gives nullptr when there is none. The
// pointer leads into the constant table and stays valid for the whole run.
const PropertyRule* findProperty(std::string_view name)
{
    // The router asks for every attribute of every element: a table, made once.
    static const std::unordered_map<std::string_view, const PropertyRule*> byName = [] {
        // The keys are views of the names in kProperties, which are string literals, so nothing is
        // copied and nothing can dangle.
        std::unordered_map<std::string_view, const PropertyRule*> map;
        for (const PropertyRule& rule : kProperties)
            map.emplace(rule.name, &rule);
        return map;
    }();
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

// Tells an attribute from a CSS declaration of the same property, since a property can be admitted
// one way and not the other. allowListEntries uses the same wording.
std::string propertyEntry(const PropertyRule& rule, Written where)
{
    return std::string(where == Written::css ? "CSS property " : "presentation attribute ") + std::string(rule.name);
}

// A length or percentage: attributes take a bare number as user units; CSS takes one only
// for the properties that allow it, and 0.
Refusal admitLengthValue(std::string_view value, Written where, bool unitless, bool nonNegative,
                         const AdmittedEntries& entries)
{
    // readLength accepts only the units of kUnits, so "2rem" ends here as an unreadable length
    // rather than as an unknown unit.
    const std::optional<Length> length = readLength(value);
    if (!length)
        return "the length " + quoted(value);
    // Worked through: stroke-width: 2 passes in CSS because its row sets unitlessInCSS,
    // letter-spacing: 2 is refused there, letter-spacing="2" passes as an attribute, and 0 passes
    // everywhere.
    if (length->unit.empty() && where == Written::css && !unitless && length->number != 0)
        return "a CSS length without a unit " + quoted(value);
    if (nonNegative && length->number < 0)
        return "the negative length " + quoted(value);
    if (!length->unit.empty())
        entries.useMade([&] { return unitEntry(length->unit); });
    // The length is already accepted at this point. The number is read a second time only so that
    // an exponent or a leading + is noted, and the result is dropped. Trimming comes before the
    // unit's length is cut off, so " +2px " gives "+2".
    const std::size_t number = value.find_first_of("0123456789.");
    if (number != std::string_view::npos)
        admittedNumber(cssTrim(value).substr(0, cssTrim(value).size() - length->unit.size()), entries);
    return std::nullopt;
}

// CSS filter functions drawn alike; the web engine computes the colour-matrix ones
// (grayscale(), saturate(), sepia(), hue-rotate(), contrast(), invert()) in another colour
// space than librsvg.
Refusal admitFilterFunctions(const std::vector<CSSToken>& tokens, const AdmittedEntries& entries)
{
    // A list of functions is admitted only if each one is: the first that is not refuses the whole
    // value. "none" does not arrive here, as the filter row's keywords take it earlier.
    for (const CSSToken& t : tokens) {
        if (t.kind != CSSToken::Kind::function)
            return "the filter value " + quoted(t.text);
        const std::string name(t.name);
        const std::string_view inside = cssTrim(t.inside);
        // The amount of opacity() or brightness(): 1 when the parentheses are empty, a percentage
        // divided by 100, and nothing when negative or unreadable. "150%" becomes 1.5, which
        // brightness() takes and opacity() refuses below, as it is above 1.
        const auto amount = [&]() -> std::optional<double> {
            if (inside.empty())
                return 1.0;
            const bool percent = inside.back() == '%';
            const std::optional<double> n = cssNumber(percent ? inside.substr(0, inside.size() - 1) : inside);
            if (!n || *n < 0)
                return std::nullopt;
            return percent ? *n / 100 : *n;
        };
        if (name == "blur") {
            // The radius has to be in px; only a radius of 0 may go without it. "blur(2pt)" is
            // refused although pt is an admitted unit for lengths elsewhere.
            const std::optional<Length> radius = readLength(inside);
            if (!radius || radius->number < 0 || (radius->unit != "px" && radius->number != 0))
                return "the filter function " + quoted(t.text);
            entries.use("filter function blur()");
        } else if (name == "opacity" || name == "brightness") {
            const std::optional<double> a = amount();
            if (!a || (name == "opacity" && *a > 1))
                return "the filter function " + quoted(t.text);
            entries.useMade([&] { return "filter function " + name + "()"; });
        } else if (name == "drop-shadow") {
            // Two offsets, then an optional blur and an optional colour, hence two to four parts.
            const std::optional<std::vector<CSSToken>> parts = cssTokens(inside);
            if (!parts || parts->size() < 2 || parts->size() > 4)
                return "the filter function " + quoted(t.text);
            std::size_t lengths = 0;
            // Every part has to be a length in px or a bare 0, except that the last may be a
            // colour. The address comparison tells the last part from an equal one earlier, so
            // "red 1px 1px" is refused at its first part.
            for (const CSSToken& p : *parts) {
                if ((p.kind == CSSToken::Kind::dimension && p.unit == "px") ||
                    (p.kind == CSSToken::Kind::number && p.number == 0)) {
                    // With two lengths already counted this is the third, the blur radius, which
                    // cannot be negative. The offsets may be: "-2px 2px 1px" passes and "2px 2px
                    // -1px" does not.
                    if (lengths == 2 && p.number < 0)
                        return "the filter function " + quoted(t.text);
                    ++lengths;
                } else if (&p != &parts->back() || admitColor(p.text, entries)) {
                    return "the filter function " + quoted(t.text);
                }
            }
            // The count of parts alone is not enough: "1px red" has two parts but one length, and
            // "1px 1px 1px 1px" has four parts that are all lengths. Both are refused here.
            if (lengths < 2 || lengths > 3)
                return "the filter function " + quoted(t.text);
            entries.use("filter function drop-shadow()");
        } else {
            return "the filter function " + name + "() (another colour space, or not known to draw alike)";
        }
    }
    return std::nullopt;
}

// Judges a trimmed value against one row. admitProperty has dealt with inherit, the other CSS-wide
// keywords, unknown functions and the element before it calls this, so none of the cases below
// look at them.
Refusal admitValue(const PropertyRule& rule, std::string_view value, Written where, const AdmittedEntries& entries)
{
    const auto refuse = [&] { return Refusal("the value " + quoted(value) + " of " + std::string(rule.name)); };
    // An exact match with the row's keywords admits at once and notes nothing here; the caller
    // notes the property itself afterwards.
    if (listed(rule.keywords, value))
        return std::nullopt;
    switch (rule.form) {
    // The keywords were tried above, so a value that gets this far is not one of them.
    case Form::keywords:
        return refuse();
    case Form::anything:
        return std::nullopt;
    case Form::color:
        return admitColor(value, entries);
    case Form::number: {
        // Only the form is checked, not a range: an opacity of 2 is admitted.
        if (!admittedNumber(value, entries))
            return refuse();
        return std::nullopt;
    }
    case Form::miterLimit: {
        const std::optional<double> n = admittedNumber(value, entries);
        // The test for a missing number has to come first, as the comparison reads through the
        // optional.
        if (!n || *n < 1)
            return refuse();
        return std::nullopt;
    }
    case Form::lengthPct:
        return admitLengthValue(value, where, rule.unitlessInCSS, false, entries);
    case Form::nonNegLengthPct:
        return admitLengthValue(value, where, rule.unitlessInCSS, true, entries);
    case Form::lineHeight:
        // The bare number is tried first because admitLengthValue would refuse it in CSS for lack
        // of a unit. "1.5" is admitted here, and "1.5em" goes on to the length check.
        if (admittedNumber(value, entries))
            return std::nullopt;
        return admitLengthValue(value, where, false, true, entries);
    case Form::dashArray: {
        // "none" has been taken by the row's keywords, so what is left has to be a list with at
        // least one length.
        const std::string_view trimmed = cssTrim(value);
        if (trimmed.empty())
            return refuse();
        // Commas and white space between lengths; a dash of 0 draws one dot more in
        // librsvg.
        std::string spaced(trimmed);
        // Turning commas into spaces leaves one separator to split at. "4, 2" becomes "4  2" with
        // two spaces; the empty piece between them is skipped below and two lengths are counted.
        std::replace(spaced.begin(), spaced.end(), ',', ' ');
        // Only zeros: both engines stroke solid.
        std::size_t count = 0, zeros = 0;
        // Zeros are counted apart from all lengths because only the whole list tells what they
        // mean. "0 0" gives two of two and is admitted with its own entry, while "4 0" gives one
        // of two and is refused.
        for (std::string_view item : splitOutside(spaced, ' ')) {
            item = cssTrim(item);
            if (item.empty())
                continue;
            if (Refusal r = admitLengthValue(item, where, rule.unitlessInCSS, true, entries))
                return r;
            // The optional can be read without a test because admitLengthValue has just read the
            // same item with the same function and succeeded.
            zeros += readLength(item)->number == 0 ? 1 : 0;
            ++count;
        }
        if (count == 0)
            return refuse();
        if (zeros == count)
            entries.use(kZeroDashes);
        else if (zeros > 0)
            return "a stroke dash of length 0";
        // Looks at the text as it was written: the copy that was split has no commas left.
        if (trimmed.find(',') != std::string_view::npos)
            entries.use("dash array separated by commas");
        return std::nullopt;
    }
    case Form::reference: {
        // Exactly one token, so a reference followed by anything else is refused; only a paint may
        // carry a fallback after its reference.
        const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
        if (!tokens || tokens->size() != 1 || !isLocalURL(tokens->front()))
            return refuse();
        entries.use("reference url(#id)");
        return std::nullopt;
    }
    case Form::paint: {
        const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
        if (!tokens || tokens->empty())
            return refuse();
        // A reference has to come first. Whatever follows it is a fallback, which is noted in
        // addition to the reference, so such a paint leaves both entries.
        if (isLocalURL(tokens->front())) {
            entries.use("paint url(#id)");
            if (tokens->size() == 1)
                return std::nullopt;
            if (tokens->size() != 2)
                return refuse();
            entries.use("paint url(#id) with a fallback");
            // The fallback is none or a colour and is judged by its own text. "url(#a) red" passes
            // the text "red" on to admitColor, while a second url() is refused there as no colour.
            const CSSToken& fallback = (*tokens)[1];
            if (fallback.kind == CSSToken::Kind::ident && fallback.name == "none")
                return std::nullopt;
            return admitColor(fallback.text, entries);
        }
        if (tokens->size() == 1 && tokens->front().kind == CSSToken::Kind::ident && tokens->front().name == "none") {
            entries.use("paint none");
            return std::nullopt;
        }
        // The whole value is passed on, not the first token, so that admitColor refuses anything
        // with more than one.
        return admitColor(value, entries);
    }
    case Form::filter: {
        const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
        if (!tokens || tokens->empty())
            return refuse();
        // A reference stands alone: "url(#a) blur(2px)" is refused, as is a list that starts with
        // a function and has a url() later, which the function check does not know.
        if (isLocalURL(tokens->front())) {
            if (tokens->size() != 1)
                return "a list of filters with a reference";
            entries.use("reference url(#id)");
            return std::nullopt;
        }
        // Filter functions are admitted only in CSS. The filter attribute takes none or a
        // reference and nothing else.
        if (where != Written::css)
            return refuse();
        return admitFilterFunctions(*tokens, entries);
    }
    case Form::fontFamily: {
        // Only the shape of the list is checked: no empty family, and a family that opens with a
        // quote has to close with the same one. The size test catches a lone quote, which would
        // otherwise be its own closing quote.
        for (std::string_view family : splitOutside(value, ',')) {
            family = cssTrim(family);
            if (family.empty())
                return refuse();
            if ((family.front() == '"' || family.front() == '\'') &&
                (family.size() < 2 || family.back() != family.front()))
                return refuse();
        }
        return std::nullopt; // which fonts are drawn alike is the router's check
    }
    case Form::fontSize: {
        if (value == "medium" || value == "smaller" || value == "larger")
            return std::nullopt;
        // Here the way of writing decides again: font-size="12" passes as an attribute, while
        // font-size: 12 in CSS needs a unit.
        return admitLengthValue(value, where, false, true, entries);
    }
    case Form::fontWeight: {
        if (value == "normal" || value == "bold" || value == "bolder" || value == "lighter")
            return std::nullopt;
        // Only whole hundreds from 100 to 900 are admitted: 400 leaves no remainder, while 450
        // leaves 50 and is refused, as is 1000 by the range.
        const std::optional<double> n = cssNumber(value);
        if (!n || *n < 100 || *n > 900 || std::fmod(*n, 100) != 0)
            return refuse();
        return std::nullopt;
    }
    case Form::font: {
        // [style] [variant] [weight] [stretch] size[/line-height] family: the router reads
        // the size and families; each other word must be one of the longhands' own values.
        std::size_t i = 0;
        // Goes word by word until one is not a style, weight or stretch word; that one has to be
        // the size, and the rest is the family list. In "italic bold 12px Arial" two words are
        // passed over, "12px" is the size and "Arial" the family.
        while (i < value.size()) {
            while (i < value.size() && cssSpace(value[i]))
                ++i;
            const std::size_t start = i;
            while (i < value.size() && !cssSpace(value[i]))
                ++i;
            const std::string_view piece = value.substr(start, i - start);
            if (piece.empty())
                break;
            // The weights have to be matched before a size is tried: "400" would read as a length
            // without a unit and refuse the whole shorthand.
            if (listed("normal italic oblique bold bolder lighter 100 200 300 400 500 600 700 800 900 condensed "
                       "expanded semi-condensed semi-expanded",
                       piece))
                continue;
            // The word is cut at a slash so that the size in front of it can be read and judged on
            // its own.
            const std::string_view size = piece.substr(0, piece.find('/'));
            if (!readLength(size))
                return refuse();
            if (Refusal r = admitLengthValue(size, Written::css, false, true, entries))
                return r;
            // A line height attached to the size, as in "12px/1.5", refuses the value even though
            // its size was fine.
            if (piece.find('/') != std::string_view::npos)
                return refuse();
            // Everything after the size word. A shorthand without a family is refused, as CSS
            // requires one.
            const std::string_view families = cssTrim(value.substr(i));
            if (families.empty())
                return refuse();
            entries.use("CSS font shorthand");
            return std::nullopt;
        }
        // The words ran out before a size was found, as in "bold" alone.
        return refuse();
    }
    case Form::enableBackground: {
        const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
        if (!tokens || tokens->empty() || tokens->front().kind != CSSToken::Kind::ident || tokens->front().name != "new")
            return refuse();
        // Either new by itself or new with four numbers, so one token or five: "new 0 0 100 100"
        // passes, and "new 0 0" is refused by the count below.
        for (std::size_t k = 1; k < tokens->size(); ++k)
            if ((*tokens)[k].kind != CSSToken::Kind::number)
                return refuse();
        if (tokens->size() != 1 && tokens->size() != 5)
            return refuse();
        return std::nullopt;
    }
    case Form::paintOrder: {
        // Each of the three words may come once, in any order, and may be left out: "stroke fill"
        // passes, "fill fill" does not. "normal" is a keyword of the row and does not reach this.
        std::vector<std::string_view> seen;
        for (std::string_view w : splitOutside(value, ' ')) {
            w = cssTrim(w);
            if (w.empty())
                continue;
            if (!listed("fill stroke markers", w) || std::find(seen.begin(), seen.end(), w) != seen.end())
                return refuse();
            seen.push_back(w);
        }
        if (seen.empty())
            return refuse();
        return std::nullopt;
    }
    }
    // Every form above returns by itself. A form added to the enumeration without a case here
    // would refuse all values but its row's keywords.
    return refuse();
}

// ---- attributes that are not properties -----------------------------------------------------

enum class AttrForm : unsigned char {
    length,          // a length or percentage
    nonNegLength,    // the same, not negative
    positiveLength,  // the same, above 0
    number,
    nonNegNumber,
    integer,         // a whole number, not negative
    numbers,         // one or two numbers, not negative
    positiveNumbers, // one or two numbers above 0
    numberList,      // numbers separated by white space or commas
    pathData,
    points,
    viewBox,
    aspect,          // preserveAspectRatio
    aspectMeet,      // the same, but slice
    transform,
    keywords,
    localRef,        // #id
    name,            // an XML name (a result)
    filterInput,     // SourceGraphic | SourceAlpha | a result (the router checks which)
    orient,          // auto | auto-start-reverse | an angle
    offset,          // a number or percentage
    text,            // anything: both engines only keep it
    imageRef,        // an image's href (judged by its bytes)
};

// Elements and attributes are both space-separated lists, and the rule holds for each pair of
// them. Several rows may share an entry name, as the two for the mask region do, when the
// attributes under it need different forms.
struct AttributeRule {
    std::string_view entry;      // the entry's name
    std::string_view elements;   // the elements (local names) it is admitted on
    std::string_view attributes; // the attributes it admits there
    AttrForm form;
    std::string_view keywords = {};
};

// feMergeNode, the transfer functions and the light sources are left out because they are children
// of a primitive and produce no result of their own. Their attributes have rows of their own.
constexpr std::string_view kPrimitives =
    "feBlend feColorMatrix feComponentTransfer feComposite feDiffuseLighting feFlood feGaussianBlur feMerge "
    "feOffset feTurbulence";
// A nested or root svg is not among them, so a transform on it is refused. Gradients and patterns
// have their transforms under other attribute names, in separate rows.
constexpr std::string_view kTransformed = "g a switch use path rect circle ellipse line polyline polygon image text clipPath";

// The element takes part in choosing the form: a width may be 0 but not negative on rect, any
// length on use, and has to be above 0 on mask. An attribute missing for an element is refused
// there, even if other elements have it.
constexpr std::array kAttributes{
    AttributeRule{"transform attribute", kTransformed, "transform", AttrForm::transform},
    AttributeRule{"svg size", "svg", "width height", AttrForm::nonNegLength},
    AttributeRule{"root and nested svg position", "svg", "x y", AttrForm::length},
    AttributeRule{"view box", "svg symbol marker pattern", "viewBox", AttrForm::viewBox},
    AttributeRule{"preserveAspectRatio", "svg symbol marker image", "preserveAspectRatio", AttrForm::aspect},
    // A pattern's sliced view box is tiled otherwise by librsvg.
    AttributeRule{"pattern preserveAspectRatio", "pattern", "preserveAspectRatio", AttrForm::aspectMeet},
    AttributeRule{"version and baseProfile", "svg", "version baseProfile", AttrForm::text},
    AttributeRule{"rect geometry", "rect", "x y", AttrForm::length},
    AttributeRule{"rect size", "rect", "width height", AttrForm::nonNegLength},
    AttributeRule{"rect corner radii", "rect", "rx ry", AttrForm::nonNegLength},
    AttributeRule{"circle geometry", "circle", "cx cy", AttrForm::length},
    AttributeRule{"circle radius", "circle", "r", AttrForm::nonNegLength},
    AttributeRule{"ellipse geometry", "ellipse", "cx cy", AttrForm::length},
    AttributeRule{"ellipse radii", "ellipse", "rx ry", AttrForm::nonNegLength},
    AttributeRule{"line geometry", "line", "x1 y1 x2 y2", AttrForm::length},
    AttributeRule{"point list", "polyline polygon", "points", AttrForm::points},
    AttributeRule{"path data", "path", "d", AttrForm::pathData},
    AttributeRule{"use position and size", "use", "x y width height", AttrForm::length},
    AttributeRule{"use reference", "use", "href xlink:href", AttrForm::localRef},
    AttributeRule{"image position and size", "image", "x y width height", AttrForm::length},
    AttributeRule{"image reference", "image", "href xlink:href", AttrForm::imageRef},
    AttributeRule{"text position", "text tspan", "x y dx dy", AttrForm::length},
    AttributeRule{"link", "a", "href xlink:href target xlink:title xlink:show", AttrForm::text},
    AttributeRule{"style element type and media", "style", "type media title", AttrForm::text},
    AttributeRule{"linear gradient geometry", "linearGradient", "x1 y1 x2 y2", AttrForm::length},
    AttributeRule{"radial gradient geometry", "radialGradient", "cx cy r fx fy", AttrForm::length},
    AttributeRule{"radial gradient focal radius", "radialGradient", "fr", AttrForm::nonNegLength},
    AttributeRule{"gradient units", "linearGradient radialGradient", "gradientUnits", AttrForm::keywords,
                  "userSpaceOnUse objectBoundingBox"},
    AttributeRule{"gradient transform", "linearGradient radialGradient", "gradientTransform", AttrForm::transform},
    AttributeRule{"gradient spread", "linearGradient radialGradient", "spreadMethod", AttrForm::keywords,
                  "pad reflect repeat"},
    AttributeRule{"gradient template", "linearGradient radialGradient", "href xlink:href", AttrForm::localRef},
    AttributeRule{"stop offset", "stop", "offset", AttrForm::offset},
    AttributeRule{"pattern tile", "pattern", "x y width height", AttrForm::length},
    AttributeRule{"pattern units", "pattern", "patternUnits patternContentUnits", AttrForm::keywords,
                  "userSpaceOnUse objectBoundingBox"},
    AttributeRule{"pattern transform", "pattern", "patternTransform", AttrForm::transform},
    AttributeRule{"pattern template", "pattern", "href xlink:href", AttrForm::localRef},
    AttributeRule{"clip path units", "clipPath", "clipPathUnits", AttrForm::keywords, "userSpaceOnUse objectBoundingBox"},
    AttributeRule{"mask region", "mask", "x y", AttrForm::length},
    // A region of no size (or less) hides the element in the web engine, not in librsvg.
    AttributeRule{"mask region", "mask", "width height", AttrForm::positiveLength},
    AttributeRule{"mask units", "mask", "maskUnits maskContentUnits", AttrForm::keywords,
                  "userSpaceOnUse objectBoundingBox"},
    AttributeRule{"marker geometry", "marker", "markerWidth markerHeight refX refY", AttrForm::length},
    AttributeRule{"marker units", "marker", "markerUnits", AttrForm::keywords, "strokeWidth userSpaceOnUse"},
    AttributeRule{"marker orientation", "marker", "orient", AttrForm::orient},
    AttributeRule{"filter region", "filter", "x y", AttrForm::length},
    AttributeRule{"filter region", "filter", "width height", AttrForm::positiveLength},
    AttributeRule{"filter units", "filter", "filterUnits", AttrForm::keywords, "userSpaceOnUse objectBoundingBox"},
    AttributeRule{"filter primitive units", "filter", "primitiveUnits", AttrForm::keywords, "userSpaceOnUse"},
    AttributeRule{"filter primitive result", kPrimitives, "result", AttrForm::name},
    AttributeRule{"filter primitive input", "feBlend feColorMatrix feComponentTransfer feComposite feDiffuseLighting "
                                            "feGaussianBlur feOffset feMergeNode",
                  "in", AttrForm::filterInput},
    AttributeRule{"filter primitive second input", "feBlend feComposite", "in2", AttrForm::filterInput},
    AttributeRule{"feBlend mode", "feBlend", "mode", AttrForm::keywords,
                  "normal multiply screen darken lighten overlay color-dodge color-burn hard-light soft-light "
                  "difference exclusion hue saturation color luminosity"},
    AttributeRule{"feColorMatrix type", "feColorMatrix", "type", AttrForm::keywords,
                  "matrix saturate hueRotate luminanceToAlpha"},
    AttributeRule{"feColorMatrix values", "feColorMatrix", "values", AttrForm::numberList},
    AttributeRule{"transfer function type", "feFuncR feFuncG feFuncB feFuncA", "type", AttrForm::keywords,
                  "identity table discrete linear gamma"},
    AttributeRule{"transfer function table", "feFuncR feFuncG feFuncB feFuncA", "tableValues", AttrForm::numberList},
    AttributeRule{"transfer function numbers", "feFuncR feFuncG feFuncB feFuncA",
                  "slope intercept amplitude exponent offset", AttrForm::number},
    AttributeRule{"feComposite operator", "feComposite", "operator", AttrForm::keywords, "over in out atop xor arithmetic"},
    AttributeRule{"feComposite arithmetic", "feComposite", "k1 k2 k3 k4", AttrForm::number},
    AttributeRule{"feDiffuseLighting surface", "feDiffuseLighting", "surfaceScale", AttrForm::number},
    AttributeRule{"feDiffuseLighting constant", "feDiffuseLighting", "diffuseConstant", AttrForm::nonNegNumber},
    AttributeRule{"distant light", "feDistantLight", "azimuth elevation", AttrForm::number},
    AttributeRule{"point light", "fePointLight", "x y z", AttrForm::number},
    AttributeRule{"feGaussianBlur deviation", "feGaussianBlur", "stdDeviation", AttrForm::numbers},
    AttributeRule{"feOffset shift", "feOffset", "dx dy", AttrForm::number},
    // A frequency of 0 along one axis is noise librsvg draws a little otherwise.
    AttributeRule{"feTurbulence frequency", "feTurbulence", "baseFrequency", AttrForm::positiveNumbers},
    AttributeRule{"feTurbulence octaves", "feTurbulence", "numOctaves", AttrForm::integer},
    AttributeRule{"feTurbulence seed", "feTurbulence", "seed", AttrForm::number},
    AttributeRule{"feTurbulence type", "feTurbulence", "type", AttrForm::keywords, "fractalNoise turbulence"},
    AttributeRule{"feTurbulence tiles", "feTurbulence", "stitchTiles", AttrForm::keywords, "noStitch"},
};

// Attributes of any SVG element that draw nothing of their own.
constexpr std::string_view kInertAttributes = "id class lang xml:lang tabindex focusable role xml:space";

// ---- value forms of attributes ---------------------------------------------------------------

// Numbers separated by white space and/or one comma, as lists and path data write them
// (a sign or a second point may also start the next number).
struct NumberScanner {
    // The scanner only views the text, and it keeps a reference to the entries, so both have to
    // outlive it.
    std::string_view text;
    // Where the next read starts. admitPathData reads and moves it directly to pick out the
    // command letters.
    std::size_t i = 0;
    const AdmittedEntries& entries;

    // Takes at most one comma, with white space on both sides. In "1,,2" the second comma stays
    // and the next number fails on it. Finding no separator at all is not an error, because packed
    // numbers need none.
    void skipSeparators()
    {
        while (i < text.size() && cssSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == ',') {
            ++i;
            while (i < text.size() && cssSpace(text[i]))
                ++i;
        }
    }
    // Not a mere question: it moves past white space. admitPathData counts on this, as after a
    // false answer the character at i is there and is not a space.
    bool atEnd()
    {
        while (i < text.size() && cssSpace(text[i]))
            ++i;
        return i >= text.size();
    }
    // Reads one number; its value only when asked (path data needs only its form, and
    // whether it is negative).
    std::optional<double> number(bool value = true)
    {
        // A form that is refused returns before i is moved, so the position then still stands at
        // the start of the number.
        const std::size_t start = i;
        // Reads as far as the grammar goes and stops without needing a separator. "1.5.5" gives
        // 1.5, because the second point cannot belong to it, and the next call gives .5; "10-5"
        // gives 10 and then -5.
        std::size_t k = i;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        const std::size_t digits = k;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            ++k;
        if (k < text.size() && text[k] == '.') {
            // The point's place is kept to see whether a digit followed. Digits before it are not
            // needed, so ".5" is admitted.
            const std::size_t point = k++;
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                ++k;
            if (k == point + 1)
                return std::nullopt; // "10." is read differently
        }
        // Neither a digit nor a point came after the optional sign, as with "-" alone or at a
        // letter.
        if (k == digits)
            return std::nullopt;
        bool exponent = false;
        // An e has to be followed by digits, with an optional sign. The number is not ended in
        // front of it instead: "2e" and "2em" are refused as a whole.
        if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
            exponent = true;
            std::size_t e = k + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-'))
                ++e;
            if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
                while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
                    ++e;
                k = e;
                entries.use(kExponentEntry);
            } else {
                return std::nullopt;
            }
        }
        i = k;
        if (text[start] == '+')
            entries.use(kPlusEntry);
        // Without an exponent a number is finite: its form says all.
        if (!value && !exponent)
            return text[start] == '-' ? -1.0 : 1.0;
        // With an exponent the value is worked out even for a caller that wants only the form,
        // since the form no longer shows that the number is finite.
        return admittedNumber(text.substr(start, k - start), entries);
    }
    // A flag of an arc (one digit, which may stand packed against what follows).
    std::optional<int> flag()
    {
        // Takes one character and no more, which allows flags without separators. In "a5 5 0 015
        // 5" the text "015" gives the flags 0 and 1 and then the coordinate 5; read as a number it
        // would be 15 and the group would come out short.
        if (i < text.size() && (text[i] == '0' || text[i] == '1'))
            return text[i++] - '0';
        return std::nullopt;
    }
};

// Reads a whole attribute as numbers. An empty or blank text is an empty list, not a failure, so
// callers that need numbers check the count themselves; a list attribute such as tableValues is
// admitted empty.
std::optional<std::vector<double>> numberList(std::string_view text, const AdmittedEntries& entries)
{
    NumberScanner scan{text, 0, entries};
    std::vector<double> out;
    if (scan.atEnd())
        return out;
    while (true) {
        // A failure anywhere drops the whole list, with nothing said about how far it got.
        const std::optional<double> n = scan.number();
        if (!n)
            return std::nullopt;
        out.push_back(*n);
        if (scan.atEnd())
            return out;
        // The separator is only looked for after the end was ruled out, so if the end is reached
        // now, a comma was the last thing in the text.
        scan.skipSeparators();
        if (scan.atEnd())
            return std::nullopt; // a trailing comma
    }
}

// Path data both engines read alike: a move first, then commands with their full argument
// groups (repeated implicitly), numbers packed as SVG allows. An error anywhere refuses
// the whole (each engine stops drawing at its own place).
Refusal admitPathData(std::string_view d, const AdmittedEntries& entries)
{
    NumberScanner scan{d, 0, entries};
    // True until the first command letter is accepted. It guards two rules: the data has to open
    // with a move, and numbers cannot come before any command.
    bool first = true;
    bool drawn = false; // a segment was read that draws
    // The command in force. It outlives its own group of numbers, because further numbers without
    // a letter repeat it.
    char command = 0;
    while (!scan.atEnd()) {
        // The loop's test has just skipped white space, so this character exists and starts either
        // a command or a number.
        const char c = d[scan.i];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            // A comma may part numbers, never stand before a command (librsvg stops there).
            std::size_t back = scan.i;
            // The comma has to be looked for backwards in the text, as skipSeparators already
            // consumed it after the previous group.
            while (back > 0 && cssSpace(d[back - 1]))
                --back;
            if (back > 0 && d[back - 1] == ',')
                return std::string("path data with a comma before a command");
            if (c != 'M' && c != 'm' && first)
                return std::string("path data that does not start with a move");
            if (std::string_view("MmZzLlHhVvCcSsQqTtAa").find(c) == std::string_view::npos)
                return "the path command " + std::string(1, c);
            command = c;
            ++scan.i;
            first = false;
            // Closing takes no numbers, so there is no group to read. The command stays in force,
            // which is how a number right after it is recognised and refused below.
            if (c == 'Z' || c == 'z') {
                scan.skipSeparators();
                continue;
            }
        } else if (first || command == 'Z' || command == 'z') {
            return std::string("path data with numbers where a command is due");
        }
        // How many numbers one group of the command has. The default can only be an arc: other
        // letters were refused above and a close has already gone back to the loop's start.
        int count = 0;
        switch (command) {
        case 'M': case 'm': case 'L': case 'l': case 'T': case 't': count = 2; break;
        case 'H': case 'h': case 'V': case 'v': count = 1; break;
        case 'C': case 'c': count = 6; break;
        case 'S': case 's': case 'Q': case 'q': count = 4; break;
        default: count = 7; break;
        }
        // A command without any of its numbers (at the end, or just before the next command) ends
        // the path data in both engines: each draws what came before it, and reads nothing
        // after (probed at the end and midway).
        if (scan.atEnd() || std::string_view("MmZzLlHhVvCcSsQqTtAa").find(d[scan.i]) != std::string_view::npos) {
            // Something has to have been drawn already for the cut to be admitted: "M0 0L5 5L"
            // passes with its entry, while "M0 0L" is refused. Passing returns at once, so
            // whatever comes after the bare command is not checked.
            if (!drawn)
                return std::string("path data with a command missing its numbers");
            entries.use(kTruncatedPathData);
            return std::nullopt;
        }
        // A move only places the pen. A line that follows a move without a letter counts, because
        // the command was changed to a line after the move's own group.
        drawn = drawn || (command != 'M' && command != 'm');
        for (int k = 0; k < count; ++k) {
            // Separators are skipped between the numbers of a group and not before the first, so
            // "L,5 5" fails at its comma.
            if (k > 0)
                scan.skipSeparators();
            // The seven values of an arc are two radii, a rotation, two flags and the end point,
            // so the flags are at places 3 and 4 counted from 0.
            if ((command == 'A' || command == 'a') && (k == 3 || k == 4)) {
                if (!scan.flag())
                    return std::string("an arc flag that is not 0 or 1");
                continue;
            }
            // Asks for the form only. Without an exponent the result is just 1 or -1, so its sign
            // can be used and its size cannot.
            const std::optional<double> n = scan.number(false);
            if (!n)
                return std::string("path data that does not read to its end");
            // A negative radius is admitted and noted rather than refused; k below 2 means one of
            // the two radii.
            if ((command == 'A' || command == 'a') && k < 2 && *n < 0)
                entries.use(kNegativeArcRadius);
        }
        scan.skipSeparators();
        // Pairs after the first pair of a move are lines, relative if the move was: "M0 0 10 10"
        // is a move to 0,0 and a line to 10,10.
        if (command == 'M')
            command = 'L';
        else if (command == 'm')
            command = 'l';
    }
    // Still true only if the loop did not run, so the data was empty or blank. That is admitted
    // under an entry of its own.
    if (first)
        entries.use(kEmptyPathData);
    return std::nullopt;
}

// A transform list of the functions SVG attributes take, with their numbers.
Refusal admitTransform(std::string_view text, const AdmittedEntries& entries)
{
    // Takes the attribute's syntax only. There is no transform row among the properties, so a
    // transform in CSS is refused by admitProperty and does not come here.
    std::size_t i = 0;
    bool any = false;
    while (true) {
        // Functions may be separated by white space, commas or nothing at all.
        while (i < text.size() && (cssSpace(text[i]) || text[i] == ','))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t open = text.find('(', i);
        if (open == std::string_view::npos)
            return "the transform " + quoted(text);
        // Trimming allows white space between the name and its parenthesis, as in "rotate (30)".
        const std::string_view name = cssTrim(text.substr(i, open - i));
        const std::size_t close = text.find(')', open);
        if (close == std::string_view::npos)
            return "the transform " + quoted(text);
        // Arguments are bare numbers: "rotate(30deg)" fails at the d.
        const std::optional<std::vector<double>> n = numberList(text.substr(open + 1, close - open - 1), entries);
        if (!n)
            return "the transform " + quoted(text);
        const std::size_t count = n->size();
        // Names are matched with case, and the number of arguments has to suit the function:
        // rotate takes an angle alone or with a centre, so two numbers are refused. Empty
        // parentheses give a count of 0, which fits none.
        const bool ok = (name == "matrix" && count == 6) || (name == "translate" && (count == 1 || count == 2)) ||
                        (name == "scale" && (count == 1 || count == 2)) ||
                        (name == "rotate" && (count == 1 || count == 3)) ||
                        ((name == "skewX" || name == "skewY") && count == 1);
        if (!ok)
            return "the transform " + quoted(text);
        i = close + 1;
        any = true;
    }
    // A blank value, or one of commas alone, has no function in it and is refused.
    if (!any)
        return "the transform " + quoted(text);
    return std::nullopt;
}

// An alignment and, optionally, how the content is fitted. The flag tells whether slice may be the
// second word; the pattern row passes false, so "xMidYMid slice" is admitted on an image and
// refused on a pattern.
Refusal admitAspect(std::string_view text, bool slice)
{
    std::vector<std::string_view> parts;
    // Repeated spaces leave empty pieces, which would upset the count of one or two words.
    for (const std::string_view part : splitOutside(cssTrim(text), ' '))
        if (!cssTrim(part).empty())
            parts.push_back(cssTrim(part));
    if (parts.empty() || parts.size() > 2)
        return "the preserveAspectRatio " + quoted(text);
    if (!listed("none xMinYMin xMidYMin xMaxYMin xMinYMid xMidYMid xMaxYMid xMinYMax xMidYMax xMaxYMax", parts[0]))
        return "the preserveAspectRatio " + quoted(text);
    if (parts.size() == 2 && !listed(slice ? "meet slice" : "meet", parts[1]))
        return "the preserveAspectRatio " + quoted(text);
    return std::nullopt;
}

// Judges a value by its row's form. Unlike a property's value it has not been trimmed by the
// caller, so the cases that allow white space around it trim it themselves.
Refusal admitAttributeValue(const AttributeRule& rule, std::string_view value, const AdmittedEntries& entries)
{
    const auto refuse = [&] { return Refusal("the value " + quoted(value) + " of " + std::string(rule.entry)); };
    switch (rule.form) {
    case AttrForm::text:
        return std::nullopt;
    case AttrForm::keywords:
        // Compared as it stands, so "pad" is admitted and " pad " or "Pad" is not.
        return listed(rule.keywords, value) ? Refusal() : refuse();
    case AttrForm::length:
    case AttrForm::nonNegLength:
    case AttrForm::positiveLength: {
        const std::optional<Length> length = readLength(value);
        // The three length forms differ only in their lower bound. 0 passes for a size that may
        // not be negative and fails for one that has to be above 0.
        if (!length || (rule.form == AttrForm::nonNegLength && length->number < 0) ||
            (rule.form == AttrForm::positiveLength && !(length->number > 0)))
            return refuse();
        if (!length->unit.empty())
            entries.useMade([&] { return unitEntry(length->unit); });
        // As with properties, this second reading is there only to note how the number was
        // spelled.
        admittedNumber(cssTrim(value).substr(0, cssTrim(value).size() - length->unit.size()), entries);
        return std::nullopt;
    }
    case AttrForm::number:
    case AttrForm::nonNegNumber: {
        const std::optional<double> n = admittedNumber(cssTrim(value), entries);
        if (!n || (rule.form == AttrForm::nonNegNumber && *n < 0))
            return refuse();
        return std::nullopt;
    }
    case AttrForm::integer: {
        const std::string_view t = cssTrim(value);
        // Digits alone, so "+2" and "2.0" are refused although both are whole numbers. The empty
        // text needs its own test because all_of is true for it.
        if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return refuse();
        return std::nullopt;
    }
    case AttrForm::numbers:
    case AttrForm::positiveNumbers: {
        const std::optional<std::vector<double>> n = numberList(value, entries);
        const bool positive = rule.form == AttrForm::positiveNumbers;
        // One number or a pair. A deviation of 0 passes, as only negative ones are turned away
        // there, while a frequency has to be above 0.
        if (!n || n->empty() || n->size() > 2 ||
            std::any_of(n->begin(), n->end(), [&](double x) { return positive ? !(x > 0) : x < 0; }))
            return refuse();
        return std::nullopt;
    }
    case AttrForm::numberList:
        return numberList(value, entries) ? Refusal() : refuse();
    case AttrForm::pathData:
        return admitPathData(value, entries);
    case AttrForm::points: {
        const std::optional<std::vector<double>> n = numberList(value, entries);
        if (!n)
            return refuse();
        if (n->size() % 2 != 0)
            return "a point list with an odd number of coordinates";
        // librsvg draws nothing of a list whose numbers run together ("19.25.8", "19-.8");
        // the canvas reads them as SVG's grammar does.
        std::size_t written = 0;
        // Counts the runs of characters between separators, to compare with the numbers the
        // grammar finds. "1 2 3.5.5" has three runs and four numbers, 1, 2, 3.5 and .5, so it is
        // refused; "1 2 3.5 .5" has four of each.
        for (std::size_t k = 0; k < value.size();) {
            const std::size_t start = value.find_first_not_of(" \t\n\r,", k);
            if (start == std::string_view::npos)
                break;
            ++written;
            k = std::min(value.find_first_of(" \t\n\r,", start), value.size());
        }
        if (written != n->size())
            return "a point list whose numbers run together";
        // At least two points are needed. This is also where an empty list ends, since 0 is even
        // and equals its number of runs.
        if (n->size() < 4)
            return refuse();
        return std::nullopt;
    }
    case AttrForm::viewBox: {
        const std::optional<std::vector<double>> n = numberList(value, entries);
        // Four numbers with a width and a height above 0. The origin may be anything, negative
        // included.
        if (!n || n->size() != 4 || !((*n)[2] > 0) || !((*n)[3] > 0))
            return refuse();
        return std::nullopt;
    }
    case AttrForm::aspect:
        return admitAspect(value, true);
    case AttrForm::aspectMeet:
        return admitAspect(value, false);
    case AttrForm::transform:
        return admitTransform(value, entries);
    case AttrForm::localRef: {
        // A # and at least one more character without white space inside. Whether the id exists is
        // not looked at here.
        const std::string_view t = cssTrim(value);
        if (t.size() < 2 || t.front() != '#' || t.find_first_of(" \t\n\r") != std::string_view::npos)
            return refuse();
        return std::nullopt;
    }
    case AttrForm::name:
    case AttrForm::filterInput: {
        // White space is refused around the name as well as inside it: the name is compared with
        // others elsewhere, so the text has to be the name exactly.
        const std::string_view t = cssTrim(value);
        if (t.empty() || t != value || t.find_first_of(" \t\n\r") != std::string_view::npos)
            return refuse();
        return std::nullopt;
    }
    case AttrForm::orient: {
        if (value == "auto" || value == "auto-start-reverse")
            return std::nullopt;
        const std::string_view t = cssTrim(value);
        // The length has to be above three so that something is left in front of the unit. "45deg"
        // is read as 45, and "deg" alone is tried as a number and fails.
        const bool degrees = t.size() > 3 && t.substr(t.size() - 3) == "deg";
        if (!admittedNumber(degrees ? t.substr(0, t.size() - 3) : t, entries))
            return refuse();
        if (degrees)
            entries.use("marker angle in deg");
        return std::nullopt;
    }
    case AttrForm::offset: {
        // "50%" is read as 50 and noted as a percentage. No range is checked, neither for it nor
        // for a plain number.
        const std::string_view t = cssTrim(value);
        const bool percent = !t.empty() && t.back() == '%';
        if (!admittedNumber(percent ? t.substr(0, t.size() - 1) : t, entries))
            return refuse();
        if (percent)
            entries.use("stop offset as a percentage");
        return std::nullopt;
    }
    case AttrForm::imageRef:
        return std::nullopt; // judged by the router from the bytes
    }
    return refuse();
}

// ---- elements ---------------------------------------------------------------------------------

constexpr std::string_view kElements =
    "svg g defs symbol use switch a path rect circle ellipse line polyline polygon text tspan title desc metadata "
    "linearGradient radialGradient stop pattern clipPath mask marker image style filter feBlend feColorMatrix "
    "feComponentTransfer feFuncR feFuncG feFuncB feFuncA feComposite feDiffuseLighting feDistantLight fePointLight "
    "feFlood feGaussianBlur feMerge feMergeNode feOffset feTurbulence";

// ---- selectors ------------------------------------------------------------------------------

bool selectorIdentChar(char c)
{
    // Bytes from 0x80 up belong to characters beyond ASCII in UTF-8 and count as part of a name,
    // so such names are kept whole without being decoded.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The end of an identifier at i (escapes included), or i when there is none.
std::size_t identifierEnd(std::string_view s, std::size_t i, const AdmittedEntries& entries)
{
    // A backslash takes the following byte with it, whatever it is, so ".a\:b" is one class and
    // its colon starts no pseudo-class. A backslash at the very end has nothing to escape and
    // stops the name.
    std::size_t k = i;
    while (k < s.size()) {
        if (s[k] == '\\' && k + 1 < s.size()) {
            entries.use("selector with an escaped character");
            k += 2;
        } else if (selectorIdentChar(s[k])) {
            ++k;
        } else {
            break;
        }
    }
    return k;
}

// The argument of :nth-child() and the like: An+B, odd or even.
bool nthArgument(std::string_view arg)
{
    // White space is dropped first, so "2n + 1" is judged as "2n+1".
    std::string a;
    for (const char c : arg)
        if (!cssSpace(c))
            a += c;
    if (a == "odd" || a == "even")
        return true;
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
            ++i;
        return i > start;
    };
    // After an optional sign come digits, n, or both. "2n+1" reads 2, n, the sign and 1; "-n+3"
    // has no digits before its n; "5" has no n at all.
    if (i < a.size() && (a[i] == '+' || a[i] == '-'))
        ++i;
    const bool lead = digits();
    if (i < a.size() && a[i] == 'n') {
        ++i;
        // Nothing after n is a complete argument, as in "2n". Anything else there has to be a sign
        // followed by digits up to the end.
        if (i == a.size())
            return true;
        if (a[i] != '+' && a[i] != '-')
            return false;
        ++i;
        return digits() && i == a.size();
    }
    // Without an n the digits were the whole argument, so a sign alone, an empty argument or
    // trailing characters are refused.
    return lead && i == a.size();
}

// Declared ahead because :not() makes the two functions call each other.
Refusal admitCompound(std::string_view s, const AdmittedEntries& entries, bool inNot);

Refusal admitPseudo(std::string_view name, std::optional<std::string_view> argument, const AdmittedEntries& entries)
{
    // Parentheses are part of the name noted, so ":nth-child()" matches its entry in
    // allowListEntries. A missing argument and an empty one are different: ":first-child()" and
    // ":nth-child" are both refused.
    const std::string whole = ":" + std::string(name) + (argument ? "()" : "");
    if (!argument && listed("first-child last-child only-child first-of-type last-of-type only-of-type root empty", name)) {
        entries.useMade([&] { return "selector " + whole; });
        return std::nullopt;
    }
    if (argument && listed("nth-child nth-last-child nth-of-type nth-last-of-type", name)) {
        if (!nthArgument(*argument))
            return "the selector " + whole + " of " + quoted(*argument);
        entries.useMade([&] { return "selector " + whole; });
        return std::nullopt;
    }
    if (argument && name == "not") {
        // One compound selector, no list or combinators.
        if (Refusal r = admitCompound(cssTrim(*argument), entries, true))
            return r;
        entries.use("selector :not()");
        return std::nullopt;
    }
    return "the selector " + whole;
}

// One compound selector: a type or *, then ids, classes, attribute tests and pseudo-classes.
Refusal admitCompound(std::string_view s, const AdmittedEntries& entries, bool inNot)
{
    if (s.empty())
        return std::string("an empty selector");
    std::size_t i = 0;
    if (s[0] == '*') {
        entries.use("selector *");
        ++i;
    } else if (selectorIdentChar(s[0]) && !std::isdigit(static_cast<unsigned char>(s[0]))) {
        const std::size_t end = identifierEnd(s, 0, entries);
        const std::string_view type = s.substr(0, end);
        // A type selector is admitted only for an element that is itself admitted, spelled with
        // the same case, so a rule written for body or for DIV is refused.
        if (!listed(kElements, type))
            return "the type selector " + quoted(type);
        entries.use("selector of an element name");
        i = end;
    }
    // What follows the type may come in any order and number. A second type or a * cannot: neither
    // starts with a character known to this loop.
    while (i < s.size()) {
        const char c = s[i];
        if (c == '.' || c == '#') {
            const std::size_t end = identifierEnd(s, i + 1, entries);
            // The name's end did not move, so the dot or # has no name after it.
            if (end == i + 1)
                return "the selector " + quoted(s);
            entries.use(c == '.' ? "selector .class" : "selector #id");
            i = end;
        } else if (c == '[') {
            // The first closing bracket ends the test, even inside quotes. A quoted value with a
            // bracket in it is therefore cut short, and its missing end quote refuses it below.
            const std::size_t close = s.find(']', i);
            if (close == std::string_view::npos)
                return "the selector " + quoted(s);
            const std::string_view inside = cssTrim(s.substr(i + 1, close - i - 1));
            const std::size_t nameEnd = identifierEnd(inside, 0, entries);
            if (nameEnd == 0)
                return "the attribute selector " + quoted(inside);
            std::string_view rest = cssTrim(inside.substr(nameEnd));
            if (!rest.empty()) {
                // The operator's length: 1 for =, 2 for one such as ~=, and 0 for none known. It
                // then serves to cut the operator out for the entry's name and to step over it.
                std::size_t op = 0;
                if (rest.front() == '=')
                    op = 1;
                else if (rest.size() > 1 && std::string_view("~|^$*").find(rest.front()) != std::string_view::npos &&
                         rest[1] == '=')
                    op = 2;
                if (op == 0)
                    return "the attribute selector " + quoted(inside);
                entries.useMade([&] { return "selector [attribute" + std::string(rest.substr(0, op)) + "value]"; });
                rest = cssTrim(rest.substr(op));
                // A string or an identifier, no case flag.
                if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
                    // The quote has to close at the very end and not occur in between. That also
                    // turns away a case flag: in [a="b" i] the last character is i, not the quote.
                    if (rest.size() < 2 || rest.back() != rest.front() ||
                        rest.substr(1, rest.size() - 2).find(rest.front()) != std::string_view::npos)
                        return "the attribute selector " + quoted(inside);
                } else if (rest.empty() || identifierEnd(rest, 0, entries) != rest.size()) {
                    return "the attribute selector " + quoted(inside);
                }
            } else {
                // No operator and no value: the test is only whether the attribute is there.
                entries.use("selector [attribute]");
            }
            i = close + 1;
        } else if (c == ':') {
            if (i + 1 < s.size() && s[i + 1] == ':')
                return "the pseudo-element in " + quoted(s);
            const std::size_t end = identifierEnd(s, i + 1, entries);
            const std::string_view name = s.substr(i + 1, end - i - 1);
            std::optional<std::string_view> argument;
            // Goes on after the name, or after the closing parenthesis when there is an argument.
            // The first closing parenthesis is taken as the end, so an argument cannot hold
            // parentheses of its own.
            std::size_t next = end;
            if (end < s.size() && s[end] == '(') {
                const std::size_t close = s.find(')', end);
                if (close == std::string_view::npos)
                    return "the selector " + quoted(s);
                argument = s.substr(end + 1, close - end - 1);
                next = close + 1;
            }
            if (inNot && argument)
                return "a selector inside :not() with an argument";
            if (Refusal r = admitPseudo(name, argument, entries))
                return r;
            i = next;
        } else {
            return "the selector " + quoted(s);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Length> readLength(std::string_view text)
{
    text = cssTrim(text);
    // Walks back from the end over letters and percent signs. "2em" gives "2" and "em"; in "1e5px"
    // the walk stops at the 5, so the e stays with the number.
    std::size_t unit = text.size();
    while (unit > 0 && (std::isalpha(static_cast<unsigned char>(text[unit - 1])) || text[unit - 1] == '%'))
        --unit;
    // An exponent's e belongs to the number ("1e5"), not to a unit.
    if (unit < text.size() && (text[unit] == 'e' || text[unit] == 'E') && unit + 1 < text.size() &&
        !std::isalpha(static_cast<unsigned char>(text[unit + 1])) && text[unit + 1] != '%')
        return std::nullopt;
    const std::optional<double> n = cssNumber(text.substr(0, unit));
    if (!n)
        return std::nullopt;
    const std::string_view u = text.substr(unit);
    // Units are compared with case, so "2PX" is refused along with units missing from the list. No
    // unit is fine here; whether the place allows that is for the caller to say.
    if (!u.empty() && std::find(kUnits.begin(), kUnits.end(), u) == kUnits.end())
        return std::nullopt;
    return Length{*n, std::string(u)};
}

// A function in a value that no admitted form uses (var(), calc(), color-mix()…), for a
// clearer reason than the value's.
std::optional<std::string> unknownFunction(std::string_view value)
{
    // A value that cannot be cut into tokens is no reason in itself at this point: the check of
    // its form decides.
    const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
    if (!tokens)
        return std::nullopt;
    // The names are those that any admitted form knows. A known function in the wrong place, such
    // as blur() in a fill, passes here and is refused by the form.
    for (const CSSToken& t : *tokens)
        if (t.kind == CSSToken::Kind::function &&
            !listed("url rgb rgba hsl hsla blur opacity brightness drop-shadow", t.name))
            return std::string(t.name);
    return std::nullopt;
}

// The entry for attributes that are properties and for CSS declarations. The order of checks sets
// which reason is given: the name first, then unknown functions, the element, the CSS-wide
// keywords and last the value.
Refusal admitProperty(std::string_view name, std::string_view value, Written where, std::string_view element,
                      const AdmittedEntries& entries)
{
    const PropertyRule* rule = findProperty(name);
    // A property may be known and yet not admitted in this way of writing: mix-blend-mode is
    // refused as an attribute and marker too, though both are admitted in CSS.
    if (!rule || (where == Written::attribute && !rule->attribute) || (where == Written::css && !rule->css)) {
        // Only gives a clearer reason; the declaration is refused either way. It applies when the
        // name would have been found in lower case.
        if (where == Written::css && asciiLowered(name) != name && findProperty(asciiLowered(name)))
            return "the property name " + quoted(name) + ", not in lower case";
        if (name.substr(0, 2) == "--")
            return "a CSS custom property (" + std::string(name) + ")";
        return std::string(where == Written::css ? "the CSS property " : "the attribute ") + std::string(name);
    }
    if (const std::optional<std::string> function = unknownFunction(value))
        return "the CSS function " + *function + "()";
    // Looked at before the value, so clip-path on an svg element is refused even if it is none.
    if (!rule->on.empty() && !listed(rule->on, element))
        return "the " + std::string(name) + " property on a " + std::string(element) + " element";
    value = cssTrim(value);
    // Admitted for any listed property without looking at its form, and only in lower case.
    if (value == "inherit") {
        entries.use("keyword inherit");
        entries.useMade([&] { return propertyEntry(*rule, where); });
        return std::nullopt;
    }
    // The other CSS-wide keywords are refused in any case. This has to come before the form, as a
    // family list would take "initial" for the name of a font.
    const std::string low = asciiLowered(value);
    if (low == "initial" || low == "unset" || low == "revert" || low == "revert-layer")
        return "the CSS-wide keyword " + low;
    if (Refusal r = admitValue(*rule, value, where, entries))
        return r;
    // Noted only now, once the value has passed. Entries for the parts of the value were noted on
    // the way.
    entries.useMade([&] { return propertyEntry(*rule, where); });
    return std::nullopt;
}

// Asks only whether the name has a row for this way of writing. Neither a value nor an element is
// judged, so admitProperty may still refuse it.
bool isListedProperty(std::string_view name, Written where)
{
    const PropertyRule* rule = findProperty(name);
    return rule && (where == Written::attribute ? rule->attribute : rule->css);
}

namespace {

// The rules that admit an attribute name (on some elements), and the inert names.
struct AttributeIndex {
    // By attribute name, then element name.
    std::unordered_map<std::string_view, std::unordered_map<std::string_view, const AttributeRule*>> rules;
    // The names that need no rule, and the admitted elements. Both sets, like the rules, view the
    // literals of the constant tables.
    std::unordered_set<std::string_view> inert, elements;
};

const AttributeIndex& attributeIndex()
{
    // Built at the first call and only read afterwards; the language makes the first call run once
    // even when several threads arrive together.
    static const AttributeIndex index = [] {
        AttributeIndex out;
        // Each row is spread over all pairs of its attributes and elements. The element is needed
        // as the second key because one name can have several meanings: offset is a number or
        // percentage on stop and a plain number on feFuncR.
        for (const AttributeRule& rule : kAttributes)
            for (const std::string_view name : words(rule.attributes))
                for (const std::string_view element : words(rule.elements))
                    out.rules[name].emplace(element, &rule); // the first rule for a pair holds
        for (const std::string_view name : words(kInertAttributes))
            out.inert.insert(name);
        for (const std::string_view name : words(kElements))
            out.elements.insert(name);
        return out;
    }();
    return index;
}

} // namespace

Refusal admitAttribute(std::string_view element, std::string_view name, std::string_view value,
                       const AdmittedEntries& entries)
{
    const AttributeIndex& index = attributeIndex();
    // These are admitted on any element, and apart from xml:space with any value.
    if (index.inert.count(name)) {
        if (name == "xml:space" && value != "default" && value != "preserve")
            return "the value " + quoted(value) + " of xml:space";
        entries.useMade([&] { return "attribute " + std::string(name); });
        return std::nullopt;
    }
    // The values are not looked at, and one shared entry stands for all names with these prefixes.
    if (name.substr(0, 5) == "data-" || name.substr(0, 5) == "aria-") {
        entries.use("attribute data-* and aria-*");
        return std::nullopt;
    }
    // Only attributes with a row in kAttributes are found. A presentation attribute such as fill
    // is not among them and would be refused here, so the caller has to send it to admitProperty.
    // A prefix is part of the name: href and xlink:href are two keys.
    if (const auto byName = index.rules.find(name); byName != index.rules.end()) {
        if (const auto found = byName->second.find(element); found != byName->second.end()) {
            if (Refusal r = admitAttributeValue(*found->second, value, entries))
                return r;
            entries.use(found->second->entry);
            return std::nullopt;
        }
    }
    return "the " + std::string(name) + " attribute on " + std::string(element);
}

Refusal admitElement(std::string_view name, const AdmittedEntries& entries)
{
    // Names are compared with case, as XML does, so "Rect" is not an element here.
    if (!attributeIndex().elements.count(name))
        return "the " + std::string(name) + " element";
    entries.useMade([&] { return "element " + std::string(name); });
    return std::nullopt;
}

// Judges one selector, not a list: a comma is no combinator, so "a, g" is refused, and the caller
// has to split at commas first.
Refusal admitSelector(std::string_view selector, const AdmittedEntries& entries)
{
    // Compound selectors joined by combinators: white space, >, + or ~.
    std::string_view s = cssTrim(selector);
    if (s.empty())
        return std::string("an empty selector");
    std::size_t i = 0;
    // Tells whether a compound still has to come. It is set by a combinator and cleared by a
    // compound, and the end of the text is checked against it.
    bool expectCompound = true;
    while (i < s.size()) {
        if (cssSpace(s[i]) || s[i] == '>' || s[i] == '+' || s[i] == '~') {
            bool sawCombinator = false;
            // Takes white space and a sign as one run, so "a>b" and "a > b" are the same. A second
            // sign in the run refuses the selector.
            while (i < s.size() && (cssSpace(s[i]) || s[i] == '>' || s[i] == '+' || s[i] == '~')) {
                if (!cssSpace(s[i])) {
                    if (sawCombinator)
                        return "the selector " + quoted(s);
                    sawCombinator = true;
                    entries.use(std::string("selector combinator ") + s[i]);
                }
                ++i;
            }
            // Only white space was found, which is a combinator of its own.
            if (!sawCombinator)
                entries.use("selector combinator (descendant)");
            expectCompound = true;
            continue;
        }
        if (!expectCompound)
            return "the selector " + quoted(s);
        // The compound runs to the next combinator outside brackets and parentheses.
        std::size_t end = i;
        // Inside brackets and parentheses the signs mean something else: the ~ in [class~=a] and
        // the + in :nth-child(2n+1) must not end the compound.
        int depth = 0;
        while (end < s.size()) {
            const char c = s[end];
            if (c == '\\') {
                // Steps over the escaped character too, so an escaped bracket or sign is not
                // counted. A backslash at the end moves past the text, which the min below puts
                // right.
                end += 2;
                continue;
            }
            if (c == '[' || c == '(')
                ++depth;
            else if ((c == ']' || c == ')') && depth > 0)
                --depth;
            else if (depth == 0 && (cssSpace(c) || c == '>' || c == '+' || c == '~'))
                break;
            ++end;
        }
        end = std::min(end, s.size());
        if (Refusal r = admitCompound(s.substr(i, end - i), entries, false))
            return r;
        i = end;
        expectCompound = false;
    }
    // The text ended after a combinator, as in "g >". White space at the end cannot cause this,
    // since the selector was trimmed.
    if (expectCompound)
        return "the selector " + quoted(s);
    return std::nullopt;
}

Refusal admitAtRule(std::string_view prelude, bool block, const AdmittedEntries& entries)
{
    // The name also ends at a quote or a parenthesis, so @import"a.css" is recognised without a
    // space.
    const std::size_t nameEnd = std::min(prelude.find_first_of(" \t\n\r(\"'"), prelude.size());
    const std::string name = asciiLowered(prelude.substr(0, nameEnd));
    // Whether the rule has a block is part of the match: @import with a block and @font-face
    // without one both fall through to the refusal.
    if (!block && (name == "@import" || name == "@charset")) {
        entries.useMade([&] { return "at-rule " + name; });
        return std::nullopt;
    }
    if (block && name == "@font-face") {
        entries.use("at-rule @font-face");
        return std::nullopt;
    }
    return "the style rule " + name;
}

// Lists the names that may be noted, from the tables where they hold them and from the literals
// below for the rest. A property admitted both ways gives two names.
std::vector<std::string> allowListEntries()
{
    std::vector<std::string> out;
    for (const std::string_view e : words(kElements))
        out.push_back("element " + std::string(e));
    for (const PropertyRule& rule : kProperties) {
        if (rule.attribute)
            out.push_back(propertyEntry(rule, Written::attribute));
        if (rule.css)
            out.push_back(propertyEntry(rule, Written::css));
    }
    // Rows that share a name, such as the two filter regions, are listed once. The search also
    // covers the elements and properties already in the list.
    for (const AttributeRule& rule : kAttributes)
        if (std::find(out.begin(), out.end(), rule.entry) == out.end())
            out.emplace_back(rule.entry);
    for (const std::string_view a : words(kInertAttributes))
        out.push_back("attribute " + std::string(a));
    for (const std::string_view u : kUnits)
        out.push_back(unitEntry(u));
    // These names are noted by code rather than taken from a table, so they are kept here by hand:
    // a name newly passed to use or built for useMade has to be added, or it is missing from the
    // list.
    for (const char* e :
         {"attribute data-* and aria-*", "keyword inherit", "number written with an exponent",
          "number written with a leading +", "colour #rgb", "colour #rrggbb", "colour #rgba", "colour #rrggbbaa",
          "colour currentColor", "colour transparent", "colour name", "colour name not in lower case", "colour rgb()",
          "colour rgba()", "colour hsl()", "colour hsla()", "paint none", "paint url(#id)",
          "paint url(#id) with a fallback", "reference url(#id)", "dash array separated by commas",
          "filter function blur()", "filter function opacity()", "filter function brightness()",
          "filter function drop-shadow()",
          "CSS font shorthand", "marker angle in deg", "stop offset as a percentage", "selector *",
          "selector of an element name", "selector .class", "selector #id", "selector [attribute]",
          "selector [attribute=value]", "selector [attribute~=value]", "selector [attribute|=value]",
          "selector [attribute^=value]", "selector [attribute$=value]", "selector [attribute*=value]",
          "selector with an escaped character", "selector :first-child", "selector :last-child",
          "selector :only-child", "selector :first-of-type", "selector :last-of-type", "selector :only-of-type",
          "selector :root", "selector :empty", "selector :nth-child()", "selector :nth-last-child()",
          "selector :nth-of-type()", "selector :nth-last-of-type()", "selector :not()",
          "selector combinator (descendant)", "selector combinator >", "selector combinator +",
          "selector combinator ~", "at-rule @import", "at-rule @charset", "at-rule @font-face",
          // The router's own (raster_route.cpp, raster_data_image.cpp).
          "style attribute", "style element", "style sheet rule", "!important", "namespace declaration",
          "attribute of another namespace (read by neither engine)",
          "element of another namespace (drawn by neither engine)",
          "@media (prefers-color-scheme: dark) rules (applied by neither engine in an export)",
          "document type declaration", "blur with room in its filter region", "image: PNG", "image: PNG palette",
          "image: PNG transparency chunk", "image: PNG of other than 8-bit samples", "image: interlaced PNG",
          "image: PNG background chunk", "image: PNG text, time and density chunks", "image: JPEG",
          "image: progressive JPEG", "image: JPEG with EXIF or XMP notes",
          "image: a reference to outside the document (neither engine loads it)"})
        out.emplace_back(e);
    for (const std::string_view e : {kInertTextProperty, kInertEditorProperty, kInertIsolation, kInertEnableBackground,
                                     kInertGeometry, kInertMiterLimit, kMissingReference, kTruncatedPathData,
                                     kEmptyPathData, kNegativeArcRadius, kZeroDashes})
        out.emplace_back(e);
    return out;
}

// Gives the tables as data, with one row for each attribute name rather than for each entry. The
// texts are views of the constant tables, so they stay valid after the call.
AllowListRows allowListRows()
{
    AllowListRows out;
    out.elements = words(kElements);
    for (const PropertyRule& rule : kProperties) {
        // A property admitted both as an attribute and in CSS appears in both lists. An empty
        // element list means any element, as in the table.
        if (rule.attribute)
            out.presentationAttributes.push_back({rule.name, rule.on, rule.keywords});
        if (rule.css)
            out.cssProperties.push_back({rule.name, rule.on, rule.keywords});
    }
    for (const AttributeRule& rule : kAttributes)
        for (const std::string_view name : words(rule.attributes))
            out.attributes.push_back({name, rule.elements, rule.keywords});
    return out;
}

} // namespace norv
