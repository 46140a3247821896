// Quick Export from the running application: Ctrl+E and the toolbar's button run the saved
// configuration, and the menu title names its presets.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/norv_app.h"
#include "event_wait.h"
#include "model/export/export_environment.h"
#include "model/preferences.h"
#include "ui/commands/command_table.h"
#include "ui/main/main_window.h"
#include "ui/toolbar/top_toolbar.h"
#include "fake_app_services.h"
#include "ui_fakes.h"

namespace norv {
namespace {

using namespace norv::test;
namespace fs = std::filesystem;

// Runs an application built on fake services and starts Quick Export by shortcut, by toolbar
// button and by action. The fixture replaces the export environment's renderer factory, so a run
// writes small placeholder files while a shared counter records each load. The test saves a
// configuration, exports three times into one folder, then deletes the configured preset and
// triggers the command again. Toast, files and counter together show whether a run took place.
class FileRenderer final : public ExportRunRenderer {
public:
    explicit FileRenderer(std::shared_ptr<int> loads) : loads_(std::move(loads)) {}
    void load(const QString&, std::stop_token) override { ++*loads_; }
    // Writes the bytes "image", not a real picture, since the test looks at paths and counts. An
    // ofstream creates no directories, so the job's folder must exist by now.
    void render(const ExportJob& job, std::stop_token) override { std::ofstream(job.outputURL) << "image"; }
    void close() override {}

private:
    std::shared_ptr<int> loads_;
};

class QuickExportCommandTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    std::unique_ptr<NorvApp> app;
    std::shared_ptr<int> loads = std::make_shared<int>(0);
    QList<QUrl> revealed;
    fs::path folder = dir.path() / "Quick";

    // Members declared after app are destroyed before it, and the reveal callback writes to one of
    // them through this. Resetting app here ends it while they still exist.
    void TearDown() override { app.reset(); }

    NorvApp& makeApp()
    {
        NorvAppServices services = fakeAppServices(*defaults, dir.path());
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        ExportEnvironment& environment = app->model().exportEnvironment();
        // The lambda and each renderer hold their own reference to the counter, so it can be read
        // after a renderer is gone.
        environment.makeRenderer = [l = loads] { return std::make_unique<FileRenderer>(l); };
        environment.revealInFileManager = [this](const QUrl& url) { revealed << url; };
        return *app;
    }
    // Also true at once when no run was started, so callers check the toast or the load count as
    // well.
    bool finished() { return waitFor([&] { return !app->model().isExportRunning(); }); }
    static bool waitFor(const std::function<bool()>& condition) { return test::waitUntil(condition); }
};

TEST_F(QuickExportCommandTest, CtrlEAndTheToolbarRunTheSavedConfiguration)
{
    NorvApp& norv = makeApp();
    AppModel& model = norv.model();
    norv.showMainWindow();
    QWidget* window = &norv.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Qt delivers a window's shortcuts only while that window is active, so the key clicks below
    // depend on this.
    QApplication::setActiveWindow(window);
    model.ingest(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\" "
                                "height=\"8\" fill=\"#f00\"/></svg>"),
                 QStringLiteral("Pasted"));
    ASSERT_TRUE(model.loadedSVG());

    // Not configured: Ctrl+E falls back to the last single-image settings (asking for a file).
    QAction* quick = norv.commandTable().action(CommandID::quickExport);
    EXPECT_EQ(quick->text(), QStringLiteral("Re-export (Last Settings)"));

    fs::create_directories(folder);
    // The configuration takes QUuid while presets carry Uuid, hence the conversion through text.
    ASSERT_TRUE(model.setQuickExportConfig(
        QUrl::fromLocalFile(qpath(folder)),
        {QUuid::fromString(QString::fromStdString(ExportPreset::builtinWeb().id.string()))}));
    EXPECT_EQ(quick->text(), QStringLiteral("Quick Export (") + QString::fromStdString(ExportPreset::builtinWeb().name) +
                                 u')')
        << "the title follows a save at once";

    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(finished());
    EXPECT_EQ(model.toast(), QStringLiteral("Quick Export · 2 files to Quick"));
    EXPECT_TRUE(fs::exists(folder / ExportPreset::builtinWeb().name / "norv-export@2x.png"));
    // One load serves the whole run: two files were written, yet the counter stands at 1.
    EXPECT_EQ(*loads, 1);
    EXPECT_EQ(revealed.size(), 1);

    // The toolbar's button is the same command: a second run replaces both files.
    auto* toolbar = window->findChild<TopToolbar*>();
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(toolbar->quickExportButton()->text().contains(QString::fromStdString(ExportPreset::builtinWeb().name)))
        << "the button follows a save at once";
    toolbar->quickExportButton()->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(model.toast(), QStringLiteral("Quick Export · 2 files to Quick · 2 replaced"));
    EXPECT_EQ(*loads, 2);
    // The progress sheet took the focus while it was up; the window has it again.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(finished());
    EXPECT_EQ(*loads, 3);

    // A saved folder whose presets were all deleted says so and starts nothing.
    ExportPreset mine = ExportPreset::builtinWeb();
    // A fresh id makes the copy a preset apart from the built-in one, so it can be saved and
    // deleted by itself.
    mine.id = Uuid::random();
    mine.isBuiltin = false;
    mine.name = "Mine";
    model.savePreset(mine);
    ASSERT_TRUE(model.setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)),
                                           {QUuid::fromString(QString::fromStdString(mine.id.string()))}));
    // Deleted after the configuration was accepted, which leaves the saved id matching no preset.
    model.deletePreset(mine.id);
    // Clears the last run's message, so the text checked next must come from this trigger.
    model.setToast(std::nullopt);
    quick->trigger();
    EXPECT_EQ(model.toast(), QStringLiteral("Quick Export has no usable presets — re-open setup"));
    EXPECT_FALSE(model.isExportRunning());
    EXPECT_EQ(*loads, 3);
}

} // namespace
} // namespace norv
