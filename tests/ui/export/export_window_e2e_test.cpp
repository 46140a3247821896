// The export window end to end in the real application: the window "export" opened by its
// id, the Web preset chosen in its picker and exported by its button through the off-screen
// web renderer into a temporary folder; and a long export cancelled from the progress sheet
// halfway, leaving only whole files behind.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/norv_app.h"
#include "app/windows.h"
#include "canvas_test_support.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/user_defaults.h"
#include "test_data.h"
#include "ui/export/export_style.h"
#include "ui/export/export_window.h"
#include "ui/export/progress_sheet.h"
#include "ui/export/raster_preset_mode.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui_fakes.h"
#include "linked_canvas_module.h"
#include "web_engine_env.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

// The names of the files (not folders) directly in a folder, sorted.
std::vector<std::string> filesIn(const fs::path& folder)
{
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list. A folder that does not exist makes the iterator throw.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Answers the export's questions without a dialog: the same folder each time, and yes to replacing
// a file. A real prompt would block the test waiting for a user.
class FixedFolder final : public ExportPrompts {
public:
    QUrl folder;
    std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder; }
    bool confirmReplace(const QString&, const QString&) override { return true; }
};

// Runs the real application object on fake canvas, panels, clipboard and prompts, with its
// settings and support folder inside a temporary directory. The members are declared in the order
// they depend on each other: defaults and out are both initialised from dir, so dir must stay
// above them.
class ExportWindowEndToEnd : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(test::qpath(dir.path() / "Norv.json"));
    std::unique_ptr<NorvApp> app;
    fs::path out = dir.path() / "out";

    void SetUp() override
    {
        NorvAppServices services;
        services.makeCanvas = [](const QRect& frame) { return std::make_unique<test::FakeCanvas>(frame); };
        // The application gets a plain pointer and the fixture keeps ownership, so defaults has to
        // live longer than app.
        services.defaults = defaults.get();
        services.supportFolder = test::qpath(dir.path() / "support");
        services.panels = std::make_unique<test::FakePanels>();
        services.clipboard = std::make_unique<test::FakeClipboard>();
        services.prompts = std::make_shared<test::FakePrompts>();
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        fs::create_directories(out);
        auto prompts = std::make_shared<FixedFolder>();
        prompts->folder = QUrl::fromLocalFile(test::qpath(out));
        // The prompts are replaced after construction because the export environment is reached
        // through the application's model. This must happen before any export starts.
        app->model().exportEnvironment().prompts = prompts;
    }
    // Destroys the application while the defaults it points to and the temporary folder still
    // exist.
    void TearDown() override { app.reset(); }

    // Starts a load and runs the event loop until a document is there; false means it did not come
    // in time. Use it once per test: with a document already loaded the condition holds at once
    // and proves nothing about the new one.
    bool load(const fs::path& icon)
    {
        app->model().load(QUrl::fromLocalFile(test::qpath(icon)));
        return test::spinUntil([&] { return app->model().loadedSVG().has_value(); });
    }

    // Returns null when no window opens or its content is of another type. The static_cast is
    // unchecked and relies on this id giving an AuxiliaryWindow; only the content's type is
    // tested.
    ExportWindow* openExportWindow()
    {
        auto* window = static_cast<AuxiliaryWindow*>(app->openWindow(kExportWindowID));
        return window ? qobject_cast<ExportWindow*>(window->content()) : nullptr;
    }
};

TEST_F(ExportWindowEndToEnd, WebPresetWritesTheIconAtOneAndTwoTimes)
{
    // Spain's flag: red, yellow and red bands; the middle of the picture is yellow.
    const fs::path icon = test::sharedDir() / "data" / "icons" / "twemoji" / "1f1ea-1f1f8.svg";
    if (!fs::exists(icon))
        GTEST_SKIP() << "shared icons not found at " << icon;
    ASSERT_TRUE(load(icon));
    ExportWindow* window = openExportWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());

    // Every mode's pieces are in place: the code mode has a preset and may generate.
    window->modePicker()->segment(2)->click();
    EXPECT_TRUE(window->selectedCodegenPreset().has_value());
    EXPECT_TRUE(window->primaryButton()->isEnabled());
    EXPECT_EQ(window->primaryButton()->text(), QStringLiteral("Generate\u2026"));

    // Segment 1 is the preset mode, whose controls hold the picker used next.
    window->modePicker()->segment(1)->click();
    QComboBox* picker = window->presetControls()->picker();
    // The four leading spaces belong to the item's text. findText() matches the whole string by
    // default and gives -1 when nothing fits.
    const int web = picker->findText(QStringLiteral("    Web"));
    ASSERT_GE(web, 0);
    picker->setCurrentIndex(web);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit picker->activated(web);
    EXPECT_EQ(app->model().selectedPresetID(), ExportPreset::builtinWeb().id);
    EXPECT_EQ(window->presetOutputList()->rowTexts(),
              (QStringList{QStringLiteral("PNG 1f1ea-1f1f8@1x.png 36\u00d736"),
                           QStringLiteral("PNG 1f1ea-1f1f8@2x.png 72\u00d772")}));

    window->primaryButton()->click();
    // The export window closes at the click while the export goes on, so the rest is read from the
    // model.
    EXPECT_FALSE(window->window()->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return !app->model().isExportRunning(); }, test::kLastResortMs));
    ASSERT_TRUE(app->model().toast());
    EXPECT_EQ(*app->model().toast(), QStringLiteral("Exported 2 files to out"));

    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"1f1ea-1f1f8@1x.png", "1f1ea-1f1f8@2x.png"}));
    for (int scale : {1, 2}) {
        const QImage image(test::qpath(out / ("1f1ea-1f1f8@" + std::to_string(scale) + "x.png")));
        ASSERT_FALSE(image.isNull()) << scale;
        EXPECT_EQ(image.size(), QSize(36 * scale, 36 * scale));
        // The centre moves with the scale: pixel 18 of 36 at 1x, pixel 36 of 72 at 2x.
        const QColor middle = image.pixelColor(18 * scale, 18 * scale);
        EXPECT_NEAR(middle.red(), 0xff, 4);
        EXPECT_NEAR(middle.green(), 0xc4, 4);
        EXPECT_NEAR(middle.blue(), 0x00, 4);
        // The rounded corners stay transparent.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST_F(ExportWindowEndToEnd, CancelFromTheProgressSheetLeavesOnlyWholeFiles)
{
    const fs::path icon = test::sharedDir() / "data" / "icons" / "flag-icons" / "bg.svg";
    if (!fs::exists(icon))
        GTEST_SKIP() << "shared icons not found at " << icon;
    ASSERT_TRUE(load(icon));
    // A custom preset with many large images, so the run is still going when Cancel comes.
    ExportPreset preset = ExportPreset::builtinWeb();
    // The copy needs an id of its own, or it would share the built-in preset's.
    preset.id = Uuid::random();
    preset.isBuiltin = false;
    preset.name = "Large";
    preset.scales.clear();
    // Factors run from 4 to 4 + 23 * 0.25 = 9.75, with labels s0 to s23. The label ends up in the
    // file name, which is how the checks at the end find the factor again.
    for (int i = 0; i < 24; ++i)
        preset.scales.push_back({4 + i * 0.25, "s" + std::to_string(i), std::nullopt});
    // savePreset() returns something that tests true on failure, so false means the preset was
    // stored.
    ASSERT_FALSE(app->model().savePreset(preset));
    app->model().setSelectedPresetID(preset.id);

    ExportWindow* window = openExportWindow();
    ASSERT_TRUE(window);
    window->modePicker()->segment(1)->click();
    window->primaryButton()->click();
    ASSERT_TRUE(app->model().showProgressSheet());
    // Waits for two finished files, so that Cancel comes after some output exists but well before
    // all 24. The progress is optional and is tested before it is read.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto& p = app->model().exportProgress();
        return p && p->completed >= 2;
    }, 120000));

    ContentView* content = app->mainWindow().content();
    ASSERT_TRUE(content->progressSheet());
    auto* sheet = content->progressSheet()->findChild<ExportProgressSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->countLabel()->text().endsWith(QStringLiteral(" / 24 files")));
    sheet->cancelButton()->click();
    // The sheet goes at once, but the run still has to wind down, hence the wait before the folder
    // is looked at.
    EXPECT_FALSE(app->model().showProgressSheet());
    ASSERT_TRUE(test::spinUntil([&] { return !app->model().isExportRunning(); }, test::kLastResortMs));
    EXPECT_EQ(app->model().toast(), QStringLiteral("Export cancelled"));

    // Fewer than all files, each one whole: a PNG of the size its scale asks for, and no
    // temporary file left beside them.
    const std::vector<std::string> files = filesIn(out);
    EXPECT_LT(files.size(), 24u);
    for (const std::string& name : files) {
        // The prefix and the suffix take four characters each, so more than eight leaves at least
        // one for the index. Without this check stoi() could throw on a strange name.
        ASSERT_TRUE(name.rfind("bg@s", 0) == 0 && name.size() > 8 && name.substr(name.size() - 4) == ".png") << name;
        const int index = std::stoi(name.substr(4));
        const double factor = 4 + index * 0.25;
        const QImage image(test::qpath(out / name));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.width(), int(std::ceil(640 * factor))) << name;
    }
}

} // namespace
} // namespace norv

// The tests need their own main because the web engine and canvas module are set up before
// QApplication exists. Google Test takes its own flags out of argv first, so Qt sees only what is
// left. The application object lives until every test has run, as the fixture builds NorvApp on
// qApp.
int main(int argc, char** argv)
{
    norv::test::prepareHeadlessWebEngine();
    norv::test::useLinkedCanvasModule();
    ::testing::InitGoogleTest(&argc, argv);
    // Sends QStandardPaths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norv"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    return RUN_ALL_TESTS();
}
