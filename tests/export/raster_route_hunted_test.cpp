// Each find of the differential hunt goes to the web engine, for its reason.
#include <gtest/gtest.h>

#include "export/route/raster_route.h"
#include "raster_route_hunted_cases.h"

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

} // namespace
} // namespace norv
