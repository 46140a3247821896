// Generated web code checked by the toolchains its users run: every shared icon (and
// editor-made icons: a sample of the elementary theme, generated editor documents and the
// fixed cases of the browser judge) as React
// TSX type-checked by tsc against @types/react and rendered by react-dom/server, as Vue
// components compiled by @vue/compiler-sfc and rendered by Vue's server renderer, and as
// React Native components type-checked against react-native-svg's types. Rendered
// components are rasterised beside their sources by librsvg.
#include "web_toolchain_support.h"

#include "editor_document_generator.h"
#include "editor_fixed_cases.h"
#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <fstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

using test::runCommand;
using test::shellQuote;

// The bundle of every shared icon for the four web targets, written by the engine into a
// folder inside the toolchain (so node finds its modules), once per process.
struct Bundle {
    fs::path toolchain;
    fs::path root;
    std::vector<std::string> basenames; // per job
    std::string skip;

    ~Bundle()
    {
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
};

const Bundle& bundle()
{
    static Bundle b;
    static std::once_flag once;
    std::call_once(once, [] {
        auto dir = test::webToolchain(b.skip);
        if (!dir)
            return;
        if (test::sharedIconJobs().empty()) {
            b.skip = "no shared icons";
            return;
        }
        b.toolchain = *dir;
        b.root = *dir / "work" / ("bundle-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(b.root, ec);
        CodegenOptions options{CodegenColorMode::tokenBound, test::awkwardTokenMap(), "--icon-",
                               IdentifierStyle::automatic, true, "Icons.xcassets"};
        CodegenEngine engine;
        const auto outputs = engine.preview(test::sharedIconJobs(),
                                            {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                             CodegenTargetKind::vueSFC, CodegenTargetKind::reactNative},
                                            options, CodegenPreset::builtinWeb(), false).outputs;
        CodegenEngine::write(outputs, b.root);
    });
    return b;
}

#define REQUIRE_BUNDLE()                                                                                              \
    const Bundle& B = bundle();                                                                                      \
    if (!B.skip.empty())                                                                                             \
        GTEST_SKIP() << B.skip;

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string tsconfig(const std::string& include, const std::string& extra)
{
    return R"({
  "compilerOptions": {
    "strict": true, "noEmit": true, "jsx": "react", "target": "es2020", "module": "esnext",
    "moduleResolution": "bundler", "lib": ["es2020", "dom"], "types": [],
    "noUnusedLocals": false, "isolatedModules": true)" +
           extra + R"(
  },
  "include": [)" + include +
           R"(]
})";
}

// The output files of one target folder, sorted.
std::vector<fs::path> filesIn(const fs::path& dir, const std::string& extension)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == extension)
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WebToolchain, ReactComponentsTypeCheck)
{
    REQUIRE_BUNDLE();
    ASSERT_EQ(filesIn(B.root / "react", ".tsx").size(), test::sharedIconJobs().size());
    writeText(B.root / "tsconfig.react.json", tsconfig(R"("react/**/*.tsx", "react/index.ts")", ""));
    const auto r = runCommand(shellQuote((B.toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                              shellQuote((B.root / "tsconfig.react.json").string()));
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 20000);
}

TEST(WebToolchain, ReactNativeComponentsTypeCheck)
{
    REQUIRE_BUNDLE();
    ASSERT_EQ(filesIn(B.root / "react-native", ".tsx").size(), test::sharedIconJobs().size());
    // react-native's own type package pulls in declarations that do not check cleanly
    // against current TypeScript; the generated files themselves are checked in full.
    writeText(B.root / "tsconfig.rn.json",
              tsconfig(R"("react-native/**/*.tsx", "react-native/index.ts")", R"(, "skipLibCheck": true)"));
    const auto r = runCommand(shellQuote((B.toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                              shellQuote((B.root / "tsconfig.rn.json").string()));
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 20000);
}

// Rasterises each rendered component beside its source icon and reports the ones that
// differ by more than anti-aliasing.
void expectRendersLikeSources(const fs::path& rendered, const std::vector<std::string>& names,
                              const std::string& target, double maxBadShare,
                              const std::map<std::string, std::string>& knownLimits = {})
{
    const auto& jobs = test::sharedIconJobs();
    test::TempDir scratch;
    std::vector<test::RenderCheck> checks;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const fs::path source = scratch.path() / ("src-" + std::to_string(i) + ".svg");
        writeText(source, test::squareSVG(*jobs[i].document));
        if (i < names.size() && !knownLimits.count(jobs[i].basename))
            checks.push_back({names[i], source, rendered / (names[i] + ".svg")});
    }
    const auto failures = test::renderMismatches(checks, 48, maxBadShare);
    std::string list;
    for (const auto& f : failures)
        list += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << target << ": " << failures.size() << " of " << names.size()
                                  << " components render unlike their source:" << list;
}

TEST(WebToolchain, ReactComponentsRenderLikeTheirSources)
{
    REQUIRE_BUNDLE();
    const fs::path out = B.root / "rendered-react";
    const auto r = test::renderComponents(B.toolchain, B.root, "react", out);
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 20000);
    const auto names = test::barrelNames(B.root / "react/index.ts");
    ASSERT_EQ(names.size(), test::sharedIconJobs().size());
    expectRendersLikeSources(out, names, "React", 0.002);
}

TEST(WebToolchain, VueComponentsCompileAndRenderLikeTheirSources)
{
    REQUIRE_BUNDLE();
    const fs::path out = B.root / "rendered-vue";
    const auto r = test::renderComponents(B.toolchain, B.root, "vue", out);
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 20000);
    const auto names = test::barrelNames(B.root / "vue/index.ts");
    ASSERT_EQ(names.size(), test::sharedIconJobs().size());
    // Icons whose clip paths change what they show: the shape walker reports clip paths
    // rather than drawing them, and the Vue target draws exactly the walker's shapes.
    const std::map<std::string, std::string> walkerLimits{
        {"bv", "clip path"},
        {"by", "clip path"},
    };
    expectRendersLikeSources(out, names, "Vue", 0.002, walkerLimits);
}

// Editor-made documents through the three component targets: a sample of the elementary
// theme, generated editor documents and the browser judge's fixed cases. Their style
// attributes hold what editors leave (enable-background, SVG 1.1 writing modes…), which
// React's types refuse under strict checking unless the target leaves it out.
TEST(WebToolchain, EditorMadeDocumentsTypeCheckAndCompile)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    std::vector<CodegenJob> jobs;
    const auto add = [&](std::string name, const std::string& svg) {
        try {
            jobs.push_back({std::move(name), std::make_shared<SVGDocument>(SVGParser().parse(svg))});
        } catch (const SVGParseError&) {
        }
    };
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(test::sharedDir() / "data/editor-icons/elementary", ec))
        if (e.path().extension() == ".svg")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); i += 5)
        add("elementary " + files[i].stem().string(), test::readFile(files[i]));
    for (std::uint64_t i = 0; i < 60; ++i)
        add("editor document " + std::to_string(i), test::generateEditorDocument(67, i).write());
    for (const auto& c : test::editorFixedCases())
        add(c.name, c.svg);
    ASSERT_GE(jobs.size(), 60u);

    const fs::path root = *toolchain / "work" / ("editor-bundle-" + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    const CodegenColorMode modes[] = {CodegenColorMode::frozen, CodegenColorMode::tokenBound};
    for (const CodegenColorMode mode : modes) {
        CodegenOptions options{mode, mode == CodegenColorMode::tokenBound ? test::awkwardTokenMap() : CodegenTokenMap{},
                               "--icon-", IdentifierStyle::automatic, true, "Icons.xcassets"};
        const auto preview = CodegenEngine().preview(
            jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::vueSFC, CodegenTargetKind::reactNative}, options,
            CodegenPreset::builtinWeb(), false);
        EXPECT_TRUE(preview.failures.empty());
        CodegenEngine::write(preview.outputs, root / std::string(rawValue(mode)));
    }
    // Each framework's components of both modes in one compiler run: every file is a module
    // of its own, checked alike, and the framework's types are read and checked once.
    const auto typeCheck = [&](const std::string& config, const std::string& folder, const std::string& extra) {
        std::string include;
        for (const CodegenColorMode mode : modes)
            include += std::string(include.empty() ? "" : ", ") + "\"" + std::string(rawValue(mode)) + "/" + folder +
                       "/**/*.tsx\", \"" + std::string(rawValue(mode)) + "/" + folder + "/index.ts\"";
        writeText(root / config, tsconfig(include, extra));
        const auto r = runCommand(shellQuote((*toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                                  shellQuote((root / config).string()) + " --listFiles");
        EXPECT_EQ(r.status, 0) << folder << ":\n" << r.output.substr(0, 20000);
        for (const CodegenColorMode mode : modes)
            EXPECT_NE(r.output.find("/" + std::string(rawValue(mode)) + "/" + folder + "/index.ts"), std::string::npos)
                << folder << " in " << rawValue(mode) << " was not checked:\n" << r.output.substr(0, 4000);
    };
    typeCheck("tsconfig.react.json", "react", "");
    typeCheck("tsconfig.rn.json", "react-native", R"(, "skipLibCheck": true)");
    for (const CodegenColorMode mode : modes) {
        const fs::path bundle = root / std::string(rawValue(mode));
        // Vue's compiler checks each component as its server renderer loads it.
        auto r = test::renderComponents(*toolchain, bundle, "vue", bundle / "rendered-vue");
        EXPECT_EQ(r.status, 0) << rawValue(mode) << " Vue:\n" << r.output.substr(0, 20000);
        r = test::renderComponents(*toolchain, bundle, "react", bundle / "rendered-react");
        EXPECT_EQ(r.status, 0) << rawValue(mode) << " React render:\n" << r.output.substr(0, 20000);
    }
    fs::remove_all(root, ec);
}

} // namespace
} // namespace norv
