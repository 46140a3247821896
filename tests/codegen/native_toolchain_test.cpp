// Generated native code checked by the tools its users run: the DTCG file of the shared
// icons' palette (and of names users type) built by style-dictionary for CSS, JavaScript,
// Android and Swift, with name collisions counted as errors, every colour coming out once;
// and the Jetpack Compose files of the shared icons, of awkward names and of the native
// fixtures compiled by kotlinc against signature stubs of the Compose API.
#include "native_fixtures.h"
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "codegen/targets/compose_target.h"
#include "codegen/targets/dtcg_tokens_target.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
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

// Icon and token names a user can give that are awkward in Kotlin: keywords, the names the
// generated files import or declare, digits first, case twins, scripts, symbols, emoji.
const char* const kAwkwardNames[] = {
    "arrow-left", "ArrowLeft", "arrow_left", "arrow.left", "2fa", "123", "_", "__", "---", "class", "fun", "object",
    "when", "val", "in", "is", "typealias", "typeof", "null", "true", "this", "it", "Color", "Brush", "Offset",
    "SolidColor", "ImageVector", "Icons", "Tokens", "Unit", "String", "Any", "Nothing", "Float", "Int", "PathFillType",
    "StrokeCap", "StrokeJoin", "Pair", "Array", "dp", "path", "group", "build", "Builder", "apply", "also", "to",
    "caf\xC3\xA9", "CAF\xC3\x89", "na\xC3\xAFve", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
    "x\xC2\xB2", "\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80" "b", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "$brand", "a b c",
    "con", "nul", "Icon", "icon", "copy", "value", "name", "hashCode", "toString", "equals"};

// Writes every output under `root`, each package in a folder of its own.
void writeOutputs(const std::vector<CodegenOutput>& outputs, const fs::path& root)
{
    for (const auto& o : outputs) {
        const fs::path file = root / o.relativePath;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << o.contents;
    }
}

TEST(NativeToolchain, KotlinCompilesComposeIconsInEveryColourMode)
{
    if (runCommand("command -v kotlinc").status != 0)
        GTEST_SKIP() << "kotlinc is not installed (Debian's kotlin package; scripts/deps.sh installs it)";
    if (test::sharedIconJobs().empty())
        GTEST_SKIP() << "no shared icons";

    // One icon per awkward name, and one icon painting a colour per awkward token name.
    std::vector<CodegenJob> named;
    std::string colours = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>";
    CodegenTokenMap namedTokens;
    const auto square = std::make_shared<SVGDocument>(SVGParser().parse(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M4 4h16v16z' fill='#123456' "
        "stroke='currentColor'/><linearGradient id='g'><stop offset='0' stop-color='#f00' stop-opacity='.5'/>"
        "<stop offset='1' stop-color='#00f'/></linearGradient><circle cx='12' cy='12' r='4' fill='url(#g)'/></svg>"));
    for (std::size_t i = 0; i < std::size(kAwkwardNames); ++i) {
        named.push_back({kAwkwardNames[i], square});
        char hex[8];
        std::snprintf(hex, sizeof hex, "#0000%02x", static_cast<unsigned>(i));
        namedTokens[hex] = kAwkwardNames[i];
        colours += "<rect x='" + std::to_string(i % 24) + "' width='1' height='1' fill='" + hex + "'/>";
    }
    named.push_back({"palette", std::make_shared<SVGDocument>(SVGParser().parse(colours + "</svg>"))});
    // What the shared icons lack: gradients under a matrix, dashes, a path of 3,200 curves,
    // names too long for a file system.
    named.insert(named.end(), test::nativeFixtureJobs().begin(), test::nativeFixtureJobs().end());
    std::vector<CodegenJob> shared = test::sharedIconJobs();
    shared.insert(shared.end(), named.begin(), named.end());
    CodegenTokenMap sharedTokens = test::awkwardTokenMap();
    sharedTokens.insert(namedTokens.begin(), namedTokens.end());

    const struct {
        const char* package;
        CodegenColorMode mode;
        const std::vector<CodegenJob>& jobs;
        const CodegenTokenMap& tokens;
    } runs[] = {
        {"icons.bound", CodegenColorMode::tokenBound, shared, sharedTokens},
        {"icons.frozen", CodegenColorMode::frozen, named, namedTokens},
        {"icons.tint", CodegenColorMode::singleTint, named, namedTokens},
    };
    test::TempDir dir;
    for (const auto& run : runs) {
        CodegenOptions options;
        options.colorMode = run.mode;
        options.tokenMap = run.tokens;
        options.emitBarrel = true;
        writeOutputs(ComposeTarget(run.package).emit(run.jobs, options), dir.path() / run.package);
    }
    // One compiler run over every file: kotlinc's start-up dominates a run per icon. Its
    // default 256 MB heap is too small for the shared icons, and 1 GB was too close to its
    // 650 MB of live data: full collections of seconds each, one after another, took a
    // third of the run's processor time (two more came at the first class-metadata
    // thresholds). The JVM's parallel collector and its optimising JIT cost more CPU than
    // they save in one run.
    const auto r = runCommand("JAVA_OPTS='-Xmx2g -XX:MetaspaceSize=256m -Xss8m -XX:+UseSerialGC -XX:TieredStopAtLevel=1' "
                              "kotlinc -Werror -d " + shellQuote((dir.path() / "classes").string()) + " " +
                              shellQuote((fs::path(NORV_CODEGEN_TEST_DIR) / "kotlin").string()) + " " +
                              shellQuote((dir.path() / "icons.bound").string()) + " " +
                              shellQuote((dir.path() / "icons.frozen").string()) + " " +
                              shellQuote((dir.path() / "icons.tint").string()));
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 20000);
    EXPECT_TRUE(fs::exists(dir.path() / "classes" / "icons" / "bound" / "Tokens.class")) << r.output.substr(0, 2000);
}

} // namespace
} // namespace norv
