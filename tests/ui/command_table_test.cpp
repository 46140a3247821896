// The command table over real model states: every action's title, shortcut, enabled and
// checked state; the actions reaching the model (undo and redo with their names, zoom limits,
// the recent-file submenu, codegen, colour vision) and "Paste SVG" sparing text fields.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

#include "model/preferences.h"
#include "ui/commands/command_table.h"
#include "ui_fakes.h"

namespace norv {
namespace {

using test::TestModel;

// One rect with one paint: enough for a palette colour and for a first child under the tree root,
// which selectFirstRect() needs. Its #ff0000 differs from the #00ff00 written later, so the text
// alone tells whether the edit is applied.
const QString kDoc = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect fill="#ff0000" width="4" height="4"/></svg>)");

// What one action shows.
struct Shown {
    QString text;
    QString shortcut; // as shown on this platform
    bool enabled;
    bool checked;
    // Defaults to true so that a row may leave it out; file.closeBatch is the one starting row
    // that spells out false.
    bool visible = true;
    // The defaulted comparison covers every member, so a field added here is compared in all
    // tables without further work.
    bool operator==(const Shown&) const = default;
};

// Lets gtest print a readable row on a mismatch, for example "Save" [Ctrl+S] disabled. It has to
// stay in the namespace of Shown, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << '"' << s.text.toStdString() << "\" [" << s.shortcut.toStdString() << "] "
               << (s.enabled ? "enabled" : "disabled") << (s.checked ? " checked" : "")
               << (s.visible ? "" : " hidden");
}

// Every command with no document, no batch, nothing to undo and no recent files.
std::map<QString, Shown> startingTable()
{
    // The titles end in the single character U+2026, so a title written with three dots would not
    // match.
    const QString e = QString(QChar(0x2026));
    // Keyed by each action's objectName. "Undo " and "Redo " keep their trailing space because the
    // name of the step is appended to it: with an edit to undo the title becomes "Undo Edit fill".
    return {
        {"edit.undo", {"Undo ", "Ctrl+Z", false, false}},
        {"edit.redo", {"Redo ", "Ctrl+Shift+Z", false, false}},
        {"file.openSVG", {"Open SVG" + e, "Ctrl+O", true, false}},
        {"file.openBatchFolder", {"Open Folder as Batch" + e, "Ctrl+Shift+O", true, false}},
        {"file.closeBatch", {"Close Batch", "", false, false, false}}, // hidden outside a batch
        {"file.pasteSVG", {"Paste SVG", "Ctrl+V", true, false}},
        {"file.save", {"Save", "Ctrl+S", false, false}},
        {"file.saveAs", {"Save As" + e, "Ctrl+Shift+S", false, false}},
        {"file.export", {"Export" + e, "Ctrl+Shift+E", false, false}},
        {"file.quickExport", {"Re-export (Last Settings)", "Ctrl+E", false, false}},
        {"file.openCodegen", {"Open Codegen" + e, "Ctrl+Alt+C", false, false}},
        {"file.batchApplyToFolder", {"Batch Apply Mapping to Folder" + e, "Ctrl+Shift+B", true, false}},
        {"file.clearRecents", {"Clear Menu", "", false, false}},
        {"file.settings", {"Settings" + e, "Ctrl+,", true, false}},
        {"file.quit", {"Quit", "Ctrl+Q", true, false}},
        {"ai.openAssistant", {"Open Assistant" + e, "Ctrl+K", true, false}},
        {"help.checkForUpdates", {"Check for Updates" + e, "", true, false}},
        {"palette.resetAll", {"Reset All Mappings", "Ctrl+R", false, false}},
        {"palette.invertAll", {"Invert All", "", false, false}},
        {"palette.desaturateAll", {"Desaturate All", "", false, false}},
        {"palette.applyTheme", {"Apply Theme" + e, "", false, false}},
        {"palette.focusSearch", {"Focus Search", "Ctrl+F", false, false}},
        {"view.fit", {"Fit", "Ctrl+0", true, false}},
        {"view.actualSize", {"Actual Size", "Ctrl+1", true, false}},
        {"view.zoomIn", {"Zoom In", "Ctrl++", true, false}},
        {"view.zoomOut", {"Zoom Out", "Ctrl+-", true, false}},
        {"view.toggleInspector", {"Hide Inspector", "Ctrl+Alt+I", true, false}},
        {"view.toggleTree", {"Hide Tree", "Ctrl+Alt+T", true, false}},
        {"view.toggleRawEditor", {"Show Raw Editor", "Ctrl+Alt+E", true, false}},
        {"view.colorVision.normal", {"Normal vision", "", false, true}},
        {"view.colorVision.deuteranopia", {"Deuteranopia (red-green)", "", false, false}},
        {"view.colorVision.protanopia", {"Protanopia (red-green)", "", false, false}},
        {"view.colorVision.tritanopia", {"Tritanopia (blue-yellow)", "", false, false}},
        {"view.colorVision.achromatopsia", {"Achromatopsia (no color)", "", false, false}},
        {"view.keyboardHelp", {"Keyboard Help", "Ctrl+/", true, false}},
    };
}

// Builds a command table over a test model and replaces the outside world with hooks that write
// their name into a list. Tests change the model or trigger actions, then compare either the whole
// table, through shown() and expectTable(), or the recorded hook calls.
class CommandTableTest : public test::UIFixture {
protected:
    // Built over a reference to the inherited model. As a member of the derived class it is
    // destroyed before the base class members, so it does not outlive that model at teardown.
    std::unique_ptr<CommandTable> table;
    QStringList calls; // hooks the commands called, in order
    // Stands in for the application's focus widget and is set by hand; a real setFocus() does not
    // change it. QPointer turns null when the widget is deleted, so the hook cannot return a
    // dangling pointer.
    QPointer<QWidget> focus;

    // Call this before anything that uses table, model or commands. The hooks capture the fixture,
    // so the table must not outlive it. A test that wants a second table resets the first one and
    // the model beforehand.
    CommandTable& makeTable()
    {
        // Comes first because the table keeps working on this model and the paste hook needs the
        // commands object made along with it.
        TestModel& m = makeModelAndCommands();
        CommandServices services;
        services.openWindow = [this](const QString& id) { calls << "open " + id; };
        services.openPanel = [this] { calls << "openPanel"; };
        // Unlike the other hooks this one also does the real work after recording, since the paste
        // test checks which document is loaded afterwards.
        services.pasteFromClipboard = [this] {
            calls << "paste";
            commands->pasteFromClipboard();
        };
        services.save = [this] { calls << "save"; };
        services.saveAs = [this] { calls << "saveAs"; };
        services.checkForUpdates = [this] { calls << "checkForUpdates"; };
        services.quit = [this] { calls << "quit"; };
        services.focusWidget = [this]() -> QWidget* { return focus; };
        // The services are moved into the table, so the local object must not be used after this
        // line.
        table = std::make_unique<CommandTable>(m, std::move(services));
        return *table;
    }

    // Reads the live QAction objects rather than the model, so it shows what a menu would show at
    // this moment. Two actions sharing an objectName would fall into one entry, the later one
    // winning.
    std::map<QString, Shown> shown() const
    {
        std::map<QString, Shown> result;
        // shortcut() gives only the first key of an action. Zoom In has two, and the table
        // therefore lists "Ctrl++" alone; the second key is checked in the shortcut test.
        for (QAction* action : table->actions())
            result[action->objectName()] = {action->text(), shortcutText(action->shortcut()), action->isEnabled(),
                                            action->isChecked(), action->isVisible()};
        return result;
    }

    // Compares in both directions: the size check catches an action that is not expected, the loop
    // catches one that is missing or differs. The state text goes into each message, because one
    // test calls this many times.
    void expectTable(const std::map<QString, Shown>& expected, const char* state)
    {
        const auto actual = shown();
        EXPECT_EQ(actual.size(), expected.size()) << state;
        for (const auto& [key, want] : expected) {
            auto found = actual.find(key);
            // Must be fatal, since the next line dereferences the iterator. It ends only this
            // helper; the calling test carries on.
            ASSERT_NE(found, actual.end()) << state << ": no action " << key.toStdString();
            // Not fatal, so one run reports all the rows that differ.
            EXPECT_EQ(found->second, want) << state << ": " << key.toStdString();
        }
    }

    // Needs a loaded document, because the tree root is dereferenced without a check. The
    // selection it makes is what setSelectedAttribute() then edits.
    void selectFirstRect()
    {
        const SVGSourceNode& root = *model->treeRoot();
        ASSERT_FALSE(root.children.empty());
        model->selectTreeNode(root.children.front());
        settle();
    }
};

TEST_F(CommandTableTest, EveryActionFollowsTheModelState)
{
    // One expected table is carried through the whole test and only the rows that should change
    // are edited. Each expectTable() call thus also proves that the other rows stayed as they
    // were, and the steps cannot be reordered without adjusting the rows.
    makeTable();
    auto expected = startingTable();
    expectTable(expected, "no document");

    // One document with one attribute edit to undo.
    showDocument(kDoc, writeFile("doc.svg", kDoc));
    // Empties the history after loading, so that the fill edit below is the only step there is to
    // undo.
    model->undoCoordinator().reset();
    selectFirstRect();
    model->setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#00ff00"));
    settle();
    // The rows that need a document. file.clearRecents is not among them: showing a document this
    // way leaves the recent list empty, so its row stays disabled.
    for (const char* key : {"file.save", "file.saveAs", "file.export", "file.quickExport", "file.openCodegen",
                            "palette.resetAll", "palette.invertAll", "palette.desaturateAll", "palette.applyTheme",
                            "palette.focusSearch", "view.colorVision.normal", "view.colorVision.deuteranopia",
                            "view.colorVision.protanopia", "view.colorVision.tritanopia",
                            "view.colorVision.achromatopsia"})
        expected[key].enabled = true;
    expected["edit.undo"] = {"Undo Edit fill", "Ctrl+Z", true, false};
    expectTable(expected, "document with an edit");

    // The edit undone: redo names it, nothing left to undo.
    table->action(CommandID::undo)->trigger();
    settle();
    // Undo has to bring back the source text exactly, not merely an equivalent document.
    EXPECT_EQ(model->loadedSVG(), kDoc);
    expected["edit.undo"] = {"Undo ", "Ctrl+Z", false, false};
    expected["edit.redo"] = {"Redo Edit fill", "Ctrl+Shift+Z", true, false};
    expectTable(expected, "after undo");
    table->action(CommandID::redo)->trigger();
    settle();
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral("#00ff00")));
    // These two rows are not compared at once; the next expectTable() call, after the panel
    // changes, covers them.
    expected["edit.undo"] = {"Undo Edit fill", "Ctrl+Z", true, false};
    expected["edit.redo"] = {"Redo ", "Ctrl+Shift+Z", false, false};

    // Panels, colour vision and a preset export change titles and the check mark.
    model->setInspectorOpen(false);
    model->setTreeOpen(false);
    model->setEditorOpen(true);
    table->action(CommandID::colorVisionTritanopia)->trigger();
    model->setLastUsedPreset(ExportPreset::builtinWeb());
    expected["view.toggleInspector"].text = "Show Inspector";
    expected["view.toggleTree"].text = "Show Tree";
    expected["view.toggleRawEditor"].text = "Hide Raw Editor";
    // The modes exclude each other: choosing tritanopia must also take the mark off normal vision.
    expected["view.colorVision.normal"].checked = false;
    expected["view.colorVision.tritanopia"].checked = true;
    expected["file.quickExport"].text = "Re-export Preset (" + QString::fromStdString(ExportPreset::builtinWeb().name) + ")";
    expectTable(expected, "panels, mode and preset");
    EXPECT_EQ(model->colorBlindMode(), ColorBlindMode::tritanopia);

    // A saved Quick Export configuration names its presets (unknown ids left out).
    const auto& builtins = ExportPreset::builtins();
    // These preferences are written to the store directly and not through the model, so refresh()
    // is called before the titles are compared.
    QuickExportPrefs prefs(*defaults);
    prefs.saveFolder(QUrl::fromLocalFile(test::qpath(dir.path())));
    // The id in the middle is freshly made and matches no preset. The title must skip it and join
    // the names of the two known ones with " + ", leaving no gap.
    prefs.savePresetIDs({QUuid(QString::fromStdString(builtins[0].id.string())), QUuid::createUuid(),
                         QUuid(QString::fromStdString(builtins[1].id.string()))});
    table->refresh();
    expected["file.quickExport"].text = "Quick Export (" + QString::fromStdString(builtins[0].name) + " + "
                                        + QString::fromStdString(builtins[1].name) + ")";
    expectTable(expected, "quick export configured");
    // With only unknown ids the configuration still counts as present: the title becomes "Quick
    // Export ()" instead of falling back to the last used preset, and the action stays enabled.
    prefs.savePresetIDs({QUuid::createUuid()});
    table->refresh();
    expected["file.quickExport"].text = "Quick Export ()";
    expectTable(expected, "configured, no preset found");
    // Without a folder there is no Quick Export configuration, even though the ids are still
    // stored. The batch table below therefore expects the title with the last used preset again.
    prefs.saveFolder(std::nullopt);

    // A batch: no saving, "Close Batch" shown, everything else enabled as with a document.
    model->setBatchMode(true);
    expected["file.save"].enabled = false;
    expected["file.saveAs"].enabled = false;
    // The last value is the visibility: the action is shown and enabled only while a batch is
    // open.
    expected["file.closeBatch"] = {"Close Batch", "", true, false, true};
    expected["file.quickExport"].text = "Re-export Preset (" + QString::fromStdString(ExportPreset::builtinWeb().name) + ")";
    expectTable(expected, "batch");

    // A batch without a current document keeps the batch-wide commands.
    model->setLoadedSVG(std::nullopt);
    expectTable(expected, "batch without document");
    model->setBatchMode(false);
    EXPECT_FALSE(table->action(CommandID::closeBatch)->isVisible());
}

TEST_F(CommandTableTest, ShortcutsReadAsCtrlAndAltNeverMacKeys)
{
    makeTable();
    for (QAction* action : table->actions()) {
        // shortcuts() is used here so that alternative keys are checked too, not just the one
        // shown in the menu.
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = shortcutText(key);
            // Covers the written Mac key names as well as the glyphs for Command, Option and
            // Shift.
            for (const QString bad : {"Meta", "\u2318", "\u2325", "\u21e7", "Cmd", "Command", "Option"})
                EXPECT_FALSE(text.contains(bad)) << action->objectName().toStdString() << ": " << text.toStdString();
        }
        // With this context the key works from any window of the application, not only from the
        // one holding the menu bar.
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->objectName().toStdString();
    }
    // The order counts, because the first key is the one displayed. "Ctrl+=" lets the same key
    // zoom in without Shift on keyboards that have plus above equals.
    EXPECT_EQ(table->action(CommandID::zoomIn)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}));
}

TEST_F(CommandTableTest, ZoomStaysWithinItsLimitsAndFitResetsPan)
{
    makeTable();
    struct Case {
        double from;
        CommandID command;
        double to;
    };
    // One step multiplies or divides by 1.25 and the result is clamped to 0.05 to 32. From 30 a
    // step gives 37.5, cut to 32; from 0.06 it gives 0.048, raised to 0.05. At a limit the value
    // stays put.
    const Case cases[] = {
        {1, CommandID::zoomIn, 1.25},      {1.25, CommandID::zoomIn, 1.5625}, {30, CommandID::zoomIn, 32},
        {32, CommandID::zoomIn, 32},       {1, CommandID::zoomOut, 0.8},      {0.06, CommandID::zoomOut, 0.05},
        {0.05, CommandID::zoomOut, 0.05},  {4, CommandID::fit, 1},            {4, CommandID::actualSize, 1},
    };
    for (const Case& c : cases) {
        model->setZoom(c.from);
        // A pan other than zero, so that a reset can be told from a pan left alone.
        model->setPan(QSizeF(12, -7));
        table->action(c.command)->trigger();
        EXPECT_DOUBLE_EQ(model->zoom(), c.to) << c.from;
        // Only Fit and Actual Size move the pan back to the origin; the zoom steps keep it, even
        // when the zoom is already at its limit.
        const bool resets = c.command == CommandID::fit || c.command == CommandID::actualSize;
        EXPECT_EQ(model->pan(), resets ? QSizeF(0, 0) : QSizeF(12, -7)) << c.from;
    }
}

TEST_F(CommandTableTest, WindowsAndPanelsOpenThroughTheirHooks)
{
    makeTable();
    showDocument(kDoc);
    // The plain export runs before the codegen command, while no initial tab has been set. Both
    // open the same "export" window and differ only in the tab the model asks for.
    table->action(CommandID::exportWindow)->trigger();
    EXPECT_EQ(model->exportSheetInitialTab(), std::nullopt);
    table->action(CommandID::openCodegen)->trigger();
    EXPECT_EQ(model->exportSheetInitialTab(), QStringLiteral("code"));
    table->action(CommandID::openAssistant)->trigger();
    table->action(CommandID::settings)->trigger();
    table->action(CommandID::checkForUpdates)->trigger();
    table->action(CommandID::openSVG)->trigger();
    // One comparison of the whole list proves the order, that each trigger called one hook, and
    // that Open SVG goes to the panel hook instead of opening a window.
    EXPECT_EQ(calls, (QStringList{"open export", "open export", "open ai-assistant", "open settings",
                                  "checkForUpdates", "openPanel"}));

    // From here on the commands call no hook; they set state in the model.
    table->action(CommandID::applyTheme)->trigger();
    EXPECT_TRUE(model->showThemeSheet());
    table->action(CommandID::focusSearch)->trigger();
    EXPECT_TRUE(model->searchFocus());
    // The command toggles: a second trigger takes the search focus away again.
    table->action(CommandID::focusSearch)->trigger();
    EXPECT_FALSE(model->searchFocus());
    table->action(CommandID::keyboardHelp)->trigger();
    EXPECT_TRUE(model->showHelp());
    table->action(CommandID::toggleInspector)->trigger();
    EXPECT_FALSE(model->inspectorOpen());
}

TEST_F(CommandTableTest, OpenRecentListsFilesAndClearingSurvivesARestart)
{
    makeTable();
    QMenuBar bar;
    // The menus are built before the submenu is asked for.
    table->fillMenuBar(&bar);
    QMenu* recent = table->openRecentMenu();
    ASSERT_TRUE(recent);
    // Reads the submenu anew on each call, so the same lambda shows the list before and after a
    // change. Separators become "--" and disabled entries get " (off)".
    auto titles = [&] {
        QStringList list;
        for (QAction* a : recent->actions())
            list << (a->isSeparator() ? QStringLiteral("--") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return list;
    };
    EXPECT_EQ(titles(), (QStringList{"No Recent Files (off)", "--", "Clear Menu (off)"}));

    // The ampersand is there on purpose: a menu takes a single one as the mark of a mnemonic, so
    // the entry must read "a && b.svg" to show the real name.
    const QUrl a = writeFile("a & b.svg", kDoc);
    const QUrl b = writeFile("second.svg", kDoc);
    model->load(a);
    settle();
    model->load(b);
    settle();
    // The file loaded last comes first, which makes index 1 below the older "a & b.svg".
    EXPECT_EQ(titles(), (QStringList{"second.svg", "a && b.svg", "--", "Clear Menu"}));
    recent->actions()[1]->trigger();
    settle();
    EXPECT_EQ(model->sourceURL(), a);

    table->action(CommandID::clearRecents)->trigger();
    EXPECT_TRUE(model->recents().empty());
    EXPECT_EQ(titles(), (QStringList{"No Recent Files (off)", "--", "Clear Menu (off)"}));
    // Plays a restart. The table goes before the model it refers to, then the store is opened
    // again and a new model reads it. If clearing had not reached the store, the two files would
    // be back.
    table.reset();
    model.reset();
    defaults = reopenDefaults();
    makeTable();
    EXPECT_TRUE(model->recents().empty());
}

TEST_F(CommandTableTest, ColorVisionSubmenuIsOffWithoutWorkAndChecksOneMode)
{
    makeTable();
    QMenuBar bar;
    table->fillMenuBar(&bar);
    QMenu* modes = table->colorVisionMenu();
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->title(), QStringLiteral("Color Blindness Preview"));
    // The submenu as a whole is switched off through its menu action, so it cannot be opened
    // without a document.
    EXPECT_FALSE(modes->menuAction()->isEnabled());
    showDocument(kDoc);
    EXPECT_TRUE(modes->menuAction()->isEnabled());
    // Collects all checked entries, so that two marks at once fail as surely as none.
    auto checkedItems = [&] {
        QStringList list;
        for (QAction* a : modes->actions())
            if (a->isChecked())
                list << a->text();
        return list;
    };
    EXPECT_EQ(checkedItems(), QStringList{"Normal vision"});
    // The entries stand in the order normal, deuteranopia, protanopia, tritanopia, achromatopsia,
    // so index 4 is the last one.
    modes->actions()[4]->trigger();
    EXPECT_EQ(model->colorBlindMode(), ColorBlindMode::achromatopsia);
    EXPECT_EQ(checkedItems(), QStringList{"Achromatopsia (no color)"});
    // Choosing the current mode again keeps its mark.
    modes->actions()[4]->trigger();
    // A checkable action on its own unticks itself when triggered twice; here the mark has to stay
    // with the current mode.
    EXPECT_EQ(checkedItems(), QStringList{"Achromatopsia (no color)"});
}

TEST_F(CommandTableTest, MenusHoldTheTableInOrder)
{
    makeTable();
    QMenuBar bar;
    table->fillMenuBar(&bar);
    std::map<QString, QStringList> menus;
    QStringList order;
    for (QAction* top : bar.actions()) {
        order << top->text();
        // Only the top level of each menu is read. A submenu appears as one entry under its own
        // name, such as file.openRecent, and what it holds is not listed.
        for (QAction* item : top->menu()->actions())
            menus[top->text()] << (item->isSeparator() ? QStringLiteral("--") : item->objectName());
    }
    // The ampersand marks the mnemonic letter, so it is part of the expected title.
    EXPECT_EQ(order, (QStringList{"&File", "&Edit", "&View", "&Palette", "&AI", "&Help"}));
    // file.closeBatch is listed although it is hidden without a batch: hiding an action does not
    // take it out of its menu.
    EXPECT_EQ(menus["&File"],
              (QStringList{"file.openSVG", "file.openBatchFolder", "file.closeBatch", "file.openRecent", "file.pasteSVG",
                           "--", "file.save", "file.saveAs", "--", "file.export", "file.quickExport",
                           "file.openCodegen", "--", "file.batchApplyToFolder", "--", "file.settings", "--",
                           "file.quit"}));
    EXPECT_EQ(menus["&Edit"], (QStringList{"edit.undo", "edit.redo"}));
    EXPECT_EQ(menus["&View"],
              (QStringList{"view.fit", "view.actualSize", "view.zoomIn", "view.zoomOut", "--", "view.toggleInspector",
                           "view.toggleTree", "view.toggleRawEditor", "--", "view.colorVision", "--",
                           "view.keyboardHelp"}));
    EXPECT_EQ(menus["&Palette"], (QStringList{"palette.resetAll", "palette.invertAll", "palette.desaturateAll",
                                              "palette.applyTheme", "--", "palette.focusSearch"}));
    EXPECT_EQ(menus["&AI"], (QStringList{"ai.openAssistant"}));
    EXPECT_EQ(menus["&Help"], (QStringList{"help.checkForUpdates"}));
}

TEST_F(CommandTableTest, PasteSVGNeverReplacesTheDocumentFromATextField)
{
    makeTable();
    showDocument(kDoc);
    const QString other = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><circle r="2"/></svg>)");
    clipboard.textValue = other;
    // Two clipboards get the same text: the fake one is read by the paste command, the system one
    // by Qt's own text fields. With only one of them set, half of the checks below could not tell
    // where a paste went.
    QApplication::clipboard()->setText(other);

    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    auto* line = new QLineEdit(central);
    auto* readOnly = new QPlainTextEdit(central);
    readOnly->setReadOnly(true);
    auto* button = new QPushButton(QStringLiteral("plain"), central);
    column->addWidget(line);
    column->addWidget(readOnly);
    column->addWidget(button);
    window.setCentralWidget(central);
    table->fillMenuBar(window.menuBar());
    window.show();
    // The key clicks below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The menu item with focus in a field: the field takes the text.
    focus = line;
    table->action(CommandID::pasteSVG)->trigger();
    EXPECT_EQ(line->text(), other);
    EXPECT_EQ(model->loadedSVG(), kDoc);
    // A read-only field cannot take the text, but the paste must not fall through to the document
    // either.
    focus = readOnly;
    table->action(CommandID::pasteSVG)->trigger();
    EXPECT_EQ(readOnly->toPlainText(), QString());
    EXPECT_EQ(model->loadedSVG(), kDoc);

    // The key in a field pastes into the field.
    line->clear();
    // Now the real focus matters. Ctrl+V is also an application-wide shortcut, but a Qt text field
    // claims editing keys first, so the command does not run.
    line->setFocus();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text(), other);
    EXPECT_EQ(model->loadedSVG(), kDoc);
    // This holds for the two menu triggers above as well: none of them reached the paste hook.
    EXPECT_FALSE(calls.contains("paste"));

    // Elsewhere the key opens the clipboard's SVG as the document.
    focus = button;
    button->setFocus();
    QTest::keyClick(button, Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(calls, QStringList{"paste"});
    EXPECT_EQ(model->loadedSVG(), other);
}

// In a batch Save and Save As stay off; their keys say where saving is, from a field too,
// and say nothing outside a batch (where the actions themselves run).
TEST_F(CommandTableTest, SaveKeysInABatchPointToWhereTheBatchIsSaved)
{
    makeTable();
    showDocument(kDoc);
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    auto* line = new QLineEdit(central);
    auto* button = new QPushButton(QStringLiteral("plain"), central);
    column->addWidget(line);
    column->addWidget(button);
    window.setCentralWidget(central);
    table->fillMenuBar(window.menuBar());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    model->setBatchMode(true);
    // Qt does not fire the shortcut of a disabled action, so the messages checked below have to
    // come from somewhere other than these two actions.
    EXPECT_FALSE(table->action(CommandID::save)->isEnabled());
    EXPECT_FALSE(table->action(CommandID::saveAs)->isEnabled());
    struct Case {
        QWidget* target;
        Qt::KeyboardModifiers modifiers;
        QString toast;
    };
    const QString save = QStringLiteral("Save is off in a batch: choose File \u25b8 Close Batch, then Save");
    const QString saveAs =
        QStringLiteral("Save As is off in a batch: File \u25b8 Batch Apply Mapping to Folder\u2026 writes copies");
    // The same Ctrl+S is tried from a button and from a text field, and Ctrl+Shift+S once from the
    // button, where the message must name the other way out.
    for (const Case& c : {Case{button, Qt::ControlModifier, save}, Case{line, Qt::ControlModifier, save},
                          Case{button, Qt::ControlModifier | Qt::ShiftModifier, saveAs}}) {
        // Cleared each round: the first two cases expect the same text, so a message left over
        // would let the second one pass unearned.
        model->setToast(std::nullopt);
        c.target->setFocus();
        QTest::keyClick(c.target, Qt::Key_S, c.modifiers);
        EXPECT_EQ(model->toast().value_or(QString()), c.toast);
    }
    EXPECT_TRUE(line->text().isEmpty()) << "the key is not typed into the field";
    EXPECT_TRUE(calls.isEmpty()) << "nothing was saved";

    // Back outside the batch the key must run the action again. The save hook only records its
    // call, so a toast here could only be the batch message.
    model->setBatchMode(false);
    model->setToast(std::nullopt);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList{"save"});
    EXPECT_FALSE(model->toast().has_value());
}

} // namespace
} // namespace norv
