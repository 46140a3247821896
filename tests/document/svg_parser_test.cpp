#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "prolog_cases.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

std::vector<std::string> attrNames(const SVGElement& e)
{
    std::vector<std::string> out;
    for (const auto& a : e.attributes)
        out.push_back(a.name);
    return out;
}

} // namespace

TEST(SVGParserAttributeOrder, PreferredNamesThenCodePointOrder)
{
    auto doc = SVGParser().parse(
        R"(<svg xmlns:xlink="l"><use stroke-linejoin="round" fill="red" x="1" opacity=".5" width="2" fill-rule="evenodd" id="u" xlink:href="#a"/></svg>)");
    EXPECT_EQ(attrNames(*doc.root->childElements()[0]),
              (std::vector<std::string>{"id", "width", "x", "fill", "fill-rule", "opacity",
                                        "stroke-linejoin", "xlink:href"}));

    const char* roots[] = {
        R"(<svg height="1" width="1" viewBox="0 0 1 1" xmlns:xlink="l" xmlns="n"/>)",
        R"(<svg viewBox="0 0 1 1" xmlns="n" width="1" height="1" xmlns:xlink="l"/>)",
    };
    for (const char* text : roots)
        EXPECT_EQ(attrNames(*SVGParser().parse(text).root),
                  (std::vector<std::string>{"xmlns", "xmlns:xlink", "viewBox", "width", "height"}));
}

TEST(SVGParserAttributeOrder, NonPreferredSortByBytes)
{
    std::map<std::string, std::string> attrs{{"b", ""}, {"B", ""}, {"a-b", ""}, {"a", ""},
                                             {"a1", ""}, {"style", ""}, {"id", ""}};
    EXPECT_EQ(SVGParser::orderedAttrNames(attrs),
              (std::vector<std::string>{"id", "style", "B", "a", "a-b", "a1", "b"}));
}

// An HTML parser folds attribute names to lower case and keeps the first of names that then
// coincide; the stored order keeps which came first.
TEST(SVGParserAttributeOrder, NamesEqualButForCaseStayInSourceOrder)
{
    const auto doc = SVGParser().parse(
        R"(<svg aria-label="first" b="" ARIA-LABEL="second" Aria-Label="third" c="" B="" id="i"/>)");
    EXPECT_EQ(attrNames(*doc.root),
              (std::vector<std::string>{"id", "aria-label", "ARIA-LABEL", "Aria-Label", "b", "B", "c"}));
    const auto reversed = SVGParser().parse(R"(<svg data-X="first" data-x="second"/>)");
    EXPECT_EQ(attrNames(*reversed.root), (std::vector<std::string>{"data-X", "data-x"}));
    const auto forward = SVGParser().parse(R"(<svg data-x="first" data-X="second"/>)");
    EXPECT_EQ(attrNames(*forward.root), (std::vector<std::string>{"data-x", "data-X"}));
}

TEST(SVGParserWhitespace, IndentationBecomesTextNodes)
{
    auto indented = SVGParser().parse("<svg>\n  <g>\n    <path/>\n  </g>\n</svg>\n");
    ASSERT_EQ(indented.root->children.size(), 3u);
    EXPECT_EQ(indented.root->children[0], SVGNode::makeText("\n  "));
    EXPECT_EQ(indented.root->children[2], SVGNode::makeText("\n"));
    EXPECT_TRUE(indented.epilog.empty()); // whitespace after the root is not character data

    auto flat = SVGParser().parse("<svg><g><path/></g></svg>");
    ASSERT_EQ(flat.root->children.size(), 1u);
    EXPECT_EQ(flat.root->children[0].kind, SVGNode::Kind::element);
}

TEST(SVGParserProlog, DeclarationAndDoctypeAreLiftedVerbatim)
{
    struct Case {
        std::string text;
        std::optional<std::string> declaration;
        std::optional<std::string> doctype;
        std::size_t prologSize;
    };
    const Case cases[] = {
        {R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?><svg/>)",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)", std::nullopt, 0},
        {"<svg/>", std::nullopt, std::nullopt, 0},
        {R"(<?xml version="1.0" encoding="ISO-8859-1"?><svg>é</svg>)",
         R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", std::nullopt, 0},
        // With no declaration a style-sheet instruction matches the declaration pattern.
        {R"(<?xml-stylesheet href="a.css"?><svg/>)", R"(<?xml-stylesheet href="a.css"?>)",
         std::nullopt, 0},
        {R"(<?xml version="1.0"?><?xml-stylesheet href="a.css"?><svg/>)", R"(<?xml version="1.0"?>)",
         std::nullopt, 1},
        {R"(<?xml version="1.0"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<!-- made by hand --><svg/>)",
         R"(<?xml version="1.0"?>)",
         R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = SVGParser().parse(c.text);
        EXPECT_EQ(doc.xmlDeclaration, c.declaration);
        EXPECT_EQ(doc.doctype, c.doctype);
        EXPECT_EQ(doc.prolog.size(), c.prologSize);
    }
}

TEST(SVGParserProlog, DeclarationPatternNeedsQuestionMarkThenAngle)
{
    // "<?xml a?b ?>" does not match at 0 ([^?]* stops at the first '?'), the later one does.
    std::string text = "<?xml a?b?><?xml v?>";
    auto [at, len] = findXmlDeclaration(text);
    EXPECT_EQ(text.substr(at, len), "<?xml v?>");
    EXPECT_EQ(findXmlDeclaration("<?xml").second, 0u);
    EXPECT_EQ(findDoctype("<!DOCTYPE svg").second, 0u);
}

// Only the prolog gives up its declaration and doctype: the same text in a comment, a CDATA
// section, an instruction or an attribute value is content and stays where it stands.
TEST(SVGParserProlog, PiecesOutsideThePrologStayWhereTheyStand)
{
    for (const auto& c : test::misplacedPrologCases()) {
        SCOPED_TRACE(c.label);
        SVGDocument doc;
        ASSERT_NO_THROW(doc = SVGParser().parse(c.text));
        EXPECT_FALSE(doc.xmlDeclaration);
        EXPECT_FALSE(doc.doctype);
        EXPECT_EQ(SVGSerializer::serialize(doc), c.text);
        EXPECT_EQ(findXmlDeclaration(c.text).second, 0u);
        EXPECT_EQ(findDoctype(c.text).second, 0u);
    }
}

TEST(SVGParserProlog, TheScanStopsAtTheRootAndSkipsPrologComments)
{
    struct Case {
        std::string text;
        std::string declaration; // "" for none
        std::string doctype;
    };
    const Case cases[] = {
        // Comments, instructions and white space of the prolog are passed over.
        {"\xEF\xBB\xBF <!-- <?xml a?> -->\n<?xml version=\"1.0\"?><!DOCTYPE svg><svg/>", R"(<?xml version="1.0"?>)",
         "<!DOCTYPE svg>"},
        {"<!--<!DOCTYPE no>--><?other <!DOCTYPE no>?><!DOCTYPE svg [<!-- ]> -->]><svg/>", "",
         "<!DOCTYPE svg [<!-- ]> -->]>"},
        // A style-sheet instruction after the doctype is still the prolog's.
        {R"(<!DOCTYPE svg><?xml-stylesheet href="a.css"?><svg/>)", R"(<?xml-stylesheet href="a.css"?>)",
         "<!DOCTYPE svg>"},
        // Nothing at or after the root, nothing after text that no prolog may hold.
        {R"(<svg/><?xml-stylesheet href="a.css"?><!DOCTYPE svg>)", "", ""},
        {R"(x<?xml version="1.0"?><!DOCTYPE svg><svg/>)", "", ""},
        {"<![CDATA[<?xml v?>]]><svg/>", "", ""},
        // An unterminated comment hides the rest.
        {R"(<!-- <?xml version="1.0"?><svg/>)", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [dAt, dLen] = findXmlDeclaration(c.text);
        EXPECT_EQ(c.text.substr(dAt, dLen), c.declaration);
        const auto [tAt, tLen] = findDoctype(c.text);
        EXPECT_EQ(c.text.substr(tAt, tLen), c.doctype);
    }
}

// A text that parses only once a "declaration" is cut out of it is no XML: refused, never
// written back with that piece moved to the front.
TEST(SVGParserProlog, AMalformedDeclarationIsRefusedNotLifted)
{
    for (const auto& c : test::refusedPrologCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(SVGParser().parse(c.text), SVGParseError);
    }
    // Well-formed declarations in their forms still are lifted.
    for (const char* declaration : {R"(<?xml version="1.0"?>)", "<?xml version='1.1' encoding='ISO-8859-1'?>",
                                    "<?xml\tversion = \"1.0\"\nencoding=\"utf-8\" standalone='no' ?>"}) {
        SCOPED_TRACE(declaration);
        SVGDocument doc;
        ASSERT_NO_THROW(doc = SVGParser().parse(std::string(declaration) + "<svg/>"));
        EXPECT_EQ(doc.xmlDeclaration, declaration);
    }
    for (const char* malformed : {"<?xml?>", "<?xml version=\"\"?>", R"(<?xml encoding="utf-8"?>)",
                                  R"(<?xml version="1.0" standalone="maybe"?>)", R"(<?xml version="1.0"encoding="utf-8"?>)",
                                  // Markup in the encoding's name: an HTML parser would end the
                                  // declaration at its first '>' and run the rest.
                                  R"(<?xml version="1.0" encoding="x><img src=x onerror=pwned()>"?>)"}) {
        SCOPED_TRACE(malformed);
        EXPECT_THROW(SVGParser().parse(std::string(malformed) + "<svg/>"), SVGParseError);
    }
    try {
        SVGParser().parse("<!-- made -->\n  <?xml version=\"1.0\" ?><svg/>");
        SVGParser().parse("<!-- made -->\n  <?xml version=1.0?><svg/>");
        ADD_FAILURE();
    } catch (const SVGParseError& e) {
        EXPECT_EQ(e.description(), "[2:3] XML declaration not well-formed");
    }
}

// A browser reads a declaration only as the text's very first characters (a byte order
// mark aside), once, and of a version 1.x: anything else it refuses, so the parser does too
// rather than writing the declaration back at the front.
TEST(SVGParserProlog, ADeclarationStandsFirstOnceAndOfVersionOne)
{
    struct Refused {
        std::string text;
        std::string description;
    };
    const std::string root = "<svg/>";
    const Refused refused[] = {
        {"\n<?xml version=\"1.0\"?>" + root, "[2:1] XML declaration not well-formed"},
        {" <?xml version=\"1.0\"?>" + root, "[1:2] XML declaration not well-formed"},
        {"\xEF\xBB\xBF\t<?xml version=\"1.0\"?>" + root, "[1:2] XML declaration not well-formed"},
        {"<!-- c --><?xml version=\"1.0\"?>" + root, "[1:11] XML declaration not well-formed"},
        {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + root, "[1:22] XML declaration not well-formed"},
        {"<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?>" + root, "[2:1] XML declaration not well-formed"},
        {"<?xml version=\"1.0\"?><!DOCTYPE svg><?xml version=\"1.0\"?>" + root,
         "[1:36] XML declaration not well-formed"},
        // A style-sheet instruction first is lifted in the declaration's place; the real
        // declaration behind it is still out of place.
        {"<?xml-stylesheet href=\"a.css\"?><?xml version=\"1.0\"?>" + root,
         "[1:32] XML declaration not well-formed"},
        {"<?xml version=\"9.9\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\"2.0\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\"1\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\"1.\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\"1.0a\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\"1_0\"?>" + root, "[1:1] XML declaration not well-formed"},
        {"<?xml version=\" 1.0\"?>" + root, "[1:1] XML declaration not well-formed"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.text);
        try {
            const SVGDocument doc = SVGParser().parse(c.text);
            ADD_FAILURE() << "read, written back as " << SVGSerializer::serialize(doc);
        } catch (const SVGParseError& e) {
            EXPECT_EQ(e.description(), c.description);
        }
    }
    for (const std::string declaration : {"<?xml version=\"1.0\"?>", "<?xml version='1.1'?>", "<?xml version=\"1.10\"?>"}) {
        for (const std::string& text : {declaration + root, "\xEF\xBB\xBF" + declaration + "\n<!-- c -->\n" + root}) {
            SCOPED_TRACE(text);
            SVGDocument doc;
            ASSERT_NO_THROW(doc = SVGParser().parse(text));
            EXPECT_EQ(doc.xmlDeclaration, declaration);
        }
    }
}

TEST(SVGParserNodes, CommentsLandWhereTheyStand)
{
    auto doc = SVGParser().parse("<!--before--><svg><!--inside--></svg><!--after-->");
    EXPECT_EQ(doc.prolog, (std::vector<SVGNode>{SVGNode::makeComment("before")}));
    EXPECT_EQ(doc.root->children, (std::vector<SVGNode>{SVGNode::makeComment("inside")}));
    EXPECT_EQ(doc.epilog, (std::vector<SVGNode>{SVGNode::makeComment("after")}));
}

TEST(SVGParserNodes, ReferencesResolvedPrefixesKeptCDataAndPIs)
{
    auto doc = SVGParser().parse(
        R"(<svg xmlns:xlink="x"><text a="&lt;&amp;&#65;&quot;">a &amp; b&#x263A;</text><xlink:thing xlink:href="#i"/><style><![CDATA[a>b{}]]></style><?pi?><?target some data?></svg>)");
    auto kids = doc.root->childElements();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->attr("a"), "<&A\"");
    EXPECT_EQ(kids[0]->children, (std::vector<SVGNode>{SVGNode::makeText("a & b\u263A")}));
    EXPECT_EQ(kids[1]->name, "xlink:thing");
    EXPECT_EQ(kids[1]->attr("xlink:href"), "#i");
    EXPECT_EQ(doc.root->attr("xmlns:xlink"), "x");
    EXPECT_EQ(kids[2]->children, (std::vector<SVGNode>{SVGNode::makeCData("a>b{}")}));
    EXPECT_EQ(doc.root->children[3], SVGNode::makePI("pi", ""));
    EXPECT_EQ(doc.root->children[4], SVGNode::makePI("target", "some data"));
}

TEST(SVGParserErrors, ReportLineColumnAndMessage)
{
    struct Case {
        std::string text;
        int line; // 0: any line
        std::string messagePart;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"<!-- only a comment -->", 0, ""},
        {"<svg>\n<g>\n</svg>", 3, "mismatched tag"},
        {"<svg><path d='M0 0'", 0, ""},
        {"<svg a='1' a='2'/>", 1, "duplicate attribute"},
        {"<svg>&nbsp;</svg>", 1, "undefined entity"},
        {"<svg/><svg/>", 1, "junk after document element"},
        // External entities are never read, in content or in attributes.
        {"<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n<svg>&x;</svg>", 2,
         "external entities are not read"},
        {"<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n<svg a='&x;'/>", 2,
         "external entities are not read"},
        // Next to an external subset an undeclared entity would vanish silently.
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" [<!ENTITY a \"b\">]>\n<svg>&nope;</svg>",
         2, "undefined entity \"nope\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            SVGParser().parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const SVGParseError& e) {
            if (c.line) {
                EXPECT_EQ(e.line, c.line);
            }
            EXPECT_NE(e.message.find(c.messagePart), std::string::npos) << e.message;
            EXPECT_EQ(e.description(), "[" + std::to_string(e.line) + ":" + std::to_string(e.column) + "] " + e.message);
        }
    }
}

TEST(SVGParserErrors, NoRootAndInvalidUtf8)
{
    try {
        SVGParser().parse("<svg>\xC3\x28</svg>");
        ADD_FAILURE();
    } catch (const SVGParseError& e) {
        EXPECT_EQ(e, SVGParseError(0, 0, "input not utf-8"));
    }
    for (const char* bad : {"\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    EXPECT_TRUE(isValidUtf8("plain \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_EQ(SVGParseError(3, 14, "M").description(), "[3:14] M");
}

TEST(SVGParserErrors, DoctypeLinesShiftLaterPositions)
{
    try {
        SVGParser().parse("<!DOCTYPE svg\n\n>\n<svg><x></svg>");
        ADD_FAILURE();
    } catch (const SVGParseError& e) {
        EXPECT_EQ(e.line, 2); // the removed doctype's two line breaks no longer count
    }
}

TEST(SVGParserHostile, EntityBombIsRejected)
{
    std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        bomb += "\">";
    }
    bomb += "]><svg>&lol9;</svg>";
    try {
        SVGParser().parse(bomb);
        ADD_FAILURE() << "parsed";
    } catch (const SVGParseError& e) {
        EXPECT_NE(e.message.find("entity bomb"), std::string::npos) << e.description();
    }

    // A decoy doctype in a comment lets the real subset reach the XML reader; its
    // amplification limit must still stop the expansion.
    std::string decoy = "<!--<!DOCTYPE x>-->" + bomb.substr(bomb.find("<!DOCTYPE"));
    EXPECT_THROW(SVGParser().parse(decoy), SVGParseError);
}

TEST(SVGParserEntities, InternalSubsetEntitiesExpandAndTheDoctypeIsKept)
{
    // The shape design tools write: entities for namespace names, used in xmlns.
    const std::string doctype = R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
	<!ENTITY ns_extend "http://ns.adobe.com/Extensibility/1.0/">
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
	<!-- a comment with > inside -->
	<!ENTITY label 'a > b'>
]>)";
    const std::string text = R"(<?xml version="1.0"?>
)" + doctype + R"(
<svg xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" viewBox="0 0 2 2">)"
                             R"(<title>&label;</title><rect width="1" height="1" fill="#f00"/></svg>)";
    auto [at, len] = findDoctype(text);
    EXPECT_EQ(text.substr(at, len), doctype);
    EXPECT_TRUE(doctypeHasInternalSubset(doctype));
    EXPECT_FALSE(doctypeHasInternalSubset(R"(<!DOCTYPE svg SYSTEM "a[b].dtd">)"));

    SVGDocument doc = SVGParser().parse(text);
    EXPECT_EQ(doc.doctype, doctype);
    EXPECT_EQ(doc.root->attr("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(doc.root->attr("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    ASSERT_EQ(doc.root->childElements().size(), 2u);
    ASSERT_EQ(doc.root->childElements()[0]->children.size(), 1u);
    EXPECT_EQ(doc.root->childElements()[0]->children[0].text, "a > b");

    // Written back, the values are expanded and the doctype kept: re-reading is stable.
    const std::string once = SVGSerializer::serialize(doc);
    EXPECT_NE(once.find(doctype), std::string::npos);
    EXPECT_NE(once.find(R"(xmlns="http://www.w3.org/2000/svg")"), std::string::npos);
    EXPECT_EQ(SVGSerializer::serialize(SVGParser().parse(once)), once);
}

// An attribute default declared in the internal subset is a declaration, not an attribute:
// the elements carry what their start tags write, and the doctype keeps the declaration.
// Written out as an attribute, a default handler would run wherever the text is pasted into
// HTML (whose parser ignores the doctype), and a default paint would outlive its doctype.
TEST(SVGParserEntities, DeclaredAttributeDefaultsAreNoAttributes)
{
    struct Case {
        const char* what;
        std::string subset;
        std::vector<std::string> rootNames;
        std::vector<std::string> pathNames;
    };
    const Case cases[] = {
        {"a handler on the root", R"~(<!ATTLIST svg onload CDATA "pwned()">)~", {"xmlns"}, {"d"}},
        {"a paint on paths", R"(<!ATTLIST path fill CDATA "red" stroke CDATA #IMPLIED>)", {"xmlns"}, {"d"}},
        {"fixed and enumerated", R"(<!ATTLIST svg version CDATA #FIXED "1.1" xml:space (default|preserve) "preserve">)",
         {"xmlns"}, {"d"}},
        {"a namespace", R"(<!ATTLIST svg xmlns:xlink CDATA #FIXED "http://www.w3.org/1999/xlink">)", {"xmlns"}, {"d"}},
        // What a start tag writes wins over the declaration, as the value it writes.
        {"written over", R"(<!ATTLIST path d CDATA "M9 9" opacity CDATA ".5">)", {"xmlns"}, {"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string doctype = "<!DOCTYPE svg [" + c.subset + "]>";
        const std::string text = doctype + R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h4v4z"/></svg>)";
        const SVGDocument doc = SVGParser().parse(text);
        EXPECT_EQ(attrNames(*doc.root), c.rootNames);
        ASSERT_EQ(doc.root->childElements().size(), 1u);
        EXPECT_EQ(attrNames(*doc.root->childElements()[0]), c.pathNames);
        EXPECT_EQ(doc.root->childElements()[0]->attr("d"), "M0 0h4v4z");
        EXPECT_EQ(doc.doctype, doctype);
        EXPECT_EQ(SVGSerializer::serialize(doc), text);
        EXPECT_TRUE(doctypeDeclaresAttributes(doctype));
    }
    // The same words in a literal, a comment or an instruction declare nothing.
    for (const char* doctype : {"<!DOCTYPE svg>", R"(<!DOCTYPE svg PUBLIC "<!ATTLIST" "[<!ATTLIST">)",
                                R"(<!DOCTYPE svg [<!ENTITY e "<!ATTLIST svg a CDATA 'b'>">]>)",
                                R"(<!DOCTYPE svg [<!-- <!ATTLIST svg a CDATA "b"> --><?p <!ATTLIST?>]>)"}) {
        SCOPED_TRACE(doctype);
        EXPECT_FALSE(doctypeDeclaresAttributes(doctype));
    }
}

TEST(SVGParserHostile, DeepNestingIsARejectionNotACrash)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<g>";
        for (int i = 0; i < depth; ++i)
            s += "</g>";
        return s;
    };
    EXPECT_NO_THROW(SVGParser().parse(nested(static_cast<int>(kMaxElementDepth))));
    try {
        SVGParser().parse(nested(10000));
        ADD_FAILURE();
    } catch (const SVGParseError& e) {
        EXPECT_NE(e.message.find("nesting"), std::string::npos);
        EXPECT_EQ(e.line, 1);
    }
}

TEST(SVGParserHostile, LargeDocumentParses)
{
    std::string big = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    const std::string row = "<path fill=\"#123456\" d=\"M0 0L10 10L20 0Z\"/>\n";
    while (big.size() < 50u * 1024 * 1024)
        big += row;
    big += "</svg>";
    auto doc = SVGParser().parse(big);
    EXPECT_GT(doc.root->children.size(), 1000000u);
    EXPECT_EQ(SVGSerializer::serialize(doc).size(), big.size());
}

TEST(SVGParserReuse, SecondParseSharesNothing)
{
    SVGParser p;
    auto a = p.parse("<svg><g/></svg>");
    auto b = p.parse("<svg><g/></svg>");
    EXPECT_NE(a.root.get(), b.root.get());
    EXPECT_NE(a.root->childElements()[0].get(), b.root->childElements()[0].get());
    EXPECT_THROW(p.parse("<svg>"), SVGParseError);
    EXPECT_NO_THROW(p.parse("<svg/>"));
}
