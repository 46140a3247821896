// The Cross-platform preset (SwiftUI path, Compose, CSS-variable SVG, DTCG tokens, README) over
// 2,000 icon files (the shared icons repeated): files and megabytes written per second. Then
// Android vector drawables from the same files through the application's run (read, optimize,
// parse, walk, write, warnings) against `svg2vectordrawable` (npm, from the pinned toolchain
// under the build folder) in pairs of runs alternating (NORV_BENCH_PAIRS, 5 by default) with
// the load printed: files per second, CPU per file, the ratios and how many icons each tool
// converts. Without npm only our figures are printed.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"
#include "model/codegen/codegen_run.h"

#include "codegen_corpus.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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
Figures gCross;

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
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One timed run of a tool over the corpus: wall and CPU seconds (all threads, and child
// processes for a command) and the drawables it wrote.
struct Sample {
    double wall = 0;
    double cpu = 0;
    int drawables = 0;
};

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Run>
Sample timed(int who, const fs::path& out, Run run)
{
    fs::remove_all(out);
    fs::create_directories(out);
    const double cpu0 = cpuSeconds(who);
    const auto t0 = std::chrono::steady_clock::now();
    run();
    Sample s;
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.cpu = cpuSeconds(who) - cpu0;
    s.drawables = bench::filesBelow(out, ".xml").first;
    return s;
}

// The application's run: the files read as the batch session holds them, each optimized,
// parsed, walked and written as a vector drawable, the walker's warnings summed.
Sample runNorvVD()
{
    const fs::path out = corpusDir() / "vd-out";
    return timed(RUSAGE_SELF, out, [&] {
        CodegenRun::Request request;
        request.preset = CodegenPreset::builtinAndroid();
        request.preset.targets = {CodegenTargetKind::androidVD};
        request.processing.optimize = true;
        for (const auto& f : bench::corpusFiles(corpusDir()))
            request.sources.push_back({f.stem().string(), test::readFile(f)});
        request.destination = out;
        const auto outcome = CodegenRun::run(request);
        if (!outcome.succeeded)
            std::fprintf(stderr, "Norv run failed: %s\n", outcome.toast.c_str());
    });
}

Sample runSvg2VectorDrawable(const fs::path& s2v)
{
    const fs::path out = corpusDir() / "s2v-out";
    // The tool goes on past icons it cannot convert; they are counted by the files it wrote.
    const std::string cmd = "'" + s2v.string() + "' -f '" + (corpusDir() / "in").string() + "' -o '" + out.string() +
                            "' >/dev/null 2>&1";
    return timed(RUSAGE_CHILDREN, out, [&] {
        if (std::system(cmd.c_str()) == -1)
            std::fprintf(stderr, "svg2vectordrawable could not run\n");
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Android vector drawables against svg2vectordrawable: pairs of runs alternating (so a change
// of load hits both tools alike), the load printed before each pair, medians compared.
void compareVectorDrawables(int pairs)
{
    const fs::path s2v = bench::toolchainBinary("svg2vectordrawable");
    std::vector<double> norvWall, norvCPU, peerWall, peerCPU;
    Sample norv, peer;
    runNorvVD(); // warm the file cache and the allocator
    for (int i = 0; i < pairs; ++i) {
        double load[3] = {0, 0, 0};
        ::getloadavg(load, 3);
        norv = runNorvVD();
        norvWall.push_back(norv.wall);
        norvCPU.push_back(norv.cpu);
        std::printf("pair %d (load %.2f %.2f %.2f): Norv %.3f s wall, %.3f s CPU", i + 1, load[0], load[1], load[2],
                    norv.wall, norv.cpu);
        if (!s2v.empty()) {
            peer = runSvg2VectorDrawable(s2v);
            peerWall.push_back(peer.wall);
            peerCPU.push_back(peer.cpu);
            std::printf("; svg2vectordrawable %.3f s wall, %.3f s CPU", peer.wall, peer.cpu);
        }
        std::printf("\n");
    }
    const double nw = median(norvWall), nc = median(norvCPU);
    std::printf("Android vector drawables, app path (optimizer, walker, warnings), %d icons, median of %d:\n", kFiles,
                pairs);
    std::printf("  Norv: %d drawables, %.3f s = %.0f files/s, %.1f us CPU/file\n", norv.drawables, nw, kFiles / nw,
                nc / kFiles * 1e6);
    if (s2v.empty()) {
        std::printf("  svg2vectordrawable not measured (npm could not install it)\n");
        return;
    }
    const double pw = median(peerWall), pc = median(peerCPU);
    std::printf("  svg2vectordrawable: %d drawables, %.3f s = %.0f files/s, %.1f us CPU/file\n", peer.drawables, pw,
                kFiles / pw, pc / kFiles * 1e6);
    std::printf("  Norv is %.1fx svg2vectordrawable in wall time, %.1fx in CPU per file\n", pw / nw, pc / nc);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (gCross.seconds > 0)
        std::printf("\nCross-platform preset over %d icons: %d files, %.1f MB in %.2f s = %.0f files/s, %.1f MB/s\n\n",
                    kFiles, gCross.files, static_cast<double>(gCross.bytes) / 1e6, gCross.seconds,
                    gCross.files / gCross.seconds, static_cast<double>(gCross.bytes) / 1e6 / gCross.seconds);
    if (bench::corpusFiles(corpusDir()).size() >= kFiles) {
        const char* pairs = std::getenv("NORV_BENCH_PAIRS");
        compareVectorDrawables(pairs && std::atoi(pairs) > 0 ? std::atoi(pairs) : 5);
    }
    std::error_code ec;
    fs::remove_all(corpusDir(), ec);
    return 0;
}
