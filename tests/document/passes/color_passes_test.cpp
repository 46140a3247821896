#include "../pass_test_support.h"

#include "document/passes/color_remap.h"
#include "document/passes/convert_colors.h"
#include "document/style_rewriter.h"

#include <gtest/gtest.h>

using namespace norv;
using norv::test::runPass;

namespace {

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

TEST(ColorRemap, RewritesPaintThroughTheTable)
{
    ColorRemapPass pass(ColorRemapPass::Table{{"#ff0000", "#00FF00"}});
    EXPECT_EQ(
        runPass(pass,
                R"~(<svg><path fill="red"/><path fill="#F00" color="red" flood-color="red"/><stop style="stop-color: rgb(255,0,0)"/><path stroke="#ff0000" fill="none"/></svg>)~"),
        R"~(<svg><path fill="#00FF00"/><path fill="#00FF00" color="red" flood-color="red"/><stop style="stop-color: #00FF00"/><path fill="none" stroke="#00FF00"/></svg>)~");
}

TEST(ColorRemap, LooksEachValueUpOnce)
{
    ColorRemapPass pass(ColorRemapPass::Table{{"#ff0000", "#0000ff"}, {"#0000ff", "#008000"}});
    EXPECT_EQ(runPass(pass, R"~(<svg><a fill="red" stroke="blue" style="fill:blue;stroke:red"/></svg>)~"),
              R"~(<svg><a fill="#0000ff" stroke="#008000" style="fill:#008000;stroke:#0000ff"/></svg>)~");
}

TEST(ColorRemap, EmptyTableOrNoMatchChangesNothing)
{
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
    auto upper = [](std::string_view v) -> std::optional<std::string> {
        if (v == "keep")
            return std::nullopt;
        return "<" + std::string(v) + ">";
    };
    struct Case {
        const char* before;
        const char* after;
    };
    const std::vector<std::string_view> names{"fill", "stroke"};
    for (Case c : {Case{"fill: a ; stroke:b", "fill: <a>; stroke:<b>"}, Case{"", ""}, Case{";;", ";;"},
                   Case{"fill:a;", "fill:<a>;"}, Case{"opacity:1;fill:keep", "opacity:1;fill:keep"},
                   Case{" Fill\t:\t a:b ", " Fill\t:\t <a:b>"}, Case{"fill", "fill"},
                   Case{"\nfill:a", "\nfill:a"}, // a line break is not trimmed: "\nfill" is no match
                   Case{"\u00a0fill:\u00a0a\u00a0", "\u00a0fill:<a>"}, Case{"stroke:", "stroke:<>"}})
        EXPECT_EQ(StyleRewriter::rewriteDeclarations(c.before, names, upper), c.after) << "[" << c.before << "]";
}

} // namespace
