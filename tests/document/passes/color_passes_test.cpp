/*
 * Pins down how color values are canonicalized, shortened and remapped, and how style text is
 * rewritten around them. Most tests pair markup before a pass with the exact markup expected after
 * it, so a changed blank or letter case fails as surely as a wrong color. Shortening is checked
 * first on bare values, then in documents, where the attribute name also decides whether a value
 * is touched. The last test drives the declaration rewriter with a toy callback, apart from color
 * logic. Expected markup may list attributes in another order than the input.
 */
#include "../pass_test_support.h"

#include "document/passes/color_remap.h"
#include "document/passes/convert_colors.h"
#include "document/style_rewriter.h"

#include <gtest/gtest.h>

using namespace norv;
using norv::test::runPass;

namespace {

// A string result is the canonical form even when it is no shorter: #aabbcd comes back as it went
// in, because its last pair, cd, has unequal digits. Full alpha counts as opaque in each notation
// listed, so 1, 100% and the hex pair ff all lead to #f00.
TEST(ConvertColorsShorten, Table)
{
    struct Case {
        const char* value;
        std::optional<std::string> shortened;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"#AABBCC", "#abc"},
        {"#aabbcd", "#aabbcd"},
        {"white", "#fff"},
        {"rgb(255, 0, 0)", "#f00"},
        {"RGBA(255,0,0,1)", "#f00"},
        {"rgba(255,0,0,100%)", "#f00"},
        {"rgb(255 0 0 / 1)", "#f00"},
        {"#ff0000ff", "#f00"},
        {" #FF0000 ", "#f00"},
        {"none", none},
        {"transparent", none},
        {"currentColor", none},
        {"url(#g)", none},
        {"hsl(0,100%,50%)", none},
        // Not fully opaque: shortening would drop the alpha and paint it solid.
        {"#ff000080", none},
        {"#ff000000", none},
        {"rgba(0,0,0,0)", none},
        {"rgba(255,0,0,0.5)", none},
        {"rgb(255 128 0 / 50%)", none},
        {"rgba(255,0,0,x)", none},
        // A renderer rejects these (the attribute is ignored); black would be drawn instead.
        {"rgb(a,b,c)", none},
        {"rgb(1,2,3) junk", none},
        {"rgbx(1,2,3)", none},
        {"rgb(1,2,3,4,5)", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertColorsPass::shorten(c.value), c.shortened) << c.value;
}

// Equal length is enough for a rewrite: blue becomes #00f, four characters each, while red stays
// because #f00 is longer. In a style attribute the blank before a semicolon goes with the
// rewritten value, but the blank after the colon stays. Attribute names must match whole, so
// data-fill keeps #ffffff where fill would be shortened.
TEST(ConvertColors, AttributesAndStyle)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {R"~(<svg fill="#FFFFFF" stroke="none" flood-color="#11aa33"/>)~",
         R"~(<svg fill="#fff" stroke="none" flood-color="#1a3"/>)~"},
        {R"~(<svg color="white" lighting-color="rgb(0,0,255)" stop-color="#ABCDEF" stop-opacity="1"/>)~",
         R"~(<svg color="#fff" lighting-color="#00f" stop-color="#abcdef" stop-opacity="1"/>)~"},
        {R"~(<svg style="fill: #FF0000 ; stroke:blue"/>)~", R"~(<svg style="fill: #f00; stroke:#00f"/>)~"},
        {R"~(<svg style="FILL:Yellow"/>)~", R"~(<svg style="FILL:#ff0"/>)~"},
        // A name shorter than its hex form stays as written: a clean-up never lengthens a value.
        {R"~(<svg color="red" fill="tan" stroke="Red" stop-color="#F00" style="fill:red;stroke: tan"/>)~",
         R"~(<svg fill="tan" stroke="Red" style="fill:red;stroke: tan" color="red" stop-color="#f00"/>)~"},
        {R"~(<svg style="opacity:.5;fill:#aabbcc;"/>)~", R"~(<svg style="opacity:.5;fill:#abc;"/>)~"},
        {R"~(<svg style="fill"/>)~", R"~(<svg style="fill"/>)~"},
        {R"~(<svg style="fill:url(#a)"/>)~", R"~(<svg style="fill:url(#a)"/>)~"},
        {R"~(<svg style="fill: red !important"/>)~", R"~(<svg style="fill: red !important"/>)~"},
        {R"~(<svg style=""/>)~", R"~(<svg style=""/>)~"},
        {R"~(<svg fill="rgba(0,0,0,0)" style="stroke:#ff000080"/>)~",
         R"~(<svg fill="rgba(0,0,0,0)" style="stroke:#ff000080"/>)~"},
        {R"~(<svg><g fill="WHITE"><path stroke="#000000"/></g></svg>)~",
         R"~(<svg><g fill="#fff"><path stroke="#000"/></g></svg>)~"},
        {R"~(<svg data-fill="#ffffff" background="#ffffff"/>)~", R"~(<svg background="#ffffff" data-fill="#ffffff"/>)~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runPass(ConvertColorsPass(), c.before), c.after) << c.before;
}

// One key, #ff0000, catches red, #F00 and rgb(255,0,0), because values are compared in canonical
// form. The replacement is written as stored, upper case included. On a path, color and
// flood-color stay red: nothing here paints through currentColor, and a path is no filter
// primitive.
TEST(ColorRemap, RewritesPaintThroughTheTable)
{
    ColorRemapPass pass(ColorRemapPass::Table{{"#ff0000", "#00FF00"}});
    EXPECT_EQ(
        runPass(pass,
                R"~(<svg><path fill="red"/><path fill="#F00" color="red" flood-color="red"/><stop style="stop-color: rgb(255,0,0)"/><path stroke="#ff0000" fill="none"/></svg>)~"),
        R"~(<svg><path fill="#00FF00"/><path fill="#00FF00" color="red" flood-color="red"/><stop style="stop-color: #00FF00"/><path fill="none" stroke="#00FF00"/></svg>)~");
}

// Every place the palette counts is remapped, and nothing else: in a style attribute or a
// sheet only the value changes, every other character stays.
TEST(ColorRemap, RewritesEveryPlaceThatPaintsAndOnlyTheValue)
{
    // Red sits in a style attribute and blue in a fill attribute, so the two rows sharing this
    // drawing can each map one color and show that the other rect keeps its own.
    const char* twoRects =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect style="fill:#ff0000" width="10" height="10"/><rect x="10" fill="#0000ff" width="10" height="10"/></svg>)~";
    struct Case {
        const char* name;
        ColorRemapPass::Table table;
        const char* before;
        const char* after;
    };
    // With fill:#f00;fill:#0000ff the later declaration wins, so red does not paint and is left
    // alone; adding !important to the first makes red win, and then it is rewritten. In the split
    // sheet the value #F00 is spread over text and CDATA: the whole replacement lands where the
    // value starts, and the second CDATA section stays behind, empty. The escaped greater-than
    // sign in the expected sheet comes from writing out the text, not from the remap.
    const Case cases[] = {
        {"the red rect only", {{"#ff0000", "#00ff00"}}, twoRects,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="10" height="10" style="fill:#00ff00"/><rect width="10" height="10" x="10" fill="#0000ff"/></svg>)~"},
        {"the blue rect only", {{"#0000ff", "#00ff00"}}, twoRects,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="10" height="10" style="fill:#ff0000"/><rect width="10" height="10" x="10" fill="#00ff00"/></svg>)~"},
        {"style text kept", {{"#ff0000", "#00FF00"}},
         R"~(<svg><g style="opacity:.5; FILL : #f00 !important ;stroke:/*a*/#F00/*b*/ ;stop-color:red;x:y;"/></svg>)~",
         R"~(<svg><g style="opacity:.5; FILL : #00FF00 !important ;stroke:/*a*/#00FF00/*b*/ ;stop-color:#00FF00;x:y;"/></svg>)~"},
        {"the declaration that takes effect", {{"#ff0000", "#00FF00"}},
         R"~(<svg><g style="fill:#f00;fill:#0000ff"/><g style="fill:#f00 !important;fill:#0000ff"/></svg>)~",
         R"~(<svg><g style="fill:#f00;fill:#0000ff"/><g style="fill:#00FF00 !important;fill:#0000ff"/></svg>)~"},
        {"sheets", {{"#ff0000", "#00FF00"}},
         R"~(<svg><style>.a, .b > c{ fill : red ; } @media (x){.c{stroke:#f00!important}} .d{content:"fill:#f00"}</style></svg>)~",
         R"~(<svg><style>.a, .b &gt; c{ fill : #00FF00 ; } @media (x){.c{stroke:#00FF00!important}} .d{content:"fill:#f00"}</style></svg>)~"},
        {"a sheet across text, CDATA and a comment", {{"#ff0000", "#00FF00"}},
         R"~(<svg><style>.a{fill:<![CDATA[#f00}]]><!--x-->.b{stroke:#F<![CDATA[00]]>}</style></svg>)~",
         R"~(<svg><style>.a{fill:<![CDATA[#00FF00}]]><!--x-->.b{stroke:#00FF00<![CDATA[]]>}</style></svg>)~"},
        {"color only through currentColor", {{"#ff0000", "#00FF00"}},
         R"~(<svg><g color="red" style="color:red"/></svg>)~", R"~(<svg><g style="color:red" color="red"/></svg>)~"},
        {"color through currentColor", {{"#ff0000", "#00FF00"}},
         R"~(<svg><g color="red" style="color:red"><path fill="currentColor"/></g></svg>)~",
         R"~(<svg><g style="color:#00FF00" color="#00FF00"><path fill="currentColor"/></g></svg>)~"},
        {"filter primitives", {{"#ff0000", "#00FF00"}},
         R"~(<svg><style>.f{flood-color:red} .l{lighting-color:red}</style><feFlood flood-color="red"/><g flood-color="red"/></svg>)~",
         R"~(<svg><style>.f{flood-color:#00FF00} .l{lighting-color:red}</style><feFlood flood-color="#00FF00"/><g flood-color="red"/></svg>)~"},
        {"a paint server's fallback", {{"#555761", "#00FF00"}},
         R"~(<svg><path fill=" url(#gpa:foreground) #555761 "/><path style="fill:url('#a') #555761 !important"/><style>.a{stroke:url(#b) #555761}</style></svg>)~",
         R"~(<svg><path fill=" url(#gpa:foreground) #00FF00 "/><path style="fill:url('#a') #00FF00 !important"/><style>.a{stroke:url(#b) #00FF00}</style></svg>)~"},
        {"other namespaces and other sheets", {{"#ff0000", "#00FF00"}},
         R"~(<svg xmlns:i="urn:i"><i:g fill="red"/><style type="text/x">.a{fill:red}</style></svg>)~",
         R"~(<svg xmlns:i="urn:i"><i:g fill="red"/><style type="text/x">.a{fill:red}</style></svg>)~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runPass(ColorRemapPass(c.table), c.before), c.after) << c.name;
}

TEST(ColorRemap, LooksEachValueUpOnce)
{
    // The target of the first entry is the key of the second. Red must stop at #0000ff; a second
    // lookup would carry it on to #008000.
    ColorRemapPass pass(ColorRemapPass::Table{{"#ff0000", "#0000ff"}, {"#0000ff", "#008000"}});
    EXPECT_EQ(runPass(pass, R"~(<svg><a fill="red" stroke="blue" style="fill:blue;stroke:red"/></svg>)~"),
              R"~(<svg><a fill="#0000ff" stroke="#008000" style="fill:#008000;stroke:#0000ff"/></svg>)~");
}

TEST(ColorRemap, EmptyTableOrNoMatchChangesNothing)
{
    // Mixed-case names and a short upper-case hex value would change if the pass normalized what
    // it does not map. Identical output shows that the canonical form serves the lookup and is not
    // written back.
    const char* in = R"~(<svg><path fill="RED" stroke="#ABC" style="fill: Red"/></svg>)~";
    EXPECT_EQ(runPass(ColorRemapPass(ColorRemapPass::Table{}), in), in);
    EXPECT_EQ(runPass(ColorRemapPass(ColorRemapPass::Table{{"#123456", "#000"}}), in), in);
    EXPECT_EQ(runPass(ColorRemapPass(ColorRemapPass::Table{{"#ff0000", "#000"}}), R"~(<svg style=""/>)~"), R"~(<svg style=""/>)~");
}

TEST(ColorPasses, IdsDescriptionsAndLossiness)
{
    EXPECT_EQ(ConvertColorsPass().id(), "convertColors");
    EXPECT_EQ(ConvertColorsPass().description(), "Canonicalize and shorten color values");
    ColorRemapPass remap(ColorRemapPass::Table{});
    EXPECT_EQ(remap.id(), "colorRemap");
    EXPECT_EQ(remap.description(), "Rewrite fill/stroke/stop-color via canonical-hex lookup");
    EXPECT_FALSE(remap.isLossy());
    EXPECT_FALSE(ConvertColorsPass().isLossy());
}

TEST(StyleRewriter, KeepsEverythingButTheRewrittenValues)
{
    // Despite its name this wraps the value in angle brackets, which shows exactly which
    // characters the rewriter handed over as the value.
    auto upper = [](std::string_view v) -> std::optional<std::string> {
        // An absent result must leave the declaration as it was, so opacity:1;fill:keep comes back
        // character for character.
        if (v == "keep")
            return std::nullopt;
        return "<" + std::string(v) + ">";
    };
    struct Case {
        const char* before;
        const char* after;
    };
    const std::vector<std::string_view> names{"fill", "stroke"};
    // The name ends at the first colon, so a value may itself hold one, as a:b does, and names
    // match without regard to case. Ordinary blanks after the colon are kept outside the value,
    // while those behind it are dropped. No-break spaces around the value are dropped on both
    // sides. An empty value is still handed to the callback, but a name without a colon is no
    // declaration and stays.
    for (Case c : {Case{"fill: a ; stroke:b", "fill: <a>; stroke:<b>"}, Case{"", ""}, Case{";;", ";;"},
                   Case{"fill:a;", "fill:<a>;"}, Case{"opacity:1;fill:keep", "opacity:1;fill:keep"},
                   Case{" Fill\t:\t a:b ", " Fill\t:\t <a:b>"}, Case{"fill", "fill"},
                   Case{"\nfill:a", "\nfill:a"}, // a line break is not trimmed: "\nfill" is no match
                   Case{"\u00a0fill:\u00a0a\u00a0", "\u00a0fill:<a>"}, Case{"stroke:", "stroke:<>"}})
        EXPECT_EQ(StyleRewriter::rewriteDeclarations(c.before, names, upper), c.after) << "[" << c.before << "]";
}

} // namespace
