#pragma once
// SVGDocument back to text: compact (adds nothing) or indented for generated code.
#include "svg_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace norv {

struct SVGSerializerOptions {
    bool pretty = false;
    std::string indent = "  ";
    // Every character that delimits markup written as a reference: ">" and "'" in
    // attribute values, both quotes in text too (for text pasted into HTML pages).
    bool escapeAllDelimiters = false;

    static const SVGSerializerOptions& defaults(); // compact
    static const SVGSerializerOptions& prettyPrinted(); // indented by two spaces
};

namespace SVGSerializer {
// Writes the whole document; never fails and never changes it.
std::string serialize(const SVGDocument& document,
                      const SVGSerializerOptions& options = SVGSerializerOptions::defaults());
// Writes one element and its subtree at the given depth onto out.
void writeElement(const SVGElement& element, std::string& out, int depth,
                  const SVGSerializerOptions& options);
// Writes "<name" and the attributes (escaped, in the order given) onto out; the tag is left
// open for "/>" or ">".
void writeOpenTag(std::string_view name, const std::vector<SVGAttribute>& attributes, std::string& out);
} // namespace SVGSerializer

namespace XMLEscape {
// For a value between double quotes: & " < escaped, everything else verbatim.
std::string attribute(std::string_view text);
// For character data: & < > escaped.
std::string text(std::string_view text);
// The same, appended onto out.
void appendAttribute(std::string& out, std::string_view text);
void appendText(std::string& out, std::string_view text);
// The same with > and ' escaped in attribute values, " and ' in text as well.
void appendAttributeAll(std::string& out, std::string_view text);
void appendTextAll(std::string& out, std::string_view text);
} // namespace XMLEscape

} // namespace norv
