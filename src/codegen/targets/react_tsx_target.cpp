// Target reactTSX: one React component per icon, translating the SVG element tree into
// JSX element by element; colour paints become literals or token-bound props.
#include "codegen/targets/react_tsx_target.h"

#include "codegen/codegen_engine.h"
#include "codegen/codegen_format.h"
#include "codegen/id_prefix.h"
#include "codegen/identifier.h"
#include "codegen/svg_sanitizer.h"
#include "codegen/targets/id_references.h"
#include "codegen/targets/web_support.h"
#include "geometry/css_stylesheet.h"
#include "document/canon_hex.h"
#include "document/paint_places.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace norv {

namespace {

using WebSupport::isScriptURL;
using WebSupport::startsWithNoCase;

using WordSet = WebSupport::WordSet;

using WebSupport::markupString;

constexpr std::array<std::string_view, 3> kPaintAttrs{"fill", "stroke", "stop-color"};

// The style properties React's types (csstype's, under strict checking) take with only some
// keywords, and those keywords; every other presentation property takes any text, but for
// the ones React's types do not know at all (kReactUnknownStyles).
const std::map<std::string_view, WordSet>& reactStyleKeywords()
{
    static const std::string_view wide = "-moz-initial inherit initial revert revert-layer unset";
    static const std::pair<std::string_view, std::string_view> rows[] = {
        {"alignment-baseline", "alphabetic baseline central ideographic mathematical middle text-after-edge text-before-edge"},
        {"clip-rule", "evenodd nonzero"},
        {"color-interpolation", "auto linearRGB sRGB"},
        {"color-interpolation-filters", "auto linearRGB sRGB"},
        {"color-rendering", "auto optimizeQuality optimizeSpeed"},
        {"direction", "ltr rtl"},
        {"dominant-baseline", "alphabetic auto central hanging ideographic mathematical middle text-bottom text-top"},
        {"fill-rule", "evenodd nonzero"},
        {"font-kerning", "auto none normal"},
        {"font-variant-caps", "all-petite-caps all-small-caps normal petite-caps small-caps titling-caps unicase"},
        {"image-rendering", "-moz-crisp-edges -webkit-optimize-contrast auto crisp-edges pixelated smooth"},
        {"isolation", "auto isolate"},
        {"mask-type", "alpha luminance"},
        {"mix-blend-mode", "color color-burn color-dodge darken difference exclusion hard-light hue lighten luminosity "
                           "multiply normal overlay plus-darker plus-lighter saturation screen soft-light"},
        {"pointer-events", "all auto fill none painted stroke visible visibleFill visiblePainted visibleStroke"},
        {"shape-rendering", "auto crispEdges geometricPrecision optimizeSpeed"},
        {"stroke-linecap", "butt round square"},
        {"stroke-linejoin", "arcs bevel miter miter-clip round"},
        {"text-align", "-khtml-center -khtml-left -khtml-right -moz-center -moz-left -moz-right -webkit-center "
                       "-webkit-left -webkit-match-parent -webkit-right center end justify left match-parent right start"},
        {"text-anchor", "end middle start"},
        {"text-orientation", "mixed sideways sideways-right upright"},
        {"text-rendering", "auto geometricPrecision optimizeLegibility optimizeSpeed"},
        {"transform-box", "border-box content-box fill-box stroke-box view-box"},
        {"unicode-bidi", "-moz-isolate -moz-isolate-override -moz-plaintext -webkit-isolate -webkit-isolate-override "
                         "-webkit-plaintext bidi-override embed isolate isolate-override normal plaintext"},
        {"vector-effect", "fixed-position non-rotation non-scaling-size non-scaling-stroke none"},
        {"visibility", "collapse hidden visible"},
        {"writing-mode", "horizontal-tb sideways-lr sideways-rl vertical-lr vertical-rl"},
    };
    static const std::map<std::string_view, WordSet> table = [] {
        std::map<std::string_view, WordSet> out;
        const auto words = [](std::string_view list, WordSet& into) {
            std::size_t i = 0;
            while (i < list.size()) {
                const std::size_t end = std::min(list.find(' ', i), list.size());
                if (end > i)
                    into.emplace(list.substr(i, end - i));
                i = end + 1;
            }
        };
        for (const auto& [property, keywords] : rows) {
            WordSet& set = out[property];
            words(keywords, set);
            words(wide, set);
        }
        return out;
    }();
    return table;
}

// Where a value's "!important" marker (white space allowed around "!", any case) begins,
// trailing white space before it cut too; nullopt without one.
std::optional<std::size_t> importanceAt(std::string_view value)
{
    std::size_t end = value.size();
    while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t'))
        --end;
    if (end < 9 || unicodeLower(value.substr(end - 9, 9)) != "important")
        return std::nullopt;
    std::size_t bang = end - 9;
    while (bang > 0 && (value[bang - 1] == ' ' || value[bang - 1] == '\t'))
        --bang;
    if (bang == 0 || value[bang - 1] != '!')
        return std::nullopt;
    std::size_t cut = bang - 1;
    while (cut > 0 && (value[cut - 1] == ' ' || value[cut - 1] == '\t'))
        --cut;
    return cut;
}

// Presentation properties React's style type does not declare: SVG 1.1's leftovers.
const WordSet kReactUnknownStyles{"enable-background", "glyph-orientation-horizontal", "kerning"};

// The value a React style object holds for a declaration React's types accept, SVG 1.1's
// writing modes as the ones they stand for; nullopt when the types refuse the property or
// the value.
std::optional<std::string> reactStyleValue(std::string_view property, std::string_view value)
{
    if (kReactUnknownStyles.count(property))
        return std::nullopt;
    const auto row = reactStyleKeywords().find(property);
    if (row == reactStyleKeywords().end())
        return std::string(value);
    if (row->second.count(value))
        return std::string(value);
    if (property == "writing-mode") {
        if (value == "lr-tb" || value == "lr" || value == "rl-tb" || value == "rl")
            return std::string("horizontal-tb");
        if (value == "tb-rl" || value == "tb")
            return std::string("vertical-rl");
    }
    return std::nullopt;
}

// SVG elements React's JSX types know, plus the HTML ones that SVG shares (a, style, title).
const WordSet& knownElements()
{
    static const WordSet set{
        "svg", "a", "animate", "animateMotion", "animateTransform", "circle", "clipPath", "defs", "desc", "ellipse",
        "feBlend", "feColorMatrix", "feComponentTransfer", "feComposite", "feConvolveMatrix", "feDiffuseLighting",
        "feDisplacementMap", "feDistantLight", "feDropShadow", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR",
        "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight",
        "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "filter", "foreignObject", "g", "image",
        "line", "linearGradient", "marker", "mask", "metadata", "mpath", "path", "pattern", "polygon", "polyline",
        "radialGradient", "rect", "set", "stop", "style", "switch", "symbol", "text", "textPath", "title", "tspan",
        "use", "view"};
    return set;
}

// The SVG props React's types declare; any other attribute is handed over in a spread
// object under its own SVG name, which React writes through unchanged.
const WordSet& svgProps()
{
    static const WordSet set{
        "g1", "g2", "in2", "k1", "k2", "k3", "k4", "panose1", "u1", "u2", "x1", "x2", "y1", "y2",
        "accentHeight", "accumulate", "additive", "alignmentBaseline", "allowReorder", "alphabetic",
        "amplitude", "arabicForm", "ascent", "attributeName", "attributeType", "autoReverse", "azimuth",
        "baseFrequency", "baseProfile", "baselineShift", "bbox", "begin", "bias", "by", "calcMode", "capHeight",
        "className", "clip", "clipPath", "clipPathUnits", "clipRule", "color", "colorInterpolation",
        "colorInterpolationFilters", "colorProfile", "colorRendering", "contentScriptType", "contentStyleType",
        "crossOrigin", "cursor", "cx", "cy", "d", "decelerate", "descent", "diffuseConstant", "direction",
        "display", "divisor", "dominantBaseline", "dur", "dx", "dy", "edgeMode", "elevation",
        "enableBackground", "end", "exponent", "externalResourcesRequired", "fill", "fillOpacity", "fillRule",
        "filter", "filterRes", "filterUnits", "floodColor", "floodOpacity", "focusable", "fontFamily",
        "fontSize", "fontSizeAdjust", "fontStretch", "fontStyle", "fontVariant", "fontWeight", "format", "fr",
        "from", "fx", "fy", "glyphName", "glyphOrientationHorizontal", "glyphOrientationVertical", "glyphRef",
        "gradientTransform", "gradientUnits", "hanging", "height", "horizAdvX", "horizOriginX", "href", "id",
        "ideographic", "imageRendering", "in", "intercept", "k", "kernelMatrix", "kernelUnitLength", "kerning",
        "keyPoints", "keySplines", "keyTimes", "lang", "lengthAdjust", "letterSpacing", "lightingColor",
        "limitingConeAngle", "local", "markerEnd", "markerHeight", "markerMid", "markerStart", "markerUnits",
        "markerWidth", "mask", "maskContentUnits", "maskUnits", "mathematical", "max", "media", "method", "min",
        "mode", "name", "numOctaves", "offset", "opacity", "operator", "order", "orient", "orientation",
        "origin", "overflow", "overlinePosition", "overlineThickness", "paintOrder", "path", "pathLength",
        "patternContentUnits", "patternTransform", "patternUnits", "pointerEvents", "points", "pointsAtX",
        "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio", "primitiveUnits", "r", "radius",
        "refX", "refY", "renderingIntent", "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures",
        "restart", "result", "role", "rotate", "rx", "ry", "scale", "seed", "shapeRendering", "slope",
        "spacing", "specularConstant", "specularExponent", "speed", "spreadMethod", "startOffset",
        "stdDeviation", "stemh", "stemv", "stitchTiles", "stopColor", "stopOpacity", "strikethroughPosition",
        "strikethroughThickness", "string", "stroke", "strokeDasharray", "strokeDashoffset", "strokeLinecap",
        "strokeLinejoin", "strokeMiterlimit", "strokeOpacity", "strokeWidth", "style",
        "suppressHydrationWarning", "surfaceScale", "systemLanguage", "tabIndex", "tableValues", "target",
        "targetX", "targetY", "textAnchor", "textDecoration", "textLength", "textRendering", "to", "transform",
        "transformOrigin", "type", "underlinePosition", "underlineThickness", "unicode", "unicodeBidi",
        "unicodeRange", "unitsPerEm", "vAlphabetic", "vHanging", "vIdeographic", "vMathematical", "values",
        "vectorEffect", "version", "vertAdvY", "vertOriginX", "vertOriginY", "viewBox", "viewTarget",
        "visibility", "width", "widths", "wordSpacing", "writingMode", "x", "xChannelSelector", "xHeight",
        "xlinkActuate", "xlinkArcrole", "xlinkHref", "xlinkRole", "xlinkShow", "xlinkTitle", "xlinkType",
        "xmlBase", "xmlLang", "xmlSpace", "xmlns", "xmlnsXlink", "y", "yChannelSelector", "z", "zoomAndPan",
    };
    return set;
}

// The props of the elements React types as HTML ones (a, style, title).
const WordSet& htmlProps()
{
    static const WordSet set{"className", "id", "style", "href", "target", "type", "media", "lang", "tabIndex"};
    return set;
}

// React props whose types take no plain string (keyword unions, numbers, objects): a token
// prop of that name would break the props type.
const WordSet& nonStringProps()
{
    static const WordSet set{"suppressHydrationWarning", "style", "tabIndex", "crossOrigin", "accumulate",
                             "additive", "alignmentBaseline", "allowReorder", "arabicForm", "autoReverse",
                             "colorInterpolationFilters", "dominantBaseline", "externalResourcesRequired",
                             "fillRule", "focusable", "preserveAlpha", "strokeLinecap", "strokeLinejoin",
                             "textAnchor", "dangerouslySetInnerHTML", "children", "ref", "key", "className"};
    return set;
}

// Keyword-valued props and the values React's types accept; any other value is one a
// renderer ignores, so it is left out rather than breaking the type check.
const std::map<std::string, WordSet, std::less<>>& keywordProps()
{
    static const std::map<std::string, WordSet, std::less<>> map{
        {"fillRule", {"nonzero", "evenodd", "inherit"}},
        {"strokeLinecap", {"butt", "round", "square", "inherit"}},
        {"strokeLinejoin", {"miter", "round", "bevel", "inherit"}},
        {"textAnchor", {"start", "middle", "end", "inherit"}},
        {"colorInterpolationFilters", {"auto", "srgb", "linearrgb", "inherit"}},
        {"alignmentBaseline",
         {"auto", "baseline", "before-edge", "text-before-edge", "middle", "central", "after-edge", "text-after-edge",
          "ideographic", "alphabetic", "hanging", "mathematical", "inherit"}},
        {"dominantBaseline",
         {"auto", "use-script", "no-change", "reset-size", "ideographic", "alphabetic", "hanging", "mathematical",
          "central", "middle", "text-after-edge", "text-before-edge", "inherit"}},
        {"accumulate", {"none", "sum"}},
        {"additive", {"replace", "sum"}},
        {"allowReorder", {"no", "yes"}},
        {"arabicForm", {"initial", "medial", "terminal", "isolated"}},
        {"autoReverse", {"true", "false"}},
        {"externalResourcesRequired", {"true", "false"}},
        {"preserveAlpha", {"true", "false"}},
        {"focusable", {"true", "false", "auto"}},
        {"crossOrigin", {"anonymous", "use-credentials", ""}},
    };
    return map;
}

bool isJSXNameChar(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$')
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || u >= 0x80);
}

bool isJSXName(std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!isJSXNameChar(name[i], i == 0))
            return false;
    return true;
}

std::string camelFromHyphens(std::string_view name)
{
    std::string out;
    bool upper = false;
    for (char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

// A value in which references to the document's own ids get the instance's prefix (the
// text cut where an id begins, each cut a place for `uid + "-"`) and colours bound to a
// prop stand as that prop.
struct Referenced {
    std::string text;
    std::vector<std::size_t> cuts;
    // A colour of the text, [begin, end), written as the prop `identifier`.
    struct Bound {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string identifier;
    };
    std::vector<Bound> bound{};

    bool plain() const { return cuts.empty() && bound.empty(); }

    // The JavaScript expression of the text with the prefix at every cut and the props in
    // place of their colours: "url(#" + uid + "-a) " + brand.
    std::string expression() const
    {
        std::string out;
        const auto add = [&](const std::string& term) { out += (out.empty() ? "" : " + ") + term; };
        std::size_t from = 0;
        std::string pending; // the text after the last cut or colour, a cut's "-" first
        std::size_t nextCut = 0;
        std::size_t nextBound = 0;
        while (nextCut < cuts.size() || nextBound < bound.size()) {
            if (nextBound == bound.size() || (nextCut < cuts.size() && cuts[nextCut] <= bound[nextBound].begin)) {
                const std::size_t cut = cuts[nextCut++];
                pending += text.substr(from, cut - from);
                if (!pending.empty())
                    add(markupString(pending));
                add("uid");
                pending = "-";
                from = cut;
                continue;
            }
            const Bound& b = bound[nextBound++];
            pending += text.substr(from, b.begin - from);
            if (!pending.empty())
                add(markupString(pending));
            add(b.identifier);
            pending.clear();
            from = b.end;
        }
        pending += text.substr(from);
        if (!pending.empty() || out.empty())
            add(markupString(pending));
        return out;
    }
};

struct Writer {
    const CodegenOptions& options;
    const std::map<std::string, std::string>& tokenIds;
    std::optional<SVGViewBox> viewBox; // the document's, for a root without a viewBox attribute
    std::set<const SVGElement*> coverage;
    IdReferences::References references;
    std::vector<CodegenLoss>* losses = nullptr;
    std::string out;
    // The document's sheets, for what an !important style declaration was up against.
    struct SheetRules {
        CSSStylesheet sheet;
        std::unique_ptr<CSSMatcher> matcher;
    };
    std::shared_ptr<SheetRules> sheetRules{};
    const SVGElement* current = nullptr; // the element being written

    void lose(CodegenLoss::Reason reason, std::string what)
    {
        if (!losses)
            return;
        auto it = std::find_if(losses->begin(), losses->end(),
                               [&](const CodegenLoss& l) { return l.reason == reason && l.what == what; });
        if (it != losses->end())
            ++it->count;
        else
            losses->push_back({std::move(what), 1, reason});
    }

    std::optional<std::string> paintValue(std::string_view value, bool bound)
    {
        if (options.colorMode == CodegenColorMode::singleTint && bound &&
            unicodeLower(trimXmlSpace(value)) == "currentcolor")
            return std::string("{tint}");
        auto resolved = CodegenColorBinding::resolve(value, options);
        if (!resolved)
            return std::nullopt;
        if (resolved->token && bound) {
            if (options.colorMode == CodegenColorMode::singleTint)
                return std::string("{tint}");
            if (auto it = tokenIds.find(*resolved->token); it != tokenIds.end())
                return "{" + it->second + "}";
        }
        return "\"" + resolved->hex + "\"";
    }

    // The prop a colour value stands for where it is painted, if any: a named colour's token
    // prop, or the tint (which stands for currentColor too).
    std::optional<std::string> boundProp(std::string_view value, bool bound) const
    {
        if (!bound)
            return std::nullopt;
        if (options.colorMode == CodegenColorMode::singleTint && unicodeLower(trimXmlSpace(value)) == "currentcolor")
            return std::string("tint");
        auto resolved = CodegenColorBinding::resolve(value, options);
        if (!resolved || !resolved->token)
            return std::nullopt;
        if (options.colorMode == CodegenColorMode::singleTint)
            return std::string("tint");
        if (auto it = tokenIds.find(*resolved->token); it != tokenIds.end())
            return it->second;
        return std::nullopt;
    }

    // The bound colour of a paint value (`part`, its colour part, a view into `text`).
    void bindPart(Referenced& r, std::string_view text, std::string_view part, bool bound) const
    {
        if (auto prop = boundProp(part, bound)) {
            const auto begin = static_cast<std::size_t>(part.data() - text.data());
            r.bound.push_back({begin, begin + part.size(), std::move(*prop)});
        }
    }

    // The value with the instance's prefix on the ids it names and its colour bound when
    // `property` paints; nullopt when it needs neither.
    std::optional<std::string> referencing(std::string_view svgName, std::string_view value,
                                           std::string_view property = {}, bool bound = false) const
    {
        Referenced r{std::string(value), references.inAttribute(svgName, value)};
        if (PaintPlaces::roleOf(property))
            bindPart(r, r.text, PaintPlaces::colorPart(r.text), bound);
        if (r.plain())
            return std::nullopt;
        return r.expression();
    }

    // Attributes React's types do not declare for the element: SVG name and value text.
    std::vector<std::pair<std::string, std::string>> extra{};

    // A React style object: one entry per property, the declaration that wins in CSS (the
    // last, an !important one over any other, written without its marker: a style object
    // holds none), in order; names in React's camel case (custom properties kept and
    // quoted), values as strings or prefixed references; what React's types refuse is left
    // out and named.
    std::string styleObject(std::string_view style, bool bound)
    {
        // The declarations as written (the allow-list judged this very text), each split
        // from its importance.
        struct Winner {
            std::size_t at;
            CSSStylesheet::Declaration declaration;
        };
        std::vector<Winner> winners;
        const std::vector<StyleDeclaration> declarations = styleDeclarations(style);
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            const StyleDeclaration& written = declarations[i];
            if (!written.hasColon || written.property.empty() || written.value.empty())
                continue;
            CSSStylesheet::Declaration d{written.property.rfind("--", 0) == 0 ? std::string(written.property)
                                                                               : unicodeLower(written.property),
                                         std::string(written.value), false};
            if (const auto at = importanceAt(d.value)) {
                d.value.resize(*at);
                d.important = true;
                if (d.value.empty())
                    continue;
            }
            auto same = std::find_if(winners.begin(), winners.end(),
                                     [&](const Winner& w) { return w.declaration.property == d.property; });
            if (same == winners.end())
                winners.push_back({i, std::move(d)});
            else if (d.important || !same->declaration.important)
                *same = {i, std::move(d)};
        }
        std::sort(winners.begin(), winners.end(), [](const Winner& a, const Winner& b) { return a.at < b.at; });
        // A style object's values hold no importance: where a sheet's !important rule matches
        // the element, it now wins over the style's own !important declaration.
        if (sheetRules && current)
            sheetRules->matcher->forEachMatch(*current, [&](const CSSMatcher::Match& m) {
                if (m.declaration->important &&
                    std::any_of(winners.begin(), winners.end(), [&](const Winner& w) {
                        return w.declaration.important && w.declaration.property == m.declaration->property;
                    }))
                    lose(CodegenLoss::Reason::unsupported, "!important");
            });
        std::vector<std::pair<std::string, std::string>> entries;
        bool custom = false;
        for (const Winner& w : winners) {
            const std::string& rawName = w.declaration.property;
            const std::string& value = w.declaration.value;
            std::string key;
            if (rawName.rfind("--", 0) == 0) {
                key = markupString(rawName);
                custom = true;
            } else {
                std::string lower = rawName;
                const auto kept = reactStyleValue(lower, value);
                if (!kept) {
                    lose(CodegenLoss::Reason::unsupported, lower);
                    continue;
                }
                if (*kept != value) {
                    entries.emplace_back(camelFromHyphens(lower), markupString(*kept));
                    continue;
                }
                // Vendor prefixes: "-webkit-x" is WebkitX, "-ms-x" is msX.
                if (lower.rfind("-ms-", 0) == 0)
                    lower = lower.substr(1);
                key = camelFromHyphens(lower);
                if (!Identifier::isECMAScriptIdentifier(key))
                    key = markupString(key);
            }
            entries.emplace_back(std::move(key),
                                 referencing("style", value, w.declaration.property, bound).value_or(markupString(value)));
        }
        std::string text = "{{ ";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i)
                text += ", ";
            text += entries[i].first + ": " + entries[i].second;
        }
        text += entries.empty() ? "}" : " }";
        // React's style type declares no custom properties; React writes them all the same.
        return text + (custom ? " as React.CSSProperties}" : "}");
    }

    void attribute(const SVGAttribute& a, const std::string& element, bool bound)
    {
        const std::string name = ReactTSXTarget::jsxAttributeName(a.name);
        if (name.empty()) {
            lose(CodegenLoss::Reason::unsupported, a.name);
            return;
        }
        if ((name == "href" || name == "xlinkHref") && isScriptURL(a.value))
            return;
        const bool html = element == "a" || element == "style" || element == "title";
        const bool declared = name.rfind("data-", 0) == 0 || name.rfind("aria-", 0) == 0 ||
                              (html ? htmlProps().count(name) : svgProps().count(name)) > 0;
        const auto referenced = referencing(a.name, a.value, a.name, bound);
        if (!declared) {
            extra.emplace_back(a.name, referenced.value_or(markupString(a.value)));
            return;
        }
        std::string value;
        if (name == "style") {
            value = styleObject(a.value, bound);
        } else if (std::find(kPaintAttrs.begin(), kPaintAttrs.end(), a.name) != kPaintAttrs.end() &&
                   paintValue(a.value, bound)) {
            value = *paintValue(a.value, bound);
        } else if (referenced) {
            value = "{" + *referenced + "}";
        } else if (name == "tabIndex") {
            const auto n = parseCNumber(trimXmlSpace(a.value));
            if (!n || *n != static_cast<double>(static_cast<long long>(*n))) {
                lose(CodegenLoss::Reason::unsupported, a.name);
                return;
            }
            value = "{" + std::to_string(static_cast<long long>(*n)) + "}";
        } else if (auto it = keywordProps().find(name); it != keywordProps().end()) {
            const std::string lower = unicodeLower(trimXmlSpace(a.value));
            if (!it->second.count(lower)) {
                // A value no renderer takes: nothing is drawn otherwise without it.
                lose(CodegenLoss::Reason::notDrawn, a.name);
                return;
            }
            // The types spell two keywords with capitals.
            value = "\"" + (lower == "srgb" ? std::string("sRGB") : lower == "linearrgb" ? std::string("linearRGB") : lower) + "\"";
        } else {
            value = ReactTSXTarget::jsxValue(a.value);
        }
        out += ' ';
        out += name;
        out += '=';
        out += value;
    }

    static bool writable(const SVGElement& e)
    {
        return knownElements().count(e.name) > 0;
    }

    void element(const SVGElement& e, int indent, bool isRoot)
    {
        const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
        const bool bound = !coverage.count(&e);
        out += pad;
        out += '<';
        out += e.name;
        extra.clear();
        current = &e;
        for (const auto& a : e.attributes) {
            if (isRoot && (a.name == "width" || a.name == "height"))
                continue;
            attribute(a, e.name, bound);
        }
        if (!extra.empty()) {
            out += " {...{ ";
            for (std::size_t i = 0; i < extra.size(); ++i) {
                if (i)
                    out += ", ";
                out += markupString(extra[i].first) + ": " + extra[i].second;
            }
            out += " }}";
        }
        if (isRoot) {
            // The root's width and height give way to size; without a view box of its own
            // the drawing would no longer scale to it, so their box becomes the view box.
            if (!e.findAttr("viewBox") && viewBox)
                out += " viewBox=\"" + WebSupport::number(viewBox->x) + " " + WebSupport::number(viewBox->y) + " " +
                       WebSupport::number(viewBox->width) + " " + WebSupport::number(viewBox->height) + "\"";
            out += " width={size} height={size} {...rest}";
        }

        // Children that make it into JSX: known elements, and text that is not blank.
        std::vector<const SVGNode*> kept;
        for (const auto& child : e.children) {
            if (child.kind == SVGNode::Kind::element) {
                if (child.element && writable(*child.element))
                    kept.push_back(&child);
                else if (child.element)
                    lose(CodegenLoss::Reason::unsupported, child.element->name);
            } else if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata) {
                if (!trimXmlSpace(child.text).empty())
                    kept.push_back(&child);
            }
        }
        if (kept.empty()) {
            out += " />\n";
            return;
        }
        out += ">\n";
        for (const SVGNode* child : kept) {
            if (child->kind == SVGNode::Kind::element) {
                element(*child->element, indent + 1, false);
                continue;
            }
            out += pad;
            out += "  ";
            // A style sheet naming the document's ids names the instance's; its colours follow the props.
            Referenced sheet{std::string(trimXmlSpace(child->text)), {}};
            if (e.name == "style") {
                sheet.cuts = references.inSheet(sheet.text);
                PaintPlaces::forEachSheetPlace(sheet.text, [&](const PaintPlaces::SheetPlace& place) {
                    bindPart(sheet, sheet.text, place.value, bound);
                });
                std::sort(sheet.bound.begin(), sheet.bound.end(),
                          [](const auto& a, const auto& b) { return a.begin < b.begin; });
            }
            out += sheet.plain() ? ReactTSXTarget::jsxText(sheet.text) : "{" + sheet.expression() + "}";
            out += '\n';
        }
        out += pad;
        out += "</";
        out += e.name;
        out += ">\n";
    }
};

struct TokenProps {
    std::vector<std::string> props;
    std::vector<std::string> defaults;
};

TokenProps collectTokens(const SVGDocument& document, const CodegenOptions& options,
                         const std::map<std::string, std::string>& tokenIds,
                         const std::set<const SVGElement*>& coverage)
{
    TokenProps result;
    if (!document.root || options.colorMode == CodegenColorMode::frozen)
        return result;
    std::set<std::string> seen;
    const bool tint = options.colorMode == CodegenColorMode::singleTint;
    const auto note = [&](std::string_view value) {
        std::string prop;
        std::string fallback;
        if (tint && unicodeLower(trimXmlSpace(value)) == "currentcolor") {
            prop = "tint";
        } else {
            auto resolved = CodegenColorBinding::resolve(value, options);
            if (!resolved || !resolved->token)
                return;
            if (tint) {
                prop = "tint";
            } else if (auto it = tokenIds.find(*resolved->token); it != tokenIds.end()) {
                prop = it->second;
                fallback = resolved->hex;
            } else {
                return;
            }
        }
        if (!seen.insert(prop).second)
            return;
        result.props.push_back(prop);
        // The tint follows the text colour unless given, as on the other web targets.
        result.defaults.push_back(prop + " = \"" + (tint ? std::string("currentColor") : fallback) + "\"");
    };
    document.root->walkElements([&](SVGElement& element) {
        if (coverage.count(&element))
            return;
        for (auto name : kPaintAttrs)
            if (const std::string* value = element.findAttr(name))
                note(*value);
        // Then every other place the writer binds: style declarations, fallbacks, sheets.
        PaintPlaces::forEachPlace(PaintPlaces::localName(element.name), element.attributes,
                                  [&](const PaintPlaces::Place& place) { note(place.value); });
        if (element.name == "style")
            for (const auto& child : element.children)
                if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                    PaintPlaces::forEachSheetPlace(trimXmlSpace(child.text),
                                                   [&](const PaintPlaces::SheetPlace& place) { note(place.value); });
    });
    return result;
}

// Names a component file declares or imports itself.
const WordSet& componentClashes()
{
    static const WordSet set = [] {
        WordSet s = WebSupport::ecmaGlobals();
        s.insert("React");
        return s;
    }();
    return set;
}

} // namespace

std::string ReactTSXTarget::jsxAttributeName(std::string_view name)
{
    if (name == "class")
        return "className";
    if (name == "tabindex")
        return "tabIndex";
    if (name == "for")
        return "htmlFor";
    // Script never reaches generated code: event handler attributes are left out.
    if (startsWithNoCase(name, "on"))
        return {};
    if (const auto colon = name.find(':'); colon != std::string_view::npos) {
        const std::string_view prefix = name.substr(0, colon);
        const std::string_view local = name.substr(colon + 1);
        if (local.empty())
            return {};
        std::string cap(local);
        if (cap[0] >= 'a' && cap[0] <= 'z')
            cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
        std::string out;
        if (prefix == "xlink")
            out = "xlink" + camelFromHyphens(cap);
        else if (prefix == "xml")
            out = "xml" + camelFromHyphens(cap);
        else if (prefix == "xmlns" && local == "xlink")
            out = "xmlnsXlink";
        // Other namespaces (editor data, their declarations) mean nothing to React.
        return isJSXName(out) ? out : std::string();
    }
    if (startsWithNoCase(name, "data-") || startsWithNoCase(name, "aria-"))
        return isJSXName(name) ? std::string(name) : std::string();
    std::string out = name.find('-') != std::string_view::npos ? camelFromHyphens(name) : std::string(name);
    return isJSXName(out) ? out : std::string();
}

std::string ReactTSXTarget::jsxValue(std::string_view value) { return WebSupport::jsxValue(value); }

std::string ReactTSXTarget::jsxText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '{': out += "&#123;"; break;
        case '}': out += "&#125;"; break;
        default: out += c;
        }
    }
    return out;
}

std::map<std::string, std::string> ReactTSXTarget::tokenIdentifiers(const CodegenOptions& options)
{
    // Event handler props (onClick…) take functions; with "_" appended a name is none.
    static const WebSupport::TokenClashes clashes = [] {
        WebSupport::TokenClashes c{nonStringProps(), true, false};
        c.words.insert({"size", "rest", "React", "tint", "uid", "idPrefix", "autoId", "idPart"});
        return c;
    }();
    return WebSupport::tokenIdentifiers(options.tokenMap, clashes);
}

namespace {

// The component file of one icon; what it leaves out goes to `losses` when given.
std::string componentFile(const CodegenJob& job, const std::string& N, const CodegenOptions& options,
                          const std::map<std::string, std::string>& tokenIds, std::vector<CodegenLoss>* losses)
{
    Writer writer{options, tokenIds, std::nullopt, {}, IdReferences::References({}), losses, {}, {}};
    TokenProps tokens;
    bool instanceIds = false;
    if (job.document) {
        SVGDocument document = SVGSanitizer::ownCopy(job, losses);
        WebSupport::writeImplicitBlack(document, options);
        if (auto box = document.resolvedViewBox(); box && std::isfinite(box->x) && std::isfinite(box->y) &&
                                                        std::isfinite(box->width) && std::isfinite(box->height))
            writer.viewBox = box;
        writer.coverage = WebSupport::coverageElements(*document.root, options.colorMode);
        if (auto sheet = CSSStylesheet::gather(*document.root); !sheet.rules.empty()) {
            writer.sheetRules = std::make_shared<Writer::SheetRules>();
            writer.sheetRules->sheet = std::move(sheet);
            writer.sheetRules->matcher = std::make_unique<CSSMatcher>(writer.sheetRules->sheet, *document.root);
        }
        // Ids are global to the page: each instance prefixes the icon's own with its useId().
        writer.references = IdReferences::References::of(*document.root);
        instanceIds = writer.references.any();
        tokens = collectTokens(document, options, tokenIds, writer.coverage);
        writer.element(*document.root, instanceIds ? 2 : 1, true);
    }
    if (writer.out.empty())
        writer.out = "  <svg width={size} height={size} {...rest} />\n";

    // Every component takes idPrefix, with ids or without, so one call serves any icon; it
    // stays out of the props handed on to the root.
    std::string props;
    std::string pattern;
    if (tokens.props.empty()) {
        props = "export type " + N + "Props = React.SVGProps<SVGSVGElement> & { size?: number | string; idPrefix?: string };";
        pattern = "{ size = 24, idPrefix, ...rest }";
    } else {
        props = "export interface " + N + "Props extends React.SVGProps<SVGSVGElement> {\n";
        for (std::size_t i = 0; i < tokens.props.size(); ++i) {
            if (i)
                props += '\n';
            props += "  " + tokens.props[i] + "?: string;";
        }
        props += "\n  size?: number | string;\n  idPrefix?: string;\n}";
        pattern = "{ ";
        for (const auto& d : tokens.defaults)
            pattern += d + ", ";
        pattern += "size = 24, idPrefix, ...rest }";
    }

    std::string text;
    text.reserve(writer.out.size() + 512);
    text += "// @generated by Norv \xE2\x80\x94 do not edit\n";
    text += "import * as React from \"react\";\n\n";
    text += props;
    text += "\n\nexport const " + N + ": React.FC<" + N + "Props> = (" + pattern + ") => ";
    if (instanceIds) {
        // useId() is unique within one React root only; idPrefix makes the ids unique where
        // several roots share a page.
        text += "{\n  const autoId = React.useId();\n" + IdPrefix::tsDeclarations("  ") + "  return (\n";
        text += writer.out;
        text += "  );\n};";
    } else {
        text += "(\n";
        text += writer.out;
        text += "\n);";
    }
    text += "\n\nexport default " + N + ";";
    return text;
}

} // namespace

std::string ReactTSXTarget::emitFile(const CodegenJob& job, const std::string& identifier, const CodegenOptions& options,
                                     const std::map<std::string, std::string>& tokenIds)
{
    return componentFile(job, identifier, options, tokenIds, nullptr);
}

std::vector<CodegenOutput> ReactTSXTarget::emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const
{
    std::vector<CodegenWarning> warnings;
    return emitWithWarnings(jobs, options, warnings);
}

std::vector<CodegenOutput> ReactTSXTarget::emitWithWarnings(const std::vector<CodegenJob>& jobs,
                                                            const CodegenOptions& options, std::vector<CodegenWarning>& warnings) const
{
    const auto ids = WebSupport::componentIdentifiers(jobs, componentClashes());
    const auto tokenIds = tokenIdentifiers(options);
    return WebSupport::componentFiles(
        jobs, ids, options, kind(), warnings, "react", ".tsx",
        [&](std::size_t i, std::vector<CodegenLoss>* lost) { return componentFile(jobs[i], ids[i], options, tokenIds, lost); },
        [](const std::string& id) { return "export { " + id + " } from './" + id + "';"; });
}

} // namespace norv
