#pragma once
// What the export window shows and enables, as plain functions of its own choices and the
// model's state: the modes, the choices kept while the window lives, what each appearance
// re-reads, the preview title and the action bar.
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "base/uuid.h"
#include "export/export_preset.h"
#include "model/value_types.h"

namespace norv {

enum class ExportMode { single, preset, code };
inline constexpr std::array<ExportMode, 3> kAllExportModes{ExportMode::single, ExportMode::preset, ExportMode::code};

// "single", "preset", "code".
QString rawValue(ExportMode mode);
// "Single image", "Raster preset", "Code".
QString pickerLabel(ExportMode mode);
// The mode of an exact raw value; nullopt for any other text.
std::optional<ExportMode> exportModeFromRaw(QStringView raw);

// The window's own choices; they live as long as its content and never reach the document.
struct ExportSheetState {
    ExportSettings settings = ExportSettings::defaultSettings();
    QString customScale = QStringLiteral("2");
    ExportMode mode = ExportMode::single;
    std::optional<ExportPreset> editorPreset;
    std::set<Uuid> quickPickedPresetIDs;
    std::optional<QUrl> quickPickedFolder;
    bool codePreviewMode = false;
    std::set<QUuid> selectedThemeIDs;
    bool quickConfigExpanded = false;
};

// What one appearance of the window reads from the model and the Quick Export settings.
struct AppearanceInputs {
    std::optional<QString> initialTab;
    ExportSettings lastExport;
    QList<QUuid> savedQuickPresetIDs;
    std::optional<QUrl> savedQuickFolder;
};

// Applies one appearance: a pending tab that names a mode becomes the mode, then the last
// single-image choice, the Quick Export picks (every built-in when none are saved) and its
// folder are read again; nothing else changes. True when the pending tab was taken (the
// caller clears it); an unknown tab stays pending.
bool applyAppearance(ExportSheetState& state, const AppearanceInputs& inputs);

// The preview pane's title.
QString previewPaneTitle(ExportMode mode, bool batchMode);
// The count at the right of the preview header ("12 source files"), in preset mode while a
// batch is open; nullopt otherwise.
std::optional<QString> previewHeaderCount(ExportMode mode, bool batchMode, qsizetype batchCount);

struct ActionButton {
    QString label;
    bool enabled = false;

    bool operator==(const ActionButton&) const = default;
};

// The action bar of a mode: an optional left button ("Copy to Clipboard", single mode only)
// and the primary button; "Cancel" is always there and always enabled.
struct ActionBar {
    std::optional<ActionButton> left;
    ActionButton primary;

    bool operator==(const ActionBar&) const = default;
};

struct ActionInputs {
    bool documentLoaded = false;
    bool batchMode = false;
    qsizetype batchCount = 0;
    bool presetSelected = false;
    bool codegenPresetSelected = false;
};

ActionBar actionBar(ExportMode mode, const ActionInputs& inputs);

// True when `available` holds a custom (not built-in) preset with this id: the editor then
// edits a stored preset.
bool isStoredCustomPreset(const std::vector<ExportPreset>& available, const Uuid& id);

// Conversions between the model's two UUID types.
QUuid toQUuid(const Uuid& id);
std::optional<Uuid> fromQUuid(const QUuid& id);

} // namespace norv
