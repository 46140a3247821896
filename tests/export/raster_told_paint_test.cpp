#include "export/route/raster_told_paint.h"

#include "document/svg_document.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norv {
namespace {

// The templates of the gradient "g" (itself first) in a document of `defs`.
struct Chain {
    SVGDocument document;
    std::vector<const SVGElement*> elements;
};

Chain chainOf(const std::string& defs)
{
    Chain chain{SVGParser().parse(R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)~" +
                                  defs + "</svg>"),
                {}};
    std::string id = "g";
    for (int hops = 0; hops < 4 && !id.empty(); ++hops) {
        const SVGElement* found = nullptr;
        chain.document.root->walkElements([&](SVGElement& e) {
            if (e.attr("id").value_or("") == id)
                found = &e;
        });
        if (!found)
            break;
        chain.elements.push_back(found);
        const std::string href = found->attr("xlink:href").value_or(found->attr("href").value_or(""));
        id = href.empty() ? "" : href.substr(1);
    }
    return chain;
}

// A linear gradient laid where user units are the root's shifted by `ctm`, read at points:
// padded past its ends, between stops by their offsets (a stop before its predecessor taken
// at the predecessor's offset), placed by its transform and its templates.
TEST(ToldPaint, ALinearGradientInUserSpaceIsReadAtPoints)
{
    const std::string stops = R"~(<linearGradient id="s"><stop offset="0" stop-color="#000"/><stop offset="50%" style="stop-color:#ffffff;stop-opacity:0.5"/><stop offset="0.25" stop-color="#0000ff"/></linearGradient>)~";
    const char* vector = R"~( xlink:href="#s" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="10" y2="0")~";
    const struct {
        const char* name;
        std::string defs;
        std::array<double, 6> ctm;
        double x, y;
        ToldColour colour;
    } cases[] = {
        {"before its start", stops + "<linearGradient id=\"g\"" + vector + "/>", {1, 0, 0, 1, 0, 0}, -3, 7, {{0, 0, 0}, 1}},
        {"halfway to its second stop", stops + "<linearGradient id=\"g\"" + vector + "/>", {1, 0, 0, 1, 0, 0}, 2.5, 0,
         {{127.5, 127.5, 127.5}, 0.75}},
        {"at a stop placed before its predecessor", stops + "<linearGradient id=\"g\"" + vector + "/>",
         {1, 0, 0, 1, 0, 0}, 5.0001, 0, {{0, 0, 255}, 1}},
        {"scaled twice by its transform", stops + "<linearGradient id=\"g\"" + vector + R"~( gradientTransform="scale(2)"/>)~",
         {1, 0, 0, 1, 0, 0}, 5, 0, {{127.5, 127.5, 127.5}, 0.75}},
        {"its user units shifted", stops + "<linearGradient id=\"g\"" + vector + "/>", {1, 0, 0, 1, 10, 0}, 12.5, 0,
         {{127.5, 127.5, 127.5}, 0.75}},
    };
    for (const auto& c : cases) {
        const Chain chain = chainOf(c.defs);
        const std::optional<ToldPaint> paint = ToldPaint::linear(chain.elements, c.ctm, 1);
        ASSERT_TRUE(paint) << c.name;
        const ToldColour at = paint->at(c.x, c.y);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(at.rgb[k], c.colour.rgb[k], 0.01) << c.name;
        EXPECT_NEAR(at.alpha, c.colour.alpha, 0.001) << c.name;
    }
    // Not told: in the bounding box's units, a vector in shares, repeated, radial, a stop's
    // colour not written as one.
    for (const char* defs : {R"~(<linearGradient id="g" x1="0" x2="1"><stop stop-color="#fff"/></linearGradient>)~",
                             R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" x2="50%" y1="0" y2="0"><stop stop-color="#fff"/></linearGradient>)~",
                             R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" spreadMethod="reflect" x1="0" x2="1" y1="0" y2="0"><stop stop-color="#fff"/></linearGradient>)~",
                             R"~(<radialGradient id="g" gradientUnits="userSpaceOnUse" r="3"><stop stop-color="#fff"/></radialGradient>)~",
                             R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" x2="1" y1="0" y2="0"><stop stop-color="currentColor"/></linearGradient>)~"})
        EXPECT_FALSE(ToldPaint::linear(chainOf(defs).elements, {1, 0, 0, 1, 0, 0}, 1)) << defs;
}

// The judge lays pictures on white: a stroke moves a pixel by its alpha times its distance
// from what lies there, the paper where nothing does.
TEST(ToldPaint, AStrokesContrastIsMeasuredOnWhite)
{
    const struct {
        const char* name;
        ToldColour top, below;
        double levels;
    } cases[] = {
        {"white at half opacity on nothing", {{255, 255, 255}, 0.5}, {{0, 0, 0}, 0}, 0},
        {"grey at half opacity on nothing", {{85, 87, 97}, 0.5}, {{0, 0, 0}, 0}, 85},
        {"white on a near-white fill", {{255, 255, 255}, 1}, {{250, 250, 250}, 1}, 5},
        {"black at 0.61 on a fill at half opacity", {{0, 0, 0}, 0.61}, {{55, 255, 255}, 0.5}, 0.61 * 255},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(paintedContrast(c.top, c.below), c.levels, 0.01) << c.name;
}

} // namespace
} // namespace norv
