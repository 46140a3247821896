#include "document/svg_processing.h"

#include "document/palette_scanner.h"
#include "document/passes/color_remap.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "prolog_cases.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <ostream>

namespace norv {
namespace {

TEST(SVGProcessing, MappingsThenOptimizerThenCompactText)
{
    const std::string svg = R"x(<svg xmlns="http://www.w3.org/2000/svg"><!-- c --><rect fill="#F00" width="1.23456"/></svg>)x";
    struct Case {
        const char* what;
        SVGProcessing processing;
        bool mapped;
        bool optimized;
    };
    const Case cases[] = {
        {"nothing asked", {}, false, false},
        {"mappings only", {{{"#ff0000", "var(--brand)"}}, false, 3}, true, false},
        {"optimizer only", {{}, true, 2}, false, true},
        {"both", {{{"#ff0000", "var(--brand)"}}, true, 2}, true, true},
    };
    for (const Case& c : cases) {
        const std::string out = processSVG(svg, c.processing);
        EXPECT_EQ(out.find("var(--brand)") != std::string::npos, c.mapped) << c.what << ": " << out;
        EXPECT_EQ(out.find("<!--") == std::string::npos, c.optimized) << c.what << ": " << out;
        EXPECT_NO_THROW(SVGParser().parse(out)) << c.what;
    }
}

TEST(SVGProcessing, TextThatDoesNotParseThrowsTheParseError)
{
    EXPECT_THROW(processSVG("<svg><rect></svg>", SVGProcessing{}), SVGParseError);
    EXPECT_THROW(processSVG("", SVGProcessing{{}, true, 3}), SVGParseError);
}

// Declarations, doctypes and style-sheet instructions outside the prolog stay where they
// stand through the mappings, written while reading or through the tree; the optimizer
// (which drops comments) never makes one live.
TEST(SVGProcessing, PrologPiecesOutsideThePrologStayWhereTheyStand)
{
    const SVGProcessing mapped{{{"#ff0000", "#00aa00"}}, false, 3};
    for (const auto& c : test::misplacedPrologCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(processSVG(c.text, SVGProcessing{}), c.text);
        EXPECT_EQ(processSVG(c.text, mapped), test::recoloured(c.text, "#00aa00"));
        const std::string optimized = processSVG(c.text, SVGProcessing{{{"#ff0000", "#00aa00"}}, true, 3});
        const SVGDocument doc = SVGParser().parse(optimized);
        EXPECT_FALSE(doc.xmlDeclaration) << optimized;
        EXPECT_FALSE(doc.doctype) << optimized;
        EXPECT_TRUE(doc.prolog.empty()) << optimized;
    }
    for (const auto& c : test::refusedPrologCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(processSVG(c.text, mapped), SVGParseError);
        EXPECT_THROW(processSVG(c.text, SVGProcessing{{}, true, 3}), SVGParseError);
    }
}

// A default declared in the internal subset never becomes an attribute on its way out: the
// saved text keeps the declaration in its doctype, the optimized one drops it with the
// doctype, and neither writes it onto an element (where pasted into HTML it would run).
TEST(SVGProcessing, DeclaredAttributeDefaultsStayDeclarationsOrGoWithTheDoctype)
{
    const std::string doctype =
        R"~(<!DOCTYPE svg [<!ATTLIST svg onload CDATA "pwned()"><!ATTLIST path fill CDATA "#0000ff" )~"
        R"~(onclick CDATA "pwned()">]>)~";
    const std::string body = R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h4v4z"/>)"
                             R"(<path d="M0 0h2v2z" fill="#ff0000"/></svg>)";
    const std::string text = doctype + body;
    EXPECT_EQ(processSVG(text, SVGProcessing{}), text);
    // The declared paint is no colour of the document's: mapping it changes nothing.
    EXPECT_EQ(processSVG(text, SVGProcessing{{{"#ff0000", "#00aa00"}, {"#0000ff", "#00aa00"}}, false, 3}),
              doctype + test::recoloured(body, "#00aa00"));
    for (const auto& table : {ColorRemapPass::Table{}, ColorRemapPass::Table{{"#0000ff", "#00aa00"}}}) {
        const std::string optimized = processSVG(text, SVGProcessing{table, true, 3});
        const SVGDocument doc = SVGParser().parse(optimized);
        EXPECT_FALSE(doc.doctype) << optimized;
        EXPECT_EQ(doc.root->attributes.size(), 1u) << optimized;
        ASSERT_EQ(doc.root->childElements().size(), 2u) << optimized;
        EXPECT_EQ(doc.root->childElements()[0]->attributes.size(), 1u) << optimized;
        EXPECT_EQ(optimized.find("pwned"), std::string::npos) << optimized;
    }
}

// A namespace the doctype declares by default (no start tag writes it) is what makes the
// drawing SVG: the optimized text drops the doctype, so it writes the declaration where the
// doctype put it, and reads as the same document with the declarations written out.
TEST(SVGProcessing, NamespacesDeclaredOnlyByTheDoctypeAreWrittenWhenItGoes)
{
    // (doctype, body without the declarations, the same body with them written)
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {R"~(<!DOCTYPE svg [<!ATTLIST svg xmlns CDATA #FIXED "http://www.w3.org/2000/svg">]>)~",
         R"~(<svg viewBox="0 0 4 4"><path d="M0 0h4v4z"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path d="M0 0h4v4z"/></svg>)~"},
        // A plain default, the XLink prefix beside it, and a comment and an entity in the subset.
        {R"~(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "x.dtd" [ <!-- ns --> <!ENTITY e "#a"> <!ATTLIST svg
             xmlns CDATA 'http://www.w3.org/2000/svg' xmlns:xlink CDATA #FIXED "http://www.w3.org/1999/xlink" version CDATA "1.1"> ]>)~",
         R"~(<svg viewBox="0 0 4 4"><path id="a" d="M0 0h4v4z"/><use xlink:href="&e;" x="1"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 4 4"><path id="a" d="M0 0h4v4z"/><use xlink:href="#a" x="1"/></svg>)~"},
        // A declaration on an inner element, for that element's names alone.
        {R"~(<!DOCTYPE svg [<!ATTLIST use xmlns:q CDATA "http://www.w3.org/1999/xlink"><!ATTLIST svg xmlns CDATA #IMPLIED>]>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path id="a" d="M0 0h4v4z"/><use q:href="#a"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path id="a" d="M0 0h4v4z"/><use xmlns:q="http://www.w3.org/1999/xlink" q:href="#a"/></svg>)~"},
        // What a start tag writes itself wins over the default.
        {R"~(<!DOCTYPE svg [<!ATTLIST svg xmlns CDATA "http://www.w3.org/1999/xhtml">]>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path d="M0 0h4v4z"/></svg>)~",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path d="M0 0h4v4z"/></svg>)~"},
    };
    for (const auto& [doctype, body, written] : cases) {
        for (const auto& table : {ColorRemapPass::Table{}, ColorRemapPass::Table{{"#000000", "#00aa00"}}}) {
            const std::string optimized = processSVG(doctype + body, SVGProcessing{table, true, 3});
            EXPECT_EQ(optimized, processSVG(written, SVGProcessing{table, true, 3})) << doctype << body;
            const SVGDocument doc = SVGParser().parse(optimized);
            EXPECT_FALSE(doc.doctype) << optimized;
            ASSERT_TRUE(doc.root);
            EXPECT_EQ(doc.root->attr("xmlns").value_or(""), "http://www.w3.org/2000/svg") << optimized;
        }
    }
}

// What the mappings produced before they were written while reading: the whole tree parsed,
// remapped and serialized. A parse failure is its description.
struct Mapped {
    bool parsed = true;
    std::string text; // the output, or the parse error's description

    bool operator==(const Mapped&) const = default;
    friend void PrintTo(const Mapped& m, std::ostream* os) { *os << (m.parsed ? "text " : "error ") << m.text; }
};

Mapped throughTree(std::string_view svg, const ColorRemapPass::Table& table)
{
    try {
        SVGDocument document = SVGParser().parse(svg);
        ColorRemapPass(table).run(document);
        return {true, SVGSerializer::serialize(document)};
    } catch (const SVGParseError& error) {
        return {false, error.description()};
    }
}

Mapped streamed(std::string_view svg, const ColorRemapPass::Table& table)
{
    try {
        return {true, processSVG(svg, SVGProcessing{table})};
    } catch (const SVGParseError& error) {
        return {false, error.description()};
    }
}

const ColorRemapPass::Table kTable = {
    {"#ff0000", "#00ff00"},
    {"#0000ff", "rgba(1,2,3,0.5)"},
    {"#112233", "#4455667f"},
    {"#000000", "var(--ink)"},
    {"#ffffff", "#abc"},
};

TEST(SVGProcessing, MappingsWrittenWhileReadingMatchTheTreeByteForByte)
{
    const char* const documents[] = {
        // Attributes in every written form, and elements with no children closed short.
        R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect fill="#F00" stroke='blue' width="2"/><circle fill="rgb(255, 0, 0)" stroke="#00f" r="1"></circle><path fill="RED" d="M0 0"/></svg>)x",
        // Style attributes: mapped declarations among others, odd case and spacing, empty pieces.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><g style="FILL : #ff0000;stroke:#112233 ; opacity:.5;;stop-color:black"><rect style="fill:currentColor;stroke:none"/></g><rect style=""/></svg>)x",
        // Style sheets: their values mapped, the rest escaped as the serializer escapes text.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><style>.a{fill:#f00} a>b{stroke:blue}</style><rect class="a"/></svg>)x",
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><style><![CDATA[.a{fill:#f00} a > b & c]]></style><style><![CDATA[]]></style></svg>)x",
        // A sheet across text, CDATA, comments and an element; a mapped value split between pieces.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><style>.a{fill:<![CDATA[#f00}]]><!--c-->.b{stroke:#F<![CDATA[F0000 !important}]]><?p?><g fill="blue"/>.c{fill:#fff}</style></svg>)x",
        // color and the filter primitives' colours, which paint only where the document lets them.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><style>svg{color:white} .f{flood-color:#112233}</style><g color="blue" style="color:red"><path stroke="currentColor"/></g><feFlood flood-color="#00f"/><feDiffuseLighting lighting-color="blue"/></svg>)x",
        // Gradients' stops, translucent values and targets.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><defs><linearGradient id="g"><stop offset="0" stop-color="#f00" stop-opacity=".5"/><stop offset="1" style="stop-color:#0000ff80"/><stop stop-color="#1238"/></linearGradient></defs><rect fill="url(#g)" stroke="#11223380"/></svg>)x",
        // Keywords that are no colour of the table.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="currentColor" stroke="none"/><rect fill="inherit" stroke="transparent"/><rect fill="url(#a) #f00"/></svg>)x",
        // Named, short and long hex, rgb() with percentages, white and black.
        R"x(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="white" stroke="#FFF"/><rect fill="#000000" stroke="rgb(100%,0%,0%)"/><rect fill="  #f00  "/></svg>)x",
        // Entities and characters that travel escaped; references in values.
        "<!DOCTYPE svg [<!ENTITY red \"#ff0000\"><!-- inside the subset -->]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"&red;\" title=\"a &amp; b &lt; c &quot;q&quot; &#9;tab&#10;\"/><text>1 &lt; 2 &amp;&amp; 3 &gt; 2 &#x263A;</text></svg>",
        // Declaration, plain doctype, comments and instructions before, inside and after the root.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<?pi data?><svg xmlns=\"http://www.w3.org/2000/svg\">\n  <!-- a comment --><?target?>\n  <g>\n    text with fill=\"#f00\"\n  </g>\n</svg>\n<!-- after -->\n",
        // A declaration after leading blanks, and a self-closed root.
        "  <?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" fill=\"blue\"/>",
        // Attribute order is the stored order, whatever the written one.
        R"x(<svg height="2" xmlns="http://www.w3.org/2000/svg" zeta="1" alpha="2" width="1" style="fill:red" fill="red" id="x"/>)",
        // Namespaced names, non-ASCII text, an empty element written open and closed.
        R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><use xlink:href="#a" fill="#F00"/><text>ünïcödé ☺</text><g></g><g> </g></svg>)x",
        // Texts that do not parse: the same error either way.
        "<svg><rect></svg>",
        "",
        "   ",
        "<!-- only a comment -->",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"&nothing;\"/></svg>",
        "<svg>\xff</svg>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg><svg/>",
    };
    const ColorRemapPass::Table tables[] = {{}, kTable};
    for (const ColorRemapPass::Table& table : tables) {
        for (const char* document : documents) {
            EXPECT_EQ(streamed(document, table), throughTree(document, table))
                << "table of " << table.size() << ", document: " << document;
        }
    }
}

TEST(SVGProcessing, DeepNestingIsRefusedAsTheTreeRefusesIt)
{
    std::string deep;
    for (std::size_t i = 0; i <= kMaxElementDepth; ++i)
        deep += "<g>";
    for (std::size_t i = 0; i <= kMaxElementDepth; ++i)
        deep += "</g>";
    const auto expected = throughTree(deep, kTable);
    ASSERT_FALSE(expected.parsed);
    EXPECT_EQ(streamed(deep, kTable), expected);
}

TEST(SVGProcessing, RealIconsMapTheSameWritingWhileReading)
{
    const auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    int compared = 0;
    for (const auto& icon : icons) {
        const std::string svg = norv::test::readFile(icon);
        // Every colour of the icon mapped, every other one to a translucent target.
        ColorRemapPass::Table table;
        int n = 0;
        for (const PaletteRaw& raw : SVGPaletteScanner::scan(svg))
            table[raw.color] = n++ % 2 ? "#12345680" : "#abcdef";
        ASSERT_EQ(streamed(svg, table), throughTree(svg, table)) << icon;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(SVGProcessing, AGeneratedLargeDocumentMapsTheSameWritingWhileReading)
{
    // Many elements of every kind above, in the shape of a drawing several megabytes long.
    std::string svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n"
                      "<style>.s{fill:#f00}</style><defs><linearGradient id=\"g\"><stop stop-color=\"#00f\"/></linearGradient></defs>\n";
    const char* const fills[] = {"#ff0000", "blue", "#123", "rgb(0,0,0)", "white", "currentColor", "#11223380", "none"};
    for (int i = 0; i < 40000; ++i) {
        const std::string index = std::to_string(i);
        svg += "  <g id=\"g" + index + "\" style=\"stroke:" + fills[(i + 3) % 8] + "; opacity:0.9\">";
        svg += "<path d=\"M" + index + " 0L10 10z\" fill=\"" + fills[i % 8] + "\" stroke-width=\"2\"/>";
        if (i % 97 == 0)
            svg += "<!-- mark " + index + " --><text>a &amp; b</text>";
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    ASSERT_GT(svg.size(), std::size_t{3} << 20);
    const auto expected = throughTree(svg, kTable);
    ASSERT_TRUE(expected.parsed);
    EXPECT_TRUE(streamed(svg, kTable) == expected);
}

} // namespace
} // namespace norv
