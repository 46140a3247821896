#pragma once
// CSS custom properties (--name: value in a style attribute, inherited by the element's
// descendants) resolved as a browser resolves them, for outputs that draw without CSS.
#include "document/svg_document.h"

namespace norv::CustomProperties {

// Whether any attribute of the element or its descendants holds a var() reference.
bool usesVar(const SVGElement& root);

// Whether a style element of the document uses var(): its custom properties follow the
// sheet's selectors, which resolved() does not resolve.
bool sheetUsesVar(const SVGElement& root);

// A deep copy of the document in which every var(--name[, fallback]) in an attribute value
// or a style declaration is replaced by the custom property's value the element inherits:
// the nearest definition (its own style attribute's, else its ancestors', the last of a name
// winning), resolved where it is made; else by the fallback. A value that still cannot be
// resolved (no definition, no fallback, a cycle, past the bounds on work and size) is invalid
// as CSS makes it: the declaration or attribute goes, so the property is unset.
// The document itself when nothing uses var().
SVGDocument resolved(const SVGDocument& document);

} // namespace norv::CustomProperties
