// Every keyboard shortcut of every window of the running application, collected from the
// widgets themselves: no key may belong to two actions (Qt fires neither of them), and the
// menu bar's keys work from the other windows too. Also the whole menu path of a check for
// updates and of the settings window from the application.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/appearance.h"
#include "app/norv_app.h"
#include "app/windows.h"
#include "model/preferences.h"
#include "ui/commands/command_table.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_view.h"
#include "fake_app_services.h"
#include "ui_fakes.h"

namespace norv {
namespace {

using namespace norv::test;

class ShortcutsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    QList<UpdateAlert> alerts;
    std::unique_ptr<NorvApp> app;

    void TearDown() override
    {
        app.reset();
        QApplication::setPalette(QPalette());
    }

    NorvApp& makeApp()
    {
        NorvAppServices services = fakeAppServices(*defaults, dir.path());
        UpdateChecker::Services updates;
        updates.present = [this](const UpdateAlert& alert) {
            alerts << alert;
            return 1;
        };
        updates.openURL = [](const QUrl&) { ADD_FAILURE() << "nothing may open"; };
        services.updates = updates;
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        return *app;
    }
};

// One holder of a key: an action or a shortcut, and where it listens.
struct Holder {
    QString name;
    Qt::ShortcutContext context;
    QWidget* scope; // the widget it belongs to (nullptr for the whole application)
};

// Two holders of one key fight when the focus can be where both listen.
bool overlap(const Holder& a, const Holder& b)
{
    if (a.context == Qt::ApplicationShortcut || b.context == Qt::ApplicationShortcut)
        return true;
    if (!a.scope || !b.scope || a.scope->window() != b.scope->window())
        return false;
    if (a.context == Qt::WindowShortcut || b.context == Qt::WindowShortcut)
        return true;
    return a.scope == b.scope || a.scope->isAncestorOf(b.scope) || b.scope->isAncestorOf(a.scope);
}

// Every key of every window with its holders: actions (once however many widgets show them)
// and shortcuts.
std::map<QString, std::vector<Holder>> collectShortcuts()
{
    std::map<QString, std::vector<Holder>> holders;
    std::set<QObject*> seen;
    auto name = [](QObject* object, const QString& text) {
        const QString id = object->objectName().isEmpty() ? text : object->objectName();
        return id + QStringLiteral(" @") + QString::number(reinterpret_cast<quintptr>(object), 16);
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        for (QAction* action : widget->actions()) {
            if (!seen.insert(action).second)
                continue;
            for (const QKeySequence& key : action->shortcuts())
                holders[key.toString(QKeySequence::PortableText)].push_back(
                    {name(action, action->text()), action->shortcutContext(), widget});
        }
        for (QShortcut* shortcut : widget->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
            if (!seen.insert(shortcut).second)
                continue;
            for (const QKeySequence& key : shortcut->keys())
                holders[key.toString(QKeySequence::PortableText)].push_back(
                    {name(shortcut, QStringLiteral("QShortcut")), shortcut->context(), widget});
        }
    }
    return holders;
}

TEST(ShortcutOverlap, FollowsTheShortcutContexts)
{
    QWidget first;
    auto* child = new QWidget(&first);
    auto* sibling = new QWidget(&first);
    QWidget second;
    const Holder app{"app", Qt::ApplicationShortcut, &first};
    const Holder window{"window", Qt::WindowShortcut, child};
    const Holder otherWindow{"other", Qt::WindowShortcut, &second};
    const Holder inChild{"child", Qt::WidgetWithChildrenShortcut, child};
    const Holder inSibling{"sibling", Qt::WidgetWithChildrenShortcut, sibling};
    const Holder inWindow{"window children", Qt::WidgetWithChildrenShortcut, &first};
    EXPECT_TRUE(overlap(app, otherWindow));
    EXPECT_TRUE(overlap(window, inSibling));
    EXPECT_FALSE(overlap(window, otherWindow));
    EXPECT_FALSE(overlap(inChild, inSibling));
    EXPECT_TRUE(overlap(inChild, inWindow));
}

TEST_F(ShortcutsTest, NoKeyBelongsToTwoActionsInAnyWindow)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    for (const QString& id : {kExportWindowID, kAssistantWindowID, kSettingsWindowID})
        ASSERT_TRUE(norv.openWindow(id));
    drainEvents();
    // The main window's views made on first use are made too: the empty state (by now), the
    // batch strip, the raw editor and the keyboard help.
    const std::filesystem::path folder = dir.path() / "icons";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"/>)";
    norv.openFromOtherInstance({QUrl::fromLocalFile(qpath(folder))});
    ASSERT_TRUE(norv.model().batchMode());
    norv.model().setEditorOpen(true);
    norv.model().setShowHelp(true);
    drainEvents();

    const auto holders = collectShortcuts();
    for (const auto& [key, list] : holders)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                EXPECT_FALSE(overlap(list[i], list[j]))
                    << key.toStdString() << " is held by " << list[i].name.toStdString() << " and "
                    << list[j].name.toStdString();
    // Every key of the table is among them, exactly as the table gives it, for the whole
    // application.
    for (const CommandDefinition& command : commandDefinitions()) {
        for (const QKeySequence& key : command.shortcuts) {
            auto found = holders.find(key.toString(QKeySequence::PortableText));
            ASSERT_NE(found, holders.end()) << command.key.toStdString();
            EXPECT_EQ(found->second.front().context, Qt::ApplicationShortcut) << command.key.toStdString();
        }
    }
}

TEST_F(ShortcutsTest, MenuKeysWorkFromTheOtherWindows)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    QWidget* settings = norv.openWindow(kSettingsWindowID);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QApplication::setActiveWindow(settings);
    EXPECT_TRUE(norv.model().inspectorOpen());
    QTest::keyClick(settings, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(norv.model().inspectorOpen());
    QTest::keyClick(settings, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(norv.window(kAssistantWindowID));
    EXPECT_TRUE(norv.window(kAssistantWindowID)->isVisible());
}

TEST_F(ShortcutsTest, SettingsChangeTheAppearanceAtOnceAndCheckForUpdatesReportsItsHost)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    norv.commandTable().action(CommandID::settings)->trigger();
    auto* window = static_cast<AuxiliaryWindow*>(norv.window(kSettingsWindowID));
    ASSERT_TRUE(window);
    auto* view = qobject_cast<SettingsView*>(window->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->privacy()->updatesCaption(),
              QStringLiteral("Help \u25b8 Check for Updates\u2026 is manual. It fetches the latest version number from "
                             "releases.halvik.ai and sends nothing."));
    view->general()->appearanceButton(1)->click();
    EXPECT_EQ(defaults->string(PrefKey::appearance), QStringLiteral("light"));
    EXPECT_EQ(norv.appearance().effectiveScheme(), ColorScheme::light);
    drainEvents();
    EXPECT_EQ(schemeOfPalette(norv.mainWindow().palette()), ColorScheme::light);

    // The assistant's page, set later, reaches the window already made.
    norv.setAISettingsPageFactory([] { return new QLabel(QStringLiteral("providers")); });
    EXPECT_EQ(qobject_cast<QLabel*>(view->aiPage())->text(), QStringLiteral("providers"));

    // An update server that is not https is refused before anything is sent.
    defaults->set(ReleaseEndpoints::baseKey, QStringLiteral("http://releases.example.org"));
    QSignalSpy finished(&norv.updateChecker(), &UpdateChecker::checkFinished);
    norv.commandTable().action(CommandID::checkForUpdates)->trigger();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], updateFailureAlert(QStringLiteral("releases.example.org"),
                                            QStringLiteral("the release server address must use https")));
}

} // namespace
} // namespace norv
