/*
 * Builds the optional part of a path tag: settings at their default are skipped, and the rest
 * become ready-made attribute strings. Fill settings come first, then stroke settings, with dash
 * text taken from the source only after a character check.
 */
#include "codegen/targets/shape_attributes.h"

#include "codegen/targets/web_support.h"

namespace norv::WebSupport {

namespace {

// Only digits, signs, dots, exponents, commas, spaces and units pass into a dash list;
// anything else in the source text is no dash pattern a renderer would accept.
bool isDashList(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        // The test is per character, not of the grammar: "4 2" and "5px,10%" pass, while a quote,
        // angle bracket, tab or capital unit such as "PX" rejects the whole list.
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ' || c == '-' || c == '+' ||
                        c == 'e' || c == 'E' || c == '%' || (c >= 'a' && c <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> drawingAttributes(const DrawableShape& shape, bool hasStroke, AttributeCase nameCase)
{
    const bool svg = nameCase == AttributeCase::svg;
    std::vector<std::string> out;
    // Values are inserted unescaped, so source text must pass isDashList first; it admits no quote
    // that could end the attribute early.
    auto add = [&](const char* svgName, const char* reactName, const std::string& value) {
        out.push_back(std::string(svg ? svgName : reactName) + "=\"" + value + "\"");
    };
    if (shape.fillOpacity != 1)
        add("fill-opacity", "fillOpacity", number(shape.fillOpacity));
    if (shape.fillRule == FillRule::evenOdd)
        add("fill-rule", "fillRule", "evenodd");
    // Fill pieces already gathered are still returned, so an even-odd shape without a stroke
    // yields just its fill rule.
    if (!hasStroke)
        return out;
    if (shape.strokeOpacity != 1)
        add("stroke-opacity", "strokeOpacity", number(shape.strokeOpacity));
    if (shape.strokeLineCap != LineCap::butt)
        add("stroke-linecap", "strokeLinecap", shape.strokeLineCap == LineCap::round ? "round" : "square");
    if (shape.strokeLineJoin != LineJoin::miter)
        add("stroke-linejoin", "strokeLinejoin", shape.strokeLineJoin == LineJoin::round ? "round" : "bevel");
    if (shape.strokeMiterLimit != 4)
        add("stroke-miterlimit", "strokeMiterlimit", number(shape.strokeMiterLimit));
    if (shape.strokeDashArray && isDashList(*shape.strokeDashArray)) {
        add("stroke-dasharray", "strokeDasharray", *shape.strokeDashArray);
        // Nested because an offset has no effect without a dash pattern; a rejected offset leaves
        // the pattern in place.
        if (shape.strokeDashOffset && isDashList(*shape.strokeDashOffset))
            add("stroke-dashoffset", "strokeDashoffset", *shape.strokeDashOffset);
    }
    return out;
}

} // namespace norv::WebSupport
