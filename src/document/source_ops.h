#pragma once
// Edits of the SVG source text addressed by element name and 1-based occurrence, made
// in place: only the addressed stretch changes, every other byte (formatting, comments,
// attribute order, quoting) stays as it was. Hand-written scanners, no parsing.
//
// Offsets and lengths are byte offsets into the UTF-8 text. Every range returned starts
// at a "<" and ends after a ">" or before a "<", so it always falls on character
// boundaries; converting to an editor's character positions is the caller's business.
//
// Element address: the name is compared exactly (case-sensitive, prefix as written) and
// the occurrence counts every start tag of that name, self-closing ones included, in
// document order over the whole text, skipping comments, CDATA sections, processing
// instructions and the document type declaration (internal subset included). On
// well-formed text this is the numbering of SVGTreeBuilder.
#include "svg_document.h" // SVGViewBox, SVGSize

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// A stretch of the source text in bytes.
struct SourceRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const SourceRange&) const = default;
};

// The root element's view box and size as the source text states them.
struct RootDimensions {
    std::optional<SVGViewBox> viewBox;
    std::optional<SVGSize> size;

    bool operator==(const RootDimensions&) const = default;
};

namespace SVGSourceOps {

// Whether the text can be an element or attribute name in a tag: not empty, an ASCII
// letter, "_", ":" or a non-ASCII byte first, then also digits, "-" and ".". Names that
// fail this are never found and never written.
bool isValidName(std::string_view name);

// The start tag of the element, from its "<" to its ">" inclusive (a ">" inside a quoted
// value does not end it); none when there is no such element, the occurrence is below 1,
// the name is not a valid name, or an unterminated comment, CDATA section, processing
// instruction or document type comes first.
std::optional<SourceRange> startTagRange(std::string_view name, std::int64_t occurrence, std::string_view text);

// The text with the start tag at tagRange rewritten by updateAttribute. The text comes
// back unchanged when tagRange is not a "<...>" stretch inside it, or updateAttribute refuses
// the name or value.
std::string setAttribute(std::string_view text, SourceRange tagRange, std::string_view attr,
                         std::optional<std::string_view> value);

// One start tag with attr set to value (escaped, double-quoted, after a single space,
// replacing the first occurrence of the attribute outside other values), or removed
// together with the one whitespace character before it when value is none or empty. A
// new attribute goes just before "/>" or ">". An invalid attr name, or a value XML cannot
// hold (not UTF-8, control characters other than tab, LF and CR), leaves the tag unchanged.
std::string updateAttribute(std::string_view tag, std::string_view attr, std::optional<std::string_view> value);

// The whole element: its start tag alone when self-closing, else from the start tag's "<"
// to the ">" of its matching end tag (nested elements of the same name counted); none when
// not found or unbalanced.
std::optional<SourceRange> elementRange(std::string_view name, std::int64_t occurrence, std::string_view text);

// Between the end of the start tag and the "<" of the matching end tag (empty for
// "<g></g>"); none when not found, unbalanced or self-closing.
std::optional<SourceRange> innerRange(std::string_view name, std::int64_t occurrence, std::string_view text);

// The text of innerRange, or none.
std::optional<std::string> getInner(std::string_view name, std::int64_t occurrence, std::string_view text);

// The text with innerRange replaced by newInner verbatim (it is markup, not escaped);
// none when there is no inner range (so a self-closing element gets no content).
std::optional<std::string> setInner(std::string_view name, std::int64_t occurrence, std::string_view text,
                                    std::string_view newInner);

// The text without the element; when only spaces and tabs stand between its end and a
// line break, they and that line break ("\n" or "\r\n") go too. Its indentation stays.
// None when the element is not found.
std::optional<std::string> removeElement(std::string_view name, std::int64_t occurrence, std::string_view text);

// viewBox, width and height of the first "svg" start tag (attribute names matched
// case-insensitively, values read as written): the view box when it parses, the size
// when both width and height parse as lengths. Never fails; works on any text.
RootDimensions rootDimensions(std::string_view text);

} // namespace SVGSourceOps
} // namespace norv
