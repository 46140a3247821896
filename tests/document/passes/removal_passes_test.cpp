/*
 * Checks the passes that take things out of a document: instructions, doctype, comments, metadata,
 * editor data, unused definitions, empty attributes, empty containers and unused namespaces. Most
 * rows give markup before and after one run of one pass, and many exist to show what must survive
 * because removing it would change the drawing. The shared fixture builds a fresh pass for each
 * row and compares the serialized text. Tests that need several runs, or two passes in a row,
 * parse a document themselves and keep working on that same object, so each step sees what the
 * previous one left.
 */
#include "../pass_test_support.h"

#include "document/passes/remove_comments.h"
#include "document/passes/remove_doctype.h"
#include "document/passes/remove_editors_ns_data.h"
#include "document/passes/remove_empty_attrs.h"
#include "document/passes/remove_empty_containers.h"
#include "document/passes/remove_metadata.h"
#include "document/passes/remove_unused_ns.h"
#include "document/passes/remove_useless_defs.h"
#include "document/passes/remove_xml_proc_inst.h"

#include <gtest/gtest.h>

using namespace norv;
using norv::test::PassCase;
using norv::test::runPass;

namespace {

// The pass is a template argument, so a table for another pass needs just an alias, a one-line
// test body and its rows. The pass must be default constructible, since check creates it on the
// spot. GoogleTest ties rows to a test body by the suite name, so the alias must be spelled the
// same in both macros.
template <class Pass>
class PassTable : public testing::TestWithParam<PassCase> {
protected:
    void check()
    {
        const PassCase& c = GetParam();
        EXPECT_EQ(runPass(Pass(), c.before), c.after);
    }
};

// ---------------------------------------------------------------------------------

using XMLProcInst = PassTable<RemoveXMLProcInstPass>;
TEST_P(XMLProcInst, BeforeAfter) { check(); }
// The suffix of a generated test name may hold just letters, digits and underscores, and the row
// labels contain blanks and commas, so the row index is used instead. Inserting a row therefore
// renames the tests after it. An instruction is dropped wherever it stands, before, inside or
// after the root, and a group that held nothing else becomes an empty group rather than
// disappearing.
INSTANTIATE_TEST_SUITE_P(
    Removal, XMLProcInst,
    testing::Values(
        // A style sheet instruction styles the drawing: removing it changes the picture.
        PassCase{"declaration and PI go, stylesheet instruction and comment stay",
                 R"~(<?xml version="1.0"?><!--c--><?xml-stylesheet href="a.css"?><?foo?><svg/>)~",
                 R"~(<!--c--><?xml-stylesheet href="a.css"?><svg/>)~"},
        PassCase{"stylesheet instruction where the declaration would be",
                 "<?xml-stylesheet href=\"a.css\"?><svg/>", "<?xml-stylesheet href=\"a.css\"?><svg/>"},
        PassCase{"PIs inside elements and after the root",
                 "<svg><?foo bar?><g><?baz?></g></svg><?tail?>", "<svg><g/></svg>"},
        PassCase{"doctype stays", "<!DOCTYPE svg><svg/>", "<!DOCTYPE svg><svg/>"}),
    [](const auto& info) { return std::to_string(info.index); });

// Looks at the parsed document instead of its text, to show where things are held: the declaration
// has its own member, while comments and other instructions share the prolog in source order.
TEST(RemoveXMLProcInst, ThenCommentsLeavesOnlyTheStylesheet)
{
    SVGDocument doc = SVGParser().parse(
        R"~(<?xml version="1.0" encoding="UTF-8"?><!--c--><?xml-stylesheet href="a.css"?><svg/>)~");
    RemoveXMLProcInstPass().run(doc);
    // The fatal form of the check is needed because the lines below index into the prolog, which
    // would be out of bounds if too much had been removed.
    ASSERT_EQ(doc.prolog.size(), 2u);
    EXPECT_EQ(doc.prolog[0].kind, SVGNode::Kind::comment);
    EXPECT_EQ(doc.prolog[1].target(), "xml-stylesheet");
    // Checked separately because the prolog size says nothing about the declaration, which is not
    // one of its entries.
    EXPECT_FALSE(doc.xmlDeclaration);
    // Runs on the document the first pass has already changed, so the comment at index 0 goes and
    // the stylesheet instruction moves from index 1 to 0.
    RemoveCommentsPass().run(doc);
    ASSERT_EQ(doc.prolog.size(), 1u);
    EXPECT_EQ(doc.prolog[0].kind, SVGNode::Kind::pi);
}

// The declaration before the doctype and the comment after it both stay, and a document without a
// doctype comes back unchanged.
TEST(RemoveDoctype, DropsOnlyTheDoctype)
{
    EXPECT_EQ(runPass(RemoveDoctypePass(), R"~(<?xml version="1.0"?><!DOCTYPE svg PUBLIC "a" "b"><!--c--><svg/>)~"),
              R"~(<?xml version="1.0"?><!--c--><svg/>)~");
    EXPECT_EQ(runPass(RemoveDoctypePass(), "<svg><g/></svg>"), "<svg><g/></svg>");
}

using Comments = PassTable<RemoveCommentsPass>;
TEST_P(Comments, BeforeAfter) { check(); }
// Comments go before the root, inside it at different depths, and after it. The slash-star comment
// in the style sheet is plain character data to XML, so it must not be mistaken for a comment
// node.
INSTANTIATE_TEST_SUITE_P(
    Removal, Comments,
    testing::Values(PassCase{"everywhere", "<!--a--><svg><!--b--><g><!--c-->t</g></svg><!--d-->", "<svg><g>t</g></svg>"},
                    PassCase{"CDATA and text untouched", "<svg><style><![CDATA[/*x*/]]></style></svg>",
                             "<svg><style><![CDATA[/*x*/]]></style></svg>"}),
    [](const auto& info) { return std::to_string(info.index); });

using Metadata = PassTable<RemoveMetadataPass>;
TEST_P(Metadata, BeforeAfter) { check(); }
// Depth does not matter, but the name must match exactly: a prefix or a capital letter makes it
// another element, which is kept.
INSTANTIATE_TEST_SUITE_P(
    Removal, Metadata,
    testing::Values(PassCase{"three groups deep", "<svg><g><g><g><metadata><rdf/></metadata><path/></g></g></g></svg>",
                             "<svg><g><g><g><path/></g></g></g></svg>"},
                    PassCase{"prefixed or cased names stay", "<svg><svg:metadata/><Metadata/></svg>",
                             "<svg><svg:metadata/><Metadata/></svg>"},
                    // A switch draws its first child whose conditions pass, whatever it is:
                    // taking one away would draw the next.
                    PassCase{"a switch's metadata stays", "<svg><switch><metadata/><rect/></switch></svg>",
                             "<svg><switch><metadata/><rect/></switch></svg>"}),
    [](const auto& info) { return std::to_string(info.index); });

using EditorsNS = PassTable<RemoveEditorsNSDataPass>;
TEST_P(EditorsNS, BeforeAfter) { check(); }
// An editor element is unwrapped when all it holds in the end is blanks, comments or further
// editor elements, and those blanks and comments move up to its parent. In the nested row x:a, i:b
// and ai:c vanish, while the line break and the comment end up directly under the root. An element
// that stays wrapped still loses its editor attributes, as inkscape:label shows, and its namespace
// declaration has to stay or the prefix would be unbound. A prefix needs its colon, so inkscapex
// is an ordinary attribute.
INSTANTIATE_TEST_SUITE_P(
    Removal, EditorsNS,
    testing::Values(
        PassCase{"editor attributes go, id stays",
                 R"~(<svg><g id="a" inkscape:label="L" inkscape:groupmode="layer"/></svg>)~", R"~(<svg><g id="a"/></svg>)~"},
        PassCase{"editor namespace declarations go, xlink stays",
                 R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="i" xmlns:sodipodi="s" xmlns:xlink="l" xmlns:i="x" xmlns:x="y" xmlns:dc="d"/>)~",
                 R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="l" xmlns:dc="d"/>)~"},
        PassCase{"namedview with grid vanishes; its line break moves up",
                 "<svg><path/><sodipodi:namedview>\n<inkscape:grid/></sodipodi:namedview><rect/></svg>",
                 "<svg><path/>\n<rect/></svg>"},
        // Renderers do not draw what an element of a foreign namespace holds: unwrapping
        // it would put that content on the page, so it stays wrapped (and its prefix declared).
        PassCase{"editor element wrapping a path stays wrapped",
                 R"~(<svg xmlns:inkscape="i"><inkscape:layer inkscape:label="L"><path d="M0 0"/></inkscape:layer></svg>)~",
                 R"~(<svg xmlns:inkscape="i"><inkscape:layer><path d="M0 0"/></inkscape:layer></svg>)~"},
        PassCase{"editor element holding text stays wrapped", "<svg><text><x:a>t</x:a></text></svg>",
                 "<svg><text><x:a>t</x:a></text></svg>"},
        PassCase{"nested editor elements holding blanks unwrap fully",
                 "<svg><x:a><i:b>\n<ai:c/><!--n--></i:b></x:a><g ai:k=\"1\"/></svg>", "<svg>\n<!--n--><g/></svg>"},
        // x bound to XLink is XLink, whatever the editors call their own x.
        PassCase{"an editor prefix bound to a drawing namespace is no editor's",
                 R"~(<svg xmlns:x="http://www.w3.org/1999/xlink" xmlns:i="e"><use x:href="#p" i:k="1"/></svg>)~",
                 R"~(<svg xmlns:x="http://www.w3.org/1999/xlink"><use x:href="#p"/></svg>)~"},
        PassCase{"root attributes scrubbed, root not unwrapped", R"~(<svg sodipodi:docname="a.svg" width="1"/>)~",
                 R"~(<svg width="1"/>)~"},
        PassCase{"other prefixes and lookalikes stay", R"~(<svg><g xlink:href="#a" inkscapex="1" data-i="2"/></svg>)~",
                 R"~(<svg><g data-i="2" inkscapex="1" xlink:href="#a"/></svg>)~"},
        PassCase{"an editor element a switch holds stays, scrubbed",
                 R"~(<svg xmlns:sodipodi="s"><switch><sodipodi:namedview sodipodi:x="1"/><rect/></switch></svg>)~",
                 R"~(<svg xmlns:sodipodi="s"><switch><sodipodi:namedview/><rect/></switch></svg>)~"}),
    [](const auto& info) { return std::to_string(info.index); });

using UselessDefs = PassTable<RemoveUselessDefsPass>;
TEST_P(UselessDefs, BeforeAfter) { check(); }
// A direct child of defs goes whatever its kind unless something refers to it or to an element
// inside it; elsewhere a plain rect or group is left alone. Nested defs are treated the same way,
// so the path in the inner defs goes while gradient b stays. A group kept for one used path is
// kept whole, which is why q survives beside p. For href the hash is required: href="r" names no
// element here, so r is dropped. References are read from attributes and from style sheets, not
// from ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Removal, UselessDefs,
    testing::Values(
        PassCase{"url(#g1) keeps g1 only",
                 R"~(<svg><defs><linearGradient id="g1"/><linearGradient id="g2"/></defs><path fill="url(#g1)"/></svg>)~",
                 R"~(<svg><defs><linearGradient id="g1"/></defs><path fill="url(#g1)"/></svg>)~"},
        PassCase{"blanks inside url()",
                 R"~(<svg><defs><linearGradient id="g1"/><linearGradient id="g2"/></defs><path fill="url( #g1 )"/></svg>)~",
                 R"~(<svg><defs><linearGradient id="g1"/></defs><path fill="url( #g1 )"/></svg>)~"},
        // A quoted id is valid CSS and renderers draw it: the gradient is in use.
        PassCase{"quoted ids are references",
                 R"~(<svg><defs><linearGradient id="g1"/><linearGradient id="g2"/></defs><path fill="url('#g1')" stroke='url( "#g2" )'/></svg>)~",
                 R"~(<svg><defs><linearGradient id="g1"/><linearGradient id="g2"/></defs><path fill="url('#g1')" stroke="url( &quot;#g2&quot; )"/></svg>)~"},
        PassCase{"reference from a style attribute",
                 R"~(<svg><defs><clipPath id="c"/></defs><g style="clip-path:url(#c)"/></svg>)~",
                 R"~(<svg><defs><clipPath id="c"/></defs><g style="clip-path:url(#c)"/></svg>)~"},
        PassCase{"href and xlink:href",
                 R"~(<svg><defs><path id="p"/><path id="q"/><path id="r"/></defs><use href="#p"/><use xlink:href="#q"/><use href="r"/></svg>)~",
                 R"~(<svg><defs><path id="p"/><path id="q"/></defs><use href="#p"/><use xlink:href="#q"/><use href="r"/></svg>)~"},
        PassCase{"href under any prefix", R"~(<svg xmlns:x="http://www.w3.org/1999/xlink"><defs><path id="p"/></defs><use x:href="#p"/></svg>)~",
                 R"~(<svg xmlns:x="http://www.w3.org/1999/xlink"><defs><path id="p"/></defs><use x:href="#p"/></svg>)~"},
        PassCase{"id-less definition kind under a g goes, id-less g stays",
                 "<svg><g><linearGradient/><rect/></g></svg>", "<svg><g><rect/></g></svg>"},
        PassCase{"any unreferenced defs child goes, text stays", "<svg><defs>\n<path/><g id=\"x\"/></defs></svg>",
                 "<svg><defs>\n</defs></svg>"},
        // A style element's CSS styles the drawing; it stays, id or not.
        PassCase{"style inside defs stays", "<svg><defs><style>.a{fill:red}</style></defs><path class=\"a\"/></svg>",
                 "<svg><defs><style>.a{fill:red}</style></defs><path class=\"a\"/></svg>"},
        PassCase{"CSS text references count",
                 R"~(<svg><defs><style><![CDATA[.a{fill:url(#g)}]]></style><style>.b{mask:URL(#m)}</style><linearGradient id="g"/><mask id="m"/><mask id="n"/></defs></svg>)~",
                 R"~(<svg><defs><style><![CDATA[.a{fill:url(#g)}]]></style><style>.b{mask:URL(#m)}</style><linearGradient id="g"/><mask id="m"/></defs></svg>)~"},
        PassCase{"plain text content references nothing",
                 R"~(<svg><defs><linearGradient id="g"/></defs><text>url(#g)</text></svg>)~",
                 R"~(<svg><defs/><text>url(#g)</text></svg>)~"},
        // Editors nest defs in defs and in groups: what holds a referenced element stays.
        PassCase{"nested defs holding a referenced gradient stay",
                 R"~(<svg><defs><linearGradient id="a"/><defs><linearGradient id="b" href="#a"/><path/></defs></defs><rect fill="url(#b)"/></svg>)~",
                 R"~(<svg><defs><linearGradient id="a"/><defs><linearGradient id="b" href="#a"/></defs></defs><rect fill="url(#b)"/></svg>)~"},
        PassCase{"an id-less group in defs holding a used path stays",
                 R"~(<svg><defs><g><path id="p"/><path id="q"/></g></defs><use href="#p"/></svg>)~",
                 R"~(<svg><defs><g><path id="p"/><path id="q"/></g></defs><use href="#p"/></svg>)~"},
        PassCase{"an unreferenced clip path holding a used path stays",
                 R"~(<svg><clipPath id="c"><path id="p"/></clipPath><use href="#p"/></svg>)~",
                 R"~(<svg><clipPath id="c"><path id="p"/></clipPath><use href="#p"/></svg>)~"},
        PassCase{"an unreferenced definition a switch holds stays",
                 "<svg><switch><linearGradient/><rect/></switch><g><linearGradient/></g></svg>",
                 "<svg><switch><linearGradient/><rect/></switch><g/></svg>"}),
    [](const auto& info) { return std::to_string(info.index); });

// References made by an element that is itself about to go still count during that run, so g2
// survives the first run although g3 was alone in naming it. A caller that wants such chains gone
// has to run the pass again.
TEST(RemoveUselessDefs, ChainedReferenceGoesOneRunLater)
{
    // g3 is unreferenced and refers to g2: the first run drops g3, the next drops g2.
    SVGDocument doc = SVGParser().parse(
        R"~(<svg><defs><linearGradient id="g2"/><linearGradient id="g3" xlink:href="#g2"/></defs></svg>)~");
    RemoveUselessDefsPass().run(doc);
    EXPECT_EQ(SVGSerializer::serialize(doc), R"~(<svg><defs><linearGradient id="g2"/></defs></svg>)~");
    RemoveUselessDefsPass().run(doc);
    // The defs element remains although nothing is left in it; dropping empty containers is the
    // work of another pass.
    EXPECT_EQ(SVGSerializer::serialize(doc), "<svg><defs/></svg>");
}

// Ids are reported without the hash and quotes, in the order they appear in the text. Blanks,
// including tabs and line breaks, may surround the reference, but an id containing a blank, an
// empty id, a missing closing bracket or an unclosed quote yields nothing.
TEST(RemoveUselessDefs, URLReferenceScanner)
{
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"url(#a)", {"a"}},
        {"url(\t#a \n)", {"a"}},
        {"fill:url(#a);stroke:url(#b)", {"a", "b"}},
        {"url(\"#a\") url('#b')", {"a", "b"}},
        {"Url(#a)", {"a"}},
        {"url(#a b)", {}},
        {"url(#)", {}},
        {"url(a)", {}},
        {"url(#a", {}},
        {"url('#a)", {}},
        {"xurl(#a)", {"a"}}, // the pattern is not anchored to a word start
        {"(((url(#deep)", {"deep"}},
    };
    for (const Case& c : cases) {
        // Each row starts with a new vector, so ids found in one text cannot make a later row pass
        // or fail.
        std::vector<std::string> ids;
        RemoveUselessDefsPass::collectURLReferences(c.text, ids);
        EXPECT_EQ(ids, c.ids) << c.text;
    }
}

using EmptyAttrs = PassTable<RemoveEmptyAttrsPass>;
TEST_P(EmptyAttrs, BeforeAfter) { check(); }
// Empty means zero characters: class with a single blank stays, while id, fill and the path data d
// go when they are written as two quotes with nothing between. The elements stay even when they
// lose their last attribute.
INSTANTIATE_TEST_SUITE_P(
    Removal, EmptyAttrs,
    testing::Values(PassCase{"empty goes, space stays", R"~(<svg><g id="" class=" " fill=""><path d=""/></g></svg>)~",
                             R"~(<svg><g class=" "><path/></g></svg>)~"},
                    // An empty condition is false (nothing under it is drawn), and an empty
                    // default namespace takes what it holds out of SVG.
                    PassCase{"empty conditions and namespace stay",
                             R"~(<svg><g fill="" requiredExtensions="" requiredFeatures="" systemLanguage=""><path/></g>)~"
                             R"~(<g xmlns=""><rect/></g></svg>)~",
                             R"~(<svg><g requiredExtensions="" requiredFeatures="" systemLanguage=""><path/></g>)~"
                             R"~(<g xmlns=""><rect/></g></svg>)~"}),
    [](const auto& info) { return std::to_string(info.index); });

using EmptyContainers = PassTable<RemoveEmptyContainersPass>;
TEST_P(EmptyContainers, BeforeAfter) { check(); }
// A comment does not count as content, so a group holding just one goes together with it, but a
// single blank, CDATA or an instruction does count. In the nested row the middle group is judged
// while it still holds the inner one, so each run peels off one level. A class alone does not
// protect an empty group: with no sheet the one with class c goes, and once a sheet sets a filter
// it stays, since the class might bring that filter in. An id protects as well, as something may
// refer to it.
INSTANTIATE_TEST_SUITE_P(
    Removal, EmptyContainers,
    testing::Values(
        PassCase{"empty g, comment-only g and empty defs go", "<svg><g/><g><!--x--></g><defs></defs><path/></svg>",
                 "<svg><path/></svg>"},
        PassCase{"g with id, g with a space and empty text stay",
                 R"~(<svg><g id="k"/><g> </g><text/></svg>)~", R"~(<svg><g id="k"/><g> </g><text/></svg>)~"},
        PassCase{"every container kind",
                 "<svg><a/><foreignObject/><marker/><mask/><missing-glyph/><pattern/><switch/><symbol/><clipPath/><circle/></svg>",
                 "<svg><circle/></svg>"},
        PassCase{"CDATA and PI count as content", "<svg><g><![CDATA[x]]></g><g><?p?></g></svg>",
                 "<svg><g><![CDATA[x]]></g><g><?p?></g></svg>"},
        PassCase{"three nested: only the innermost goes per run", "<svg><g><g><g/></g></g></svg>",
                 "<svg><g><g/></g></svg>"},
        PassCase{"the root stays even when empty", "<g/>", "<g/>"},
        // A filter draws on an empty group (a flood fills its region).
        PassCase{"empty g with a filter stays",
                 R"~(<svg><g filter="url(#f)"/><g style="filter:url(#f)"/><g class="c"/></svg>)~",
                 R"~(<svg><g filter="url(#f)"/><g style="filter:url(#f)"/></svg>)~"},
        PassCase{"classed empty g stays when CSS sets filters",
                 R"~(<svg><style>.c{filter:url(#f)}</style><g class="c"/><g/></svg>)~",
                 R"~(<svg><style>.c{filter:url(#f)}</style><g class="c"/></svg>)~"},
        // A switch draws its first child whose conditions pass, empty or not; and a condition
        // is never dropped, not even with the empty group that carries it.
        PassCase{"a switch's empty children and conditioned groups stay",
                 "<svg><switch><g/><g systemLanguage=\"en\"/><rect/></switch><g requiredFeatures=\"\"/><g/></svg>",
                 "<svg><switch><g/><g systemLanguage=\"en\"/><rect/></switch><g requiredFeatures=\"\"/></svg>"}),
    [](const auto& info) { return std::to_string(info.index); });

using UnusedNS = PassTable<RemoveUnusedNSPass>;
TEST_P(UnusedNS, BeforeAfter) { check(); }
// Just the declarations on the root are candidates, so an unused one on an inner group is kept. A
// prefix is in use when an element name or an attribute name carries it, and it is compared whole:
// xml:space does not keep xml2 alive.
INSTANTIATE_TEST_SUITE_P(
    Removal, UnusedNS,
    testing::Values(
        PassCase{"xlink in use stays", R"~(<svg xmlns:xlink="l"><use xlink:href="#a"/></svg>)~",
                 R"~(<svg xmlns:xlink="l"><use xlink:href="#a"/></svg>)~"},
        PassCase{"unused dc goes, default xmlns stays", R"~(<svg xmlns="s" xmlns:dc="d"/>)~", R"~(<svg xmlns="s"/>)~"},
        PassCase{"nested declarations stay", R"~(<svg><g xmlns:dc="d"/></svg>)~", R"~(<svg><g xmlns:dc="d"/></svg>)~"},
        PassCase{"element-name prefixes count", R"~(<svg xmlns:svg="s" xmlns:xml2="x"><svg:g xml:space="preserve"/></svg>)~",
                 R"~(<svg xmlns:svg="s"><svg:g xml:space="preserve"/></svg>)~"}),
    [](const auto& info) { return std::to_string(info.index); });

// The check in between shows which pass does what. The editor pass drops its own two declarations,
// even sodipodi, which no name in the drawing used, and leaves xlink although it is unused too;
// the namespace pass then removes that one.
TEST(RemovalPasses, EditorDataThenUnusedNamespaces)
{
    SVGDocument doc = SVGParser().parse(
        R"~(<svg xmlns:inkscape="i" xmlns:sodipodi="s" xmlns:xlink="l"><g inkscape:label="x"/></svg>)~");
    RemoveEditorsNSDataPass().run(doc);
    EXPECT_EQ(SVGSerializer::serialize(doc), R"~(<svg xmlns:xlink="l"><g/></svg>)~");
    RemoveUnusedNSPass().run(doc);
    EXPECT_EQ(SVGSerializer::serialize(doc), "<svg><g/></svg>");
}

} // namespace
