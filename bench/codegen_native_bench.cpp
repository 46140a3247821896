// The Cross-platform preset (SwiftUI path, Compose, CSS-variable SVG, DTCG tokens, README) over
// 2,000 icon files (the shared icons repeated): files and megabytes written per second. Then
// Android vector drawables from the same files against `svg2vectordrawable` (npm, from the
// pinned toolchain under the build folder) in the same run: the time ratio and how many
// icons each tool converts. Without npm only our figures are printed.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "codegen_corpus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace norv;

namespace {

constexpr int kFiles = 2000;

const fs::path& corpusDir() { return bench::corpusDir("codegen-native", kFiles); }

struct Figures {
    double seconds = 0;
    int files = 0;          // files written by the last iteration
    std::uintmax_t bytes = 0;
    int converted = 0;      // icons that came out as a drawable
};
Figures gCross, gNorvVD, gS2V;

std::vector<CodegenJob> readJobs()
{
    std::vector<CodegenJob> jobs;
    for (const auto& f : bench::corpusFiles(corpusDir())) {
        try {
            jobs.push_back({f.stem().string(), std::make_shared<SVGDocument>(SVGParser().parse(test::readFile(f)))});
        } catch (const SVGParseError&) {
        }
    }
    return jobs;
}

// Read, parse, generate and write: a batch run of one preset into a fresh folder.
void runPreset(benchmark::State& state, const CodegenPreset& preset, const std::vector<CodegenTargetKind>& targets,
               const char* folder, Figures& figures, const char* countExtension)
{
    if (bench::corpusFiles(corpusDir()).size() < kFiles) {
        state.SkipWithError("no shared icons");
        return;
    }
    const CodegenOptions options = preset.options({{"#000000", "primary"}, {"#ffffff", "background"}});
    const CodegenEngine engine;
    const fs::path out = corpusDir() / folder;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        const auto report = engine.run(readJobs(), targets, options, out, preset, true);
        benchmark::DoNotOptimize(report.filesWritten);
    }
    std::tie(figures.files, figures.bytes) = bench::filesBelow(out);
    figures.converted = bench::filesBelow(out, countExtension).first;
}

void BM_NorvCrossPlatformPreset(benchmark::State& state)
{
    const auto& preset = CodegenPreset::builtinCrossPlatform();
    runPreset(state, preset, preset.targets, "cross-out", gCross, ".kt");
}
BENCHMARK(BM_NorvCrossPlatformPreset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NorvAndroidVectorDrawable(benchmark::State& state)
{
    runPreset(state, CodegenPreset::builtinAndroid(), {CodegenTargetKind::androidVD}, "vd-out", gNorvVD, ".xml");
}
BENCHMARK(BM_NorvAndroidVectorDrawable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Svg2VectorDrawable(benchmark::State& state)
{
    const fs::path s2v = bench::toolchainBinary("svg2vectordrawable");
    if (s2v.empty()) {
        state.SkipWithError("svg2vectordrawable is not installed and npm could not install it");
        return;
    }
    const fs::path out = corpusDir() / "s2v-out";
    // The tool goes on past icons it cannot convert; they are counted by the files it wrote.
    const std::string cmd = "'" + s2v.string() + "' -f '" + (corpusDir() / "in").string() + "' -o '" + out.string() +
                            "' >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) == -1) {
            state.SkipWithError("svg2vectordrawable could not run");
            return;
        }
    }
    std::tie(gS2V.files, gS2V.bytes) = bench::filesBelow(out, ".xml");
    gS2V.converted = gS2V.files;
}
BENCHMARK(BM_Svg2VectorDrawable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Captures each benchmark's mean real time per iteration.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            if (name.find("CrossPlatform") != std::string::npos)
                gCross.seconds = seconds;
            else if (name.find("NorvAndroid") != std::string::npos)
                gNorvVD.seconds = seconds;
            else if (name.find("Svg2Vector") != std::string::npos)
                gS2V.seconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(corpusDir(), ec);
    if (gCross.seconds > 0)
        std::printf("\nCross-platform preset over %d icons: %d files, %.1f MB in %.2f s = %.0f files/s, %.1f MB/s\n",
                    kFiles, gCross.files, static_cast<double>(gCross.bytes) / 1e6, gCross.seconds,
                    gCross.files / gCross.seconds, static_cast<double>(gCross.bytes) / 1e6 / gCross.seconds);
    if (gNorvVD.seconds > 0)
        std::printf("Android vector drawables: Norv %d of %d icons in %.2f s", gNorvVD.converted, kFiles,
                    gNorvVD.seconds);
    if (gS2V.seconds > 0)
        std::printf(", svg2vectordrawable %d of %d in %.2f s, time ratio %.1fx\n", gS2V.converted, kFiles,
                    gS2V.seconds, gS2V.seconds / gNorvVD.seconds);
    else
        std::printf(" (svg2vectordrawable not measured)\n");
    return 0;
}
