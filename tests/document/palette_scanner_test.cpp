#include "document/palette_scanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace norv;

namespace norv {
void PrintTo(const PaletteRaw& r, std::ostream* os)
{
    *os << r.color << " count " << r.count << " (f" << r.fill << " s" << r.stroke << " g" << r.stop << " o" << r.other
        << ") first " << r.firstOrder;
}
} // namespace norv

namespace {

PaletteRaw raw(std::string color, std::int64_t fill, std::int64_t stroke, std::int64_t stop, std::int64_t firstOrder)
{
    return PaletteRaw{std::move(color), fill + stroke + stop, fill, stroke, stop, 0, firstOrder};
}

// The single colour of a one-attribute document, or "" when nothing was recognised.
std::string colourOf(const std::string& value)
{
    auto out = SVGPaletteScanner::scan("<rect fill=\"" + value + "\"/>");
    EXPECT_LE(out.size(), 1u);
    return out.empty() ? "" : out[0].color;
}

} // namespace

TEST(SVGPaletteScanner, CountsRolesAndOrdersByFirstUse)
{
    struct Case {
        const char* svg;
        std::vector<PaletteRaw> expected;
    };
    const Case cases[] = {
        {R"(<svg><rect fill="#FFF"/><path fill="white" stroke="#ffffff"/></svg>)", {raw("#ffffff", 2, 1, 0, 0)}},
        // Skipped values take no position.
        {R"x(<svg><path stroke="#000"/><path fill="none"/><path fill="url(#g)"/><path fill="red"/>
            <stop stop-color="#f00"/><path fill="#abcdef"/></svg>)x",
         {raw("#000000", 0, 1, 0, 0), raw("#ff0000", 1, 0, 1, 1), raw("#abcdef", 1, 0, 0, 3)}},
        // Order is first use, never frequency.
        {R"(<svg><g fill="#111"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/>
            <g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/></svg>)",
         {raw("#111111", 1, 0, 0, 0), raw("#222222", 10, 0, 0, 1)}},
        // Quotes of either kind, whitespace around "=", blanks around the value.
        {"<g fill='#abc' stroke = \"  #abc  \" stop-color\n=\n'#AABBCC'/>", {raw("#aabbcc", 1, 1, 1, 0)}},
        // What paints is read, not text that looks like it: comments, text content, other
        // attribute names, unquoted look-alikes and names in another case never count.
        {R"(<svg><!-- fill="#010203" --><g data-fill="#a1b2c3" FILL="#111111" Stroke="#222222">stroke='blue'</g></svg>)", {}},
        {R"(<g fill="stroke='#0000ff'" stroke="#00ff00"/>)", {raw("#00ff00", 0, 1, 0, 0)}},
        {"", {}},
        {R"(fill=")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(SVGPaletteScanner::scan(c.svg), c.expected);
    }
}

// Designers' files write most colours in style attributes and style sheets: each place
// that paints counts once, wherever it is written.
TEST(SVGPaletteScanner, CountsStyleAttributesAndSheets)
{
    struct Case {
        const char* svg;
        std::vector<PaletteRaw> expected;
    };
    const Case cases[] = {
        // Two rects, one colour in a style attribute and one in an attribute: two colours.
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect style="fill:#ff0000" width="10" height="10"/><rect x="10" fill="#0000ff" width="10" height="10"/></svg>)",
         {raw("#ff0000", 1, 0, 0, 0), raw("#0000ff", 1, 0, 0, 1)}},
        // Property names in any case, blanks, comments and a priority around the value.
        {R"(<svg><stop style="FILL : #a1b2c3 ; stroke:blue !important;stop-color: /* c */ rgb(0, 0, 255)/**/;opacity:.5"/></svg>)",
         {raw("#a1b2c3", 1, 0, 0, 0), raw("#0000ff", 0, 1, 1, 1)}},
        // A block counts each property once, by the declaration that takes effect.
        {R"(<svg><g style="fill:red;fill:#00f"/><g style="fill:#0f0 ! IMPORTANT;fill:#00f"/></svg>)",
         {raw("#0000ff", 1, 0, 0, 0), raw("#00ff00", 1, 0, 0, 1)}},
        // An attribute and a style attribute are two places.
        {R"(<svg><rect fill="#f00" style="fill:#f00"/></svg>)", {raw("#ff0000", 2, 0, 0, 0)}},
        // Inkscape leaves stop-color in the style of shapes too: only a stop paints it.
        {R"(<svg><rect style="fill:#333;stop-color:#000000"/><stop style="stop-color:#111"/><stop stop-color="#222"/></svg>)",
         {raw("#333333", 1, 0, 0, 0), raw("#111111", 0, 0, 1, 1), raw("#222222", 0, 0, 1, 2)}},
        // A rule counts once, whatever its selectors; CDATA, several sheets, priorities.
        {R"(<svg><style>.a, .b > rect, #c { fill: #F00 } #d{stroke:#f00 !important}</style><style><![CDATA[
            .e { stop-color: red; }
         ]]></style></svg>)",
         {raw("#ff0000", 1, 1, 1, 0)}},
        // A sheet is its text and CDATA children read as one.
        {R"(<svg><style>.a{fill:<![CDATA[#00f}]]><!-- x --> .b{stroke:#00f}</style></svg>)", {raw("#0000ff", 1, 1, 0, 0)}},
        // Strings, brackets and comments do not end a declaration or a rule; at-rules that
        // hold rules are read, others and statements are passed over; an open block ends
        // with the sheet.
        {R"x(<svg><style>@import url("x.css"); .a{content:"};fill:red"; background:url(data:image/png;base64,AA==); fill:#010101}
            @media (min-width: 1px) { .b{fill:#020202} } @font-face{font-family:x; fill:#030303}
            @keyframes k { from {fill:#040404} 50% {stroke:#050505} } /* .c{fill:#060606} */ <![CDATA[<!-- .d{stroke:#070707} -->]]> .e{stroke:#080808</style></svg>)x",
         {raw("#010101", 1, 0, 0, 0), raw("#020202", 1, 0, 0, 1), raw("#040404", 1, 0, 0, 2), raw("#050505", 0, 1, 0, 3),
          raw("#070707", 0, 1, 0, 4), raw("#080808", 0, 1, 0, 5)}},
        // A sheet of another language is no sheet.
        {R"(<svg><style type="text/xsl">.a{fill:#f00}</style><style type=" Text/CSS ">.a{fill:#00f}</style></svg>)",
         {raw("#0000ff", 1, 0, 0, 0)}},
        // Elements of other namespaces (an editor's own, XHTML) paint nothing; SVG under a
        // prefix does.
        {R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:i="http://www.inkscape.org/namespaces/inkscape" xmlns:s="http://www.w3.org/2000/svg">
            <i:grid color="#0099e5" fill="#0099e5" style="fill:#0099e5"/><s:rect fill="#00f"/><u:x xmlns:u="urn:u" fill="#0099e5"/></svg>)",
         {raw("#0000ff", 1, 0, 0, 0)}},
        // A paint server's fallback colour paints when the server does not (symbolic icons).
        {R"x(<svg><path fill='url(#gpa:foreground) #555761'/><path style="fill:URL( 'a)b' )  #555761 ;stroke:url(#g)"/><style>.a{stroke:url("#x") red}</style></svg>)x",
         {raw("#555761", 2, 0, 0, 0), raw("#ff0000", 0, 1, 0, 2)}},
        // A namespace a doctype gives an element by default makes it foreign too.
        {"<!DOCTYPE svg [<!ATTLIST polyline xmlns CDATA \"http://example.com/editor-data\">]>\n"
         R"(<svg xmlns="http://www.w3.org/2000/svg"><polyline fill="#ff0"/><rect fill="#00f"/></svg>)",
         {raw("#0000ff", 1, 0, 0, 0)}},
        // A text that does not parse: what was read before the fault.
        {R"(<svg><rect fill="#f00"/><rect style="fill:#00f"></svg><rect fill="#0f0"/>)",
         {raw("#ff0000", 1, 0, 0, 0), raw("#0000ff", 1, 0, 0, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(SVGPaletteScanner::scan(c.svg), c.expected);
    }
}

// flood-color, lighting-color and color paint only where they can: the first two on their
// filter primitives (and in a sheet of a document that has them), color only through
// currentColor. They count as "other".
TEST(SVGPaletteScanner, OtherPaintsCountWhereTheyPaint)
{
    struct Case {
        const char* svg;
        std::vector<PaletteRaw> expected;
    };
    auto other = [](std::string color, std::int64_t n, std::int64_t order) {
        return PaletteRaw{std::move(color), n, 0, 0, 0, n, order};
    };
    const Case cases[] = {
        // An editor writes color on every shape; nothing paints with it.
        {R"(<svg><g style="color:#bebebe;fill:#333" color="#bebebe"/><path color="#000"/></svg>)", {raw("#333333", 1, 0, 0, 0)}},
        // With currentColor anywhere (attribute, style, sheet, any case), every color counts.
        {R"(<svg><g color="#bebebe"><path fill="currentColor"/></g><path style="color:#111"/></svg>)",
         {other("#bebebe", 1, 0), other("#111111", 1, 1)}},
        {R"(<svg><style>.a{stroke: CurrentColor !important} svg{color:#222}</style><g style="color:#bebebe"/></svg>)",
         {other("#222222", 1, 0), other("#bebebe", 1, 1)}},
        // color: currentColor is no use of it.
        {R"(<svg><g style="color:currentColor" color="#bebebe"/></svg>)", {}},
        // Filter primitives.
        {R"(<svg><filter><feFlood flood-color="#f00"/><feDropShadow style="flood-color:#f00"/>
            <feDiffuseLighting lighting-color="#0f0"/><feSpecularLighting style="lighting-color:#0f0"/></filter>
            <g flood-color="#00f" lighting-color="#00f"/></svg>)",
         {other("#ff0000", 2, 0), other("#00ff00", 2, 2)}},
        {R"(<svg><style>.a{flood-color:#f00;lighting-color:#0f0}</style><filter><feFlood/></filter></svg>)",
         {other("#ff0000", 1, 0)}},
        {R"(<svg><style>.a{flood-color:#f00;lighting-color:#0f0}</style><filter><feSpecularLighting/></filter></svg>)",
         {other("#00ff00", 1, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        auto found = SVGPaletteScanner::scan(c.svg);
        EXPECT_EQ(found, c.expected);
        for (const auto& r : found)
            EXPECT_EQ(r.count, r.fill + r.stroke + r.stop + r.other);
    }
}

TEST(SVGPaletteScanner, RecognisesExactlyTheCanonicalColours)
{
    struct Case {
        const char* value;
        const char* colour; // "" = skipped
    };
    const Case cases[] = {
        {"#abc", "#aabbcc"},      {"  #abc  ", "#aabbcc"},   {"#a1b2c3d4", "#a1b2c3"},
        {"#abcd", ""},            {"#12345", ""},            {"#ggg", ""},
        {"#", ""},                {"#fff\t\n", "#ffffff"},  /* an attribute's blanks */ {"none", ""},
        {"None", ""},             {"transparent", ""},       {"currentColor", ""},
        {"url(#grad)", ""},       {"", ""},                  {"rebeccapurple", ""},
        {"hsl(0,100%,50%)", ""},  {"rgb(1,2)", ""},          {"rgb)1,2,3(", ""},
        {"RED", "#ff0000"},       {"grey", "#808080"},       {"aqua", "#00ffff"},
        {"rgb(255, 0, 0)", "#ff0000"}, {"RGB(255 0 0)", "#ff0000"}, {"rgb(100%,0%,0%)", "#ff0000"},
        {"rgba(255,0,0,0.5)", "#ff0000"}, {"rgb(255 0 0 / 50%)", "#ff0000"}, {"rgb(300,-5,12.9)", "#ff000c"},
        {"rgb(10%,50%,100%)", "#1a7fff"}, {"rgb(inf, nan, 1e300)", "#ff00ff"}, {"rgb(a,b,c)", "#000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(colourOf(c.value), c.colour);
    }
}

TEST(SVGPaletteScanner, IgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    EXPECT_EQ(colourOf("rgb(12.9, 50.5%, 0)"), "#0c8100");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SVGPaletteScanner, DoctypeWithInternalSubsetAddsNothing)
{
    const std::string svg = R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "svg11.dtd" [
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY st "fill='#00ff00'">
]>
<svg xmlns="&ns_svg;"><rect fill="#f00"/><rect stroke="#00f"/></svg>)";
    EXPECT_EQ(SVGPaletteScanner::scan(svg),
              (std::vector<PaletteRaw>{raw("#ff0000", 1, 0, 0, 0), raw("#0000ff", 0, 1, 0, 1)}));
}

// A doctype's entity declarations are no uses of a colour, but a doctype's text in a comment
// is no doctype: the uses before and after it all count.
TEST(SVGPaletteScanner, OnlyThePrologsDoctypeIsPassedOver)
{
    const auto inComment =
        SVGPaletteScanner::scan(R"(<svg><rect fill="#ff0000"/><!-- <!DOCTYPE x> --><rect fill="#00ff00"/></svg>)");
    ASSERT_EQ(inComment.size(), 2u);
    EXPECT_EQ(inComment[0].color, "#ff0000");
    EXPECT_EQ(inComment[1].color, "#00ff00");
    const auto declared =
        SVGPaletteScanner::scan(R"(<!DOCTYPE svg [<!ENTITY c 'fill="#0000ff"'>]><svg><rect fill="#ff0000"/></svg>)");
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_EQ(declared[0].color, "#ff0000");
}
