/*
 * Turns preset data into what the raster preset mode displays: picker groups, new and copied
 * presets, summary lines and a dry run of the output files. The functions keep no state and touch
 * no widgets; callers pass presets or a PresetPreviewInputs snapshot and get plain values back.
 * presetPreview takes its names and pixel sizes from the export planner instead of working them
 * out again here, and formatLabel gives the summary and the preview rows one spelling.
 */
#include "ui/export/raster_preset_logic.h"

#include <array>
#include <filesystem>

#include "export/export_planner.h"

namespace norv {

std::vector<std::pair<PresetCategory, std::vector<ExportPreset>>> presetsByCategory(const std::vector<ExportPreset>& presets)
{
    // The category's numeric value is the index, so the values must run from 0 without gaps and
    // each must be listed in kAllPresetCategories.
    std::array<std::vector<ExportPreset>, kAllPresetCategories.size()> byCategory;
    for (const ExportPreset& preset : presets)
        byCategory[static_cast<std::size_t>(preset.category())].push_back(preset);
    std::vector<std::pair<PresetCategory, std::vector<ExportPreset>>> out;
    for (PresetCategory category : kAllPresetCategories)
        if (!byCategory[static_cast<std::size_t>(category)].empty())
            out.emplace_back(category, std::move(byCategory[static_cast<std::size_t>(category)]));
    return out;
}

ExportPreset makeNewPreset()
{
    ExportPreset preset;
    preset.id = Uuid::random();
    preset.name = "New preset";
    preset.formats = {RasterFormat::png};
    preset.scales = {ExportScale::x1(), ExportScale::x2()};
    preset.baseSize = BaseSize::viewBox();
    preset.nameTemplate = NameTemplate::defaultTemplate();
    preset.outputStructure = OutputStructure::flat;
    preset.jpgBackgroundHex = "#FFFFFF";
    preset.jpgQuality = 0.92;
    preset.isBuiltin = false;
    preset.manifest = ManifestKind::none;
    preset.adaptiveIconBackgroundHex = "#FFFFFFFF";
    return preset;
}

ExportPreset makeDuplicatePreset(const ExportPreset& chosen)
{
    ExportPreset copy = chosen;
    copy.id = Uuid::random();
    copy.name = chosen.name + " (copy)";
    // The Edit button refuses built-in presets, so clearing this flag is what makes a copy of one
    // editable.
    copy.isBuiltin = false;
    copy.manifest = ManifestKind::none;
    copy.adaptiveIconBackgroundHex = "#FFFFFFFF";
    return copy;
}

QString formatLabel(RasterFormat format)
{
    return QString::fromUtf8(rawValue(format).data(), qsizetype(rawValue(format).size())).toUpper();
}

QStringList presetSummary(const ExportPreset& preset)
{
    QStringList formats;
    for (RasterFormat format : preset.formats)
        formats << formatLabel(format);
    QStringList scales;
    for (const ExportScale& scale : preset.scales)
        scales << QString::fromStdString(scale.label);
    const auto layout = rawValue(preset.outputStructure);
    // A plain product of the list lengths, taken without asking the planner: two formats at three
    // scales give 6.
    const qint64 files = qint64(preset.formats.size()) * qint64(preset.scales.size());
    return {QStringLiteral("Formats: ") + formats.join(QStringLiteral(", ")),
            QStringLiteral("Scales: ") + scales.join(QStringLiteral(", ")),
            QStringLiteral("Layout: ") + QString::fromUtf8(layout.data(), qsizetype(layout.size())),
            QStringLiteral("Files per export: ") + QString::number(files)};
}

std::optional<Uuid> pickerValue(const std::optional<Uuid>& selectedID, const std::vector<ExportPreset>& presets)
{
    // The id is not looked up here; when no preset has it, the picker's own search finds no row.
    if (selectedID)
        return selectedID;
    if (!presets.empty())
        return presets.front().id;
    return std::nullopt;
}

PresetPreview presetPreview(const PresetPreviewInputs& in)
{
    PresetPreview preview;
    if (!in.selected || !(in.documentLoaded || in.batchMode)) {
        preview.placeholder = (in.documentLoaded || in.batchMode) ? QStringLiteral("Pick a preset")
                                                                   : QStringLiteral("Open an SVG or folder first");
        return preview;
    }
    // The view box wins over the intrinsic size, and 256 × 256 stands in when neither is known. A
    // 24 × 24 view box with a 48 × 48 intrinsic size is planned from 24 × 24.
    ExportSize base{256, 256};
    if (in.viewBox)
        base = {in.viewBox->width(), in.viewBox->height()};
    else if (in.intrinsicSize)
        base = {in.intrinsicSize->width(), in.intrinsicSize->height()};
    // Batch mode has no single base name, so the planner gets the literal text {filename} in its
    // place.
    const QString basename =
        in.batchMode ? QStringLiteral("{filename}") : in.basename.value_or(QStringLiteral("norv-export"));
    const std::filesystem::path destination("/<destination>");
    const ExportPlan plan =
        ExportPlanner::plan(basename.toStdString(), base, *in.selected, destination, [](std::string_view) {});

    const std::string prefix = plan.destination.string() + "/";
    for (std::size_t i = 0; i < plan.jobs.size() && i < kPreviewRowLimit; ++i) {
        const ExportJob& job = plan.jobs[i];
        const std::string path = job.outputURL.string();
        const std::string relative = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size())
                                                                 : job.outputURL.filename().string();
        preview.rows.push_back({formatLabel(job.format), QString::fromStdString(relative),
                                QString::number(job.pixelWidth) + QStringLiteral("\u00d7") +
                                    QString::number(job.pixelHeight)});
    }
    // The test also keeps the unsigned subtraction from wrapping: 13 jobs give ten rows and "+ 3
    // more", exactly 10 give no overflow line.
    if (plan.jobs.size() > kPreviewRowLimit)
        preview.overflow = QStringLiteral("+ ") + QString::number(qint64(plan.jobs.size() - kPreviewRowLimit)) +
                           QStringLiteral(" more");
    return preview;
}

} // namespace norv
