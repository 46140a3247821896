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
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

class SVGSourceStore;

// The attributes of one element, names in byte order (upper case before lower case), values
// with references decoded. A view that keeps its tree's storage alive: values are spans into
// the text the tree was built from wherever the text holds them as written.
class SVGSourceAttributes {
public:
    using value_type = std::pair<std::string_view, std::string_view>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SVGSourceAttributes::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        struct pointer {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };

        const_iterator() = default;
        value_type operator*() const;
        pointer operator->() const { return {**this}; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { auto old = *this; ++index_; return old; }
        const_iterator& operator--() { --index_; return *this; }
        difference_type operator-(const_iterator other) const { return difference_type(index_) - difference_type(other.index_); }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class SVGSourceAttributes;
        const_iterator(const SVGSourceStore* store, std::uint32_t index) : store_(store), index_(index) {}
        const SVGSourceStore* store_ = nullptr;
        std::uint32_t index_ = 0;
    };

    SVGSourceAttributes() = default;
    const_iterator begin() const { return {store_.get(), begin_}; }
    const_iterator end() const { return {store_.get(), begin_ + count_}; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The attribute of that name, or end().
    const_iterator find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != end(); }
    std::size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
    // The value of that attribute; throws std::out_of_range when there is none.
    std::string_view at(std::string_view name) const;
    // A copy as an ordinary map.
    std::map<std::string, std::string> toMap() const;

    bool operator==(const SVGSourceAttributes& other) const;

private:
    friend class SVGSourceNode;
    SVGSourceAttributes(std::shared_ptr<const SVGSourceStore> store, std::uint32_t begin, std::uint32_t count)
        : store_(std::move(store)), begin_(begin), count_(count)
    {
    }
    std::shared_ptr<const SVGSourceStore> store_;
    std::uint32_t begin_ = 0;
    std::uint32_t count_ = 0;
};

// One element of the source text. Compact: names are interned and attribute values are
// spans into the text, both held by storage that all nodes of one tree share (a node copied
// out of the tree keeps it alive).
class SVGSourceNode {
public:
    std::int64_t occurrence = 1; // rank among all elements named `name`, document-wide
    std::vector<SVGSourceNode> children; // child elements in document order
    std::int64_t parserLine = 0;         // where expat reported the start tag (1-based)
    std::int64_t parserColumn = 0;

    SVGSourceNode() = default;
    // A node of its own (not part of a built tree).
    SVGSourceNode(std::string name, const std::map<std::string, std::string>& attributes, std::int64_t occurrence,
                  std::vector<SVGSourceNode> children, std::int64_t parserLine, std::int64_t parserColumn);

    // Qualified name as written, prefix and case kept ("svg:rect").
    const std::string& name() const;
    // name + "#" + occurrence, e.g. "rect#3".
    std::string id() const;
    // Every attribute of the start tag.
    SVGSourceAttributes attributes() const { return {store_, attrBegin_, attrCount_}; }
    // The attribute names in display order: the preferred names first, then the rest
    // ascending by byte (upper case before lower case).
    std::vector<std::string> attributeOrder() const;
    // The tree and node-editor label: name#id-attribute, else name.class-attribute
    // (each only when not empty), else the name.
    std::string displayLabel() const;
    // The same element without its children (its address and attributes only).
    SVGSourceNode withoutChildren() const;

    // Same name, attributes, position and children.
    bool operator==(const SVGSourceNode& other) const;

private:
    friend struct SourceTreeBuildState;
    std::shared_ptr<const SVGSourceStore> store_;
    std::uint32_t name_ = 0;
    std::uint32_t attrBegin_ = 0;
    std::uint32_t attrCount_ = 0;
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
    // The same, for a text the tree may keep: attribute values become spans into it instead
    // of copies (the way to outline a large document).
    SVGTreeResult build(std::shared_ptr<const std::string> svg);

    // The 21 names listed first in attributeOrder, in order.
    static const std::vector<std::string_view>& preferredNames();
    // The display order of one element's attribute names (each name once).
    static std::vector<std::string> displayOrder(const std::map<std::string, std::string>& attributes);
    static std::vector<std::string> displayOrder(const SVGSourceAttributes& attributes);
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
