// The model's export actions over fakes: theme variants, presets, the text for code
// generation, and the preset export task with its folder panel, replace alert, progress,
// cancellation, failures and usage records. The renderer is a fake that writes small files
// from the export worker.
#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <condition_variable>
#include <mutex>

#include "model/export/export_environment.h"
#include "codegen_fakes.h"
#include "feature_fixture.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "model/preferences.h"

namespace norv {
namespace {

using test::TestModel;
using test::qpath;
namespace fs = std::filesystem;

// Stands in for the user. Each answer is set ahead by the test, and each question is kept as one
// "first|second" string, so a single comparison covers both arguments and the number of times it
// was asked.
class FakeExportPrompts final : public ExportPrompts {
public:
    // Empty means the user dismissed the panel. exportModel() fills it with the out folder, so a
    // test that wants a refusal has to reset it after that call.
    std::optional<QUrl> folderAnswer;
    bool replaceAnswer = true;
    QStringList folderAsked;
    QStringList replaceAsked;

    std::optional<QUrl> chooseExportFolder(const QString& title, const QString& confirmLabel) override
    {
        folderAsked << title + u'|' + confirmLabel;
        return folderAnswer;
    }
    bool confirmReplace(const QString& message, const QString& informativeText) override
    {
        replaceAsked << message + u'|' + informativeText;
        return replaceAnswer;
    }
    std::optional<QUrl> saveAnswer;
    QStringList saveAsked;  // "name|extension"
    std::optional<QUrl> chooseSaveFile(const QString& suggestedName, const QString& extension) override
    {
        saveAsked << suggestedName + u'|' + extension;
        return saveAnswer;
    }
};

// Shared between the test and the renderers it makes; the worker writes under the lock.
struct RenderLog {
    std::mutex mutex;
    // The _any variant is needed because its wait() takes a stop token, which
    // std::condition_variable does not offer.
    std::condition_variable_any changed;
    QStringList loaded;
    std::vector<fs::path> rendered;
    // Renderers constructed and renderers closed are counted apart, so a test can tell that a run
    // used one renderer and shut it down, even after a failure.
    int made = 0;
    int closed = 0;
    std::optional<std::size_t> failAtJob;  // this render (0-based, over the run) fails
    bool holdJobs = false;                  // jobs wait until stop is requested
    bool loadFails = false;
    int rendering = 0;                      // render calls not yet returned

    QStringList loadedCopy()
    {
        std::lock_guard lock(mutex);
        return loaded;
    }
    std::size_t renderedCount()
    {
        std::lock_guard lock(mutex);
        return rendered.size();
    }
};

// Plays the renderer of one run. Everything a test can see lives in the shared log, because the
// renderer itself belongs to the run and may be gone by the time the test looks.
class FakeRunRenderer final : public ExportRunRenderer {
public:
    explicit FakeRunRenderer(std::shared_ptr<RenderLog> log) : log_(std::move(log))
    {
        std::lock_guard lock(log_->mutex);
        ++log_->made;
    }
    void load(const QString& svg, std::stop_token) override
    {
        std::lock_guard lock(log_->mutex);
        // Throwing before the append keeps a failed load out of the loaded list. It is a plain
        // runtime_error, so the test also covers errors that are not an ExportError.
        if (log_->loadFails)
            throw std::runtime_error("the page did not load");
        log_->loaded << svg;
    }
    // A job ends in one of three ways: held until stop and then thrown as cancelled, failed by its
    // number, or written as a small file and recorded. The recorded paths therefore name finished
    // files alone.
    void render(const ExportJob& job, std::stop_token stop) override
    {
        // A unique_lock rather than a lock_guard, since the wait below has to release the mutex
        // while the job is held.
        std::unique_lock lock(log_->mutex);
        ++log_->rendering;
        // Declared after the lock, so it is destroyed first and the count drops while the mutex is
        // still held. As a destructor it also runs when the job leaves by an exception.
        struct Leave {
            RenderLog& log;
            ~Leave() { --log.rendering; }
        } leave{*log_};
        if (log_->holdJobs) {
            // Tells a waiting test that a job has arrived. The test cannot go on before wait()
            // gives up the mutex, so by then the job really is held.
            log_->changed.notify_all();
            // The predicate is constantly false, so other notifications do not end the wait; a
            // stop request does, also one made before the wait began. Clearing holdJobs later does
            // not free a job already waiting here.
            log_->changed.wait(lock, stop, [] { return false; });
            throw ExportError::cancelled();
        }
        // The counter moves only while failAtJob is set. With failAtJob = 1 the first job compares
        // 1 with 0 and goes on to write its file, and the second compares 1 with 1 and throws.
        if (log_->failAtJob && *log_->failAtJob == ran_++)
            throw ExportError::writeFailed(job.outputURL, std::string("disk full"));
        // Opening a file does not create its parent folder, so the export must have made the
        // variant's folder before it asks for the first render.
        QFile file(QString::fromStdString(job.outputURL.string()));
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError::writeFailed(job.outputURL, std::string("cannot open"));
        file.write("image");
        log_->rendered.push_back(job.outputURL);
        log_->changed.notify_all();
    }
    void close() override
    {
        std::lock_guard lock(log_->mutex);
        ++log_->closed;
    }

private:
    std::shared_ptr<RenderLog> log_;
    // Belongs to the renderer, not the log, so the count starts again with each renderer made.
    std::size_t ran_ = 0;
};

// Two reds one step apart and a blue: enough to test a palette row that covers several source
// colours. The viewBox is what gives the document a size, 32 by 16.
const QString kDoc = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16">)"
                                    R"(<rect fill="#ff0000"/><rect fill="#fe0000"/><rect fill="#0000ff"/></svg>)");

// One format at two scales makes two files per variant, which is where the totals in the tests
// come from: 2 for a plain run, 4 for two themes. The flat structure puts the images directly in
// the variant's folder.
ExportPreset twoFilePreset(ManifestKind manifest = ManifestKind::none)
{
    ExportPreset preset = ExportPreset::builtinWeb();
    // A fresh id for each call lets a test save two of these presets side by side and delete one
    // without touching the other.
    preset.id = Uuid::random();
    preset.isBuiltin = false;
    preset.name = "Two";
    preset.formats = {RasterFormat::png};
    preset.scales = {ExportScale::x1(), ExportScale::x2()};
    preset.outputStructure = OutputStructure::flat;
    preset.manifest = manifest;
    return preset;
}

class ExportActionsTest : public test::FeatureFixture {
protected:
    std::shared_ptr<FakeExportPrompts> exportPrompts = std::make_shared<FakeExportPrompts>();
    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
    fs::path out = dir.path() / "out";

    // Loads the document, names its source and connects the fakes. The returned reference points
    // at the model the fixture owns, so it dangles once a test resets that model.
    TestModel& exportModel(const QString& doc = kDoc, const QString& file = QStringLiteral("logo.svg"))
    {
        TestModel& m = loadedWith(doc);
        // The URL supplies the base name of the exported files, "logo" by default. The src folder
        // is not created here; the document comes from the text passed in.
        m.setSourceURL(QUrl::fromLocalFile(qpath(dir.path() / "src" / file.toStdString())));
        auto environment = std::make_shared<ExportEnvironment>();
        environment->prompts = exportPrompts;
        // The log pointer is copied at this moment. Flags changed later inside the same log still
        // reach the renderers, but a test that wants a new log must assign it before calling
        // exportModel().
        environment->makeRenderer = [log = log] { return std::make_unique<FakeRunRenderer>(log); };
        m.setExportEnvironment(environment);
        fs::create_directories(out);
        exportPrompts->folderAnswer = QUrl::fromLocalFile(qpath(out));
        return m;
    }

    // False means the run was still going when the wait gave up, so tests assert on it before they
    // look at any result.
    bool finished(TestModel& m) { return test::waitUntil([&] { return !m.isExportRunning(); }); }

    static std::vector<std::string> filesUnder(const fs::path& root)
    {
        std::vector<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(root))
            if (item.is_regular_file())
                names.push_back(fs::relative(item.path(), root).generic_string());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The name is trimmed and lower-cased, and each character that is not a letter, digit, combining
// mark, underscore or hyphen becomes a hyphen of its own. Runs are not merged: the space, slash
// and space in "Sepia / Warm" give three hyphens. A name with nothing left after trimming becomes
// "theme", while "../x" turns into the single folder name "---x" instead of a path.
TEST_F(ExportActionsTest, ThemeFolderNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Dark Mode", "dark-mode"},     {"Sepia / Warm", "sepia---warm"}, {"Dark_2", "dark_2"},
        {"   ", "theme"},               {"", "theme"},                    {"!?.", "---"},
        {"Été Nuit", "été-nuit"},       {"a\tb", "a-b"},                  {"../x", "---x"},
        {"  Pad  ", "pad"},             {"Ünïcode", "ünïcode"},           {"Mix\u0301d", "mix\u0301d"},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(AppModel::themeFolderName(QString::fromUtf8(name)), QString::fromUtf8(folder)) << name;
}

// A theme name of any length makes a folder the file system holds (255 bytes to a name): a
// long one keeps its start, cut between whole characters, and a hash of the whole name, so
// it stays the same from run to run and long names that differ anywhere stay apart.
TEST_F(ExportActionsTest, LongThemeNamesMakeFoldersTheFileSystemHolds)
{
    const auto times = [](const char* piece, int n) {
        QString out;
        for (int i = 0; i < n; ++i)
            out += QString::fromUtf8(piece);
        return out;
    };
    const struct {
        const char* what;
        QString name;
        // For the words case the last of the twelve trailing spaces is trimmed away, hence eleven
        // "night-sky-" and a bare "night-sky": 119 bytes. The "Ab" case gives exactly 64 bytes and
        // marks the longest name kept whole.
        QString unshortened; // the folder a short name would make
    } cases[] = {
        {"Latin, 280 bytes", times("Icon", 70), times("icon", 70)},
        {"CJK, 270 bytes", times("\u6F22", 90), times("\u6F22", 90)},
        {"letters with combining marks", times("e\u0301", 40), times("e\u0301", 40)},
        {"words", times("Night Sky ", 12), times("night-sky-", 11) + QStringLiteral("night-sky")},
        {"64 bytes stay whole", times("Ab", 32), times("ab", 32)},
    };
    // The greedy group leaves just the last hyphen and eight hex digits outside, so a head that
    // has hyphens of its own, such as "night-sky-night", is captured in full.
    const QRegularExpression hashed(QStringLiteral("^(.+)-[0-9a-f]{8}$"));
    for (const auto& c : cases) {
        const QString folder = AppModel::themeFolderName(c.name);
        const QByteArray bytes = folder.toUtf8();
        // The limit counts UTF-8 bytes, not characters. Hyphen and hash take 9 of the 64, leaving
        // 55 for the head, which holds at most 18 of the three-byte CJK characters.
        EXPECT_LE(bytes.size(), 64) << c.what;
        // Half a surrogate pair left by the cut would not survive the trip through UTF-8 and back.
        EXPECT_EQ(QString::fromUtf8(bytes), folder) << c.what;
        EXPECT_EQ(AppModel::themeFolderName(c.name), folder) << c.what;
        // Names that fit carry no hash, so the checks on the shortened form below do not apply to
        // them.
        if (c.unshortened.toUtf8().size() <= 64) {
            EXPECT_EQ(folder, c.unshortened) << c.what;
            continue;
        }
        const auto match = hashed.match(folder);
        ASSERT_TRUE(match.hasMatch()) << c.what << ": " << folder.toStdString();
        const QString head = match.captured(1);
        EXPECT_TRUE(c.unshortened.startsWith(head)) << c.what << ": " << folder.toStdString();
        QTextBoundaryFinder boundary(QTextBoundaryFinder::Grapheme, c.unshortened);
        // Both the position and head.size() count UTF-16 units. In the combining-mark case each
        // visible character takes two units, so a head of odd length would separate a letter from
        // its accent.
        boundary.setPosition(head.size());
        EXPECT_TRUE(boundary.isAtBoundary()) << c.what << ": cut inside a character";
        // A different ending, far past the kept start, makes another folder.
        EXPECT_NE(AppModel::themeFolderName(c.name + QStringLiteral("2")), folder) << c.what;
    }
}

// A theme colour replaces every source colour of its palette row. Row targets are set to a marker
// colour that must not turn up in the result, since a variant starts from the document's own
// colours.
TEST_F(ExportActionsTest, ThemedSVGRecoloursEveryClusterMember)
{
    TestModel& m = exportModel();
    std::vector<PaletteEntry> entries = m.entries();
    ASSERT_GE(entries.size(), 2u);
    for (PaletteEntry& e : entries) {
        // The row is made to cover both reds, so the first theme colour has to appear twice in the
        // output.
        if (e.source == "#ff0000")
            e.clusterMembers = {"#ff0000", "#fe0000"};
        e.target = QStringLiteral("#123456");  // the user's targets take no part
    }
    m.setEntries(entries);
    const AppTheme theme{QUuid::createUuid(), "T", {"#EE1111", "#0000aa"}};
    const std::optional<QString> themed = m.themedSVG(kDoc, theme);
    ASSERT_TRUE(themed);
    // The theme's spelling is kept: the search is case-sensitive and expects the upper-case
    // "#EE1111".
    EXPECT_EQ(themed->count("#EE1111"), 2) << themed->toStdString();
    EXPECT_TRUE(themed->contains("#0000aa"));
    EXPECT_FALSE(themed->contains("#123456"));
    EXPECT_FALSE(themed->contains("\n")) << "compact serializer form";

    // A theme with no colours, or with none that is a usable hex colour, yields no text at all
    // rather than an unchanged copy. That lets a caller tell "nothing recoloured" from a
    // recoloured result.
    for (const AppTheme& none : {AppTheme{QUuid::createUuid(), "E", {}}, AppTheme{QUuid::createUuid(), "U", {"nope", "url(#a)"}}})
        EXPECT_FALSE(m.themedSVG(kDoc, none)) << none.name.toStdString();
    // Cleared first, so the check below can only see a toast raised by the failed parse.
    m.setToast(std::nullopt);
    EXPECT_FALSE(m.themedSVG(QStringLiteral("<svg><g></svg>"), theme));
    EXPECT_FALSE(m.toast()) << "a text that does not parse says nothing";
}

// The map goes from a theme's colour, lower-cased, to the token name of the row it recolours. As
// soon as one row contributes, the result replaces the base map instead of adding to it; with no
// contribution the base comes back unchanged.
TEST_F(ExportActionsTest, ThemedTokenMapFollowsColours)
{
    TestModel& m = exportModel();
    const std::map<QString, QString> base{{"#ffffff", "base"}};
    const AppTheme theme{QUuid::createUuid(), "T", {"#EE1111", "#0000AA"}};
    EXPECT_EQ(m.themedTokenMap(theme, base), base) << "no row has a token name";

    std::vector<PaletteEntry> entries = m.entries();
    // An empty token name counts as no name, which is why "#0000aa" is missing from the expected
    // map although the theme recolours that row.
    for (PaletteEntry& e : entries)
        e.tokenName = e.source == "#ff0000" ? std::optional<QString>("brand") : std::optional<QString>("");
    m.setEntries(entries);
    const std::map<QString, QString> expected{{"#ee1111", "brand"}};
    EXPECT_EQ(m.themedTokenMap(theme, base), expected);
    EXPECT_EQ(m.themedTokenMap(AppTheme{QUuid::createUuid(), "E", {}}, base), base);
}

// The selection is stored as an id that may no longer match a preset. Reading it then falls back
// to the first available preset, and deleting the selected preset moves the stored id there too.
TEST_F(ExportActionsTest, PresetsSelectSaveAndDelete)
{
    TestModel& m = exportModel();
    ASSERT_NE(m.presetStore(), nullptr);
    const std::size_t builtins = ExportPreset::builtins().size();
    // A random id matches no preset and so plays a selection left over from one that is gone.
    m.setSelectedPresetID(Uuid::random());
    ASSERT_TRUE(m.selectedPreset());
    EXPECT_EQ(m.selectedPreset()->id, m.availablePresets().front().id) << "a stale id falls back";

    const ExportPreset mine = twoFilePreset();
    const ExportPreset other = twoFilePreset();
    m.savePreset(mine);
    m.savePreset(other);
    ASSERT_EQ(m.availablePresets().size(), builtins + 2);
    m.setSelectedPresetID(mine.id);
    EXPECT_EQ(m.selectedPreset()->id, mine.id);

    m.deletePreset(other.id);
    EXPECT_EQ(m.selectedPresetID(), mine.id) << "another preset's deletion keeps the selection";
    m.deletePreset(mine.id);
    EXPECT_EQ(m.availablePresets().size(), builtins);
    EXPECT_EQ(m.selectedPresetID(), m.availablePresets().front().id);
}

// The text is parsed and written again even with optimization off, which normalizes quotes, spaces
// and empty elements but keeps every digit of 1.123456. With optimization on, numbers are
// shortened and the palette's targets show in the result.
TEST_F(ExportActionsTest, ProcessedSVGForCodegen)
{
    TestModel& m = exportModel();
    const QString spaced = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect  x='1.123456'   fill=\"#ff0000\" ></rect></svg>");
    defaults->set(PrefKey::alwaysOptimizeBeforeExport, false);
    EXPECT_EQ(m.processedSVGForCodegen(spaced),
              QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1.123456\" fill=\"#ff0000\"/></svg>"));

    std::vector<PaletteEntry> entries = m.entries();
    for (PaletteEntry& e : entries)
        if (e.source == "#ff0000")
            e.target = QStringLiteral("#00FF00");
    m.setEntries(entries);
    defaults->set(PrefKey::alwaysOptimizeBeforeExport, true);
    // Zero and negative precisions both act as 3, so 1.123456 becomes 1.123 and not 1.
    for (int precision : {0, -4}) {
        defaults->set(PrefKey::decimalPrecision, precision);
        const QString out = m.processedSVGForCodegen(spaced);
        EXPECT_TRUE(out.contains("1.123")) << out.toStdString();
        EXPECT_FALSE(out.contains("1.1234")) << "precision 3";
        EXPECT_FALSE(out.contains("ff0000"));
    }

    // Text that does not parse is handed back untouched with a toast, so the caller still has
    // something to show.
    const QString broken = QStringLiteral("<svg><g></svg>");
    EXPECT_EQ(m.processedSVGForCodegen(broken), broken);
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith("SVG parse failed: "));
}

// Both early exits come before any work starts. The folder panel is asked for once in the whole
// test, because the second call stops at the missing document before it reaches the panel.
TEST_F(ExportActionsTest, DeclinedPanelOrMissingDocumentDoesNothing)
{
    TestModel& m = exportModel();
    exportPrompts->folderAnswer.reset();
    m.runPresetExport(twoFilePreset());
    EXPECT_EQ(exportPrompts->folderAsked, QStringList{"Choose Export Folder|Export"});
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.isExportRunning());

    m.setLoadedSVG(std::nullopt);
    exportPrompts->folderAnswer = QUrl::fromLocalFile(qpath(out));
    m.runPresetExport(twoFilePreset());
    EXPECT_EQ(exportPrompts->folderAsked.size(), 1) << "no document, no panel";
    EXPECT_EQ(log->made, 0);
}

// Follows one successful run from sheet to usage log. The toast counts images alone: two PNGs make
// "2 files" although Contents.json is written as a third.
TEST_F(ExportActionsTest, ImageSetExportWritesFilesManifestAndUsage)
{
    // Usage records are read back at the end, so the switch is turned on before the model is set
    // up.
    defaults->set(QStringLiteral("telemetry.enabled"), true);
    TestModel& m = exportModel();
    std::vector<std::optional<ExportProgress>> seen;
    // Takes a copy of the progress at each signal, because by the end of the run the model's own
    // value has been cleared.
    QObject::connect(&m, &AppModel::exportProgressChanged, [&] { seen.push_back(m.exportProgress()); });
    m.runPresetExport(twoFilePreset(ManifestKind::iOSImageSet));
    EXPECT_TRUE(m.showProgressSheet());
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Exported 2 files to logo.imageset"));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_FALSE(m.exportProgress());
    EXPECT_EQ(log->closed, 1);
    const std::vector<std::string> expected{"logo.imageset/Contents.json", "logo.imageset/logo@1x.png",
                                            "logo.imageset/logo@2x.png"};
    EXPECT_EQ(filesUnder(out), expected);

    // Progress counts up to the total and ends cleared.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front()->total, 2);
    EXPECT_FALSE(seen.back());
    // The last signal carries no progress, so the highest count is searched for instead of being
    // read from the end of the list.
    std::int64_t highest = 0;
    for (const auto& p : seen)
        if (p)
            highest = std::max(highest, p->completed);
    EXPECT_EQ(highest, 2);

    // Copied out first: the reset on the next line destroys the model that m refers to.
    const QString logPath = *m.telemetry().logPath();
    model.reset();  // flushes the usage log
    QFile usage(logPath);
    ASSERT_TRUE(usage.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = usage.readAll().trimmed().split('\n');
    // One record per image, in job order, with none for the manifest.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("\"format\":\"png\"") && lines[0].contains("\"scale\":1"));
    EXPECT_TRUE(lines[1].contains("\"scale\":2"));
}

// Two themes times two scales make four files, and each theme's folder comes from its name, "Dark"
// to "dark". A theme without colours still gets its folder and files.
TEST_F(ExportActionsTest, ThemeVariantsGoToTheirOwnFolders)
{
    TestModel& m = exportModel();
    const std::vector<AppTheme> themes{{QUuid::createUuid(), "Dark", {"#111111"}},
                                       {QUuid::createUuid(), "Light", {}}};
    m.runPresetExport(twoFilePreset(), themes);
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Exported 4 files to out \u00b7 2 theme variants"));
    const std::vector<std::string> expected{"dark/logo@1x.png", "dark/logo@2x.png", "light/logo@1x.png", "light/logo@2x.png"};
    EXPECT_EQ(filesUnder(out), expected);
    EXPECT_EQ(log->made, 1) << "one renderer serves every variant";
    const QStringList loaded = log->loadedCopy();
    // Two loads for four files: each variant's document is loaded once and both scales are
    // rendered from it.
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[0].contains("#111111") && !loaded[0].contains("#ff0000"));
    // themedSVG() gives nothing for such a theme, and the run then uses the document with the
    // user's own mappings.
    EXPECT_EQ(loaded[1], m.applyMappings(kDoc)) << "an empty theme exports the mapped document";
}

// The distinct hex colours written in a text, lower-cased and sorted.
QStringList coloursIn(const QString& text)
{
    QStringList colours;
    // The word boundary rejects longer hex runs: "#ff000080" gives no match at all instead of a
    // false "#ff0000".
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        colours << it.next().captured(0).toLower();
    // Lower-casing comes first, so two spellings of one colour merge here.
    colours.removeDuplicates();
    colours.sort();
    return colours;
}

TEST_F(ExportActionsTest, AThemeVariantHasTheSameColoursInImagesAndCode)
{
    // The user remapped red to purple; the variant recolours the palette's own colours, so
    // the images and the generated code both show the theme's cream, never the purple.
    TestModel& m = exportModel(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
                                              R"(<circle cx="8" cy="8" r="6" fill="#dd2e44"/></svg>)"));
    // A variant built from the already mapped document would carry this purple and find no red
    // left to recolour.
    m.setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#800080"));
    const AppTheme brandDark{QUuid::createUuid(), "Brand Dark", {"#fff5e1"}};

    m.runPresetExport(twoFilePreset(), {brandDark});
    ASSERT_TRUE(finished(m));
    const QStringList loaded = log->loadedCopy();
    ASSERT_EQ(loaded.size(), 1);
    const QStringList imageFills = coloursIn(loaded[0]);

    // Code generation asks for its folder through its own services, not the export prompts, so it
    // gets a separate fake and a separate folder.
    auto services = std::make_shared<test::FakeCodegenServices>();
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "code"));
    m.codegen().setServices(services);
    m.runCodegenExport(CodegenPreset::builtinWeb(), {brandDark});
    ASSERT_TRUE(test::waitUntil([&] { return !m.codegen().isBusy(); }));
    const QString code = QString::fromStdString(test::readFile(dir.path() / "code" / "brand-dark" / "svg" / "logo.svg"));
    // An empty text would make the colour comparison below fail without a reason, so this stops
    // early and prints the toast that explains it.
    ASSERT_FALSE(code.isEmpty()) << m.toast().value_or(QString()).toStdString();

    EXPECT_EQ(imageFills, QStringList{"#fff5e1"}) << loaded[0].toStdString();
    EXPECT_EQ(coloursIn(code), imageFills) << code.toStdString();
}

// The order of the cases matters. The refused one must come first: after the accepted run both
// images exist, so the count of 1 and the check that no renderer was made would no longer hold.
TEST_F(ExportActionsTest, ExistingFilesAreConfirmedFirst)
{
    TestModel& m = exportModel();
    struct Case {
        std::vector<std::string> existing;
        bool answer;
        const char* message;
    } cases[] = {
        {{"logo@1x.png"}, false, "Replace 1 existing file?|Files in \"out\" will be overwritten."},
        {{"logo@1x.png", "logo@2x.png"}, true, "Replace 2 existing files?|Files in \"out\" will be overwritten."},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.existing) {
            QFile f(qpath(out / name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        exportPrompts->replaceAsked.clear();
        exportPrompts->replaceAnswer = c.answer;
        m.setToast(std::nullopt);
        m.runPresetExport(twoFilePreset());
        EXPECT_EQ(exportPrompts->replaceAsked, QStringList{QString::fromUtf8(c.message)});
        if (!c.answer) {
            EXPECT_FALSE(m.isExportRunning());
            EXPECT_FALSE(m.showProgressSheet());
            EXPECT_EQ(log->made, 0);
            // Reading the old content back shows that the refusal came before the file was opened
            // for writing.
            QFile f(qpath(out / "logo@1x.png"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "old") << "nothing was touched";
        } else {
            ASSERT_TRUE(finished(m));
            EXPECT_EQ(m.toast(), QStringLiteral("Exported 2 files to out"));
        }
    }
}

// A failure must still take down the sheet and progress, close the renderer and leave no manifest.
// In the first case the failure hits the second job, so one image is already on disk when the run
// ends.
TEST_F(ExportActionsTest, FailuresAndCancellationEndTheTask)
{
    struct Case {
        std::function<void(RenderLog&)> setup;
        const char* toast;
    } cases[] = {
        {[](RenderLog& l) { l.failAtJob = 1; }, "Export failed: "},
        {[](RenderLog& l) { l.loadFails = true; }, "Export failed: the page did not load"},
    };
    for (const Case& c : cases) {
        // Replaced before exportModel(), which copies the pointer into the renderer factory.
        log = std::make_shared<RenderLog>();
        c.setup(*log);
        TestModel& m = exportModel();
        m.runPresetExport(twoFilePreset(ManifestKind::iOSImageSet));
        ASSERT_TRUE(finished(m));
        ASSERT_TRUE(m.toast());
        EXPECT_TRUE(m.toast()->startsWith(QString::fromUtf8(c.toast))) << m.toast()->toStdString();
        EXPECT_FALSE(m.showProgressSheet());
        EXPECT_FALSE(m.exportProgress());
        EXPECT_EQ(log->closed, 1);
        EXPECT_FALSE(fs::exists(out / "logo.imageset" / "Contents.json")) << "no manifest for a failed variant";
        // Images left by the failed run would otherwise make the next case ask about replacing
        // them; exportModel() creates the folder again.
        fs::remove_all(out);
    }

    // Cancelling while a job runs.
    log = std::make_shared<RenderLog>();
    // A held job cannot finish by itself, so the run is certain to be going when it is cancelled.
    log->holdJobs = true;
    TestModel& m = exportModel();
    m.runPresetExport(twoFilePreset());
    ASSERT_TRUE(m.isExportRunning());
    // The stop request wakes the held job, which throws the cancelled error; the toast then
    // reports a cancellation and not a failure.
    m.cancelExport();
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Export cancelled"));
    EXPECT_FALSE(m.showProgressSheet());
    m.cancelExport();  // after the end: no effect
    EXPECT_EQ(m.toast(), QStringLiteral("Export cancelled"));
}

// Quitting during an export: the model going away stops the run and waits for its worker,
// so nothing of the run outlives the model.
TEST_F(ExportActionsTest, QuittingDuringAnExportStopsAndJoinsItsWorker)
{
    TestModel& m = exportModel();
    log->holdJobs = true;
    m.runPresetExport(twoFilePreset());
    ASSERT_TRUE(m.isExportRunning());
    {
        std::unique_lock lock(log->mutex);
        // Waits until the worker is inside a held job, so the model goes away at the hardest
        // moment: with a render call that has not returned.
        ASSERT_TRUE(log->changed.wait_for(lock, std::chrono::seconds(5), [&] { return log->rendering == 1; }));
    }
    // The scope above has released the mutex by now. Holding it here would deadlock: the worker
    // needs it to leave its wait, and the model waits for the worker.
    model.reset();
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->rendering, 0) << "the worker still runs after the model went";
    EXPECT_TRUE(log->rendered.empty());
}

// The variant folder of an export (an image set) that is a link out of the chosen folder
// receives nothing: the run fails before writing.
TEST_F(ExportActionsTest, AVariantFolderLinkedOutOfTheChosenFolderIsRefused)
{
    TestModel& m = exportModel();
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link sits exactly where the image set's folder would go, so an export that followed it
    // would write into elsewhere although the user chose out.
    fs::create_directory_symlink(elsewhere, out / "logo.imageset");
    m.runPresetExport(twoFilePreset(ManifestKind::iOSImageSet));
    ASSERT_TRUE(finished(m));
    ASSERT_TRUE(m.toast());
    EXPECT_TRUE(m.toast()->startsWith(QStringLiteral("Export failed: ")));
    EXPECT_TRUE(m.toast()->contains(QStringLiteral("a symbolic link leads outside the export folder")))
        << m.toast()->toStdString();
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // No job reached the renderer's write, so the link is caught before the first image and not
    // after it.
    EXPECT_EQ(log->renderedCount(), 0u);
}

// Starting a run while another is held stops the first. The end of the old run must not hide the
// new run's sheet or put its own toast over the new one.
TEST_F(ExportActionsTest, NewExportCancelsTheRunningOneAndKeepsItsSheet)
{
    TestModel& m = exportModel();
    log->holdJobs = true;
    m.runPresetExport(twoFilePreset());
    ASSERT_TRUE(m.isExportRunning());
    {
        // Let the first run reach its held job.
        std::unique_lock lock(log->mutex);
        log->changed.wait_for(lock, std::chrono::seconds(5));
        // Lets the second run's jobs through. The first run's held job is not freed by this; it
        // leaves when the new run requests the stop.
        log->holdJobs = false;
    }
    fs::remove_all(out);
    fs::create_directories(out);
    m.runPresetExport(twoFilePreset(ManifestKind::iOSImageSet));
    // Both renderers are closed, the cancelled run's as well as the one that finished.
    ASSERT_TRUE(test::waitUntil([&] { return log->closed == 2; }));
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Exported 2 files to logo.imageset"));
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_TRUE(fs::exists(out / "logo.imageset" / "logo@2x.png"));
}

// A run without a single image is a success, not an error: the folder and its manifest are
// written, the toast says 0 files, and with nothing to overwrite no alert is shown.
TEST_F(ExportActionsTest, EmptyPlanStillWritesFoldersAndManifests)
{
    TestModel& m = exportModel(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"));
    ExportPreset preset = twoFilePreset(ManifestKind::iOSImageSet);
    preset.formats = {RasterFormat::webp};
    m.runPresetExport(preset);
    ASSERT_TRUE(finished(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Exported 0 files to logo.imageset"));
    EXPECT_TRUE(fs::exists(out / "logo.imageset" / "Contents.json"));
    EXPECT_TRUE(exportPrompts->replaceAsked.isEmpty());
}

// ---- Single-image export ----------------------------------------------------------------

class SingleExportTest : public ExportActionsTest {
protected:
    // The pixel size of each raster requested, in order. An empty list proves that an export never
    // got as far as rasterizing.
    QList<QSize> rasterSizes;
    // When set, the fake rasterizer answers with this error instead of an image.
    std::optional<QString> rasterError;
    QColor rasterColor = Qt::transparent;
    // Empty means the canvas could not be read, which is a different failure from a canvas whose
    // text is not a valid document.
    std::optional<QString> canvasText = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">  <g>  </g>  </svg>");

    TestModel& singleModel(const QString& doc)
    {
        TestModel& m = exportModel(doc);
        auto& environment = m.exportEnvironment();
        // Captures the fixture, so a test can change the error or colour between exports. Both are
        // read when the raster is requested, and a later change does not touch an answer already
        // on its way.
        environment.rasterizeOnce = [this](const QString&, QSize pixels, ExportEnvironment::RasterDone done) {
            rasterSizes << pixels;
            QImage image(pixels, QImage::Format_ARGB32);
            image.fill(rasterColor);
            const std::optional<QString> error = rasterError;
            // The answer comes through the event loop, after runExport() has returned, so tests
            // have to wait for the toast before checking results.
            QTimer::singleShot(0, [done, image, error] {
                if (error)
                    done(std::nullopt, *error);
                else
                    done(image, {});
            });
        };
        environment.readCanvasSVG = [this](ExportEnvironment::TextDone done) {
            const std::optional<QString> text = canvasText;
            // The error text is passed along in both cases and matters only when there is no
            // canvas text.
            QTimer::singleShot(0, [done, text] { done(text, QStringLiteral("no page")); });
        };
        return m;
    }

    static ExportSettings png(double scale, ExportBackground background = ExportBackground::transparent)
    {
        ExportSettings settings;
        settings.format = ExportFormat::png;
        settings.scale = scale;
        settings.background = background;
        return settings;
    }

    // A toast marks the end of a single export. An old one would satisfy this wait at once, so a
    // test that exports again on the same model clears it first.
    bool toastSet(TestModel& m) { return test::waitUntil([&] { return m.toast().has_value(); }, test::kLastResortMs); }
};

const QString kSquare = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256"><rect fill="#ff0000"/></svg>)");

// Pixel size, file name and toast do not round alike. 83 at 1.2 is 99.6: the image is 100 pixels
// wide, the toast says 99 and the name says @1x. 10 at 0.04 is 0.4: the image still has one pixel,
// while the toast says 0 and the name @0x.
TEST_F(SingleExportTest, SavedPNGHasTheScaledSize)
{
    struct Case {
        QString doc;
        double scale;
        QSize pixels;
        const char* name;
        const char* toast;
    } cases[] = {
        {kSquare, 2, {512, 512}, "logo@2x.png|png", "Exported 512\u00d7512"},
        {QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"), 0.04, {1, 1},
         "logo@0x.png|png", "Exported 0\u00d70"},
        {QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 83 83"/>)"), 1.2, {100, 100},
         "logo@1x.png|png", "Exported 99\u00d799"},
    };
    for (const Case& c : cases) {
        rasterSizes.clear();
        exportPrompts->saveAsked.clear();
        TestModel& m = singleModel(c.doc);
        const fs::path file = dir.path() / "single.png";
        exportPrompts->saveAnswer = QUrl::fromLocalFile(qpath(file));
        // The second argument asks for a file and the third for the clipboard.
        m.runExport(png(c.scale), true, false);
        ASSERT_TRUE(toastSet(m));
        EXPECT_EQ(m.toast(), QString::fromUtf8(c.toast));
        EXPECT_EQ(rasterSizes, QList<QSize>{c.pixels});
        EXPECT_EQ(exportPrompts->saveAsked, QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(QImage(qpath(file)).size(), c.pixels);
        EXPECT_EQ(m.lastExport().scale, c.scale);
        // Removed so the next case cannot pass by reading this one's image.
        fs::remove(file);
    }
}

// Any name a file system allows is proposed as itself, and the file the dialog answers with
// is written under that exact name.
TEST_F(SingleExportTest, TheProposedNameKeepsTheDocumentsNameAsItIs)
{
    // Quotes, outer spaces, a leading dash, "~" and "$HOME" would all change if the name were
    // trimmed, escaped or expanded on its way to the dialog.
    for (const char* base : {"my \"icon\" 'ікона' 图标 ü", "  spaced  ", "-dash", "it's", "~tilde", "$HOME"}) {
        const QString name = QString::fromUtf8(base);
        SCOPED_TRACE(base);
        exportPrompts->saveAsked.clear();
        TestModel& m = singleModel(kSquare);
        // Overrides the "logo" source set by exportModel().
        m.setSourceURL(QUrl::fromLocalFile(qpath(dir.path() / "src" / (std::string(base) + ".svg"))));
        const QString proposed = name + QStringLiteral("@2x.png");
        const fs::path file = dir.path() / proposed.toStdString();
        exportPrompts->saveAnswer = QUrl::fromLocalFile(qpath(file));
        m.runExport(png(2), true, false);
        ASSERT_TRUE(toastSet(m));
        EXPECT_EQ(exportPrompts->saveAsked, QStringList{proposed + QStringLiteral("|png")});
        EXPECT_EQ(QImage(qpath(file)).size(), QSize(512, 512));
    }
}

// With both flags set the clipboard wins and no save dialog appears. With neither, the image is
// made and then dropped in silence, yet the settings are still remembered as the last export.
TEST_F(SingleExportTest, ClipboardFirstAndNothingWithoutAFlag)
{
    TestModel& m = singleModel(kSquare);
    m.runExport(png(1), true, true);
    ASSERT_TRUE(toastSet(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Copied PNG to clipboard"));
    EXPECT_TRUE(exportPrompts->saveAsked.isEmpty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QImage::fromData(data->data(QStringLiteral("image/png"))).size(), QSize(256, 256));

    m.setToast(std::nullopt);
    m.runExport(png(3, ExportBackground::white), false, false);
    // Nothing signals the end of this export, so a short wait without a toast stands for it.
    EXPECT_FALSE(test::waitUntil([&] { return m.toast().has_value(); }, 200));
    EXPECT_EQ(rasterSizes.size(), 2) << "the raster is made and dropped";
    EXPECT_EQ(m.lastExport().scale, 3);
    EXPECT_EQ(m.lastExport().background, ExportBackground::white);
}

// The fake raster is fully transparent, so the pixel read back is the background itself. 256 at
// 0.05 is 12.8 pixels, which leaves (5, 5) well inside the image.
TEST_F(SingleExportTest, BackgroundsFillUnderTheImage)
{
    TestModel& m = singleModel(kSquare);
    const fs::path file = dir.path() / "bg.png";
    exportPrompts->saveAnswer = QUrl::fromLocalFile(qpath(file));
    const std::pair<ExportSettings, QColor> cases[] = {
        {png(0.05, ExportBackground::transparent), QColor(0, 0, 0, 0)},
        {png(0.05, ExportBackground::white), QColor(255, 255, 255)},
        {png(0.05, ExportBackground::black), QColor(0, 0, 0)},
        {[] {
             ExportSettings s = png(0.05, ExportBackground::custom);
             s.customBackground = QColor(0, 0, 255, 128);
             return s;
         }(),
         QColor(0, 0, 255, 128)},
    };
    for (const auto& [settings, expected] : cases) {
        m.setToast(std::nullopt);
        m.runExport(settings, true, false);
        ASSERT_TRUE(toastSet(m));
        const QColor seen = QImage(qpath(file)).pixelColor(5, 5);
        EXPECT_EQ(seen.alpha(), expected.alpha());
        // Blue may be off by one to allow for rounding in the half-transparent case, and it is not
        // compared where the pixel is fully transparent.
        if (expected.alpha() > 0) {
            EXPECT_NEAR(seen.blue(), expected.blue(), 1);
        }
        EXPECT_EQ(seen.red(), expected.red());
    }
}

TEST_F(SingleExportTest, PNGFailuresAndMissingSizes)
{
    rasterError = QStringLiteral("boom");
    TestModel& m = singleModel(kSquare);
    m.runExport(png(1), true, false);
    ASSERT_TRUE(toastSet(m));
    EXPECT_EQ(m.toast(), QStringLiteral("Export failed: boom"));

    rasterError.reset();
    m.setToast(std::nullopt);
    // The parent folder does not exist, so the raster succeeds and the failure comes from writing
    // the file.
    exportPrompts->saveAnswer = QUrl::fromLocalFile(qpath(dir.path() / "missing" / "x.png"));
    m.runExport(png(1), true, false);
    ASSERT_TRUE(toastSet(m));
    EXPECT_TRUE(m.toast()->startsWith("Export failed: ")) << m.toast()->toStdString();

    m.setToast(std::nullopt);
    m.runExport(png(1e300), true, false);
    // Checked without waiting: the refusal comes before runExport() returns, so no raster of that
    // size is attempted.
    EXPECT_TRUE(m.toast() && m.toast()->startsWith("Export failed: ")) << "absurd sizes are refused";

    TestModel& sizeless = singleModel(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"));
    rasterSizes.clear();
    // A document without a size ends quietly, with neither a raster nor a toast, unlike the
    // failures above.
    sizeless.runExport(png(2), true, false);
    EXPECT_FALSE(test::waitUntil([&] { return sizeless.toast().has_value(); }, 200));
    EXPECT_TRUE(rasterSizes.isEmpty());
}

TEST_F(SingleExportTest, SVGFromTheCanvasWithSavings)
{
    const QString wordy = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1.000000\" y=\"2.000000\" width=\"3.123456789\"/></svg>");
    // The expected text comes from the same parser, pipeline and serializer, at precision 3, so
    // the test does not depend on their exact output.
    SVGDocument document = SVGParser().parse(wordy.toStdString());
    SVGPipeline::tierA(3).run(document);
    const QString optimized = QString::fromStdString(SVGSerializer::serialize(document));
    ASSERT_LT(optimized.size(), wordy.size());
    // The share saved, as a whole percentage: 100 characters cut to 75 would give 25. The text is
    // plain ASCII, so characters and bytes are the same count.
    const long long pct = std::llround((1.0 - double(optimized.size()) / double(wordy.size())) * 100.0);
    const QString saved = QString::number(optimized.size()) + QStringLiteral("B \u00b7 -") + QString::number(pct) + u'%';

    struct Case {
        // Empty means the preference is not stored at all. The first case expects optimized text
        // for it, so optimization is on by default.
        std::optional<bool> optimize;
        std::optional<QString> canvas;
        bool clipboard;
        QString toast;
        // Empty for the refused cases, which deliver nothing. Positions in their messages are line
        // and column: [1:24] is the column just past the 23-character comment.
        QString delivered;
    } cases[] = {
        {std::nullopt, wordy, true, "Copied SVG to clipboard (" + saved + ")", optimized},
        {false, wordy, true, "Copied SVG to clipboard (" + QString::number(wordy.size()) + "B)", wordy},
        // Only a well-formed document with the document's root leaves, never the page's wrapper.
        {true, QString(), true, "Export failed: the canvas does not hold a well-formed SVG document ([1:1] no element found)", QString()},
        {true, QStringLiteral("<svg"), true, "Export failed: the canvas does not hold a well-formed SVG document ([1:1] unclosed token)", QString()},
        {true, QStringLiteral("<!-- only a comment -->"), false, "Export failed: the canvas does not hold a well-formed SVG document ([1:24] no element found)", QString()},
        {true, QStringLiteral("<html><body><svg/><script>x</script></body></html>"), false, "Export failed: the canvas holds <html>, not the document's <svg>", QString()},
        {true, std::nullopt, true, "Export failed: no page", QString()},
        {true, wordy, false, "Exported remapped SVG (" + saved + ")", optimized},
    };
    for (const Case& c : cases) {
        if (c.optimize)
            defaults->set(PrefKey::alwaysOptimizeBeforeExport, *c.optimize);
        else
            defaults->remove(PrefKey::alwaysOptimizeBeforeExport);
        // Set per case; the fake reads it when the export asks for the canvas.
        canvasText = c.canvas;
        TestModel& m = singleModel(kSquare);
        const fs::path file = dir.path() / "out.svg";
        fs::remove(file);
        exportPrompts->saveAnswer = QUrl::fromLocalFile(qpath(file));
        exportPrompts->saveAsked.clear();
        // The clipboard outlives a case, so without this a refused export could be blamed for text
        // an earlier case had copied.
        QGuiApplication::clipboard()->clear();
        ExportSettings settings;
        settings.format = ExportFormat::svg;
        m.runExport(settings, true, c.clipboard);
        ASSERT_TRUE(toastSet(m));
        EXPECT_EQ(m.toast(), c.toast);
        // SVG export takes the canvas text and does not go through the rasterizer.
        EXPECT_TRUE(rasterSizes.isEmpty());
        if (c.toast.startsWith("Export failed: ")) {
            // A refused export asks for no file and writes nothing.
            EXPECT_TRUE(exportPrompts->saveAsked.isEmpty());
            EXPECT_FALSE(fs::exists(file));
            if (c.clipboard) {
                EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
            }
            continue;
        }
        if (c.clipboard) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.delivered);
            EXPECT_TRUE(exportPrompts->saveAsked.isEmpty());
        } else {
            // The suffix sets the proposed name apart from the source file's "logo.svg".
            EXPECT_EQ(exportPrompts->saveAsked, QStringList{"logo-remapped.svg|svg"});
            QFile written(qpath(file));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(written.readAll()), c.delivered);
        }
    }
}

} // namespace
} // namespace norv
