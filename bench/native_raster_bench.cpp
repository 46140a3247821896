// One document exported by librsvg as a run exports it: routed here, then loaded by a worker
// process and drawn at 256 px in the same round trip. The heaviest editor-made file with a
// blur (elementary's progress cursor, frame 11: even blurs under turns, whose text librsvg is
// handed written for its axes) loaded with its route's turned blurs, the text written here
// and taken as it is by the worker (Arg 1), against loaded bare, the worker routing it again
// to write the text (Arg 0, as every load did before). Also the route alone: what the
// second routing cost. Each with the worker's processor time per export (read from /proc:
// not this process's), with the load (wall time varies with it), and without a drawing,
// where the routing weighs most; the machine's load beside each figure.
#include <benchmark/benchmark.h>

#include "bench_report.h"
#include "export/raster_worker.h"
#include "export/route/raster_route.h"
#include "test_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using namespace norv;

const std::string& blurredCursor()
{
    static const std::string svg = test::readFile(test::sharedDir() / "data" / "editor-icons" / "elementary" /
                                                  "cursors__cursors_scalable__progress__progress_11.svg");
    return svg;
}

// Processor seconds used so far by this process's children that still run (the worker).
double childrenProcessorSeconds()
{
    const pid_t self = ::getpid();
    double ticks = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state, ppid, then utime and stime as the 12th and 13th fields.
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (parent != self)
            continue;
        std::string skip;
        for (int k = 0; k < 9; ++k)
            fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        ticks += user + system;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void BM_RouteHeaviestBlurredEditorFile(benchmark::State& state)
{
    const std::string& svg = blurredCursor();
    std::size_t turned = 0;
    for (auto _ : state) {
        const RasterRoute route = chooseRasterEngine(svg);
        turned = route.turnedBlurs.size();
        benchmark::DoNotOptimize(turned);
    }
    state.counters["turned blurs"] = static_cast<double>(turned);
    state.counters["bytes"] = static_cast<double>(svg.size());
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_RouteHeaviestBlurredEditorFile)->Unit(benchmark::kMillisecond);

void BM_ExportHeaviestBlurredEditorFile256(benchmark::State& state)
{
    const std::string& svg = blurredCursor();
    const bool handed = state.range(0) == 1;
    const int side = static_cast<int>(state.range(1));
    RasterWorker worker(RasterWorkerPool::defaultProgram(), {});
    worker.load(svg); // the process started and librsvg opened before the clock
    const double before = childrenProcessorSeconds();
    for (auto _ : state) {
        const RasterRoute route = chooseRasterEngine(svg);
        if (!route.nativeAt(256, 256)) {
            state.SkipWithError("the router sends this file to the web engine");
            break;
        }
        worker.load(svg, {}, side, side, handed ? &route : nullptr);
        if (side > 0)
            benchmark::DoNotOptimize(worker.drawShared(side, side).argb);
    }
    state.counters["worker ms"] =
        1000 * (childrenProcessorSeconds() - before) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetLabel(std::string(handed ? "route handed to the worker" : "worker routes again") +
                   (side > 0 ? ", drawn at 256 px" : ", loaded only"));
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_ExportHeaviestBlurredEditorFile256)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 256})
    ->Args({1, 256})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
