// The canvas page text: fixed head and tail around the SVG text, checkerboard switch.
#include "canvas/canvas_page_script.h"
#include "base/color_blind_mode.h"
#include "canvas/html_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using norv::HTMLWrap;

namespace {

// Splits on '\n' and keeps empty pieces, so the result always holds at least one entry: "a\n"
// gives {"a", ""} and an empty text gives {""}. Line numbers in the failure messages therefore
// match the page text, counted from 0.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        // The second argument of substr is a length, not an end position, hence nl - start. On the
        // last piece npos takes whatever is left.
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            return out;
        // When the newline is the last character, start becomes text.size(). That is still a valid
        // start for find and substr, and the next round adds the final empty piece.
        start = nl + 1;
    }
}

} // namespace

TEST(HTMLWrap, HeadHasTheEightRulesInOrder)
{
    const auto l = lines(HTMLWrap::page(false));
    // Neighbouring literals without a comma between them join into one string, so the checker,
    // #stage and #wrap rules are one entry each. Dropping a comma elsewhere would merge two
    // expected lines without a compile error.
    const std::vector<std::string> expected = {
        "<!doctype html>",
        "<html>",
        "<head>",
        "<meta charset=\"utf-8\">",
        "<style>",
        "html,body{margin:0;padding:0;background:transparent;overflow:hidden}",
        ":root{--norv-check-a:#f0f0f2;--norv-check-b:#e2e2e7}",
        "@media (prefers-color-scheme: dark){:root{--norv-check-a:#1e1e23;--norv-check-b:#29292f}}",
        "body.norv-checker{background:conic-gradient(var(--norv-check-a) 0 25%,var(--norv-check-b) 0 50%,"
        "var(--norv-check-a) 0 75%,var(--norv-check-b) 0) 0 0/44px 44px}",
        "#stage{width:100vw;height:100vh;display:flex;align-items:center;justify-content:center;box-sizing:border-box;"
        "padding:0 var(--norv-covered-r,0px) 0 var(--norv-covered-l,0px)}",
        "#wrap{width:100%;height:100%;display:flex;align-items:center;justify-content:center;"
        "transform-origin:center center;will-change:transform}",
        "svg{max-width:100%;max-height:100%;display:block}",
        ".norv-highlight{filter:drop-shadow(0 0 3px #00AEEF) drop-shadow(0 0 1px #00AEEF)}",
        "</style>",
        "</head>",
        "<body>",
    };
    // An assertion, because the loop indexes l up to expected.size(). It is a minimum since the
    // page goes on after the body tag.
    ASSERT_GE(l.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(l[i], expected[i]) << "line " << i;
}

TEST(HTMLWrap, CheckerboardOnlyAddsTheBodyClass)
{
    const std::string off = HTMLWrap::page(false);
    const std::string on = HTMLWrap::page(true);
    EXPECT_NE(off.find("\n<body>\n"), std::string::npos);
    // The closing quote in the search matters: the style sheet names body.norv-checker in both
    // pages, so the bare name would be found here too.
    EXPECT_EQ(off.find("norv-checker\""), std::string::npos);
    EXPECT_NE(on.find("\n<body class=\"norv-checker\">\n"), std::string::npos);
    // Apart from the class the two pages are identical.
    std::string stripped = on;
    // If the class were missing, find would return npos and erase would throw std::out_of_range,
    // which also fails the test.
    stripped.erase(stripped.find(" class=\"norv-checker\""), std::string(" class=\"norv-checker\"").size());
    EXPECT_EQ(stripped, off);
}

TEST(HTMLWrap, FilterSvgPrecedesTheDrawingWithTheFourMatrices)
{
    const std::string page = HTMLWrap::page(false);
    const std::size_t firstSvg = page.find("<svg");
    // Equal positions mean that no aria-hidden stands before the first svg tag. Two npos results
    // would be equal as well; the search for the whole opening tag below rules that out.
    EXPECT_EQ(page.find("aria-hidden=\"true\"", firstSvg), page.find("aria-hidden"));
    // The hidden filter svg is the only svg of the page text; it precedes the drawing area.
    EXPECT_EQ(page.find("<svg", firstSvg + 1), std::string::npos);
    EXPECT_LT(firstSvg, page.find("<div id=\"wrap\">"));
    EXPECT_NE(page.find("<svg width=\"0\" height=\"0\" style=\"position:absolute;width:0;height:0;overflow:hidden\" "
                        "aria-hidden=\"true\">"),
              std::string::npos);

    // The matrix is compared as text, not as numbers: one space between the values and two between
    // the rows, so 0.70 in place of 0.7 would fail.
    struct Filter {
        norv::ColorBlindMode mode;
        const char* values;
    };
    const Filter filters[] = {
        {norv::ColorBlindMode::deuteranopia, "0.625 0.375 0 0 0  0.7 0.3 0 0 0  0 0.3 0.7 0 0  0 0 0 1 0"},
        {norv::ColorBlindMode::protanopia, "0.567 0.433 0 0 0  0.558 0.442 0 0 0  0 0.242 0.758 0 0  0 0 0 1 0"},
        {norv::ColorBlindMode::tritanopia, "0.95 0.05 0 0 0  0 0.433 0.567 0 0  0 0.475 0.525 0 0  0 0 0 1 0"},
        {norv::ColorBlindMode::achromatopsia,
         "0.299 0.587 0.114 0 0  0.299 0.587 0.114 0 0  0.299 0.587 0.114 0 0  0 0 0 1 0"},
    };
    std::size_t last = 0;
    for (const Filter& f : filters) {
        // The block runs from the opening to the closing filter tag with its newlines, so a filter
        // holding a second primitive would not match.
        const std::string block = "<filter id=\"norv-cb-" + std::string(norv::rawValue(f.mode)) +
                                  "\">\n<feColorMatrix type=\"matrix\" values=\"" + f.values + "\"/>\n</filter>\n";
        const std::size_t at = page.find(block);
        ASSERT_NE(at, std::string::npos) << norv::rawValue(f.mode);
        // Zero works as the starting value because the page opens with its doctype, so no filter
        // can be found at position 0.
        EXPECT_GT(at, last) << "filters in order";
        last = at;
    }
    // Normal vision is the mode without a filter, so its id must not turn up anywhere in the page,
    // script included.
    EXPECT_EQ(page.find("norv-cb-normal"), std::string::npos);
}

TEST(HTMLWrap, DrawingAreaStartsEmptyBetweenTheContainers)
{
    // The document never goes through the page's HTML parser: the area is filled later by
    // the page script with XML rules.
    const std::string page = HTMLWrap::page(true);
    EXPECT_NE(page.find("<div id=\"stage\"><div id=\"wrap\"></div></div>\n<script>\n"), std::string::npos);
    // The class is inserted between head and middle, so head has to stop inside the body tag,
    // before its ">", and middle has to supply that ">".
    EXPECT_EQ(page, std::string(HTMLWrap::head()) + " class=\"norv-checker\"" + std::string(HTMLWrap::middle()) +
                        std::string(HTMLWrap::tail()));
}

TEST(HTMLWrap, TailCarriesThePageScriptAndEndsWithoutNewline)
{
    const std::string page = HTMLWrap::page(false);
    const std::string script(norv::canvasPageScript());
    EXPECT_NE(page.find("<script>\n" + script + "\n</script>\n</body>\n</html>"), std::string::npos);
    // 7 is the length of "</html>", so not even a newline may follow it.
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
    // The script must not be able to close its own element early.
    EXPECT_EQ(script.find("</script"), std::string::npos);
    // An HTML parser ends a script element at this text even inside a JavaScript string or
    // comment, so neither script may spell it out.
    EXPECT_EQ(std::string(norv::canvasChannelScript()).find("</script"), std::string::npos);
}

TEST(ColorBlindMode, RawValuesLabelsAndParsing)
{
    struct Case {
        norv::ColorBlindMode mode;
        const char* raw;
        const char* label;
    };
    const Case cases[] = {
        {norv::ColorBlindMode::normal, "normal", "Normal vision"},
        {norv::ColorBlindMode::deuteranopia, "deuteranopia", "Deuteranopia (red-green)"},
        {norv::ColorBlindMode::protanopia, "protanopia", "Protanopia (red-green)"},
        {norv::ColorBlindMode::tritanopia, "tritanopia", "Tritanopia (blue-yellow)"},
        {norv::ColorBlindMode::achromatopsia, "achromatopsia", "Achromatopsia (no color)"},
    };
    // Checked before the loop, which uses one index for both arrays. A mode added to the list
    // without a case here stops the test.
    ASSERT_EQ(std::size(cases), norv::kAllColorBlindModes.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(norv::kAllColorBlindModes[i], cases[i].mode) << "menu order";
        EXPECT_EQ(norv::rawValue(cases[i].mode), cases[i].raw);
        EXPECT_EQ(norv::label(cases[i].mode), cases[i].label);
        EXPECT_EQ(norv::colorBlindModeFromRaw(cases[i].raw), cases[i].mode);
    }
    // Parsing is exact: an empty text, another letter case, a trailing space and an unknown word
    // each give no value instead of falling back to normal.
    for (const char* bad : {"", "Normal", "protanopia ", "deuteranomaly"})
        EXPECT_FALSE(norv::colorBlindModeFromRaw(bad).has_value()) << bad;
}
