// Files a folder run does not write are said, each with its reason: grouped in the toast
// and per file in the batch strip when the folder is the open batch's. A full disk is a
// real one (a small tmpfs), so the write fails where it fails for the user.
#include <QDir>

#include <fstream>

#include "feature_fixture.h"
#include "folder_answer.h"
#include "model/export/export_environment.h"
#include "small_filesystem.h"

namespace norv {
namespace {

using test::FolderAnswer;
using test::qpath;
using test::TestModel;
namespace fs = std::filesystem;

class FolderRunReasons : public test::FeatureFixture {
protected:
    std::shared_ptr<FolderAnswer> panel = std::make_shared<FolderAnswer>();

    TestModel& folderRunModel()
    {
        TestModel& m = makeFeatureModel();
        auto environment = std::make_shared<ExportEnvironment>();
        environment->prompts = panel;
        m.setExportEnvironment(environment);
        return m;
    }
};

std::string icon(int i)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect fill=\"#ff0000\" width=\"" +
           std::to_string(i % 8 + 1) + "\" height=\"8\"/></svg>";
}

TEST_F(FolderRunReasons, AFullDiskIsNamedForEveryFileItKeptOut)
{
    const fs::path disk = dir.path() / "disk";
    const test::SmallFilesystem small(disk, 512 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << "a small file system is needed: " << small.whyNot();
    const fs::path in = disk / "in";
    fs::create_directories(in);
    constexpr int kIcons = 40;
    for (int i = 0; i < kIcons; ++i)
        std::ofstream(in / QStringLiteral("icon%1.svg").arg(i, 2, 10, QLatin1Char('0')).toStdString()) << icon(i);
    std::ofstream(in / "refused.svg") << "<svg><g></svg>";
    // Room for three outputs of a page each.
    ASSERT_TRUE(small.fillLeaving(3));

    TestModel& m = folderRunModel();
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(in)));
    settle();
    ASSERT_EQ(m.batchSession().size(), std::size_t(kIcons + 1));
    panel->answer = QUrl::fromLocalFile(qpath(in));
    m.runBatchApplyToFolder();
    ASSERT_TRUE(test::waitUntil([&] { return !m.isExportRunning(); }));

    // (The optimizer's saving stands between the counts and the reasons.)
    const QString toast = m.toast().value_or(QString());
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Batch done \u00B7 3/41 \u2192 in-norv \u00B7 "))) << toast.toStdString();
    EXPECT_TRUE(toast.endsWith(QStringLiteral(" \u00B7 37 not written: No space left on device \u00B7 1 not written: SVG "
                                              "parse failed")))
        << toast.toStdString();
    // Whatever was written is whole; nothing else is left in the folder.
    int whole = 0;
    for (const auto& item : fs::directory_iterator(disk / "in-norv")) {
        std::ifstream file(item.path());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(text.starts_with("<svg") && text.ends_with("</svg>")) << item.path() << ": " << text;
        ++whole;
    }
    EXPECT_EQ(whole, 3);

    // Per file in the batch strip: written, or not written and why.
    std::map<std::string, int> seen;
    ASSERT_EQ(m.batchExportReport().size(), std::size_t(kIcons + 1));
    for (const BatchFileStatus& status : m.batchExportReport()) {
        const QString name = QFileInfo(status.fileID).fileName();
        switch (status.outcome) {
        case BatchFileStatus::Outcome::ok:
            ++seen["ok"];
            EXPECT_FALSE(status.errorText) << name.toStdString();
            break;
        case BatchFileStatus::Outcome::failed:
            ++seen["failed"];
            EXPECT_EQ(status.errorText, QStringLiteral("Not written: No space left on device")) << name.toStdString();
            break;
        case BatchFileStatus::Outcome::skipped:
            ++seen["skipped"];
            EXPECT_EQ(name, QStringLiteral("refused.svg"));
            EXPECT_TRUE(status.errorText && status.errorText->startsWith(QStringLiteral("Not written: SVG parse failed: ")))
                << status.errorText.value_or(QString()).toStdString();
            break;
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"failed", 37}, {"ok", 3}, {"skipped", 1}}));
}

// A disk with no room for any output: every file says why, and the run leaves no empty
// output folder behind.
TEST_F(FolderRunReasons, AFullDiskLeavesNoEmptyOutputFolder)
{
    const fs::path disk = dir.path() / "disk";
    const test::SmallFilesystem small(disk, 256 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << "a small file system is needed: " << small.whyNot();
    const fs::path in = disk / "in";
    fs::create_directories(in);
    for (int i = 0; i < 5; ++i)
        std::ofstream(in / ("icon" + std::to_string(i) + ".svg")) << icon(i);
    ASSERT_TRUE(small.fillLeaving(0));

    TestModel& m = folderRunModel();
    panel->answer = QUrl::fromLocalFile(qpath(in));
    m.runBatchApplyToFolder();
    ASSERT_TRUE(test::waitUntil([&] { return !m.isExportRunning(); }));
    EXPECT_EQ(m.toast(), QStringLiteral("Batch done \u00B7 0/5 \u2192 in-norv \u00B7 5 not written: No space left on "
                                        "device \u00B7 empty in-norv removed"));
    EXPECT_FALSE(fs::exists(disk / "in-norv"));
}

// A folder run over another folder leaves the open batch's report alone.
TEST_F(FolderRunReasons, AnotherFoldersRunLeavesTheBatchStripAlone)
{
    const fs::path set = dir.path() / "set", other = dir.path() / "other";
    fs::create_directories(set);
    fs::create_directories(other);
    std::ofstream(set / "a.svg") << icon(1);
    std::ofstream(other / "b.svg") << "<svg><g></svg>";
    TestModel& m = folderRunModel();
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(set)));
    settle();
    panel->answer = QUrl::fromLocalFile(qpath(set));
    m.runBatchApplyToFolder();
    ASSERT_TRUE(test::waitUntil([&] { return !m.isExportRunning(); }));
    const std::vector<BatchFileStatus> ofTheSet{{qpath(set / "a.svg"), BatchFileStatus::Outcome::ok}};
    EXPECT_EQ(m.batchExportReport(), ofTheSet);

    panel->answer = QUrl::fromLocalFile(qpath(other));
    m.runBatchApplyToFolder();
    ASSERT_TRUE(test::waitUntil([&] { return !m.isExportRunning(); }));
    EXPECT_EQ(m.toast(), QStringLiteral("Batch done \u00B7 0/1 \u2192 other-norv \u00B7 1 not written: SVG parse failed \u00B7 "
                                        "empty other-norv removed"));
    EXPECT_EQ(m.batchExportReport(), ofTheSet);
}

} // namespace
} // namespace norv
