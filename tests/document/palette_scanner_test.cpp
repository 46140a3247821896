#include "document/palette_scanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace norv;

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
        {R"(<g fill="#111"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/>
            <g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/><g fill="#222"/>)",
         {raw("#111111", 1, 0, 0, 0), raw("#222222", 10, 0, 0, 1)}},
        // Quotes of either kind, whitespace around "=", blanks around the value.
        {"<g fill='#abc' stroke = \"  #abc  \" stop-color\n=\n'#AABBCC'/>", {raw("#aabbcc", 1, 1, 1, 0)}},
        // Not tied to tags: comments and text count, as does any name ending in fill.
        {R"(<svg><!-- fill="#010203" --><g data-fill="#a1b2c3">stroke='blue'</g></svg>)",
         {raw("#010203", 1, 0, 0, 0), raw("#a1b2c3", 1, 0, 0, 1), raw("#0000ff", 0, 1, 0, 2)}},
        // Style properties, unquoted values and other names are not seen; names are case-sensitive.
        {R"(<g style="fill:#a1b2c3" fill=#123456 color="#654321" FILL="#111111" Stroke="#222222" flood-color="#333"/>)",
         {}},
        // Matches do not overlap: text inside a matched value is not scanned again.
        {R"(<g fill="stroke='#0000ff'" stroke="#00ff00"/>)", {raw("#00ff00", 0, 1, 0, 0)}},
        // An unterminated value swallows up to the next quote of its kind, as a pattern would.
        {R"(<g fill="red stroke="#00ff00"/><g fill="#0000ff"/>)", {raw("#0000ff", 1, 0, 0, 0)}},
        {"", {}},
        {R"(fill=)", {}},
        {R"(fill=")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(SVGPaletteScanner::scan(c.svg), c.expected);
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
        {"#", ""},                {"#fff\n", ""},            {"none", ""},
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

TEST(SVGPaletteScanner, OtherIsAlwaysZeroAndCountIsTheSum)
{
    auto out = SVGPaletteScanner::scan(R"(<g fill="red" stroke="red"/><stop stop-color="blue"/><g stroke="#0f0"/>)");
    ASSERT_EQ(out.size(), 3u);
    for (const auto& r : out) {
        EXPECT_EQ(r.other, 0);
        EXPECT_EQ(r.count, r.fill + r.stroke + r.stop);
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
