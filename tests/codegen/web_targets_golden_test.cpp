// Whole outputs of the web targets on small fixtures, compared with golden files kept in
// the repository. NORV_UPDATE_GOLDEN=1 rewrites the golden files from the current output;
// a mismatch prints a unified diff.
#include "golden_support.h"

#include "codegen/codegen_engine.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

std::vector<CodegenJob> fixtureJobs()
{
    return test::goldenFixtureJobs({
        {"arrow-left", "solid"}, {"Arrow Left", "gradient"}, {"2fa", "sized"},        {"class", "solid"},
        {"\xF0\x9F\x98\x80", "gradient"}, {"x\xC2\xB2", "sized"}, {"Path", "solid"},
    });
}

class WebTargetsGolden : public ::testing::TestWithParam<test::GoldenCase> {};

TEST_P(WebTargetsGolden, MatchesTheGoldenFile)
{
    test::expectTargetMatchesGolden(GetParam(), fixtureJobs(),
                                    {{"#ff0000", "brand"}, {"#0000ff", "brand accent"}, {"#00ff00", "class"}});
}

INSTANTIATE_TEST_SUITE_P(AllModes, WebTargetsGolden,
                         ::testing::Combine(::testing::Values(CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                                              CodegenTargetKind::vueSFC,
                                                              CodegenTargetKind::reactNative),
                                            ::testing::Values(CodegenColorMode::frozen, CodegenColorMode::tokenBound,
                                                              CodegenColorMode::singleTint)),
                         test::goldenCaseName);

} // namespace
} // namespace norv
