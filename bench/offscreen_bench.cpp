// The off-screen renderer as an export run uses it: one renderer, a plan of seven PNG
// sizes (16 … 1024) of a real icon run by the batch runner on a worker while the GUI
// thread serves the page. Reports export jobs per second, and the page's rasters alone
// for comparison.
#include "canvas/offscreen_renderer.h"
#include "canvas/svg_canvas.h"
#include "export/batch_exporter.h"
#include "test_data.h"
#include "web_engine_env.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

template <class T>
T wait(QFuture<T> future)
{
    QDeadlineTimer deadline(60000);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            throw std::runtime_error("renderer call timed out");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The first twemoji icon: a real, colourful drawing.
QString realIcon()
{
    const auto icons = norv::test::sharedIcons();
    const auto& texts = norv::test::sharedIconTexts();
    for (std::size_t i = 0; i < icons.size(); ++i)
        if (icons[i].parent_path().filename() == "twemoji")
            return QString::fromStdString(texts[i]);
    return {};
}

norv::ExportPlan sevenSizePlan(const fs::path& folder)
{
    norv::ExportPlan plan;
    plan.destination = folder;
    for (int side : {16, 32, 64, 128, 256, 512, 1024}) {
        norv::ExportJob job;
        job.basename = "icon";
        job.format = norv::RasterFormat::png;
        job.scale = norv::ExportScale::x1();
        job.pixelWidth = side;
        job.pixelHeight = side;
        job.outputURL = folder / ("icon-" + std::to_string(side) + ".png");
        plan.jobs.push_back(job);
    }
    return plan;
}

// Runs the plan on a worker while this (GUI) thread serves the page.
void runPlan(const norv::ExportPlan& plan, norv::ExportRenderer& renderer)
{
    std::atomic<bool> done = false;
    std::exception_ptr error;
    std::jthread worker([&] {
        try {
            norv::BatchExporter::run(plan, renderer, {});
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

void BM_SevenSizePNGPlan(benchmark::State& state)
{
    const QString svg = realIcon();
    if (svg.isEmpty()) {
        state.SkipWithError("no twemoji icons under the shared data folder");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("norv-offscreen-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const norv::ExportPlan plan = sevenSizePlan(folder);
    auto renderer = wait(norv::OffscreenSVGRenderer::create(svg, 0));
    std::int64_t jobs = 0;
    for (auto _ : state) {
        // Every run starts from the loaded page with an empty cache, as an export run does.
        wait(renderer->loadSVG(svg));
        runPlan(plan, *renderer);
        jobs += static_cast<std::int64_t>(plan.jobs.size());
    }
    renderer->close();
    fs::remove_all(folder);
    state.counters["jobs/s"] = benchmark::Counter(static_cast<double>(jobs), benchmark::Counter::kIsRate);
    state.counters["page_rasters"] = static_cast<double>(renderer->pageRasterCount());
}
BENCHMARK(BM_SevenSizePNGPlan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The same document rasterised at the seven sizes on the GUI thread alone: the page's
// share of the figure above (no encoding or writing).
void BM_SevenSizeRastersOnly(benchmark::State& state)
{
    const QString svg = realIcon();
    if (svg.isEmpty()) {
        state.SkipWithError("no twemoji icons under the shared data folder");
        return;
    }
    auto renderer = wait(norv::OffscreenSVGRenderer::create(svg, 0));
    std::int64_t rasters = 0;
    for (auto _ : state) {
        wait(renderer->loadSVG(svg));
        for (int side : {16, 32, 64, 128, 256, 512, 1024})
            benchmark::DoNotOptimize(wait(renderer->rasterImage(side, side)));
        rasters += 7;
    }
    renderer->close();
    state.counters["rasters/s"] = benchmark::Counter(static_cast<double>(rasters), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SevenSizeRastersOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    norv::test::prepareHeadlessWebEngine();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
