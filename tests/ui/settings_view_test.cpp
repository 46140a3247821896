// The settings window over the real preferences file: each control stores its key the moment
// it changes and reads it back leniently, the file survives a reopen, showing the window
// (every page, stored oddities included) writes nothing, and the assistant's page replaces
// the placeholder.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "model/preferences.h"
#include "model/user_defaults.h"
#include "model_fakes.h"
#include "ui/settings/settings_view.h"

namespace norv {
namespace {

// Runs the settings window against a preferences file in a temporary folder and compares what the
// controls show with what the file holds. Tests set up values through `defaults`, build a view
// over that same object, click its controls, and then open the file a second time to see what
// really reached it. The folder chooser and the update host are supplied by the fixture, so no
// dialog opens and a test can change the answers while a view is alive. A view reads its values
// when it is built and again on reload(), and it must be destroyed before `defaults` is replaced.
class SettingsViewTest : public ::testing::Test {
protected:
    // Declared first because `file` and then `defaults` are initialised from it; in reverse order
    // of destruction the store goes before its folder does.
    test::TempDir dir;
    QString file = test::qpath(dir.path() / "config" / "Norv.json");
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(file);
    // Taken from the front, one for each click on the choose button. An empty queue and a queued
    // nullopt both mean that the user cancelled.
    std::deque<std::optional<QString>> folderAnswers; // next answers of the folder chooser
    int foldersAsked = 0;
    QString updateHost = QStringLiteral("releases.example.org");

    std::unique_ptr<SettingsView> makeView()
    {
        // The callbacks capture the fixture, so a view must not outlive the test that made it.
        SettingsEnvironment environment;
        environment.chooseFolder = [this](QWidget*) -> std::optional<QString> {
            // Counted before the answer is looked up, so a cancelled choice counts as well.
            ++foldersAsked;
            if (folderAnswers.empty())
                return std::nullopt;
            auto answer = folderAnswers.front();
            folderAnswers.pop_front();
            return answer;
        };
        // Asked for anew on each call, so a changed updateHost reaches a view that already exists.
        environment.updateHost = [this] { return updateHost; };
        environment.supportFolder = QStringLiteral("/data/Norv");
        return std::make_unique<SettingsView>(*defaults, environment);
    }

    // What another process would read from the file now.
    std::unique_ptr<UserDefaults> reread() const { return UserDefaults::openFile(file); }

    // A missing file gives a marker text and not an empty array, so a file created empty is told
    // apart from one never created.
    QByteArray fileBytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
};

// Each state is stored first, then the window is opened, walked through page by page, reloaded and
// closed; the file must come out untouched.
TEST_F(SettingsViewTest, OpeningAndBrowsingWritesNothing)
{
    struct Stored {
        const char* name;
        std::function<void(UserDefaults&)> store;
    };
    const Stored states[] = {
        {"nothing stored", [](UserDefaults&) {}},
        {"registered defaults only", [](UserDefaults& d) { DefaultPreferences::registerDefaults(d); }},
        {"odd values",
         [](UserDefaults& d) {
             // These values cannot be shown as they stand: an unknown appearance, a precision
             // above the spin box's limit of 6, a format list with a gap, a stranger and a repeat,
             // and text in place of a boolean. A control that wrote back its corrected value while
             // loading would change the file.
             d.set(PrefKey::appearance, QStringLiteral("Solarized"));
             d.set(PrefKey::decimalPrecision, 9);
             d.set(PrefKey::exportFormats, QStringLiteral("jpg,,tiff,PNG,jpg"));
             d.set(PrefKey::exportDestination, QStringLiteral("/gone/folder"));
             d.set(PrefKey::alwaysOptimizeBeforeExport, QStringLiteral("yes"));
             d.set(PrefKey::telemetryEnabled, true);
         }},
    };
    for (const Stored& state : states) {
        // The old store goes first, so that nothing still has the path open when the file is
        // removed and each state starts from no file.
        defaults.reset();
        QFile::remove(file);
        defaults = UserDefaults::openFile(file);
        state.store(*defaults);
        const QByteArray before = fileBytes();
        // Rewriting the same content would pass the byte comparison, so the modification time is
        // compared too.
        const QDateTime modified = QFileInfo(file).lastModified();
        {
            // The inner scope destroys the view before the file is compared, so a write made on
            // closing or in a destructor is caught as well.
            auto view = makeView();
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
            for (SettingsCategory category : kAllSettingsCategories) {
                view->select(category);
                QCoreApplication::processEvents();
            }
            view->reload();
            view->close();
        }
        EXPECT_EQ(fileBytes(), before) << state.name;
        EXPECT_EQ(QFileInfo(file).lastModified(), modified) << state.name;
    }
}

// Matching is exact: "light" selects Light, but "Light", an empty string and a missing key all
// fall back to Dark.
TEST_F(SettingsViewTest, AppearanceReadsLenientlyAndStoresRawValues)
{
    struct Case {
        std::optional<QString> stored;
        int shown; // segment index: Follow system, Light, Dark
    };
    const Case cases[] = {
        {std::nullopt, 2}, {QStringLiteral("system"), 0}, {QStringLiteral("light"), 1},
        {QStringLiteral("dark"), 2}, {QStringLiteral("Light"), 2}, {QStringLiteral(""), 2},
    };
    for (const Case& c : cases) {
        if (c.stored)
            defaults->set(PrefKey::appearance, *c.stored);
        else
            defaults->remove(PrefKey::appearance);
        // Built anew for each case, since the value is read on construction.
        auto view = makeView();
        // Looks at all three buttons, so a second one left checked fails as well as a wrong one.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view->general()->appearanceButton(i)->isChecked(), i == c.shown) << c.stored.value_or("-").toStdString();
    }

    // The last case left an empty string stored, so Dark is selected here and both clicks below
    // are real changes.
    auto view = makeView();
    EXPECT_EQ(view->general()->appearanceButton(0)->text(), QStringLiteral("Follow system"));
    EXPECT_EQ(view->general()->appearanceButton(1)->text(), QStringLiteral("Light"));
    EXPECT_EQ(view->general()->appearanceButton(2)->text(), QStringLiteral("Dark"));
    // Attached after construction, so the count of 2 comes from the two clicks and not from the
    // initial loading.
    QSignalSpy changed(view.get(), &SettingsView::appearanceChanged);
    view->general()->appearanceButton(0)->click();
    EXPECT_EQ(reread()->string(PrefKey::appearance), QStringLiteral("system"));
    view->general()->appearanceButton(1)->click();
    EXPECT_EQ(reread()->string(PrefKey::appearance), QStringLiteral("light"));
    EXPECT_EQ(changed.size(), 2);
}

// The normal form lists the known formats in the order png, webp, jpg, without repeats or
// strangers. It is written when a box is clicked; until then the stored text stays as found.
TEST_F(SettingsViewTest, FormatBoxesRewriteTheSetInItsNormalForm)
{
    struct Step {
        const char* stored; // nullptr: keep what the previous step left
        int click;          // box to click (PNG 0, WebP 1, JPG 2), -1 none
        std::array<bool, 3> shown;
        const char* storedAfter;
    };
    // "jpg,png" is left alone until WebP is clicked, then becomes "png,webp,jpg". From
    // "png,,tiff,PNG", switching PNG off leaves an empty string, so the tiff entry is dropped too.
    // An empty string means that no format is chosen, unlike a missing key, which gives PNG.
    const Step steps[] = {
        {"jpg,png", -1, {true, false, true}, "jpg,png"},
        {nullptr, 1, {true, true, true}, "png,webp,jpg"},
        {"png,,tiff,PNG", -1, {true, false, false}, "png,,tiff,PNG"},
        {nullptr, 0, {false, false, false}, ""},
        {nullptr, 2, {false, false, true}, "jpg"},
        {nullptr, 2, {false, false, false}, ""},
    };
    std::unique_ptr<SettingsView> view;
    for (const Step& step : steps) {
        // Only a newly stored value needs a new view; the other steps go on clicking in the view
        // the step before left behind.
        if (step.stored) {
            defaults->set(PrefKey::exportFormats, QString::fromUtf8(step.stored));
            view = makeView();
        }
        ExportFormatPicker* picker = view->general()->formats();
        if (step.click >= 0)
            picker->box(step.click)->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(picker->box(i)->isChecked(), step.shown[static_cast<std::size_t>(i)]) << step.storedAfter << " box " << i;
        // Checked after steps without a click as well, to show that displaying a list does not
        // rewrite it.
        EXPECT_EQ(reread()->string(PrefKey::exportFormats), QString::fromUtf8(step.storedAfter));
    }
    // Absent: the default set, PNG alone.
    defaults->remove(PrefKey::exportFormats);
    view = makeView();
    EXPECT_TRUE(view->general()->formats()->box(0)->isChecked());
    EXPECT_FALSE(view->general()->formats()->box(1)->isChecked());
    EXPECT_EQ(view->general()->formats()->box(1)->text(), QStringLiteral("WebP"));
}

TEST_F(SettingsViewTest, PrecisionAndSwitchesRoundTripThroughTheFile)
{
    auto view = makeView();
    GeneralSettingsView* general = view->general();
    // Nothing is stored yet, so these are the values that stand in for missing keys.
    EXPECT_EQ(general->precision()->value(), 3);
    EXPECT_TRUE(general->alwaysOptimize()->isChecked());
    EXPECT_FALSE(view->privacy()->telemetry()->isChecked());
    EXPECT_FALSE(view->privacy()->crashReports()->isChecked());

    general->precision()->setValue(6);
    // One step above the maximum of 6 must change nothing, on the screen or in the file;
    // stepDown() at 0 checks the lower end in the same way.
    general->precision()->stepUp();
    EXPECT_EQ(reread()->number(PrefKey::decimalPrecision), 6.0);
    general->precision()->setValue(0);
    general->precision()->stepDown();
    EXPECT_EQ(reread()->number(PrefKey::decimalPrecision), 0.0);
    general->alwaysOptimize()->click();
    view->privacy()->telemetry()->click();
    view->privacy()->crashReports()->click();
    auto stored = reread();
    EXPECT_EQ(stored->boolean(PrefKey::alwaysOptimizeBeforeExport), false);
    EXPECT_EQ(stored->boolean(PrefKey::telemetryEnabled), true);
    EXPECT_EQ(stored->boolean(PrefKey::crashReportsEnabled), true);

    // A fresh window over the reopened file shows what was stored.
    view.reset();
    // The old view was built over the object this assignment destroys, hence the reset just before
    // it.
    defaults = reread();
    view = makeView();
    EXPECT_EQ(view->general()->precision()->value(), 0);
    EXPECT_FALSE(view->general()->alwaysOptimize()->isChecked());
    EXPECT_TRUE(view->privacy()->telemetry()->isChecked());
    EXPECT_TRUE(view->privacy()->crashReports()->isChecked());

    // A change made elsewhere shows when the window is read again.
    defaults->set(PrefKey::decimalPrecision, 5);
    defaults->set(PrefKey::telemetryEnabled, false);
    view->reload();
    EXPECT_EQ(view->general()->precision()->value(), 5);
    EXPECT_FALSE(view->privacy()->telemetry()->isChecked());
}

TEST_F(SettingsViewTest, DestinationIsChosenClearedOrKept)
{
    auto view = makeView();
    GeneralSettingsView* general = view->general();
    // isVisible() is true only when the parents are shown too, so without this the clear button
    // would count as hidden in any state.
    view->show();
    EXPECT_EQ(general->destinationText(), QStringLiteral("Ask each time"));
    EXPECT_FALSE(general->clearButton()->isVisible());
    EXPECT_EQ(general->chooseButton()->text(), QStringLiteral("Choose\u2026"));

    // Cancelled: nothing changes, and nothing is written.
    const QByteArray before = fileBytes();
    // The queue of answers is empty, so the chooser reports a cancel.
    general->chooseButton()->click();
    // Proves that the chooser was really asked; a button that did nothing would pass the checks
    // that follow.
    EXPECT_EQ(foldersAsked, 1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(general->destinationText(), QStringLiteral("Ask each time"));

    // This folder is never created: the path is stored and shown as given.
    const QString folder = test::qpath(dir.path() / "exports with a rather long name" / "icons");
    folderAnswers.push_back(folder);
    general->chooseButton()->click();
    EXPECT_EQ(reread()->string(PrefKey::exportDestination), folder);
    EXPECT_EQ(general->destinationText(), folder);
    EXPECT_TRUE(general->clearButton()->isVisible());

    // A cancel keeps a chosen folder too.
    general->chooseButton()->click();
    EXPECT_EQ(reread()->string(PrefKey::exportDestination), folder);

    general->clearButton()->click();
    // An empty stored text passes here, because QString treats null and empty strings as equal.
    EXPECT_EQ(reread()->string(PrefKey::exportDestination), QString());
    EXPECT_EQ(general->destinationText(), QStringLiteral("Ask each time"));
    EXPECT_FALSE(general->clearButton()->isVisible());
}

TEST_F(SettingsViewTest, SidebarPagesAndTheAssistantPage)
{
    auto view = makeView();
    QStringList rows;
    for (int i = 0; i < view->sidebar()->count(); ++i)
        rows << view->sidebar()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"General", "AI", "Privacy"}));
    EXPECT_EQ(view->selection(), SettingsCategory::general);
    EXPECT_EQ(view->detailTitle(), QStringLiteral("General"));
    // Selecting a row in the list must move both the selection and the title, without a call to
    // select().
    view->sidebar()->setCurrentRow(2);
    EXPECT_EQ(view->selection(), SettingsCategory::privacy);
    EXPECT_EQ(view->detailTitle(), QStringLiteral("Privacy"));
    EXPECT_EQ(view->privacy()->updatesCaption(),
              QStringLiteral("Help \u25b8 Check for Updates\u2026 is manual. It fetches the latest version number from "
                             "releases.example.org and sends nothing."));
    // The caption is built from the host's current value, so reload() is enough to change it.
    updateHost = QStringLiteral("mirror.example.org");
    view->reload();
    EXPECT_TRUE(view->privacy()->updatesCaption().contains(QStringLiteral("from mirror.example.org and")));
    auto texts = view->privacy()->findChildren<QLabel*>();
    QStringList captions;
    for (QLabel* label : texts)
        captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Counts export operations only. SVG content never leaves your device. "
                                                 "Stored locally in /data/Norv/telemetry.jsonl.")));
    EXPECT_TRUE(captions.contains(
        QStringLiteral("On crash, a JSON record is written under /data/Norv/crashes/. Nothing is uploaded.")));

    // The assistant's page takes the placeholder's place, also while it is shown.
    view->select(SettingsCategory::ai);
    QWidget* placeholder = view->aiPage();
    ASSERT_TRUE(placeholder);
    // QPointer turns null once its widget is deleted. No events run between here and the check, so
    // setAIPage() must delete the placeholder at once and not through deleteLater().
    QPointer<QWidget> gone = placeholder;
    // Created without a parent; setAIPage() puts it into the view's widget tree, which then
    // deletes it.
    auto* page = new QLabel(QStringLiteral("assistant page"));
    view->setAIPage(page);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(view->aiPage(), page);
    EXPECT_TRUE(view->isAncestorOf(page));
    // The AI category is still selected, so the new page has to be the one on display.
    view->show();
    EXPECT_TRUE(page->isVisible());

    // Raw names match exactly, including case; anything else gives nullopt, not a default
    // category.
    EXPECT_EQ(settingsCategoryFromRaw(u"privacy"), SettingsCategory::privacy);
    EXPECT_EQ(settingsCategoryFromRaw(u"Privacy"), std::nullopt);
}

// Wherever its window would open, it opens wholly on the screen: a window left where a
// window manager may put it (its bottom below the screen's edge) is brought inside.
TEST_F(SettingsViewTest, TheWindowOpensWhollyOnTheScreen)
{
    QWidget window(nullptr, Qt::Window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Declared after `window`, so the view is destroyed first and takes itself out of its parent;
    // the other way round it would be deleted twice.
    std::unique_ptr<SettingsView> view = makeView();
    layout->addWidget(view.get());
    window.resize(view->sizeHint());
    const QRect available = window.screen()->availableGeometry();
    // Leaves about 200 rows above the screen's lower edge, so a taller window hangs over it.
    window.move(available.left() + 40, available.bottom() - 200);
    window.show();
    QCoreApplication::processEvents();
    // Measured with the decorations, as a title bar off the screen would count as misplaced too.
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << "window at " << frame.x() << "," << frame.y() << " " << frame.width()
                                           << "x" << frame.height() << " on a screen of " << available.width() << "x"
                                           << available.height();
    // Being brought inside must not squeeze the window below the width its view needs.
    EXPECT_GE(window.width(), view->minimumSizeHint().width());
}

} // namespace
} // namespace norv
