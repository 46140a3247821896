#pragma once
// What a document's style sheets give one property of one element, read the way the palette
// reads sheets (CSSReader, PaintPlaces): the rules at a sheet's top level whose selector is a
// list of compound selectors of a type (or "*"), classes and an id. A selector with a
// combinator, a pseudo-class, an attribute test or a namespace matches nothing here; a
// rule inside @media or @supports is not counted. Of the matching declarations the one that
// takes effect wins: important first, then the higher specificity, then the later one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv::SheetCascade {

// The element as selectors see it: its local name, id and class attribute as written.
struct Element {
    std::string_view localName;
    std::string_view id;
    std::string_view classes;
};

// The value a sheet declares for `property` (lower case) on the element, without blanks and
// "!important"; none when no rule of any of the sheets matches with that property.
std::optional<std::string> sheetValue(const std::vector<std::string>& sheets, const Element& element,
                                      std::string_view property);

// The text of every CSS sheet of a document, in document order (none when it does not parse
// up to its first sheet).
std::vector<std::string> sheetsOf(std::string_view svg);

} // namespace norv::SheetCascade
