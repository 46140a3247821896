#pragma once
// In-memory element tree of one SVG text: a short-lived working copy that is parsed,
// changed or read, serialized and dropped.
//
// Names and values are compared byte for byte. SVG names are ASCII in practice, and the
// parser hands over UTF-8 exactly as written, so plain equality stands in for Unicode
// canonical equivalence without normalising anything.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Deepest element nesting the parsers accept; every recursive walk elsewhere in the
// engine can rely on it to stay far from the stack limit.
inline constexpr std::size_t kMaxElementDepth = 1000;

struct SVGAttribute {
    std::string name;  // qualified name as written, e.g. "xlink:href"
    std::string value; // references resolved; escaped again only on output

    bool operator==(const SVGAttribute&) const = default;
};

class SVGElement;
using SVGElementPtr = std::shared_ptr<SVGElement>;

// One child of an element (or a prolog/epilog entry). Element nodes refer to their
// element: copying a node shares the element, as copying a reference would.
struct SVGNode {
    enum class Kind : std::uint8_t { element, text, comment, cdata, pi };

    Kind kind = Kind::text;
    std::string text;      // text, comment or CDATA content; the target of a pi
    std::string data;      // pi data (empty when the instruction had none)
    SVGElementPtr element; // set for element nodes only

    static SVGNode makeElement(SVGElementPtr element);
    static SVGNode makeText(std::string text);
    static SVGNode makeComment(std::string text);
    static SVGNode makeCData(std::string text);
    static SVGNode makePI(std::string target, std::string data);

    // The element of an element node, nullptr for every other kind.
    SVGElement* asElement() const { return kind == Kind::element ? element.get() : nullptr; }
    const std::string& target() const { return text; }

    // Same kind and equal payloads; elements compare structurally.
    bool operator==(const SVGNode& other) const;
};

class SVGElement {
public:
    std::string name;
    std::vector<SVGAttribute> attributes;
    std::vector<SVGNode> children;

    explicit SVGElement(std::string name, std::vector<SVGAttribute> attributes = {},
                        std::vector<SVGNode> children = {});
    // Tears deep subtrees down without recursion.
    ~SVGElement();
    SVGElement(const SVGElement&) = delete;
    SVGElement& operator=(const SVGElement&) = delete;

    static SVGElementPtr make(std::string name, std::vector<SVGAttribute> attributes = {},
                              std::vector<SVGNode> children = {});

    // Value of the first attribute with that name, if any.
    std::optional<std::string> attr(std::string_view name) const;
    // Pointer to the first attribute value with that name (no copy); nullptr if none.
    const std::string* findAttr(std::string_view name) const;
    // Sets the first attribute of that name in place, or appends it; nullopt removes all.
    void setAttr(std::string_view name, std::optional<std::string> value);
    // Removes every attribute with that name, keeping the others' order.
    void removeAttr(std::string_view name);
    // Whether any attribute has that name.
    bool hasAttr(std::string_view name) const;
    // Appends a node at the end of the children.
    void appendChild(SVGNode node);
    // The element children in order (not recursive).
    std::vector<SVGElementPtr> childElements() const;

    // Calls body with this element, then each descendant element depth first, parents
    // before children. A node's children are taken after body has run on it, so changes
    // body makes to the element it is given decide which children are visited next.
    void walkElements(const std::function<void(SVGElement&)>& body);
    // The same traversal, named for callers whose body changes children.
    void mutatingWalk(const std::function<void(SVGElement&)>& body) { walkElements(body); }

    // Structural equality: name, attributes in order, children in order.
    bool operator==(const SVGElement& other) const;
};

struct SVGViewBox {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SVGViewBox&) const = default;
};

struct SVGSize {
    double width = 0, height = 0;
    bool operator==(const SVGSize&) const = default;
};

struct SVGDocument {
    std::optional<std::string> xmlDeclaration; // verbatim "<?xml ... ?>"
    std::optional<std::string> doctype;        // verbatim "<!DOCTYPE ... >"
    std::vector<SVGNode> prolog;               // comments and PIs before the root
    SVGElementPtr root;
    std::vector<SVGNode> epilog; // nodes after the root

    // The root's viewBox as four numbers with positive width and height.
    std::optional<SVGViewBox> viewBox() const;
    // The root's width and height as plain positive numbers ("px"/"pt" suffix ignored).
    std::optional<SVGSize> declaredSize() const;
    // viewBox, else a box at the origin of the declared size, else none.
    std::optional<SVGViewBox> resolvedViewBox() const;
};

// Reads a whole text as a C-locale floating-point number (sign, digits, fraction,
// exponent; nothing around it). Independent of the process locale.
std::optional<double> parseCNumber(std::string_view text);

// The numbers of a list (a view box, points, a transform's arguments…) by SVG's grammar:
// commas and XML white space part them, and so does a sign or a second decimal point
// ("-100-100" is two numbers, ".5.5" too); a piece that holds anything but numbers is
// skipped.
std::vector<double> parseNumberList(std::string_view text);

// One length as the root's width/height read it: trimmed of spaces and tabs, "%"
// refused, a "px" then a "pt" suffix dropped, no unit conversion.
std::optional<double> parsePlainLength(std::string_view text);

} // namespace norv
