// Start-up to first paint: launches the real application (headless, private preferences)
// on one icon and times it until the canvas has painted the document. The wall time runs
// from the launch of the process to its report; the in-process figures run from main().
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Launch {
    bool ok = false;
    double wallMilliseconds = 0;
    double firstPaintMilliseconds = 0; // from main()
    double loadedMilliseconds = 0;     // from main() to the model's "Loaded …"
};

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Launch launch(const std::filesystem::path& icon)
{
    Launch result;
#ifdef NORV_FIRST_PAINT_TOOL
    const std::string command = quoted(NORV_FIRST_PAINT_TOOL) + " --first-paint " + quoted(icon.string()) + " 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        long long value = 0;
        if (std::sscanf(line, "first-paint-ms %lld", &value) == 1) {
            result.firstPaintMilliseconds = double(value);
            result.wallMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        } else if (std::sscanf(line, "loaded-ms %lld", &value) == 1) {
            result.loadedMilliseconds = double(value);
        }
    }
    const int status = pclose(pipe);
    if (status != 0)
        std::fprintf(stderr, "[bench] the first-paint tool ended with status %d\n", status);
    result.ok = status == 0 && result.wallMilliseconds > 0;
#else
    (void)icon;
#endif
    return result;
}

void runStartup(benchmark::State& state, const std::filesystem::path& icon)
{
#ifndef NORV_FIRST_PAINT_TOOL
    state.SkipWithError("the application is not built");
    return;
#endif
    if (icon.empty() || !std::filesystem::exists(icon)) {
        state.SkipWithError("the shared icons are missing");
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking --disable-component-update", 0);
    double firstPaint = 0;
    double loaded = 0;
    for (auto _ : state) {
        const Launch run = launch(icon);
        if (!run.ok) {
            state.SkipWithError("the application did not report a first paint");
            return;
        }
        state.SetIterationTime(run.wallMilliseconds / 1000.0);
        firstPaint += run.firstPaintMilliseconds;
        loaded += run.loadedMilliseconds;
    }
    state.counters["first_paint_ms_in_process"] = benchmark::Counter(firstPaint, benchmark::Counter::kAvgIterations);
    state.counters["loaded_ms_in_process"] = benchmark::Counter(loaded, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = double(std::filesystem::file_size(icon));
}

std::filesystem::path sharedIcon(const std::string& relative)
{
    return norv::test::sharedDir() / "data" / "icons" / relative;
}

// The largest of the shared icons.
std::filesystem::path largestIcon()
{
    std::filesystem::path best;
    std::uintmax_t size = 0;
    for (const auto& path : norv::test::sharedIcons()) {
        const auto bytes = std::filesystem::file_size(path);
        if (bytes > size) {
            size = bytes;
            best = path;
        }
    }
    return best;
}

void BM_StartupToFirstPaint_SmallIcon(benchmark::State& state)
{
    runStartup(state, sharedIcon("twemoji/1f3a8.svg"));
}

void BM_StartupToFirstPaint_LargestSharedIcon(benchmark::State& state)
{
    runStartup(state, largestIcon());
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint_SmallIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_StartupToFirstPaint_LargestSharedIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
