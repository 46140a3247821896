// The raster router: each entry of its table sends its document to the web engine with
// its reason, each feature both engines draw alike stays with librsvg, and the shared
// icons all stay with librsvg.
#include "export/raster_route.h"

#include "raster_route_cases.h"
#include "test_data.h"

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

TEST(RasterRoute, EachTableEntryGoesToItsEngine)
{
    for (const RouteCase& c : routeCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_EQ(route.engine, c.engine) << c.name << ": " << route.reason;
        if (c.engine == RasterEngine::webEngine)
            EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.name << ": " << route.reason;
        else
            EXPECT_TRUE(route.reason.empty()) << c.name;
    }
}

TEST(RasterRoute, TheSharedIconsAreDrawnByLibrsvg)
{
    const auto& texts = sharedIconTexts();
    if (texts.empty())
        GTEST_SKIP() << "no shared icons";
    const auto paths = sharedIcons();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const RasterRoute route = chooseRasterEngine(texts[i]);
        EXPECT_EQ(route.engine, RasterEngine::native) << paths[i] << ": " << route.reason;
    }
}

TEST(RasterRoute, AFeatureInsideTheDarkOnlyRulesDoesNotCount)
{
    // Neither engine applies these rules to an export, so what they hold draws in neither.
    const std::string svg = routeDocument(
        R"(<style>@media (prefers-color-scheme: dark){rect{fill:var(--x);transform:rotate(3deg)}}</style>)"
        R"(<rect width="10" height="10"/>)");
    EXPECT_EQ(chooseRasterEngine(svg).engine, RasterEngine::native);
    // The same rules anywhere else route it.
    EXPECT_EQ(chooseRasterEngine(routeDocument(R"(<style>rect{fill:var(--x)}</style><rect width="10" height="10"/>)")).engine,
              RasterEngine::webEngine);
}
