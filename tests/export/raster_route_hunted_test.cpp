// Each find of the differential hunt goes to the web engine, for its reason.
#include <gtest/gtest.h>

#include "export/route/raster_route.h"
#include "raster_route_hunted_cases.h"
#include "raster_route_structure_cases.h"

namespace norv {
namespace {

TEST(RasterRoute, EachFindOfTheHuntGoesToTheWebEngine)
{
    for (const test::HuntedCase& c : test::huntedCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_EQ(route.engine, RasterEngine::webEngine) << c.found << "\n" << c.svg;
        EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.found << ": " << route.reason;
    }
}

// The finds that part once the stroke spans some pixels stay with librsvg at 16 px and go
// to the web engine at 256 px; a curve that merely bends tightly inside, or whose cusp a thin
// stroke draws, stays with librsvg.
TEST(RasterRoute, EachFindOfTheHuntThatPartsBySizeGoesToTheWebEngineFromThatSize)
{
    for (const test::HuntedSizeCase& c : test::huntedSizeCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_TRUE(route.nativeAt(16, 16)) << c.found << ": " << route.reason;
        EXPECT_FALSE(route.nativeAt(256, 256)) << c.found;
    }
    const auto doc = [](const std::string& body) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + body + "</svg>";
    };
    for (const std::string& kept : {
             // A U-turn of a radius near the stroke's width.
             doc(R"(<path d="M4 4C20 4 20 12 4 12" fill="none" stroke="#555" stroke-width="3"/>)"),
             // A cusp under a stroke thin for its curve, at 1,024 px (0.2 unit: 8.5 px).
             doc(R"(<path d="M16 11C15 16 18 4 20 20" fill="none" stroke="#555" stroke-width="0.2"/>)"),
             // The same cusp, filled and dashed nowhere: only its stroke parts.
             doc(R"(<path d="M16 11C15 16 18 4 20 20" fill="#555"/>)"),
             // A filled curve whose end a hair turns 127°, as emoji and flags write them
             // (the spike the engines flatten otherwise is turned all the way back).
             doc(R"(<path d="M2 20C8 4 22.05 2.05 22 2" fill="#555"/>)"),
         }) {
        const RasterRoute route = chooseRasterEngine(kept);
        EXPECT_TRUE(route.nativeAt(64, 64) && route.nativeAt(256, 256) && route.nativeAt(1024, 1024))
            << kept << ": " << route.reason;
    }
}

// Each structure librsvg draws unlike the canvas goes to the web engine for its reason (from
// its size, for those that part by size); each near miss beside it stays with librsvg at 64
// and 256 px.
TEST(RasterRoute, EachStructureLibrsvgDrawsOtherwiseGoesToTheWebEngine)
{
    for (const test::StructureCase& c : test::structureCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        if (!c.reason) {
            EXPECT_TRUE(route.nativeAt(64, 64) && route.nativeAt(256, 256)) << c.name << ": " << route.reason;
            continue;
        }
        EXPECT_EQ(route.engine, RasterEngine::webEngine) << c.name << "\n" << c.svg;
        EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.name << ": " << route.reason;
    }
}

// A structure decided per image goes to the web engine at the sizes where it parts and
// stays with librsvg at the others.
TEST(RasterRoute, EachStructureDecidedPerImageGoesToTheWebEngineWhereItParts)
{
    for (const test::SizedStructureCase& c : test::sizedStructureCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        for (const int side : c.nativeSizes)
            EXPECT_TRUE(route.nativeAt(side, side)) << c.name << " at " << side << " px: " << route.reason;
        for (const int side : c.webSizes)
            EXPECT_FALSE(route.nativeAt(side, side)) << c.name << " at " << side << " px";
    }
}

} // namespace
} // namespace norv
