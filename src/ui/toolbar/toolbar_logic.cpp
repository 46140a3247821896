/*
 * Decides the toolbar's texts, enabled states and button tables from plain arguments, without
 * touching a widget or the model. The toolbar calls these functions whenever it redraws and copies
 * the results onto its buttons. Shortcuts named in help texts are looked up in the command table,
 * not written out here, so the texts follow the bindings. The two button tables are built on first
 * use and then shared by every caller.
 */
#include "ui/toolbar/toolbar_logic.h"

#include <QFileInfo>

namespace norv {

namespace {

// "/art/logo.svg" gives "logo.svg". A path that ends in a slash gives an empty string, which
// callers have to handle.
QString lastPathComponent(const QUrl& url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return QFileInfo(path).fileName();
}

} // namespace

// The suffix starts with its own space, so callers append it directly and get no stray blank when
// the command has no shortcut. Of several shortcuts only the first is named.
QString shortcutSuffix(CommandID command)
{
    const CommandDefinition& spec = commandDefinition(command);
    if (spec.shortcuts.isEmpty())
        return {};
    return QStringLiteral(" (") + shortcutText(spec.shortcuts.first()) + QLatin1Char(')');
}

// A batch without a document enables the toggles and work actions but neither zoom nor save. A
// document open during a batch keeps zoom, and save is still off.
ToolbarEnablement toolbarEnablement(bool hasDocument, bool batchMode)
{
    const bool work = hasDocument || batchMode;
    ToolbarEnablement e;
    e.zoom = hasDocument;
    e.toggles = work;
    e.save = hasDocument && !batchMode;
    e.workActions = work;
    return e;
}

std::optional<QString> toolbarTitle(const std::optional<QUrl>& sourceURL, bool hasDocument)
{
    // The URL is looked at first, so a known file is named even when hasDocument is false.
    if (sourceURL)
        return lastPathComponent(*sourceURL);
    if (hasDocument)
        return QStringLiteral("Untitled");
    return std::nullopt;
}

SaveButtonLook saveButtonLook(bool isDirty, const std::optional<QUrl>& sourceURL)
{
    // Unsaved changes come before the question of a file: an edited document without a URL gets
    // this text too, not "Save As…".
    if (isDirty)
        return {true, QStringLiteral("Save unsaved changes") + shortcutSuffix(CommandID::save)};
    if (!sourceURL)
        return {false, QStringLiteral("Save As\u2026")};
    QString name = lastPathComponent(*sourceURL);
    if (name.isEmpty())
        name = QStringLiteral("file");
    return {false, QStringLiteral("Save changes to ") + name + shortcutSuffix(CommandID::save)};
}

QuickExportLook quickExportLook(bool configured, const QStringList& presetNames, const std::optional<QUrl>& folder)
{
    // Unconfigured, the Quick Export key repeats the last export; the sheet the text points
    // to opens with the Export… key.
    if (!configured)
        return {false, QStringLiteral("Quick Export"),
                QStringLiteral("Set up one-click export in the Export sheet (")
                    + shortcutText(commandDefinition(CommandID::exportWindow).shortcuts.value(0)) + QStringLiteral(" to open)")};
    const QString names = presetNames.join(QLatin1Char('+'));
    // A saved folder comes back with its closing slash: its name is the last component
    // before it (the root names itself).
    QString folderName;
    if (folder) {
        QString path = folder->isLocalFile() ? folder->toLocalFile() : folder->path();
        // "/home/me/out/" loses its slash and yields "out". The size check stops at "/", whose
        // file name is empty, so the path itself becomes the name.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        folderName = QFileInfo(path).fileName();
        if (folderName.isEmpty())
            folderName = path;
    }
    // A dash stands in when no folder was given or its path is empty.
    if (folderName.isEmpty())
        folderName = QStringLiteral("\u2014");
    // The button shows the bolt as its symbol; a bolt in the title too would be a second one.
    return {true, names,
            QStringLiteral("Quick Export \u00b7 ") + names + QStringLiteral(" \u2192 ") + folderName
                + shortcutSuffix(CommandID::quickExport)};
}

QString quickExportLabel(const QString& title, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(title, Qt::ElideRight, width);
}

// Names follow the order of the ids, not of the presets. An id listed twice gives its name twice,
// and the first preset with a matching id wins.
QStringList resolvedPresetNames(const QList<QUuid>& ids, const std::vector<ExportPreset>& available)
{
    QStringList names;
    for (const QUuid& id : ids) {
        // The two id types are bridged through their text form, without braces; an id that does
        // not parse is skipped like one without a preset.
        const std::string text = id.toString(QUuid::WithoutBraces).toStdString();
        const auto uuid = Uuid::parse(text);
        if (!uuid)
            continue;
        for (const ExportPreset& preset : available) {
            if (preset.id == *uuid) {
                names << QString::fromStdString(preset.name);
                break;
            }
        }
    }
    return names;
}

// The static table is filled once, so the returned reference stays valid and the shortcut texts
// are those of the first call. The ids are also the keys by which the toolbar finds its buttons.
const std::vector<PanelToggle>& panelToggles()
{
    static const std::vector<PanelToggle> toggles = {
        {QStringLiteral("tree"), QStringLiteral("sidebar.left"),
         QStringLiteral("Tree panel") + shortcutSuffix(CommandID::toggleTree), CommandID::toggleTree},
        {QStringLiteral("editor"), QStringLiteral("curlybraces"),
         QStringLiteral("Raw SVG editor") + shortcutSuffix(CommandID::toggleRawEditor), CommandID::toggleRawEditor},
        {QStringLiteral("inspector"), QStringLiteral("sidebar.right"),
         QStringLiteral("Palette inspector") + shortcutSuffix(CommandID::toggleInspector), CommandID::toggleInspector},
    };
    return toggles;
}

// The order matters: the toolbar places the first entry before Quick Export and the rest after it,
// and it reads the first without checking for an empty table.
const std::vector<ToolbarActionButton>& toolbarActionButtons()
{
    static const std::vector<ToolbarActionButton> buttons = {
        {QStringLiteral("ai"), QStringLiteral("AI"), QStringLiteral("sparkles"),
         QStringLiteral("AI assistant \u2014 describe an edit") + shortcutSuffix(CommandID::openAssistant),
         ButtonTint::purple, CommandID::openAssistant},
        {QStringLiteral("code"), QStringLiteral("Code"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("Open codegen") + shortcutSuffix(CommandID::openCodegen), ButtonTint::cyan,
         CommandID::openCodegen},
        {QStringLiteral("export"), QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), QString(),
         ButtonTint::prominent, CommandID::exportWindow},
    };
    return buttons;
}

} // namespace norv
