/*
 * Runs small SVG documents with embedded style sheets through StyleCascade and checks which
 * declared value wins on one marked element, then checks CSSStylesheet alone on declaration lists,
 * selector lists and very large input. The cascade tests share one path: parseSVG builds the
 * document, a StyleCascade is made from its root element, and the cascade is asked about elements
 * of that same tree. The document stays in a local for the whole test because target returns a
 * pointer into its tree.
 */
#include "geometry/css_stylesheet.h"
#include "geometry/style_cascade.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

SVGDocument parseSVG(const std::string& text) { return SVGParser().parse(text); }

// The element with id "t" (first found, depth first).
const SVGElement* target(const SVGElement& root)
{
    if (const std::string* id = root.findAttr("id"); id && *id == "t")
        return &root;
    // Children for which asElement gives null are skipped. The first subtree holding a match ends
    // the search, so later siblings are not visited.
    for (const SVGNode& n : root.children)
        if (const SVGElement* e = n.asElement())
            if (const SVGElement* found = target(*e))
                return found;
    // Null lets the caller's loop go on to the next sibling; from the outermost call it means that
    // no element has the id.
    return nullptr;
}

// What wins for fill on the element with id t, as a browser cascades it.
TEST(StyleCascade, TheValueThatWinsAsInABrowser)
{
    struct Case {
        std::string sheet;
        std::string body; // holds the element with id t
        // nullopt means that nothing declares a fill, which the comparison keeps apart from an
        // empty value.
        std::optional<std::string> fill;
    };
    // Specificity counts ids, then classes, then types. So .a.b at (0,2,0) beats a later .a at
    // (0,1,0), while .b and .a tie and the later rule wins, whatever the order inside the class
    // attribute. A rule with a selector list weighs as much as its strongest matching selector: in
    // ".a, #t" that is #t.
    const std::vector<Case> cases = {
        // Specificity, then order.
        {"#t{fill:red} path{fill:blue}", "<path id='t'/>", "red"},
        {"path{fill:blue} .a{fill:red}", "<path id='t' class='a'/>", "red"},
        {".a{fill:red} .a{fill:blue}", "<path id='t' class='a'/>", "blue"},
        {".b{fill:red} .a{fill:blue}", "<path id='t' class='a b'/>", "blue"},
        {".a.b{fill:red} .a{fill:blue}", "<path id='t' class='a b'/>", "red"},
        {"path.a{fill:red} .a{fill:blue}", "<path id='t' class='a'/>", "red"},
        {".a, #t{fill:red} .a{fill:blue}", "<path id='t' class='a'/>", "red"},
        // Rules over presentation attributes, the style attribute over rules, importance.
        {"*{fill:red}", "<path id='t' fill='green'/>", "red"},
        {".a{fill:red}", "<path id='t' class='a' style='fill:blue'/>", "blue"},
        {".a{fill:red !important}", "<path id='t' class='a' style='fill:blue'/>", "red"},
        {".a{fill:red ! IMPORTANT}", "<path id='t' class='a' style='fill:blue'/>", "red"},
        {".a{fill:red !important}", "<path id='t' class='a' style='fill:blue !important'/>", "blue"},
        {"#t{fill:red} .a{fill:blue !important}", "<path id='t' class='a'/>", "blue"},
        {".a{fill:red !important;fill:blue}", "<path id='t' class='a'/>", "red"},
        {"", "<path id='t' fill='green' style='fill:blue;fill:red'/>", "red"},
        // Combinators and structure.
        {"g path{fill:red}", "<g><g><path id='t'/></g></g>", "red"},
        {"g path{fill:red}", "<path id='t'/>", std::nullopt},
        {"svg > path{fill:red}", "<g><path id='t'/></g>", std::nullopt},
        {"g > path{fill:red}", "<g><path id='t'/></g>", "red"},
        {".a + path{fill:red}", "<rect class='a'/><path id='t'/>", "red"},
        {".a + path{fill:red}", "<rect class='a'/><circle/><path id='t'/>", std::nullopt},
        {".a ~ path{fill:red}", "<rect class='a'/><circle/><path id='t'/>", "red"},
        {"path:first-child{fill:red}", "<g><path id='t'/><path/></g>", "red"},
        {"path:last-child{fill:red}", "<g><path id='t'/><path/></g>", std::nullopt},
        {"path:nth-child(2n){fill:red}", "<g><rect/><path id='t'/></g>", "red"},
        {"path:nth-of-type(1){fill:red}", "<g><rect/><path id='t'/></g>", "red"},
        {"path:not(.a){fill:red}", "<path id='t' class='b'/>", "red"},
        {"path:not(.a, .b){fill:red}", "<path id='t' class='b'/>", std::nullopt},
        {"[data-k='1']{fill:red}", "<path id='t' data-k='1'/>", "red"},
        {"[data-k^=ab i]{fill:red}", "<path id='t' data-k='ABC'/>", "red"},
        {":root path{fill:red}", "<path id='t'/>", "red"},
        {".\\31 a{fill:red}", "<path id='t' class='1a'/>", "red"},
        // Names are compared with their case in an XML document.
        {"PATH{fill:red}", "<path id='t'/>", std::nullopt},
        {".A{fill:red}", "<path id='t' class='a'/>", std::nullopt},
        // A selector it does not know spoils its rule; states no drawing is in match nothing.
        {"path:bogus, path{fill:red}", "<path id='t'/>", std::nullopt},
        {"path:hover{fill:red}", "<path id='t'/>", std::nullopt},
        {"path::before{fill:red}", "<path id='t'/>", std::nullopt},
        {"svg|path{fill:red}", "<path id='t'/>", std::nullopt},
        // At-rules are passed over, and what follows them still reads.
        {"@media print{path{fill:red}} path{fill:blue}", "<path id='t'/>", "blue"},
        {"@import url(x.css); path{fill:blue}", "<path id='t'/>", "blue"},
        // The end of the sheet closes what is open; comments go anywhere.
        {".a{fill:red", "<path id='t' class='a'/>", "red"},
        {".a{stroke:blue;/* c */fill:red}", "<path id='t' class='a'/>", "red"},
        {".a /* c */ {fill:red}", "<path id='t' class='a'/>", "red"},
        {".a{fill:url(\"data:x;y\");stroke:red}", "<path id='t' class='a'/>", "url(\"data:x;y\")"},
        {"@media screen{.a{fill:red}}", "<path id='t' class='a'/>", "red"},
    };
    for (const Case& c : cases) {
        // The sheet goes into the XML as plain text, so a case must not use < or & in it. The
        // style element is itself the first child of svg, which is why the cases that count
        // children wrap their paths in a g.
        const SVGDocument doc = parseSVG("<svg xmlns='http://www.w3.org/2000/svg'><style>" + c.sheet + "</style>" +
                                         c.body + "</svg>");
        const StyleCascade cascade(*doc.root);
        const SVGElement* t = target(*doc.root);
        // This has to be an ASSERT, since the next line dereferences t.
        ASSERT_TRUE(t) << c.body;
        EXPECT_EQ(cascade.declared(*t, "fill"), c.fill) << c.sheet << " " << c.body;
    }
}

// A value its property does not take is passed over, as a browser drops the declaration.
TEST(StyleCascade, InvalidValuesArePassedOver)
{
    // Three sources compete for stroke-width: the style attribute says x, the rule says wide and
    // the presentation attribute says 3.
    const SVGDocument doc = parseSVG("<svg xmlns='http://www.w3.org/2000/svg'><style>.a{stroke-width:wide}"
                                     "</style><path id='t' class='a' stroke-width='3' style='stroke-width:x'/></svg>");
    const StyleCascade cascade(*doc.root);
    // The empty view needs its own test, because find_first_not_of returns npos for it and would
    // let it pass as a number.
    const auto numeric = [](std::string_view v) { return !v.empty() && v.find_first_not_of("0123456789.") == std::string_view::npos; };
    // With the check given, x and then wide are refused and the search falls through to the
    // attribute's 3. The unary plus turns the lambda, which captures nothing, into a plain
    // function pointer.
    EXPECT_EQ(cascade.declared(*target(*doc.root), "stroke-width", +numeric), "3");
    // Without a check the strongest declaration is returned as it stands, valid or not.
    EXPECT_EQ(cascade.declared(*target(*doc.root), "stroke-width"), "x");
}

// Each style element is a sheet of its own, and one of another language is none.
TEST(StyleCascade, SheetsOfSeveralStyleElements)
{
    // The first sheet is left open on purpose. Its own end must close the rule; if the texts were
    // joined, the later sheets would be read inside that block. The last sheet sits in a g and in
    // a CDATA section and still applies.
    const SVGDocument doc = parseSVG("<svg xmlns='http://www.w3.org/2000/svg'><style>.a{stroke:red</style>"
                                     "<style type='text/x-other'>.a{opacity:0}</style>"
                                     "<g><style><![CDATA[.a{fill:blue}]]></style><path id='t' class='a'/></g></svg>");
    const StyleCascade cascade(*doc.root);
    const SVGElement& t = *target(*doc.root);
    EXPECT_EQ(cascade.declared(t, "stroke"), "red");
    EXPECT_EQ(cascade.declared(t, "fill"), "blue");
    // The only opacity is in the sheet with the foreign type, so nothing may be found.
    EXPECT_EQ(cascade.declared(t, "opacity"), std::nullopt);
}

// Elements of another namespace, by prefix, by a default namespace of their own or by a
// doctype's default, are no SVG elements, nor is anything inside them.
TEST(StyleCascade, NamespacesDecideWhatIsSVG)
{
    // The ATTLIST gives polygon a default xmlns that the element itself does not show, so only the
    // doctype reveals its namespace.
    const std::string doctype = "<!DOCTYPE svg [<!ATTLIST polygon xmlns CDATA 'urn:x'>]>";
    // The indexes into kids below follow this order: svg:rect, x:g, path, polygon, circle. The
    // rect inside x:g is not among them.
    const SVGDocument doc = parseSVG(doctype + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:svg='http://www.w3.org/2000/svg' "
                                               "xmlns:x='urn:x'><svg:rect/><x:g><rect/></x:g><path xmlns='urn:x'/>"
                                               "<polygon/><circle/></svg>");
    // The doctype is passed along with the root so that its attribute defaults can count.
    const StyleCascade cascade(*doc.root, doc.doctype);
    const auto kids = doc.root->childElements();
    EXPECT_EQ(cascade.svgName(*doc.root), "svg");
    // The name comes back without its prefix.
    EXPECT_EQ(cascade.svgName(*kids[0]), "rect");
    EXPECT_EQ(cascade.svgName(*kids[1]), "");
    // This rect has no prefix and inherits the SVG default namespace, yet it gets the empty name
    // because its parent is foreign.
    EXPECT_EQ(cascade.svgName(*kids[1]->childElements()[0]), "");
    EXPECT_EQ(cascade.svgName(*kids[2]), "");
    EXPECT_EQ(cascade.svgName(*kids[3]), "");
    EXPECT_EQ(cascade.svgName(*kids[4]), "circle");
    EXPECT_EQ(cascade.parent(*kids[4]), doc.root.get());
}

TEST(CSSStylesheet, DeclarationsKeepTheirOrderAndImportance)
{
    using D = CSSStylesheet::Declaration;
    // Pieces without a colon, a name or a value are dropped: stroke, :x and y:. Property names are
    // lowered except those starting with two dashes, and values keep their case. The semicolon
    // inside url() does not split, and both fill entries stay because the cascade decides between
    // them.
    EXPECT_EQ(CSSStylesheet::parseDeclarations(" FILL : Red ;stroke; :x;y:;--My-Var: 1 !important;fill:url(a;b)"),
              (std::vector<D>{{"fill", "Red", false}, {"--My-Var", "1", true}, {"fill", "url(a;b)", false}}));
    const auto sheet = CSSStylesheet::parse("g .a > path.b:first-child, #c + [d] ~ *{fill:red}");
    ASSERT_EQ(sheet.rules.size(), 1u);
    ASSERT_EQ(sheet.rules[0].selectors.size(), 2u);
    EXPECT_EQ(sheet.rules[0].selectors[0].combinators, (std::vector<char>{' ', '>'}));
    // .a, .b and :first-child make the 3, g and path make the 2.
    EXPECT_EQ(sheet.rules[0].selectors[0].specificity, (CSSStylesheet::Specificity{0, 3, 2}));
    EXPECT_EQ(sheet.rules[0].selectors[1].combinators, (std::vector<char>{'+', '~'}));
    // #c counts as an id and [d] as a class, while * adds nothing.
    EXPECT_EQ(sheet.rules[0].selectors[1].specificity, (CSSStylesheet::Specificity{1, 1, 0}));
}

TEST(CSSStylesheet, LargeHostileSheetsStayBounded)
{
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += ".c" + std::to_string(i) + "{fill:red}";
    // The unclosed braces after the last good rule must add no rule and lose none.
    text += std::string(100000, '{');
    EXPECT_EQ(CSSStylesheet::parse(text).rules.size(), 50000u);
    // A megabyte of slashes never forms a comment opener, so it has to be read through as junk.
    EXPECT_TRUE(CSSStylesheet::parse(std::string(1 << 20, '/')).rules.empty());

    // Chains of descendant selectors over a deep tree: each step is tried once per element.
    std::string chain;
    // The target has 800 g ancestors for a chain of 40, so there is a huge number of ways to pick
    // them; a matcher that tried each combination would not finish.
    for (int i = 0; i < 40; ++i)
        chain += "g ";
    std::string deep;
    for (int i = 0; i < 800; ++i)
        deep += "<g>";
    deep += "<path id='t'/>";
    for (int i = 0; i < 800; ++i)
        deep += "</g>";
    const SVGDocument doc = parseSVG("<svg xmlns='http://www.w3.org/2000/svg'><style>" + chain + "rect{fill:red} " + chain +
                                     "path{fill:blue}</style>" + deep + "</svg>");
    const StyleCascade cascade(*doc.root);
    // The rect rule cannot match a path, so blue has to come from the second chain. Finding the
    // target recurses once per level, a little over 800 calls.
    EXPECT_EQ(cascade.declared(*target(*doc.root), "fill"), "blue");
}

} // namespace
} // namespace norv
