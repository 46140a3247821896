// Batch runs off the GUI thread: apply to folder through the task, and a batch preset
// export of real icons through the real off-screen renderer (headless web engine).
#include "export/app/apply_to_folder.h"
#include "export/app/batch_export.h"
#include "export/app/batch_export_renderer.h"
#include "export/app/batch_export_task.h"

#include "test_data.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace norv {
namespace {
using test::readFile;
using test::TempDir;
namespace fs = std::filesystem;

// Checks for an already recorded signal first, because QSignalSpy::wait() waits for a new one and
// would run into the timeout. wait() also spins the event loop, which lets work queued for the GUI
// thread run. It returns false after two minutes by default.
bool waitFor(QSignalSpy& spy, int ms = 120000)
{
    return !spy.isEmpty() || spy.wait(ms);
}

// The function given to start() runs on the worker and returns a second function, which must run
// on the GUI thread and be done by the time finished is seen. The captured locals are therefore
// read only after the wait.
TEST(BatchExportTask, RunsOffTheGuiThreadReportsProgressAndEndsOnIt)
{
    TempDir dir;
    const fs::path root = dir.path() / "Icons";
    fs::create_directories(root);
    for (int i = 0; i < 4; ++i)
        std::ofstream(root / ("i" + std::to_string(i) + ".svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    const QStringList files = *ApplyToFolder::listSvgFiles(QString::fromStdString(root.string()));

    BatchExportTask task;
    QSignalSpy progressed(&task, &BatchExportTask::progressed);
    QSignalSpy finished(&task, &BatchExportTask::finished);
    QThread* workerThread = nullptr;
    std::optional<ApplyToFolder::Result> seen;
    bool endedOnGui = false;
    task.start([&](std::stop_token stop, const BatchExportTask::Progress& progress) -> std::function<void()> {
        workerThread = QThread::currentThread();
        ApplyToFolder::Result result = ApplyToFolder::run(files, QString::fromStdString(root.string()),
                                                          BatchRunSettings{{}, true, 3}, stop, progress);
        // The result is captured by value because it is a local of the worker function, which has
        // returned by the time this closure runs.
        return [&, result] {
            endedOnGui = QThread::currentThread() == qApp->thread();
            seen = result;
        };
    });
    EXPECT_TRUE(task.isRunning());
    ASSERT_TRUE(waitFor(finished));
    EXPECT_NE(workerThread, qApp->thread());
    EXPECT_TRUE(endedOnGui);
    EXPECT_FALSE(task.isRunning());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->counters.written, 4);
    // Four files give four reports. The last one carries 3 of 4, so the first number counts from 0
    // and no closing 4 of 4 is sent.
    ASSERT_EQ(progressed.size(), 4);
    EXPECT_EQ(progressed.at(3).at(0).toInt(), 3);
    EXPECT_EQ(progressed.at(3).at(1).toInt(), 4);
}

// The worker loops until it sees the stop request, so the test can end only if cancel() reaches
// the token. The closing function still runs after a cancel, and isCancelled() stays true once the
// task has ended.
TEST(BatchExportTask, CancelStopsTheWorkerAndStillEnds)
{
    BatchExportTask task;
    QSignalSpy finished(&task, &BatchExportTask::finished);
    bool sawStop = false;
    task.start([&](std::stop_token stop, const BatchExportTask::Progress&) -> std::function<void()> {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return [&] { sawStop = true; };
    });
    task.cancel();
    ASSERT_TRUE(waitFor(finished));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(task.isCancelled());
}

// The task is destroyed at the end of the inner scope while its worker is still looping, so
// destruction has to request the stop. The flag lives outside that scope because the closure
// refers to it.
TEST(BatchExportTask, DroppingARunningTaskStopsItQuietly)
{
    bool ended = false;
    {
        BatchExportTask task;
        task.start([&](std::stop_token stop, const BatchExportTask::Progress&) -> std::function<void()> {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return [&] { ended = true; };
        });
    }
    // Gives an ending that might still be queued the chance to run, so the check below shows that
    // it was dropped and not merely late.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

// Takes the first three shared icons that can be processed and skips the others. The preset yields
// two outputs per icon, hence 3 ok but 6 outputs.
TEST(BatchPresetExportEngine, RealIconsThroughTheOffscreenRenderer)
{
    TempDir dir;
    std::vector<BatchFile> files;
    for (const fs::path& path : test::sharedIcons()) {
        const std::string text = readFile(path);
        if (!BatchProcessing::process(text, BatchRunSettings{}).text)
            continue;
        BatchFile file;
        file.id = QString::fromStdString(path.string());
        file.url = QUrl::fromLocalFile(file.id);
        file.sourceSVG = QString::fromStdString(text);
        files.push_back(std::move(file));
        if (files.size() == 3)
            break;
    }
    ASSERT_EQ(files.size(), 3u);
    const fs::path chosen = dir.path() / "out";
    fs::create_directories(chosen);

    BatchExportTask task;
    QSignalSpy finished(&task, &BatchExportTask::finished);
    std::optional<BatchPresetExport::Result> result;
    const ExportPreset preset = ExportPreset::builtinWeb();
    task.start([&](std::stop_token stop, const BatchExportTask::Progress& progress) -> std::function<void()> {
        // The host is created inside the worker function, so it lives on the worker's stack and is
        // gone before the closing function runs.
        OffscreenBatchRendererHost host(qApp);
        BatchPresetExport::Result r =
            BatchPresetExport::run(files, preset, chosen, BatchRunSettings{}, host, stop, progress);
        return [&, r] { result = r; };
    });
    ASSERT_TRUE(waitFor(finished));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ending, BatchPresetExport::Result::Ending::done);
    EXPECT_EQ(result->ok, 3) << BatchPresetExport::resultToast(*result).toStdString();
    EXPECT_EQ(result->outputs, 6);
    for (const BatchFile& file : files) {
        const std::string base = BatchProcessing::baseName(file.url).toStdString();
        // The expected size comes from the same processing as the export, not from the source
        // text, since processing could alter the dimensions.
        const ExportSize size = BatchProcessing::planningSize(
            BatchProcessing::processForExport(file.sourceSVG.toStdString(), BatchRunSettings{}));
        const QImage x2(QString::fromStdString((chosen / base / (base + "@2x.png")).string()));
        ASSERT_FALSE(x2.isNull()) << base;
        // Fractional sizes are rounded up after scaling: a width of 12.3 gives 24.6 and so 25
        // pixels.
        EXPECT_EQ(x2.width(), static_cast<int>(std::ceil(size.width * 2))) << base;
    }
    QCoreApplication::processEvents(); // lets the renderer close on the GUI thread
}

} // namespace
} // namespace norv
