// The in-process renderer the fidelity tests use draws what the rsvg-convert program
// draws: the same library, so the same pixels, once the document is sized as the program
// sizes it. Checked on every shared icon and on documents sized each way.
#include "render_compare.h"
#include "test_data.h"

#include <gtest/gtest.h>


namespace norv {
namespace {

namespace fs = std::filesystem;

// "" when both forms give the same pixels at width x height, else how they differ.
std::string disagreement(const std::string& svg, int width, int height, const fs::path& scratch)
{
    const auto inProcess = test::renderWithRsvg(svg, width, height);
    const auto program = test::renderWithRsvgConvert(svg, width, height, scratch);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (!inProcess || !program)
        return inProcess || program ? (inProcess ? " only in process" : " only the program") + std::string(" draws it at ") +
                                          size + ";"
                                    : "";
    if (*inProcess == *program)
        return "";
    std::size_t differ = 0;
    for (std::size_t i = 0; i < inProcess->size(); ++i)
        differ += (*inProcess)[i] != (*program)[i];
    return " " + std::to_string(differ) + " bytes differ at " + size + " (" +
           std::to_string(test::pixelsOff(*inProcess, *program)) + " pixels off);";
}

TEST(RenderCompare, InProcessDrawsWhatRsvgConvertDrawsOnEverySharedIcon)
{
    const auto icons = test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    ASSERT_TRUE(test::rsvgConvertAvailable()) << "rsvg-convert (librsvg2-bin) is needed";
    test::TempDir tmp;
    for (const std::string& f : test::iconFailures(icons, [&](std::size_t i, int worker) {
             const fs::path dir = tmp.path() / std::to_string(worker);
             fs::create_directories(dir);
             const std::string svg = test::readFile(icons[i]);
             return disagreement(svg, 64, 64, dir) + disagreement(svg, 256, 256, dir);
         }))
        ADD_FAILURE() << f;
}

// Each way a document gets its size before it is scaled to the square.
TEST(RenderCompare, InProcessSizesDocumentsAsRsvgConvertDoes)
{
    ASSERT_TRUE(test::rsvgConvertAvailable()) << "rsvg-convert (librsvg2-bin) is needed";
    const std::string body = R"(<rect x="2" y="3" width="14" height="9" fill="#c00" stroke="#00f" stroke-width="3"/>)";
    const std::string roots[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 12">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24.5" height="17.25">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="0.5in" viewBox="0 0 24 24">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%" viewBox="0 0 24 24">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="100%" viewBox="0 0 30 20">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="100%" viewBox="0 0 24 24">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" viewBox="0 0 24 12">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 24 12" preserveAspectRatio="xMinYMax meet">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 24 24" preserveAspectRatio="none">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="24">)",
    };
    test::TempDir tmp;
    for (const std::string& root : roots)
        for (const auto& [width, height] : {std::pair(16, 16), std::pair(64, 64), std::pair(256, 256), std::pair(128, 64),
                                            std::pair(50, 120)})
            EXPECT_EQ(disagreement(root + body + "</svg>", width, height, tmp.path()), "") << root;
    EXPECT_EQ(disagreement("<svg", 64, 64, tmp.path()), "");
}

} // namespace
} // namespace norv
