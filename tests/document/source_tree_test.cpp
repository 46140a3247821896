/*
 * Checks how SVG text becomes an element tree: which nodes appear, how they are numbered, labelled
 * and positioned, and which inputs give errors. Apart from the reuse test, the tests go through
 * build(), whose result holds an optional root and a list of errors. The two are not exclusive,
 * since content after a finished root gives both. Several tests loop over a table of cases, and
 * most check that the root is present before reading it, because an empty optional has no node to
 * dereference.
 */
#include "document/source_tree.h"
#include "document/svg_document.h"
#include "prolog_cases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace norv;

namespace {

// Every node id in pre-order (document order of start tags).
std::vector<std::string> idsInOrder(const SVGSourceNode& root)
{
    std::vector<std::string> out;
    // The lambda calls itself through the std::function variable, so it must capture by reference:
    // visit is still being initialised when the lambda is created. Pushing the id before looping
    // over the children puts parents first.
    std::function<void(const SVGSourceNode&)> visit = [&](const SVGSourceNode& n) {
        out.push_back(n.id());
        for (const auto& c : n.children)
            visit(c);
    };
    visit(root);
    return out;
}

// A fresh builder for each call keeps the cases independent of one another; ReuseStartsAfresh
// covers the shared builder.
SVGTreeResult build(std::string_view text)
{
    return SVGTreeBuilder().build(text);
}

} // namespace

TEST(SVGTreeBuilder, NumbersOccurrencesGloballyInDocumentOrder)
{
    struct Case {
        const char* svg;
        std::vector<std::string> ids;
    };
    // The count belongs to the name, not to the parent or the depth: in the first case the rects
    // sit at three different levels and still become rect#1, rect#2 and rect#3.
    const Case cases[] = {
        // Numbering runs over the whole document, not per parent.
        {R"(<svg><rect/><g><rect/><g><rect/></g></g></svg>)",
         {"svg#1", "rect#1", "g#1", "rect#2", "g#2", "rect#3"}},
        // A parent is numbered before its descendants (start-tag order).
        {R"(<svg><g><g/></g><g/></svg>)", {"svg#1", "g#1", "g#2", "g#3"}},
        // Prefix and case are part of the name.
        {R"(<svg xmlns:svg="http://www.w3.org/2000/svg"><svg:rect/><rect/><Rect/><rect/></svg>)",
         {"svg#1", "svg:rect#1", "rect#1", "Rect#1", "rect#2"}},
        // Markup inside comments, CDATA sections and processing instructions is not an element.
        {R"(<svg><!-- <rect/> --><![CDATA[<rect/>]]><?pi <rect/> ?><rect/></svg>)", {"svg#1", "rect#1"}},
        // A nested svg counts as the second svg.
        {R"(<svg><svg><path/></svg><path/></svg>)", {"svg#1", "svg#2", "path#1", "path#2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        SVGTreeResult r = build(c.svg);
        EXPECT_TRUE(r.errors.empty());
        // ASSERT leaves the test on failure, so the dereference below is not reached with an empty
        // root.
        ASSERT_TRUE(r.root);
        EXPECT_EQ(idsInOrder(*r.root), c.ids);
    }
}

TEST(SVGTreeBuilder, NodeCarriesNameOccurrenceAttributesAndChildren)
{
    // The fill value holds a named and a numeric reference; hexadecimal 41 is the letter A, so the
    // value reads a&bA once decoded.
    SVGTreeResult r = build(R"(<svg viewBox="0 0 4 4"><g id="a"><rect x="1" fill="a&amp;b&#x41;"/></g></svg>)");
    ASSERT_TRUE(r.root);
    // This refers into r, so r has to stay alive and unchanged while rect is in use.
    const SVGSourceNode& rect = r.root->children.at(0).children.at(0);
    EXPECT_EQ(rect.name(), "rect");
    EXPECT_EQ(rect.occurrence, 1);
    EXPECT_EQ(rect.id(), "rect#1");
    // References are decoded in values.
    EXPECT_EQ(rect.attributes().at("fill"), "a&bA");
    EXPECT_EQ(rect.attributes().at("x"), "1");
    EXPECT_TRUE(rect.children.empty());
    EXPECT_EQ(r.root->attributes().at("viewBox"), "0 0 4 4");
}

TEST(SVGTreeBuilder, AttributeDisplayOrder)
{
    struct Case {
        const char* tag;
        std::vector<std::string> order;
    };
    // Preferred names come first in a fixed order, then the rest sorted: in the first case id, d
    // and stroke are preferred, and alpha and zeta follow, although the tag starts with stroke.
    const Case cases[] = {
        {R"(<path stroke="1" d="2" zeta="3" id="4" alpha="5"/>)", {"id", "d", "stroke", "alpha", "zeta"}},
        // All 21 preferred names in their own order, whatever the source order.
        {R"(<e stroke-width="1" stroke="1" fill="1" points="1" d="1" y2="1" x2="1" y1="1" x1="1" ry="1" rx="1"
              r="1" cy="1" cx="1" y="1" x="1" height="1" width="1" viewBox="1" class="1" id="1"/>)",
         {"id", "class", "viewBox", "width", "height", "x", "y", "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2", "y2",
          "d", "points", "fill", "stroke", "stroke-width"}},
        // The rest by byte: upper case before lower case, "-" and digits before letters,
        // a name before every longer name it begins; xmlns and style are not preferred here.
        {R"(<e style="1" xmlns="1" b="1" B="1" a-b="1" a1="1" ab="1" a="1" fill-rule="1"/>)",
         {"B", "a", "a-b", "a1", "ab", "b", "fill-rule", "style", "xmlns"}},
        {R"(<e/>)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        SVGTreeResult r = build(c.tag);
        ASSERT_TRUE(r.root);
        EXPECT_EQ(r.root->attributeOrder(), c.order);
        // Ties the list to the attribute map: a name left out of the order or listed twice would
        // make the sizes differ.
        EXPECT_EQ(r.root->attributeOrder().size(), r.root->attributes().size());
    }
}

TEST(SVGSourceNode, DisplayLabel)
{
    struct Case {
        const char* svg;
        const char* label;
    };
    // A non-empty id wins over the class, and an empty value counts as absent: an empty id with
    // class "a" gives g.a, and two empty values leave the bare name.
    const Case cases[] = {
        {R"(<g id="layer1"/>)", "g#layer1"},
        {R"(<g class="icon"/>)", "g.icon"},
        {R"(<g id="" class="a"/>)", "g.a"},
        {R"(<g id="x" class="a"/>)", "g#x"},
        {R"(<g id="" class=""/>)", "g"},
        {R"(<g/>)", "g"},
    };
    for (const auto& c : cases) {
        SVGTreeResult r = build(c.svg);
        ASSERT_TRUE(r.root);
        EXPECT_EQ(r.root->displayLabel(), c.label) << c.svg;
    }
}

TEST(SVGTreeBuilder, ReportsPositionsOfStartTags)
{
    // Lines and columns start at 1 and point at the opening bracket of the start tag, so two
    // spaces of indent give column 3 and four give column 5.
    SVGTreeResult r = build("<svg>\n  <g>\n    <path d=\"M0 0\"/></g>\n</svg>");
    ASSERT_TRUE(r.root);
    EXPECT_EQ(r.root->parserLine, 1);
    EXPECT_EQ(r.root->parserColumn, 1);
    const SVGSourceNode& g = r.root->children.at(0);
    EXPECT_EQ(g.parserLine, 2);
    EXPECT_EQ(g.parserColumn, 3);
    EXPECT_EQ(g.children.at(0).parserLine, 3);
    EXPECT_EQ(g.children.at(0).parserColumn, 5);

    // Columns count characters, not bytes.
    SVGTreeResult wide = build("<svg><text>\xc3\xa9\xe2\x9c\x93</text><g/></svg>");
    // The svg tag takes 5 columns, the text tag 6, its two characters 2 and the end tag 7, which
    // is 20, so g starts at 21. Those two characters take five bytes, so counting bytes would give
    // 24.
    ASSERT_TRUE(wide.root);
    EXPECT_EQ(wide.root->children.at(1).parserColumn, 21);
}

TEST(SVGTreeBuilder, BadInputGivesErrorsNeverThrows)
{
    struct Case {
        std::string svg;
        bool hasRoot;
    };
    // A root survives only where it was already closed when the error came, as with content or
    // text after it. An error inside the root, or before it, leaves no partial tree.
    const Case cases[] = {
        {"<svg><g></svg>", false},                                  // mismatched tag
        {"<svg><g>", false},                                        // unclosed
        {"<svg/><svg/>", true},                                     // content after the root
        {"<svg></svg>trailing", true},                              // text after the root
        {"", false},                                                // nothing
        {"<!-- only a comment -->", false},                         // no element
        {R"(<svg a="1" a="2"/>)", false},                           // duplicate attribute
        {R"(<svg a=1/>)", false},                                   // unquoted value
        {"<svg>&nbsp;</svg>", false},                               // undeclared entity
        {"<svg><rect/></svg", false},                               // truncated end tag
        {std::string("<svg>\xff</svg>"), false},                    // not UTF-8
        {std::string("<svg>\xc3</svg>"), false},                    // truncated sequence
        {"<svg><![CDATA[ never closed </svg>", false},
        {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><svg/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a scope of its
        // own, and the checks below still need the result.
        SVGTreeResult r;
        ASSERT_NO_THROW(r = build(c.svg));
        EXPECT_FALSE(r.errors.empty());
        EXPECT_EQ(r.root.has_value(), c.hasRoot);
        for (const auto& e : r.errors)
            EXPECT_FALSE(e.message.empty());
    }
}

TEST(SVGTreeBuilder, ErrorRecordsWhereAndWhat)
{
    SVGTreeResult r = build("<svg>\n<g>\n</svg>");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 3);
    // The column is read back from the error, so this pins the [line:column] layout of the
    // description without pinning the column.
    EXPECT_EQ(r.errors[0].description(), "[3:" + std::to_string(r.errors[0].column) + "] " + r.errors[0].message);

    SVGTreeResult bad = build(std::string("<svg>\xff</svg>"));
    ASSERT_EQ(bad.errors.size(), 1u);
    // Bytes that are not UTF-8 are reported with line and column 0 instead of a place in the text.
    // The outer parentheses keep the commas in the braces from splitting the macro arguments.
    EXPECT_EQ(bad.errors[0], (SVGSourceParseError{0, 0, "not utf-8"}));
}

TEST(SVGTreeBuilder, BoundsNestingDepth)
{
    // Writes all start tags, then all end tags, so nested(2) is two g elements, one inside the
    // other.
    auto nested = [](std::size_t depth) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += "<g>";
        for (std::size_t i = 0; i < depth; ++i)
            s += "</g>";
        return s;
    };
    // The limit itself is still accepted: a document exactly kMaxElementDepth elements deep builds
    // without errors.
    SVGTreeResult atLimit = build(nested(kMaxElementDepth));
    EXPECT_TRUE(atLimit.errors.empty());
    ASSERT_TRUE(atLimit.root);

    // Far beyond the limit: one clear error, no root, no stack overflow.
    SVGTreeResult deep = build(nested(200000));
    ASSERT_EQ(deep.errors.size(), 1u);
    EXPECT_NE(deep.errors[0].message.find("nesting"), std::string::npos);
    EXPECT_FALSE(deep.root);
}

TEST(SVGTreeBuilder, RefusesEntityAmplification)
{
    // Each entity from b to k holds ten references to the one before it. That is ten levels, so a
    // single reference to k would expand to 10 to the power of 10 copies of a, from a very short
    // document. The builder has to give up with an error and no root.
    std::string svg = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    std::string prev = "a";
    for (char name = 'b'; name <= 'k'; ++name) {
        std::string ref = "&" + prev + ";";
        std::string value;
        for (int i = 0; i < 10; ++i)
            value += ref;
        svg += "<!ENTITY " + std::string(1, name) + " \"" + value + "\">";
        prev = std::string(1, name);
    }
    svg += "]><svg><text>&k;</text></svg>";
    SVGTreeResult r = build(svg);
    EXPECT_FALSE(r.errors.empty());
    EXPECT_FALSE(r.root);
}

TEST(SVGTreeBuilder, DocumentTypeAndDeclarationAreAccepted)
{
    SVGTreeResult r = build(R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE svg [<!ENTITY e "<rect/>">]>
<svg><g/></svg>)");
    EXPECT_TRUE(r.errors.empty());
    ASSERT_TRUE(r.root);
    // The entity's markup is never an element of its own unless referenced.
    EXPECT_EQ(idsInOrder(*r.root), (std::vector<std::string>{"svg#1", "g#1"}));
}

// The outline lists what each start tag writes: a default declared in the internal subset
// stays in the doctype.
TEST(SVGTreeBuilder, DeclaredAttributeDefaultsAreNotListed)
{
    // The custom delimiter is needed because the default value contains a parenthesis followed by
    // a quote, which would end a plain raw string early. The two literals join into one text, so
    // the second ATTLIST declares both fill and width for rect.
    SVGTreeResult r = build(R"~(<!DOCTYPE svg [<!ATTLIST svg onload CDATA "pwned()"><!ATTLIST rect fill CDATA "red" )~"
                            R"(width CDATA "9">]><svg id="s"><rect width="2"/></svg>)");
    EXPECT_TRUE(r.errors.empty());
    ASSERT_TRUE(r.root);
    EXPECT_EQ(r.root->attributes().toMap(), (std::map<std::string, std::string>{{"id", "s"}}));
    ASSERT_EQ(r.root->children.size(), 1u);
    // The written width 2 stays, the declared 9 does not replace it, and the declared fill does
    // not appear.
    EXPECT_EQ(r.root->children[0].attributes().toMap(), (std::map<std::string, std::string>{{"width", "2"}}));
}

// What the parser refuses in a prolog, the outline reports as an error too.
TEST(SVGTreeBuilder, RefusedPrologsAreErrors)
{
    // The cases come from a shared helper; the label in the trace tells which prolog failed.
    for (const auto& c : test::refusedPrologCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(build(c.text).errors.empty());
    }
}

TEST(SVGTreeBuilder, TextIsNeverInTheTree)
{
    SVGTreeResult r = build("<svg>\n  text <g> more </g>\n</svg>");
    ASSERT_TRUE(r.root);
    // The whitespace and words around g add no children, so g is the only one, and its own text
    // leaves it empty.
    ASSERT_EQ(r.root->children.size(), 1u);
    EXPECT_TRUE(r.root->children[0].children.empty());
}

TEST(SVGTreeBuilder, ReuseStartsAfresh)
{
    // The failing build sits between two equal ones on purpose: it stops with svg and rect still
    // open. If the rect count survived, the last build would give rect#2 and differ from the
    // first.
    SVGTreeBuilder builder;
    SVGTreeResult first = builder.build("<svg><rect/></svg>");
    SVGTreeResult failed = builder.build("<svg><rect>");
    SVGTreeResult second = builder.build("<svg><rect/></svg>");
    EXPECT_FALSE(failed.root);
    EXPECT_EQ(first, second); // counts, errors and open frames did not carry over
    EXPECT_TRUE(second.errors.empty());
}

TEST(SVGSourceNode, EqualityAndHashCoverEveryField)
{
    // Held by value, because the result that build returns is gone at the end of this statement.
    const SVGSourceNode base = *build(R"(<svg><g id="a"><rect fill="red"/></g></svg>)").root;
    const std::string variants[] = {
        R"(<svg><g id="a"><rect fill="blue"/></g></svg>)",  // attribute value deep down
        R"(<svg><g id="b"><rect fill="red"/></g></svg>)",   // attribute of a child
        R"(<svg><g id="a"><rect/></g></svg>)",              // attribute missing
        R"(<svg><g id="a"><path fill="red"/></g></svg>)",   // child name
        R"(<svg>
<g id="a"><rect fill="red"/></g></svg>)",                    // position only
        R"(<svg><g id="a"><rect fill="red"/><rect/></g></svg>)", // extra child
    };
    std::hash<SVGSourceNode> hash;
    EXPECT_EQ(base, *build(R"(<svg><g id="a"><rect fill="red"/></g></svg>)").root);
    EXPECT_EQ(hash(base), hash(*build(R"(<svg><g id="a"><rect fill="red"/></g></svg>)").root));
    // The hashes of the variants are not compared directly, since unequal values may share a hash.
    // A set lookup uses hash and equality together, so it holds even on a collision.
    std::unordered_set<SVGSourceNode> set{base};
    for (const auto& v : variants) {
        SCOPED_TRACE(v);
        SVGTreeResult r = build(v);
        ASSERT_TRUE(r.root);
        EXPECT_NE(*r.root, base);
        EXPECT_EQ(set.count(*r.root), 0u);
    }
}

TEST(SVGTreeBuilder, InternalSubsetEntitiesExpandExternalOnesAreRefused)
{
    const std::string doctype = R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "svg11.dtd" [
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY x SYSTEM "file:///etc/hostname">
]>
)";
    auto ok = build(doctype + R"(<svg xmlns="&ns_svg;"><rect id="r"/></svg>)");
    EXPECT_TRUE(ok.errors.empty());
    ASSERT_TRUE(ok.root);
    EXPECT_EQ(ok.root->attributes().at("xmlns"), "http://www.w3.org/2000/svg");
    ASSERT_EQ(ok.root->children.size(), 1u);

    // x is declared but external, nope is not declared at all; each gives a single error at the
    // place of use, not at the declaration.
    for (const std::string body : {"<svg>&x;</svg>", "<svg>&nope;</svg>"}) {
        SCOPED_TRACE(body);
        auto bad = build(doctype + body);
        ASSERT_EQ(bad.errors.size(), 1u);
        EXPECT_EQ(bad.errors[0].line, 5);
    }
}
