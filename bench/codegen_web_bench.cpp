// The Web preset (CSS-variable SVG + React TSX, token-bound, with README) over 2,000 icon
// files (the shared icons repeated) against `svgr --typescript --icon` on the same files in
// the same run. Both read the files and write their outputs; the ratio of files per
// second is printed at the end. svgr comes from the pinned toolchain under the build
// folder (installed with npm on first use); without it only our figure is printed.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "codegen_corpus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace norv;

namespace {

constexpr int kFiles = 2000;

const fs::path& corpusDir() { return norv::bench::corpusDir("codegen", kFiles); }
std::vector<fs::path> corpusFiles() { return norv::bench::corpusFiles(corpusDir()); }

double gNorvRate = 0;
double gSvgrRate = 0;

// Read, parse, generate and write: what a batch run of the Web preset does.
void BM_NorvWebPreset(benchmark::State& state)
{
    const auto files = corpusFiles();
    if (files.size() < kFiles) {
        state.SkipWithError("no shared icons");
        return;
    }
    const CodegenPreset& preset = CodegenPreset::builtinWeb();
    const CodegenOptions options = preset.options({{"#000000", "primary"}, {"#ffffff", "background"}});
    const CodegenEngine engine;
    const fs::path out = corpusDir() / "norv-out";
    for (auto _ : state) {
        // A fresh destination, as for svgr: clearing the previous run is not timed.
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        std::vector<CodegenJob> jobs;
        jobs.reserve(files.size());
        for (const auto& f : files) {
            try {
                jobs.push_back({f.stem().string(), std::make_shared<SVGDocument>(SVGParser().parse(test::readFile(f)))});
            } catch (const SVGParseError&) {
            }
        }
        const auto report = engine.run(jobs, preset.targets, options, out, preset, true);
        benchmark::DoNotOptimize(report.filesWritten);
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    gNorvRate = static_cast<double>(files.size()) * static_cast<double>(state.iterations());
}
BENCHMARK(BM_NorvWebPreset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SvgrTypescriptIcon(benchmark::State& state)
{
    const fs::path svgr = norv::bench::toolchainBinary("svgr");
    if (svgr.empty()) {
        state.SkipWithError("svgr is not installed and npm could not install it");
        return;
    }
    const auto files = corpusFiles();
    const fs::path out = corpusDir() / "svgr-out";
    const std::string cmd = "'" + svgr.string() + "' --typescript --icon --out-dir '" + out.string() + "' '" +
                            (corpusDir() / "in").string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("svgr failed");
            return;
        }
    }
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(files.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    gSvgrRate = static_cast<double>(files.size()) * static_cast<double>(state.iterations());
}
BENCHMARK(BM_SvgrTypescriptIcon)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Captures each benchmark's real time to turn the file counts into rates.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const double seconds = run.real_accumulated_time;
            if (run.error_occurred || seconds <= 0)
                continue;
            if (run.benchmark_name().find("Norv") != std::string::npos)
                norv = gNorvRate / seconds;
            else if (run.benchmark_name().find("Svgr") != std::string::npos)
                svgr = gSvgrRate / seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double norv = 0, svgr = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(corpusDir(), ec);
    std::printf("\nWeb preset over %d files in %s: Norv %.0f files/s, svgr --typescript --icon %.1f files/s", kFiles,
                corpusDir().parent_path().c_str(), reporter.norv, reporter.svgr);
    if (reporter.svgr > 0)
        std::printf(", ratio %.1fx (goal >= 20x)\n", reporter.norv / reporter.svgr);
    else
        std::printf(" (svgr not measured)\n");
    return 0;
}
