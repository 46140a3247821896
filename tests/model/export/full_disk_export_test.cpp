// Batch exports onto a disk that fills up part way: a file that does not complete takes
// back every file and folder it made, so no folder is left empty and no bundle (an image
// set, a favicon folder) without its manifest, and each such file says why and that its
// output was removed. The images go through the real PNG writer onto a small file system
// of their own.
#include "export/image_writer.h"
#include "model/export/batch_export.h"
#include "model/export/quick_export.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace norv {
namespace {
namespace fs = std::filesystem;
using test::SmallDisk;
using test::TempDir;

// Writes every job as a PNG of noise at the job's size (noise does not pack, so each file
// takes about four bytes a pixel) through the export's own PNG writer.
class NoiseHost final : public BatchRendererHost, public ExportRenderer {
public:
    void create(const std::string&, std::stop_token) override {}
    void load(const std::string&, std::stop_token) override {}
    ExportRenderer& renderer() override { return *this; }
    void close() override {}
    void render(const ExportJob& job, std::stop_token) override
    {
        Bitmap image(static_cast<std::int32_t>(job.pixelWidth), static_cast<std::int32_t>(job.pixelHeight));
        std::mt19937 random(static_cast<std::uint32_t>(job.pixelWidth));
        for (auto& byte : image.rgba)
            byte = static_cast<std::uint8_t>(random());
        PNGWriter::write(image, job.outputURL, FileSync::atRunEnd);
    }
};

BatchFile file(const std::string& name, int side)
{
    BatchFile f;
    f.id = QString::fromStdString("/in/" + name + ".svg");
    f.url = QUrl::fromLocalFile(f.id);
    const std::string s = std::to_string(side);
    f.sourceSVG = QString::fromStdString("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s +
                                         "\"><rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#336699\"/></svg>");
    return f;
}

// Whether a folder below `root` is empty, or a bundle lacks its manifest: what a failed
// file must not leave behind.
std::vector<std::string> leftovers(const fs::path& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory())
            continue;
        const fs::path& folder = entry.path();
        if (fs::is_empty(folder))
            found.push_back("empty folder " + folder.string());
        if (folder.extension() == ".imageset" && !fs::exists(folder / "Contents.json"))
            found.push_back("image set without its manifest " + folder.string());
        if (fs::exists(folder / "favicon-16.png") && !fs::exists(folder / "manifest.webmanifest"))
            found.push_back("favicon folder without its manifest " + folder.string());
    }
    return found;
}

struct DiskCase {
    const char* name;
    const ExportPreset& preset;
};

class FullDiskExport : public ::testing::TestWithParam<DiskCase> {
protected:
    // The first icon is small enough to complete where the preset's sizes follow the
    // document; the others, 100 units wide, fill the disk part way through.
    std::vector<BatchFile> files{file("icon1", 8),   file("icon2", 100), file("icon3", 100),
                                 file("icon4", 100), file("icon5", 100)};
    BatchRunSettings settings{{}, false, 3};
    TempDir dir;
};

void expectReasons(const std::vector<BatchFileStatus>& entries)
{
    for (const BatchFileStatus& status : entries) {
        if (status.outcome == BatchFileStatus::Outcome::ok)
            continue;
        const std::string text = status.errorText.value_or(QString()).toStdString();
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
        EXPECT_NE(text.find("its incomplete output was removed"), std::string::npos) << text;
    }
}

TEST_P(FullDiskExport, PresetRunLeavesNothingOfTheFilesThatFailed)
{
    const SmallDisk disk(dir.path() / "disk", 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    NoiseHost host;
    const BatchPresetExport::Result result =
        BatchPresetExport::run(files, GetParam().preset, disk.path(), settings, host);

    ASSERT_EQ(result.entries.size(), files.size());
    EXPECT_GE(result.skipped, 4);
    EXPECT_EQ(result.takenBack, result.skipped);
    expectReasons(result.entries);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (result.entries[i].outcome != BatchFileStatus::Outcome::ok) {
            EXPECT_FALSE(fs::exists(disk.path() / ("icon" + std::to_string(i + 1)))) << i;
        }
    EXPECT_EQ(leftovers(disk.path()), std::vector<std::string>());
    const QString toast = BatchPresetExport::resultToast(result);
    EXPECT_TRUE(toast.contains(QString::number(result.takenBack) + QStringLiteral(" incomplete export")))
        << toast.toStdString();
}

TEST_P(FullDiskExport, QuickExportLeavesNothingOfThePairsThatFailed)
{
    const SmallDisk disk(dir.path() / "disk", 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    NoiseHost host;
    const QuickExport::BatchResult result =
        QuickExport::runBatch(files, {GetParam().preset}, disk.path(), settings, host, {});

    ASSERT_EQ(result.report.size(), files.size());
    EXPECT_GE(result.skipped, 4);
    EXPECT_EQ(result.takenBack, result.skipped);
    expectReasons(result.report);
    EXPECT_EQ(leftovers(disk.path()), std::vector<std::string>());
    const QString toast = QuickExport::batchToast(result);
    EXPECT_TRUE(toast.contains(QString::number(result.takenBack) + QStringLiteral(" incomplete export")))
        << toast.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Presets, FullDiskExport,
                         ::testing::Values(DiskCase{"WebFavicon", ExportPreset::builtinWebFavicon()},
                                           DiskCase{"ImageSet", ExportPreset::builtinIOSImageSet()}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace norv
