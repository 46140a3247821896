// The Quick Export bundle section: its look as a pure function of the preset list, the
// pending picks and folder and the saved state (tables), and the widget over a real model
// and preferences file (fresh start, save, clear, unwritable folder, stale picks).
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "model/export/quick_export.h"
#include "model/preferences.h"
#include "panel_fixture.h"
#include "ui/export/quick_export_section.h"
#include "ui/main/elided_label.h"

namespace norv {
namespace {

using test::qpath;
namespace fs = std::filesystem;
namespace L = QuickExportSectionLogic;

// Tests the Quick Export section first as pure functions that turn presets, picks and a folder
// into a look, then as a widget over a real model and preferences. Ticks and a chosen folder stay
// pending inside the section until Save hands them to the model; loadSaved, or the next showing of
// its window, replaces them with what is stored. The widget fixture answers the folder panel from
// a field, so a test sets the answer before it clicks. Presets carry the engine's id and the
// section speaks QUuid, so this helper converts through the text form.
QUuid qid(const ExportPreset& preset)
{
    return QUuid::fromString(QString::fromStdString(preset.id.string()));
}

// The copy keeps the Web preset's other fields, yet the section lists it under Custom, so the
// built-in flag has to be cleared. The fresh id keeps it apart from the built-ins and from other
// copies.
ExportPreset custom(const std::string& name)
{
    ExportPreset preset = ExportPreset::builtinWeb();
    preset.id = Uuid::random();
    preset.name = name;
    preset.isBuiltin = false;
    return preset;
}

// Flattens a look to one string per line: a block's title, then its rows indented by two spaces,
// with " [x]" after a ticked one. A search has to give the whole string, mark included.
QStringList titles(const L::Look& look)
{
    QStringList out;
    for (const L::PresetBlock& block : look.blocks) {
        out << block.title;
        for (const L::PresetRow& row : block.rows)
            out << QStringLiteral("  ") + row.text + (row.checked ? QStringLiteral(" [x]") : QString());
    }
    return out;
}

TEST(QuickExportSectionLogic, BlocksFollowTheCategoriesAndMarkCustomPresets)
{
    const std::vector<ExportPreset>& builtins = ExportPreset::builtins();
    std::vector<ExportPreset> withCustom = builtins;
    withCustom.push_back(custom("Mine"));
    const struct {
        const char* what;
        std::vector<ExportPreset> presets;
        QStringList categories;
        int customRows;
    } cases[] = {
        {"built-ins only", builtins, {"Web", "iOS", "Android"}, 0},
        {"with a custom preset", withCustom, {"Web", "iOS", "Android", "Custom"}, 1},
        {"nothing", {}, {}, 0},
        {"custom only", {custom("A"), custom("B")}, {"Custom"}, 2},
    };
    for (const auto& c : cases) {
        const L::Look look = L::look(c.presets, {}, std::nullopt, false);
        QStringList categories;
        int customRows = 0;
        std::size_t rows = 0;
        for (const L::PresetBlock& block : look.blocks) {
            categories << block.title;
            rows += block.rows.size();
            for (const L::PresetRow& row : block.rows)
                customRows += row.text.endsWith(QStringLiteral(" (custom)"));
        }
        EXPECT_EQ(categories, c.categories) << c.what;
        EXPECT_EQ(customRows, c.customRows) << c.what;
        // The row total equals the preset count, so no preset gets lost when the list is split
        // into blocks.
        EXPECT_EQ(rows, c.presets.size()) << c.what;
    }
    // Within a block the list's order is kept.
    const L::Look look = L::look(builtins, {qid(ExportPreset::builtinIOSImageSet())}, std::nullopt, false);
    const QStringList shown = titles(look);
    EXPECT_LT(shown.indexOf(QStringLiteral("  ") + QString::fromStdString(ExportPreset::builtinIOS().name)),
              shown.indexOf(QStringLiteral("  ") + QString::fromStdString(ExportPreset::builtinIOSImageSet().name) +
                            QStringLiteral(" [x]")));
}

TEST(QuickExportSectionLogic, ButtonsAndMarks)
{
    const std::vector<ExportPreset>& presets = ExportPreset::builtins();
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/me/Icons/"));
    const QUuid web = qid(ExportPreset::builtinWeb());
    const QUuid stale = qid(custom("Deleted"));
    const struct {
        const char* what;
        QSet<QUuid> picked;
        std::optional<QUrl> folder;
        bool configured;
        QString folderTitle;
        std::optional<QString> path;
        bool save;
    } cases[] = {
        {"fresh", {}, std::nullopt, false, "Pick folder…", std::nullopt, false},
        {"picks, no folder", {web}, std::nullopt, false, "Pick folder…", std::nullopt, false},
        {"folder, no picks", {}, folder, false, "Change folder…", "/home/me/Icons", false},
        {"both", {web}, folder, false, "Change folder…", "/home/me/Icons", true},
        {"only a stale pick", {stale}, folder, true, "Change folder…", "/home/me/Icons", true},
    };
    // Save needs a folder and at least one pick, and a pick whose preset is gone still counts. The
    // path shown loses the closing slash of the URL.
    for (const auto& c : cases) {
        const L::Look look = L::look(presets, c.picked, c.folder, c.configured);
        EXPECT_EQ(look.folderButtonTitle, c.folderTitle) << c.what;
        EXPECT_EQ(look.folderPath, c.path) << c.what;
        EXPECT_EQ(look.saveEnabled, c.save) << c.what;
        EXPECT_EQ(look.configured, c.configured) << c.what;
    }
}

TEST(QuickExportSectionLogic, InitialPicks)
{
    const QUuid web = qid(ExportPreset::builtinWeb());
    EXPECT_EQ(L::initialPicks({web, web}), QSet<QUuid>{web});
    // An empty list ticks the built-ins, as on a first start; the function cannot tell that from a
    // list that was saved empty.
    const QSet<QUuid> all = L::initialPicks({});
    EXPECT_EQ(all.size(), 8);
    for (const ExportPreset& preset : ExportPreset::builtins())
        EXPECT_TRUE(all.contains(qid(preset))) << preset.name;
}

class QuickExportSectionTest : public test::PanelFixture {
protected:
    // Empty means the user cancelled the panel.
    std::optional<QUrl> folderAnswer;
    int folderAsked = 0;
    fs::path icons;

    std::unique_ptr<QuickExportSection> makeSection()
    {
        // The model has to exist first, as the section is built on a reference to it.
        makePanelModel();
        icons = dir.path() / "Icons";
        fs::create_directories(icons);
        QuickExportSectionHooks hooks;
        // The lambda reads the field at each click, so a test can change the answer after the
        // section exists. It captures the fixture, which outlives the section made in a test body.
        hooks.chooseFolder = [this] {
            ++folderAsked;
            return folderAnswer;
        };
        auto section = std::make_unique<QuickExportSection>(*model, hooks);
        section->resize(316, 600);
        return section;
    }
};

TEST_F(QuickExportSectionTest, FreshStartThenSaveThenClear)
{
    auto section = makeSection();
    QuickExportSection& s = *section;
    EXPECT_FALSE(s.isExpanded());
    s.disclosureButton()->click();
    EXPECT_TRUE(s.isExpanded());
    // isVisible is false for a widget whose parent is not shown, so without this the checks for
    // hidden parts would prove nothing and those for visible ones would fail.
    s.show();
    // Nothing saved: every built-in ticked, no folder, no mark, no Clear, Save disabled.
    for (const ExportPreset& preset : ExportPreset::builtins()) {
        ASSERT_TRUE(s.checkBox(qid(preset))) << preset.name;
        EXPECT_TRUE(s.checkBox(qid(preset))->isChecked()) << preset.name;
    }
    EXPECT_EQ(s.folderButton()->text(), QStringLiteral("Pick folder…"));
    EXPECT_FALSE(s.folderPathLabel()->isVisible());
    EXPECT_FALSE(s.configuredMark()->isVisible());
    EXPECT_FALSE(s.clearButton()->isVisible());
    EXPECT_FALSE(s.saveButton()->isEnabled());

    // A cancelled panel changes nothing.
    s.folderButton()->click();
    EXPECT_EQ(folderAsked, 1);
    EXPECT_EQ(s.folderButton()->text(), QStringLiteral("Pick folder…"));

    // Untick all, tick iOS then Web, pick the folder, save: Web is stored first.
    for (const ExportPreset& preset : ExportPreset::builtins())
        s.checkBox(qid(preset))->setChecked(false);
    EXPECT_TRUE(s.pickedPresetIDs().isEmpty());
    s.checkBox(qid(ExportPreset::builtinIOS()))->setChecked(true);
    s.checkBox(qid(ExportPreset::builtinWeb()))->setChecked(true);
    folderAnswer = QUrl::fromLocalFile(qpath(icons));
    s.folderButton()->click();
    EXPECT_EQ(s.folderButton()->text(), QStringLiteral("Change folder…"));
    EXPECT_TRUE(s.folderPathLabel()->isVisible());
    EXPECT_EQ(s.folderPathLabel()->toolTip(), qpath(icons));
    ASSERT_TRUE(s.saveButton()->isEnabled());
    EXPECT_FALSE(model->quickExportPrefs().isConfigured()) << "nothing is saved before Save";
    s.saveButton()->click();
    // Picks are a set and have no order, so the stored order cannot follow the clicks: iOS was
    // ticked first, yet Web leads, as it does in the list of blocks.
    EXPECT_EQ(model->quickExportPrefs().loadPresetIDs(),
              (QList<QUuid>{qid(ExportPreset::builtinWeb()), qid(ExportPreset::builtinIOS())}));
    EXPECT_TRUE(s.configuredMark()->isVisible());
    EXPECT_TRUE(s.clearButton()->isVisible());
    EXPECT_TRUE(s.isExpanded()) << "saving leaves the group open";
    EXPECT_FALSE(model->toast());

    // Unsaved picks do not survive the next showing of the window.
    s.checkBox(qid(ExportPreset::builtinAndroid()))->setChecked(true);
    s.loadSaved();
    EXPECT_FALSE(s.checkBox(qid(ExportPreset::builtinAndroid()))->isChecked());
    EXPECT_EQ(s.pickedPresetIDs().size(), 2);

    // Clear erases the stored folder and presets and the pending ones too. The boxes end up
    // unticked, although an empty stored list ticks the built-ins on a fresh start, so Clear must
    // not refill the picks by that rule.
    s.clearButton()->click();
    EXPECT_FALSE(model->quickExportPrefs().loadFolder());
    EXPECT_TRUE(model->quickExportPrefs().loadPresetIDs().isEmpty());
    for (const ExportPreset& preset : ExportPreset::builtins())
        EXPECT_FALSE(s.checkBox(qid(preset))->isChecked()) << preset.name;
    EXPECT_EQ(s.folderButton()->text(), QStringLiteral("Pick folder…"));
    EXPECT_FALSE(s.saveButton()->isEnabled());
    EXPECT_FALSE(s.clearButton()->isVisible());
    EXPECT_FALSE(s.configuredMark()->isVisible());
}

TEST_F(QuickExportSectionTest, UnwritableFolderKeepsTheSavedConfigurationAndThePicks)
{
    auto section = makeSection();
    QuickExportSection& s = *section;
    ASSERT_TRUE(model->setQuickExportConfig(QUrl::fromLocalFile(qpath(icons)), {qid(ExportPreset::builtinWeb())}));
    // Setting the configuration on the model does not touch the pending picks, so the section has
    // to be told to read it.
    s.loadSaved();
    s.setExpanded(true);
    s.show();
    // This folder is never created, so the save fails at the folder and the earlier configuration
    // must survive.
    folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "gone"));
    s.folderButton()->click();
    s.saveButton()->click();
    EXPECT_EQ(model->toast(), QStringLiteral("Quick Export folder not writable — pick another"));
    EXPECT_EQ(model->quickExportPrefs().loadFolder()->toLocalFile(), qpath(icons) + u'/');
    EXPECT_EQ(s.pickedFolder(), folderAnswer) << "the pending folder stays for another try";
    EXPECT_TRUE(s.configuredMark()->isVisible());
}

TEST_F(QuickExportSectionTest, DeletedCustomPresetIsDroppedOnSave)
{
    auto section = makeSection();
    QuickExportSection& s = *section;
    const ExportPreset mine = custom("Mine");
    model->savePreset(mine);
    ASSERT_TRUE(s.checkBox(qid(mine))) << "the list follows the model";
    EXPECT_EQ(s.checkBox(qid(mine))->text(), QStringLiteral("Mine (custom)"));
    ASSERT_TRUE(model->setQuickExportConfig(QUrl::fromLocalFile(qpath(icons)), {qid(mine)}));
    // Deleting the preset leaves its id in the stored configuration. After the reload the id is
    // still picked but has no row, so its box is null.
    model->deletePreset(mine.id);
    s.loadSaved();
    EXPECT_FALSE(s.checkBox(qid(mine)));
    EXPECT_EQ(s.pickedPresetIDs(), QSet<QUuid>{qid(mine)});
    EXPECT_TRUE(s.saveButton()->isEnabled()) << "a stale pick still counts";
    // Saving keeps the folder but filters out ids without a preset. The only pick goes, the stored
    // list is empty, and a folder alone does not count as configured.
    s.saveAsDefault();
    EXPECT_TRUE(model->quickExportPrefs().loadFolder());
    EXPECT_TRUE(model->quickExportPrefs().loadPresetIDs().isEmpty());
    EXPECT_FALSE(model->quickExportPrefs().isConfigured());
    EXPECT_FALSE(s.configuredMark()->isVisible());
}

// Shows the open section in a window on a real X display and captures the screen, so the
// picture is what a user sees. Runs only when NORV_CAPTURE_DIR names a folder and the
// display is X (xvfb-run); otherwise it is skipped.
TEST_F(QuickExportSectionTest, CaptureOnScreen)
{
    const QString outFolder = qEnvironmentVariable("NORV_CAPTURE_DIR");
    if (outFolder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "set NORV_CAPTURE_DIR and run under an X server to capture";
    auto section = makeSection();
    model->savePreset(custom("Brand icons"));
    ASSERT_TRUE(model->setQuickExportConfig(QUrl::fromLocalFile(qpath(icons)),
                                            {qid(ExportPreset::builtinWeb()), qid(ExportPreset::builtinIOSAppIcon())}));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quick Export bundle"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(18, 18, 18, 18);
    section->setParent(&window);
    // The window owns the section through the parent link, so the unique_ptr has to let go; the
    // window is destroyed first and would leave it a dangling pointer to delete again.
    layout->addWidget(section.release());
    layout->addStretch(1);
    auto* s = window.findChild<QuickExportSection*>();
    s->loadSaved();
    s->setExpanded(true);
    window.resize(352, 640);
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // An exposed window may not be painted yet; the pause gives the drawing time to reach the
    // screen before it is captured.
    QTest::qWait(300);
    const QString path = outFolder + QStringLiteral("/quick-export-section.png");
    // The import tool grabs the root window, so the whole screen is in the picture. execute gives
    // the tool's exit code, or a negative value when it could not be started.
    EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}), 0);
}

TEST_F(QuickExportSectionTest, ReloadsWhenItsWindowIsShownNotOnAModeSwitch)
{
    auto section = makeSection();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QuickExportSection* s = section.release();
    layout->addWidget(s);
    window.show();
    const QUuid web = qid(ExportPreset::builtinWeb());
    const QUuid ios = qid(ExportPreset::builtinIOS());
    ASSERT_TRUE(model->setQuickExportConfig(QUrl::fromLocalFile(qpath(icons)), {web}));
    EXPECT_EQ(s->pickedPresetIDs().size(), 8) << "the pending picks wait for the next showing";

    // Hiding and showing the window reloads the saved state, so the eight pending picks shrink to
    // the one stored.
    window.hide();
    window.show();
    EXPECT_EQ(s->pickedPresetIDs(), QSet<QUuid>{web});
    EXPECT_EQ(s->pickedFolder()->toLocalFile(), qpath(icons) + u'/');

    // Switching the window's mode hides and shows only the section: the picks stay.
    s->checkBox(ios)->setChecked(true);
    // The section gets a show event here as well as when its window is shown, so that event alone
    // cannot be the signal to reload; it would drop the iOS pick, which was never saved.
    s->hide();
    s->show();
    EXPECT_EQ(s->pickedPresetIDs(), (QSet<QUuid>{web, ios}));
}

} // namespace
} // namespace norv
