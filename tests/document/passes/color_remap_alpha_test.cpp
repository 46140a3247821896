// Colour mappings keep transparency: a translucent target, or a translucent value being
// replaced, comes out as rgba() with the product of both alphas.
#include "../pass_test_support.h"

#include "document/passes/color_remap.h"

#include <gtest/gtest.h>

#include <clocale>

using norv::ColorRemapPass;
using norv::test::runPass;

TEST(ColorRemapAlpha, TranslucentTargetsAndValuesKeepTheirAlpha)
{
    struct Case {
        const char* target;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // Opaque on both sides: written as stored.
        {"#00FF00", R"~(<svg><path fill="#f00"/></svg>)~", R"~(<svg><path fill="#00FF00"/></svg>)~"},
        {"rgba(0,255,0,1)", R"~(<svg><path fill="#f00"/></svg>)~", R"~(<svg><path fill="rgba(0,255,0,1)"/></svg>)~"},
        // Translucent targets in every notation.
        {"rgba(255,0,0,.5)", R"~(<svg><path fill="blue"/></svg>)~", R"~(<svg><path fill="rgba(255,0,0,0.5)"/></svg>)~"},
        {"rgba(255, 0, 0, 50%)", R"~(<svg><path stroke="blue"/></svg>)~", R"~(<svg><path stroke="rgba(255,0,0,0.5)"/></svg>)~"},
        {"#ff000080", R"~(<svg><stop stop-color="blue"/></svg>)~", R"~(<svg><stop stop-color="rgba(255,0,0,0.502)"/></svg>)~"},
        {"#f008", R"~(<svg><path fill="blue"/></svg>)~", R"~(<svg><path fill="rgba(255,0,0,0.533)"/></svg>)~"},
        {"rgb(255 0 0 / 0.25)", R"~(<svg><path fill="blue"/></svg>)~", R"~(<svg><path fill="rgba(255,0,0,0.25)"/></svg>)~"},
        // A translucent value keeps its own alpha under an opaque target, and both multiply.
        {"#00ff00", R"~(<svg><path fill="rgba(0,0,255,.4)"/></svg>)~", R"~(<svg><path fill="rgba(0,255,0,0.4)"/></svg>)~"},
        {"rgba(0,255,0,.5)", R"~(<svg><path fill="#0000ff80"/></svg>)~", R"~(<svg><path fill="rgba(0,255,0,0.251)"/></svg>)~"},
        // Inside style declarations too.
        {"rgba(255,0,0,0.5)", R"~(<svg><path style="fill: blue; stroke: blue"/></svg>)~",
         R"~(<svg><path style="fill: rgba(255,0,0,0.5); stroke: rgba(255,0,0,0.5)"/></svg>)~"},
    };
    for (const Case& c : cases) {
        ColorRemapPass pass(ColorRemapPass::Table{{"#0000ff", c.target},
                                                  {"#ff0000", c.target}});
        EXPECT_EQ(runPass(pass, c.before), c.after) << c.target << " over " << c.before;
    }
}

TEST(ColorRemapAlpha, AlphaIsWrittenWithAPointUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ColorRemapPass pass(ColorRemapPass::Table{{"#0000ff", "rgba(255,0,0,.75)"}});
    const std::string out = runPass(pass, R"~(<svg><path fill="blue"/></svg>)~");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(out, R"~(<svg><path fill="rgba(255,0,0,0.75)"/></svg>)~");
}
