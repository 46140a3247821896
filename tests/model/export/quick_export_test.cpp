// Quick Export over fakes: the saved configuration, the rules that turn saved ids into
// folders and plans, the single-document and batch runs (files, toasts, report, progress,
// usage records) and their endings when cancelled or when the page fails.
#include <QFile>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "export/export_planner.h"
#include "model/export/export_environment.h"
#include "model/export/quick_export.h"
#include "model/preferences.h"
#include "feature_fixture.h"

namespace norv {
namespace {

using test::qpath;
using test::TestModel;
namespace fs = std::filesystem;

// Presets carry a Uuid while the saved configuration holds QUuid, so the id crosses over as text.
// Text that QUuid cannot read would give a null QUuid rather than an error.
QUuid qid(const ExportPreset& preset)
{
    return QUuid::fromString(QString::fromStdString(preset.id.string()));
}

ExportPreset customPreset(const std::string& name, std::vector<RasterFormat> formats)
{
    // Starting from the built-in Web preset keeps its scales, 1x and 2x, so a custom preset plans
    // two images for each format it lists.
    ExportPreset preset = ExportPreset::builtinWeb();
    // A fresh id is needed because saved configurations find presets by id. With the copied one, a
    // custom preset could not be told from the built-in Web preset.
    preset.id = Uuid::random();
    preset.name = name;
    preset.isBuiltin = false;
    preset.formats = std::move(formats);
    return preset;
}

// Writes a small file for every job; fails to load texts holding the colour #123456 and
// to render jobs whose output path holds failOn; renders only while it has permits.
struct RenderScript {
    // Guards every field below, since renderers work away from the test's own thread. Tests set
    // failOn and permits without it, which holds only because they do so before the run starts.
    std::mutex mutex;
    // The wait in render takes a stop token, and only condition_variable_any offers that form.
    std::condition_variable_any changed;
    // An empty string would be found in every path and fail every render. The default is a control
    // character, which the paths built in these tests do not hold.
    std::string failOn = "\x01";
    // Large enough that a test which leaves it alone never waits, with room left in an int for
    // what allow() adds.
    int permits = 1 << 30;
    int rendered = 0; // renders started
    int loads = 0;
    int closed = 0;
    QStringList loaded;

    // Adds permits under the lock and wakes every waiter after releasing it. All are woken because
    // a replaced run and its successor share one script and may both be waiting.
    void allow(int more)
    {
        {
            std::lock_guard lock(mutex);
            permits += more;
        }
        changed.notify_all();
    }
    // Counts renders that have been entered, including one still waiting for a permit. Tests wait
    // on this number to know that a page is blocked inside render before they cancel or restart.
    int started()
    {
        std::lock_guard lock(mutex);
        return rendered;
    }
};

// Every page made in a test shares one script, so loads, rendered and closed are totals over all
// pages and all runs of that test, not values of one page.
class ScriptedRenderer final : public ExportRunRenderer {
public:
    explicit ScriptedRenderer(std::shared_ptr<RenderScript> script) : script_(std::move(script)) {}
    void load(const QString& svg, std::stop_token) override
    {
        std::lock_guard lock(script_->mutex);
        // Counted before the text is examined, so a refused document is a load too: five files
        // with one unloadable among them still give five loads.
        ++script_->loads;
        script_->loaded << svg;
        // A plain runtime_error, not an ExportError. Its text comes out in reports and toasts
        // behind "Renderer load failed: ".
        if (svg.contains(QStringLiteral("#123456")))
            throw std::runtime_error("page refused the text");
    }
    void render(const ExportJob& job, std::stop_token stop) override
    {
        std::unique_lock lock(script_->mutex);
        // Counted before the wait, otherwise started() could never show that a render is held up
        // for want of a permit.
        ++script_->rendered;
        // The wait releases the mutex, so other pages, allow() and started() can go on meanwhile.
        // It also returns when a stop is requested; without the token a cancelled run with no
        // permits would stay here for good.
        script_->changed.wait(lock, stop, [&] { return script_->permits > 0; });
        // Checked even when a permit is there, so a stop wins over a permit. The cancelled render
        // neither writes a file nor uses a permit up.
        if (stop.stop_requested())
            throw ExportError::cancelled();
        // A render that fails below has spent its permit as well, so permits count attempts and
        // not written files.
        --script_->permits;
        // The search covers the whole output path, so one piece of text can pick a preset's folder
        // ("/name/"), one file under one preset ("/name/b/"), or one file under every preset
        // ("/c/c").
        if (job.outputURL.string().find(script_->failOn) != std::string::npos)
            throw ExportError::writeFailed(job.outputURL, "disk full");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before render returns.
        std::ofstream(job.outputURL) << "image";
    }
    void close() override
    {
        std::lock_guard lock(script_->mutex);
        ++script_->closed;
    }

private:
    std::shared_ptr<RenderScript> script_;
};

const char* const kIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                          "<rect fill=\"#ff0000\" width=\"8\" height=\"8\"/></svg>";
// The scripted pages refuse to load this one.
const char* const kUnloadable = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                                "<rect fill=\"#123456\" width=\"8\" height=\"8\"/></svg>";

// ---- Pure rules ----------------------------------------------------------------------------

TEST(QuickExportRules, PresetFolderNames)
{
    // Outer whitespace is dropped first, then slashes and colons become hyphens: "  a/b:c \n" is
    // trimmed to "a/b:c" and gives "a-b-c". Inner spaces stay. A name with nothing left, or left
    // as one or two dots, becomes "preset", while three dots are an ordinary folder name.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Web", "Web"},
        {"  a/b:c \n", "a-b-c"},
        {"iOS: App/Icon", "iOS- App-Icon"},
        {" \t\n ", "preset"},
        {"", "preset"},
        {"..", "preset"}, // would leave the Quick Export folder
        {" . ", "preset"},
        {"...", "..."},
    };
    // The expectations do not stop the loop, so one run shows every row that fails, with its name
    // in quotes to make whitespace visible.
    for (const auto& c : cases)
        EXPECT_EQ(QuickExport::presetFolderName(c.name), c.folder) << '"' << c.name << '"';
}

TEST(QuickExportRules, DestinationsByManifest)
{
    const fs::path p = "/q/P";
    // Only the two iOS kinds add an asset folder of their own. A batch puts a folder per file in
    // between: the app icon set has the same name for every document, so without "B" two files of
    // a batch would share one AppIcon.appiconset.
    const struct {
        ManifestKind kind;
        fs::path document;
        fs::path batch;
    } cases[] = {
        {ManifestKind::none, p, p / "B"},
        {ManifestKind::webFavicon, p, p / "B"},
        {ManifestKind::androidAdaptive, p, p / "B"},
        {ManifestKind::iOSImageSet, p / "B.imageset", p / "B" / "B.imageset"},
        {ManifestKind::iOSAppIcon, p / "AppIcon.appiconset", p / "B" / "AppIcon.appiconset"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuickExport::documentDestination(p, "B", c.kind), c.document);
        EXPECT_EQ(QuickExport::batchDestination(p, "B", c.kind), c.batch);
    }
}

TEST(QuickExportRules, ResolvedPresetsFollowTheSavedOrder)
{
    const ExportPreset& a = ExportPreset::builtinWeb();
    const ExportPreset& b = ExportPreset::builtinIOS();
    const ExportPreset& c = ExportPreset::builtinAndroid();
    const ExportPreset deleted = customPreset("Gone", {RasterFormat::png});
    const std::vector<ExportPreset> available{a, b, c};
    // Compares by name, which gives readable failures; the names of the presets used here differ,
    // so order and repeats remain visible.
    auto names = [](const std::vector<ExportPreset>& presets) {
        std::vector<std::string> out;
        for (const ExportPreset& p : presets)
            out.push_back(p.name);
        return out;
    };
    EXPECT_EQ(names(QuickExport::resolvePresets({qid(b), qid(a)}, available)), (std::vector{b.name, a.name}));
    // An id with no preset behind it is passed over, and the ids around it keep their saved order.
    EXPECT_EQ(names(QuickExport::resolvePresets({qid(c), qid(deleted), qid(a)}, available)),
              (std::vector{c.name, a.name}));
    // Repeats are kept, so a caller who wants each preset once has to see to that before the ids
    // are saved.
    EXPECT_EQ(names(QuickExport::resolvePresets({qid(a), qid(a)}, available)), (std::vector{a.name, a.name}));
    EXPECT_TRUE(QuickExport::resolvePresets({qid(deleted)}, available).empty());
}

TEST(QuickExportRules, UsablePresetsLoseWebp)
{
    const ExportPreset mixed = customPreset("Mixed", {RasterFormat::webp, RasterFormat::png, RasterFormat::webp,
                                                      RasterFormat::jpg});
    const ExportPreset webpOnly = customPreset("WebP", {RasterFormat::webp});
    const ExportPreset none = customPreset("None", {});
    // Every webp entry is removed, repeated ones too, and a preset left with no format is dropped.
    // Of the four given, webpOnly becomes empty and none already was, so the two copies of mixed
    // remain, each with png and jpg in their old order.
    const std::vector<ExportPreset> usable = QuickExport::usablePresets({webpOnly, mixed, none, mixed});
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0].formats, (std::vector{RasterFormat::png, RasterFormat::jpg}));
    EXPECT_EQ(usable[0].name, "Mixed");
}

TEST(QuickExportRules, PickedIdsAreSavedInPresetListOrder)
{
    const std::vector<ExportPreset>& builtins = ExportPreset::builtins();
    const QUuid web = qid(ExportPreset::builtinWeb());
    const QUuid ios = qid(ExportPreset::builtinIOS());
    const QUuid stale = qid(customPreset("Gone", {RasterFormat::png}));
    // Here the preset list decides the order, not the order of picking: ios then web is saved as
    // web then ios. resolvePresets later follows the saved order, so this is where the order of a
    // run is settled.
    EXPECT_EQ(QuickExport::orderedPickedIDs(builtins, {ios, web}), (QList<QUuid>{web, ios}));
    EXPECT_EQ(QuickExport::orderedPickedIDs(builtins, {stale, ios}), QList<QUuid>{ios});
    EXPECT_TRUE(QuickExport::orderedPickedIDs(builtins, {stale}).isEmpty());
}

TEST(QuickExportRules, PresetsWithoutJobsGiveNoEntry)
{
    ExportPreset noScales = customPreset("Nothing", {RasterFormat::png});
    // A format without a scale plans no job, and such a preset must not leave an entry behind, as
    // it would have a destination but nothing to write.
    noScales.scales.clear();
    const std::vector<QuickExport::Entry> entries = QuickExport::planDocument(
        "/q", "doc", ExportSize{16, 16}, {noScales, ExportPreset::builtinIOSImageSet()});
    ASSERT_EQ(entries.size(), 1u);
    // The path is built from the root, the preset's folder and the image set named after the
    // document. The plan must carry the same destination as the entry.
    EXPECT_EQ(entries[0].dest, fs::path("/q") / ExportPreset::builtinIOSImageSet().name / "doc.imageset");
    EXPECT_EQ(entries[0].plan.destination, entries[0].dest);
}

TEST(QuickExportRules, Toasts)
{
    QuickExport::DocumentResult single;
    single.total = 12;
    EXPECT_EQ(QuickExport::documentToast(single, "Icons"), QStringLiteral("Quick Export · 12 files to Icons"));
    single.replaced = 3;
    EXPECT_EQ(QuickExport::documentToast(single, "Icons"),
              QStringLiteral("Quick Export · 12 files to Icons · 3 replaced"));
    // The counts set above, 12 files and 3 replaced, are still in the result. The expected text
    // shows that an ending other than success leaves them out.
    single.ending = QuickExport::DocumentResult::Ending::cancelled;
    EXPECT_EQ(QuickExport::documentToast(single, "Icons"), QStringLiteral("Quick Export cancelled"));
    single.ending = QuickExport::DocumentResult::Ending::failed;
    single.error = QStringLiteral("Permission denied: /x");
    EXPECT_EQ(QuickExport::documentToast(single, "Icons"), QStringLiteral("Quick Export failed: Permission denied: /x"));

    QuickExport::BatchResult batch;
    batch.fileCount = 3;
    batch.filesDone = 3;
    batch.outputs = 12;
    EXPECT_EQ(QuickExport::batchToast(batch), QStringLiteral("Quick Export · 3/3 files, 12 outputs"));
    batch.replaced = 2;
    // The optional parts keep a fixed order, replaced before skipped, and a part whose count is
    // zero is left out, as the toast before this one shows.
    batch.skipped = 1;
    EXPECT_EQ(QuickExport::batchToast(batch), QStringLiteral("Quick Export · 3/3 files, 12 outputs · 2 replaced · 1 skipped"));
    batch.ending = QuickExport::BatchResult::Ending::cancelled;
    batch.filesDone = 1;
    EXPECT_EQ(QuickExport::batchToast(batch), QStringLiteral("Quick Export cancelled · 1/3 files"));
    // This ending ignores filesDone and fileCount altogether, unlike a cancelled batch, which
    // still tells how far it came.
    batch.ending = QuickExport::BatchResult::Ending::rendererFailed;
    EXPECT_EQ(QuickExport::batchToast(batch), QStringLiteral("Quick Export failed: renderer init"));
    // The trailing slash matters because the saved folder is read back with one; taking the text
    // after the last slash would give an empty name.
    EXPECT_EQ(QuickExport::folderDisplayName("/a/Icons/"), QStringLiteral("Icons"));
}

// ---- The model's actions --------------------------------------------------------------------

class QuickExportTest : public test::FeatureFixture {
protected:
    // Held by shared pointer, and each renderer keeps its own reference, so a page that closes
    // late still finds its script.
    std::shared_ptr<RenderScript> script = std::make_shared<RenderScript>();
    QList<QUrl> revealed;
    // Set by quickModel() but not created there. A test that needs it on disk calls configure() or
    // makes it itself.
    fs::path folder;

    TestModel& quickModel()
    {
        TestModel& m = makeFeatureModel();
        auto environment = std::make_shared<ExportEnvironment>();
        // Captures the script's pointer and not the fixture, so making a page does not depend on
        // the fixture's members.
        environment->makeRenderer = [s = script] { return std::make_unique<ScriptedRenderer>(s); };
        environment->revealInFileManager = [this](const QUrl& url) { revealed << url; };
        m.setExportEnvironment(environment);
        folder = dir.path() / "Icons";
        return m;
    }
    TestModel& documentModel()
    {
        TestModel& m = quickModel();
        m.ingest(QString::fromUtf8(kIcon), QStringLiteral("doc.svg"));
        settle();
        // The base name of the outputs, "doc", comes from this URL and not from the name given to
        // ingest. Without it the exports are called "norv-export", as
        // DocumentWithoutFileOrSizeUsesTheFallbacks shows.
        m.setSourceURL(QUrl::fromLocalFile(qpath(dir.path() / "doc.svg")));
        return m;
    }
    // Saves only ids, never the presets themselves: a custom preset must also go through
    // savePreset, or the run will not find it. That absence is what the "presets deleted" case
    // relies on.
    void configure(TestModel& m, const std::vector<ExportPreset>& presets)
    {
        // The folder has to exist first, because setQuickExportConfig refuses one that is missing.
        fs::create_directories(folder);
        QList<QUuid> ids;
        for (const ExportPreset& p : presets)
            ids << qid(p);
        // In a helper a failed ASSERT leaves only the helper. The calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(m.setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)), ids));
    }
    // The SVG text travels inside the BatchFile, so nothing is written to the batch folder. The
    // path serves as both id and URL, and its stem names the outputs.
    std::vector<BatchFile> batchOf(const std::vector<std::pair<const char*, QString>>& named)
    {
        std::vector<BatchFile> files;
        for (const auto& [name, text] : named) {
            BatchFile f;
            f.id = qpath(dir.path() / "batch" / name);
            f.url = QUrl::fromLocalFile(f.id);
            f.sourceSVG = text;
            files.push_back(f);
        }
        return files;
    }
    bool finished(TestModel& m) { return test::waitUntil([&] { return !m.isExportRunning(); }); }
    // Opens the files as the batch and keeps every completed count the sheet is given.
    void openBatch(TestModel& m, const std::vector<BatchFile>& files)
    {
        m.setBatchSession(files);
        m.setBatchMode(true);
        QObject::connect(&m, &AppModel::exportProgressChanged, [this, &m] {
            // The signal can arrive when there is no progress to read, and such a call is passed
            // over, so the list holds completed counts only.
            if (m.exportProgress())
                progress.push_back(m.exportProgress()->completed);
        });
    }
    std::vector<std::int64_t> progress;
    // Destroys the model to get its log written, so any reference to it dangles afterwards: call
    // this last in a test. A log that cannot be opened gives no lines.
    std::vector<QByteArray> usageLines(TestModel&)
    {
        // The path must be taken before the reset, as the model that knows it is gone afterwards.
        const QString logPath = *model->telemetry().logPath();
        model.reset(); // flushes the usage log
        QFile usage(logPath);
        if (!usage.open(QIODevice::ReadOnly))
            return {};
        // Trimming removes the final newline, which would otherwise count as one more, empty
        // record.
        const QList<QByteArray> lines = usage.readAll().trimmed().split('\n');
        return {lines.begin(), lines.end()};
    }
};

TEST_F(QuickExportTest, ConfigurationIsStoredOnlyForAWritableFolder)
{
    TestModel& m = quickModel();
    QuickExportPrefs& prefs = m.quickExportPrefs();
    int changes = 0;
    QObject::connect(&m, &AppModel::quickExportConfigChanged, [&] { ++changes; });
    fs::create_directories(folder);
    const QList<QUuid> ids{qid(ExportPreset::builtinIOS()), qid(ExportPreset::builtinWeb())};
    EXPECT_TRUE(m.setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)), ids));
    EXPECT_TRUE(prefs.isConfigured());
    // The ids come back in the order given, iOS before Web. Putting them into preset list order is
    // the work of orderedPickedIDs and not of the setter.
    EXPECT_EQ(prefs.loadPresetIDs(), ids);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(m.toast());
    // A later run reads the same configuration from the preferences file.
    const std::unique_ptr<UserDefaults> later = reopenDefaults();
    QuickExportPrefs reread(*later);
    // The folder is stored with a trailing slash, although it was given without one.
    EXPECT_EQ(reread.loadFolder()->toLocalFile(), qpath(folder) + u'/');

    std::ofstream(dir.path() / "file.txt") << "x";
    // One path does not exist and the other is a regular file. Both are refused, and the earlier
    // folder and ids must survive each refusal untouched.
    for (const fs::path& bad : {dir.path() / "missing", dir.path() / "file.txt"}) {
        // Cleared in each round, so the toast checked below belongs to this attempt.
        m.setToast(std::nullopt);
        EXPECT_FALSE(m.setQuickExportConfig(QUrl::fromLocalFile(qpath(bad)), {qid(ExportPreset::builtinAndroid())}));
        EXPECT_EQ(m.toast(), QStringLiteral("Quick Export folder not writable — pick another"));
        EXPECT_EQ(prefs.loadFolder()->toLocalFile(), qpath(folder) + u'/');
        EXPECT_EQ(prefs.loadPresetIDs(), ids);
    }
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(m.setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)), {}));
    EXPECT_FALSE(prefs.isConfigured()) << "an empty id list is stored and counts as not set up";
    EXPECT_TRUE(prefs.loadFolder());

    m.clearQuickExportConfig();
    EXPECT_FALSE(prefs.loadFolder());
    EXPECT_TRUE(prefs.loadPresetIDs().isEmpty());
    // One change for the first configuration, one for the empty id list and one for clearing. The
    // two refused attempts add none.
    EXPECT_EQ(changes, 3);
}

TEST_F(QuickExportTest, PreparationStopsWithOneToastAndNoTask)
{
    TestModel& m = quickModel();
    const ExportPreset webpOnly = customPreset("Only WebP", {RasterFormat::webp});
    m.savePreset(webpOnly);
    // Saved presets are added at the end of the list, which is why the last one is looked at.
    ASSERT_EQ(m.availablePresets().back().id, webpOnly.id);
    ExportPreset deleted = customPreset("Deleted", {RasterFormat::png});
    m.savePreset(deleted);
    // The preset is gone from the list, but its id can still be stored, which leaves a
    // configuration that names nothing.
    m.deletePreset(deleted.id);

    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString toast;
    };
    // The cases share one model and build on each other, so their order matters. "empty batch"
    // uses the Web configuration left by "no document", and "batch without folder" runs in the
    // batch mode that "empty batch" switched on.
    const Case cases[] = {
        {"nothing saved", [] {}, QuickExport::kNotConfiguredToast},
        {"presets deleted", [&] { configure(m, {deleted}); }, QuickExport::kNoUsablePresetsToast},
        {"only webp", [&] { configure(m, {webpOnly}); }, QuickExport::kNoUsablePresetsToast},
        {"no document", [&] { configure(m, {ExportPreset::builtinWeb()}); }, QStringLiteral("Open an SVG first")},
        {"empty batch",
         [&] {
             m.setBatchMode(true);
             m.setBatchSession({});
         },
         QStringLiteral("No files in batch")},
        {"batch without folder", [&] { m.clearQuickExportConfig(); }, QuickExport::kNotConfiguredToast},
    };
    for (const Case& c : cases) {
        c.setUp();
        m.setToast(std::nullopt);
        m.runQuickExport();
        EXPECT_EQ(m.toast(), c.toast) << c.what;
        EXPECT_FALSE(m.showProgressSheet()) << c.what;
        EXPECT_FALSE(m.exportProgress()) << c.what;
        EXPECT_FALSE(m.isExportRunning()) << c.what;
    }
    // No page was given a document in any of the cases, so each of them stopped before rendering.
    EXPECT_EQ(script->loads, 0);
    EXPECT_FALSE(fs::exists(folder / "Only WebP"));
}

TEST_F(QuickExportTest, DocumentGoesIntoOneFolderPerPreset)
{
    // Set before the model is made, so that the model already finds the setting when it starts.
    defaults->set(QStringLiteral("telemetry.enabled"), true);
    TestModel& m = documentModel();
    ExportPreset renamed = ExportPreset::builtinWeb();
    renamed.id = Uuid::random();
    renamed.isBuiltin = false;
    renamed.name = " web/retina:2x ";
    renamed.formats = {RasterFormat::webp, RasterFormat::png};
    m.savePreset(renamed);
    configure(m, {renamed, ExportPreset::builtinIOSImageSet()});

    m.runQuickExport();
    // The sheet and the first progress are in place when runQuickExport returns, before the wait
    // below lets the run finish.
    EXPECT_TRUE(m.showProgressSheet());
    ASSERT_TRUE(m.exportProgress());
    EXPECT_EQ(m.exportProgress()->completed, 0);
    const std::int64_t total = m.exportProgress()->total;
    // The manifest is not part of this total: the image set also gets a Contents.json, yet the
    // toasts speak of 5 files and of 5 replaced.
    EXPECT_EQ(total, 2 + 3) << "web: png at 1x and 2x (webp dropped); image set: three scales";
    ASSERT_TRUE(finished(m));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.exportProgress());
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 5 files to Icons"));
    // The name " web/retina:2x " is trimmed, then its slash and colon become hyphens, which gives
    // "web-retina-2x".
    EXPECT_TRUE(fs::exists(folder / "web-retina-2x" / "doc@1x.png"));
    EXPECT_TRUE(fs::exists(folder / "web-retina-2x" / "doc@2x.png"));
    EXPECT_FALSE(fs::exists(folder / "web-retina-2x" / "doc@1x.webp"));
    const fs::path imageSet = folder / ExportPreset::builtinIOSImageSet().name / "doc.imageset";
    EXPECT_TRUE(fs::exists(imageSet / "Contents.json")) << "the manifest is written";
    EXPECT_EQ(script->loads, 1) << "one page for every preset";
    EXPECT_EQ(script->closed, 1);
    ASSERT_EQ(script->loaded.size(), 1);
    EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(qpath(folder))});

    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 5 files to Icons · 5 replaced"));

    const std::vector<QByteArray> lines = usageLines(m);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(lines[5].contains("\"format\":\"quick-bundle\"") && lines[5].contains("\"scale\":2")) << lines[5].toStdString();
    EXPECT_TRUE(lines[0].contains("\"format\":\"png\"")) << lines[0].toStdString();
}

TEST_F(QuickExportTest, DocumentWithoutFileOrSizeUsesTheFallbacks)
{
    TestModel& m = quickModel();
    // The document has no width, height or viewBox and no source URL is set, so both the size and
    // the base name have to come from the fallbacks.
    m.ingest(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\" height=\"1\"/></svg>"),
             QStringLiteral("Pasted"));
    settle();
    configure(m, {ExportPreset::builtinWeb()});
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / "norv-export@2x.png")) << m.toast()->toStdString();
}

TEST_F(QuickExportTest, FailureKeepsEarlierPresetsAndSaysWhy)
{
    TestModel& m = documentModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    // The slashes on both sides make this match the folder itself and not a longer name holding
    // the same letters. Web comes first in the configuration, so its files are written before the
    // failure.
    script->failOn = "/" + ExportPreset::builtinIOS().name + "/";
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("Quick Export failed: "))) << m.toast()->toStdString();
    EXPECT_TRUE(m.toast()->contains(QStringLiteral("disk full"))) << m.toast()->toStdString();
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / "doc@2x.png"));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_TRUE(revealed.isEmpty());

    // A saved folder that can no longer be made (a file took its place) fails the same way.
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("Quick Export failed: "))) << m.toast()->toStdString();
    EXPECT_FALSE(m.showProgressSheet());
}

TEST_F(QuickExportTest, RemovedFolderIsMadeAgain)
{
    TestModel& m = documentModel();
    configure(m, {ExportPreset::builtinWeb()});
    // Must follow configure(), which needs the folder to exist. The run has to recreate it, and
    // with no old files there the toast names no replacements.
    fs::remove_all(folder);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 2 files to Icons"));
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / "doc@1x.png"));
}

TEST_F(QuickExportTest, CancelDuringTheSecondPresetKeepsTheFirst)
{
    TestModel& m = documentModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    script->permits = 2; // the first preset's two files, then the second preset waits
    m.runQuickExport();
    // Two renders have used the permits and the third is waiting, so the cancel is certain to
    // arrive inside the second preset.
    ASSERT_TRUE(test::waitUntil([&] { return script->started() == 3; }));
    m.cancelExport();
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export cancelled"));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / "doc@2x.png"));
    // is_empty throws for a path that does not exist, so this also shows that the second preset's
    // folder had been made before the cancel.
    EXPECT_TRUE(fs::is_empty(folder / ExportPreset::builtinIOS().name));
    EXPECT_EQ(script->closed, 1);
}

TEST_F(QuickExportTest, BatchGoesPresetThenFile)
{
    defaults->set(QStringLiteral("telemetry.enabled"), true);
    TestModel& m = quickModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOSAppIcon()});
    const std::vector<BatchFile> files =
        batchOf({{"a.svg", QString::fromUtf8(kIcon)}, {"b.svg", QString::fromUtf8(kIcon)}, {"c.svg", QString::fromUtf8(kIcon)}});
    openBatch(m, files);

    m.runQuickExport();
    EXPECT_TRUE(m.showProgressSheet());
    ASSERT_TRUE(m.exportProgress());
    // A batch counts pairs of preset and file, 2 x 3, and not images, unlike the total of a single
    // document.
    EXPECT_EQ(m.exportProgress()->total, 6);
    EXPECT_FALSE(m.exportProgress()->currentJob);
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(progress.back(), 6);
    // Asked of the planner, so the expected toast follows the built-in preset if its sizes change.
    // The size is the icon's viewBox, and "/x" is only a name for the plan.
    const std::int64_t appIconJobs = ExportPlanner::plan("a", {8, 8}, ExportPreset::builtinIOSAppIcon(), "/x").jobs.size();
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 3/3 files, %1 outputs").arg(3 * (2 + appIconJobs)));
    ASSERT_EQ(m.batchExportReport().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.batchExportReport()[i].fileID, files[i].id);
        EXPECT_EQ(m.batchExportReport()[i].id, files[i].id);
        EXPECT_EQ(m.batchExportReport()[i].outcome, BatchFileStatus::Outcome::ok);
        EXPECT_FALSE(m.batchExportReport()[i].errorText);
    }
    for (const char* b : {"a", "b", "c"}) {
        EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / b / (std::string(b) + "@2x.png"))) << b;
        EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinIOSAppIcon().name / b / "AppIcon.appiconset" /
                               "Contents.json"))
            << b;
    }
    // The output folders nest preset, then file, but a document is loaded once for both presets:
    // three loads and not six.
    EXPECT_EQ(script->loads, 3);
    EXPECT_EQ(script->closed, 1);
    EXPECT_EQ(revealed.size(), 1);

    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_TRUE(m.toast()->endsWith(QStringLiteral(" · %1 replaced").arg(3 * (2 + appIconJobs))))
        << m.toast()->toStdString();

    const std::vector<QByteArray> lines = usageLines(m);
    ASSERT_EQ(lines.size(), 2u) << "one record per run, none per output";
    EXPECT_TRUE(lines[0].contains("\"format\":\"quick-bundle\"") && lines[0].contains("\"scale\":2"));
}

TEST_F(QuickExportTest, BatchTalliesFailuresPerFile)
{
    TestModel& m = quickModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    const std::vector<BatchFile> files = batchOf({{"a.svg", QString::fromUtf8(kIcon)},
                                                  {"b.svg", QString::fromUtf8(kUnloadable)},
                                                  {"c.svg", QString::fromUtf8(kIcon)},
                                                  {"d.svg", QString::fromUtf8(kIcon)}});
    // b cannot be loaded; every file of c fails to be written.
    script->failOn = "/c/c";
    m.setBatchSession(files);
    m.setBatchMode(true);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    const std::vector<BatchFileStatus>& report = m.batchExportReport();
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0].outcome, BatchFileStatus::Outcome::ok);
    EXPECT_EQ(report[1].outcome, BatchFileStatus::Outcome::failed);
    ASSERT_TRUE(report[1].errorText);
    EXPECT_TRUE(report[1].errorText->startsWith(QStringLiteral("Renderer load failed: "))) << report[1].errorText->toStdString();
    EXPECT_EQ(report[2].outcome, BatchFileStatus::Outcome::failed);
    EXPECT_TRUE(report[2].errorText->contains(QStringLiteral("disk full")));
    EXPECT_EQ(report[3].outcome, BatchFileStatus::Outcome::ok);
    // c's two presets had each begun to write: what they made is gone again.
    EXPECT_FALSE(fs::exists(folder / ExportPreset::builtinWeb().name / "c"));
    // The count 3/4 leaves out b, which never loaded, but includes c, whose writes failed. The 4
    // skipped are pairs, b and c under two presets each. Failures are counted by file and reason,
    // and the 2 removed exports are c's, one under each preset.
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 3/4 files, %1 outputs · 4 skipped · 1 failed: Renderer load failed: "
                                        "page refused the text · 1 failed: disk full · 2 incomplete exports removed")
                             .arg(2 * (2 + ExportPlanner::plan("a", {8, 8}, ExportPreset::builtinIOS(), "/x").jobs.size())));
}

TEST_F(QuickExportTest, BatchWithOnePresetFailingForAFileIsStillOk)
{
    TestModel& m = quickModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    script->failOn = "/" + ExportPreset::builtinIOS().name + "/b/";
    m.setBatchSession(batchOf({{"a.svg", QString::fromUtf8(kIcon)}, {"b.svg", QString::fromUtf8(kIcon)}}));
    m.setBatchMode(true);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    ASSERT_EQ(m.batchExportReport().size(), 2u);
    // One preset that works is enough for a file to be ok. The lost one is told in the error text,
    // so an ok outcome does not mean that this text is empty.
    EXPECT_EQ(m.batchExportReport()[1].outcome, BatchFileStatus::Outcome::ok);
    EXPECT_EQ(m.batchExportReport()[1].errorText, QStringLiteral("1 preset(s) failed"));
    EXPECT_TRUE(m.toast()->endsWith(QStringLiteral(" · 1 skipped · 1 incomplete export removed")))
        << m.toast()->toStdString();
}

TEST_F(QuickExportTest, BatchCancelledDuringTheFirstFile)
{
    TestModel& m = quickModel();
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    m.setBatchSession(batchOf({{"a.svg", QString::fromUtf8(kIcon)},
                               {"b.svg", QString::fromUtf8(kIcon)},
                               {"c.svg", QString::fromUtf8(kIcon)}}));
    m.setBatchMode(true);
    // Leaves a report from an earlier run, which must not be taken for the result of the cancelled
    // one.
    m.setBatchExportReport({BatchFileStatus(QStringLiteral("old"), BatchFileStatus::Outcome::ok)});
    script->permits = 0;
    m.runQuickExport();
    EXPECT_TRUE(m.batchExportReport().empty()) << "emptied at the start";
    ASSERT_TRUE(test::waitUntil([&] { return script->started() == 1; }));
    m.cancelExport();
    ASSERT_TRUE(finished(m));
    // The file being worked on counts as reached, although none of its images was finished.
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export cancelled · 1/3 files"));
    EXPECT_TRUE(m.batchExportReport().empty());
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.exportProgress());
    EXPECT_FALSE(fs::exists(folder / ExportPreset::builtinIOS().name / "a")) << "the first file's other presets are not tried";
    EXPECT_FALSE(fs::exists(folder / ExportPreset::builtinWeb().name / "b"));
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(QuickExportTest, BatchOnSeveralPagesReportsInListOrderAndClosesEveryPage)
{
    TestModel& m = quickModel();
    ExportEnvironment& environment = m.exportEnvironment();
    // The environment is shared with the model, so the number must be set before the run starts.
    environment.batchPages = 3;
    configure(m, {ExportPreset::builtinWeb(), ExportPreset::builtinIOS()});
    const std::vector<BatchFile> files = batchOf({{"a.svg", QString::fromUtf8(kIcon)},
                                                  {"b.svg", QString::fromUtf8(kUnloadable)},
                                                  {"c.svg", QString::fromUtf8(kIcon)},
                                                  {"d.svg", QString::fromUtf8(kIcon)},
                                                  {"e.svg", QString::fromUtf8(kIcon)}});
    script->failOn = "/c/c";
    openBatch(m, files);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    // Five files under two presets make 10 pairs. After a's pairs the count goes from 2 to 4,
    // because b cannot be loaded and both its pairs fall away in one step. The steps keep list
    // order although three pages work at once.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    const std::vector<BatchFileStatus>& report = m.batchExportReport();
    ASSERT_EQ(report.size(), 5u);
    const std::vector<BatchFileStatus::Outcome> outcomes{BatchFileStatus::Outcome::ok, BatchFileStatus::Outcome::failed,
                                                         BatchFileStatus::Outcome::failed, BatchFileStatus::Outcome::ok,
                                                         BatchFileStatus::Outcome::ok};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(report[i].id, files[i].id);
        EXPECT_EQ(report[i].outcome, outcomes[i]) << i;
    }
    EXPECT_TRUE(report[1].errorText->startsWith(QStringLiteral("Renderer load failed: ")));
    EXPECT_TRUE(report[2].errorText->contains(QStringLiteral("disk full")));
    const std::int64_t iosJobs = ExportPlanner::plan("a", {8, 8}, ExportPreset::builtinIOS(), "/x").jobs.size();
    // Again b is left out of the 4/5 and c is counted. The outputs come from a, d and e, hence
    // three times the jobs of both presets.
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 4/5 files, %1 outputs · 4 skipped · 1 failed: Renderer load failed: "
                                        "page refused the text · 1 failed: disk full · 2 incomplete exports removed")
                             .arg(3 * (2 + iosJobs)));
    EXPECT_EQ(script->loads, 5) << "each file loaded once, on one of the pages";
    // A page may close after the run has been reported as finished, so the count is waited for,
    // and read under the lock that close() takes.
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(script->mutex);
        return script->closed == 3;
    })) << "every page of the run is closed";
}

TEST_F(QuickExportTest, ANewerExportKeepsItsSheet)
{
    TestModel& m = documentModel();
    configure(m, {ExportPreset::builtinWeb()});
    // Holds the first run inside its first render, so that it is surely still running when the
    // second one starts.
    script->permits = 0;
    m.runQuickExport();
    ASSERT_TRUE(test::waitUntil([&] { return script->started() == 1; }));
    m.runQuickExport(); // cancels the first, starts again
    // Releases the newer run. The replaced one gains nothing from the permits, because render
    // looks at the stop request first.
    script->allow(1 << 20);
    ASSERT_TRUE(finished(m));
    ASSERT_TRUE(test::waitUntil([&] { return !m.showProgressSheet(); }));
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 2 files to Icons")) << "the newer run reports";
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(script->mutex);
        return script->closed == 2;
    })) << "the replaced run closes its page too";
    // Checked again once the replaced run has closed its page, as its late ending must not put a
    // cancelled toast over the newer result.
    EXPECT_EQ(m.toast(), QStringLiteral("Quick Export · 2 files to Icons"));
    EXPECT_FALSE(m.showProgressSheet());
}

TEST_F(QuickExportTest, PresetFolderLinkedOutsideWritesNothingThere)
{
    TestModel& m = documentModel();
    // The linked preset comes second. With iOS first, a check made only on reaching each preset
    // would already have left an iOS folder behind.
    configure(m, {ExportPreset::builtinIOS(), ExportPreset::builtinWeb()});
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, folder / ExportPreset::builtinWeb().name);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("Quick Export failed: "))) << m.toast()->toStdString();
    EXPECT_TRUE(m.toast()->contains(QStringLiteral("symbolic link"))) << m.toast()->toStdString();
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(folder / ExportPreset::builtinIOS().name)) << "checked before anything is made";

    // In a batch only the pairs under the link fail.
    m.setBatchSession(batchOf({{"a.svg", QString::fromUtf8(kIcon)}}));
    m.setBatchMode(true);
    m.runQuickExport();
    ASSERT_TRUE(finished(m));
    EXPECT_TRUE(fs::is_empty(outside));
    ASSERT_EQ(m.batchExportReport().size(), 1u);
    EXPECT_EQ(m.batchExportReport()[0].errorText, QStringLiteral("1 preset(s) failed"));
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinIOS().name / "a"));
    // The toast ends with the skipped pair. Nothing had begun under the link, so no removed export
    // is mentioned, and as iOS succeeded the file itself counts as ok.
    EXPECT_TRUE(m.toast()->endsWith(QStringLiteral(" · 1 skipped"))) << m.toast()->toStdString();
}

} // namespace
} // namespace norv
