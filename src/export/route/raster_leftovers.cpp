#include "export/route/raster_leftovers.h"

#include "export/route/raster_css.h"

#include <algorithm>
#include <array>

namespace norv {

namespace {

bool among(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Properties that style text alone: on content without glyphs they draw nothing. (The font
// size is asked apart: lengths in em are measured by it.)
bool textProperty(std::string_view name)
{
    if (name.substr(0, 5) == "font-" && name != "font-size")
        return true;
    if (name.substr(0, 5) == "text-" && name != "text-rendering" && name != "text-shadow")
        return true;
    return among(name, {"letter-spacing", "word-spacing", "line-height", "direction", "unicode-bidi",
                        "writing-mode", "block-progression", "dominant-baseline", "alignment-baseline",
                        "baseline-shift", "white-space", "shape-inside", "shape-subtract", "shape-padding",
                        "shape-margin", "inline-size", "glyph-orientation-horizontal",
                        "glyph-orientation-vertical", "kerning", "word-wrap", "word-break", "overflow-wrap",
                        "hyphens", "tab-size"});
}

// Names neither engine knows, which vector editors write out: a declaration of one is
// dropped wherever it stands.
bool editorProperty(std::string_view name)
{
    return name.substr(0, 10) == "-inkscape-" ||
           among(name, {"block-progression", "filter-blend-mode", "filter-gaussianBlur-deviation", "solid-color",
                        "solid-opacity", "font-variant-east_asian"});
}

// The geometry attributes each shape reads; another shape's are not read on it.
bool ownGeometry(std::string_view element, std::string_view name)
{
    if (element == "rect")
        return among(name, {"x", "y", "width", "height", "rx", "ry"});
    if (element == "circle")
        return among(name, {"cx", "cy", "r"});
    if (element == "ellipse")
        return among(name, {"cx", "cy", "rx", "ry"});
    if (element == "line")
        return among(name, {"x1", "y1", "x2", "y2"});
    if (element == "polyline" || element == "polygon")
        return name == "points";
    return element == "path" && name == "d";
}

bool geometryAttribute(std::string_view name)
{
    return among(name, {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points",
                        "d"});
}

// Where text properties draw nothing: on shapes, and on groups that hold no text. (Not on a
// viewport: the page lays an svg element out in the writing mode it is given.)
bool textlessHere(std::string_view element, bool holdsText)
{
    return isShape(element) || (!holdsText && (element == "g" || element == "a" || element == "switch" ||
                                               element == "defs"));
}

} // namespace

bool isShape(std::string_view element)
{
    return among(element, {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"});
}

std::optional<std::string_view> inertProperty(std::string_view element, std::string_view property,
                                              std::string_view value, Written where, bool holdsText)
{
    (void)where;
    if (editorProperty(property))
        return kInertEditorProperty;
    if (property == "enable-background")
        return kInertEnableBackground;
    // Not inherited, and the initial value: it changes nothing wherever it stands.
    if (property == "isolation" && cssTrim(value) == "auto")
        return kInertIsolation;
    if (textProperty(property) && textlessHere(element, holdsText))
        return kInertTextProperty;
    return std::nullopt;
}

std::optional<std::string_view> inertFontSize(std::string_view element, std::string_view property,
                                              bool usesFontUnits)
{
    if ((property == "font-size" || property == "font") && isShape(element) && !usesFontUnits)
        return kInertTextProperty;
    return std::nullopt;
}

std::optional<std::string_view> inertAttribute(std::string_view element, std::string_view name,
                                               std::string_view value)
{
    if (isShape(element) && geometryAttribute(name) && !ownGeometry(element, name))
        return kInertGeometry;
    // (A text property neither engine takes as an attribute; were it read, it would draw
    // nothing on a shape.)
    if (isShape(element) && (textProperty(name) || name == "font"))
        return kInertTextProperty;
    if (editorProperty(name))
        return kInertEditorProperty;
    if (name == "enable-background")
        return kInertEnableBackground;
    if (name == "isolation" && cssTrim(value) == "auto")
        return kInertIsolation;
    return std::nullopt;
}

std::optional<std::string_view> inertMiterLimit(std::string_view element, bool joinsNotMitred)
{
    if (isShape(element) && joinsNotMitred)
        return kInertMiterLimit;
    return std::nullopt;
}

} // namespace norv
