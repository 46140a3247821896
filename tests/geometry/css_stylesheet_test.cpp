#include "geometry/css_stylesheet.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace norv {
namespace {

using Sel = CSSStylesheet::Rule::Selector;
using Decls = std::map<std::string, std::string>;

SVGDocument parseSVG(const char* text) { return SVGParser().parse(text); }

TEST(CSSStylesheet, GathersEveryStyleElementInOrder)
{
    auto doc = parseSVG("<svg><style>.a{fill:red}</style><g><style><![CDATA[.a{fill:blue}]]></style>"
                        "<path class='a'/></g></svg>");
    auto sheet = CSSStylesheet::gather(*doc.root);
    ASSERT_EQ(sheet.rules.size(), 2u);
    auto path = doc.root->childElements()[1]->childElements()[1];
    EXPECT_EQ(sheet.declarations(*path), (Decls{{"fill", "blue"}}));
    EXPECT_TRUE(CSSStylesheet::gather(*parseSVG("<svg><path/></svg>").root).rules.empty());
}

TEST(CSSStylesheet, SheetOrderBeatsSpecificity)
{
    auto sheet = CSSStylesheet::parse("#x{fill:red} path{fill:blue}");
    SVGElement path("path", {{"id", "x"}});
    EXPECT_EQ(sheet.declarations(path), (Decls{{"fill", "blue"}}));
    SVGElement upper("PATH", {{"class", "a  b"}});
    auto classes = CSSStylesheet::parse(".b{stroke:red} .c{fill:green} .a{stroke:blue;opacity:1}");
    EXPECT_EQ(classes.declarations(upper), (Decls{{"stroke", "blue"}, {"opacity", "1"}}));
    EXPECT_EQ(sheet.declarations(upper), (Decls{{"fill", "blue"}}));
    EXPECT_TRUE(CSSStylesheet::empty().declarations(path).empty());
}

TEST(CSSStylesheet, ParsesTheTableOfSheets)
{
    struct Case {
        const char* text;
        std::vector<CSSStylesheet::Rule> rules;
    };
    const std::vector<Case> cases = {
        {"PATH{ FILL : Red }", {{{Sel::tag("path")}, {{"fill", "Red"}}}}},
        {".a{}", {}},
        {"{fill:red}", {}},
        {".a{fill:red", {}},
        {".a, #b { fill: red; stroke }", {{{Sel::klass("a"), Sel::id("b")}, {{"fill", "red"}}}}},
        {".a{fill:red} /* note */ .b{fill:blue}",
         {{{Sel::klass("a")}, {{"fill", "red"}}}, {{Sel::klass("b")}, {{"fill", "blue"}}}}},
        {"/* open", {}},
        {"path.active, g path, .a.b, *, @media{fill:red !important}",
         {{{Sel::tag("path"), Sel::tag("g"), Sel::klass("a.b")}, {{"fill", "red !important"}}}}},
        {".a{fill:red;fill:blue;:x;y:}", {{{Sel::klass("a")}, {{"fill", "blue"}}}}},
        {".a{fill:url(#g);}", {{{Sel::klass("a")}, {{"fill", "url(#g)"}}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSSStylesheet::parse(c.text).rules, c.rules) << c.text;
}

TEST(CSSStylesheet, SelectorsCompareAndHashByCaseAndText)
{
    std::unordered_set<Sel> set = {Sel::tag("a"), Sel::klass("a"), Sel::id("a"), Sel::klass("a")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_NE(Sel::tag("a"), Sel::id("a"));
    EXPECT_NE(Sel::klass("a"), Sel::klass("A"));
}

TEST(CSSStylesheet, CommentsInsideABodyAreKept)
{
    auto sheet = CSSStylesheet::parse(".a{fill:red;/* c */stroke:blue}");
    ASSERT_EQ(sheet.rules.size(), 1u);
    const auto& d = sheet.rules[0].declarations;
    EXPECT_EQ(d.at("fill"), "red");
    EXPECT_FALSE(d.contains("stroke"));
    EXPECT_EQ(d.at("/* c */stroke"), "blue");
}

TEST(CSSStylesheet, LargeHostileSheetsStayBounded)
{
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += ".c" + std::to_string(i) + "{fill:red}";
    text += std::string(100000, '{');
    EXPECT_EQ(CSSStylesheet::parse(text).rules.size(), 50000u);
    EXPECT_TRUE(CSSStylesheet::parse(std::string(1 << 20, '/')).rules.empty());
}

} // namespace
} // namespace norv
