#pragma once
// The one step every code target that writes document content takes: a copy of the icon
// that holds SVG presentation content only. Generated code is pasted into other people's
// pages, so what it may carry is an allow-list (the document engine's schema plus the
// inert presentation attributes), never a list of known-bad things.
#include "document/svg_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace norv::SVGSanitizer {

inline constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";
inline constexpr std::string_view kXLinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// Presentation attributes (and style properties) every kept element may carry beyond the
// schema's own lists; none of them names a resource other than a fragment of the icon.
const std::vector<std::string>& presentationAttrs();

// Whether the element (an SVG local name) and the attribute (its written name once
// namespaces are resolved: "href", "xlink:href", "xml:space", "fill") are allowed together.
bool allowsAttribute(std::string_view element, std::string_view name);

// Whether the text holds a link that runs script or opens a document (javascript:,
// livescript:, data:text/html, data:application/xhtml+xml) anywhere, with white space and
// control characters in it ignored, letters compared without case.
bool holdsScriptURL(std::string_view text);

// Whether every url(...) in the text names a fragment of the icon ("#id"), and the text
// has no other way of fetching (@import, image-set(), expression(), bindings).
bool fetchesNothing(std::string_view text);

// The document reduced to the allow-list: elements resolved by namespace URI (whatever
// prefix they use); SVG elements of the schema kept, "a" and "switch" replaced by their
// children, everything else (foreignObject, script, animation, other namespaces) dropped
// with its content; attributes outside the allow-list, values that hold a script link or
// fetch anything, and links other than "#fragment" (or a data:image on <image>) dropped;
// style attributes kept declaration by declaration under the same rules (custom properties
// too); text kept only in
// text, tspan, title, desc and style, and only while it holds no script link (a style sheet
// only while it fetches nothing), comments likewise; no doctype or processing instructions.
// The root is always an svg element in the SVG namespace (an empty one when the document
// has none).
SVGDocument sanitized(const SVGDocument& document);

} // namespace norv::SVGSanitizer
