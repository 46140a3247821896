// Generated tokens checked by the tool their users run: the DTCG file of the shared icons'
// palette (and of names users type) built by style-dictionary for CSS, JavaScript, Android
// and Swift, with name collisions counted as errors; every colour comes out once.
#include "web_toolchain_support.h"

#include "codegen/codegen_engine.h"
#include "codegen/targets/dtcg_tokens_target.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

using test::runCommand;
using test::shellQuote;

struct BuildResult {
    int status = -1;
    std::string output;
    std::multiset<std::string> cssValues; // lower-case colours of the CSS variables
};

// Writes the tokens file of `jobs` with `map` and builds it with style-dictionary.
BuildResult buildTokens(const fs::path& toolchain, const std::string& label, const std::vector<CodegenJob>& jobs,
                        const CodegenTokenMap& map, std::vector<std::string>& colours)
{
    const fs::path work = toolchain / "work" / ("tokens-" + label + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    // The script imports style-dictionary, so it runs from inside the toolchain folder.
    fs::copy_file(fs::path(NORV_WEB_TOOLCHAIN_SRC) / "tokens_check.mjs", toolchain / "tokens_check.mjs",
                  fs::copy_options::overwrite_existing);
    CodegenOptions options;
    options.colorMode = CodegenColorMode::tokenBound;
    options.tokenMap = map;
    const auto outputs = DTCGTokensTarget().emit(jobs, options);
    for (const auto& [name, hex] : DTCGTokensTarget::collect(jobs, options))
        colours.push_back(hex);
    BuildResult result;
    if (outputs.empty())
        return result;
    std::ofstream(work / "tokens.json", std::ios::binary) << outputs[0].contents;
    const auto r = runCommand("node " + shellQuote((toolchain / "tokens_check.mjs").string()) + " " +
                              shellQuote((work / "tokens.json").string()) + " " + shellQuote((work / "out").string()));
    result.status = r.status;
    result.output = r.output;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("VAR ", 0) == 0)
            result.cssValues.insert(line.substr(line.rfind(' ') + 1));
    fs::remove_all(work, ec);
    return result;
}

TEST(NativeToolchain, StyleDictionaryBuildsEveryTokensFile)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    if (test::sharedIconJobs().empty())
        GTEST_SKIP() << "no shared icons";

    const std::vector<CodegenJob> none;
    const struct {
        const char* label;
        const std::vector<CodegenJob>& jobs;
        CodegenTokenMap map;
    } cases[] = {
        {"shared-automatic", test::sharedIconJobs(), {}},
        {"shared-awkward", test::sharedIconJobs(), test::awkwardTokenMap()},
        // Names that differ only in case, spacing or punctuation: one variable name in every
        // platform unless the file keeps them apart.
        {"near-names", none,
         {{"#000001", "Brand Primary"}, {"#000002", "brand-primary"}, {"#000003", "brand.primary"},
          {"#000004", "brandPrimary"}, {"#000005", "brand_primary"}, {"#000006", "BRAND PRIMARY"}}},
        {"typed-names", none,
         {{"#000001", "say \"hi\""}, {"#000002", "<b>&amp;"}, {"#000003", "caf\xC3\xA9"}, {"#000004", "2x"},
          {"#000005", "\xF0\x9F\x98\x80"}, {"#000006", "$value"}, {"#000007", "{alias}"}, {"#000008", "tab\tname"},
          // Symbols and emoji only: no word at all once a pipeline folds them.
          {"#000009", "-"}, {"#00000a", "\xE2\x85\xAB"}, {"#00000b", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
          {"#00000c", "__proto__"}, {"#00000d", "proto"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> colours;
        const auto r = buildTokens(*toolchain, c.label, c.jobs, c.map, colours);
        ASSERT_FALSE(colours.empty()) << c.label;
        EXPECT_EQ(r.status, 0) << c.label << "\n" << r.output.substr(0, 6000);
        EXPECT_EQ(r.cssValues, std::multiset<std::string>(colours.begin(), colours.end())) << c.label;
    }
}

} // namespace
} // namespace norv
