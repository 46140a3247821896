#pragma once
// What the floating toolbar shows, decided from plain values: the title with its unsaved
// marker, which controls are enabled, the Save and Quick Export buttons' looks and help
// texts, and the list of action buttons.
#include <QList>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

#include "export/export_preset.h"
#include "ui/commands/command_table.h"

namespace norv {

// The two conditions most controls depend on.
struct ToolbarEnablement {
    bool file = true;         // File menu, AI button
    bool zoom = false;        // zoom group: a document is present
    bool toggles = false;     // tree, raw editor, inspector: work is present
    bool save = false;        // a document, outside a batch
    bool workActions = false; // Quick Export, Code, Export: work is present
};
ToolbarEnablement toolbarEnablement(bool hasDocument, bool batchMode);

// The document title: the file's name, "Untitled" for a document without a file, none
// without a document.
std::optional<QString> toolbarTitle(const std::optional<QUrl>& sourceURL, bool hasDocument);

// The Save button: prominent orange while there are unsaved changes.
struct SaveButtonLook {
    bool prominent = false;
    QString help;
};
SaveButtonLook saveButtonLook(bool isDirty, const std::optional<QUrl>& sourceURL);

// The Quick Export button.
struct QuickExportLook {
    bool configured = false;
    QString title; // configured: the preset names alone (the button's symbol is the bolt)
    QString help;
};
// `presetNames` are the saved preset ids resolved against the available presets, in order;
// `folder` the saved Quick Export folder, if it resolves.
QuickExportLook quickExportLook(bool configured, const QStringList& presetNames, const std::optional<QUrl>& folder);
// The widest the Quick Export button's label gets: with many presets chosen the document
// name beside it in the toolbar must stay readable.
inline constexpr int kQuickExportLabelWidth = 128;
// The label as the button shows it: whole when it fits `width` pixels in `metrics`, else cut
// short at its end with "…" (the whole label is in the button's help).
QString quickExportLabel(const QString& title, const QFontMetrics& metrics, int width = kQuickExportLabelWidth);
// The names of the presets the saved ids pick, in saved order; ids without a preset are dropped.
QStringList resolvedPresetNames(const QList<QUuid>& ids, const std::vector<ExportPreset>& available);

// " (<shortcut>)" of the command as the command table binds it; "" without one.
QString shortcutSuffix(CommandID command);

// One toggle of the panel group.
struct PanelToggle {
    QString id;     // "tree", "editor", "inspector"
    QString symbol; // plain symbol; "<symbol>.fill" while the panel is open
    QString help;   // names the View command's shortcut
    CommandID command;
};
const std::vector<PanelToggle>& panelToggles();

// One of the action buttons after Save. The shortcut belongs to the menu command of the
// same action; the button only names it in its help text.
enum class ButtonTint { none, purple, cyan, prominent };
struct ToolbarActionButton {
    QString id; // "ai", "code", "export"
    QString title;
    QString symbol;
    QString help; // empty: none
    ButtonTint tint = ButtonTint::none;
    CommandID command;
};
const std::vector<ToolbarActionButton>& toolbarActionButtons();

} // namespace norv
