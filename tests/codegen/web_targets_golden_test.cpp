// Whole outputs of the web targets on small fixtures, compared with golden files kept in
// the repository. NORV_UPDATE_GOLDEN=1 rewrites the golden files from the current output;
// a mismatch prints a unified diff.
#include "golden_support.h"
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

const fs::path kGolden = fs::path(NORV_CODEGEN_TEST_DIR) / "golden";

std::vector<CodegenJob> fixtureJobs()
{
    const std::pair<const char*, const char*> list[] = {
        {"arrow-left", "solid"}, {"Arrow Left", "gradient"}, {"2fa", "sized"},        {"class", "solid"},
        {"\xF0\x9F\x98\x80", "gradient"}, {"x\xC2\xB2", "sized"}, {"Path", "solid"},
    };
    std::vector<CodegenJob> jobs;
    for (const auto& [name, fixture] : list)
        jobs.push_back({name, std::make_shared<SVGDocument>(SVGParser().parse(
                                  test::readFile(kGolden / "fixtures" / (std::string(fixture) + ".svg"))))});
    return jobs;
}

CodegenOptions optionsFor(CodegenColorMode mode)
{
    return CodegenOptions{mode,
                          {{"#ff0000", "brand"}, {"#0000ff", "brand accent"}, {"#00ff00", "class"}},
                          "--icon-",
                          IdentifierStyle::automatic,
                          true,
                          "Icons.xcassets"};
}

class WebTargetsGolden : public ::testing::TestWithParam<std::tuple<CodegenTargetKind, CodegenColorMode>> {};

TEST_P(WebTargetsGolden, MatchesTheGoldenFile)
{
    const auto [kind, mode] = GetParam();
    const auto target = makeCodegenTarget(kind);
    ASSERT_NE(target, nullptr);
    const std::string actual = test::goldenBundleText(target->emit(fixtureJobs(), optionsFor(mode)));
    test::expectMatchesGoldenFile(
        actual, kGolden / "expected" / (std::string(rawValue(kind)) + "-" + std::string(rawValue(mode)) + ".txt"));
}

std::string caseName(const ::testing::TestParamInfo<WebTargetsGolden::ParamType>& info)
{
    return std::string(rawValue(std::get<0>(info.param))) + "_" + std::string(rawValue(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(AllModes, WebTargetsGolden,
                         ::testing::Combine(::testing::Values(CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                                              CodegenTargetKind::vueSFC,
                                                              CodegenTargetKind::reactNative),
                                            ::testing::Values(CodegenColorMode::frozen, CodegenColorMode::tokenBound,
                                                              CodegenColorMode::singleTint)),
                         caseName);

} // namespace
} // namespace norv
