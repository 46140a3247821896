// The raster router's allow-list against both engines: every probe document (one admitted
// feature each) drawn by librsvg, as an export's worker draws it, and by the off-screen web
// page, as an export's page draws it, at 64, 256 and 1024 px; the two must agree within the
// tolerance for edges (raster_engines.h, shared with the generator's differential test).
//
// NORV_PROBE_DIR=<folder> draws the .svg files of that folder the same way and prints how
// far each is from the canvas at each size, instead of checking the list: the way to try
// a feature before admitting it.
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/route/raster_route.h"
#include "raster_engines.h"
#include "test_data.h"
#include "../../export/raster_probes.h"
#include "../../export/raster_route_design_tools.h"
#include "../../export/raster_route_cases.h"
#include "../../export/raster_route_leftovers.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {64, 256, 1024};

std::string joined(const std::vector<std::string>& entries)
{
    std::string out;
    for (const std::string& entry : entries)
        out += (out.empty() ? "" : ", ") + entry;
    return out;
}

// Documents that librsvg draws unlike the canvas, which the router sends to the web engine:
// the comparison must see each difference, or it would prove nothing.
const char* const kSeenDifferences[] = {
    "property name in capitals in a style attribute", "CSS invert()", "CSS grayscale()", "opacity on a symbol",
    "transform on a nested svg", "colour interpolation on a mask", "PNG bytes declared as JPEG",
    "JPEG turned by its EXIF orientation", "filter input naming no result", "blur cut by its filter region",
    "all: unset", "a clip path on a clip path's child"};

// Each admitted probe drawn by librsvg looks as the canvas draws it, at every size; so do
// the design tools' documents; and the routed documents that librsvg draws otherwise are
// seen to differ.
TEST(RasterProbes, EachAdmittedFeatureDrawsAlikeInBothEngines)
{
    std::vector<test::Drawn> documents;
    if (const QString folder = qEnvironmentVariable("NORV_PROBE_DIR"); !folder.isEmpty()) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder.toStdString()))
            if (entry.path().extension() == ".svg")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            documents.push_back({test::readFile(file), file.filename().string()});
        const auto verdicts = test::drawBoth(documents, kSizes);
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const RasterRoute route = chooseRasterEngine(documents[i].svg);
            std::string line =
                documents[i].name + (route.engine == RasterEngine::native ? " [librsvg]" : " [web: " + route.reason + "]");
            bool alike = true;
            for (std::size_t s = 0; s < std::size(kSizes); ++s) {
                alike = alike && verdicts[i][s].alike();
                line += "\n    " + std::to_string(kSizes[s]) + ": " + verdicts[i][s].text();
            }
            std::printf("%s %s\n", alike ? "ALIKE " : "DIFFER", line.c_str());
        }
        return;
    }
    for (const test::RasterProbe& probe : test::rasterProbes())
        documents.push_back({probe.svg, joined(probe.admits)});
    const std::size_t probes = documents.size();
    for (const test::DesignToolDocument& d : test::designToolDocuments())
        documents.push_back({d.svg, std::string("a ") + d.tool + " export"});
    const std::size_t alike = documents.size();
    for (const test::RouteCase& c : test::probedRouteCases()) {
        for (const char* name : kSeenDifferences)
            if (std::string(c.name) == name)
                documents.push_back({c.svg, c.name, 256});
    }
    ASSERT_EQ(documents.size() - alike, std::size(kSeenDifferences));

    const auto verdicts = test::drawBoth(documents, kSizes);
    for (std::size_t i = 0; i < alike; ++i) {
        if (i >= probes) {
            EXPECT_EQ(chooseRasterEngine(documents[i].svg).engine, RasterEngine::native) << documents[i].name;
        }
        for (std::size_t s = 0; s < std::size(kSizes); ++s)
            EXPECT_TRUE(verdicts[i][s].alike()) << documents[i].name << " at " << kSizes[s]
                                                << " px: " << verdicts[i][s].text() << "\n" << documents[i].svg;
    }
    for (std::size_t i = alike; i < documents.size(); ++i) {
        EXPECT_EQ(chooseRasterEngine(documents[i].svg).engine, RasterEngine::webEngine) << documents[i].name;
        // At 256 px, where a difference counts as visible.
        EXPECT_FALSE(verdicts[i][1].alike()) << documents[i].name << " drawn by librsvg passes for the canvas: "
                                             << verdicts[i][1].text();
    }
}

// What editors leave where it draws nothing changes no pixel: each engine draws the document
// with the leftover byte for byte as the same drawing without it, at every size. (That the
// two engines draw it alike is its probe's part, above.)
TEST(RasterProbes, EachEditorLeftoverDrawsNothingWhereItStands)
{
    const std::vector<test::LeftoverCase> cases = test::leftoverCases();
    std::vector<std::string> svgs;
    for (const test::LeftoverCase& c : cases) {
        svgs.push_back(c.with);
        svgs.push_back(c.without);
    }
    test::EngineComparison page;
    for (const int side : kSizes) {
        const std::vector<std::vector<std::uint8_t>> drawn = page.pageDrawings(svgs, side);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::vector<std::uint8_t>&with = drawn[2 * i], &without = drawn[2 * i + 1];
            ASSERT_FALSE(with.empty() || without.empty()) << cases[i].name << ": the page did not draw it";
            EXPECT_TRUE(with == without) << cases[i].name << ": the page draws it otherwise at " << side << " px";
            // Something is drawn, so the comparison shows something.
            EXPECT_TRUE(std::any_of(without.begin(), without.end(), [](std::uint8_t b) { return b != 0; }))
                << cases[i].name;
            EXPECT_TRUE(test::drawNatively(cases[i].with, side) == test::drawNatively(cases[i].without, side))
                << cases[i].name << ": librsvg draws it otherwise at " << side << " px";
        }
    }
}

} // namespace
} // namespace norv
