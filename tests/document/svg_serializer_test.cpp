/*
 * Compares serialized SVG with exact strings, in the compact and the pretty layout. Two helpers
 * parse a text and write it back for the table tests, while the escaping functions are called
 * directly. The later tests look at what must hold across repeated use: values surviving a
 * re-parse, a very deep tree built without the parser, and real icons written, parsed and written
 * again.
 */
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "test_data.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Relies on the serializer's default options being the compact ones. A text that does not parse
// throws out of the calling test.
std::string compact(const std::string& text)
{
    return SVGSerializer::serialize(SVGParser().parse(text));
}

std::string pretty(const std::string& text)
{
    return SVGSerializer::serialize(SVGParser().parse(text), SVGSerializerOptions::prettyPrinted());
}

} // namespace

TEST(SVGSerializerCompact, WritesWhatTheDocumentHolds)
{
    struct Case {
        std::string in, out;
    };
    // Blanks between the pieces around the root are dropped, but blanks inside the root are text
    // and stay. The second case also shows attribute order: height is written first in the source,
    // width comes out first.
    const Case cases[] = {
        {"<svg><g></g></svg>", "<svg><g/></svg>"},
        {"<svg\n   height='2'\twidth='1'>\n  <g>\n    <path/>\n  </g>\n</svg>\n",
         "<svg width=\"1\" height=\"2\">\n  <g>\n    <path/>\n  </g>\n</svg>"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<!--c-->\n<svg/>\n<!--e-->",
         "<?xml version=\"1.0\"?><!DOCTYPE svg><!--c--><svg/><!--e-->"},
        {"<svg><?pi?><?t d?></svg>", "<svg><?pi?><?t d?></svg>"},
        {R"(<svg a='&quot;&amp;&lt;&gt;&apos;'>"&amp;&lt;&gt;'</svg>)",
         R"(<svg a="&quot;&amp;&lt;>'">"&amp;&lt;&gt;'</svg>)"},
        {"<svg><![CDATA[<&>]]></svg>", "<svg><![CDATA[<&>]]></svg>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(compact(c.in), c.out);
    }
}

TEST(SVGSerializerPretty, IndentsStructureKeepsTextInline)
{
    struct Case {
        std::string in, out;
    };
    // Text gets no indentation or line break of its own, since either would change it. In the last
    // case "a" therefore starts at the margin, and the indent and line break around "b" come from
    // the tags beside it.
    const Case cases[] = {
        {"<svg><path d=\"M0\"/></svg>", "<svg>\n  <path d=\"M0\"/>\n</svg>\n"},
        {"<svg><text>Hi</text></svg>", "<svg>\n  <text>Hi</text>\n</svg>\n"},
        {"<?xml version=\"1.0\"?><svg><!--c--><g><?p x?></g></svg>",
         "<?xml version=\"1.0\"?>\n<svg>\n  <!--c-->\n  <g>\n    <?p x?>\n  </g>\n</svg>\n"},
        {"<svg>a<g/>b</svg>", "<svg>\na  <g/>\nb</svg>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(pretty(c.in), c.out);
    }
}

TEST(SVGSerializerEscape, AttributeAndText)
{
    // Values are written between double quotes, so an apostrophe can stay as it is; tab and line
    // feed become numeric references.
    EXPECT_EQ(XMLEscape::attribute("a\"b&c<d>e'f\tg\n"), "a&quot;b&amp;c&lt;d>e'f&#9;g&#10;");
    EXPECT_EQ(XMLEscape::attribute("\r\n"), "&#13;&#10;");
    EXPECT_EQ(XMLEscape::text("a\"b&c<d>e'"), "a\"b&amp;c&lt;d&gt;e'");
    EXPECT_EQ(XMLEscape::text(""), "");
}

// Long values are searched many bytes at a time: a character to escape is found at every
// offset, next to another one, and at the very end, in values of every length around the
// search's step.
TEST(SVGSerializerEscape, FoundAtEveryOffsetOfLongValues)
{
    struct Escape {
        char c;
        const char* attribute;
        const char* text; // null: written as it is
    };
    const Escape escapes[] = {{'&', "&amp;", "&amp;"}, {'"', "&quot;", nullptr}, {'<', "&lt;", "&lt;"},
                              {'>', nullptr, "&gt;"},  {'\t', "&#9;", nullptr},   {'\n', "&#10;", nullptr},
                              {'\r', "&#13;", nullptr}, {'\'', nullptr, nullptr}};
    // The lengths sit just below, on and just above 16 and 32, where a search by blocks hands over
    // to its remainder.
    for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 50u})
        for (std::size_t at = 0; at < length; ++at)
            for (const Escape& e : escapes) {
                std::string value(length, 'x');
                value[at] = e.c;
                if (at + 1 < length)
                    value[at + 1] = '&';
                const std::string rest = value.substr(at + 1);
                // With length 15 and offset 13 the rest is "&" and becomes "&amp;"; at offset 14
                // nothing follows and it is empty.
                const std::string restAttribute = at + 1 < length ? "&amp;" + rest.substr(1) : "";
                const std::string prefix(at, 'x');
                EXPECT_EQ(XMLEscape::attribute(value),
                          prefix + (e.attribute ? e.attribute : std::string(1, e.c)) + restAttribute)
                    << int(e.c) << " at " << at << " of " << length;
                // The same expected rest serves for text, because "&" is escaped alike in both and
                // "x" never is.
                EXPECT_EQ(XMLEscape::text(value), prefix + (e.text ? e.text : std::string(1, e.c)) + restAttribute)
                    << int(e.c) << " at " << at << " of " << length;
            }
}

TEST(SVGSerializerStability, WhitespaceInAttributesSurvivesReparse)
{
    // Tab, line feed and carriage return in values are written as references, so a
    // re-parse gives back the same value instead of spaces.
    const std::string once = compact("<svg a=\"x&#9;y&#10;z&#13;w\"><text style=\"fill:red;&#10;&#9;stroke:blue\"/></svg>");
    EXPECT_EQ(once, "<svg a=\"x&#9;y&#10;z&#13;w\"><text style=\"fill:red;&#10;&#9;stroke:blue\"/></svg>");
    EXPECT_EQ(compact(once), once);
    SVGDocument doc = SVGParser().parse(once);
    EXPECT_EQ(doc.root->attributes[0].value, "x\ty\nz\rw");
    // Raw whitespace in the source is still normalised by the parser, as XML requires.
    EXPECT_EQ(compact("<svg a=\"x\ty\nz\"/>"), "<svg a=\"x y z\"/>");
}

TEST(SVGSerializerDepth, HandBuiltDeepTreeWritesWithoutRecursion)
{
    SVGDocument doc;
    doc.root = SVGElement::make("svg");
    SVGElement* tip = doc.root.get();
    constexpr int depth = 100000;
    for (int i = 0; i < depth; ++i) {
        auto g = SVGElement::make("g");
        // Taken before the move empties g; the element itself keeps its address when the tree
        // takes ownership.
        SVGElement* next = g.get();
        tip->appendChild(SVGNode::makeElement(std::move(g)));
        tip = next;
    }
    std::string out = SVGSerializer::serialize(doc);
    // All but the innermost g are written open and closed, and that one closes short: 5 + 6 +
    // 99999 × 7 + 4 = 700008 characters.
    EXPECT_EQ(out.size(), std::string("<svg>").size() + std::string("</svg>").size() +
                              (depth - 1) * std::string("<g></g>").size() + std::string("<g/>").size());
    // Pretty output grows with the square of the depth; a shallower slice is enough there.
    doc.root->children[0].element->children.clear();
    // From here tip no longer points to a live element, as clearing the children released the
    // whole chain below the first g.
    EXPECT_EQ(SVGSerializer::serialize(doc, SVGSerializerOptions::prettyPrinted()),
              "<svg>\n  <g/>\n</svg>\n");
}

TEST(SVGRoundTripRealIcons, ParseSerializeIsStableAndOrdered)
{
    auto icons = test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        std::string text = test::readFile(path);
        SVGDocument doc = SVGParser().parse(text);
        std::string first = SVGSerializer::serialize(doc);
        std::string second = SVGSerializer::serialize(SVGParser().parse(first));
        std::string third = SVGSerializer::serialize(SVGParser().parse(second));
        // Stability is asked from the second writing on; the first comes from the source's own
        // tree and is not compared with the second.
        EXPECT_EQ(third, second);
        EXPECT_EQ(SVGSerializer::serialize(doc), first); // writing does not change the tree

        doc.root->walkElements([&](SVGElement& e) {
            std::map<std::string, std::string> map;
            std::vector<std::string> names;
            for (const auto& a : e.attributes) {
                map[a.name] = a.value;
                names.push_back(a.name);
            }
            // A name stored twice would appear once in the map but twice in the list, so this
            // checks uniqueness along with order.
            EXPECT_EQ(names, SVGParser::orderedAttrNames(map)) << e.name;
        });
        auto pretty = SVGSerializer::serialize(doc, SVGSerializerOptions::prettyPrinted());
        // The re-parsed document is a temporary that lives until the whole expression ends, so the
        // name can still be read here.
        EXPECT_TRUE(*SVGParser().parse(pretty).root->name.data() == 's');
    }
}
