// The preset export end to end: a real icon loaded into the model, written through a preset
// by the off-screen web renderer from the export worker, and the files read back.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/app_model.h"
#include "test_data.h"
#include "live_test_support.h"

namespace norv {
namespace {

// Loading and exporting both finish on later turns of the event loop, so each is started, then
// waited for with spinUntil, before its result is read. The temporary folder is declared before
// the model and so outlives it.
TEST(PresetExportEngineTest, RealIconWritesReadableImagesAndManifest)
{
    // Bulgaria's flag: white, green and red stripes of equal height, 640 × 480.
    const std::filesystem::path icon = test::sharedDir() / "data" / "icons" / "flag-icons" / "bg.svg";
    if (!std::filesystem::exists(icon))
        GTEST_SKIP() << "shared icons not found at " << icon;
    test::TempDir dir;
    test::LiveModel live(dir.path());
    AppModel& model = *live;

    model.load(QUrl::fromLocalFile(test::qpath(icon)));
    ASSERT_TRUE(test::spinUntil([&] { return model.loadedSVG().has_value(); }));

    // Set before the run starts, so that the output lands under the temporary folder, where the
    // checks below look for it.
    model.setExportEnvironment(test::exportEnvironmentInto(dir.path()));

    ExportPreset preset = ExportPreset::builtinWeb();
    preset.id = Uuid::random();
    preset.isBuiltin = false;
    // Two formats at two scales make the 4 files of the toast; Contents.json is written as well
    // but not counted.
    preset.formats = {RasterFormat::png, RasterFormat::jpg};
    preset.scales = {ExportScale::x1(), ExportScale::x2()};
    preset.outputStructure = OutputStructure::flat;
    preset.manifest = ManifestKind::iOSImageSet;
    model.runPresetExport(preset);
    // Checked before the event loop turns again: it shows that a run began, since the wait below
    // would also pass at once if none had.
    ASSERT_TRUE(model.showProgressSheet());
    ASSERT_TRUE(test::spinUntil([&] { return !model.isExportRunning(); }, test::kLastResortMs));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(*model.toast(), QStringLiteral("Exported 4 files to bg.imageset"));
    EXPECT_FALSE(model.showProgressSheet());

    const std::filesystem::path folder = dir.path() / "bg.imageset";
    struct Expected {
        const char* name;
        int width;
        int height;
    } expected[] = {{"bg@1x.png", 640, 480}, {"bg@2x.png", 1280, 960}, {"bg@1x.jpg", 640, 480}, {"bg@2x.jpg", 1280, 960}};
    for (const Expected& e : expected) {
        QImage image(test::qpath(folder / e.name));
        ASSERT_FALSE(image.isNull()) << e.name;
        EXPECT_EQ(image.size(), QSize(e.width, e.height)) << e.name;
        // White, green and red stripes top to bottom (JPEG within a small tolerance).
        const QColor stripes[] = {QColor(0xff, 0xff, 0xff), QColor(0x00, 0x96, 0x6e), QColor(0xd6, 0x26, 0x12)};
        for (int band = 0; band < 3; ++band) {
            // The middle row of each stripe, far from the edges where JPEG blends colours: at
            // height 480 the rows are 80, 240 and 400, at 960 they are 160, 480 and 800.
            // Multiplying before dividing keeps the integer result exact.
            const QColor seen = image.pixelColor(e.width / 2, e.height * (2 * band + 1) / 6);
            // The tolerance of 6 per channel applies to the PNG files too.
            EXPECT_NEAR(seen.red(), stripes[band].red(), 6) << e.name << " band " << band;
            EXPECT_NEAR(seen.green(), stripes[band].green(), 6) << e.name << " band " << band;
            EXPECT_NEAR(seen.blue(), stripes[band].blue(), 6) << e.name << " band " << band;
        }
    }
    QFile contents(test::qpath(folder / "Contents.json"));
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QJsonDocument json = QJsonDocument::fromJson(contents.readAll());
    ASSERT_TRUE(json.isObject());
    // Only the presence of the key is checked, not the entries under it.
    EXPECT_TRUE(json.object().contains(QStringLiteral("images")));
}

} // namespace
} // namespace norv
