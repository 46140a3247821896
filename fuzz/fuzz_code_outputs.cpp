// Any document: the sanitised copy every code target starts from, and the SVG files of the
// targets that write document content, hold the allow-list only (names resolved by
// namespace URI, no script link, nothing fetched: links only as the URL parser reads them,
// fragments only where they reference); sanitising twice changes nothing.
#include "codegen/codegen_engine.h"
#include "codegen/svg_sanitizer.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace norv;

// Checks sanitiser output by parsing it again and walking the tree, so what is judged is the
// written text and not the tree in memory. The entry point parses the input, sanitises and
// serialises it, and hands the text to checkSVG, which checks the document level and starts
// checkElement at the root. checkElement calls itself for child elements, passing its namespace
// bindings down by value, so siblings cannot affect each other. The entry point then runs three
// code targets on the unsanitised document and puts their .svg outputs through the same checks.
void checkElement(const SVGElement& e, std::map<std::string, std::string> ns, bool root)
{
    // Declarations are gathered in a pass of their own, because an attribute may use a prefix that
    // is declared later in the same tag.
    for (const auto& a : e.attributes) {
        if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0) {
            NORV_REQUIRE(root);
            NORV_REQUIRE(a.value == SVGSanitizer::kSVGNamespace || a.value == SVGSanitizer::kXLinkNamespace);
            // "xmlns:xlink" binds "xlink"; plain "xmlns" binds the empty prefix, which unprefixed
            // element names look up below.
            ns[a.name == "xmlns" ? "" : a.name.substr(6)] = a.value;
        }
    }
    const auto colon = e.name.find(':');
    const std::string prefix = colon == std::string::npos ? "" : e.name.substr(0, colon);
    const std::string local = colon == std::string::npos ? e.name : e.name.substr(colon + 1);
    // An undeclared prefix makes operator[] insert an empty string, which is not the SVG
    // namespace, so the check fails.
    NORV_REQUIRE(ns[prefix] == SVGSanitizer::kSVGNamespace);
    NORV_REQUIRE(SVGSanitizer::allowsElement(local));
    for (const auto& a : e.attributes) {
        if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0)
            continue;
        std::string name = a.name;
        // The "xml" prefix is built in and needs no declaration, so "xml:space" keeps its name.
        // Other prefixes must be bound to XLink and are rewritten: with x bound to it, "x:href" is
        // tested as "xlink:href".
        if (const auto c = a.name.find(':'); c != std::string::npos && a.name.compare(0, c, "xml") != 0) {
            NORV_REQUIRE(ns[a.name.substr(0, c)] == SVGSanitizer::kXLinkNamespace);
            name = "xlink:" + a.name.substr(c + 1);
        }
        NORV_REQUIRE(SVGSanitizer::allowsAttribute(local, name));
        NORV_REQUIRE(!SVGSanitizer::holdsScriptURL(a.value));
        if (name == "href" || name == "xlink:href") {
            // A fragment as written, where the element names one; else an embedded picture.
            NORV_REQUIRE(a.value == URLReferences::urlParserInput(a.value));
            // Five characters cover "data:", so "DATA:image/png" gives "data:" once lowered. A
            // shorter value gives a shorter string and cannot match.
            std::string scheme = a.value.substr(0, 5);
            std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
            NORV_REQUIRE(a.value.rfind("#", 0) == 0 ? URLReferences::linkReferences(local)
                                                    : (local == "image" || local == "feImage") && scheme == "data:");
        } else if (name == "style") {
            NORV_REQUIRE(SVGSanitizer::fetchesNothing(a.value, URLReferences::CSSText::declarations));
        } else {
            // An animation's values are read as the property it sets.
            const bool values = name == "from" || name == "to" || name == "by" || name == "values";
            // With attributeName="fill", the value of "to" is checked as a fill. Without
            // attributeName the property is empty.
            const std::string property = SVGSanitizer::isAnimation(local) && values
                                             ? e.attr("attributeName").value_or(std::string())
                                             : name;
            NORV_REQUIRE(SVGSanitizer::fetchesNothing(a.value, URLReferences::CSSText::value, property));
        }
    }
    // A style sheet as a browser reads it: its text children joined.
    std::string sheet;
    for (const auto& child : e.children) {
        if (child.element)
            checkElement(*child.element, ns, false);
        else
            NORV_REQUIRE(!SVGSanitizer::holdsScriptURL(child.text));
        if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
            sheet += child.text;
        // Nothing an HTML parser reads otherwise than XML does.
        NORV_REQUIRE(child.kind != SVGNode::Kind::comment && child.kind != SVGNode::Kind::cdata &&
                     child.kind != SVGNode::Kind::pi);
    }
    // The joined text is checked as well as each piece, since a child element can split a word
    // that is harmless in halves.
    if (local == "style")
        NORV_REQUIRE(SVGSanitizer::fetchesNothing(sheet, URLReferences::CSSText::sheet) &&
                     !SVGSanitizer::holdsScriptURL(sheet));
}

void checkSVG(const std::string& text)
{
    SVGDocument doc;
    try {
        doc = SVGParser().parse(text);
    } catch (const SVGParseError&) {
        NORV_REQUIRE(!"a sanitised output that does not parse");
    }
    NORV_REQUIRE(!doc.doctype);
    NORV_REQUIRE(!doc.xmlDeclaration);
    NORV_REQUIRE(doc.root);
    // The empty prefix starts unbound, so an unprefixed root has to declare its own xmlns.
    checkElement(*doc.root, {{"", ""}}, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<SVGDocument> document;
    try {
        document = std::make_shared<SVGDocument>(SVGParser().parse(text));
    } catch (const SVGParseError&) {
        return 0;
    }
    const SVGDocument once = SVGSanitizer::sanitized(*document);
    const std::string onceText = SVGSerializer::serialize(once, SVGSerializerOptions::defaults());
    checkSVG(onceText);
    // Trees are compared through their serialised text.
    NORV_REQUIRE(SVGSerializer::serialize(SVGSanitizer::sanitized(once), SVGSerializerOptions::defaults()) ==
                 onceText);

    const CodegenOptions options{CodegenColorMode::tokenBound, {{"#ff0000", "brand"}}, "--icon-",
                                 IdentifierStyle::automatic, true, "Icons.xcassets"};
    for (auto kind : {CodegenTargetKind::cssVarSVG, CodegenTargetKind::swiftUIAsset, CodegenTargetKind::reactTSX}) {
        std::vector<CodegenOutput> outputs;
        try {
            // The job carries the document as parsed, not the sanitised copy, so the check covers
            // the sanitising each target does itself.
            outputs = makeCodegenTarget(kind)->emit({CodegenJob{"icon", document}}, options);
        } catch (const CodegenError&) {
            // A target may refuse a document; the remaining targets still run.
            continue;
        }
        for (const auto& out : outputs) {
            const std::string& path = out.relativePath;
            // The size test keeps the subtraction from wrapping below zero.
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
                checkSVG(out.contents);
        }
    }
    return 0;
}
