#pragma once
// The read-only outline of an SVG source text: one node per element, each addressed by
// its tag name and its 1-based occurrence among the elements of that name in document
// order. Rebuilt from the text after every change; it never feeds back into the text.
//
// Built with expat, like SVGParser, but over the whole text (declaration and document
// type included) and never throwing: malformed input yields a result with errors.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// The source tree's own error record (separate from SVGParseError, which SVGParser
// throws): returned in a list, never thrown. Lines and columns are 1-based, as expat
// counts them (columns in characters); 0, 0 for errors about the whole text.
struct SVGSourceParseError {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string message;

    // "[line:column] message"
    std::string description() const;
    bool operator==(const SVGSourceParseError&) const = default;
};

// One element of the source text.
struct SVGSourceNode {
    std::string id;   // name + "#" + occurrence, e.g. "rect#3"
    std::string name; // qualified name as written, prefix and case kept ("svg:rect")
    // Every attribute of the start tag: names as written, values with references decoded.
    std::map<std::string, std::string> attributes;
    // The attribute names in display order: the preferred names first, then the rest
    // ascending by byte (upper case before lower case).
    std::vector<std::string> attributeOrder;
    std::int64_t occurrence = 1; // rank among all elements named `name`, document-wide
    std::vector<SVGSourceNode> children; // child elements in document order
    std::int64_t parserLine = 0;         // where expat reported the start tag (1-based)
    std::int64_t parserColumn = 0;

    SVGSourceNode() = default;
    // Sets id from name and occurrence.
    SVGSourceNode(std::string name, std::map<std::string, std::string> attributes,
                  std::vector<std::string> attributeOrder, std::int64_t occurrence,
                  std::vector<SVGSourceNode> children, std::int64_t parserLine,
                  std::int64_t parserColumn);

    // The tree and node-editor label: name#id-attribute, else name.class-attribute
    // (each only when not empty), else the name.
    std::string displayLabel() const;

    bool operator==(const SVGSourceNode&) const = default;
};

// The tree id of an element address: name + "#" + occurrence.
std::string sourceNodeID(std::string_view name, std::int64_t occurrence);

struct SVGTreeResult {
    std::optional<SVGSourceNode> root; // none when the root element never ended
    std::vector<SVGSourceParseError> errors;

    bool operator==(const SVGTreeResult&) const = default;
};

class SVGTreeBuilder {
public:
    // Builds the outline of the text. Never throws on bad input: text that is not UTF-8,
    // malformed XML or nesting deeper than kMaxElementDepth stop the parse and are
    // reported in errors; elements still open at that point are not in the result.
    SVGTreeResult build(std::string_view svg);

    // The 21 names listed first in attributeOrder, in order.
    static const std::vector<std::string_view>& preferredNames();
    // The display order of one element's attribute names (each name once).
    static std::vector<std::string> displayOrder(const std::map<std::string, std::string>& attributes);
};

} // namespace norv

template <>
struct std::hash<norv::SVGSourceParseError> {
    std::size_t operator()(const norv::SVGSourceParseError& e) const noexcept;
};

template <>
struct std::hash<norv::SVGSourceNode> {
    std::size_t operator()(const norv::SVGSourceNode& node) const noexcept;
};
