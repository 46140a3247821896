// The Web preset (CSS-variable SVG + React TSX, token-bound, with README) over 2,000 icon
// files (the shared icons repeated) against `svgr --typescript --icon` on the same files in
// the same run. Both read the files and write their outputs; the ratio of files per
// second is printed at the end. svgr comes from the pinned toolchain under the build
// folder (installed with npm on first use); without it only our figure is printed.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "test_data.h"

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

const fs::path& corpusDir()
{
    static const fs::path dir = [] {
        // NORV_BENCH_DIR puts inputs and outputs elsewhere (a RAM-backed folder takes the
        // disk's cost of creating files out of both tools' figures).
        const char* base = std::getenv("NORV_BENCH_DIR");
        const fs::path d = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
                           ("norv-codegen-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "in");
        const auto icons = test::sharedIcons();
        for (int i = 0; i < kFiles && !icons.empty(); ++i) {
            const auto& src = icons[static_cast<std::size_t>(i) % icons.size()];
            const std::string name =
                src.parent_path().filename().string() + "-" + src.stem().string() + "-" + std::to_string(i) + ".svg";
            fs::copy_file(src, d / "in" / name, fs::copy_options::overwrite_existing);
        }
        return d;
    }();
    return dir;
}

std::vector<fs::path> corpusFiles()
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpusDir() / "in"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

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

fs::path svgrBinary()
{
    const fs::path dir = NORV_WEB_TOOLCHAIN_DIR;
    const fs::path svgr = dir / "node_modules" / ".bin" / "svgr";
    if (fs::exists(svgr))
        return svgr;
    fs::create_directories(dir);
    for (const char* name : {"package.json", "package-lock.json", ".npmrc"})
        fs::copy_file(fs::path(NORV_WEB_TOOLCHAIN_SRC) / name, dir / name, fs::copy_options::overwrite_existing);
    const std::string cmd = "cd '" + dir.string() + "' && npm ci --ignore-scripts --no-audit --no-fund >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(svgr))
        return {};
    return svgr;
}

void BM_SvgrTypescriptIcon(benchmark::State& state)
{
    const fs::path svgr = svgrBinary();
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
