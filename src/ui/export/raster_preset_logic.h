#pragma once
// The raster preset mode's rules: presets grouped by category, the presets that "New" and
// "Duplicate" hand to the editor, the chosen preset's summary and the planned output files
// listed before anything is written.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "export/export_preset.h"

namespace norv {

inline const QString kPresetHelpText = QStringLiteral(
    "Choose an output folder after clicking Export. Each preset emits a fixed set of files derived from the source viewBox.");
inline const QString kBuiltinEditTooltip = QStringLiteral("Built-in presets cannot be edited \u2014 duplicate first");
inline const QString kCustomEditTooltip = QStringLiteral("Edit this preset");

// The presets of each category that has any, categories in their fixed order, presets in
// list order.
std::vector<std::pair<PresetCategory, std::vector<ExportPreset>>> presetsByCategory(const std::vector<ExportPreset>& presets);

// The preset "New" opens: PNG at 1x and 2x of the view box, the default file names, flat.
ExportPreset makeNewPreset();
// A custom copy with a new id, " (copy)" added to the name, no manifest and a white
// adaptive-icon background.
ExportPreset makeDuplicatePreset(const ExportPreset& chosen);

// "PNG", "JPG" …
QString formatLabel(RasterFormat format);
// The four summary lines: formats, scales, layout and files per export (WebP counted).
QStringList presetSummary(const ExportPreset& preset);

// The row the picker shows as chosen: the selected id even when no preset has it, else the
// first preset's; nullopt when there are none.
std::optional<Uuid> pickerValue(const std::optional<Uuid>& selectedID, const std::vector<ExportPreset>& presets);

// How many planned files the preview lists before an overflow line.
inline constexpr std::size_t kPreviewRowLimit = 10;

struct PlannedFileRow {
    QString format;       // "PNG"
    QString relativePath; // "png/logo@2x.png"
    QString pixelSize;    // "64×64"

    bool operator==(const PlannedFileRow&) const = default;
};

struct PresetPreview {
    // Without a plan the placeholder text shows instead of the rows.
    std::optional<QString> placeholder;
    std::vector<PlannedFileRow> rows;
    // "+ 3 more" when jobs are hidden.
    std::optional<QString> overflow;

    bool operator==(const PresetPreview&) const = default;
};

struct PresetPreviewInputs {
    std::optional<ExportPreset> selected;
    bool documentLoaded = false;
    bool batchMode = false;
    std::optional<QRectF> viewBox;
    std::optional<QSizeF> intrinsicSize;
    std::optional<QString> basename;
};

// Plans the chosen preset against a placeholder folder and lists the first files.
PresetPreview presetPreview(const PresetPreviewInputs& inputs);

} // namespace norv
