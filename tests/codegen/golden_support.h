#pragma once
// Golden-file checks shared by the code generation target tests: a target's outputs as one
// text, compared with the file under golden/expected (NORV_UPDATE_GOLDEN=1 rewrites it).
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace norv::test {

// Every output as "=== path ===" followed by its contents, in the target's order.
inline std::string goldenBundleText(const std::vector<CodegenOutput>& outputs)
{
    std::string text;
    for (const auto& o : outputs)
        text += "=== " + o.relativePath + (o.isGenerated ? "" : " (unguarded)") + " ===\n" + o.contents + "\n";
    return text;
}

// Fails with a unified diff when actual differs from the golden file; with
// NORV_UPDATE_GOLDEN=1 writes actual there instead and skips.
inline void expectMatchesGoldenFile(const std::string& actual, const std::filesystem::path& golden)
{
    if (const char* update = std::getenv("NORV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden;
    }
    std::string expected;
    try {
        expected = readFile(golden);
    } catch (...) {
        FAIL() << "no golden file " << golden << " (run with NORV_UPDATE_GOLDEN=1 to create it)";
    }
    if (actual == expected)
        return;
    TempDir dir;
    std::ofstream(dir.path() / "actual.txt", std::ios::binary) << actual;
    const auto diff = runCommand("diff -u " + shellQuote(golden.string()) + " " +
                                 shellQuote((dir.path() / "actual.txt").string()));
    FAIL() << "output differs from " << golden << " (NORV_UPDATE_GOLDEN=1 rewrites it):\n" << diff.output;
}

// The folder of the golden fixtures and expected outputs.
inline std::filesystem::path goldenDir()
{
    return std::filesystem::path(NORV_CODEGEN_TEST_DIR) / "golden";
}

// One job per (base name, fixture) pair, each parsed from golden/fixtures/<fixture>.svg.
inline std::vector<CodegenJob> goldenFixtureJobs(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<CodegenJob> jobs;
    for (const auto& [name, fixture] : list)
        jobs.push_back({name, std::make_shared<SVGDocument>(SVGParser().parse(
                                  readFile(goldenDir() / "fixtures" / (std::string(fixture) + ".svg"))))});
    return jobs;
}

// A golden case: one target in one colour mode.
using GoldenCase = std::tuple<CodegenTargetKind, CodegenColorMode>;

// The target's outputs for the jobs, in the case's colour mode with the tokens, compared with
// golden/expected/<target>-<mode>.txt.
inline void expectTargetMatchesGolden(const GoldenCase& golden, const std::vector<CodegenJob>& jobs,
                                      CodegenTokenMap tokens)
{
    const auto [kind, mode] = golden;
    const auto target = makeCodegenTarget(kind);
    ASSERT_NE(target, nullptr);
    const CodegenOptions options{mode, std::move(tokens), "--icon-", IdentifierStyle::automatic, true, "Icons.xcassets"};
    expectMatchesGoldenFile(goldenBundleText(target->emit(jobs, options)),
                            goldenDir() / "expected" /
                                (std::string(rawValue(kind)) + "-" + std::string(rawValue(mode)) + ".txt"));
}

// "<target>_<mode>", the name of a golden case in the test list.
inline std::string goldenCaseName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    return std::string(rawValue(std::get<0>(info.param))) + "_" + std::string(rawValue(std::get<1>(info.param)));
}

} // namespace norv::test
