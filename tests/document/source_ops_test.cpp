#include "document/source_ops.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace norv;

namespace {

constexpr const char* kNone = nullptr;

// The text a range covers, or nullopt.
std::optional<std::string> textOf(std::string_view text, std::optional<SourceRange> range)
{
    if (!range)
        return std::nullopt;
    EXPECT_LE(range->end(), text.size());
    return std::string(text.substr(range->location, range->length));
}

std::optional<std::string> opt(const char* s)
{
    return s ? std::optional<std::string>(s) : std::nullopt;
}

} // namespace

TEST(SVGSourceOps, StartTagRange)
{
    struct Case {
        const char* text;
        const char* name;
        std::int64_t occurrence;
        const char* expected; // the start tag's text, or kNone
    };
    const Case cases[] = {
        // Comments, CDATA sections and processing instructions are skipped.
        {R"(<svg><!-- <rect id="c"/> --><![CDATA[<rect id="d"/>]]><?pi <rect id="p"/>?><rect id="real"/></svg>)",
         "rect", 1, R"(<rect id="real"/>)"},
        {R"(<svg><rect id="a"/><g><rect id="b"></rect></g></svg>)", "rect", 2, R"(<rect id="b">)"},
        {R"(<svg><rect/></svg>)", "rect", 2, kNone}, // past the end
        {R"(<svg><rect/></svg>)", "rect", 0, kNone},
        {R"(<svg><rect/></svg>)", "rect", -1, kNone},
        // Names must match exactly and be followed by whitespace, "/" or ">".
        {R"(<svg><glyph/><g/></svg>)", "g", 1, "<g/>"},
        {R"(<svg><textPath/></svg>)", "text", 1, kNone},
        {R"(<svg><rect/></svg>)", "Rect", 1, kNone},
        {R"(<svg><svg:rect/><rect/></svg>)", "rect", 1, "<rect/>"},
        {R"(<svg><svg:rect/><rect/></svg>)", "svg:rect", 1, "<svg:rect/>"},
        {"<svg><g\n\tid='x'\r\n></g></svg>", "g", 1, "<g\n\tid='x'\r\n>"},
        // A ">" inside a quoted value does not end the tag, whichever quotes.
        {R"(<svg><path d="a>b" title='c>d' fill="e"/></svg>)", "path", 1, R"(<path d="a>b" title='c>d' fill="e"/>)"},
        {R"(<svg><path a="it's>" b='say "hi">'/></svg>)", "path", 1, R"(<path a="it's>" b='say "hi">'/>)"},
        // End tags and declarations are never candidates.
        {R"(<svg></svg>)", "svg", 2, kNone},
        // An unterminated comment, CDATA section or PI ends the search.
        {R"(<svg><!-- open <rect/></svg>)", "rect", 1, kNone},
        {R"(<svg><![CDATA[ open <rect/></svg>)", "rect", 1, kNone},
        {R"(<svg><?pi open <rect/></svg>)", "rect", 1, kNone},
        {R"(<svg><rect/><!-- open </svg>)", "rect", 1, "<rect/>"},
        // "<!-->" does not close itself; "<?>" neither.
        {R"(<svg><!--><rect id="in"/>--><rect id="out"/></svg>)", "rect", 1, R"(<rect id="out"/>)"},
        // A start tag without a closing ">" is not counted.
        {R"(<svg><rect id="x)", "rect", 1, kNone},
        {R"(<rect id="never closed <rect/>)", "rect", 1, "<rect/>"}, // the walk resumes after the "<"
        {R"(<rect <rect/>)", "rect", 1, "<rect <rect/>"},
        // The document type is skipped as a unit, internal subset included.
        {R"(<!DOCTYPE svg [<!ENTITY e "<rect id='ent'/>"> <!-- <rect/> -->]><svg><rect id="real"/></svg>)", "rect", 1,
         R"(<rect id="real"/>)"},
        {R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd"><svg/>)",
         "svg", 1, "<svg/>"},
        {R"(<!DOCTYPE svg [ <!ENTITY e "x"> <svg/>)", "svg", 1, kNone}, // unterminated
        // A name at the very end of the text has nothing after it.
        {"<svg", "svg", 1, kNone},
        {"", "svg", 1, kNone},
        // Names that are not names are never found (and never match "</g>" or "<!--").
        {R"(<svg><g></g></svg>)", "", 1, kNone},
        {R"(<svg><!-- --></svg>)", "!--", 1, kNone},
        {R"(<svg><g></g></svg>)", "/g", 1, kNone},
        {R"(<svg><g.*></g.*></svg>)", "g.*", 1, kNone},
        {R"(<a b/>)", "a b", 1, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.name + " #" + std::to_string(c.occurrence));
        EXPECT_EQ(textOf(c.text, SVGSourceOps::startTagRange(c.name, c.occurrence, c.text)), opt(c.expected));
    }
}

TEST(SVGSourceOps, UpdateAttribute)
{
    struct Case {
        const char* tag;
        const char* attr;
        std::optional<std::string_view> value;
        const char* expected;
    };
    const Case cases[] = {
        // Replaced in place: double-quoted, after one space; the rest keeps its text and quoting.
        {R"(<rect x='1' fill='blue' y="2"/>)", "fill", "#ff0000", R"(<rect x='1' fill="#ff0000" y="2"/>)"},
        {"<rect\n  fill = \"blue\"\n/>", "fill", "red", "<rect\n  fill=\"red\"\n/>"},
        // Added before "/>" or ">"; a space before "/>" stays, giving two spaces.
        {R"(<rect x="1"/>)", "fill", "red", R"(<rect x="1" fill="red"/>)"},
        {R"(<rect x="1">)", "fill", "red", R"(<rect x="1" fill="red">)"},
        {R"(<rect x="1" />)", "fill", "red", R"(<rect x="1"  fill="red"/>)"},
        {"<g>", "id", "a", R"(<g id="a">)"},
        // Escaped: & " < become entities; > and ' stay.
        {R"(<rect/>)", "title", R"(a "b" & <c> 'd')", R"(<rect title="a &quot;b&quot; &amp; &lt;c> 'd'"/>)"},
        // Removed with the one whitespace character before it.
        {R"(<rect x="1" fill="red" y="2"/>)", "fill", std::nullopt, R"(<rect x="1" y="2"/>)"},
        {R"(<rect x="1" fill="red" y="2"/>)", "fill", "", R"(<rect x="1" y="2"/>)"},
        {"<rect\n\tfill='red'/>", "fill", std::nullopt, "<rect\n/>"},
        {R"(<rect x="1"/>)", "fill", std::nullopt, R"(<rect x="1"/>)"},
        {R"(<rect x="1"/>)", "fill", "", R"(<rect x="1"/>)"},
        // "none" is a value like any other.
        {R"(<rect fill="red"/>)", "fill", "none", R"(<rect fill="none"/>)"},
        // Whole names only, case-sensitive.
        {R"(<text dx="5" x="1"/>)", "x", "9", R"(<text dx="5" x="9"/>)"},
        {R"(<text dx="5"/>)", "x", "9", R"(<text dx="5" x="9"/>)"},
        {R"(<path stroke-width="2"/>)", "stroke", "red", R"(<path stroke-width="2" stroke="red"/>)"},
        {R"(<line x1="2"/>)", "x", "3", R"(<line x1="2" x="3"/>)"},
        {R"(<rect FILL="a"/>)", "fill", "b", R"(<rect FILL="a" fill="b"/>)"},
        {R"(<use xlink:href="#a"/>)", "xlink:href", "#b", R"(<use xlink:href="#b"/>)"},
        // Only the first of two is changed.
        {R"(<rect fill="a" fill="b"/>)", "fill", "c", R"(<rect fill="c" fill="b"/>)"},
        // Text that looks like the attribute inside another value is left alone.
        {R"(<rect title=" fill='x'" fill="red"/>)", "fill", "blue", R"(<rect title=" fill='x'" fill="blue"/>)"},
        {R"(<rect title=' fill="x"'/>)", "fill", "blue", R"(<rect title=' fill="x"' fill="blue"/>)"},
        {R"(<rect data=" fill='x'"/>)", "fill", std::nullopt, R"(<rect data=" fill='x'"/>)"},
        // An unquoted value is not an attribute match: the new one is appended.
        {R"(<rect fill=red/>)", "fill", "blue", R"(<rect fill=red fill="blue"/>)"},
        // Names are matched literally: "." is a name character, not a wildcard.
        {R"(<rect fill="red"/>)", "fil.", "blue", R"(<rect fill="red" fil.="blue"/>)"},
        {R"(<rect fil.="a" fill="red"/>)", "fil.", std::nullopt, R"(<rect fill="red"/>)"},
        // Names with other metacharacters or markup are refused: nothing changes.
        {R"(<rect fill="red"/>)", "f(i)ll|x", "blue", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "[fill]", std::nullopt, R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "fill\\", "blue", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "a b", "blue", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", R"(x="1" onload)", "alert(1)", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "", "blue", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "1x", "blue", R"(<rect fill="red"/>)"},
        // Values XML cannot hold are refused rather than written into a broken document.
        {R"(<rect fill="red"/>)", "fill", std::string_view("a\0b", 3), R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "title", "bell\x07", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "title", "\xff\xfe", R"(<rect fill="red"/>)"},
        {R"(<rect fill="red"/>)", "title", "\xef\xbf\xbf", R"(<rect fill="red"/>)"},
        {R"(<rect/>)", "title", "line\nbreak\ttab\r", "<rect title=\"line&#10;break&#9;tab&#13;\"/>"},
        // Degenerate tags never index outside the text.
        {"", "fill", "red", R"( fill="red")"},
        {">", "fill", "red", R"( fill="red">)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " | " + c.attr);
        EXPECT_EQ(SVGSourceOps::updateAttribute(c.tag, c.attr, c.value), c.expected);
    }
}

TEST(SVGSourceOps, SetAttributeRewritesOnlyTheTag)
{
    const std::string text = "<svg>\n  <!-- keep -->\n  <rect x='1'   y=\"2\"/>\n  <rect fill='red'/>\n</svg>\n";
    auto range = SVGSourceOps::startTagRange("rect", 2, text);
    ASSERT_TRUE(range);
    EXPECT_EQ(SVGSourceOps::setAttribute(text, *range, "fill", "#00ff00"),
              "<svg>\n  <!-- keep -->\n  <rect x='1'   y=\"2\"/>\n  <rect fill=\"#00ff00\"/>\n</svg>\n");
}

TEST(SVGSourceOps, SetAttributeRefusesRangesThatAreNotATag)
{
    const std::string text = R"(<svg><rect/></svg>)";
    const SourceRange bad[] = {
        {100, 5},                            // outside
        {6, 100},                            // runs past the end
        {0, 0},                              // empty
        {1, 3},                              // not from "<" to ">"
        {SIZE_MAX, 2},                       // overflowing end
        {5, SIZE_MAX},
    };
    for (const auto& r : bad) {
        SCOPED_TRACE(std::to_string(r.location) + "+" + std::to_string(r.length));
        EXPECT_EQ(SVGSourceOps::setAttribute(text, r, "fill", "red"), text);
    }
}

TEST(SVGSourceOps, ValuesWithQuotesAndMarkupParseBackExactly)
{
    const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill='x'/></svg>)";
    const std::string values[] = {
        R"(a"b)", "it's", R"(both " and ')", "<script>alert(1)</script>", "&amp; &lt;", "x\" onload=\"alert(1)",
        "tab\there", "line\nfeed\r\n", "ünïcødé ✓",
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v);
        auto range = SVGSourceOps::startTagRange("rect", 1, text);
        ASSERT_TRUE(range);
        std::string edited = SVGSourceOps::setAttribute(text, *range, "title", v);
        SVGDocument doc;
        ASSERT_NO_THROW(doc = SVGParser().parse(edited));
        auto rect = doc.root->childElements().at(0);
        EXPECT_EQ(rect->attr("title"), v);
        EXPECT_EQ(rect->attr("fill"), "x");
        EXPECT_EQ(rect->attributes.size(), 2u); // nothing injected
    }
}

TEST(SVGSourceOps, ElementAndInnerRanges)
{
    struct Case {
        const char* text;
        const char* name;
        std::int64_t occurrence;
        const char* element; // kNone when not found
        const char* inner;   // kNone when there is no inner range
    };
    const Case cases[] = {
        {R"(<svg><g id="o"><g/><g id="i">x</g></g><g/></svg>)", "g", 1, R"(<g id="o"><g/><g id="i">x</g></g>)",
         R"(<g/><g id="i">x</g>)"},
        {R"(<svg><g id="o"><g/><g id="i">x</g></g><g/></svg>)", "g", 3, R"(<g id="i">x</g>)", "x"},
        {R"(<svg><g id="o"><g/><g id="i">x</g></g><g/></svg>)", "g", 2, "<g/>", kNone},
        {R"(<svg><text>a<textPath>b</textPath>c</text></svg>)", "text", 1,
         "<text>a<textPath>b</textPath>c</text>", "a<textPath>b</textPath>c"},
        {R"(<svg><g></g></svg>)", "g", 1, "<g></g>", ""},
        {R"(<svg><g ></g ></svg>)", "g", 1, "<g ></g >", ""},
        {R"(<svg><g/></svg>)", "g", 1, "<g/>", kNone},
        {R"(<svg><g /></svg>)", "g", 1, "<g />", kNone},
        // End tags and tags hidden in comments, CDATA and PIs do not count.
        {R"(<svg><g><!-- </g> --><![CDATA[</g>]]><?x </g>?></g></svg>)", "g", 1,
         R"(<g><!-- </g> --><![CDATA[</g>]]><?x </g>?></g>)", R"(<!-- </g> --><![CDATA[</g>]]><?x </g>?>)"},
        // An end tag of a longer name is not the element's end tag.
        {R"(<svg><g><glyph></glyph></g></svg>)", "g", 1, "<g><glyph></glyph></g>", "<glyph></glyph>"},
        // A ">" in a nested start tag's value does not confuse the depth.
        {R"(<svg><g><g title="a>b"></g></g></svg>)", "g", 1, R"(<g><g title="a>b"></g></g>)", R"(<g title="a>b"></g>)"},
        // Unbalanced: missing end tag, end tag without ">", unterminated comment.
        {R"(<svg><g><g></g></svg>)", "g", 1, kNone, kNone},
        {R"(<svg><g></g)", "g", 1, kNone, kNone},
        {R"(<svg><g><!-- </g>)", "g", 1, kNone, kNone},
        {R"(<svg><g/></svg>)", "g", 2, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.name + " #" + std::to_string(c.occurrence));
        EXPECT_EQ(textOf(c.text, SVGSourceOps::elementRange(c.name, c.occurrence, c.text)), opt(c.element));
        EXPECT_EQ(textOf(c.text, SVGSourceOps::innerRange(c.name, c.occurrence, c.text)), opt(c.inner));
        EXPECT_EQ(SVGSourceOps::getInner(c.name, c.occurrence, c.text), opt(c.inner));
    }
}

TEST(SVGSourceOps, SetInner)
{
    const std::string text = "<svg>\n  <g id=\"a\"><rect/></g>\n  <g/>\n</svg>";
    EXPECT_EQ(SVGSourceOps::setInner("g", 1, text, "<circle r=\"1\"/> & text"),
              "<svg>\n  <g id=\"a\"><circle r=\"1\"/> & text</g>\n  <g/>\n</svg>");
    EXPECT_EQ(SVGSourceOps::setInner("g", 1, text, ""), "<svg>\n  <g id=\"a\"></g>\n  <g/>\n</svg>");
    EXPECT_EQ(SVGSourceOps::setInner("g", 2, text, "<rect/>"), std::nullopt); // self-closing
    EXPECT_EQ(SVGSourceOps::setInner("g", 3, text, "<rect/>"), std::nullopt); // past the end
    EXPECT_EQ(SVGSourceOps::setInner("svg", 1, "<svg><svg></svg>", "x"), std::nullopt); // unbalanced
    // Only elements of the addressed name are balanced: a stray <g> inside does not matter.
    EXPECT_EQ(SVGSourceOps::setInner("svg", 1, "<svg><g></svg>", "x"), "<svg>x</svg>");
}

TEST(SVGSourceOps, RemoveElement)
{
    struct Case {
        const char* text;
        const char* name;
        std::int64_t occurrence;
        const char* expected;
    };
    const Case cases[] = {
        // The middle of three indented lines: element and its line feed go, indentation joins the next line's.
        {"<svg>\n  <a/>\n  <b/>\n  <c/>\n</svg>", "b", 1, "<svg>\n  <a/>\n    <c/>\n</svg>"},
        // Trailing spaces and tabs before the line feed go too.
        {"<svg>\n  <b/> \t\n  <c/>\n</svg>", "b", 1, "<svg>\n    <c/>\n</svg>"},
        // A CRLF line break is one line break.
        {"<svg>\r\n  <b/>\r\n  <c/>\r\n</svg>", "b", 1, "<svg>\r\n    <c/>\r\n</svg>"},
        // Other markup on the same line: only the element goes, the spaces after it stay.
        {"<svg><b/>  <c/></svg>", "b", 1, "<svg>  <c/></svg>"},
        {"<svg>\n  <b>x<b/></b>\n</svg>", "b", 1, "<svg>\n  </svg>"},
        {"<svg>\n  <b>x<b/></b>\n</svg>", "b", 2, "<svg>\n  <b>x</b>\n</svg>"},
        {"<svg><b/></svg>", "b", 2, kNone},
        {"<svg><b></svg>", "b", 1, kNone},
        {"<svg/>", "svg", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.name + " #" + std::to_string(c.occurrence));
        EXPECT_EQ(SVGSourceOps::removeElement(c.name, c.occurrence, c.text), opt(c.expected));
    }
}

TEST(SVGSourceOps, RootDimensions)
{
    struct Case {
        const char* text;
        std::optional<SVGViewBox> viewBox;
        std::optional<SVGSize> size;
    };
    const Case cases[] = {
        {R"(<svg viewBox="0 0 24 24" width="24px" height="24pt"/>)", SVGViewBox{0, 0, 24, 24}, SVGSize{24, 24}},
        {R"(<svg viewBox="0 0 24 24" width="100%" height="24"/>)", SVGViewBox{0, 0, 24, 24}, std::nullopt},
        {R"(<svg VIEWBOX='1,2,3,4' WIDTH='5' Height='6'/>)", SVGViewBox{1, 2, 3, 4}, SVGSize{5, 6}},
        {R"(<svg width="2em" height="3"/>)", std::nullopt, std::nullopt},
        {R"(<svg width="2"/>)", std::nullopt, std::nullopt},
        {R"(<svg viewBox="0 0 24"/>)", std::nullopt, std::nullopt},
        // Zero and negative sizes are reported as written.
        {R"(<svg viewBox="-5 -5 0 -1" width="0" height="-3"/>)", SVGViewBox{-5, -5, 0, -1}, SVGSize{0, -3}},
        // The first svg start tag, even inside a comment-free prefix; comments are skipped.
        {R"(<?xml version="1.0"?><!-- <svg width="1" height="1"> --><svg width="7" height="8"><svg width="9" height="9"/></svg>)",
         std::nullopt, SVGSize{7, 8}},
        // Names only match whole and outside other values.
        {R"(<svg data-width="1" stroke-width="2" width="3" data=' height="9"' height="4"/>)", std::nullopt,
         SVGSize{3, 4}},
        // Values are read as written: references are not decoded.
        {R"(<svg width="2&#x30;" height="1"/>)", std::nullopt, std::nullopt},
        // Non-finite numbers are not dimensions.
        {R"(<svg viewBox="0 0 inf 24" width="nan" height="1e999"/>)", std::nullopt, std::nullopt},
        // No svg at all, or malformed text: nothing, never a failure.
        {R"(<g width="1" height="1"/>)", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {R"(<svg width="1" height="2" <<<)", std::nullopt, std::nullopt},
        {R"(<svg width="1" height="2" <g>)", std::nullopt, SVGSize{1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RootDimensions d = SVGSourceOps::rootDimensions(c.text);
        EXPECT_EQ(d.viewBox, c.viewBox);
        EXPECT_EQ(d.size, c.size);
    }
}

TEST(SVGSourceOps, NumberingAgreesWithTheSourceTree)
{
    // Hand-made awkward cases; the real icons are checked elsewhere.
    const char* texts[] = {
        R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x "<g/>">]><svg><!--<g/>--><g a=">"><g/></g><![CDATA[<g>]]><g
/><?g <g/>?></svg>)",
        R"(<svg xmlns:svg="s"><svg:g/><g/><G/><g></g></svg>)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SVGTreeResult tree = SVGTreeBuilder().build(text);
        ASSERT_TRUE(tree.root);
        ASSERT_TRUE(tree.errors.empty());
        std::function<void(const SVGSourceNode&)> check = [&](const SVGSourceNode& n) {
            auto range = SVGSourceOps::startTagRange(n.name(), n.occurrence, text);
            ASSERT_TRUE(range) << n.id();
            EXPECT_EQ(std::string_view(text).substr(range->location + 1, n.name().size()), n.name());
            for (const auto& c : n.children)
                check(c);
        };
        check(*tree.root);
    }
}

TEST(SVGSourceOps, MalformedInputStaysLinear)
{
    // Runs of start tags that never close, with quotes that keep flipping: each failed
    // search for a ">" must not rescan the rest of the text. Completing at all is the test.
    std::string text;
    for (int i = 0; i < 400000; ++i)
        text += i % 2 ? R"(<g ")" : R"(<g ')";
    EXPECT_EQ(SVGSourceOps::startTagRange("g", 1, text), std::nullopt);
    EXPECT_EQ(SVGSourceOps::elementRange("svg", 1, "<svg>" + text), std::nullopt);
    std::string alternating;
    for (int i = 0; i < 400000; ++i)
        alternating += R"(<g ")";
    alternating += ">";
    auto found = SVGSourceOps::startTagRange("g", 1, alternating);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->end(), alternating.size());
}
