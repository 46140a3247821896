// The model's batch export actions over fakes: a preset over every file of the open batch
// (report, toast, usage records, the renderer's lifetime) and the palette applied to a
// folder (output beside it, toasts, the sheet, a newer export's sheet left alone).
#include <QFile>

#include <chrono>
#include <fstream>
#include <mutex>

#include "model/export/export_environment.h"
#include "model/export/routed_run_renderer.h"
#include "feature_fixture.h"
#include "folder_answer.h"
#include "test_data.h"
#include "../../export/raster_route_cases.h"

namespace norv {
namespace {

using test::FolderAnswer;
using test::qpath;
using test::TestModel;
namespace fs = std::filesystem;

struct Counts {
    std::mutex mutex;
    int made = 0;
    int loads = 0;
    int closed = 0;
};

class WritingRenderer final : public ExportRunRenderer {
public:
    explicit WritingRenderer(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
    void load(const QString&, std::stop_token) override
    {
        std::lock_guard lock(counts_->mutex);
        ++counts_->loads;
    }
    void render(const ExportJob& job, std::stop_token) override { std::ofstream(job.outputURL) << "image"; }
    void close() override
    {
        std::lock_guard lock(counts_->mutex);
        ++counts_->closed;
    }

private:
    std::shared_ptr<Counts> counts_;
};

const char* const kIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\"   viewBox=\"0 0 8 8\">\n"
                          "  <rect fill=\"#ff0000\" width=\"8\" height=\"8\"/>\n</svg>\n";

class BatchActionsTest : public test::FeatureFixture {
protected:
    std::shared_ptr<FolderAnswer> panel = std::make_shared<FolderAnswer>();
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

    TestModel& batchModel()
    {
        TestModel& m = makeFeatureModel();
        auto environment = std::make_shared<ExportEnvironment>();
        environment->prompts = panel;
        environment->makeRenderer = [c = counts] { return std::make_unique<WritingRenderer>(c); };
        m.setExportEnvironment(environment);
        return m;
    }
    bool finished(TestModel& m) { return test::waitUntil([&] { return !m.isExportRunning(); }); }
};

TEST_F(BatchActionsTest, BatchPresetExportReportsEveryFile)
{
    defaults->set(QStringLiteral("telemetry.enabled"), true);
    TestModel& m = batchModel();
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    panel->answer = QUrl::fromLocalFile(qpath(out));

    m.runBatchPresetExport(ExportPreset::builtinWeb());
    EXPECT_TRUE(panel->asked.isEmpty()) << "no batch open: no panel";

    std::vector<BatchFile> files;
    for (const char* name : {"a.svg", "b.svg"}) {
        BatchFile f;
        f.id = qpath(dir.path() / name);
        f.url = QUrl::fromLocalFile(f.id);
        f.sourceSVG = QString::fromUtf8(kIcon);
        files.push_back(f);
    }
    m.setBatchSession(files);
    m.setBatchMode(true);
    m.runBatchPresetExport(ExportPreset::builtinWeb());
    EXPECT_EQ(panel->asked, QStringList{"Choose output folder for batch preset export|Export"});
    EXPECT_TRUE(m.showProgressSheet());
    EXPECT_EQ(m.lastUsedPreset()->id, ExportPreset::builtinWeb().id);
    ASSERT_TRUE(finished(m));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.exportProgress());
    EXPECT_EQ(m.toast(), QStringLiteral("Batch preset done · 2/2 files, 4 outputs"));
    ASSERT_EQ(m.batchExportReport().size(), 2u);
    EXPECT_EQ(m.batchExportReport()[1].fileID, files[1].id);
    EXPECT_EQ(m.batchExportReport()[1].outcome, BatchFileStatus::Outcome::ok);
    EXPECT_TRUE(fs::exists(out / "b" / "b@2x.png"));
    EXPECT_EQ(counts->loads, 2);
    EXPECT_EQ(counts->closed, 1);

    const QString logPath = *m.telemetry().logPath();
    model.reset(); // flushes the usage log
    QFile usage(logPath);
    ASSERT_TRUE(usage.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = usage.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.contains("\"format\":\"png\"") && line.contains("\"scale\":1")) << line.toStdString();
}

// A renderer that, like the real ones, cannot display text that is not well-formed XML.
class StrictRenderer final : public ExportRunRenderer {
public:
    void load(const QString& svg, std::stop_token) override
    {
        if (svg.contains(QStringLiteral("<g></svg>")))
            throw std::runtime_error("cannot display: the document is not well-formed XML");
    }
    void render(const ExportJob& job, std::stop_token) override { std::ofstream(job.outputURL) << "image"; }
    void close() override {}
};

// Every file of the folder the user opened is counted, those left out when the batch was
// opened too, and a file that does not parse is named as a folder run names it, wherever it
// stands in the list (the first file too).
TEST_F(BatchActionsTest, EveryFileOfTheFolderIsCountedUnderTheCausesAFolderRunNames)
{
    const fs::path set = dir.path() / "set", out = dir.path() / "out";
    fs::create_directories(set);
    fs::create_directories(out);
    std::ofstream(set / "a-broken.svg") << "<svg><g></svg>";
    std::ofstream(set / "b.svg") << kIcon;
    std::ofstream(set / "c-latin1.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xe9</title></svg>";
    std::ofstream(set / "d-broken.svg") << "<svg><g></svg>";
    TestModel& m = makeFeatureModel();
    auto environment = std::make_shared<ExportEnvironment>();
    environment->prompts = panel;
    environment->makeRenderer = [] { return std::make_unique<StrictRenderer>(); };
    m.setExportEnvironment(environment);
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(set)));
    settle();
    ASSERT_EQ(m.batchSession().size(), 3u);
    panel->answer = QUrl::fromLocalFile(qpath(out));
    m.runBatchPresetExport(ExportPreset::builtinWeb());
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Batch preset done \u00B7 1/4 files, 2 outputs \u00B7 2 failed: SVG parse failed "
                                        "\u00B7 1 left out: not UTF-8 text"));
    ASSERT_EQ(m.batchExportReport().size(), 3u);
    for (const std::size_t i : {0u, 2u})
        EXPECT_TRUE(m.batchExportReport()[i].errorText.value_or(QString()).startsWith(QStringLiteral("SVG parse failed: ")))
            << m.batchExportReport()[i].errorText.value_or(QString()).toStdString();
    EXPECT_TRUE(fs::exists(out / "b" / "b@2x.png"));

    // A Quick Export of the batch counts and names them alike.
    const fs::path quick = dir.path() / "quick";
    fs::create_directories(quick);
    ASSERT_TRUE(m.setQuickExportConfig(QUrl::fromLocalFile(qpath(quick)),
                                       {QUuid::fromString(QString::fromStdString(ExportPreset::builtinWeb().id.string()))}));
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export \u00B7 1/4 files, 2 outputs \u00B7 2 skipped \u00B7 2 failed: SVG parse "
                                        "failed \u00B7 1 left out: not UTF-8 text"));

    // The folder run over the same folder names them alike.
    panel->answer = QUrl::fromLocalFile(qpath(set));
    m.runBatchApplyToFolder();
    ASSERT_TRUE(finished(m));
    EXPECT_TRUE(m.toast().value_or(QString()).endsWith(
        QStringLiteral(" \u00B7 2 not written: SVG parse failed \u00B7 1 not written: not UTF-8 text")))
        << m.toast().value_or(QString()).toStdString();
}

// A batch holding a document the router sends to the web engine makes that engine's page
// once while the application runs, not once a run; a page no run has used for a while is
// closed.
TEST_F(BatchActionsTest, ARoutedDocumentCostsOnePageNotOnePerRun)
{
    TestModel& m = batchModel();
    // A run environment whose page factory counts into `c`, keeping pages for `idle`.
    const auto routedEnvironment = [&](std::shared_ptr<Counts> c, std::chrono::milliseconds idle) {
        auto environment = std::make_shared<ExportEnvironment>();
        environment->prompts = panel;
        environment->batchPages = 3;
        environment->makeRenderer = routedRunRendererFactory(
            [c]() -> std::unique_ptr<ExportRunRenderer> {
                {
                    std::lock_guard lock(c->mutex);
                    ++c->made;
                }
                return std::make_unique<WritingRenderer>(c);
            },
            RasterWorkerPool::shared(), idle);
        return environment;
    };

    std::string routed;
    for (const test::RouteCase& c : test::routeCases())
        if (c.engine == RasterEngine::webEngine && std::string(c.reason) != "well-formed" &&
            std::string(c.reason) != "too large") {
            routed = c.svg;
            break;
        }
    ASSERT_FALSE(routed.empty());
    ASSERT_EQ(chooseRasterEngine(routed).engine, RasterEngine::webEngine);
    std::vector<BatchFile> files;
    for (int i = 0; i < 9; ++i) {
        BatchFile f;
        f.id = qpath(dir.path() / ("f" + std::to_string(i) + ".svg"));
        f.url = QUrl::fromLocalFile(f.id);
        f.sourceSVG = QString::fromStdString(i == 4 ? routed : std::string(kIcon));
        files.push_back(f);
    }
    m.setBatchSession(files);
    m.setBatchMode(true);
    const auto run = [&](const std::string& name) {
        const fs::path out = dir.path() / name;
        fs::create_directories(out);
        panel->answer = QUrl::fromLocalFile(qpath(out));
        m.runBatchPresetExport(ExportPreset::builtinWeb());
        ASSERT_TRUE(finished(m));
        EXPECT_EQ(m.toast(), QStringLiteral("Batch preset done · 9/9 files, 18 outputs")) << name;
        EXPECT_EQ(test::readFile(out / "f4" / "f4@1x.png"), "image") << "drawn by the page";
    };

    // Runs one after another share the page the application keeps between them (its own idle
    // time: a short one could lapse between two runs of a loaded machine).
    m.setExportEnvironment(routedEnvironment(counts, kKeptWebIdle));
    for (int i = 0; i < 3; ++i)
        run("out" + std::to_string(i));
    {
        std::lock_guard lock(counts->mutex);
        EXPECT_EQ(counts->made, 1);
        EXPECT_EQ(counts->loads, 3);
        EXPECT_EQ(counts->closed, 0) << "kept for the next run";
    }

    // A page no run has used for its idle time is closed.
    auto idle = std::make_shared<Counts>();
    m.setExportEnvironment(routedEnvironment(idle, std::chrono::milliseconds(200)));
    run("idle");
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(idle->mutex);
        return idle->made == 1 && idle->closed == 1;
    }));
}

TEST_F(BatchActionsTest, ApplyToFolderWritesBesideTheChosenFolder)
{
    TestModel& m = batchModel();
    const fs::path icons = dir.path() / "Icons";
    fs::create_directories(icons / "sub");
    std::ofstream(icons / "one.svg") << kIcon;
    std::ofstream(icons / "sub" / "two.svg") << kIcon;
    std::ofstream(icons / "bad.svg") << "<svg><g></svg>";
    panel->answer = QUrl::fromLocalFile(qpath(icons));

    m.runBatchApplyToFolder();
    EXPECT_EQ(panel->asked, QStringList{"Choose folder of SVGs|Process"});
    EXPECT_TRUE(m.showProgressSheet());
    ASSERT_TRUE(finished(m));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.exportProgress());
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("Batch done · 2/3 → Icons-norv"))) << m.toast()->toStdString();
    EXPECT_TRUE(m.toast()->endsWith(QStringLiteral(" · 1 not written: SVG parse failed"))) << m.toast()->toStdString();
    EXPECT_TRUE(fs::exists(dir.path() / "Icons-norv" / "one.svg"));
    EXPECT_TRUE(fs::exists(dir.path() / "Icons-norv" / "two.svg"));
    EXPECT_FALSE(fs::exists(dir.path() / "Icons-norv" / "bad.svg"));
}

TEST_F(BatchActionsTest, ApplyToFolderWithNothingToDo)
{
    TestModel& m = batchModel();
    const fs::path empty = dir.path() / "Empty";
    fs::create_directories(empty);
    std::ofstream(empty / ".hidden.svg") << kIcon;
    panel->answer = QUrl::fromLocalFile(qpath(empty));
    m.runBatchApplyToFolder();
    EXPECT_EQ(m.toast(), QStringLiteral("No SVG files found in selected folder"));
    EXPECT_FALSE(m.showProgressSheet());

    panel->answer = QUrl::fromLocalFile(qpath(dir.path() / "Missing"));
    m.runBatchApplyToFolder();
    EXPECT_EQ(m.toast(), QStringLiteral("Could not read folder \"Missing\" at ") + qpath(dir.path() / "Missing"));
    EXPECT_FALSE(fs::exists(dir.path() / "Missing-norv"));
    EXPECT_FALSE(fs::exists(dir.path() / "Empty-norv"));
}

// A folder of many small files: the progress sheet is told of a few of them, not of each
// (thousands a second would each wait in the GUI thread's queue).
TEST_F(BatchActionsTest, ApplyToFolderUpdatesTheSheetAtAReadablePace)
{
    TestModel& m = batchModel();
    const fs::path icons = dir.path() / "Many";
    fs::create_directories(icons);
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(icons / ("i" + std::to_string(i) + ".svg")) << kIcon;
    panel->answer = QUrl::fromLocalFile(qpath(icons));
    int updates = 0;
    QObject::connect(&m, &AppModel::exportProgressChanged, [&] { ++updates; });

    const auto start = std::chrono::steady_clock::now();
    m.runBatchApplyToFolder();
    ASSERT_TRUE(finished(m));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(m.toast(), QStringLiteral("Batch done · 600/600 → Many-norv · -5%"));
    // The first file, one every 25 ms at most, the sheet's end; and the opening of the sheet.
    EXPECT_LE(updates, 3 + elapsed.count() / 25) << "over " << elapsed.count() << " ms";
}

} // namespace
} // namespace norv
