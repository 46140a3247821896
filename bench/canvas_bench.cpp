// The canvas as the off-screen renderer uses it: load one icon into the page, rasterise
// it at 256 × 256, for the 150 shared twemoji icons through one page. Reports rasters per
// second and the time of each stage: load, in-page raster, transfer back, PNG decode.
#include "canvas/svg_canvas.h"
#include "test_data.h"
#include "web_engine_env.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs this thread's event loop until the future finishes instead of blocking on it, so work that
// is delivered through that loop can still complete. A call still unfinished after 60 seconds ends
// in an exception.
template <class T>
T wait(QFuture<T> future)
{
    QDeadlineTimer deadline(60000);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            throw std::runtime_error("canvas call timed out");
        // The 5 ms limit on a pass brings control back to check the future and the deadline even
        // while events keep arriving.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    // QFuture<void> has no result to return, so the branch is chosen at compile time.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Reads the files into memory up front, which keeps disk reads out of the timed loop.
std::vector<QString> twemoji()
{
    std::vector<QString> out;
    for (const auto& path : norv::test::sharedIcons())
        if (path.parent_path().filename() == "twemoji")
            out.push_back(QString::fromStdString(norv::test::readFile(path)));
    return out;
}

void BM_LoadAndRasterTwemoji256(benchmark::State& state)
{
    const std::vector<QString> icons = twemoji();
    if (icons.empty()) {
        state.SkipWithError("no twemoji icons under the shared data folder");
        return;
    }
    norv::SVGCanvas canvas;
    wait(canvas.load(icons.front())); // the engine's start-up is not part of the figure
    double loadMs = 0, pageMs = 0, transferMs = 0, decodeMs = 0;
    std::int64_t rasters = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (const QString& svg : icons) {
            // Restarted for each icon and read before the raster begins, so loadMs holds loading
            // alone, including the event processing inside wait.
            timer.start();
            wait(canvas.load(svg));
            loadMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const QImage image = wait(canvas.rasterPNG(256, 256));
            if (image.width() != 256 || image.height() != 256) {
                state.SkipWithError("wrong raster size");
                return;
            }
            // Read before the next raster, as these figures describe only the latest one.
            const auto timing = canvas.lastRasterTiming();
            pageMs += timing.pageMilliseconds;
            transferMs += timing.transferMilliseconds;
            decodeMs += timing.decodeMilliseconds;
            ++rasters;
        }
    }
    // At least 1, so the averages below never divide by zero; 150 icons over 3 iterations give
    // 450.
    const double n = static_cast<double>(std::max<std::int64_t>(rasters, 1));
    state.counters["icons"] = static_cast<double>(icons.size());
    // The rate divides by the whole loop's wall time, so loading counts in it too.
    state.counters["rasters/s"] = benchmark::Counter(static_cast<double>(rasters), benchmark::Counter::kIsRate);
    state.counters["load_ms"] = loadMs / n;
    state.counters["raster_ms"] = pageMs / n;
    state.counters["transfer_ms"] = transferMs / n;
    state.counters["decode_ms"] = decodeMs / n;
}
BENCHMARK(BM_LoadAndRasterTwemoji256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    norv::test::prepareHeadlessWebEngine();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have already taken out the options they recognise; anything left
    // over stops the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
