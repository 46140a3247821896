// The judge every engine comparison shares (tests/support/raster_engines): pictures made
// pixel by pixel, where a difference on the picture's border must count as the same
// difference inside does, and the drawing whose edge the page places half a pixel off where
// it touches the border.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster_engines.h"

namespace norv {
namespace {

constexpr int kSide = 256;
constexpr std::uint8_t kInk[3] = {0x55, 0x57, 0x61};

// A picture of kSide × kSide whose pixel (x, y) has the ink at the alpha `alpha` gives.
std::vector<std::uint8_t> picture(const std::function<int(int x, int y)>& alpha)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
            p[0] = kInk[0];
            p[1] = kInk[1];
            p[2] = kInk[2];
            p[3] = static_cast<std::uint8_t>(alpha(x, y));
        }
    return rgba;
}

int opaque(int, int) { return 255; }
int blank(int, int) { return 0; }

TEST(EngineJudge, ADifferenceOnTheBorderCountsAsOneInside)
{
    const auto rows = [](int y) { return y >= 10 && y < 50; };
    const struct {
        const char* name;
        std::function<int(int, int)> ours, theirs;
        bool unlike;
    } cases[] = {
        // The page's drift: a shape reaching both sides, its edge column covered 104 and 101
        // by one engine, 225 and 0 by the other (40 rows).
        {"an edge on the border half a pixel apart",
         [&](int x, int y) { return !rows(y) ? 0 : x == 0 ? 104 : x == kSide - 1 ? 101 : 255; },
         [&](int x, int y) { return !rows(y) ? 0 : x == 0 ? 225 : x == kSide - 1 ? 0 : 255; }, false},
        {"the same edge inside, half a pixel apart",
         [&](int x, int y) { return !rows(y) || x < 10 || x > 200 ? 0 : x == 10 ? 104 : x == 200 ? 101 : 255; },
         [&](int x, int y) { return !rows(y) || x < 10 || x > 200 ? 0 : x == 10 ? 225 : x == 200 ? 0 : 255; }, false},
        {"a stripe two pixels wide along the border one engine paints",
         [](int x, int) { return x < 2 ? 255 : 0; }, blank, true},
        {"a stripe one pixel wide along the border one engine paints", [](int x, int) { return x == 0 ? 255 : 0; },
         blank, true},
        {"a stripe along the bottom border", [](int, int y) { return y == kSide - 1 ? 255 : 0; }, blank, true},
        {"a line one pixel wide inside one engine paints", [](int x, int) { return x == 30 ? 255 : 0; }, blank, true},
        {"an opaque picture's two border columns left out", [](int x, int) { return x < 2 ? 0 : 255; }, opaque, true},
        {"an opaque picture's border column left out, the next one lighter", [](int x, int) { return x == 0 ? 0 : x == 1 ? 120 : 255; },
         opaque, true},
        {"an opaque picture's column inside left out", [](int x, int) { return x == 30 ? 0 : 255; }, opaque, true},
        {"the same pictures", opaque, opaque, false},
    };
    for (const auto& c : cases) {
        const test::Verdict v = test::comparePictures(picture(c.ours), picture(c.theirs), kSide);
        EXPECT_EQ(v.visiblyUnlike(), c.unlike) << c.name << ": " << v.text();
        // Each way.
        const test::Verdict back = test::comparePictures(picture(c.theirs), picture(c.ours), kSide);
        EXPECT_EQ(back.visiblyUnlike(), c.unlike) << c.name << ", the other way: " << back.text();
    }
}

// The page places the edge of a multi-contour path's cubic about half a pixel off; where the
// curve touches the view box's edge the drift lies on the picture's border (elementary's
// emotes and batteries from 1,024 px). Judged as inside, it is alike.
TEST(EngineJudge, TheBorderDriftOfTheWebEnginesCurvesIsAlike)
{
    const std::vector<test::Drawn> documents{
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#555761" d="M8 0C3.588 0 0 3.588 0 8C0 12.412 3.588 16 8 16C12.412 16 16 12.412 16 8C16 3.588 12.412 0 8 0ZM7 7L9 7L9 9L7 9Z"/></svg>)",
         "a circle of cubics with a second subpath, touching the border"},
    };
    const int sizes[] = {1024, 2048};
    const auto verdicts = test::drawBoth(documents, sizes);
    for (std::size_t s = 0; s < std::size(sizes); ++s)
        EXPECT_FALSE(verdicts[0][s].visiblyUnlike()) << documents[0].name << " at " << sizes[s] << " px: " << verdicts[0][s].text();
}

// Pictures larger than the page's tile (2,048 px) are judged whole, as an export of that size
// is drawn: each engine's picture of the far corner counts, where a judge of the first tile
// alone would see nothing there (with the judge cut to the first 2,048 px, this fails).
TEST(EngineJudge, APictureLargerThanATileIsJudgedWhole)
{
    const struct {
        test::Drawn drawn;
        bool unlike;
    } cases[] = {
        {{R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="98" y="98" width="1.5" height="1.5" fill="#555761"/></svg>)",
          "a square in the far corner"},
         false},
        // librsvg reads no custom property: it paints the square black, the page grey.
        {{R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="98" y="98" width="1.5" height="1.5" style="fill:var(--ink,#555761)"/></svg>)svg",
          "a square in the far corner painted by a custom property"},
         true},
    };
    std::vector<test::Drawn> documents;
    for (const auto& c : cases)
        documents.push_back(c.drawn);
    // (Just over the tile: the squares lie wholly past its 2,048 px.)
    const int sizes[] = {2100};
    const auto verdicts = test::drawBoth(documents, sizes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(verdicts[i][0].error.empty()) << cases[i].drawn.name << ": " << verdicts[i][0].error;
        EXPECT_EQ(verdicts[i][0].visiblyUnlike(), cases[i].unlike) << cases[i].drawn.name << ": " << verdicts[i][0].text();
    }
}

} // namespace
} // namespace norv
