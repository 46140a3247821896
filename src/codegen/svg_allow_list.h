#pragma once
// What generated code may carry of an icon: every SVG element and attribute that cannot run
// script, fetch or navigate. Names are SVG's own, case-sensitive ("feBlend", "viewBox").
#include <string_view>

namespace norv::SVGSanitizer {

// Whether the element (an SVG local name) is kept: shapes, structure, paint servers,
// clipping and masking, every filter primitive, text, style sheets, descriptions and
// animation. Scripts, foreign objects, links, fonts and cursors are not.
bool allowsElement(std::string_view element);

// Whether the attribute (its written name once namespaces are resolved: "href",
// "xlink:href", "xml:lang", "fill") is kept on the element: the element's own attributes,
// the presentation attributes, and the inert global ones (id, class, style, lang,
// xml:lang, xml:space, tabindex, role, title, every aria-* and data-*). No event handler.
bool allowsAttribute(std::string_view element, std::string_view name);

// Whether an animation may set the attribute: a presentation or geometry attribute of SVG,
// never a link, a style or a handler.
bool allowsAnimatedAttribute(std::string_view name);

// Whether the element animates the one it stands in (animate, set, animateTransform,
// animateMotion).
bool isAnimation(std::string_view element);

} // namespace norv::SVGSanitizer
