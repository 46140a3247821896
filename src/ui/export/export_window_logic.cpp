/*
 * Works out what the export window shows and enables, without touching a widget or keeping state
 * of its own: callers hand in the mode and a few facts about the model, and get back titles,
 * labels and button states. applyAppearance alone changes something it is given, the window's
 * choices. Mode names are read back by comparing against rawValue, so the two directions share one
 * table. Saved preset ids arrive as QUuid and cross to Uuid by way of text.
 */
#include "ui/export/export_window_logic.h"

#include <algorithm>

namespace norv {

QString rawValue(ExportMode mode)
{
    switch (mode) {
    case ExportMode::single:
        return QStringLiteral("single");
    case ExportMode::preset:
        return QStringLiteral("preset");
    case ExportMode::code:
        return QStringLiteral("code");
    }
    // The switch has no default, so a compiler that checks enum switches can point here when a
    // mode is added. The empty text is for a value outside the enum.
    return {};
}

QString pickerLabel(ExportMode mode)
{
    switch (mode) {
    case ExportMode::single:
        return QStringLiteral("Single image");
    case ExportMode::preset:
        return QStringLiteral("Raster preset");
    case ExportMode::code:
        return QStringLiteral("Code");
    }
    return {};
}

std::optional<ExportMode> exportModeFromRaw(QStringView raw)
{
    for (ExportMode mode : kAllExportModes)
        if (raw == rawValue(mode))
            return mode;
    return std::nullopt;
}

bool applyAppearance(ExportSheetState& state, const AppearanceInputs& inputs)
{
    bool taken = false;
    // A tab that names no mode leaves both the mode and `taken` alone, while the steps below still
    // run.
    if (inputs.initialTab)
        if (auto mode = exportModeFromRaw(*inputs.initialTab)) {
            state.mode = *mode;
            taken = true;
        }
    state.settings = inputs.lastExport;
    state.quickPickedPresetIDs.clear();
    for (const QUuid& id : inputs.savedQuickPresetIDs)
        if (auto uuid = fromQUuid(id))
            state.quickPickedPresetIDs.insert(*uuid);
    // The saved list is tested, not the converted set: one saved id gives at most one pick, and
    // only an empty list picks the built-ins.
    if (inputs.savedQuickPresetIDs.isEmpty())
        for (const ExportPreset& preset : ExportPreset::builtins())
            state.quickPickedPresetIDs.insert(preset.id);
    state.quickPickedFolder = inputs.savedQuickFolder;
    return taken;
}

QString previewPaneTitle(ExportMode mode, bool batchMode)
{
    switch (mode) {
    case ExportMode::single:
        return QStringLiteral("Preview");
    case ExportMode::preset:
        return batchMode ? QStringLiteral("Output files (per source file)") : QStringLiteral("Output files");
    case ExportMode::code:
        return batchMode ? QStringLiteral("Generated files (whole batch)") : QStringLiteral("Generated files");
    }
    return {};
}

std::optional<QString> previewHeaderCount(ExportMode mode, bool batchMode, qsizetype batchCount)
{
    if (mode != ExportMode::preset || !batchMode)
        return std::nullopt;
    return QString::number(qint64(batchCount)) + QStringLiteral(" source files");
}

ActionBar actionBar(ExportMode mode, const ActionInputs& in)
{
    const QString count = QString::number(qint64(in.batchCount));
    switch (mode) {
    case ExportMode::single:
        return {ActionButton{QStringLiteral("Copy to Clipboard"), true},
                ActionButton{QStringLiteral("Save As\u2026"), in.documentLoaded}};
    case ExportMode::preset:
        // With batchMode on, batchCount 3 and a preset selected, this gives "Export Batch (3
        // files)…", enabled even when documentLoaded is false.
        return {std::nullopt,
                ActionButton{in.batchMode ? QStringLiteral("Export Batch (") + count + QStringLiteral(" files)\u2026")
                                          : QStringLiteral("Export\u2026"),
                             (in.documentLoaded || in.batchMode) && in.presetSelected}};
    case ExportMode::code:
        return {std::nullopt,
                ActionButton{in.batchMode ? QStringLiteral("Generate (") + count + QStringLiteral(" files)\u2026")
                                          : QStringLiteral("Generate\u2026"),
                             (in.documentLoaded || in.batchMode) && in.codegenPresetSelected}};
    }
    return {};
}

bool isStoredCustomPreset(const std::vector<ExportPreset>& available, const Uuid& id)
{
    return std::any_of(available.begin(), available.end(),
                       [&](const ExportPreset& p) { return p.id == id && !p.isBuiltin; });
}

QUuid toQUuid(const Uuid& id)
{
    return QUuid::fromString(QString::fromStdString(id.string()));
}

std::optional<Uuid> fromQUuid(const QUuid& id)
{
    // A null id becomes nullopt rather than an all-zero Uuid, so applyAppearance skips it.
    if (id.isNull())
        return std::nullopt;
    return Uuid::parse(id.toString(QUuid::WithoutBraces).toStdString());
}

} // namespace norv
