// A batch run on routed renderers: each document drawn by the engine the router picks, and
// a crash, a hang or runaway memory in the native rasteriser failing only the file it was
// drawing, with a clear outcome, while the run goes on.
#include "model/export/routed_run_renderer.h"

#include "export/batch_exporter.h"
#include "model/export/batch_export.h"
#include "test_data.h"
#include "turned_blur_disc.h"
#include "../../export/raster_route_cases.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <thread>

namespace norv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Outcome = BatchFileStatus::Outcome;

BatchFile file(const std::string& name, std::string svg)
{
    BatchFile f;
    f.id = QStringLiteral("/in/") + QString::fromStdString(name) + QStringLiteral(".svg");
    f.url = QUrl::fromLocalFile(f.id);
    f.sourceSVG = QString::fromStdString(std::move(svg));
    return f;
}

// A plain icon; `fault` names what the test worker does with it.
std::string icon(const char* fault = nullptr)
{
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16")") +
           (fault ? std::string(" data-fault=\"") + fault + "\"" : std::string()) +
           R"(><rect width="16" height="16" fill="#ff0000"/></svg>)";
}

// The web engine's part, played by a renderer that writes which document it was given.
class RecordingWeb final : public ExportRunRenderer {
public:
    explicit RecordingWeb(std::shared_ptr<std::vector<std::string>> loads) : loads_(std::move(loads)) {}
    void load(const QString& svg, std::stop_token) override
    {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        loads_->push_back(svg.toStdString());
        current_ = svg.toStdString();
    }
    void render(const ExportJob& job, std::stop_token) override
    {
        std::ofstream(job.outputURL, std::ios::binary) << "web:" << current_;
    }
    void close() override {}

private:
    std::shared_ptr<std::vector<std::string>> loads_;
    std::string current_;
};

class RoutedRun : public ::testing::Test {
protected:
    TempDir dir;
    fs::path chosen = dir.path() / "out";
    BatchRunSettings settings{{}, false, 3};
    std::shared_ptr<std::vector<std::string>> webLoads = std::make_shared<std::vector<std::string>>();

    std::unique_ptr<RoutedRunRenderer> renderer(std::shared_ptr<RasterWorkerPool> pool)
    {
        auto loads = webLoads;
        return std::make_unique<RoutedRunRenderer>(std::move(pool), [loads]() -> std::unique_ptr<ExportRunRenderer> {
            return std::make_unique<RecordingWeb>(loads);
        });
    }

    // Files the renderers of the last run() carried whole in their workers.
    std::uint64_t carriedWhole = 0;

    BatchPresetExport::Result run(const std::vector<BatchFile>& files, std::shared_ptr<RasterWorkerPool> pool,
                                  int pages, std::stop_token stop = {}, const BatchPresetExport::Progress& progress = {})
    {
        fs::create_directories(chosen);
        std::unique_ptr<RoutedRunRenderer> first = renderer(pool);
        std::vector<std::unique_ptr<ExportRunRenderer>> more;
        for (int i = 1; i < pages; ++i)
            more.push_back(renderer(pool));
        RunRendererHosts hosts(*first, more);
        ExportPreset preset = ExportPreset::builtinWeb(); // png at 1x and 2x
        const BatchPresetExport::Result result =
            BatchPresetExport::run(files, preset, chosen, settings, hosts.first(), stop, progress, hosts.more());
        carriedWhole = first->wholeFiles();
        first->close();
        for (auto& r : more) {
            carriedWhole += static_cast<RoutedRunRenderer&>(*r).wholeFiles();
            r->close();
        }
        return result;
    }
};

// Checks each file's outcome: ok with its image, or failed with a text holding `text` and
// nothing written.
struct Expected {
    const char* name;
    const char* text; // a piece of the outcome's text, or nothing for ok
};

void expectOutcomes(const BatchPresetExport::Result& result, const std::vector<BatchFile>& files,
                    const std::vector<Expected>& expected, const fs::path& chosen)
{
    ASSERT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
    ASSERT_EQ(result.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const BatchFileStatus& entry = result.entries[i];
        EXPECT_EQ(entry.id, files[i].id) << "outcomes come in list order";
        const fs::path folder = chosen / expected[i].name;
        if (!expected[i].text) {
            EXPECT_EQ(entry.outcome, Outcome::ok) << expected[i].name << ": " << entry.errorText.value_or("").toStdString();
            EXPECT_TRUE(fs::is_regular_file(folder / (std::string(expected[i].name) + "@2x.png")));
            continue;
        }
        EXPECT_EQ(entry.outcome, Outcome::failed) << expected[i].name;
        const std::string text = entry.errorText.value_or("").toStdString();
        EXPECT_NE(text.find(expected[i].text), std::string::npos) << expected[i].name << ": " << text;
        EXPECT_NE(text.find("image renderer"), std::string::npos) << expected[i].name << ": " << text;
        // Nothing half-written: no image and no temporary of one.
        std::size_t left = 0;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder))
                left += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(left, 0u) << expected[i].name;
    }
}

// On one lane every faulty file comes right behind a whole one in the same worker, whose
// answer it may still hold back when it dies: that file stays whole and counted.
TEST_F(RoutedRun, ACrashAHangAndRunawayMemoryFailOnlyTheirFiles)
{
    for (const int lanes : {3, 1}) {
        SCOPED_TRACE(std::to_string(lanes) + " lanes");
        chosen = dir.path() / ("out-" + std::to_string(lanes));
        RasterWorkerLimits limits;
        limits.cpuSeconds = 1;
        limits.memoryBytes = std::uint64_t{160} << 20;
        auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER, limits);
        const std::vector<BatchFile> files{file("a", icon()),          file("crash", icon("crash")),
                                           file("b", icon()),          file("spin", icon("spin")),
                                           file("grow", icon("grow")), file("c", icon())};
        const BatchPresetExport::Result result = run(files, pool, lanes);
        expectOutcomes(result, files,
                       {{"a", nullptr},
                        {"crash", "crashed"},
                        {"b", nullptr},
                        {"spin", "processor time"},
                        {"grow", "memory"},
                        {"c", nullptr}},
                       chosen);
        EXPECT_EQ(result.ok, 3);
        EXPECT_EQ(result.skipped, 3);
        EXPECT_EQ(result.outputs, 6);
        EXPECT_TRUE(webLoads->empty());
    }
}

TEST_F(RoutedRun, AWorkerThatStopsAnsweringFailsOnlyItsFile)
{
    RasterWorkerLimits limits;
    // It sleeps without using the processor: only the answer bound ends it.
    limits.answerWithin = std::chrono::seconds(3);
    auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER, limits);
    const std::vector<BatchFile> files{file("a", icon()), file("sleep", icon("sleep")), file("b", icon())};
    expectOutcomes(run(files, pool, 1), files, {{"a", nullptr}, {"sleep", "no answer"}, {"b", nullptr}}, chosen);
}

// The pixels come through memory shared with the worker: a worker that cuts it short (as a
// document that took librsvg over could) must not bring the application down with it.
TEST_F(RoutedRun, AWorkerCannotCutTheSharedPixelsShort)
{
    auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER);
    const std::vector<BatchFile> files{file("a", icon()), file("shrink", icon("shrink")), file("b", icon())};
    expectOutcomes(run(files, pool, 1), files, {{"a", nullptr}, {"shrink", nullptr}, {"b", nullptr}}, chosen);
}

// The first image of a file is drawn with its load: a document that crashes the worker as
// it draws still fails as a drawing (its load went well), and the run goes on.
TEST_F(RoutedRun, ACrashWhileDrawingFailsTheDrawingNotTheLoad)
{
    auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER);
    const std::vector<BatchFile> files{file("a", icon()), file("crash", icon("crash-draw")), file("b", icon())};
    const BatchPresetExport::Result result = run(files, pool, 1);
    expectOutcomes(result, files, {{"a", nullptr}, {"crash", "crashed"}, {"b", nullptr}}, chosen);
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_FALSE(result.entries[1].errorText.value_or("").startsWith(QStringLiteral("Renderer load failed")))
        << result.entries[1].errorText.value_or("").toStdString();
}

TEST_F(RoutedRun, EachDocumentIsDrawnByTheEngineItsRouteNames)
{
    std::vector<BatchFile> files;
    std::vector<RasterEngine> engines;
    int n = 0;
    for (const test::RouteCase& c : test::routeCases()) {
        // Refused documents fail at the page as before; the rest is drawn.
        if (std::string(c.reason) == "well-formed" || std::string(c.reason) == "too large")
            continue;
        files.push_back(file("doc" + std::to_string(n++), c.svg));
        engines.push_back(c.engine);
    }
    const BatchPresetExport::Result result = run(files, RasterWorkerPool::shared(), 2);
    ASSERT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
    ASSERT_EQ(result.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(result.entries[i].outcome, Outcome::ok) << result.entries[i].errorText.value_or("").toStdString();
        const std::string name = "doc" + std::to_string(i);
        const std::string bytes = test::readFile(chosen / name / (name + "@1x.png"));
        const bool byWeb = bytes.rfind("web:", 0) == 0;
        EXPECT_EQ(byWeb, engines[i] == RasterEngine::webEngine) << files[i].sourceSVG.toStdString();
        if (!byWeb) {
            EXPECT_EQ(bytes.substr(1, 3), "PNG");
        }
    }
}

// Hides a host's file lane, so that its files go the usual way: the app draws them image by
// image through the worker and writes them itself.
class UsualWay final : public BatchRendererHost {
public:
    explicit UsualWay(BatchRendererHost& host) : host_(host) {}
    void create(const std::string& svg, std::stop_token stop) override { host_.create(svg, stop); }
    void load(const std::string& svg, std::stop_token stop) override { host_.load(svg, stop); }
    void willDraw(int width, int height) override { host_.willDraw(width, height); }
    ExportRenderer& renderer() override { return host_.renderer(); }
    void close() override { host_.close(); }

private:
    BatchRendererHost& host_;
};

// An image file as premultiplied 32-bit words.
QImage premultiplied(const fs::path& file)
{
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every file of a run, by its path below the folder, and its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).string()] = test::readFile(e.path());
    return out;
}

// Files carried whole by the worker (drawn, encoded and written there, several queued) come
// out byte for byte as the usual way writes them, with the same outcomes: real icons at two
// sizes, an image set whose manifest the application adds, and documents that fail. Either
// way a disc blurred under a turn comes out as the disc blurred unturned (the route's turned
// blurs written for librsvg, turned_blur_disc.h).
TEST_F(RoutedRun, WholeFilesInTheWorkerWriteWhatTheUsualWayWrites)
{
    std::vector<BatchFile> files;
    const auto icons = test::sharedIcons();
    ASSERT_FALSE(icons.empty()) << "no shared icons";
    for (std::size_t i = 0; i < icons.size(); i += std::max<std::size_t>(1, icons.size() / 30))
        files.push_back(file(icons[i].parent_path().filename().string() + "-" + icons[i].stem().string(),
                             test::readFile(icons[i])));
    files.push_back(file("unreadable", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\""));
    files.push_back(file("empty", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"/>"));
    files.push_back(file("disc", test::blurredDisc("")));
    for (std::size_t k = 0; k < test::kDiscTurns.size(); ++k)
        files.push_back(file("disc-" + std::to_string(k), test::blurredDisc(test::kDiscTurns[k])));
    auto pool = std::make_shared<RasterWorkerPool>();
    for (const ExportPreset& preset : {ExportPreset::builtinWeb(), ExportPreset::builtinIOSImageSet()}) {
        SCOPED_TRACE(preset.name);
        std::map<std::string, std::string> written[2];
        std::vector<BatchFileStatus> entries[2];
        for (const bool whole : {true, false}) {
            const fs::path out = dir.path() / (preset.name + (whole ? "-whole" : "-usual"));
            fs::create_directories(out);
            std::vector<std::unique_ptr<RoutedRunRenderer>> renderers;
            for (int k = 0; k < 3; ++k)
                renderers.push_back(renderer(pool));
            std::vector<std::unique_ptr<RunRendererHost>> hosts;
            std::vector<std::unique_ptr<UsualWay>> usual;
            std::vector<BatchRendererHost*> more;
            for (auto& r : renderers) {
                hosts.push_back(std::make_unique<RunRendererHost>(*r));
                usual.push_back(std::make_unique<UsualWay>(*hosts.back()));
                more.push_back(whole ? static_cast<BatchRendererHost*>(hosts.back().get()) : usual.back().get());
            }
            BatchRendererHost* first = more.front();
            more.erase(more.begin());
            const BatchPresetExport::Result result =
                BatchPresetExport::run(files, preset, out, settings, *first, {}, {}, more);
            std::uint64_t wholeFiles = 0;
            for (auto& r : renderers) {
                wholeFiles += r->wholeFiles();
                r->close();
            }
            if (whole)
                EXPECT_GE(wholeFiles, files.size() - 4) << "the worker carried them";
            else
                EXPECT_EQ(wholeFiles, 0u);
            ASSERT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
            written[whole] = filesBelow(out);
            entries[whole] = result.entries;
            if (preset.name != ExportPreset::builtinWeb().name)
                continue;
            for (const char* scale : {"@1x.png", "@2x.png"}) {
                const QImage unturned = premultiplied(out / "disc" / (std::string("disc") + scale));
                ASSERT_FALSE(unturned.isNull()) << scale;
                for (std::size_t k = 0; k < test::kDiscTurns.size(); ++k) {
                    const std::string name = "disc-" + std::to_string(k);
                    const QImage turned = premultiplied(out / name / (name + scale));
                    ASSERT_EQ(turned.size(), unturned.size()) << name << scale;
                    EXPECT_LE(test::worstChannelDifference(reinterpret_cast<const std::uint32_t*>(turned.constBits()),
                                                           reinterpret_cast<const std::uint32_t*>(unturned.constBits()),
                                                           static_cast<std::size_t>(turned.sizeInBytes() / 4)),
                              test::kDiscTolerance)
                        << test::kDiscTurns[k] << scale << (whole ? ", carried whole" : ", the usual way");
                }
            }
        }
        EXPECT_GT(written[0].size(), files.size());
        EXPECT_EQ(written[1].size(), written[0].size());
        for (const auto& [name, bytes] : written[0]) {
            const auto other = written[1].find(name);
            ASSERT_NE(other, written[1].end()) << name;
            EXPECT_TRUE(other->second == bytes) << name << " differs";
        }
        ASSERT_EQ(entries[1].size(), entries[0].size());
        for (std::size_t i = 0; i < entries[0].size(); ++i) {
            EXPECT_EQ(entries[1][i].outcome, entries[0][i].outcome) << i;
            EXPECT_EQ(entries[1][i].errorText, entries[0][i].errorText) << i;
        }
    }
}

// Files wait in the worker behind the one it draws: a stop while it is at a file ends it,
// and neither that file nor the one waiting behind it leaves anything; no later one starts.
TEST_F(RoutedRun, AStopWhileTheWorkerHoldsFilesLeavesNothingOfThem)
{
    auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER);
    const std::vector<BatchFile> files{file("a", icon()), file("b", icon()), file("sleep", icon("sleep")),
                                       file("c", icon()), file("d", icon()), file("e", icon())};
    std::stop_source stop;
    std::jthread stopper([&] {
        // Once b is written the worker is at the sleeping file, with c waiting behind it.
        for (int waited = 0; waited < 600 && !fs::exists(chosen / "b" / "b@2x.png"); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    fs::create_directories(chosen);
    std::unique_ptr<RoutedRunRenderer> only = renderer(pool);
    RunRendererHost host(*only);
    const BatchPresetExport::Result result =
        BatchPresetExport::run(files, ExportPreset::builtinWeb(), chosen, settings, host, stop.get_token());
    only->close();
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::cancelled);
    EXPECT_TRUE(fs::exists(chosen / "a" / "a@2x.png"));
    EXPECT_TRUE(fs::exists(chosen / "b" / "b@2x.png"));
    for (const char* name : {"sleep", "c", "d", "e"})
        EXPECT_FALSE(fs::exists(chosen / name)) << name;
}

// The progress a run reports: each index it gives, in the order given, from whichever
// thread gives it.
struct ProgressSeen {
    std::mutex mutex;
    std::vector<int> indices;
    BatchPresetExport::Progress callback()
    {
        return [this](int index, int) {
            std::lock_guard lock(mutex);
            indices.push_back(index);
        };
    }
};

// Everything below a folder (files, folders, hidden temporaries), by relative path.
std::set<std::string> entriesBelow(const fs::path& root)
{
    std::set<std::string> out;
    if (fs::exists(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            out.insert(fs::relative(e.path(), root).string());
    return out;
}

// A fault part-way through a file the worker carries whole, after its first image is
// written: that file alone fails, and everything of it is taken back, its folder too; the
// file waiting behind it in the worker and every later one come out (from a new worker);
// outcomes and progress arrive in list order even when other lanes finish later files
// first.
TEST_F(RoutedRun, AFaultPartWayThroughAWholeFileTakesItBackAndTheFilesBehindItComeOut)
{
    struct Case {
        const char* fault;
        const char* text;
        int pages;
    };
    for (const Case& c : {Case{"crash-second", "crashed", 1}, Case{"spin-second", "processor time", 1},
                          Case{"crash-second", "crashed", 3}, Case{"spin-second", "processor time", 3}}) {
        SCOPED_TRACE(std::string(c.fault) + " on " + std::to_string(c.pages) + " lanes");
        chosen = dir.path() / (std::string(c.fault) + "-" + std::to_string(c.pages));
        RasterWorkerLimits limits;
        limits.cpuSeconds = 1;
        auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER, limits);
        const std::vector<BatchFile> files{file("a", icon()), file("half", icon(c.fault)), file("b", icon()),
                                           file("c", icon()), file("d", icon()), file("e", icon())};
        ProgressSeen progress;
        const BatchPresetExport::Result result = run(files, pool, c.pages, {}, progress.callback());
        EXPECT_EQ(carriedWhole, files.size() - 1) << "the workers carried every file that came out whole";
        expectOutcomes(result, files,
                       {{"a", nullptr}, {"half", c.text}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}, {"e", nullptr}},
                       chosen);
        EXPECT_FALSE(fs::exists(chosen / "half")) << "its folder is taken back";
        EXPECT_EQ(result.ok, 5);
        EXPECT_EQ(result.outputs, 10);
        EXPECT_EQ(progress.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(webLoads->empty());
    }
}

// A stop while the worker is part-way through a file (its first image written, the second
// being drawn) ends the run between files: the files before it are whole, and nothing is
// left of it or of those behind it, no image, temporary or folder.
TEST_F(RoutedRun, AStopPartWayThroughAWholeFileLeavesOnlyTheWholeFilesBeforeIt)
{
    auto pool = std::make_shared<RasterWorkerPool>(NORV_FAULT_RASTER_WORKER);
    const std::vector<BatchFile> files{file("a", icon()), file("b", icon()), file("half", icon("sleep-second")),
                                       file("c", icon()), file("d", icon())};
    ProgressSeen progress;
    const auto reported = [&] {
        std::lock_guard lock(progress.mutex);
        return progress.indices.size();
    };
    std::stop_source stop;
    std::jthread stopper([&] {
        // Once an image of the file is in its folder (and b's outcome is in), the worker
        // sleeps at the next image.
        for (int waited = 0; waited < 600 && (entriesBelow(chosen / "half").empty() || reported() < 3); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    const BatchPresetExport::Result result = run(files, pool, 1, stop.get_token(), progress.callback());
    stopper.join();
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::cancelled);
    EXPECT_EQ(result.ok, 2);
    EXPECT_EQ(entriesBelow(chosen), (std::set<std::string>{"a", "a/a@1x.png", "a/a@2x.png", "b", "b/b@1x.png",
                                                           "b/b@2x.png"}));
    for (const char* name : {"a/a@1x.png", "a/a@2x.png", "b/b@1x.png", "b/b@2x.png"})
        EXPECT_FALSE(QImage(QString::fromStdString((chosen / name).string())).isNull()) << name << " is whole";
    EXPECT_EQ(progress.indices, (std::vector<int>{0, 1, 2})) << "no file after the stopped one was reported";
}

TEST(RoutedRunRenderer, WithoutItsWorkerProgramEveryDocumentGoesToTheWebEngine)
{
    TempDir dir;
    auto loads = std::make_shared<std::vector<std::string>>();
    RoutedRunRenderer renderer(std::make_shared<RasterWorkerPool>("/nonexistent/norv-raster"),
                               [loads]() -> std::unique_ptr<ExportRunRenderer> {
                                   return std::make_unique<RecordingWeb>(loads);
                               });
    renderer.load(QString::fromStdString(icon()), {});
    EXPECT_EQ(renderer.route().engine, RasterEngine::webEngine);
    ExportJob png;
    png.pixelWidth = png.pixelHeight = 16;
    png.outputURL = dir.path() / "a.png";
    renderer.render(png, {});
    EXPECT_EQ(test::readFile(png.outputURL), "web:" + icon());
    EXPECT_EQ(renderer.webJobs(), 1u);
    renderer.close();
}

TEST(RoutedRunRenderer, APDFGoesToTheWebEngineWithTheDocument)
{
    TempDir dir;
    auto loads = std::make_shared<std::vector<std::string>>();
    RoutedRunRenderer renderer(RasterWorkerPool::shared(), [loads]() -> std::unique_ptr<ExportRunRenderer> {
        return std::make_unique<RecordingWeb>(loads);
    });
    renderer.load(QString::fromStdString(icon()), {});
    EXPECT_EQ(renderer.route().engine, RasterEngine::native);
    ExportJob png, pdf;
    png.format = RasterFormat::png;
    pdf.format = RasterFormat::pdf;
    png.pixelWidth = png.pixelHeight = pdf.pixelWidth = pdf.pixelHeight = 16;
    png.outputURL = dir.path() / "a.png";
    pdf.outputURL = dir.path() / "a.pdf";
    renderer.render(png, {});
    EXPECT_TRUE(loads->empty()) << "the page is not made for a PNG";
    renderer.render(pdf, {});
    renderer.render(pdf, {});
    ASSERT_EQ(loads->size(), 1u) << "the page gets the document once";
    EXPECT_EQ(loads->front(), icon());
    EXPECT_EQ(renderer.nativeJobs(), 1u);
    EXPECT_EQ(renderer.webJobs(), 2u);
    renderer.close();
}

// librsvg clamps wide blurs: the same document is librsvg's at a small size and the page's
// at a size where its blur would be clamped, the page made only when that job comes.
TEST(RoutedRunRenderer, AJobLargeEnoughToClampABlurGoesToTheWebEngine)
{
    TempDir dir;
    auto loads = std::make_shared<std::vector<std::string>>();
    RoutedRunRenderer renderer(RasterWorkerPool::shared(), [loads]() -> std::unique_ptr<ExportRunRenderer> {
        return std::make_unique<RecordingWeb>(loads);
    });
    // A region with room for the blur: one that cuts into it sends every size to the page.
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><filter id="f" x="-2" y="-2" width="5" height="5">)~"
                            R"~(<feGaussianBlur stdDeviation="4"/></filter><rect x="8" y="8" width="8" height="8" )~"
                            R"~(fill="#c00" filter="url(#f)"/></svg>)~";
    renderer.willDraw(4096, 4096);
    renderer.load(QString::fromStdString(svg), {});
    EXPECT_EQ(renderer.route().engine, RasterEngine::native);
    ExportJob small, large;
    small.pixelWidth = small.pixelHeight = 256;
    large.pixelWidth = large.pixelHeight = 4096;
    small.outputURL = dir.path() / "small.png";
    large.outputURL = dir.path() / "large.png";
    renderer.render(small, {});
    EXPECT_EQ(test::readFile(small.outputURL).substr(1, 3), "PNG");
    EXPECT_TRUE(loads->empty()) << "the page is made only for the large job";
    renderer.render(large, {});
    EXPECT_EQ(test::readFile(large.outputURL), "web:" + svg);
    EXPECT_EQ(renderer.nativeJobs(), 1u);
    EXPECT_EQ(renderer.webJobs(), 1u);
    renderer.close();
}

// The web engine's part for a run whose order is watched: at each load it notes how many
// images librsvg has already written below the run's folder.
class WatchingWeb final : public ExportRunRenderer {
public:
    struct Seen {
        std::mutex mutex;
        fs::path folder;
        std::vector<int> imagesAtLoad;
    };
    explicit WatchingWeb(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    void load(const QString& svg, std::stop_token) override
    {
        std::lock_guard lock(seen_->mutex);
        int images = 0;
        for (const auto& e : fs::recursive_directory_iterator(seen_->folder))
            images += e.is_regular_file() && e.path().extension() == ".png" ? 1 : 0;
        seen_->imagesAtLoad.push_back(images);
        current_ = svg.toStdString();
    }
    void render(const ExportJob& job, std::stop_token) override
    {
        std::ofstream(job.outputURL, std::ios::binary) << "web:" << current_;
    }
    void close() override {}

private:
    std::shared_ptr<Seen> seen_;
    std::string current_;
};

// A document librsvg would draw unlike the canvas, which the page draws.
std::string routedDocument()
{
    for (const test::RouteCase& c : test::routeCases())
        if (c.engine == RasterEngine::webEngine && std::string(c.reason) != "well-formed" &&
            std::string(c.reason) != "too large")
            return c.svg;
    return {};
}

// A routed file late in a batch holds the run's end while its page draws. From the second
// run on (renderers of one factory remember it) it goes to the page before librsvg has
// started any other file, while outcomes and progress still come in list order. A routed
// file whose base name an earlier file shares goes first too: it writes under a name of its
// own (x_2), so neither file's images replace the other's.
TEST_F(RoutedRun, ARoutedFileOfTheLastRunGoesToThePageFirst)
{
    const std::string routed = routedDocument();
    ASSERT_FALSE(routed.empty());
    struct Case {
        const char* name;
        std::vector<std::string> natives; // librsvg's files, before the routed one
        std::string routedName;
        std::string routedBase; // the base name of its folder and images
        int imagesAtSecondLoad; // images written when the page gets the routed file
    };
    const std::vector<Case> cases{
        {"unique name", {"a", "b", "c", "d", "e", "f"}, "late", "late", 0},
        {"name shared", {"a", "one/x", "b", "c"}, "two/x", "x_2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<WatchingWeb::Seen>();
        const auto factory = routedRunRendererFactory(
            [seen]() -> std::unique_ptr<ExportRunRenderer> { return std::make_unique<WatchingWeb>(seen); });
        std::vector<BatchFile> files;
        for (const std::string& name : c.natives)
            files.push_back(file(name, icon()));
        files.push_back(file(c.routedName, routed));
        files.push_back(file("z", icon()));
        const std::string& routedBase = c.routedBase;

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("run " + std::to_string(round + 1));
            chosen = dir.path() / (std::string("out-") + c.name + "-" + std::to_string(round));
            fs::create_directories(chosen);
            seen->folder = chosen;
            ProgressSeen progress;
            std::unique_ptr<ExportRunRenderer> renderer = factory();
            RunRendererHost host(*renderer);
            const BatchPresetExport::Result result =
                BatchPresetExport::run(files, ExportPreset::builtinWeb(), chosen, settings, host, {}, progress.callback());
            renderer->close();

            ASSERT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
            ASSERT_EQ(result.entries.size(), files.size());
            std::vector<int> expected;
            for (std::size_t i = 0; i < files.size(); ++i) {
                EXPECT_EQ(result.entries[i].id, files[i].id) << "outcomes come in list order";
                EXPECT_EQ(result.entries[i].outcome, Outcome::ok) << result.entries[i].errorText.value_or("").toStdString();
                expected.push_back(static_cast<int>(i));
            }
            EXPECT_EQ(progress.indices, expected);
            EXPECT_EQ(test::readFile(chosen / routedBase / (routedBase + "@2x.png")), "web:" + routed)
                << "the routed file's images are the page's and stay";
            ASSERT_EQ(seen->imagesAtLoad.size(), static_cast<std::size_t>(round + 1)) << "one page load a run";
            // The first run meets it in list order, every file before it written.
            const int before = 2 * static_cast<int>(c.natives.size());
            EXPECT_EQ(seen->imagesAtLoad.back(), round == 0 ? before : c.imagesAtSecondLoad);
        }
    }
}

} // namespace
} // namespace norv
