// Batch Quick Export on several pages at once, over fake pages: the report, counters,
// progress and files of a run are those of a run that takes the files one after another;
// cancelling starts no further file and counts the files that were on a page.
#include "model/export/quick_export.h"

#include "pool_page.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace norv {
namespace {

using test::readFile;
using test::TempDir;
namespace fs = std::filesystem;
using Outcome = BatchFileStatus::Outcome;

using test::FakePool;
using test::PoolScript;

BatchFile file(const std::string& path, std::string svg)
{
    BatchFile f;
    f.id = QString::fromStdString(path);
    f.url = QUrl::fromLocalFile(f.id);
    f.sourceSVG = QString::fromStdString(std::move(svg));
    return f;
}

std::string icon(const std::string& color)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect fill=\"" + color +
           "\" width=\"16\" height=\"16\"/></svg>";
}

ExportPreset preset(const std::string& name, ManifestKind manifest)
{
    ExportPreset p = ExportPreset::builtinWeb(); // png at 1x and 2x
    p.id = Uuid::random();
    p.name = name;
    p.manifest = manifest;
    return p;
}

struct PoolRun {
    QuickExport::BatchResult result;
    std::vector<std::int64_t> progress;
    std::map<std::string, std::string> tree; // every file under the folder, by relative path
    int mostAtOnce = 0;
};

PoolRun runOn(int pages, const std::vector<BatchFile>& files, const std::vector<ExportPreset>& presets,
          const std::set<std::string>& failingParts, const fs::path& folder)
{
    FakePool pool(pages);
    pool.script.failingParts = failingParts;
    PoolRun run;
    run.result = QuickExport::runBatch(
        files, presets, folder, BatchRunSettings{{}, false, 3}, pool.first(), {},
        [&](std::int64_t done, std::int64_t total) {
            EXPECT_EQ(total, static_cast<std::int64_t>(files.size() * presets.size()));
            run.progress.push_back(done);
        },
        pool.more());
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            run.tree[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    run.mostAtOnce = pool.script.mostAtOnce.load();
    return run;
}

// Several pages give the report, counters, progress, toast and files of one page: files
// that cannot be loaded, presets that fail for one file, same-named files of other subfolders
// under names of their own and manifests all come out as in a one-by-one run.
TEST(QuickExportPool, ParallelPagesKeepTheOrderOfAOneByOneRun)
{
    std::vector<BatchFile> files;
    for (int i = 0; i < 12; ++i)
        files.push_back(file("/in/f" + std::to_string(i) + ".svg", icon("#0000" + std::to_string(10 + i))));
    files.push_back(file("/in/one/x.svg", icon("#111111")));
    files.push_back(file("/in/bad.svg", icon("#333333") + "<!--unloadable-->"));
    files.push_back(file("/in/two/x.svg", icon("#222222")));
    files.push_back(file("/in/half.svg", icon("#555555")));
    files.push_back(file("/in/none.svg", icon("#666666")));
    const std::vector<ExportPreset> presets{preset("Web", ManifestKind::none),
                                            preset("Sets", ManifestKind::iOSImageSet)};
    // "half" fails in the image sets only; "none" fails everywhere.
    const std::set<std::string> failing{"Sets/half/", "/none/"};

    // Every run writes into the same folder, so that error texts naming paths compare.
    TempDir dir;
    const fs::path folder = dir.path() / "Quick";
    const PoolRun one = runOn(1, files, presets, failing, folder);
    EXPECT_EQ(one.mostAtOnce, 1);
    ASSERT_EQ(one.result.ending, QuickExport::BatchResult::Ending::done);
    EXPECT_EQ(QuickExport::batchToast(one.result),
              QStringLiteral("Quick Export · 16/17 files, 58 outputs · 5 skipped · 1 failed: Renderer load "
                             "failed: page said no · 1 failed: disk full · 3 incomplete exports removed · 1 renamed: "
                             "same name as an earlier file"));
    ASSERT_EQ(one.result.report.size(), files.size());
    const std::vector<BatchFileStatus>& report = one.result.report;
    EXPECT_EQ(report[13].outcome, Outcome::failed);
    EXPECT_TRUE(report[13].errorText->startsWith(QStringLiteral("Renderer load failed: ")));
    EXPECT_EQ(report[15].outcome, Outcome::ok);
    EXPECT_EQ(report[15].errorText, QStringLiteral("1 preset(s) failed"));
    EXPECT_EQ(report[16].outcome, Outcome::failed);
    EXPECT_TRUE(report[16].errorText->contains(QStringLiteral("disk full")));
    std::vector<std::int64_t> steps;
    for (std::int64_t k = 1; k <= 34; ++k)
        if (k != 27) // the unloadable file's two pairs are counted at once
            steps.push_back(k);
    EXPECT_EQ(one.progress, steps);
    // The later x.svg has files of its own; the earlier one's stay.
    EXPECT_NE(one.tree.at("Web/x/x@1x.png").find("#111111"), std::string::npos);
    EXPECT_NE(one.tree.at("Web/x_2/x_2@1x.png").find("#222222"), std::string::npos);
    EXPECT_EQ(report[14].errorText, QStringLiteral("Exported as x_2: an earlier file of the run is named x"));
    EXPECT_TRUE(one.tree.count("Sets/f3/f3.imageset/Contents.json"));

    for (const int pages : {2, 4, 6}) {
        SCOPED_TRACE("pages " + std::to_string(pages));
        fs::remove_all(folder);
        const PoolRun many = runOn(pages, files, presets, failing, folder);
        EXPECT_GT(many.mostAtOnce, 1);
        EXPECT_EQ(many.result.ending, QuickExport::BatchResult::Ending::done);
        EXPECT_EQ(QuickExport::batchToast(many.result), QuickExport::batchToast(one.result));
        ASSERT_EQ(many.result.report.size(), report.size());
        for (std::size_t i = 0; i < report.size(); ++i) {
            EXPECT_EQ(many.result.report[i].id, files[i].id);
            EXPECT_EQ(many.result.report[i].outcome, report[i].outcome) << i;
            EXPECT_EQ(many.result.report[i].errorText, report[i].errorText) << i;
        }
        EXPECT_EQ(many.progress, one.progress);
        EXPECT_EQ(many.tree, one.tree);
    }
}

// Cancelling while several files are on their pages: no file starts after it, the files on
// a page end (their pairs cut short), the count is of the files that started, and every file
// written is whole.
TEST(QuickExportPool, CancellingStartsNoFurtherFile)
{
    std::vector<BatchFile> files;
    for (int i = 0; i < 24; ++i)
        files.push_back(file("/in/f" + std::to_string(i) + ".svg", icon("#0000" + std::to_string(10 + i))));
    const std::vector<ExportPreset> presets{preset("Web", ManifestKind::none), preset("More", ManifestKind::none)};
    TempDir dir;
    const fs::path folder = dir.path() / "Quick";
    FakePool pool(3);
    const PoolScript& script = pool.script;
    std::stop_source stop;
    pool.stopAt(7, stop);
    std::vector<std::int64_t> progress;
    const QuickExport::BatchResult result = QuickExport::runBatch(
        files, presets, folder, BatchRunSettings{{}, false, 3}, pool.first(), stop.get_token(),
        [&](std::int64_t done, std::int64_t) { progress.push_back(done); }, pool.more());

    EXPECT_EQ(result.ending, QuickExport::BatchResult::Ending::cancelled);
    EXPECT_TRUE(result.report.empty());
    const auto started = static_cast<std::int64_t>(script.started.size());
    EXPECT_EQ(result.filesDone, started) << "every file that started ran its preset loop";
    EXPECT_GE(started, 2);
    EXPECT_LE(started, 7);
    EXPECT_LE(script.rendered.load(), 7 + 3);
    EXPECT_EQ(QuickExport::batchToast(result),
              QStringLiteral("Quick Export cancelled · %1/24 files").arg(started));
    for (std::size_t k = 1; k < progress.size(); ++k)
        EXPECT_EQ(progress[k], progress[k - 1] + 1);
    // Only files that started have folders; each file written holds its whole text.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string stem = entry.path().parent_path().filename().string();
        const std::string colour = "#0000" + std::to_string(10 + std::stoi(stem.substr(1)));
        const std::string text = readFile(entry.path());
        EXPECT_NE(text.find(colour), std::string::npos) << entry.path();
        EXPECT_TRUE(text.ends_with("</svg>")) << entry.path();
        EXPECT_TRUE(script.started.count(text)) << entry.path();
    }
}

// A page whose first file cannot be loaded fails that file only; the run goes on.
TEST(QuickExportPool, AFurtherPageThatCannotLoadFailsOnlyItsFile)
{
    const std::vector<BatchFile> files{file("/in/a.svg", icon("#101010")),
                                       file("/in/b.svg", icon("#202020") + "<!--unloadable-->"),
                                       file("/in/c.svg", icon("#303030"))};
    TempDir dir;
    const PoolRun run = runOn(3, files, {preset("Web", ManifestKind::none)}, {}, dir.path() / "Quick");
    EXPECT_EQ(QuickExport::batchToast(run.result),
              QStringLiteral("Quick Export · 2/3 files, 4 outputs · 1 skipped · 1 failed: Renderer load failed: page said no"));
    ASSERT_EQ(run.result.report.size(), 3u);
    EXPECT_EQ(run.result.report[1].outcome, Outcome::failed);
    EXPECT_EQ(run.result.report[2].outcome, Outcome::ok);
}

} // namespace
} // namespace norv
