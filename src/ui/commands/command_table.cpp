#include "ui/commands/command_table.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

#include <algorithm>

#include "model/app_model.h"
#include "model/preferences.h"

namespace norv {

namespace {

QKeySequence keys(const char* text)
{
    return QKeySequence(QString::fromLatin1(text));
}

std::vector<CommandDefinition> makeDefinitions()
{
    using R = EnableRule;
    using C = CommandID;
    auto ellipsis = [](const char* title) { return QString::fromUtf8(title) + QChar(0x2026); };
    std::vector<CommandDefinition> definitions = {
        {C::undo, QStringLiteral("edit.undo"), QStringLiteral("Undo "), {keys("Ctrl+Z")}, R::canUndo},
        {C::redo, QStringLiteral("edit.redo"), QStringLiteral("Redo "), {keys("Ctrl+Shift+Z")}, R::canRedo},
        {C::openSVG, QStringLiteral("file.openSVG"), ellipsis("Open SVG"), {keys("Ctrl+O")}, R::always},
        {C::openBatchFolder, QStringLiteral("file.openBatchFolder"), ellipsis("Open Folder as Batch"),
         {keys("Ctrl+Shift+O")}, R::always},
        {C::closeBatch, QStringLiteral("file.closeBatch"), QStringLiteral("Close Batch"), {}, R::always},
        {C::pasteSVG, QStringLiteral("file.pasteSVG"), QStringLiteral("Paste SVG"), {keys("Ctrl+V")}, R::always},
        {C::save, QStringLiteral("file.save"), QStringLiteral("Save"), {keys("Ctrl+S")}, R::singleDocument},
        {C::saveAs, QStringLiteral("file.saveAs"), ellipsis("Save As"), {keys("Ctrl+Shift+S")}, R::singleDocument},
        {C::exportWindow, QStringLiteral("file.export"), ellipsis("Export"), {keys("Ctrl+Shift+E")}, R::documentOrBatch},
        {C::quickExport, QStringLiteral("file.quickExport"), QStringLiteral("Re-export (Last Settings)"),
         {keys("Ctrl+E")}, R::documentOrBatch},
        {C::openCodegen, QStringLiteral("file.openCodegen"), ellipsis("Open Codegen"), {keys("Ctrl+Alt+C")},
         R::documentOrBatch},
        {C::batchApplyToFolder, QStringLiteral("file.batchApplyToFolder"), ellipsis("Batch Apply Mapping to Folder"),
         {keys("Ctrl+Shift+B")}, R::always},
        {C::clearRecents, QStringLiteral("file.clearRecents"), QStringLiteral("Clear Menu"), {}, R::hasRecents},
        {C::settings, QStringLiteral("file.settings"), ellipsis("Settings"), {keys("Ctrl+,")}, R::always},
        {C::quit, QStringLiteral("file.quit"), QStringLiteral("Quit"), {keys("Ctrl+Q")}, R::always},
        {C::openAssistant, QStringLiteral("ai.openAssistant"), ellipsis("Open Assistant"), {keys("Ctrl+K")}, R::always},
        {C::checkForUpdates, QStringLiteral("help.checkForUpdates"), ellipsis("Check for Updates"), {}, R::always},
        {C::resetAllMappings, QStringLiteral("palette.resetAll"), QStringLiteral("Reset All Mappings"), {keys("Ctrl+R")},
         R::documentOrBatch},
        {C::invertAll, QStringLiteral("palette.invertAll"), QStringLiteral("Invert All"), {}, R::documentOrBatch},
        {C::desaturateAll, QStringLiteral("palette.desaturateAll"), QStringLiteral("Desaturate All"), {},
         R::documentOrBatch},
        {C::applyTheme, QStringLiteral("palette.applyTheme"), ellipsis("Apply Theme"), {}, R::documentOrBatch},
        {C::focusSearch, QStringLiteral("palette.focusSearch"), QStringLiteral("Focus Search"), {keys("Ctrl+F")},
         R::documentOrBatch},
        {C::fit, QStringLiteral("view.fit"), QStringLiteral("Fit"), {keys("Ctrl+0")}, R::always},
        {C::actualSize, QStringLiteral("view.actualSize"), QStringLiteral("Actual Size"), {keys("Ctrl+1")}, R::always},
        // "+" needs Shift on most layouts; the unshifted key of the same cap zooms too.
        {C::zoomIn, QStringLiteral("view.zoomIn"), QStringLiteral("Zoom In"), {keys("Ctrl++"), keys("Ctrl+=")},
         R::always},
        {C::zoomOut, QStringLiteral("view.zoomOut"), QStringLiteral("Zoom Out"), {keys("Ctrl+-")}, R::always},
        {C::toggleInspector, QStringLiteral("view.toggleInspector"), QStringLiteral("Show Inspector"),
         {keys("Ctrl+Alt+I")}, R::always},
        {C::toggleTree, QStringLiteral("view.toggleTree"), QStringLiteral("Show Tree"), {keys("Ctrl+Alt+T")}, R::always},
        {C::toggleRawEditor, QStringLiteral("view.toggleRawEditor"), QStringLiteral("Show Raw Editor"),
         {keys("Ctrl+Alt+E")}, R::always},
    };
    for (ColorBlindMode mode : kAllColorBlindModes) {
        definitions.push_back({colorVisionCommand(mode),
                         QStringLiteral("view.colorVision.") + QString::fromUtf8(rawValue(mode).data(), rawValue(mode).size()),
                         QString::fromUtf8(label(mode).data(), label(mode).size()),
                         {},
                         R::documentOrBatch,
                         true});
    }
    definitions.push_back({C::keyboardHelp, QStringLiteral("view.keyboardHelp"), QStringLiteral("Keyboard Help"),
                     {keys("Ctrl+/")}, R::always});
    return definitions;
}

// The widget that takes a paste itself: a text field, or the field of a spin or combo box.
QWidget* textFieldOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w))
            return w;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
            return w;
    }
    return nullptr;
}

void pasteInto(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (!line->isReadOnly())
            line->paste();
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        if (!text->isReadOnly())
            text->paste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        if (!plain->isReadOnly())
            plain->paste();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* line = spin->findChild<QLineEdit*>(); line && !spin->isReadOnly())
            line->paste();
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        if (QLineEdit* line = combo->lineEdit())
            line->paste();
    }
}

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

const std::vector<CommandDefinition>& commandDefinitions()
{
    static const std::vector<CommandDefinition> definitions = makeDefinitions();
    return definitions;
}

const CommandDefinition& commandDefinition(CommandID id)
{
    const auto& definitions = commandDefinitions();
    return *std::find_if(definitions.begin(), definitions.end(),
                         [id](const CommandDefinition& command) { return command.id == id; });
}

CommandID colorVisionCommand(ColorBlindMode mode)
{
    switch (mode) {
    case ColorBlindMode::normal: return CommandID::colorVisionNormal;
    case ColorBlindMode::deuteranopia: return CommandID::colorVisionDeuteranopia;
    case ColorBlindMode::protanopia: return CommandID::colorVisionProtanopia;
    case ColorBlindMode::tritanopia: return CommandID::colorVisionTritanopia;
    case ColorBlindMode::achromatopsia: return CommandID::colorVisionAchromatopsia;
    }
    return CommandID::colorVisionNormal;
}

std::optional<ColorBlindMode> colorVisionMode(CommandID id)
{
    for (ColorBlindMode mode : kAllColorBlindModes)
        if (colorVisionCommand(mode) == id)
            return mode;
    return std::nullopt;
}

QString shortcutText(const QKeySequence& shortcut)
{
    return shortcut.toString(QKeySequence::NativeText);
}

std::vector<ExportPreset> quickExportResolvedPresets(AppModel& model)
{
    std::vector<ExportPreset> presets;
    for (const QUuid& id : QuickExportPrefs(model.defaults()).loadPresetIDs()) {
        const auto parsed = Uuid::parse(id.toString(QUuid::WithoutBraces).toStdString());
        if (!parsed)
            continue;
        const auto& available = model.availablePresets();
        auto found = std::find_if(available.begin(), available.end(),
                                  [&](const ExportPreset& preset) { return preset.id == *parsed; });
        if (found != available.end())
            presets.push_back(*found);
    }
    return presets;
}

QString quickExportMenuLabel(AppModel& model)
{
    if (QuickExportPrefs(model.defaults()).isConfigured()) {
        QStringList names;
        for (const ExportPreset& preset : quickExportResolvedPresets(model))
            names << QString::fromStdString(preset.name);
        return QStringLiteral("Quick Export (") + names.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }
    if (!model.lastUsedPreset())
        return QStringLiteral("Re-export (Last Settings)");
    return QStringLiteral("Re-export Preset (") + QString::fromStdString(model.lastUsedPreset()->name) + QLatin1Char(')');
}

// ---- CommandTable ------------------------------------------------------------------------------

CommandTable::CommandTable(AppModel& model, CommandServices services, QObject* parent)
    : QObject(parent), model_(model), services_(std::move(services))
{
    colorVisionGroup_ = new QActionGroup(this);
    // The model keeps the one mode; the group only draws check marks (not radio dots).
    colorVisionGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (const CommandDefinition& command : commandDefinitions()) {
        auto* action = new QAction(command.title, this);
        action->setObjectName(command.key);
        action->setShortcuts(command.shortcuts);
        // Key equivalents work in every window of the application, as menu keys do.
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setCheckable(command.checkable);
        if (command.checkable)
            colorVisionGroup_->addAction(action);
        const CommandID id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
        actions_[id] = action;
    }

    auto refresh = [this] { this->refresh(); };
    for (auto signal : {&AppModel::loadedSVGChanged, &AppModel::batchModeChanged, &AppModel::recentsChanged,
                        &AppModel::inspectorOpenChanged, &AppModel::treeOpenChanged, &AppModel::editorOpenChanged,
                        &AppModel::colorBlindModeChanged, &AppModel::lastUsedPresetChanged,
                        &AppModel::availablePresetsChanged, &AppModel::quickExportConfigChanged})
        connect(&model_, signal, this, refresh);
    QUndoStack& undo = model_.undoManager();
    // A key whose action is off reaches the focused widget as a plain key press; the
    // application's filter sees it first, in every window, as the action's key would.
    qApp->installEventFilter(this);
    connect(&undo, &QUndoStack::canUndoChanged, this, refresh);
    connect(&undo, &QUndoStack::canRedoChanged, this, refresh);
    connect(&undo, &QUndoStack::undoTextChanged, this, refresh);
    connect(&undo, &QUndoStack::redoTextChanged, this, refresh);
    refresh();
}

CommandTable::~CommandTable() = default;

QAction* CommandTable::action(CommandID id) const
{
    return actions_.at(id);
}

QAction* CommandTable::action(const QString& key) const
{
    for (const auto& [id, action] : actions_)
        if (action->objectName() == key)
            return action;
    return nullptr;
}

QList<QAction*> CommandTable::actions() const
{
    QList<QAction*> list;
    for (const CommandDefinition& command : commandDefinitions())
        list << actions_.at(command.id);
    return list;
}

bool CommandTable::isEnabled(EnableRule rule) const
{
    const bool document = model_.loadedSVG().has_value();
    switch (rule) {
    case EnableRule::always: return true;
    case EnableRule::documentOrBatch: return document || model_.batchMode();
    case EnableRule::singleDocument: return document && !model_.batchMode();
    case EnableRule::canUndo: return model_.undoManager().canUndo();
    case EnableRule::canRedo: return model_.undoManager().canRedo();
    case EnableRule::hasRecents: return !model_.recents().empty();
    }
    return false;
}

std::optional<QString> CommandTable::offKeyHint(CommandID id) const
{
    if (!model_.batchMode())
        return std::nullopt;
    switch (id) {
    case CommandID::save:
        return QStringLiteral("Save is off in a batch: choose File \u25b8 Close Batch, then Save");
    case CommandID::saveAs:
        return QStringLiteral("Save As is off in a batch: File \u25b8 Batch Apply Mapping to Folder\u2026 writes copies");
    default:
        return std::nullopt;
    }
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A modal dialog keeps application keys from the windows behind it.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && !modal->isAncestorOf(static_cast<QWidget*>(watched)) && modal != watched)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key->key())));
    for (CommandID id : {CommandID::save, CommandID::saveAs}) {
        if (actions_.at(id)->isEnabled() || !commandDefinition(id).shortcuts.contains(pressed))
            continue;
        const std::optional<QString> hint = offKeyHint(id);
        if (!hint)
            continue;
        model_.setToast(*hint);
        return true;
    }
    return false;
}

QString CommandTable::titleFor(const CommandDefinition& command) const
{
    switch (command.id) {
    case CommandID::undo: return QStringLiteral("Undo ") + model_.undoManager().undoText();
    case CommandID::redo: return QStringLiteral("Redo ") + model_.undoManager().redoText();
    case CommandID::quickExport: return quickExportMenuLabel(model_);
    case CommandID::toggleInspector:
        return model_.inspectorOpen() ? QStringLiteral("Hide Inspector") : QStringLiteral("Show Inspector");
    case CommandID::toggleTree: return model_.treeOpen() ? QStringLiteral("Hide Tree") : QStringLiteral("Show Tree");
    case CommandID::toggleRawEditor:
        return model_.editorOpen() ? QStringLiteral("Hide Raw Editor") : QStringLiteral("Show Raw Editor");
    default: return command.title;
    }
}

void CommandTable::refresh()
{
    for (const CommandDefinition& command : commandDefinitions()) {
        QAction* action = actions_.at(command.id);
        action->setText(menuText(titleFor(command)));
        action->setEnabled(isEnabled(command.rule));
        if (const auto mode = colorVisionMode(command.id))
            action->setChecked(model_.colorBlindMode() == *mode);
    }
    actions_.at(CommandID::closeBatch)->setVisible(model_.batchMode());
    if (colorVisionMenu_)
        colorVisionMenu_->menuAction()->setEnabled(isEnabled(EnableRule::documentOrBatch));
    rebuildRecentMenu();
    emit refreshed();
}

void CommandTable::rebuildRecentMenu()
{
    if (!recentMenu_)
        return;
    QAction* clear = actions_.at(CommandID::clearRecents);
    for (QAction* item : recentMenu_->actions()) {
        recentMenu_->removeAction(item);
        if (item != clear)
            item->deleteLater();
    }
    for (const RecentFile& recent : model_.recents()) {
        QAction* item = recentMenu_->addAction(menuText(recent.url.fileName()));
        item->setToolTip(recent.url.toLocalFile());
        connect(item, &QAction::triggered, this, [this, url = recent.url] { model_.load(url); });
    }
    if (model_.recents().empty()) {
        QAction* none = recentMenu_->addAction(QStringLiteral("No Recent Files"));
        none->setEnabled(false);
    }
    recentMenu_->addSeparator();
    recentMenu_->addAction(clear);
}

void CommandTable::fillMenuBar(QMenuBar* bar)
{
    bar->clear();
    auto add = [this](QMenu* menu, std::initializer_list<CommandID> ids) {
        for (CommandID id : ids)
            menu->addAction(actions_.at(id));
    };
    using C = CommandID;

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, {C::openSVG, C::openBatchFolder, C::closeBatch});
    recentMenu_ = file->addMenu(QStringLiteral("Open Recent"));
    recentMenu_->menuAction()->setObjectName(QStringLiteral("file.openRecent"));
    add(file, {C::pasteSVG});
    file->addSeparator();
    add(file, {C::save, C::saveAs});
    file->addSeparator();
    add(file, {C::exportWindow, C::quickExport, C::openCodegen});
    file->addSeparator();
    add(file, {C::batchApplyToFolder});
    file->addSeparator();
    add(file, {C::settings});
    file->addSeparator();
    add(file, {C::quit});
    // The quick export title reads preferences other windows change.
    connect(file, &QMenu::aboutToShow, this, &CommandTable::refresh);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    add(edit, {C::undo, C::redo});

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    add(view, {C::fit, C::actualSize, C::zoomIn, C::zoomOut});
    view->addSeparator();
    add(view, {C::toggleInspector, C::toggleTree, C::toggleRawEditor});
    view->addSeparator();
    colorVisionMenu_ = view->addMenu(QStringLiteral("Color Blindness Preview"));
    colorVisionMenu_->menuAction()->setObjectName(QStringLiteral("view.colorVision"));
    for (ColorBlindMode mode : kAllColorBlindModes)
        colorVisionMenu_->addAction(actions_.at(colorVisionCommand(mode)));
    view->addSeparator();
    add(view, {C::keyboardHelp});

    QMenu* palette = bar->addMenu(QStringLiteral("&Palette"));
    add(palette, {C::resetAllMappings, C::invertAll, C::desaturateAll, C::applyTheme});
    palette->addSeparator();
    add(palette, {C::focusSearch});

    QMenu* ai = bar->addMenu(QStringLiteral("&AI"));
    add(ai, {C::openAssistant});

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, {C::checkForUpdates});

    refresh();
}

void CommandTable::paste()
{
    QWidget* focus = services_.focusWidget ? services_.focusWidget() : QApplication::focusWidget();
    // A text field takes the clipboard as text; the document is never replaced from there.
    if (QWidget* field = textFieldOf(focus)) {
        pasteInto(field);
        return;
    }
    if (services_.pasteFromClipboard)
        services_.pasteFromClipboard();
}

void CommandTable::trigger(CommandID id)
{
    auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    auto open = [this](const QString& windowID) {
        if (services_.openWindow)
            services_.openWindow(windowID);
    };
    // A shortcut can arrive while its item is disabled only through a stale state; the rule
    // is checked again here.
    if (!isEnabled(commandDefinition(id).rule))
        return;
    if (const auto mode = colorVisionMode(id)) {
        model_.setColorBlindMode(*mode);
        refresh(); // choosing the current mode again leaves it checked
        return;
    }
    switch (id) {
    case CommandID::undo: model_.undo(); break;
    case CommandID::redo: model_.redo(); break;
    case CommandID::openSVG: call(services_.openPanel); break;
    case CommandID::openBatchFolder: model_.openBatchFolder(); break;
    case CommandID::closeBatch: model_.closeBatch(); break;
    case CommandID::pasteSVG: paste(); break;
    case CommandID::save: call(services_.save); break;
    case CommandID::saveAs: call(services_.saveAs); break;
    case CommandID::exportWindow: open(QStringLiteral("export")); break;
    case CommandID::quickExport:
        // The same three branches, in the same order, as the title.
        if (QuickExportPrefs(model_.defaults()).isConfigured()) {
            if (services_.runQuickExport)
                services_.runQuickExport();
            else
                model_.setToast(QStringLiteral("Quick Export failed: not available in this build"));
        } else if (const auto preset = model_.lastUsedPreset()) {
            model_.runPresetExport(*preset);
        } else {
            model_.runExport(model_.lastExport(), true, false);
        }
        break;
    case CommandID::openCodegen:
        model_.setExportSheetInitialTab(QStringLiteral("code"));
        open(QStringLiteral("export"));
        break;
    case CommandID::batchApplyToFolder: model_.runBatchApplyToFolder(); break;
    case CommandID::clearRecents: model_.clearRecents(); break;
    case CommandID::settings: open(QStringLiteral("settings")); break;
    case CommandID::quit: call(services_.quit); break;
    case CommandID::openAssistant: open(QStringLiteral("ai-assistant")); break;
    case CommandID::checkForUpdates: call(services_.checkForUpdates); break;
    case CommandID::resetAllMappings: model_.resetAll(); break;
    case CommandID::invertAll: model_.invertAll(); break;
    case CommandID::desaturateAll: model_.desaturateAll(); break;
    case CommandID::applyTheme: model_.setShowThemeSheet(true); break;
    case CommandID::focusSearch: model_.setSearchFocus(!model_.searchFocus()); break;
    case CommandID::fit:
    case CommandID::actualSize: model_.resetView(); break;
    case CommandID::zoomIn: model_.zoomIn(); break;
    case CommandID::zoomOut: model_.zoomOut(); break;
    case CommandID::toggleInspector: model_.setInspectorOpen(!model_.inspectorOpen()); break;
    case CommandID::toggleTree: model_.setTreeOpen(!model_.treeOpen()); break;
    case CommandID::toggleRawEditor: model_.setEditorOpen(!model_.editorOpen()); break;
    case CommandID::keyboardHelp: model_.setShowHelp(!model_.showHelp()); break;
    default: break;
    }
}

} // namespace norv
