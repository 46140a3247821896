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

// Each structure librsvg draws unlike the canvas goes to the web engine for its reason; each
// near miss beside it stays with librsvg at 64 and 256 px.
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

} // namespace
} // namespace norv
