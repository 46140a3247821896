#pragma once
// Where a document paints a colour: every place a paint property is written, whether as an
// attribute, in a style attribute or in a style sheet. The palette counts these places and
// the colour mappings rewrite them, so both read a document through these rules:
// - fill, stroke and stop-color paint wherever they are written;
// - flood-color paints on feFlood and feDropShadow, lighting-color on feDiffuseLighting and
//   feSpecularLighting, and in a sheet when the document has such an element;
// - color paints only through currentColor: anywhere, once the document paints some
//   property with currentColor, and nowhere otherwise;
// - a declaration block (a style attribute, a rule) counts each property once, by the
//   declaration that takes effect there;
// - a paint server's fallback colour ("url(#g) #555761") is the colour of its place: it
//   paints whenever the reference does not, as in symbolic icons whose servers are missing;
// - only elements the canvas draws as SVG count (in the SVG namespace or in none), and only
//   style elements of CSS; comments, text and other markup never do.
#include "document/css_reader.h"
#include "document/svg_document.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv::PaintPlaces {

enum class Role : unsigned char { fill, stroke, stop, other };

// The role of a paint property (lower-case name): fill, stroke, stop (stop-color) or other
// (flood-color, lighting-color, color); none for any other property.
std::optional<Role> roleOf(std::string_view property);

// What the document must hold for a place to paint.
enum class Condition : unsigned char { never, always, currentColor, floods, lights };

// What a whole document holds that decides the conditions.
struct Reach {
    bool currentColor = false; // some paint property is currentColor
    bool floods = false;       // an feFlood or feDropShadow element
    bool lights = false;       // an feDiffuseLighting or feSpecularLighting element

    bool operator==(const Reach&) const = default;
};

// The condition of a paint property written on an element of that local name, and in a sheet.
Condition onElement(std::string_view property, std::string_view localName);
Condition inSheet(std::string_view property);
bool holds(Condition condition, const Reach& reach);

// The colour part of a paint value: the fallback after a paint server's url(...), else the
// value itself (a view into `value`; empty when a url has no fallback).
std::string_view colorPart(std::string_view value);

// A place of one element: its attribute `attribute`, or one declaration of its style
// attribute when `declaration` is set. `value` is the colour part of what is written, a
// view into the attribute's value.
struct Place {
    std::size_t attribute = 0;
    std::optional<CSSReader::Declaration> declaration;
    std::string property; // lower case
    std::string_view value;
    Condition condition = Condition::always;
};

// Calls visit with every paint place of an element's attributes, in attribute order (the
// declarations of its style attribute in text order). The values point into `attributes`.
void forEachPlace(std::string_view localName, const std::vector<SVGAttribute>& attributes,
                  const std::function<void(const Place&)>& visit);

// A place of a style sheet: one declaration (offsets into the sheet text); `value` is the
// colour part of its value, a view into the sheet text.
struct SheetPlace {
    CSSReader::Declaration declaration;
    std::string property; // lower case
    std::string_view value;
    Condition condition = Condition::always;
};

// Calls visit with every paint place of a sheet, in text order.
void forEachSheetPlace(std::string_view sheet, const std::function<void(const SheetPlace&)>& visit);

// Adds what one element and its attributes bring to a document's reach.
void noteElement(Reach& reach, std::string_view localName, const std::vector<SVGAttribute>& attributes);
// Adds what an element's kind brings (filter primitives that paint), and one place's value.
void noteKind(Reach& reach, std::string_view localName);
void notePlace(Reach& reach, std::string_view property, std::string_view value);
// Adds what a sheet brings.
void noteSheet(Reach& reach, std::string_view sheet);

// Follows the namespaces declared while a document's elements open and close, including
// those a doctype's internal subset declares by default (which browsers apply).
class Namespaces {
public:
    // The document's doctype, before the first element.
    void setDoctype(std::string_view doctype);
    // An element opens: whether it is one the canvas draws as SVG (SVG namespace or none).
    bool enter(std::string_view qualifiedName, const std::vector<SVGAttribute>& attributes);
    // Whether the element just entered may hold a CSS sheet: a style element of SVG or
    // XHTML whose type, if any, is text/css.
    bool isSheet(std::string_view qualifiedName, const std::vector<SVGAttribute>& attributes) const;
    // The innermost element closes.
    void leave();

private:
    std::string uriOf(std::string_view prefix) const;

    void bind(const SVGAttribute& attribute);

    std::vector<std::pair<std::string, std::string>> bindings_; // prefix ("" for default), uri
    std::vector<std::size_t> marks_;                            // bindings_ size per open element
    std::string doctype_;                                       // kept only when it declares attributes
    std::vector<std::pair<std::string, std::vector<SVGAttribute>>> defaults_; // its xmlns defaults by element
};

// The local part of a qualified name.
std::string_view localName(std::string_view qualifiedName);

// Reads a text as the canvas draws it: calls `element` with each SVG element's local name
// and attributes and `sheet` with each CSS sheet's text (its text and CDATA children joined,
// handed over when the style element ends), in document order. False when the text does
// not parse; what was read before the fault has been handed over.
bool readDocument(std::string_view svg,
                  const std::function<void(std::string_view localName, const std::vector<SVGAttribute>&)>& element,
                  const std::function<void(std::string_view sheet)>& sheet);

// The reach of a whole document: of its text (one streaming read; a text that does not
// parse gives what was read before the fault) or of its parsed tree.
Reach reachOf(std::string_view svg);
Reach reachOf(const SVGDocument& document);

// One replacement in a text: [begin, end) becomes `text`.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

// The text with the edits made (sorted, not overlapping).
std::string applyEdits(std::string_view text, const std::vector<Edit>& edits);

// Pieces of text that read as one (a style element's text and CDATA children) with edits
// of the joined text made in them: each edit lands in the piece where it begins, and what it
// covers of later pieces goes. Returns the new pieces.
std::vector<std::string> applyEditsAcross(const std::vector<std::string_view>& pieces, const std::vector<Edit>& edits);

} // namespace norv::PaintPlaces
