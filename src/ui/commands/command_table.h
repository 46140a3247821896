#pragma once
// The application's commands as one table: each command has an id, a title, its shortcuts,
// an enabling rule and an action, and exists as exactly one QAction. The menu bar, the
// toolbar and the keyboard help all show these same actions, so no shortcut is ever
// registered twice (Qt fires nothing for an ambiguous shortcut). A key whose action is off
// for a reason the user would not guess says why in a toast. Titles, enabled and checked
// states are recomputed from the model whenever it publishes a change.
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/color_blind_mode.h"

class QAction;
class QActionGroup;
class QMenuBar;
class QWidget;

namespace norv {

class AppModel;
struct ExportPreset;

enum class CommandID {
    // Edit
    undo,
    redo,
    // File
    openSVG,
    openBatchFolder,
    closeBatch,
    pasteSVG,
    save,
    saveAs,
    exportWindow,
    quickExport,
    openCodegen,
    batchApplyToFolder,
    clearRecents,
    settings,
    quit,
    // AI
    openAssistant,
    // Help
    checkForUpdates,
    // Palette
    resetAllMappings,
    invertAll,
    desaturateAll,
    applyTheme,
    focusSearch,
    // View
    fit,
    actualSize,
    zoomIn,
    zoomOut,
    toggleInspector,
    toggleTree,
    toggleRawEditor,
    colorVisionNormal,
    colorVisionDeuteranopia,
    colorVisionProtanopia,
    colorVisionTritanopia,
    colorVisionAchromatopsia,
    keyboardHelp,
};

// When a command can be used.
enum class EnableRule {
    always,
    documentOrBatch, // a document is loaded or a batch is open
    singleDocument,  // a document is loaded and no batch is open
    canUndo,         // the model's undo stack has a step to undo
    canRedo,         // the model's undo stack has a step to redo
    hasRecents,      // the recent-file list is not empty
};

// One row of the table: what a command is before any model state is known.
struct CommandDefinition {
    CommandID id;
    QString key;                   // stable name, e.g. "file.open" (object name of the action)
    QString title;                 // title without model state; see CommandTable::title
    QList<QKeySequence> shortcuts; // the first is the one shown; empty: none
    EnableRule rule;
    bool checkable = false;        // the colour-vision modes
};

// Every command in menu order.
const std::vector<CommandDefinition>& commandDefinitions();
// The row of one command.
const CommandDefinition& commandDefinition(CommandID id);
// The colour-vision command of a mode, and back.
CommandID colorVisionCommand(ColorBlindMode mode);
std::optional<ColorBlindMode> colorVisionMode(CommandID id);
// A shortcut as users read it on this platform ("Ctrl+Shift+O", "Ctrl+Alt+I"); "" for none.
QString shortcutText(const QKeySequence& shortcut);

// What the commands do beyond calling the model: windows, panels, the clipboard, the update
// check, leaving. Hooks left empty make their commands do nothing.
struct CommandServices {
    std::function<void(const QString& windowID)> openWindow;
    std::function<void()> openPanel;          // "Open SVG…"
    std::function<void()> pasteFromClipboard; // "Paste SVG" outside text fields
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> runQuickExport;     // the saved Quick Export configuration
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    // The focused widget (QApplication::focusWidget when empty); tests pass their own.
    std::function<QWidget*()> focusWidget;
};

// The title of the quick export command for the model's present state.
QString quickExportMenuLabel(AppModel& model);
// The presets of the saved Quick Export ids, in saved order (unknown ids left out).
std::vector<ExportPreset> quickExportResolvedPresets(AppModel& model);

class CommandTable : public QObject {
    Q_OBJECT
public:
    // Makes one action per command (owned by the table) and keeps them up to date.
    CommandTable(AppModel& model, CommandServices services, QObject* parent = nullptr);
    ~CommandTable() override;

    // The one action of a command.
    QAction* action(CommandID id) const;
    // Every command's action in table order.
    QList<QAction*> actions() const;
    // The action whose object name is the command key ("view.zoomIn"); nullptr when none.
    QAction* action(const QString& key) const;

    // Fills the bar with the menus File, Edit, View, Palette, AI and Help built from the
    // table (the bar's previous menus are removed).
    void fillMenuBar(QMenuBar* bar);
    // The "Open Recent" and "Color Blindness Preview" submenus (made by fillMenuBar).
    QMenu* openRecentMenu() const { return recentMenu_; }
    QMenu* colorVisionMenu() const { return colorVisionMenu_; }

    // Recomputes every title, enabled and checked state and the recent-file items.
    void refresh();

signals:
    // After every refresh.
    void refreshed();

protected:
    // The keys of Save and Save As while a batch keeps them off: a toast says where saving is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Why a command that is off is off, for its key; none when its key should say nothing.
    std::optional<QString> offKeyHint(CommandID id) const;
    void trigger(CommandID id);
    void paste();
    void rebuildRecentMenu();
    bool isEnabled(EnableRule rule) const;
    QString titleFor(const CommandDefinition& command) const;

    AppModel& model_;
    CommandServices services_;
    std::map<CommandID, QAction*> actions_;
    QActionGroup* colorVisionGroup_ = nullptr;
    QPointer<QMenu> recentMenu_;
    QPointer<QMenu> colorVisionMenu_;
    bool refreshQueued_ = false;
};

} // namespace norv
