// Quick Export end to end: real icons opened as a document and as a three-file batch,
// written by saved presets into per-preset folders by the off-screen web renderer, the
// images read back; a run cancelled midway leaves only whole files.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "app/canvas_module/web_canvas.h"
#include "app/run_renderer.h"
#include "canvas/svg_canvas.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "test_data.h"
#include "live_test_support.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

QUuid qid(const ExportPreset& preset)
{
    return QUuid::fromString(QString::fromStdString(preset.id.string()));
}

// Every file under root that is a temporary or not a whole image (manifests aside).
std::vector<std::string> brokenFiles(const fs::path& root)
{
    std::vector<std::string> broken;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& path = entry.path();
        const std::string name = path.filename().string();
        if (name.ends_with(".tmp") || name.starts_with(".norv-")) {
            broken.push_back(path.string());
            continue;
        }
        if (path.extension() == ".png" && QImage(test::qpath(path)).isNull())
            broken.push_back(path.string());
    }
    return broken;
}

class QuickExportEngineTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::LiveModel model{dir.path()};
    QList<QUrl> revealed;
    std::shared_ptr<ExportEnvironment> exportEnvironment;
    const fs::path flags = test::sharedDir() / "data" / "icons" / "flag-icons";
    const fs::path out = dir.path() / "Quick";

    void SetUp() override
    {
        for (const char* name : {"bd.svg", "bg.svg", "dk.svg"})
            if (!fs::exists(flags / name))
                GTEST_SKIP() << "shared icons not found at " << flags;
        exportEnvironment = makeStandardExportEnvironment();
        exportEnvironment->revealInFileManager = [this](const QUrl& url) { revealed << url; };
        model->setExportEnvironment(exportEnvironment);
        fs::create_directories(out);
        ASSERT_TRUE(model->setQuickExportConfig(
            QUrl::fromLocalFile(test::qpath(out)),
            {qid(ExportPreset::builtinWeb()), qid(ExportPreset::builtinIOSImageSet())}));
    }
    bool finished() { return test::spinUntil([&] { return !model->isExportRunning(); }, test::kLastResortMs); }

    // `count` shared icons of every set opened as a batch.
    void openSharedBatch(std::size_t count)
    {
        const std::vector<fs::path> icons = test::sharedIcons();
        if (icons.size() < count)
            GTEST_SKIP() << "shared icons not found";
        const fs::path batch = dir.path() / "Batch";
        fs::create_directories(batch);
        for (std::size_t i = 0; i < count; ++i)
            fs::copy_file(icons[i * 37 % icons.size()], batch / ("icon" + std::to_string(i) + ".svg"));
        model->ingestBatchFolder(QUrl::fromLocalFile(test::qpath(batch)));
        ASSERT_TRUE(test::spinUntil([&] { return model->batchMode() && model->batchSession().size() == count; }));
    }
};

// Every file below root by relative path: images as pixels, other files as bytes.
std::map<std::string, QByteArray> contents(const fs::path& root)
{
    std::map<std::string, QByteArray> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.path().extension() == ".png") {
            const QImage image = QImage(test::qpath(entry.path())).convertToFormat(QImage::Format_ARGB32);
            files[name] = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) +
                          QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height());
        } else {
            files[name] = QByteArray::fromStdString(test::readFile(entry.path()));
        }
    }
    return files;
}

TEST_F(QuickExportEngineTest, ThreeFileBatchIntoPerPresetFolders)
{
    const fs::path batch = dir.path() / "Flags";
    fs::create_directories(batch);
    for (const char* name : {"bd.svg", "bg.svg", "dk.svg"})
        fs::copy_file(flags / name, batch / name);
    model->ingestBatchFolder(QUrl::fromLocalFile(test::qpath(batch)));
    ASSERT_TRUE(test::spinUntil([&] { return model->batchMode() && model->batchSession().size() == 3; }));

    model->runQuickExport();
    ASSERT_TRUE(model->showProgressSheet());
    ASSERT_TRUE(finished());
    ASSERT_TRUE(model->toast());
    // Web: 1x and 2x PNG; iOS image set: 1x, 2x, 3x PNG.
    EXPECT_EQ(*model->toast(), QStringLiteral("Quick Export · 3/3 files, 15 outputs"));
    ASSERT_EQ(model->batchExportReport().size(), 3u);
    for (const BatchFileStatus& status : model->batchExportReport())
        EXPECT_EQ(status.outcome, BatchFileStatus::Outcome::ok) << status.errorText.value_or("").toStdString();

    const fs::path web = out / ExportPreset::builtinWeb().name;
    const fs::path imageSets = out / ExportPreset::builtinIOSImageSet().name;
    for (const std::string stem : {"bd", "bg", "dk"}) {
        const QImage large(test::qpath(web / stem / (stem + "@2x.png")));
        ASSERT_FALSE(large.isNull()) << stem;
        EXPECT_EQ(large.size(), QSize(1280, 960)) << stem;
        const fs::path set = imageSets / stem / (stem + ".imageset");
        EXPECT_TRUE(fs::exists(set / "Contents.json")) << stem;
        EXPECT_FALSE(QImage(test::qpath(set / (stem + "@3x.png"))).isNull()) << stem;
    }
    // Each file is drawn from its own text: Bangladesh green, Denmark red, at a corner.
    const QImage bd(test::qpath(web / "bd" / "bd@1x.png"));
    const QImage dk(test::qpath(web / "dk" / "dk@1x.png"));
    EXPECT_GT(bd.pixelColor(20, 20).green(), 80);
    EXPECT_LT(bd.pixelColor(20, 20).red(), 30);
    EXPECT_GT(dk.pixelColor(20, 20).red(), 170);
    EXPECT_LT(dk.pixelColor(20, 20).green(), 40);
    EXPECT_TRUE(brokenFiles(out).empty());
    EXPECT_EQ(revealed, QList<QUrl>{QUrl::fromLocalFile(test::qpath(out))});
}

// A batch of shared icons on several pages gives the images, manifests, report and toast
// that one page gives.
TEST_F(QuickExportEngineTest, SeveralPagesGiveTheFilesOfOnePage)
{
    openSharedBatch(8);
    if (IsSkipped() || HasFatalFailure())
        return;
    exportEnvironment->batchPages = 1;
    model->runQuickExport();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(model->toast());
    const QString oneToast = *model->toast();
    EXPECT_EQ(oneToast, QStringLiteral("Quick Export · 8/8 files, 40 outputs"));
    const std::vector<BatchFileStatus> oneReport = model->batchExportReport();
    const std::map<std::string, QByteArray> onePage = contents(out);
    ASSERT_EQ(onePage.size(), 8u * (2 + 3 + 1)); // web PNGs, image set PNGs and Contents.json

    fs::remove_all(out);
    exportEnvironment->batchPages = 4;
    model->runQuickExport();
    ASSERT_TRUE(finished());
    EXPECT_EQ(model->toast(), oneToast);
    ASSERT_EQ(model->batchExportReport().size(), oneReport.size());
    for (std::size_t i = 0; i < oneReport.size(); ++i) {
        EXPECT_EQ(model->batchExportReport()[i].id, oneReport[i].id);
        EXPECT_EQ(model->batchExportReport()[i].outcome, oneReport[i].outcome);
    }
    const std::map<std::string, QByteArray> pages = contents(out);
    ASSERT_EQ(pages.size(), onePage.size());
    for (const auto& [name, bytes] : onePage) {
        ASSERT_TRUE(pages.count(name)) << name;
        EXPECT_TRUE(pages.at(name) == bytes) << name << " differs";
    }
}

// Cancelled while several pages are busy: no file starts after it, the count is of the files
// that started, and every file left is whole.
TEST_F(QuickExportEngineTest, CancelledOnSeveralPagesLeavesWholeFilesAndACount)
{
    openSharedBatch(30);
    if (IsSkipped() || HasFatalFailure())
        return;
    exportEnvironment->batchPages = 3;
    model->runQuickExport();
    ASSERT_TRUE(test::spinUntil(
        [&] { return model->exportProgress() && model->exportProgress()->completed >= 4; }, 180000));
    model->cancelExport();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(model->toast());
    const QString toast = *model->toast();
    ASSERT_TRUE(toast.startsWith(QStringLiteral("Quick Export cancelled · ")) && toast.endsWith(QStringLiteral("/30 files")))
        << toast.toStdString();
    const int counted = toast.section(QStringLiteral("· "), 1).section(u'/', 0, 0).toInt();
    EXPECT_TRUE(model->batchExportReport().empty());
    EXPECT_FALSE(model->showProgressSheet());
    EXPECT_TRUE(brokenFiles(out).empty());
    // A file that started has its web folder unless the cut came before its first preset.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(out / ExportPreset::builtinWeb().name)) {
        (void)entry;
        ++folders;
    }
    EXPECT_GE(counted, 2);
    EXPECT_LT(counted, 30);
    EXPECT_LE(folders, counted);
    EXPECT_GE(folders, counted - 3);
}

TEST_F(QuickExportEngineTest, OpenDocumentWithItsMappingsAndACancelledRun)
{
    model->load(QUrl::fromLocalFile(test::qpath(flags / "dk.svg")));
    ASSERT_TRUE(test::spinUntil([&] { return model->loadedSVG().has_value() && !model->entries().empty(); }));
    // Denmark's red becomes blue in every exported file.
    for (const PaletteEntry& entry : model->entries())
        if (entry.source.compare(QStringLiteral("#ffffff"), Qt::CaseInsensitive) != 0)
            model->setTarget(entry.id, QStringLiteral("#0000ff"));

    model->runQuickExport();
    ASSERT_TRUE(finished());
    EXPECT_EQ(model->toast(), QStringLiteral("Quick Export · 5 files to Quick"));
    const QImage dk(test::qpath(out / ExportPreset::builtinWeb().name / "dk@1x.png"));
    ASSERT_FALSE(dk.isNull());
    EXPECT_LT(dk.pixelColor(20, 20).red(), 40);
    EXPECT_GT(dk.pixelColor(20, 20).blue(), 170);
    EXPECT_TRUE(fs::exists(out / ExportPreset::builtinIOSImageSet().name / "dk.imageset" / "Contents.json"));

    // Again, cancelled once the first file is written: every file left is whole.
    fs::remove_all(out);
    model->runQuickExport();
    ASSERT_TRUE(test::spinUntil([&] { return model->exportProgress() && model->exportProgress()->completed >= 1; }, test::kLastResortMs));
    model->cancelExport();
    ASSERT_TRUE(finished());
    EXPECT_EQ(model->toast(), QStringLiteral("Quick Export cancelled"));
    EXPECT_FALSE(model->showProgressSheet());
    EXPECT_TRUE(brokenFiles(out).empty());
    EXPECT_FALSE(fs::exists(out / ExportPreset::builtinIOSImageSet().name / "dk.imageset" / "Contents.json"));
}

} // namespace
} // namespace norv
