// The generator of editor-written documents that other tests compose their inputs with:
// what it writes parses, binds every prefix it uses, draws something, comes again from the
// same seed, and holds what each family asks for (and nothing of a family switched off).
#include <gtest/gtest.h>

#include "document/svg_parser.h"
#include "editor_document_generator.h"
#include "render_compare.h"

#include <algorithm>
#include <regex>
#include <set>

namespace norv {
namespace {

using test::EditorDocument;
using test::EditorFamilies;
using test::EditorFamily;
using test::EditorOptions;

// Every prefix of an element or attribute name is bound by an ancestor (or is xml).
std::string unboundPrefix(const SVGElement& e, std::set<std::string> bound)
{
    for (const auto& a : e.attributes)
        if (a.name.rfind("xmlns:", 0) == 0)
            bound.insert(a.name.substr(6));
    auto check = [&](const std::string& name) -> std::string {
        const auto colon = name.find(':');
        if (colon == std::string::npos || name.rfind("xmlns", 0) == 0)
            return {};
        const std::string prefix = name.substr(0, colon);
        return prefix == "xml" || bound.count(prefix) ? std::string() : name;
    };
    if (auto bad = check(e.name); !bad.empty())
        return bad;
    for (const auto& a : e.attributes)
        if (auto bad = check(a.name); !bad.empty())
            return bad;
    for (const auto& child : e.children)
        if (const SVGElement* c = child.asElement())
            if (auto bad = unboundPrefix(*c, bound); !bad.empty())
                return bad;
    return {};
}

TEST(EditorDocumentGenerator, DocumentsParseBindTheirPrefixesAndDraw)
{
    for (std::uint64_t i = 0; i < 300; ++i) {
        const std::string svg = test::generateEditorDocument(11, i).write();
        SVGDocument doc;
        try {
            doc = SVGParser().parse(svg);
        } catch (const SVGParseError& e) {
            FAIL() << "document " << i << ": " << e.description() << "\n" << svg;
        }
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(doc.root->name, "svg");
        EXPECT_EQ(unboundPrefix(*doc.root, {}), "") << "document " << i << "\n" << svg;
        if (i % 20 == 0) {
            // Something shows at icon size (librsvg reads no numbers glued together in a
            // points list: it draws these without them).
            EditorOptions plain;
            plain.families = EditorFamilies::all().without(EditorFamily::compactNumbers);
            const std::string plainSVG = test::generateEditorDocument(11, i, plain).write();
            const auto pixels = test::renderWithRsvg(plainSVG, 32);
            ASSERT_TRUE(pixels) << "document " << i << "\n" << svg;
            std::size_t covered = 0;
            for (std::size_t p = 3; p < pixels->size(); p += 4)
                covered += (*pixels)[p] > 0;
            EXPECT_GT(covered, 20u) << "document " << i << "\n" << plainSVG;
        }
    }
}

TEST(EditorDocumentGenerator, TheSameSeedGivesTheSameDocuments)
{
    for (std::uint64_t i = 0; i < 50; ++i) {
        EXPECT_EQ(test::generateEditorDocument(7, i).write(), test::generateEditorDocument(7, i).write());
        EXPECT_NE(test::generateEditorDocument(7, i).write(), test::generateEditorDocument(8, i).write());
    }
}

// Each family shows in the series when on and never when off.
TEST(EditorDocumentGenerator, EachFamilyShowsOnlyWhenOn)
{
    struct Case {
        EditorFamily family;
        std::vector<std::string> marks; // patterns, each found in some document of the series
    };
    const std::vector<Case> cases = {
        {EditorFamily::metadata, {"sodipodi:namedview", "<rdf:RDF", "inkscape:label"}},
        {EditorFamily::classSheets, {"<style", "class=\""}},
        {EditorFamily::important, {"!important"}},
        {EditorFamily::currentColor, {"currentColor"}},
        {EditorFamily::farContent, {"-1036\\.3622", "-1128\\.5694"}},
        {EditorFamily::gradients, {"<linearGradient", "<radialGradient", "gradientTransform", "xlink:href=\"#(linear|radial)Gradient"}},
        {EditorFamily::patterns, {"<pattern"}},
        {EditorFamily::hiddenLayers, {"display:none", "visibility:hidden"}},
        {EditorFamily::leftovers, {"enable-background", "block-progression:tb", "writing-mode:lr-tb"}},
        {EditorFamily::foreignElements, {"http://example.com/editor-data", "<!ATTLIST"}},
        {EditorFamily::paintFallbacks, {"url\\(#gpa:"}},
        {EditorFamily::units, {"stroke-width[:=\"]+[0-9.]+px", "[0-9]mm", "width=\"[0-9]+px"}},
        {EditorFamily::paintOrder, {"paint-order:stroke"}},
        {EditorFamily::clones, {"<use"}},
    };
    // The series of each set of families, written once for every pattern searched in it.
    const auto series = [](const EditorOptions& options) {
        std::vector<std::string> documents;
        for (std::uint64_t i = 0; i < 200; ++i)
            documents.push_back(test::generateEditorDocument(5, i, options).write());
        return documents;
    };
    const auto seen = [](const std::vector<std::string>& documents, const std::regex& pattern) {
        return std::any_of(documents.begin(), documents.end(),
                           [&](const std::string& svg) { return std::regex_search(svg, pattern); });
    };
    const std::vector<std::string> allOn = series(EditorOptions());
    for (const Case& c : cases) {
        EditorOptions off;
        off.families = EditorFamilies::all().without(c.family);
        const std::vector<std::string> familyOff = series(off);
        for (const std::string& mark : c.marks) {
            const std::regex pattern(mark);
            EXPECT_TRUE(seen(allOn, pattern)) << test::editorFamilyName(c.family) << ": " << mark;
            EXPECT_FALSE(seen(familyOff, pattern)) << test::editorFamilyName(c.family) << " off: " << mark;
        }
    }
    // With every family off, a plain document: paints as attributes, no sheet, no editor data.
    EditorOptions bare;
    bare.families = EditorFamilies::none();
    for (std::uint64_t i = 0; i < 100; ++i) {
        const std::string svg = test::generateEditorDocument(5, i, bare).write();
        for (const char* mark : {"style=", "<style", "inkscape:", "currentColor", "url(#", "!important", "<!DOCTYPE"})
            EXPECT_EQ(svg.find(mark), std::string::npos) << mark << "\n" << svg;
    }
}

// Numbers written compactly leave separators out where SVG's grammar allows it.
TEST(EditorDocumentGenerator, CompactNumbersGlueSignsAndPoints)
{
    EditorOptions compact;
    compact.families = EditorFamilies::none().with(EditorFamily::compactNumbers).with(EditorFamily::nestedTransforms);
    bool glued = false, points = false;
    for (std::uint64_t i = 0; i < 200 && !(glued && points); ++i) {
        const std::string svg = test::generateEditorDocument(9, i, compact).write();
        for (std::size_t at = svg.find("transform=\""); at != std::string::npos; at = svg.find("transform=\"", at + 1)) {
            const std::string value = svg.substr(at, svg.find('"', at + 11) - at);
            for (std::size_t k = 1; k < value.size(); ++k)
                glued = glued || (value[k] == '-' && std::isdigit(static_cast<unsigned char>(value[k - 1])));
        }
        for (std::size_t at = svg.find('.'); at != std::string::npos; at = svg.find('.', at + 1)) {
            const std::size_t next = svg.find_first_not_of("0123456789", at + 1);
            points = points || (next != std::string::npos && svg[next] == '.' && next > at + 1);
        }
    }
    EXPECT_TRUE(glued);
    EXPECT_TRUE(points);
}

// The shrinker ends at the fewest elements and attributes that still fail: here, while the
// document holds a circle with a radius.
TEST(EditorDocumentGenerator, TheShrinkerKeepsOnlyWhatTheFailureNeeds)
{
    const auto failing = [](const EditorDocument& d) {
        const std::string svg = d.write();
        return svg.find("<circle") != std::string::npos && svg.find(" r=\"") != std::string::npos;
    };
    EditorDocument document;
    std::uint64_t index = 0;
    for (; index < 300; ++index) {
        document = test::generateEditorDocument(3, index);
        if (failing(document) && document.weight() > 30)
            break;
    }
    ASSERT_LT(index, 300u) << "no document with a circle";
    const EditorDocument shrunk = test::shrinkEditorDocument(document, [&](const std::vector<EditorDocument>& candidates) {
        std::vector<bool> out;
        for (const EditorDocument& c : candidates)
            out.push_back(failing(c));
        return out;
    });
    // The root with its namespace declarations, and the circle with its radius.
    ASSERT_EQ(shrunk.root.children.size(), 1u) << shrunk.write();
    EXPECT_EQ(shrunk.root.children[0].name, "circle");
    EXPECT_EQ(shrunk.root.children[0].attributes.size(), 1u) << shrunk.write();
    EXPECT_TRUE(shrunk.prolog.empty());
}

} // namespace
} // namespace norv
