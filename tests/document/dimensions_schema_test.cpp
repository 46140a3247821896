/*
 * Table-driven tests pin down how viewBox and length texts become numbers, and which element and
 * attribute names the schema lists and in which order. A parsing case pairs an input with the
 * value expected back, std::nullopt meaning that the text is refused. The locale test repeats a
 * few parses under a German locale, which writes decimals with a comma, and then puts the
 * process-wide setting back.
 */
#include "document/svg_dimensions.h"
#include "document/svg_schema.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>

using namespace norv;

TEST(SVGDimensions, ParseViewBox)
{
    struct Case {
        const char* text;
        std::optional<SVGViewBox> expected;
    };
    const SVGViewBox box{0, 0, 24, 24};
    // Exactly four numbers must be left once the other pieces are dropped: "0 0 24px 24" keeps
    // only 0, 0 and 24 and is refused, while "0 0 nan 24 24" loses nan and still has four.
    const Case cases[] = {
        {"0 0 24 24", box},
        {"0,0,24,24", box},
        {"0, 0, 24, 24", box},
        {"  0 \t0\n\n24\r\n24 , ", box},
        {",0,,0  24\t\t24", box},
        {"0 0 24 abc 24", box}, // the piece that is not a number is dropped
        {"-5 -5.5 1e1 +2", SVGViewBox{-5, -5.5, 10, 2}},
        {"0x10 0 0x1p3 1", SVGViewBox{16, 0, 8, 1}},
        {"0 0 0 -1", SVGViewBox{0, 0, 0, -1}}, // sizes returned as they are
        {"0 0 24", std::nullopt},
        {"0 0 24 24 1", std::nullopt},
        {"", std::nullopt},
        {"0 0 24px 24", std::nullopt},
        {"0 0 24; 24", std::nullopt},
        // Non-finite numbers are not numbers here.
        {"0 0 inf 24", std::nullopt},
        {"0 0 nan 24 24", box},
        {"0 0 1e999 24", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SVGDimensions::parseViewBox(c.text), c.expected);
    }
}

TEST(SVGDimensions, ParseLength)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Blanks and tabs around the text are trimmed, but a leading newline is not. Suffixes match in
    // lower case and in one order: "24pxpt" loses pt, and the "24px" left over is not a number.
    const Case cases[] = {
        {"24", 24.0},     {" 24px ", 24.0},   {"24pt", 24.0},  {"24 px", 24.0},     {"1e2", 100.0},
        {"\t12.5\t", 12.5}, {"-3", -3.0},      {"+3", 3.0},     {".5", 0.5},         {"0x18", 24.0},
        {"24ptpx", 24.0}, // px removed, then pt
        {"100%", std::nullopt}, {"2em", std::nullopt}, {"24PX", std::nullopt}, {"px", std::nullopt},
        {"", std::nullopt},     {"24mm", std::nullopt}, {"24pxpt", std::nullopt}, {"\n24", std::nullopt},
        {"24 24", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},  {"1e400", std::nullopt},
        {"0x", std::nullopt},    {"0x-1", std::nullopt}, {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SVGDimensions::parseLength(c.text), c.expected);
    }
}

TEST(SVGDimensions, IgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    std::string saved = old ? old : "C";
    // A failed call leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    EXPECT_EQ(SVGDimensions::parseLength("1.5"), 1.5);
    EXPECT_EQ(SVGDimensions::parseLength("1,5"), std::nullopt);
    // The comma still separates numbers here, so "1,5" gives 1 and 5 and makes up the four.
    EXPECT_EQ(SVGDimensions::parseViewBox("0.5 0 1,5"), (SVGViewBox{0.5, 0, 1, 5}));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SVGSchema, Lists)
{
    EXPECT_EQ(SVGSchema::commonAttrs().size(), 19u);
    EXPECT_EQ(SVGSchema::elementAttrs().size(), 33u);
    const auto& elements = SVGSchema::elements();
    ASSERT_EQ(elements.size(), 33u);
    EXPECT_TRUE(std::is_sorted(elements.begin(), elements.end()));
    auto pos = [&](const char* name) { return std::find(elements.begin(), elements.end(), name) - elements.begin(); };
    EXPECT_LT(pos("clipPath"), pos("defs"));
    EXPECT_LT(pos("feMerge"), pos("feMergeNode"));
    EXPECT_EQ(elements.front(), "circle");
    EXPECT_EQ(elements.back(), "use");
}

TEST(SVGSchema, Attrs)
{
    const auto& common = SVGSchema::commonAttrs();
    std::vector<std::string> rect = {"x", "y", "width", "height", "rx", "ry"};
    rect.insert(rect.end(), common.begin(), common.end());
    // The order counts in this comparison: six own names first, then the 19 common ones, 25 in
    // all.
    EXPECT_EQ(SVGSchema::attrs("rect"), rect);
    EXPECT_EQ(SVGSchema::attrs("rect").size(), 25u);
    EXPECT_EQ(SVGSchema::attrs("g"), common);
    EXPECT_EQ(SVGSchema::attrs("unknownThing"), common);
    EXPECT_EQ(SVGSchema::attrs("Rect"), common); // names are exact
    // Own names that are also common keep their own place and are not repeated.
    for (const auto& element : SVGSchema::elements()) {
        auto list = SVGSchema::attrs(element);
        // A set drops repeats, so equal sizes mean that no name occurs twice.
        std::set<std::string> unique(list.begin(), list.end());
        EXPECT_EQ(unique.size(), list.size()) << element;
    }
}

TEST(SVGSchema, InspectorAttrs)
{
    // An element's own names come first, followed by the same six in each case here; g has none of
    // its own and gets just the six.
    EXPECT_EQ(SVGSchema::inspectorAttrs("circle"),
              (std::vector<std::string>{"cx", "cy", "r", "fill", "stroke", "stroke-width", "opacity", "transform", "id"}));
    EXPECT_EQ(SVGSchema::inspectorAttrs("g"),
              (std::vector<std::string>{"fill", "stroke", "stroke-width", "opacity", "transform", "id"}));
    EXPECT_EQ(SVGSchema::inspectorAttrs("stop"),
              (std::vector<std::string>{"offset", "stop-color", "stop-opacity", "fill", "stroke", "stroke-width",
                                        "opacity", "transform", "id"}));
}
