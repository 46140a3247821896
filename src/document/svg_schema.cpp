/*
 * Holds the name tables and merges them on request. elementAttrs is the one source for both the
 * element list and the per-element lookup, and ownThen puts an element's own names before a shared
 * tail; attrs and inspectorAttrs differ only in the tail they pass. The tables are function-local
 * statics, built on first call and returned by reference, while each merged list is a new vector
 * that belongs to the caller.
 */
#include "svg_schema.h"

#include <algorithm>

namespace norv::SVGSchema {

const std::vector<std::string>& commonAttrs()
{
    static const std::vector<std::string> names = {
        "id", "class", "style", "fill", "stroke", "stroke-width", "stroke-linecap",
        "stroke-linejoin", "stroke-dasharray", "stroke-miterlimit", "opacity", "fill-opacity",
        "stroke-opacity", "transform", "clip-path", "mask", "filter", "visibility", "display"};
    return names;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& elementAttrs()
{
    // The transparent std::less<> lets ownThen search by string_view without building a string. A
    // row with an empty list, such as "g", still matters: it puts the name into elements().
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"svg", {"xmlns", "xmlns:xlink", "viewBox", "width", "height", "preserveAspectRatio", "version"}},
        {"g", {}},
        {"defs", {}},
        {"symbol", {"viewBox", "preserveAspectRatio"}},
        {"use", {"href", "xlink:href", "x", "y", "width", "height"}},
        {"path", {"d", "pathLength", "fill-rule"}},
        {"rect", {"x", "y", "width", "height", "rx", "ry"}},
        {"circle", {"cx", "cy", "r"}},
        {"ellipse", {"cx", "cy", "rx", "ry"}},
        {"line", {"x1", "y1", "x2", "y2"}},
        {"polyline", {"points"}},
        {"polygon", {"points"}},
        {"text", {"x", "y", "dx", "dy", "text-anchor", "font-size", "font-family", "font-weight", "font-style",
                  "letter-spacing"}},
        {"tspan", {"x", "y", "dx", "dy", "text-anchor", "font-size", "font-family", "font-weight"}},
        {"image", {"href", "xlink:href", "x", "y", "width", "height", "preserveAspectRatio"}},
        {"linearGradient",
         {"x1", "y1", "x2", "y2", "gradientUnits", "gradientTransform", "spreadMethod", "href"}},
        {"radialGradient",
         {"cx", "cy", "r", "fx", "fy", "gradientUnits", "gradientTransform", "spreadMethod", "href"}},
        {"stop", {"offset", "stop-color", "stop-opacity"}},
        {"clipPath", {"clipPathUnits"}},
        {"mask", {"x", "y", "width", "height", "maskUnits", "maskContentUnits"}},
        {"pattern", {"x", "y", "width", "height", "patternUnits", "patternTransform", "viewBox", "href"}},
        {"marker", {"markerUnits", "refX", "refY", "markerWidth", "markerHeight", "orient", "viewBox"}},
        {"filter", {"x", "y", "width", "height", "filterUnits", "primitiveUnits"}},
        {"feGaussianBlur", {"in", "stdDeviation", "edgeMode", "result"}},
        {"feOffset", {"in", "dx", "dy", "result"}},
        {"feColorMatrix", {"in", "type", "values", "result"}},
        {"feFlood", {"flood-color", "flood-opacity", "result"}},
        {"feComposite", {"in", "in2", "operator", "k1", "k2", "k3", "k4", "result"}},
        {"feMerge", {"result"}},
        {"feMergeNode", {"in"}},
        {"title", {}},
        {"desc", {}},
        {"style", {"type"}},
    };
    return table;
}

const std::vector<std::string>& elements()
{
    // Derived from the table's keys, so a row added there shows up here without a second edit,
    // already sorted.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, attrs] : elementAttrs()) // std::map: ascending by byte
            out.push_back(name);
        return out;
    }();
    return names;
}

namespace {

std::vector<std::string> ownThen(std::string_view element, const std::vector<std::string>& tail)
{
    std::vector<std::string> out;
    const auto& table = elementAttrs();
    // The match is exact and case-sensitive: "clippath" finds no row, and the result is then the
    // tail alone.
    if (auto it = table.find(element); it != table.end())
        out = it->second;
    // Searching out rather than the element's row also drops a name repeated within the tail. For
    // "circle" with the inspector tail the result is cx, cy, r, fill, stroke, stroke-width,
    // opacity, transform, id.
    for (const auto& name : tail)
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    return out;
}

} // namespace

std::vector<std::string> attrs(std::string_view element)
{
    return ownThen(element, commonAttrs());
}

std::vector<std::string> inspectorAttrs(std::string_view element)
{
    static const std::vector<std::string> inspector = {"fill", "stroke", "stroke-width", "opacity", "transform", "id"};
    return ownThen(element, inspector);
}

} // namespace norv::SVGSchema
