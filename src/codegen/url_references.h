#pragma once
// How a browser reads the links and url() values an icon carries: what its URL parser makes
// of a value, which places name an element of the page and which fetch, and where each
// url() of CSS text stands. The code outputs keep a reference only where it names an
// element, so that what they carry never makes a page request anything, itself included.
#include <string>
#include <string_view>
#include <vector>

namespace norv::URLReferences {

// The value as the URL parser of a page reads it: leading and trailing C0 controls and
// spaces (U+0000 to U+0020) stripped, ASCII tabs and line breaks removed anywhere, nothing
// else changed (DEL, C1 controls, no-break and other Unicode spaces stay).
std::string urlParserInput(std::string_view value);

// Whether a "#id" link on the element (its href) names an element of the page: use,
// textPath, mpath, gradients, patterns and filters do; image and feImage fetch what they
// name (the page itself for a fragment).
bool linkReferences(std::string_view element);

// Whether a url() in the value of the CSS property (or presentation attribute, any case)
// names an element: fill, stroke, clip-path, mask, filter and the markers. Everywhere else
// (backgrounds, cursors, list markers, border and mask images, content, a font's source,
// custom properties a var() may carry anywhere) a url() is fetched.
bool cssReferences(std::string_view property);

// What CSS text is: one property's value, the declarations of a style attribute, or a sheet.
enum class CSSText { value, declarations, sheet };

// One url() of CSS text as a browser's tokenizer reads it.
struct CSSURL {
    std::string target;   // the string it holds as written: a quoted string's content, else trimmed
    std::string property; // the property whose value holds it, lower-cased; empty outside any
};

// Every url() of the text (names compared without case), with the property each stands in:
// `property` for a value; in declarations and in the declaration blocks of a sheet, the name
// before the declaration's ":"; outside declarations (a selector, an at-rule's prelude), none.
// Comments and strings are skipped as a tokenizer skips them.
std::vector<CSSURL> cssURLs(std::string_view css, CSSText text, std::string_view property = {});

} // namespace norv::URLReferences
