#pragma once
// The one step every code target that writes document content takes: a copy of the icon
// that holds SVG presentation content only. Generated code is pasted into other people's
// pages, so what it may carry is an allow-list (svg_allow_list.h), never a list of known-bad
// things; and it is written so that an HTML parser reads the same tree an XML parser does.
#include "codegen/codegen_model.h"
#include "codegen/svg_allow_list.h"
#include "codegen/url_references.h"
#include "document/svg_document.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// A document reduced to the allow-list (sanitized() below), and what that left out.
struct SanitizedCopy {
    SVGDocument document;
    std::vector<CodegenLoss> removed;
};

} // namespace norv

namespace norv::SVGSanitizer {

inline constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";
inline constexpr std::string_view kXLinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// Whether the text holds a link that runs script or opens a document (javascript:,
// livescript:, data:text/html, data:application/xhtml+xml) anywhere, with white space and
// control characters in it ignored, letters compared without case.
bool holdsScriptURL(std::string_view text);

// Whether CSS text requests nothing when a browser reads it as `text` (the value of
// `property`, a style attribute's declarations, or a sheet): every url() names a fragment
// of the icon, "#" first as written, and stands where a url() names an element (fill,
// stroke, clip-path, mask, filter, markers; never a background, cursor, font source or
// custom property); no other way of fetching (@import, image-set(), image(), src(),
// expression(), bindings, CSS escapes).
bool fetchesNothing(std::string_view css, URLReferences::CSSText text, std::string_view property = {});

// The document reduced to the allow-list: elements resolved by namespace URI (whatever
// prefix they use, bound by a start tag or by the doctype's defaults); allowed SVG elements kept, "a" replaced by its children, everything
// else (foreignObject, script, animation of links or handlers, other namespaces) dropped
// with its content; attributes outside the allow-list, event handlers, values that hold a
// script link or fetch anything dropped; links kept only as a page's URL parser reads
// them (a "#fragment" on an element that names one, never on image or feImage, which fetch;
// a data:image raster on those two), and written so; aria-* and data-* names in lower case,
// the first in the source of names equal so kept, the others named; style attributes kept
// declaration by declaration under the same rules (custom properties too). Text is kept only in text, tspan, textPath, title, desc and
// style, and only while it holds no script link; title, desc and style hold text alone. A
// style sheet is judged as a browser reads it, its text pieces joined (what stood between
// them gone), and kept only while that whole fetches nothing. CDATA sections become text; comments,
// processing instructions, the XML declaration and the doctype go, since an HTML parser
// reads them otherwise. The root is always an svg element in the SVG namespace (an empty
// one when the document has none). What goes is added to `removed` when given, counted by
// name (an element or attribute, "comment", "prefix:*" for another namespace's
// attributes), the dropped declaration and doctype aside.
SVGDocument sanitized(const SVGDocument& document, std::vector<CodegenLoss>* removed = nullptr);

// The job's allow-list copy: the one the engine made, else made now (an empty document for a
// job without one). Shared: read it, never change it.
std::shared_ptr<const SanitizedCopy> copyOf(const CodegenJob& job);

// sanitized(*job.document, removed) as a copy of its own to change: the engine's shared copy
// duplicated when there is one (the allow-list's checks not run again), else made now.
SVGDocument ownCopy(const CodegenJob& job, std::vector<CodegenLoss>* removed);

} // namespace norv::SVGSanitizer
