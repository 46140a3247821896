#pragma once
// Golden-file checks shared by the code generation target tests: a target's outputs as one
// text, compared with the file under golden/expected (NORV_UPDATE_GOLDEN=1 rewrites it).
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

} // namespace norv::test
