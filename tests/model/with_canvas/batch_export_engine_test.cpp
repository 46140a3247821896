// The batch preset export end to end: a folder of real icons opened as a batch, every file
// written through a preset by the off-screen web renderer from the export worker, and the
// images read back.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/run_renderer.h"
#include "model/app_model.h"
#include "model/export/batch_export.h"
#include "test_data.h"
#include "live_test_support.h"

namespace norv {
namespace {

TEST(BatchExportEngineTest, RealIconsOfABatchWriteReadableImages)
{
    const std::filesystem::path flags = test::sharedDir() / "data" / "icons" / "flag-icons";
    const char* names[] = {"bd.svg", "bg.svg", "dk.svg"};
    for (const char* name : names)
        if (!std::filesystem::exists(flags / name))
            GTEST_SKIP() << "shared icons not found at " << flags;
    test::TempDir dir;
    const std::filesystem::path batch = dir.path() / "Flags";
    std::filesystem::create_directories(batch);
    for (const char* name : names)
        std::filesystem::copy_file(flags / name, batch / name);

    test::LiveModel live(dir.path());
    AppModel& model = *live;
    model.ingestBatchFolder(QUrl::fromLocalFile(test::qpath(batch)));
    ASSERT_TRUE(test::spinUntil([&] { return model.batchMode() && model.batchSession().size() == 3; }));

    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    model.setExportEnvironment(test::exportEnvironmentInto(out));

    model.runBatchPresetExport(ExportPreset::builtinWeb());
    ASSERT_TRUE(model.showProgressSheet());
    ASSERT_TRUE(test::spinUntil([&] { return !model.isExportRunning(); }, test::kLastResortMs));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(*model.toast(), QStringLiteral("Batch preset done · 3/3 files, 6 outputs"));
    ASSERT_EQ(model.batchExportReport().size(), 3u);
    for (const BatchFileStatus& status : model.batchExportReport())
        EXPECT_EQ(status.outcome, BatchFileStatus::Outcome::ok) << status.errorText.value_or("").toStdString();
    for (const char* stem : {"bd", "bg", "dk"}) {
        const QImage image(test::qpath(out / stem / (std::string(stem) + "@2x.png")));
        ASSERT_FALSE(image.isNull()) << stem;
        EXPECT_EQ(image.size(), QSize(1280, 960)) << stem;
    }
    // Each file is drawn from its own text: Bangladesh green, Denmark red, at a corner.
    const QImage bd(test::qpath(out / "bd" / "bd@1x.png"));
    const QImage dk(test::qpath(out / "dk" / "dk@1x.png"));
    EXPECT_GT(bd.pixelColor(20, 20).green(), 80);
    EXPECT_LT(bd.pixelColor(20, 20).red(), 30);
    EXPECT_GT(dk.pixelColor(20, 20).red(), 170);
    EXPECT_LT(dk.pixelColor(20, 20).green(), 40);
}


// Lets a run's first `allowed` images through and holds every later one until the run is
// stopped, so that a cancel lands mid-batch however slowly the test's thread is scheduled.
class RenderGate {
public:
    explicit RenderGate(int allowed) : allowed_(allowed) {}
    // Returns at once for the first `allowed` calls; later calls return when stop is requested.
    void pass(std::stop_token stop)
    {
        if (++passed_ <= allowed_)
            return;
        held_ = true;
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        stopped.wait(lock, stop, [] { return false; });
    }

    // Whether an image is held: the run is past its first `allowed` images.
    bool holding() const { return held_; }

private:
    const int allowed_;
    std::atomic<int> passed_{0};
    std::atomic<bool> held_{false};
};

class GatedRunRenderer final : public ExportRunRenderer {
public:
    GatedRunRenderer(std::unique_ptr<ExportRunRenderer> inner, std::shared_ptr<RenderGate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate))
    {
    }
    void render(const ExportJob& job, std::stop_token stop) override
    {
        gate_->pass(stop);
        inner_->render(job, stop);
    }
    void load(const QString& svg, std::stop_token stop) override { inner_->load(svg, stop); }
    void willDraw(int width, int height) override { inner_->willDraw(width, height); }
    void close() override { inner_->close(); }
    bool drawsTiles() const override { return inner_->drawsTiles(); }
    FileLane* fileLane() override { return inner_->fileLane(); }
    std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                          std::stop_token stop) override
    {
        return inner_->renderTile(documents, stop);
    }
    SlowFileMemory* slowFiles() override { return inner_->slowFiles(); }

private:
    std::unique_ptr<ExportRunRenderer> inner_;
    std::shared_ptr<RenderGate> gate_;
};

// Cancelling a batch while several pages are busy: the run ends cancelled, and every file
// in the output folder is a whole image (no temporary or cut-off file is left behind).
TEST(BatchExportEngineTest, CancellingMidBatchLeavesOnlyWholeFiles)
{
    const std::vector<std::filesystem::path> icons = test::sharedIcons();
    if (icons.size() < 40)
        GTEST_SKIP() << "shared icons not found";
    test::TempDir dir;
    const std::filesystem::path batch = dir.path() / "Icons";
    std::filesystem::create_directories(batch);
    for (std::size_t i = 0; i < 60; ++i)
        std::filesystem::copy_file(icons[i * 7 % icons.size()], batch / ("icon" + std::to_string(i) + ".svg"));

    test::LiveModel live(dir.path());
    AppModel& model = *live;
    model.ingestBatchFolder(QUrl::fromLocalFile(test::qpath(batch)));
    ASSERT_TRUE(test::spinUntil([&] { return model.batchMode() && model.batchSession().size() == 60; }));

    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    auto exportEnvironment = test::exportEnvironmentInto(out);
    exportEnvironment->batchPages = 3;
    // Twelve images pass, then the rest wait for the cancel (files are counted done in list
    // order, so the test waits for the gate, not for a count of files).
    auto gate = std::make_shared<RenderGate>(12);
    exportEnvironment->makeRenderer = [make = exportEnvironment->makeRenderer, gate] {
        return std::make_unique<GatedRunRenderer>(make(), gate);
    };
    model.setExportEnvironment(exportEnvironment);

    // Large files, so that cancelling lands while images are drawn and written.
    ExportPreset preset = ExportPreset::builtinWeb();
    preset.formats = {RasterFormat::png, RasterFormat::jpg};
    preset.scales = {ExportScale::x1()};
    preset.baseSize = BaseSize::fixed(1536);
    model.runBatchPresetExport(preset);
    ASSERT_TRUE(test::spinUntil([&] { return gate->holding(); }, test::kLastResortMs));
    model.cancelExport();
    ASSERT_TRUE(test::spinUntil([&] { return !model.isExportRunning(); }, test::kLastResortMs));
    ASSERT_TRUE(model.toast());
    EXPECT_TRUE(model.toast()->startsWith(QStringLiteral("Batch cancelled"))) << model.toast()->toStdString();

    int images = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind(".norv-", 0), 0u) << "temporary file left: " << entry.path();
        QImageReader reader(test::qpath(entry.path()));
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << entry.path() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), 1536) << entry.path();
        ++images;
    }
    EXPECT_GE(images, 6);
    EXPECT_LT(images, 120);
}

// A page host that never draws tiles: every file loaded and rendered alone.
class OneFileAtATime final : public BatchRendererHost {
public:
    explicit OneFileAtATime(BatchRendererHost& host) : host_(host) {}
    void create(const std::string& svg, std::stop_token stop) override { host_.create(svg, stop); }
    void load(const std::string& svg, std::stop_token stop) override { host_.load(svg, stop); }
    ExportRenderer& renderer() override { return host_.renderer(); }
    void close() override { host_.close(); }

private:
    BatchRendererHost& host_;
};

struct BatchRun {
    BatchPresetExport::Result result;
    std::map<std::string, std::string> files; // name under the chosen folder -> bytes
};

// The batch through BatchPresetExport::run on two real off-screen pages, from a worker.
BatchRun runOnPages(const std::vector<BatchFile>& files, const ExportPreset& preset, const std::filesystem::path& out,
                    bool tiles)
{
    std::unique_ptr<ExportRunRenderer> first = makeOffscreenRunRenderer();
    std::vector<std::unique_ptr<ExportRunRenderer>> more;
    more.push_back(makeOffscreenRunRenderer());
    RunRendererHosts hosts(*first, more);
    OneFileAtATime alone(hosts.first());
    OneFileAtATime aloneMore(*hosts.more().front());
    BatchRun run;
    bool done = false;
    std::jthread worker([&] {
        run.result = tiles ? BatchPresetExport::run(files, preset, out, BatchRunSettings{}, hosts.first(), {}, {},
                                                    hosts.more())
                           : BatchPresetExport::run(files, preset, out, BatchRunSettings{}, alone, {}, {},
                                                    {&aloneMore});
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { done = true; });
    });
    EXPECT_TRUE(test::spinUntil([&] { return done; }, test::kLastResortMs));
    worker.join();
    first->close();
    more.front()->close();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
        if (entry.is_regular_file())
            run.files[std::filesystem::relative(entry.path(), out).string()] = test::readFile(entry.path());
    return run;
}

// Small icons drawn in tiles give the very files, outcomes and errors of the same batch
// drawn one file at a time; a file that cannot be drawn fails alone, its neighbours in the
// same tile written.
TEST(BatchExportEngineTest, TilesOfSmallIconsWriteWhatOneFileAtATimeWrites)
{
    const std::vector<std::filesystem::path> icons = test::sharedIcons();
    if (icons.size() < 40)
        GTEST_SKIP() << "shared icons not found";
    std::vector<BatchFile> files;
    std::map<std::string, std::string> sources; // output folder -> shared icon
    for (std::size_t i = 0; i < 40; ++i) {
        sources["icon" + std::to_string(i)] = icons[i * 13 % icons.size()].string();
        const QString name = QStringLiteral("icon%1.svg").arg(i);
        QString text = QString::fromStdString(test::readFile(icons[i * 13 % icons.size()]));
        if (i == 5)
            text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
        if (i == 6)
            text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>");
        files.push_back(BatchFile{name, QUrl::fromLocalFile(QStringLiteral("/in/") + name), text, {}, {}});
    }
    ExportPreset preset = ExportPreset::builtinWeb();
    preset.formats = {RasterFormat::png, RasterFormat::jpg};
    preset.scales = {ExportScale::x1(), ExportScale::x2()};
    preset.baseSize = BaseSize::fixed(48);
    preset.manifest = ManifestKind::none;

    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "tiles");
    std::filesystem::create_directories(dir.path() / "alone");
    const BatchRun tiled = runOnPages(files, preset, dir.path() / "tiles", true);
    const BatchRun alone = runOnPages(files, preset, dir.path() / "alone", false);

    ASSERT_EQ(tiled.result.ending, BatchPresetExport::Result::Ending::done);
    ASSERT_EQ(alone.result.entries.size(), files.size());
    ASSERT_EQ(tiled.result.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(tiled.result.entries[i].id, alone.result.entries[i].id) << i;
        EXPECT_EQ(tiled.result.entries[i].outcome, alone.result.entries[i].outcome) << i;
        EXPECT_EQ(tiled.result.entries[i].errorText, alone.result.entries[i].errorText) << i;
    }
    EXPECT_EQ(tiled.result.entries[5].outcome, BatchFileStatus::Outcome::failed);
    // The page cannot display it because it does not parse: said as every run says it.
    EXPECT_TRUE(tiled.result.entries[5].errorText.value_or("").startsWith(QStringLiteral("SVG parse failed: ")))
        << tiled.result.entries[5].errorText.value_or("").toStdString();
    EXPECT_EQ(tiled.result.ok, alone.result.ok);
    EXPECT_GE(tiled.result.ok, 38);
    EXPECT_EQ(tiled.result.outputs, alone.result.outputs);
    ASSERT_EQ(tiled.files.size(), alone.files.size());
    for (const auto& [name, bytes] : alone.files) {
        const auto found = tiled.files.find(name);
        ASSERT_NE(found, tiled.files.end()) << name;
        EXPECT_TRUE(found->second == bytes)
            << name << " differs (" << sources[std::filesystem::path(name).begin()->string()] << ")";
    }
}

} // namespace
} // namespace norv
