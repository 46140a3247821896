#pragma once
// SVG text to an SVGDocument: strict XML through expat, with the prolog's XML declaration and
// document type lifted out verbatim first and attributes stored in a fixed order.
#include "svg_document.h"

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/error_text.h"

namespace norv {

// A parse failure: position in the text the XML reader saw (declaration and doctype cut
// out), and the reader's message. Thrown by SVGParser::parse.
struct SVGParseError : std::exception, DescribedError {
    int line = 0;
    int column = 0;
    std::string message;

    SVGParseError() = default;
    SVGParseError(int l, int c, std::string m);

    // "[line:column] message"
    std::string description() const;
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return what_.c_str(); }
    bool operator==(const SVGParseError& o) const
    {
        return line == o.line && column == o.column && message == o.message;
    }

private:
    std::string what_;
};

// Receives one parse's content in document order. Text is whole (one call per text node),
// text before the root is not reported, and comments and instructions inside a doctype's
// internal subset are not reported either: exactly the nodes SVGParser::parse keeps.
class SVGParseSink {
public:
    virtual ~SVGParseSink() = default;
    // Called once, before any node: the declaration and doctype, lifted out verbatim.
    virtual void prologue(const std::optional<std::string>& xmlDeclaration, const std::optional<std::string>& doctype) = 0;
    // An element starts; its attributes come in the stored order and may be changed in place.
    virtual void startElement(std::string_view name, std::vector<SVGAttribute>& attributes) = 0;
    virtual void endElement() = 0;
    virtual void text(std::string_view text) = 0;
    virtual void cdata(std::string_view text) = 0;
    virtual void comment(std::string_view text) = 0;
    virtual void processingInstruction(std::string_view target, std::string_view data) = 0;
};

class SVGParser {
public:
    // Parses one complete SVG text; throws SVGParseError on malformed XML, invalid UTF-8,
    // nesting deeper than kMaxElementDepth or no root element.
    SVGDocument parse(std::string_view svg);
    // Reads the same text as parse, handing each node to sink instead of building a tree
    // (memory stays proportional to the nesting, not the document); throws as parse does.
    void stream(std::string_view svg, SVGParseSink& sink);
    // How many texts the calling thread has read (parsed or streamed): lets a check see that
    // a thread, the GUI thread above all, never reads a whole document.
    static std::size_t textsReadOnThisThread();

    // The stored order of one element's attributes: preferred names first in their
    // order, then the rest ascending by code point. (A parse also keeps names equal but for
    // ASCII case, which an HTML reader takes for one, in their source order, together where
    // the first of them by code point stands; a map has no source order to keep.)
    static std::vector<std::string> orderedAttrNames(const std::map<std::string, std::string>& attributes);
    // The same order applied in place to a list of attributes with unique names.
    static void orderAttributes(std::vector<SVGAttribute>& attributes);

    // The 25 preferred attribute names, in order.
    static const std::vector<std::string_view>& preferredNames();
};

// Where the prolog's first "<?xml ... ?>" instruction (regex <\?xml[^?]*\?>) stands in text:
// {offset, length}, or length 0 when none. The prolog is what precedes the root element;
// the same text in a comment, an instruction or any later markup is not searched.
std::pair<std::size_t, std::size_t> findXmlDeclaration(std::string_view text);
// Where the prolog's "<!DOCTYPE ... >" stands, literals and an internal subset included:
// {offset, length}, or length 0 when none or unterminated.
std::pair<std::size_t, std::size_t> findDoctype(std::string_view text);
// Whether a doctype found by findDoctype carries an internal subset ("[ ... ]").
bool doctypeHasInternalSubset(std::string_view doctype);
// Whether a doctype's internal subset declares attributes ("<!ATTLIST"), outside its literals,
// comments and instructions: their defaults are no attributes of the parsed elements, yet
// browsers and librsvg apply them when they draw the text.
bool doctypeDeclaresAttributes(std::string_view doctype);
// The attributes a doctype's internal subset gives an element of that name by default (what
// a reader adds to a start tag that does not write them), in declaration order; none when
// the doctype declares none or does not read.
std::vector<SVGAttribute> doctypeDefaults(std::string_view doctype, std::string_view element);
// The message for an XML reader error code, with the reader's own text, naming the cause
// where the reader's text hides it (entity bombs, external entities).
std::string xmlErrorMessage(int code, std::string_view readerText);
// Whether an XML declaration's version is one of XML 1 ("1." and digits): the only ones
// browsers read, whatever the XML reader would take.
bool isXMLOneVersion(std::string_view version);
// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace norv
