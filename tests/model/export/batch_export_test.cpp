/*
 * Runs the batch preset export against scripted renderers and real temporary folders, then checks
 * the result entries, the counters, the toast text and what is left on disk. The fixture holds
 * three in-memory SVG files, the run's settings and one fake that serves as both host and
 * renderer. A run creates the page with the first file's processed text, loads the later files
 * into it and renders the planned jobs in between. The fake writes the loaded text where an image
 * would go, so reading an output back shows what was on the page. The pool tests repeat this with
 * several pages at once.
 */
#include "model/export/batch_export.h"

#include "export/export_planner.h"
#include "export/image_writer.h"
#include "manifest_places.h"
#include "model/export/batch_export_manifest.h"
#include "pool_page.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <functional>
#include <thread>
#include <fstream>
#include <set>

namespace norv {
namespace {
using test::readFile;
using test::TempDir;
namespace fs = std::filesystem;
using Outcome = BatchFileStatus::Outcome;

// Writes the document text it was last given into every job's file, so a test can tell
// which file's processed text each output came from.
class FakeHost final : public BatchRendererHost, public ExportRenderer {
public:
    bool failCreate = false;
    std::set<std::string> unloadable;       // texts containing one of these fail to load
    std::set<std::string> failingBasenames; // jobs of these base names fail to render
    // Called at the start of render, ahead of the stop check, so a test can request a stop from
    // inside a job and have that same job end as cancelled.
    std::function<void(const ExportJob&)> onRender;
    // Records create, load and close in call order. Renders are not logged, so the expected lists
    // stay independent of how many jobs a preset plans.
    std::vector<std::string> calls;
    // Text of the last create or load that succeeded. A refused load leaves the previous file's
    // text here, so a render after it would write the wrong file's content.
    std::string current;

    void create(const std::string& svg, std::stop_token) override
    {
        // Logged before the throw, so a failed attempt still shows up in calls.
        calls.push_back("create");
        if (failCreate)
            throw std::runtime_error("no page");
        current = svg;
    }
    void load(const std::string& svg, std::stop_token) override
    {
        calls.push_back("load");
        // Markers are compared with the processed text, so a marker that is a colour works only if
        // the remap table leaves that colour alone.
        for (const std::string& marker : unloadable)
            if (svg.find(marker) != std::string::npos)
                throw std::runtime_error("page said no");
        current = svg;
    }
    // Host and renderer are one object, so the text stored by create or load is what render
    // writes.
    ExportRenderer& renderer() override { return *this; }
    void close() override { calls.push_back("close"); }

    void render(const ExportJob& job, std::stop_token stop) override
    {
        if (onRender)
            onRender(job);
        // Must come after the hook: with the check first, a stop requested by the hook would let
        // the current job write its file and take effect one job later.
        if (stop.stop_requested())
            throw ExportError::cancelled();
        // Thrown before the output is opened, so the failing job itself writes nothing.
        if (failingBasenames.count(job.basename))
            throw ExportError::writeFailed(job.outputURL, "disk full");
        // An ofstream makes no directories and does not throw when opening fails, so the output's
        // folder has to exist before render is called.
        std::ofstream(job.outputURL, std::ios::binary) << current;
    }
};

// The text travels in sourceSVG, so paths such as /in/a.svg need not exist on disk; they supply
// the id and the base name.
BatchFile file(const fs::path& path, std::string svg)
{
    BatchFile f;
    f.id = QString::fromStdString(path.string());
    f.url = QUrl::fromLocalFile(f.id);
    f.sourceSVG = QString::fromStdString(std::move(svg));
    return f;
}

// The colour is the one part that varies, so it identifies a file's text in an output. The viewBox
// gives the 16 by 16 size that the manifest test plans with.
std::string icon(const char* color)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect fill=\"") + color +
           "\" width=\"16\" height=\"16\"/></svg>";
}

// Two outputs per file, which is where totals such as 6 for three files and 34 for seventeen come
// from.
ExportPreset pngPreset()
{
    ExportPreset preset = ExportPreset::builtinWeb(); // png at 1x and 2x, flat
    return preset;
}

// GoogleTest builds a new fixture for each TEST_F, so a test may change the host, settings or file
// list without affecting the next one.
class BatchExportRun : public ::testing::Test {
protected:
    TempDir dir;
    // A child of the temporary folder and not that folder itself, so a test can list the parent
    // and see whether anything landed outside. It is initialised from dir, which must stay
    // declared above it.
    fs::path chosen = dir.path() / "out";
    FakeHost host;
    // Remap table, optimizer switch, decimal precision. Of the three default files only a.svg is
    // red, so it alone changes colour.
    BatchRunSettings settings{{{"#ff0000", "#1a2b3d"}}, false, 3};
    // The third name has an inner dot: its base name is c.d, as only the last extension is
    // dropped.
    std::vector<BatchFile> files{file("/in/a.svg", icon("#ff0000")), file("/in/b.svg", icon("#00ff00")),
                                 file("/in/c.d.svg", icon("#0000ff"))};

    // Creating the folder is a no-op when it exists, so a test can call this twice to export over
    // its own earlier output. The default token has no stop source and never asks for a stop.
    BatchPresetExport::Result runWith(const ExportPreset& preset, std::stop_token stop = {})
    {
        fs::create_directories(chosen);
        return BatchPresetExport::run(files, preset, chosen, settings, host, stop);
    }
};

TEST_F(BatchExportRun, EachFileInAFolderOfItsOwnFromItsProcessedText)
{
    const BatchPresetExport::Result result = runWith(pngPreset());
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
    // The first file's text goes in through create, so three files need just two loads, and the
    // page is closed once at the end.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create", "load", "load", "close"}));
    ASSERT_EQ(result.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.entries[i].outcome, Outcome::ok);
        EXPECT_EQ(result.entries[i].id, files[i].id);
        EXPECT_EQ(result.entries[i].fileID, files[i].id);
        EXPECT_FALSE(result.entries[i].errorText);
    }
    EXPECT_EQ(result.ok, 3);
    EXPECT_EQ(result.outputs, 6);
    EXPECT_NE(readFile(chosen / "a" / "a@1x.png").find("#1a2b3d"), std::string::npos); // remapped
    EXPECT_NE(readFile(chosen / "c.d" / "c.d@2x.png").find("#0000ff"), std::string::npos);
    EXPECT_EQ(BatchPresetExport::resultToast(result), "Batch preset done · 3/3 files, 6 outputs");

    // A second run into the same folder replaces without asking and counts it.
    const BatchPresetExport::Result again = runWith(pngPreset());
    // The six paths of the first run all exist by now, so each output counts as replaced.
    EXPECT_EQ(again.replaced, 6);
    EXPECT_EQ(BatchPresetExport::resultToast(again), "Batch preset done · 3/3 files, 6 outputs · 6 replaced");
}

TEST_F(BatchExportRun, PerFileFailuresAreReportedAndOthersStillWritten)
{
    // The remap table has no entry for this green, so the marker is still present in b.svg's
    // processed text.
    host.unloadable = {"#00ff00"};
    files.push_back(file("/in/broken.svg", "<svg><g></svg>")); // flows on unprocessed
    files.push_back(file("/in/e.svg", icon("#eeeeee")));
    // Joined to the chosen folder, this base name would point at its parent, which is why the file
    // has to fail and why the parent is listed at the end.
    files.push_back(file("/in/...svg", icon("#eeeeee")));      // base name ".."
    host.failingBasenames = {"e"};
    const BatchPresetExport::Result result = runWith(pngPreset());
    ASSERT_EQ(result.entries.size(), 6u);
    EXPECT_EQ(result.entries[0].outcome, Outcome::ok);
    EXPECT_EQ(result.entries[1].outcome, Outcome::failed);
    EXPECT_EQ(result.entries[1].errorText, "Renderer load failed: page said no");
    EXPECT_EQ(result.entries[2].outcome, Outcome::ok);
    EXPECT_EQ(result.entries[3].outcome, Outcome::ok);
    EXPECT_EQ(readFile(chosen / "broken" / "broken@1x.png"), "<svg><g></svg>");
    EXPECT_EQ(result.entries[4].outcome, Outcome::failed);
    // The line names the first job, the 1x image, because the file stops at its first failed
    // write.
    EXPECT_EQ(result.entries[4].errorText, QString::fromStdString("could not write " + (chosen / "e" / "e@1x.png").string() +
                                                                  ": disk full (its incomplete output was removed)"));
    EXPECT_FALSE(fs::exists(chosen / "e")); // the folder it made went with it
    EXPECT_EQ(result.entries[5].outcome, Outcome::failed);
    // Counts files that gave no output: the three here all have the outcome failed, none the
    // outcome skipped.
    EXPECT_EQ(result.skipped, 3);
    // Three whole files at two outputs each make the 6. The reasons follow list order, and the
    // write error is shortened to its cause, without the path shown in the entry.
    EXPECT_EQ(BatchPresetExport::resultToast(result),
              "Batch preset done · 3/6 files, 6 outputs · 1 failed: Renderer load failed: page said no · 1 failed: disk "
              "full · 1 failed: File name cannot name an output folder · 1 incomplete export removed");
    // Nothing landed beside the chosen folder.
    std::vector<std::string> top;
    for (const auto& item : fs::directory_iterator(dir.path()))
        top.push_back(item.path().filename().string());
    EXPECT_EQ(top, (std::vector<std::string>{"out"}));
}

// A per-file folder that is a link out of the chosen folder receives nothing: that file
// fails with a clear line, the others are written.
TEST_F(BatchExportRun, PerFileFoldersLinkedOutOfTheChosenFolderAreRefused)
{
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(chosen);
    // A relative link target is resolved from the folder holding the link, so this leads from
    // out/b to the sibling folder elsewhere.
    fs::create_directory_symlink("../elsewhere", chosen / "b");
    ExportPreset imageSet = pngPreset();
    imageSet.manifest = ManifestKind::iOSImageSet;
    // The two presets meet the link at different depths: the plain one would write straight into
    // b, the image set into b/b.imageset, where the link is a parent of the output folder.
    for (const ExportPreset& preset : {pngPreset(), imageSet}) {
        const BatchPresetExport::Result result = runWith(preset);
        ASSERT_EQ(result.entries.size(), 3u);
        EXPECT_EQ(result.entries[0].outcome, Outcome::ok);
        EXPECT_EQ(result.entries[1].outcome, Outcome::failed);
        ASSERT_TRUE(result.entries[1].errorText);
        EXPECT_TRUE(result.entries[1].errorText->startsWith("A symbolic link leads outside the chosen folder: "))
            << result.entries[1].errorText->toStdString();
        EXPECT_EQ(result.entries[2].outcome, Outcome::ok);
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "wrote through the link";
    }
}

// Temporaries of our naming that a killed run left in a per-file folder go at the next run.
TEST_F(BatchExportRun, StaleTemporariesInAFolderGoAtTheNextRun)
{
    fs::create_directories(chosen / "a");
    const fs::path stale = chosen / "a" / ".norv-0123456789ab.tmp";
    std::ofstream(stale) << "half";
    // Sets the file's time back an hour, so it does not look like one that was just written.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    runWith(pngPreset());
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(BatchExportRun, WebpOnlyPresetSkipsEveryFile)
{
    ExportPreset preset = pngPreset();
    preset.formats = {RasterFormat::webp};
    const BatchPresetExport::Result result = runWith(preset);
    ASSERT_EQ(result.entries.size(), 3u);
    for (const BatchFileStatus& status : result.entries) {
        EXPECT_EQ(status.outcome, Outcome::skipped);
        EXPECT_EQ(status.errorText, "No supported formats in preset");
    }
    // The page is made before the formats are looked at, but no further file is loaded once the
    // preset has nothing to render. The page is still closed.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create", "close"}));
    EXPECT_EQ(BatchPresetExport::resultToast(result), "Batch preset done · 0/3 files, 0 outputs · 3 skipped: No supported formats in preset");
    EXPECT_EQ(BatchPresetExport::usageFormat(preset), "webp");
}

TEST_F(BatchExportRun, RendererThatCannotBeMadeEndsTheRun)
{
    host.failCreate = true;
    const BatchPresetExport::Result result = runWith(pngPreset());
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::rendererFailed);
    EXPECT_TRUE(result.entries.empty());
    // There is no close here, as no page came into being.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create"}));
    EXPECT_EQ(BatchPresetExport::resultToast(result), "Batch failed: could not initialise renderer");
}

TEST_F(BatchExportRun, CancellingDuringAnEarlierFileDropsTheReport)
{
    std::stop_source stop;
    host.onRender = [&](const ExportJob& job) {
        // The stop arrives in b's first job, which then throws cancelled. By that time a is
        // finished and c.d has not begun, hence 1/3 in the toast.
        if (job.basename == "b")
            stop.request_stop();
    };
    const BatchPresetExport::Result result = runWith(pngPreset(), stop.get_token());
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::cancelled);
    // The entries are dropped on cancelling, yet the toast can still give the finished count,
    // because the counters are kept apart from them.
    EXPECT_TRUE(result.entries.empty());
    EXPECT_EQ(host.calls.back(), "close");
    EXPECT_EQ(BatchPresetExport::resultToast(result), "Batch cancelled · 1/3 files done");
    EXPECT_TRUE(fs::exists(chosen / "a" / "a@2x.png")); // what was written stays
}

TEST_F(BatchExportRun, CancellingDuringTheLastFileFailsOnlyThatFile)
{
    std::stop_source stop;
    host.onRender = [&](const ExportJob& job) {
        // With the last file on the page there is no later file left to hold back, so the run ends
        // as done and the stop shows up as that file's own failure.
        if (job.basename == "c.d")
            stop.request_stop();
    };
    const BatchPresetExport::Result result = runWith(pngPreset(), stop.get_token());
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(result.entries[2].outcome, Outcome::failed);
    EXPECT_FALSE(fs::exists(chosen / "c.d")); // stopped half way: nothing of it stays
    EXPECT_EQ(BatchPresetExport::resultToast(result),
              "Batch preset done · 2/3 files, 4 outputs · 1 failed: cancelled · 1 incomplete export removed");
}

TEST(BatchPresetExport, Destinations)
{
    // Each kind adds its own last step below the per-file folder: the image set is named after the
    // base, the app icon has a fixed name, and the other two use the folder as it is.
    const fs::path root = "/x";
    EXPECT_EQ(BatchPresetExport::destination(root, "B", ManifestKind::iOSImageSet), fs::path("/x/B/B.imageset"));
    EXPECT_EQ(BatchPresetExport::destination(root, "B", ManifestKind::iOSAppIcon),
              fs::path("/x/B/AppIcon.appiconset"));
    EXPECT_EQ(BatchPresetExport::destination(root, "B", ManifestKind::webFavicon), fs::path("/x/B"));
    EXPECT_EQ(BatchPresetExport::destination(root, "B", ManifestKind::none), fs::path("/x/B"));
}

TEST_F(BatchExportRun, ImageSetPresetWritesItsManifestPerFile)
{
    files.resize(1);
    const BatchPresetExport::Result result = runWith(ExportPreset::builtinIOSImageSet());
    EXPECT_EQ(result.ok, 1);
    EXPECT_TRUE(fs::exists(chosen / "a" / "a.imageset" / "Contents.json"));
}


// A manifest that cannot be written (its file or its folder a link out of the chosen folder)
// is a failed output of its file, reported with the reason the single export gives; the
// bundle is not whole without it, so its new images go too, and nothing goes through the
// link.
TEST_F(BatchExportRun, AManifestThatCannotBeWrittenIsAFailedOutputWithItsReason)
{
    files.resize(1);
    for (const auto& c : test::manifestPlaces()) {
        SCOPED_TRACE(c.path);
        // Each round starts from an empty tree, as all of them export the same base name and would
        // otherwise see the links and images of the round before.
        fs::remove_all(dir.path());
        const fs::path elsewhere = dir.path() / "elsewhere";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "keep") << "keep";
        const fs::path folder = BatchPresetExport::destination(chosen, "a", c.preset.manifest);
        test::linkOut(folder / c.path, elsewhere, c.folder);

        const BatchPresetExport::Result result = runWith(c.preset);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].outcome, Outcome::failed);
        // A missing reason becomes an empty string, so the searches below fail with a message and
        // no empty optional is read.
        const std::string reason = result.entries[0].errorText.value_or(QString()).toStdString();
        EXPECT_NE(reason.find("a symbolic link leads outside the export folder"), std::string::npos) << reason;
        EXPECT_NE(reason.find((folder / c.path).string()), std::string::npos) << reason;
        // The one failed output is the manifest. Images rendered before it are withdrawn with the
        // bundle, so outputs is 0 and not the number of images.
        EXPECT_EQ(result.failedOutputs, 1);
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(result.outputs, 0);
        // Plans again with the run's base name, size and folder to get the paths the run used for
        // its images.
        for (const ExportJob& job : ExportPlanner::plan("a", {16, 16}, c.preset, folder).jobs)
            EXPECT_FALSE(fs::exists(job.outputURL)) << job.outputURL;
        const QString toast = BatchPresetExport::resultToast(result);
        EXPECT_TRUE(toast.contains(QStringLiteral(" · 1 failed output"))) << toast.toStdString();
        // One entry means that keep is still the only thing in the link's target.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
        EXPECT_EQ(readFile(elsewhere / "keep"), "keep");

        // The single export stops on the same manifest with the same words (its images
        // written, as the favicon's icon reads them back).
        ExportPlan plan = ExportPlanner::plan("a", {16, 16}, c.preset, folder);
        for (const ExportJob& job : plan.jobs) {
            fs::create_directories(job.outputURL.parent_path());
            PNGWriter::write(Bitmap::filled(static_cast<int>(job.pixelWidth), static_cast<int>(job.pixelHeight), 9, 9,
                                            9, 255),
                             job.outputURL);
        }
        try {
            BatchPresetExport::writeManifests(c.preset, plan, "a");
            ADD_FAILURE() << "the manifest was written";
        } catch (...) {
            // The exception has to be described inside the handler, where current_exception still
            // refers to it. The batch adds a note about the removal, which the single export does
            // not, so it is appended before comparing.
            EXPECT_EQ(BatchPresetExport::describe(std::current_exception()).toStdString() +
                          " (its incomplete output was removed)",
                      reason);
        }
    }
}

// Base names over random lists (many repeats, names already suffixed), judged by what they
// must be: all different, the first of each name its own, a later one "name_N" that no
// listed file has.
TEST(BatchExportNames, EachFileGetsABaseNameOfItsOwn)
{
    // Suffixed names are in the pool to provoke clashes: for x, x, x_2 the second x may not become
    // x_2, since a listed file has that name, and a repeated x_2 may meet x_2_2 in the same way.
    const std::vector<std::string> pool{"x", "x_2", "x_3", "Y", "x_2_2", "a.b"};
    // With a fixed seed, and plain modulo in place of a library distribution, the lists are the
    // same on each run and platform.
    std::mt19937 random(62);
    for (int round = 0; round < 300; ++round) {
        std::vector<BatchFile> list;
        std::vector<std::string> own;
        // Gives 0 to 11 files, so the empty list is covered as well.
        const int size = static_cast<int>(random() % 12);
        for (int i = 0; i < size; ++i) {
            own.push_back(pool[random() % pool.size()]);
            // The numbered folder keeps the paths distinct while the base names repeat.
            list.push_back(file("/in/d" + std::to_string(i) + "/" + own.back() + ".svg", icon("#123456")));
        }
        const std::vector<std::string> bases = BatchPresetExport::distinctBaseNames(list);
        ASSERT_EQ(bases.size(), own.size());
        const std::set<std::string> listed(own.begin(), own.end());
        std::set<std::string> seen;
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_TRUE(seen.insert(bases[i]).second) << bases[i];
            // True when the search over the entries before i finds nothing, which makes this the
            // first file of its name.
            if (std::find(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(i), own[i]) ==
                own.begin() + static_cast<std::ptrdiff_t>(i)) {
                EXPECT_EQ(bases[i], own[i]);
                continue;
            }
            EXPECT_FALSE(listed.count(bases[i])) << bases[i];
            EXPECT_TRUE(bases[i].starts_with(own[i] + "_")) << bases[i];
        }
    }
}

using test::FakePool;
using test::PoolScript;

// Several pages at once give the report, counters, progress and files of a run that takes
// the files one after another: same-named files of other subfolders each get a folder and
// outputs of their own, named in list order.
TEST(BatchExportPool, ParallelPagesKeepTheOrderOfAOneByOneRun)
{
    std::vector<BatchFile> files;
    // Colours run from #000010 for f0 to #000023 for f13, so each of these outputs can be traced
    // to its file.
    for (int i = 0; i < 14; ++i)
        files.push_back(file("/in/f" + std::to_string(i) + ".svg", icon(("#0000" + std::to_string(10 + i)).c_str())));
    // The three x files sit at indexes 14, 15 and 17 with the failing file at 16, so a rename must
    // carry on past a failure: x, x_2, then x_3.
    files.push_back(file("/in/one/x.svg", icon("#111111")));
    files.push_back(file("/in/two/x.svg", icon("#222222")));
    files.push_back(file("/in/bad.svg", icon("#333333") + "<!--unloadable-->"));
    files.push_back(file("/in/three/x.svg", icon("#444444")));
    const BatchRunSettings settings{{}, false, 3};

    for (const int pages : {1, 2, 4}) {
        SCOPED_TRACE("pages " + std::to_string(pages));
        TempDir dir;
        const fs::path chosen = dir.path() / "out";
        fs::create_directories(chosen);
        FakePool pool(pages);
        const PoolScript& script = pool.script;
        // The callback appends without a lock, so it relies on the run reporting from one thread
        // at a time. The check below also wants the reports in list order, whichever page finishes
        // first.
        std::vector<int> reported;
        const BatchPresetExport::Result result = BatchPresetExport::run(
            files, pngPreset(), chosen, settings, pool.first(), {}, [&](int index, int) { reported.push_back(index); },
            pool.more());

        EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::done);
        ASSERT_EQ(result.entries.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(result.entries[i].id, files[i].id);
            EXPECT_EQ(result.entries[i].outcome, files[i].id == "/in/bad.svg" ? Outcome::failed : Outcome::ok);
        }
        std::vector<int> expected;
        for (int i = 0; i < static_cast<int>(files.size()); ++i)
            expected.push_back(i);
        EXPECT_EQ(reported, expected);
        // Eighteen files less the unloadable one, at two outputs each, give 17 and 34; the second
        // and third x are the two renamed.
        EXPECT_EQ(result.ok, 17);
        EXPECT_EQ(result.outputs, 34);
        EXPECT_EQ(result.skipped, 1);
        EXPECT_EQ(result.replaced, 0); // no file of the run replaces another's
        EXPECT_EQ(result.renamed, 2);
        EXPECT_NE(readFile(chosen / "x" / "x@1x.png").find("#111111"), std::string::npos);
        EXPECT_NE(readFile(chosen / "x_2" / "x_2@1x.png").find("#222222"), std::string::npos);
        EXPECT_NE(readFile(chosen / "x_3" / "x_3@2x.png").find("#444444"), std::string::npos);
        // This entry's outcome is ok, so errorText can also carry a note on a file that succeeded.
        EXPECT_EQ(result.entries[15].errorText, QStringLiteral("Exported as x_2: an earlier file of the run is named x"));
        EXPECT_NE(readFile(chosen / "f13" / "f13@2x.png").find("#000023"), std::string::npos);
        // Proves that the pages really overlapped; without it, a run that used a single page of
        // the pool would pass the other checks too.
        if (pages > 1)
            EXPECT_GT(script.mostAtOnce.load(), 1);
        else
            EXPECT_EQ(script.mostAtOnce.load(), 1);
    }
}

// Cancelling while several files are on their pages: no file starts after it, the files
// already on a page end, and the run ends cancelled counting the finished ones.
TEST(BatchExportPool, CancellingStartsNoFurtherFile)
{
    std::vector<BatchFile> files;
    // Left alone, these files would take 40 renders, far above the limits checked below.
    for (int i = 0; i < 20; ++i)
        files.push_back(file("/in/f" + std::to_string(i) + ".svg", icon("#123456")));
    TempDir dir;
    const fs::path chosen = dir.path() / "out";
    fs::create_directories(chosen);
    FakePool pool(3);
    const PoolScript& script = pool.script;
    std::stop_source stop;
    pool.stopAt(5, stop);
    const BatchPresetExport::Result result = BatchPresetExport::run(
        files, pngPreset(), chosen, BatchRunSettings{{}, false, 3}, pool.first(), stop.get_token(), {},
        pool.more());
    EXPECT_EQ(result.ending, BatchPresetExport::Result::Ending::cancelled);
    EXPECT_TRUE(result.entries.empty());
    // The checks from here on are upper limits, since thread timing decides how far each page had
    // come when the stop arrived.
    EXPECT_LE(result.ok, 3);
    // Each job renders at most once more on each of the three pages after the cut.
    EXPECT_LE(script.rendered.load(), 5 + 3);
    int folders = 0;
    // A file that gets as far as writing has a folder of its own here, so the number of folders
    // limits how many files were started.
    for (const auto& entry : fs::directory_iterator(chosen)) {
        (void)entry;
        ++folders;
    }
    EXPECT_LE(folders, 5);
}

} // namespace
} // namespace norv
