/*
 * Decides by name alone what survives when an icon's SVG is copied for output, using fixed string
 * sets and one table from element to its own attributes. Sanitizer::node() asks about the element
 * and, for most animations, the attribute it targets; attributes() and style() then ask about each
 * remaining attribute and declaration. Values are not looked at here: the sanitizer checks those
 * itself, so a yes covers only the name. The tables are built on first use, once even if several
 * threads arrive together, and are constant afterwards.
 */
#include "codegen/svg_allow_list.h"

#include <map>
#include <set>
#include <string>

namespace norv::SVGSanitizer {

namespace {

using Names = std::set<std::string, std::less<>>;

// The CSS properties SVG takes as presentation attributes, on every kept element. Values
// that name a resource (cursor, filter, mask…) are checked apart: only "#id" fragments.
const Names& presentationAttributes()
{
    // A name added here is admitted in three places: as an attribute of every kept element except
    // animations, as a declaration in such an element's style attribute, and as the target of an
    // animation. Keep entries lower-case, since style() lower-cases a property before looking it
    // up and a capital would never match.
    static const Names names{
        "alignment-baseline", "baseline-shift", "clip", "clip-path", "clip-rule", "color", "color-interpolation",
        "color-interpolation-filters", "color-rendering", "cursor", "direction", "display", "dominant-baseline",
        "enable-background", "fill", "fill-opacity", "fill-rule", "filter", "flood-color", "flood-opacity", "font",
        "font-family", "font-feature-settings", "font-kerning", "font-size", "font-size-adjust", "font-stretch",
        "font-style", "font-variant", "font-variant-caps", "font-variant-east-asian", "font-variant-ligatures",
        "font-variant-numeric", "font-variation-settings", "font-weight", "glyph-orientation-horizontal",
        "glyph-orientation-vertical", "image-rendering", "inline-size", "isolation", "kerning", "letter-spacing",
        "lighting-color", "line-height", "marker", "marker-end",
        "marker-mid", "marker-start", "mask", "mask-type", "mix-blend-mode", "opacity", "overflow", "paint-order",
        "pointer-events", "shape-rendering", "stop-color", "stop-opacity", "stroke", "stroke-dasharray",
        "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity",
        "stroke-width", "text-align", "text-anchor", "text-decoration", "text-indent", "text-orientation",
        "text-overflow", "text-rendering", "text-transform", "transform",
        "transform-box", "transform-origin", "unicode-bidi", "vector-effect", "visibility", "white-space",
        "word-spacing", "writing-mode"};
    return names;
}

// Attributes any kept element may carry: identity, language, accessibility, conditions.
const Names& globalAttributes()
{
    // These are accepted on animation elements too. "xml:lang" and "xml:space" carry the prefix
    // because resolvedName() writes it back in that form. "style", "id" and "class" are attributes
    // only: style() turns them away as property names before it asks here.
    static const Names names{"id",        "class",           "style",          "lang",
                             "xml:lang",  "xml:space",       "tabindex",       "role",
                             "title",     "requiredExtensions", "requiredFeatures", "systemLanguage"};
    return names;
}

// The key decides whether the element is kept and the set which attributes are its own. An empty
// set, as for "g", still keeps the element with the shared attributes, while a missing key drops
// it. The transparent comparator std::less<> lets a string_view be looked up without building a
// string.
const std::map<std::string, Names, std::less<>>& elementAttributes()
{
    static const std::map<std::string, Names, std::less<>> table = [] {
        // "fill" has to be listed here because allowsAttribute() denies animations the
        // presentation attributes, where other elements find theirs.
        const Names animationTiming{"begin", "dur", "end", "min", "max", "restart", "repeatCount", "repeatDur",
                                    "fill"};
        // "set" does not take this group; its entry names "to" by itself.
        const Names animationValues{"calcMode", "values", "keyTimes", "keySplines", "from", "to", "by", "additive",
                                    "accumulate"};
        // Merges three sets, so "animate" ends with 9 timing names, 9 value names and 2 of its
        // own, 20 in all. A name given twice counts once.
        auto animation = [&](std::initializer_list<const char*> own) {
            Names out = animationTiming;
            out.insert(animationValues.begin(), animationValues.end());
            out.insert(own.begin(), own.end());
            return out;
        };
        const Names shape{"pathLength"};
        // The base is taken by value, so the insert changes a copy and the shared set stays as it
        // was for the next entry: "circle" gets pathLength, cx, cy and r, and "line" does not
        // inherit cx.
        auto with = [](Names base, std::initializer_list<const char*> own) {
            base.insert(own.begin(), own.end());
            return base;
        };
        const Names textPositions{"x", "y", "dx", "dy", "rotate", "textLength", "lengthAdjust"};
        // Every primitive of a filter region names its subregion and its result.
        auto primitive = [&](std::initializer_list<const char*> own) {
            // An empty list still gives the five common names, as for "feFlood". Light sources,
            // transfer functions and "feMergeNode" are written without this helper because they
            // have no subregion or result.
            return with(Names{"x", "y", "width", "height", "result"}, own);
        };
        // Listing "href" for an element also admits "xlink:href" unless the element is an
        // animation. The name is not enough for a link to stay: keptLink() keeps a fragment only
        // where URLReferences::linkReferences() accepts the element.
        std::map<std::string, Names, std::less<>> t{
            {"svg", {"viewBox", "preserveAspectRatio", "width", "height", "x", "y", "version", "baseProfile",
                     "zoomAndPan"}},
            {"g", {}},
            {"switch", {}},
            {"defs", {}},
            {"desc", {}},
            {"title", {}},
            {"metadata", {}},
            {"symbol", {"viewBox", "preserveAspectRatio", "x", "y", "width", "height", "refX", "refY"}},
            {"use", {"href", "x", "y", "width", "height"}},
            {"image", {"href", "x", "y", "width", "height", "preserveAspectRatio"}},
            {"path", with(shape, {"d"})},
            {"rect", with(shape, {"x", "y", "width", "height", "rx", "ry"})},
            {"circle", with(shape, {"cx", "cy", "r"})},
            {"ellipse", with(shape, {"cx", "cy", "rx", "ry"})},
            {"line", with(shape, {"x1", "y1", "x2", "y2"})},
            {"polyline", with(shape, {"points"})},
            {"polygon", with(shape, {"points"})},
            {"text", textPositions},
            {"tspan", textPositions},
            {"textPath", {"href", "startOffset", "method", "spacing", "side", "path", "textLength", "lengthAdjust"}},
            {"marker", {"viewBox", "preserveAspectRatio", "refX", "refY", "markerUnits", "markerWidth",
                        "markerHeight", "orient"}},
            {"pattern", {"viewBox", "preserveAspectRatio", "x", "y", "width", "height", "patternUnits",
                         "patternContentUnits", "patternTransform", "href"}},
            {"clipPath", {"clipPathUnits"}},
            {"mask", {"x", "y", "width", "height", "maskUnits", "maskContentUnits"}},
            {"linearGradient", {"x1", "y1", "x2", "y2", "gradientUnits", "gradientTransform", "spreadMethod", "href"}},
            {"radialGradient", {"cx", "cy", "r", "fx", "fy", "fr", "gradientUnits", "gradientTransform",
                                "spreadMethod", "href"}},
            {"stop", {"offset"}},
            {"style", {"type", "media"}},
            {"view", {"viewBox", "preserveAspectRatio", "zoomAndPan"}},
            {"filter", {"x", "y", "width", "height", "filterUnits", "primitiveUnits"}},
            {"feBlend", primitive({"in", "in2", "mode"})},
            {"feColorMatrix", primitive({"in", "type", "values"})},
            {"feComponentTransfer", primitive({"in"})},
            {"feComposite", primitive({"in", "in2", "operator", "k1", "k2", "k3", "k4"})},
            {"feConvolveMatrix", primitive({"in", "order", "kernelMatrix", "divisor", "bias", "targetX", "targetY",
                                            "edgeMode", "kernelUnitLength", "preserveAlpha"})},
            {"feDiffuseLighting", primitive({"in", "surfaceScale", "diffuseConstant", "kernelUnitLength"})},
            {"feDisplacementMap", primitive({"in", "in2", "scale", "xChannelSelector", "yChannelSelector"})},
            {"feDistantLight", {"azimuth", "elevation"}},
            {"feDropShadow", primitive({"in", "dx", "dy", "stdDeviation"})},
            {"feFlood", primitive({})},
            {"feFuncA", {"type", "tableValues", "slope", "intercept", "amplitude", "exponent", "offset"}},
            {"feFuncB", {"type", "tableValues", "slope", "intercept", "amplitude", "exponent", "offset"}},
            {"feFuncG", {"type", "tableValues", "slope", "intercept", "amplitude", "exponent", "offset"}},
            {"feFuncR", {"type", "tableValues", "slope", "intercept", "amplitude", "exponent", "offset"}},
            {"feGaussianBlur", primitive({"in", "stdDeviation", "edgeMode"})},
            {"feImage", primitive({"href", "preserveAspectRatio"})},
            {"feMerge", primitive({})},
            {"feMergeNode", {"in"}},
            {"feMorphology", primitive({"in", "operator", "radius"})},
            {"feOffset", primitive({"in", "dx", "dy"})},
            {"fePointLight", {"x", "y", "z"}},
            {"feSpecularLighting", primitive({"in", "surfaceScale", "specularConstant", "specularExponent",
                                              "kernelUnitLength"})},
            {"feSpotLight", {"x", "y", "z", "pointsAtX", "pointsAtY", "pointsAtZ", "specularExponent",
                             "limitingConeAngle"}},
            {"feTile", primitive({"in"})},
            {"feTurbulence", primitive({"baseFrequency", "numOctaves", "seed", "stitchTiles", "type"})},
            // Animation of the element it stands in (no href: an element elsewhere in the
            // page is out of reach), of the attributes allowsAnimatedAttribute admits.
            {"animate", animation({"attributeName", "attributeType"})},
            {"set", with(animationTiming, {"attributeName", "attributeType", "to"})},
            {"animateTransform", animation({"attributeName", "attributeType", "type"})},
            {"animateMotion", animation({"path", "keyPoints", "rotate", "origin"})},
            {"mpath", {"href"}},
        };
        return t;
    }();
    return table;
}

// Checks what follows "aria-" or "data-": "icon-id" passes, "Id" fails for its capital. The
// sanitizer lower-cases the whole name first, so capitals in the source do not cost the attribute.
bool validNamePart(std::string_view rest)
{
    // A bare "data-" names nothing and is refused.
    if (rest.empty())
        return false;
    for (char c : rest) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and the last
        // comparison below false for them.
        const auto u = static_cast<unsigned char>(c);
        // Bytes of non-ASCII characters pass one by one, without a check that they form valid
        // UTF-8. Spaces, quotes, "=", "/" and ">" fail, so a name cannot end its attribute or tag
        // in the written markup.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || u >= 0x80))
            return false;
    }
    return true;
}

} // namespace

bool allowsElement(std::string_view element) { return elementAttributes().count(element) > 0; }

// Must agree with the table's animation entries. An animation missing here would gain the
// presentation attributes and escape the sanitizer's check of attributeName. "mpath" is not one:
// it only names the path for "animateMotion".
bool isAnimation(std::string_view element)
{
    return element == "animate" || element == "set" || element == "animateTransform" || element == "animateMotion";
}

// Tries the element's own and global names first, then the xlink, aria and data forms, then
// presentation attributes. So "fill" passes on "g" as a presentation attribute and on "animate" as
// its own, while "stroke" passes on "g" but not on "animate". style() also asks with CSS property
// names, so "width" in a style passes on "rect" but not on "g".
bool allowsAttribute(std::string_view element, std::string_view name)
{
    const auto& table = elementAttributes();
    const auto own = table.find(element);
    // An unknown element gets nothing, not even "id" or an aria name.
    if (own == table.end())
        return false;
    if (own->second.count(name) || globalAttributes().count(name))
        return true;
    // XLink's href stands wherever a plain href does (gradients name their templates so).
    if (name == "xlink:href")
        return own->second.count("href") > 0 && !isAnimation(element);
    // Accessibility and page data, in the lower case an HTML parser gives them.
    if (name.rfind("aria-", 0) == 0 || name.rfind("data-", 0) == 0)
        return validNamePart(name.substr(5));
    // A filter primitive's own colours are its presentation attributes; animations set
    // theirs through attributeName and fill means freeze there.
    return !isAnimation(element) && presentationAttributes().count(name) > 0;
}

// The element being animated is not considered: "cx" is accepted even inside a "rect". The caller
// refuses prefixed names beforehand, and a no here drops the whole animation element, not just the
// attribute.
bool allowsAnimatedAttribute(std::string_view name)
{
    // Holds only what the presentation set lacks; "transform" is found there, which is what lets
    // "animateTransform" target it. Case matters: "viewBox" matches, "viewbox" does not.
    static const Names geometry{"x",  "y",  "width", "height", "rx", "ry", "cx",     "cy",     "r",
                                "fx", "fy", "fr",    "x1",     "y1", "x2", "y2",     "d",      "points",
                                "dx", "dy", "offset", "stdDeviation", "viewBox", "startOffset", "pathLength",
                                "gradientTransform", "patternTransform", "values", "in", "in2", "k1", "k2",
                                "k3", "k4", "scale", "radius", "baseFrequency", "numOctaves", "seed",
                                "slope", "intercept", "amplitude", "exponent", "tableValues", "mode",
                                "operator"};
    // Links, style, class and id are not among them: they reach beyond the drawing.
    return presentationAttributes().count(name) > 0 || geometry.count(name) > 0;
}

} // namespace norv::SVGSanitizer
