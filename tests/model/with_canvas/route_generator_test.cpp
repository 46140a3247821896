// The raster router judged by an independent one: documents composed by a seeded generator
// from the allow-list's own rows, in the structures where librsvg and the web engine part
// (symbols, markers, patterns, masks, clip paths, nested viewports; turned, skewed and
// degenerate transforms; both unit systems; values at their turning points). Each document
// the router leaves with librsvg is drawn by both engines at 64 and 256 px and must look as
// the canvas draws it, within the fidelity tests' edge tolerance.
//
// The fixed series below is the test; tools/route_hunt.cpp runs longer series and shrinks
// what it finds, and each find becomes a rule and a fixed case in the route tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "export/route/raster_allow_list.h"
#include "export/route/raster_route.h"
#include "editor_document_generator.h"
#include "raster_engines.h"
#include "route_document_generator.h"
#include "test_data.h"
#include "../../export/raster_route_hunted_cases.h"
#include "../../export/raster_route_structure_cases.h"

namespace norv {
namespace {

// The series ./test runs, bounded by its number of documents: 1,500, of which some 190 are
// left with librsvg and drawn by both engines at both sizes (about 12 s of processor time
// for this suite, page and workers included).
constexpr std::uint64_t kSeeds[] = {60, 61, 62};
constexpr std::uint64_t kDocumentsPerSeed = 500;
constexpr int kSizes[] = {64, 256};

TEST(RouteGenerator, TheSameSeedGivesTheSameDocuments)
{
    for (std::uint64_t i = 0; i < 50; ++i) {
        EXPECT_EQ(test::generateRouteDocument(7, i).write(), test::generateRouteDocument(7, i).write());
        EXPECT_NE(test::generateRouteDocument(7, i).write(), test::generateRouteDocument(8, i).write());
    }
}

// The shrinker ends at the fewest elements and attributes that still fail: here, a
// document fails while it holds a circle with a radius.
TEST(RouteGenerator, TheShrinkerKeepsOnlyWhatTheFailureNeeds)
{
    std::uint64_t index = 0;
    test::GenNode document;
    const auto failing = [](const test::GenNode& d) { return d.write().find("<circle") != std::string::npos && d.write().find(" r=\"") != std::string::npos; };
    for (; index < 200; ++index) {
        document = test::generateRouteDocument(3, index);
        if (failing(document) && document.weight() > 12)
            break;
    }
    ASSERT_LT(index, 200u) << "no document with a circle";
    const test::GenNode shrunk = test::shrinkDocument(document, [&](const std::vector<test::GenNode>& candidates) {
        std::vector<bool> out;
        for (const test::GenNode& c : candidates)
            out.push_back(failing(c));
        return out;
    });
    // The root with its two namespaces, and the circle with its radius.
    ASSERT_EQ(shrunk.children.size(), 1u) << shrunk.write();
    EXPECT_EQ(shrunk.children[0].name, "circle");
    EXPECT_EQ(shrunk.weight(), 5u) << shrunk.write();
}

// The documents of the series left with librsvg reach the structures the series is for and
// most of the list's entries (the rest are selectors, images, text, links and metadata,
// which the probes hold, and what the series uses only where it goes to the web engine).
TEST(RouteGenerator, TheSeriesUsesTheListsStructuresAndEntries)
{
    std::set<std::string> used;
    for (const std::uint64_t seed : kSeeds)
        for (std::uint64_t i = 0; i < kDocumentsPerSeed; ++i) {
            const std::set<std::string> entries = rasterRouteEntries(test::generateRouteDocument(seed, i).write());
            used.insert(entries.begin(), entries.end());
        }
    for (const char* entry : {"element symbol", "element marker", "element pattern", "element mask", "element clipPath",
                              "element use", "element linearGradient", "element radialGradient", "element filter",
                              "element switch", "transform attribute", "view box", "use position and size",
                              "gradient units", "pattern units", "clip path units", "mask units", "filter units",
                              "marker orientation", "CSS property filter"})
        EXPECT_TRUE(used.count(entry)) << entry;
    const std::vector<std::string> all = allowListEntries();
    std::size_t reached = 0;
    std::string missed;
    for (const std::string& entry : all) {
        if (used.count(entry))
            ++reached;
        else
            missed += "\n  " + entry;
    }
    std::printf("the series reaches %zu of the list's %zu entries; not:%s\n", reached, all.size(), missed.c_str());
    EXPECT_GE(reached * 2, all.size());
}

// The series writes numbers as tools pack them, and those that librsvg may draw reach the
// drawing test below (a rule sending every packed document away would leave them unjudged).
TEST(RouteGenerator, TheSeriesWritesNumbersAsToolsPackThem)
{
    struct Form {
        const char* name;
        std::regex written;
        bool leftWithLibrsvg; // some document holding it stays with librsvg at both sizes
    };
    const Form forms[] = {
        {"a point list whose numbers run together", std::regex(R"(points="[^"]*(\d-|\.\d+\.))"), false},
        {"path data whose numbers run together", std::regex(R"( d="[^"]*(\d-|\.\d+\.))"), true},
        {"a transform whose numbers run together", std::regex(R"(transform="[^"]*(\d-|\.\d+\.))"), true},
        {"path data in exponent form", std::regex(R"( d="[^"]*\d[eE]-?\d)"), true},
        {"a transform in exponent form", std::regex(R"(transform="[^"]*\d[eE]-?\d)"), true},
        {"path data without leading zeros", std::regex(R"( d="[^"]*[ ,A-Za-z-]\.\d)"), true},
        {"a view box written with commas", std::regex(R"(viewBox="[^"]*,)"), true},
    };
    std::vector<int> seen(std::size(forms), 0), kept(std::size(forms), 0);
    for (const std::uint64_t seed : kSeeds)
        for (std::uint64_t i = 0; i < kDocumentsPerSeed; ++i) {
            const std::string svg = test::generateRouteDocument(seed, i).write();
            const RasterRoute route = chooseRasterEngine(svg);
            const bool native = route.nativeAt(kSizes[0], kSizes[0]) && route.nativeAt(kSizes[1], kSizes[1]);
            for (std::size_t f = 0; f < std::size(forms); ++f)
                if (std::regex_search(svg, forms[f].written)) {
                    ++seen[f];
                    kept[f] += native ? 1 : 0;
                }
        }
    for (std::size_t f = 0; f < std::size(forms); ++f) {
        EXPECT_GT(seen[f], 0) << forms[f].name << " is never written";
        if (forms[f].leftWithLibrsvg)
            EXPECT_GT(kept[f], 0) << forms[f].name << " never stays with librsvg, so is never drawn by both";
    }
}

TEST(RouteGenerator, DocumentsLeftWithLibrsvgDrawAsTheCanvasDoes)
{
    std::vector<test::Drawn> documents;
    std::size_t generated = 0;
    for (const std::uint64_t seed : kSeeds)
        for (std::uint64_t i = 0; i < kDocumentsPerSeed; ++i) {
            std::string svg = test::generateRouteDocument(seed, i).write();
            ++generated;
            // At the sizes at which an export of it would be librsvg's.
            const RasterRoute route = chooseRasterEngine(svg);
            const bool small = route.nativeAt(kSizes[0], kSizes[0]), large = route.nativeAt(kSizes[1], kSizes[1]);
            if (small || large)
                documents.push_back({std::move(svg), "seed " + std::to_string(seed) + " document " + std::to_string(i),
                                     small && large ? 0 : small ? kSizes[0] : kSizes[1]});
        }
    // Enough of the series stays with librsvg for the check to mean something (most of
    // it turns on purpose where the engines part, and goes to the web engine).
    ASSERT_GE(documents.size() * 10, generated) << documents.size() << " of " << generated << " on librsvg";
    const auto verdicts = test::drawBoth(documents, kSizes);
    for (std::size_t i = 0; i < documents.size(); ++i)
        for (std::size_t s = 0; s < std::size(kSizes); ++s)
            EXPECT_FALSE(verdicts[i][s].visiblyUnlike()) << documents[i].name << " at " << kSizes[s]
                                                << " px: " << verdicts[i][s].text() << "\n" << documents[i].svg;
}

// Documents as vector editors write them (style attributes over presentation attributes,
// class sheets with !important, currentColor, compact numbers, far and hidden layers,
// clones), a short run of the editor generator's series: those left with librsvg draw as the
// canvas does. A paint or filter by a url marked !important, which librsvg drops, is among
// them (documents 2 and 40).
TEST(RouteGenerator, EditorDocumentsLeftWithLibrsvgDrawAsTheCanvasDoes)
{
    constexpr std::uint64_t kEditorSeed = 3101, kEditorDocuments = 48;
    std::vector<test::Drawn> documents;
    for (std::uint64_t i = 0; i < kEditorDocuments; ++i) {
        std::string svg = test::generateEditorDocument(kEditorSeed, i).write();
        const RasterRoute route = chooseRasterEngine(svg);
        const bool small = route.nativeAt(kSizes[0], kSizes[0]), large = route.nativeAt(kSizes[1], kSizes[1]);
        if (small || large)
            documents.push_back({std::move(svg), "editor document " + std::to_string(i),
                                 small && large ? 0 : small ? kSizes[0] : kSizes[1]});
    }
    ASSERT_GE(documents.size() * 5, kEditorDocuments) << documents.size() << " on librsvg";
    const auto verdicts = test::drawBoth(documents, kSizes);
    for (std::size_t i = 0; i < documents.size(); ++i)
        for (std::size_t s = 0; s < std::size(kSizes); ++s)
            EXPECT_FALSE(verdicts[i][s].visiblyUnlike()) << documents[i].name << " at " << kSizes[s]
                                                << " px: " << verdicts[i][s].text() << "\n" << documents[i].svg;
}

// The hunt's finds, kept as route cases, are each drawn unlike the canvas by librsvg: the
// rules that send them away guard against a real difference. (Those unlike on the picture's
// border alone are alike now and must stay so.)
TEST(RouteGenerator, EachFindOfTheHuntDrawsUnlikeTheCanvas)
{
    std::vector<test::Drawn> documents;
    for (const test::HuntedCase& c : test::huntedCases())
        documents.push_back({c.svg, c.found});
    const auto verdicts = test::drawBoth(documents, kSizes);
    const std::vector<test::HuntedCase> cases = test::huntedCases();
    for (std::size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(verdicts[i][0].visiblyUnlike() || verdicts[i][1].visiblyUnlike(), !cases[i].onTheBorder)
            << documents[i].name << (cases[i].onTheBorder ? " is unlike inside the picture: " : " passes for the canvas: ")
            << verdicts[i][0].text() << "; " << verdicts[i][1].text();
}

// The finds that part by size are drawn unlike the canvas by librsvg at 256 px, where they
// go to the web engine.
TEST(RouteGenerator, EachFindOfTheHuntThatPartsBySizeDrawsUnlikeTheCanvasAtThatSize)
{
    std::vector<test::Drawn> documents;
    for (const test::HuntedSizeCase& c : test::huntedSizeCases())
        documents.push_back({c.svg, c.found, kSizes[1]});
    const auto verdicts = test::drawBoth(documents, kSizes);
    for (std::size_t i = 0; i < documents.size(); ++i)
        EXPECT_TRUE(verdicts[i][1].visiblyUnlike())
            << documents[i].name << " passes for the canvas at " << kSizes[1] << " px: " << verdicts[i][1].text();
}

// What librsvg still draws unlike the canvas and is left with it, because no rule narrow
// enough keeps real icons on librsvg (see the rendering notes): strokes about half a pixel
// wide, which the canvas draws as hairlines and librsvg as bands, where the estimates of their
// rows and curves miss (none known now: the flags ky, mp, vg, vi at 256 px and bt at 1,024 px
// leave by their curves), and edges a
// share of a pixel inside a row or column, which the canvas covers otherwise (the small
// squares of border-bottom and text-x-bibtex at 64 px; ug's stripes, 0.15 px apart inside one
// row at 1,024 px, now leave by the gap between them, and junit5 at 1,024 px by its ring's two
// pieces meeting 0.001 unit apart); a round join at a close that librsvg draws sharp (none
// known now: font_collections, over a rounded rectangle, and a triangle on the paper leave by
// the colours under the wedge; the edit-clear of 32 px, which was one at 2,048 px, is sent
// away from 512 px by its closing hair's spike); a closing segment that only the page's single
// precision leaves, turned back along a rounded square's side, where the page notches the
// corner (preferences-desktop of 32 px from 1,536 px). (A concave path's cubic the canvas places half a pixel off on the
// picture's border, as in the elementary emotes and batteries and nintendo-switch, is judged
// as inside and alike: EngineJudge.) Each is drawn
// unlike at its size and is librsvg's there: when a change draws one alike, or sends it
// away, move it out.
TEST(RouteGenerator, KnownDifferencesLeftWithLibrsvgStillDrawUnlike)
{
    struct Known {
        std::string name, svg;
        int side;
    };
    std::vector<Known> known{
        {"a rounded square closing a hair back in single precision", test::closedInSinglePrecision(), 256},
        // A band clipped by its own outline along the border of paint far from its colour: the
        // canvas lets that paint show through the shared pixels (216 pixels visibly).
        {"a band clipped by its own outline along the border of paint far from its colour",
         test::structureIcon(R"~(<path d="M3 16C3 6 21 6 21 16Z" fill="#222"/><clipPath id="c"><path d=")~" +
                             test::archBand(0.3) + R"~("/></clipPath><g clip-path="url(#c)"><path d=")~" +
                             test::archBand(0.3) + R"~(" fill="#ddd"/></g>)~"),
         1024},
    };
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::filesystem::path icons = test::sharedDir() / "data" / "icons";
    const std::filesystem::path editor = test::sharedDir() / "data" / "editor-icons" / "elementary";
    for (const auto& [file, side] : std::vector<std::pair<std::filesystem::path, int>>{
             {icons / "bootstrap-icons" / "border-bottom.svg", 64},
             {editor / "mimes__64__text-x-bibtex.svg", 64},
         })
        if (std::filesystem::is_regular_file(file))
            known.push_back({file.filename().string(), read(file), side});
    std::vector<test::Drawn> documents;
    std::vector<int> sides;
    for (const Known& k : known) {
        EXPECT_TRUE(chooseRasterEngine(k.svg).nativeAt(k.side, k.side)) << k.name << " left librsvg";
        documents.push_back({k.svg, k.name, k.side});
        if (std::find(sides.begin(), sides.end(), k.side) == sides.end())
            sides.push_back(k.side);
    }
    const auto verdicts = test::drawBoth(documents, sides);
    for (std::size_t i = 0; i < known.size(); ++i)
        EXPECT_TRUE(verdicts[i][std::find(sides.begin(), sides.end(), known[i].side) - sides.begin()].visiblyUnlike())
            << known[i].name << " is drawn alike now at " << known[i].side << " px: move it out of the known differences";
}

// The structures sent to the web engine are each drawn unlike the canvas by librsvg at 64 or
// 256 px, and the near misses beside them alike at both: the rules are as narrow as the
// difference.
TEST(RouteGenerator, EachStructureCaseDrawsAsItsRuleSays)
{
    std::vector<test::Drawn> documents;
    const std::vector<test::StructureCase> cases = test::structureCases();
    for (const test::StructureCase& c : cases)
        documents.push_back({c.svg, c.name});
    const auto verdicts = test::drawBoth(documents, kSizes);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const bool unlike = verdicts[i][0].visiblyUnlike() || verdicts[i][1].visiblyUnlike();
        EXPECT_EQ(unlike, cases[i].reason != nullptr)
            << cases[i].name << ": " << verdicts[i][0].text() << "; " << verdicts[i][1].text();
    }
}

// Each structure decided per image draws unlike the canvas at its first web size among
// 64, 256 and 1,024 px, and alike at its librsvg sizes among them.
TEST(RouteGenerator, EachStructureDecidedPerImageDrawsAsItsRuleSays)
{
    constexpr int kDrawn[] = {64, 256, 1024};
    const auto drawn = [&](const std::vector<int>& sizes) {
        std::vector<int> out;
        for (const int side : sizes)
            if (std::find(std::begin(kDrawn), std::end(kDrawn), side) != std::end(kDrawn))
                out.push_back(side);
        return out;
    };
    std::vector<test::Drawn> documents;
    const std::vector<test::SizedStructureCase> cases = test::sizedStructureCases();
    for (const test::SizedStructureCase& c : cases)
        documents.push_back({c.svg, c.name});
    const auto verdicts = test::drawBoth(documents, kDrawn);
    const auto at = [&](std::size_t i, int side) {
        return verdicts[i][std::find(std::begin(kDrawn), std::end(kDrawn), side) - std::begin(kDrawn)];
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const int side : drawn(cases[i].nativeSizes))
            EXPECT_FALSE(at(i, side).visiblyUnlike()) << cases[i].name << " at " << side << " px: " << at(i, side).text();
        if (const std::vector<int> web = drawn(cases[i].webSizes); !web.empty())
            EXPECT_TRUE(at(i, web.front()).visiblyUnlike())
                << cases[i].name << " at " << web.front() << " px: " << at(i, web.front()).text();
    }
}

} // namespace
} // namespace norv
