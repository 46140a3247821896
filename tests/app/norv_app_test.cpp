// The application entry over a fake canvas: its windows, the queue of files handed over
// before the main window exists, the recovery offer after the window appears, the
// appearance of each window, and closing with unsaved changes.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "app/appearance.h"
#include "app/norv_app.h"
#include "app/windows.h"
#include "model/preferences.h"
#include "model/session_recovery.h"
#include "ui/canvas/canvas_area.h"
#include "ui/export/code_preview.h"
#include "ui/export/export_style.h"
#include "ui/export/export_window.h"
#include "ui/inspector/inspector_panel.h"
#include "ui/inspector/palette_list.h"
#include "ui/main/content_view.h"
#include "ui/main/elided_label.h"
#include "ui/main/main_window.h"
#include "ui/main/plain_text_policy.h"
#include "ui/main/prompt_dialogs.h"
#include "ui/main/status_bar.h"
#include "ui/source_editor/source_editor.h"
#include "ui/source_editor/svg_syntax_highlighter.h"
#include "ui/tree/tree_view.h"
#include "fake_app_services.h"
#include "ui_fakes.h"
#include "ui_contrast.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kIcon = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect fill="#336699" width="24" height="24"/></svg>)");

class NorvAppTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    QString supportFolder = qpath(dir.path() / "support");
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    FakePanels* panels = nullptr;
    std::unique_ptr<NorvApp> app;

    void TearDown() override
    {
        app.reset();
        // The next test starts from the application's plain palette.
        QApplication::setPalette(QPalette());
    }

    NorvApp& makeApp()
    {
        NorvAppServices services = fakeAppServices(*defaults, dir.path());
        panels = static_cast<FakePanels*>(services.panels.get());
        services.prompts = prompts;
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        return *app;
    }

    QUrl writeFile(const QString& name, const QString& text)
    {
        const QString path = qpath(dir.path() / name.toStdString());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return QUrl::fromLocalFile(path);
    }

    // Unsaved work of an earlier run, newer than any file.
    void leaveRecoverySnapshot()
    {
        SessionSnapshot snapshot;
        snapshot.svgText = kIcon;
        snapshot.timestamp = QDateTime::currentDateTimeUtc().addSecs(-60);
        SessionRecovery(supportFolder).save(snapshot);
        ASSERT_TRUE(SessionRecovery(supportFolder).load());
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            drainEvents();
    }
};

TEST_F(NorvAppTest, MainWindowIsNorvAtItsDefaultSize)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    EXPECT_TRUE(norv.mainWindow().isVisible());
    EXPECT_EQ(norv.mainWindow().windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Norv"));
    EXPECT_EQ(norv.mainWindow().size(), QSize(1440, 900));
    EXPECT_EQ(norv.window(QStringLiteral("main")), &norv.mainWindow());
}

TEST_F(NorvAppTest, OtherWindowsExistOnceWithTheirTitlesAndSizes)
{
    NorvApp& norv = makeApp();
    struct Case {
        const char* id;
        const char* title;
        QSize size;
    };
    const Case cases[] = {
        {"export", "Export", QSize(720, 560)},
        {"ai-assistant", "AI Assistant", QSize(640, 600)},
        {"settings", "Settings", QSize(820, 520)}, // the settings view's own size
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(norv.window(id), nullptr);
        QWidget* window = norv.openWindow(id);
        ASSERT_NE(window, nullptr) << c.id;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(window->size(), c.size);
        window->close();
        EXPECT_FALSE(window->isVisible());
        // Opening again shows the same window.
        EXPECT_EQ(norv.openWindow(id), window);
        EXPECT_TRUE(window->isVisible());
    }
    // The assistant window can never be narrower than 480 or lower than 400.
    QWidget* assistant = norv.window(QStringLiteral("ai-assistant"));
    assistant->resize(100, 100);
    EXPECT_GE(assistant->width(), 480);
    EXPECT_GE(assistant->height(), 400);
    // Nor the settings window narrower than 760 or lower than 480.
    QWidget* settings = norv.window(QStringLiteral("settings"));
    settings->resize(100, 100);
    EXPECT_GE(settings->width(), 760);
    EXPECT_GE(settings->height(), 480);
    EXPECT_EQ(norv.openWindow(QStringLiteral("nonsense")), nullptr);
}

TEST_F(NorvAppTest, FilesHandedOverBeforeTheWindowWaitAndThenOpenBeforeTheRecoveryOffer)
{
    leaveRecoverySnapshot();
    NorvApp& norv = makeApp();
    const QUrl first = writeFile(QStringLiteral("first.svg"), kIcon);
    const QUrl second = writeFile(QStringLiteral("second.svg"), kIcon);
    norv.delegate().open({first});
    norv.delegate().open({second});
    settle();
    EXPECT_FALSE(norv.model().loadedSVG());
    EXPECT_EQ(norv.delegate().pending().size(), 2);

    QSignalSpy checked(&norv, &NorvApp::recoveryCheckDone);
    norv.showMainWindow();
    // Replayed together in arrival order: the model opens the first.
    EXPECT_EQ(norv.model().sourceURL(), first);
    EXPECT_TRUE(norv.delegate().pending().isEmpty());
    QTRY_COMPARE(checked.count(), 1);
    // The unsaved work of the last run is still offered, naming the file restoring replaces.
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("Restore Unsaved Session?")});
    EXPECT_TRUE(prompts->restoreText.contains(QString::fromUtf8("Restoring replaces \u201Cfirst.svg\u201D")))
        << prompts->restoreText.toStdString();
}

// Started with a file while the last run's unsaved work waits: the window shows the file
// unless the user restores over it, whether the file is read at once or (a large one) off
// the GUI thread while the window is already up; the work stays in its file until answered.
TEST_F(NorvAppTest, AFileNamedAtLaunchIsShownUnlessTheUserRestoresOverIt)
{
    QString large = kIcon;
    large.insert(large.indexOf(QStringLiteral("<rect")), QStringLiteral("<!--") + QString(3 * 1024 * 1024, u'x') + QStringLiteral("-->"));
    struct Case {
        const char* what;
        QString text;
        bool restore;
    };
    const Case cases[] = {{"a small file, Discard", kIcon, false},
                          {"a small file, Restore", kIcon, true},
                          {"a large file, Discard", large, false}};
    const QString session = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><circle fill="#00ff88" r="3"/></svg>)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionSnapshot snapshot;
        snapshot.svgText = session;
        snapshot.timestamp = QDateTime::currentDateTimeUtc().addSecs(-300);
        SessionRecovery(supportFolder).save(snapshot);
        prompts->asked.clear();
        prompts->restoreAnswer = c.restore;
        bool fileShownWhenAsked = false;
        NorvApp& norv = makeApp();
        const QUrl url = writeFile(QStringLiteral("named.svg"), c.text);
        norv.delegate().open({url});
        QSignalSpy checked(&norv, &NorvApp::recoveryCheckDone);
        QObject::connect(&norv.model(), &AppModel::loadedSVGChanged, &norv, [&] {
            fileShownWhenAsked = norv.model().loadedSVG() == c.text;
            // The opened file does not take the last run's work away before it is offered.
            EXPECT_TRUE(SessionRecovery(supportFolder).load());
        });
        norv.showMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 60000);
        settle();
        ASSERT_EQ(prompts->asked, QStringList{QStringLiteral("Restore Unsaved Session?")});
        EXPECT_TRUE(prompts->restoreText.contains(QString::fromUtf8("Restoring replaces \u201Cnamed.svg\u201D")))
            << prompts->restoreText.toStdString();
        if (c.restore) {
            EXPECT_EQ(norv.model().loadedSVG(), session);
            EXPECT_FALSE(norv.model().sourceURL()) << "work that had no file is not saved over the named one";
        } else {
            EXPECT_TRUE(fileShownWhenAsked);
            EXPECT_EQ(norv.model().loadedSVG(), c.text);
            EXPECT_EQ(norv.model().sourceURL(), url);
            EXPECT_FALSE(SessionRecovery(supportFolder).load());
        }
        app.reset();
    }
}

TEST_F(NorvAppTest, WithNothingToOpenTheRecoveryOfferComesAfterTheWindow)
{
    leaveRecoverySnapshot();
    NorvApp& norv = makeApp();
    QSignalSpy appeared(&norv, &NorvApp::mainWindowAppeared);
    QSignalSpy checked(&norv, &NorvApp::recoveryCheckDone);
    norv.showMainWindow();
    EXPECT_EQ(appeared.count(), 1);
    // Not during the appearance itself, but on a later turn of the event loop.
    EXPECT_TRUE(prompts->asked.isEmpty());
    QTRY_COMPARE(checked.count(), 1);
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("Restore Unsaved Session?")});
}

TEST_F(NorvAppTest, OpensFromAnotherLaunchGoStraightToTheModelOnceTheWindowIsUp)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    const QUrl file = writeFile(QStringLiteral("later.svg"), kIcon);
    norv.openFromOtherInstance({file, writeFile(QStringLiteral("ignored.svg"), kIcon)});
    EXPECT_EQ(norv.model().sourceURL(), file);
}

TEST_F(NorvAppTest, FoldersOpenAsABatchAndTheFileMenuFollowsIt)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    QMenu* file = nullptr;
    for (QAction* menu : norv.window(kMainWindowID)->findChild<QMenuBar*>()->actions())
        if (menu->text() == QStringLiteral("&File"))
            file = menu->menu();
    ASSERT_TRUE(file);
    auto action = [&](const QString& title) -> QAction* {
        for (QAction* a : file->actions())
            if (a->text() == title)
                return a;
        ADD_FAILURE() << "no " << title.toStdString();
        return nullptr;
    };
    QAction* open = action(QString::fromUtf8("Open Folder as Batch\u2026"));
    QAction* close = action(QStringLiteral("Close Batch"));
    ASSERT_TRUE(open && close);
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_FALSE(close->isVisible());

    // From another launch (the command line of a second start).
    ASSERT_TRUE(QDir().mkpath(qpath(dir.path() / "icons")));
    writeFile(QStringLiteral("icons/a.svg"), kIcon);
    norv.openFromOtherInstance({QUrl::fromLocalFile(qpath(dir.path() / "icons"))});
    EXPECT_TRUE(norv.model().batchMode());
    EXPECT_EQ(norv.model().loadedSVG(), kIcon);
    EXPECT_TRUE(close->isVisible());
    close->trigger();
    EXPECT_FALSE(norv.model().batchMode());
    EXPECT_FALSE(close->isVisible());

    // From the folder panel.
    prompts->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "icons"));
    open->trigger();
    EXPECT_EQ(prompts->asked.last(), QStringLiteral("Choose folder of SVGs / Open Folder"));
    EXPECT_TRUE(norv.model().batchMode());
}

TEST_F(NorvAppTest, AppearanceFollowsThePreference)
{
    struct Case {
        std::optional<QString> stored;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {std::nullopt, ColorScheme::dark},
        {QStringLiteral("dark"), ColorScheme::dark},
        {QStringLiteral("light"), ColorScheme::light},
        {QStringLiteral("Light"), ColorScheme::dark},
        {QStringLiteral(""), ColorScheme::dark},
        {QStringLiteral("sepia"), ColorScheme::dark},
    };
    for (const auto& c : cases) {
        if (c.stored)
            defaults->set(PrefKey::appearance, *c.stored);
        else
            defaults->remove(PrefKey::appearance);
        NorvApp& norv = makeApp();
        EXPECT_EQ(norv.appearance().effectiveScheme(), c.scheme) << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
        EXPECT_EQ(schemeOfPalette(norv.mainWindow().palette()), c.scheme);
        EXPECT_EQ(schemeOfPalette(norv.openWindow(QStringLiteral("export"))->palette()), c.scheme);
        EXPECT_EQ(schemeOfPalette(norv.openWindow(QStringLiteral("ai-assistant"))->palette()), c.scheme);
        EXPECT_EQ(schemeOfPalette(norv.openWindow(QStringLiteral("settings"))->palette()), c.scheme);
        app.reset();
    }
}

TEST_F(NorvAppTest, AppearanceChangesReachOpenWindowsAtOnce)
{
    defaults->set(PrefKey::appearance, QStringLiteral("dark"));
    NorvApp& norv = makeApp();
    QWidget* exportWindow = norv.openWindow(QStringLiteral("export"));
    QWidget* settings = norv.openWindow(QStringLiteral("settings"));
    EXPECT_EQ(schemeOfPalette(exportWindow->palette()), ColorScheme::dark);
    EXPECT_EQ(schemeOfPalette(settings->palette()), ColorScheme::dark);
    defaults->set(PrefKey::appearance, QStringLiteral("light"));
    norv.refreshAppearance();
    settle();
    EXPECT_EQ(schemeOfPalette(exportWindow->palette()), ColorScheme::light);
    EXPECT_EQ(schemeOfPalette(settings->palette()), ColorScheme::light);
    EXPECT_EQ(schemeOfPalette(norv.mainWindow().palette()), ColorScheme::light);
}

// The raw editor colours its text for the appearance it is shown in, whether that was the
// appearance at start or one switched to later, before or after the editor was first opened.
TEST_F(NorvAppTest, TheSourceColoursFollowTheAppearance)
{
    struct Case {
        const char* start;
        const char* shown;
        bool openedAfterTheSwitch;
    };
    const Case cases[] = {{"light", "light", false}, {"dark", "dark", false}, {"dark", "light", false},
                          {"light", "dark", false},  {"dark", "light", true},  {"light", "dark", true}};
    for (const Case& c : cases) {
        defaults->set(PrefKey::appearance, QString::fromLatin1(c.start));
        NorvApp& norv = makeApp();
        norv.showMainWindow();
        norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
        norv.model().setEditorOpen(!c.openedAfterTheSwitch);
        settle();
        defaults->set(PrefKey::appearance, QString::fromLatin1(c.shown));
        norv.refreshAppearance();
        settle();
        norv.model().setEditorOpen(true);
        settle();
        auto* editor = norv.mainWindow().findChild<SourceEditor*>();
        ASSERT_NE(editor, nullptr);
        const QColor expected = HighlighterTheme::forPalette(norvPalette(*preferredColorScheme(QString::fromLatin1(c.shown)))).tag;
        // "svg" of the first line's "<svg" is a tag.
        QColor drawn;
        for (const QTextLayout::FormatRange& range : editor->document()->firstBlock().layout()->formats())
            if (range.start <= 1 && 1 < range.start + range.length)
                drawn = range.format.foreground().color();
        EXPECT_EQ(drawn.name().toStdString(), expected.name().toStdString()) << c.start << " then " << c.shown
            << " (theme " << editor->highlighter()->theme().tag.name().toStdString() << ", palette "
            << (schemeOfPalette(editor->palette()) == ColorScheme::dark ? "dark" : "light") << ")";
        app.reset();
    }
}

// The raw editor's page is the appearance's, not only its source colours: in a picture of the
// drawer the page behind the text is light in the light appearance and dark in the dark one,
// and so is the text's colour the other way round, whether the drawer was made before a
// switch, closed and opened again after it, or shows a file of a batch.
TEST_F(NorvAppTest, TheRawEditorDrawerFollowsTheAppearance)
{
    struct Case {
        const char* start;
        const char* shown;
        bool closedDuringTheSwitch;
        bool batch;
    };
    const Case cases[] = {{"light", "light", false, false}, {"dark", "light", false, false},
                          {"dark", "light", true, false},   {"light", "dark", true, false},
                          {"dark", "light", false, true},   {"light", "dark", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " then " << c.shown << (c.closedDuringTheSwitch ? ", closed" : "")
                                        << (c.batch ? ", batch" : ""));
        defaults->set(PrefKey::appearance, QString::fromLatin1(c.start));
        NorvApp& norv = makeApp();
        norv.showMainWindow();
        QDir(qpath(dir.path())).mkpath(QStringLiteral("set"));
        const QUrl file = writeFile(QStringLiteral("set/doc.svg"), kIcon);
        norv.delegate().open({c.batch ? QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()) : file});
        norv.model().setEditorOpen(true);
        settle();
        if (c.closedDuringTheSwitch)
            norv.model().setEditorOpen(false);
        defaults->set(PrefKey::appearance, QString::fromLatin1(c.shown));
        norv.refreshAppearance();
        settle();
        norv.model().setEditorOpen(true);
        settle();
        auto* editor = norv.mainWindow().findChild<SourceEditor*>();
        ASSERT_NE(editor, nullptr);
        const bool light = std::strcmp(c.shown, "light") == 0;
        // The page is the drawer's glass seen through the editor: a corner of it, clear of the text.
        QWidget* drawer = norv.mainWindow().content()->rawEditorDrawer();
        const QImage picture = drawer->grab().toImage();
        const QWidget* viewport = editor->viewport();
        const QColor page = picture.pixelColor(viewport->mapTo(drawer, QPoint(viewport->width() - 4, viewport->height() - 4)));
        EXPECT_EQ(page.lightness() > 128, light) << page.name().toStdString();
        EXPECT_EQ(editor->palette().color(QPalette::Text).lightness() < 128, light);
        app.reset();
    }
}

// The keyboard help is made the first time it is asked for: its key opens it in the
// appearance of that moment, with the focus, and Escape closes it.
TEST_F(NorvAppTest, TheKeyboardHelpKeyOpensTheHelpInTheAppearanceOfTheMoment)
{
    for (const char* shown : {"light", "dark"}) {
        defaults->set(PrefKey::appearance, QString::fromLatin1(std::strcmp(shown, "light") == 0 ? "dark" : "light"));
        NorvApp& norv = makeApp();
        norv.showMainWindow();
        norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
        QWidget& window = norv.mainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        defaults->set(PrefKey::appearance, QString::fromLatin1(shown));
        norv.refreshAppearance();
        settle();

        QTest::keyClick(&window, Qt::Key_Slash, Qt::ControlModifier);
        settle();
        auto* overlay = norv.mainWindow().content()->helpOverlay();
        ASSERT_NE(overlay, nullptr) << shown;
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), overlay);
        const ColorScheme scheme = *preferredColorScheme(QString::fromLatin1(shown));
        // The card and its key pills: white over the dark card, black over the light one.
        QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("HelpCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(schemeOfPalette(card->palette()), scheme) << shown;
        const QImage picture = card->grab().toImage();
        const QColor glass = picture.pixelColor(card->width() - 6, card->height() / 2);
        EXPECT_EQ(glass.lightness() > 128, scheme == ColorScheme::light) << shown << " card " << glass.name().toStdString();
        const auto keys = card->findChildren<QLabel*>(QStringLiteral("HelpKeys"));
        ASSERT_FALSE(keys.isEmpty());
        for (const QLabel* pill : keys) {
            const QColor inside = picture.pixelColor(pill->mapTo(card, QPoint(pill->width() - 3, pill->height() / 2)));
            EXPECT_EQ(inside.lightness() < glass.lightness(), scheme == ColorScheme::light)
                << shown << " pill " << pill->text().toStdString() << " " << inside.name().toStdString() << " on "
                << glass.name().toStdString();
        }

        QTest::keyClick(overlay, Qt::Key_Escape);
        EXPECT_FALSE(norv.model().showHelp());
        EXPECT_FALSE(overlay->isVisible());
        app.reset();
    }
}

// The empty state is made by the time the window first paints when no document comes with
// it, and never when one does.
TEST_F(NorvAppTest, TheEmptyStateIsThereForTheFirstPaintOnlyWithoutADocument)
{
    for (const bool withDocument : {false, true}) {
        NorvApp& norv = makeApp();
        if (withDocument)
            norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
        norv.showMainWindow();
        // The turn of the event loop the window shows in; its first paint comes after it.
        QCoreApplication::sendPostedEvents();
        QWidget* empty = norv.mainWindow().content()->canvasArea()->emptyState();
        EXPECT_EQ(empty != nullptr, !withDocument);
        if (empty) {
            EXPECT_TRUE(empty->isVisible());
        }
        settle();
        EXPECT_EQ(norv.mainWindow().content()->canvasArea()->emptyState() != nullptr, !withDocument);
        app.reset();
    }
}

TEST_F(NorvAppTest, ClosingWithUnsavedChangesAsks)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
    settle();
    norv.model().setToast(std::nullopt);
    // An edit: the document now differs from its file.
    norv.model().setTarget(norv.model().entries().front().id, QStringLiteral("#aa0000"));
    settle();
    ASSERT_TRUE(norv.model().isDirty());

    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::cancel;
    EXPECT_FALSE(norv.mainWindow().close());
    EXPECT_TRUE(norv.mainWindow().isVisible());
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("save changes to doc.svg")});

    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::save;
    EXPECT_TRUE(norv.mainWindow().close());
    EXPECT_EQ(norv.model().toast(), QStringLiteral("Saved doc.svg"));
}

// As the fault was met in the window: a file opened, "<<oops " typed at the start of its
// text in the raw editor and applied. The tree and the palette then say that the text does
// not parse (as the canvas does), not what the last text left; Ctrl+S asks before writing
// and, kept editing, leaves the file as it was. Mended, the rows and the tree come back.
TEST_F(NorvAppTest, TextTypedIntoSomethingThatDoesNotParseIsNotSavedUnasked)
{
    const QString text = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                        R"(<rect fill="#336699" width="24" height="24"/><circle fill="#ff8800" r="4"/></svg>)");
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    QWidget& window = norv.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    const QUrl url = writeFile(QStringLiteral("icon.svg"), text);
    norv.delegate().open({url});
    settle();
    norv.model().setEditorOpen(true);
    settle();
    auto* editor = window.findChild<SourceEditor*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor, QStringLiteral("<<oops "));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    settle();
    ASSERT_EQ(norv.model().loadedSVG(), QStringLiteral("<<oops ") + text);

    auto* tree = window.findChild<SVGTreeView*>();
    auto* palette = window.findChild<InspectorPanel*>();
    ASSERT_TRUE(tree && palette);
    EXPECT_TRUE(tree->emptyLabel()->isVisible());
    EXPECT_TRUE(tree->emptyLabel()->text().startsWith(QStringLiteral("SVG parse failed: [1:"))) << tree->emptyLabel()->text().toStdString();
    auto* note = palette->findChild<QLabel*>(QStringLiteral("PaletteParseNote"));
    ASSERT_NE(note, nullptr) << "the palette says nothing of the text that does not parse";
    EXPECT_FALSE(palette->list()->isVisible()) << "the palette still lists the colours of the text before";
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), tree->emptyLabel()->text());
    EXPECT_EQ(norv.mainWindow().content()->statusBar()->items().colors, QStringLiteral("does not parse"));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(prompts->asked.filter(QStringLiteral("save unparsable icon.svg: SVG parse failed: [1:")).size(), 1)
        << prompts->asked.join(u'\n').toStdString();
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    EXPECT_TRUE(norv.model().isDirty());

    editor->moveCursor(QTextCursor::Start);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(norv.model().loadedSVG(), text);
    EXPECT_FALSE(tree->emptyLabel()->isVisible());
    EXPECT_TRUE(palette->list()->isVisible());
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(norv.model().entries().size(), 2u);
}

// Every other window opens as a window of the main one (so the window manager keeps it in
// front of it), the export and assistant windows first centred over it, and each on its
// screen, also when the main window stands partly off the screen.
TEST_F(NorvAppTest, OtherWindowsOpenInFrontOfTheMainWindowOnItsScreen)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    MainWindow& main = norv.mainWindow();
    const QRect screen = main.screen()->availableGeometry();
    main.resize(1100, 760);
    main.move(screen.topLeft() + QPoint(60, 40));
    settle();
    for (const QString& id : {kExportWindowID, kAssistantWindowID, kSettingsWindowID}) {
        SCOPED_TRACE(id.toStdString());
        QWidget* window = norv.openWindow(id);
        ASSERT_NE(window, nullptr);
        settle();
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle());
        EXPECT_TRUE(screen.contains(window->frameGeometry()));
        // (The settings window centres itself in the screen's room.)
        if (id != kSettingsWindowID)
            EXPECT_LE((window->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2)
                << window->frameGeometry().x() << "," << window->frameGeometry().y();
        window->close();
    }
    // The main window pushed half off the screen's right edge: a window opened for the
    // first time over it still lies whole on the screen.
    app.reset();
    NorvApp& again = makeApp();
    again.showMainWindow();
    settle();
    again.mainWindow().resize(1100, 760);
    again.mainWindow().move(screen.right() - 500, screen.bottom() - 500);
    settle();
    QWidget* window = again.openWindow(kExportWindowID);
    settle();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y();
}

TEST_F(NorvAppTest, ClosingAfterDiscardingDropsTheRecoveryFile)
{
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
    settle();
    norv.model().setTarget(norv.model().entries().front().id, QStringLiteral("#aa0000"));
    settle();
    prompts->unsavedAnswer = DocumentPrompts::UnsavedChoice::discard;
    EXPECT_TRUE(norv.mainWindow().close());
    EXPECT_FALSE(SessionRecovery(supportFolder).load());
}

} // namespace

namespace {

// The visible labels of every shown window whose text holds `piece`, with where they are.
std::vector<QLabel*> labelsShowing(const QString& piece)
{
    std::vector<QLabel*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisible() && label->text().contains(piece))
                    out.push_back(label);
    return out;
}

} // namespace

// A file whose name looks like markup shows as its characters wherever the name appears:
// no picture, no file read for one, no label sized by one.
TEST_F(NorvAppTest, AFileNameThatLooksLikeMarkupIsShownAsText)
{
    const QString name = QStringLiteral("<img src=probe.png width=20000>x.svg");
    // The picture it names is there, so a label that read the name as markup would show it.
    QImage probe(40, 40, QImage::Format_RGB32);
    probe.fill(Qt::red);
    ASSERT_TRUE(probe.save(qpath(dir.path() / "probe.png")));
    QDir::setCurrent(qpath(dir.path()));

    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    norv.delegate().open({writeFile(name, kIcon)});
    settle();
    norv.openWindow(QStringLiteral("export"));
    settle();

    // Every mode of the export window in turn: the list of files to write is in one of them.
    auto* exportWindow = norv.window(QStringLiteral("export"))->findChild<ExportWindow*>();
    ASSERT_NE(exportWindow, nullptr);
    const auto modes = exportWindow->modePicker()->findChildren<QAbstractButton*>();
    ASSERT_FALSE(modes.empty());
    std::set<std::string> places;
    QAbstractButton* modeNamingIt = nullptr;
    for (QAbstractButton* mode : modes) {
        mode->click();
        settle();
        for (QLabel* label : labelsShowing(QStringLiteral("<img src=probe"))) {
            modeNamingIt = mode;
            const std::string where = std::string(label->parentWidget()->metaObject()->className()) + " / " +
                                      label->text().toStdString();
            places.insert(where);
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << where;
            EXPECT_LT(label->sizeHint().width(), 1000) << where;
        }
        // Labels that shorten their text draw it as plain text (they have no markup to read).
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (ElidedLabel* label : top->findChildren<ElidedLabel*>())
                    if (label->isVisible() && label->text().contains(QStringLiteral("<img src=probe")))
                        places.insert(std::string(label->parentWidget()->metaObject()->className()) + " / "
                                      + label->text().toStdString());
    }
    // The toolbar's title and the export window's list of files to write, at least.
    EXPECT_GE(places.size(), 3u);
    ASSERT_NE(modeNamingIt, nullptr);
    modeNamingIt->click();
    settle();
    ASSERT_FALSE(labelsShowing(QStringLiteral("<img src=probe")).empty());
    QLabel* named = labelsShowing(QStringLiteral("<img src=probe")).front();

    // A tooltip naming the file shows its characters too.
    named->setToolTip(name);
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), named->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(named, &help);
    EXPECT_EQ(QToolTip::text(), plainToolTip(name));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;img src=probe.png width=20000&gt;x.svg")));
    QToolTip::hideText();

    // The unsaved-changes dialog names the document in its question.
    std::vector<std::pair<Qt::TextFormat, QString>> asked;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(name))
                asked.emplace_back(label->textFormat(), label->text());
        box->reject();
    });
    DialogDocumentPrompts([&] { return static_cast<QWidget*>(&norv.mainWindow()); }).askToSaveChanges(name);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().first, Qt::PlainText) << asked.front().second.toStdString();
}

namespace {

// The tooltip on the screen now, as a reader sees it: its label's text, read as markup only
// where the label reads it so.
std::optional<QString> shownToolTip()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(top);
        if (!label || top->objectName() != QLatin1String("qtooltip_label") || !top->isVisible())
            continue;
        const bool markup = label->textFormat() == Qt::RichText
                            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!markup)
            return label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return std::nullopt;
}

std::string hoverFor(QWidget* widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &help);
    const std::optional<QString> shown = shownToolTip();
    QToolTip::hideText();
    return shown ? shown->toStdString() : std::string("(no tooltip)");
}

} // namespace

// Each tooltip reads as its sentence, however often tooltips were shown before; a file name
// inside one reads as its characters.
TEST_F(NorvAppTest, TooltipsShowTheirSentenceAsText)
{
    const QString name = QStringLiteral("<b>bold<br> & \"x\".svg");
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    settle();
    norv.delegate().open({writeFile(name, kIcon)});
    settle();
    QWidget& window = norv.mainWindow();
    auto* ai = window.findChild<QWidget*>(QStringLiteral("Action.ai"));
    auto* save = window.findChild<QWidget*>(QStringLiteral("SaveButton"));
    auto* tree = window.findChild<QWidget*>(QStringLiteral("Toggle.tree"));
    ASSERT_TRUE(ai && save && tree);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(hoverFor(ai), "AI assistant \u2014 describe an edit (Ctrl+K)");
        EXPECT_EQ(hoverFor(tree), "Tree panel (Ctrl+Alt+T)");
        EXPECT_EQ(hoverFor(save), "Save changes to " + name.toStdString() + " (Ctrl+S)");
    }
}

namespace {

using test::contrast;

} // namespace

// A check box's box and a radio button's circle read against the window in both
// appearances, ticked or not.
TEST_F(NorvAppTest, CheckBoxesStandOutInBothAppearances)
{
    struct Control {
        const char* name;
        std::function<QAbstractButton*(QWidget*)> make;
        QStyle::SubElement indicator;
    };
    const Control controls[] = {
        {"check box", [](QWidget* parent) { return new QCheckBox(QStringLiteral("Brand Dark"), parent); },
         QStyle::SE_CheckBoxIndicator},
        {"radio button", [](QWidget* parent) { return new QRadioButton(QStringLiteral("Per format"), parent); },
         QStyle::SE_RadioButtonIndicator},
    };
    for (const char* appearance : {"dark", "light"}) {
        defaults->set(PrefKey::appearance, QString::fromLatin1(appearance));
        makeApp();
        for (const Control& control : controls) {
            QWidget window;
            window.setAutoFillBackground(true);
            QAbstractButton* box = control.make(&window);
            box->move(10, 10);
            window.resize(200, 60);
            window.show();
            for (bool checked : {false, true}) {
                box->setChecked(checked);
                settle();
                const QImage image = window.grab().toImage();
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator =
                    box->style()->subElementRect(control.indicator, &option, box).translated(box->pos());
                const QColor background = window.palette().color(QPalette::Window);
                double strongest = 1;
                for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                    for (int x = indicator.left(); x <= indicator.right(); ++x)
                        strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
                // The contrast the web's guidelines ask of a control's outline.
                EXPECT_GE(strongest, 3.0) << appearance << ", " << control.name << (checked ? ", ticked" : ", not ticked");
            }
        }
        app.reset();
    }
}

// The code mode's panes read as panes of the window, not as grey slabs: in the light
// appearance they are no darker than the window around them.
TEST_F(NorvAppTest, TheCodePanesAreLightInTheLightAppearance)
{
    defaults->set(PrefKey::appearance, QStringLiteral("light"));
    NorvApp& norv = makeApp();
    norv.showMainWindow();
    norv.delegate().open({writeFile(QStringLiteral("doc.svg"), kIcon)});
    settle();
    norv.openWindow(QStringLiteral("export"));
    auto* exportWindow = norv.window(QStringLiteral("export"))->findChild<ExportWindow*>();
    ASSERT_NE(exportWindow, nullptr);
    exportWindow->modePicker()->segment(2)->click();
    const int window = exportWindow->palette().color(QPalette::Window).lightness();
    for (int view : {0, 1}) {
        exportWindow->codePreviewPicker()->segment(view)->click();
        settle();
        for (CodePreview* preview : exportWindow->findChildren<CodePreview*>()) {
            if (!preview->isVisible())
                continue;
            QWidget* page = preview->currentPage();
            const QImage image = page->grab().toImage();
            // A corner of the page, clear of its text.
            const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
            EXPECT_GE(corner.lightness(), window) << (view ? "code" : "files") << ": " << corner.name().toStdString();
        }
    }
}
