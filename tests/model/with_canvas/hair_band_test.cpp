// The band where librsvg and the canvas part on a stroked curve's end set by a hair, drawn by
// both engines: a fixed sample of tools/hair_band.cpp's curves (every seventeenth of the band of
// distances, turns, widths, caps and joins, and of the cubics turned back), at 64 and 256 px.
// The router leaves none that librsvg draws visibly unlike with librsvg at a size, and the
// sample holds curves it does draw unlike (so the comparison sees the band at all).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/route/raster_route.h"
#include "hair_band.h"
#include "raster_engines.h"

namespace norv {
namespace {

constexpr int kSizes[] = {64, 256};
constexpr std::size_t kEvery = 17;

TEST(HairBand, NoCurveEndLeftWithLibrsvgIsDrawnUnlikeTheCanvas)
{
    std::vector<test::HairCurve> curves;
    for (const std::vector<test::HairCurve>& band : {test::hairBand(), test::cubicTurnBand()})
        for (std::size_t i = 0; i < band.size(); i += kEvery)
            curves.push_back(band[i]);
    std::vector<test::Drawn> documents;
    for (const test::HairCurve& c : curves)
        documents.push_back({c.svg(), "hair"});
    const auto verdicts = test::drawBoth(documents, kSizes);
    std::size_t unlike = 0;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const RasterRoute route = chooseRasterEngine(documents[i].svg);
        for (std::size_t s = 0; s < std::size(kSizes); ++s) {
            if (!verdicts[i][s].visiblyUnlike())
                continue;
            ++unlike;
            EXPECT_FALSE(route.nativeAt(kSizes[s], kSizes[s]))
                << "left with librsvg at " << kSizes[s] << " px: " << verdicts[i][s].text() << "\n"
                << documents[i].svg;
        }
    }
    EXPECT_GT(unlike, curves.size() / 20) << "the sample shows no band";
}

} // namespace
} // namespace norv
