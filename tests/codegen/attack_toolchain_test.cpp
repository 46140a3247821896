// What the component targets make of every attack document still compiles where its users
// compile it: React and React Native files type-checked by tsc in strict mode against the
// frameworks' own types, in every colour mode. (Their markup is judged in the page tests.)
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "script_attacks.h"
#include "web_toolchain_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

TEST(AttackToolchain, ComponentsOfEveryAttackTypeCheckInEveryColourMode)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const auto& attacks = test::scriptAttacks();
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < attacks.size(); ++i)
        jobs.push_back({"attack " + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(attacks[i].svg))});
    test::ToolchainScratch scratch(*toolchain);
    for (auto mode : allCodegenColorModes()) {
        const CodegenOptions options{mode, {{"#ff0000", "brand"}, {"#000000", "ink"}}, "--icon-",
                                     IdentifierStyle::automatic, true, "Icons.xcassets"};
        const auto outputs =
            CodegenEngine()
                .preview(jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative}, options, std::nullopt, false)
                .outputs;
        CodegenEngine::write(outputs, scratch.path() / std::string(rawValue(mode)));
    }
    // (react-native's own declarations do not check cleanly against current TypeScript; the
    // generated files themselves are checked in full.)
    for (const char* folder : {"react", "react-native"}) {
        const fs::path config = scratch.path() / (std::string("tsconfig.") + folder + ".json");
        std::ofstream(config, std::ios::binary) << R"({
  "compilerOptions": {
    "strict": true, "noEmit": true, "jsx": "react", "target": "es2020", "module": "esnext",
    "moduleResolution": "bundler", "lib": ["es2020", "dom"], "types": [],)" +
                                                        std::string(folder == std::string("react") ? "" : R"( "skipLibCheck": true,)") + R"(
    "isolatedModules": true
  },
  "include": ["*/)" + std::string(folder) + R"(/*.tsx", "*/)" + std::string(folder) + R"(/index.ts"]
})";
        const auto r = test::runCommand(test::shellQuote((*toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                                        test::shellQuote(config.string()) + " --listFiles");
        EXPECT_EQ(r.status, 0) << folder << ":\n" << r.output.substr(0, 20000);
        for (auto mode : allCodegenColorModes())
            EXPECT_NE(r.output.find("/" + std::string(rawValue(mode)) + "/" + folder + "/Attack0.tsx"), std::string::npos)
                << folder << " in " << rawValue(mode) << " was not checked:\n" << r.output.substr(0, 4000);
    }
}

} // namespace
} // namespace norv
