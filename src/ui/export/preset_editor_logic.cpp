/*
 * Holds one export preset while it is being edited and decides whether it may be saved. Controls
 * change the public fields or call the row and format methods; the base size is edited apart from
 * the preset, as a mode and a pixel size. syncFromPreset has to fill those two first, because
 * applyToPreset writes them back over the preset's own base size. presetToSave does that on a
 * copy, and problems() judges that copy, going from plain field checks to a trial export plan.
 */
#include "ui/export/preset_editor_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "ui/export/single_image_logic.h"

namespace norv {

namespace {

// An empty text counts as blank too, since all_of holds over an empty range.
bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

QString quoted(const std::string& text)
{
    return QStringLiteral("\u201c") + QString::fromStdString(text) + QStringLiteral("\u201d");
}

} // namespace

QString baseSizeModeLabel(BaseSizeMode mode)
{
    return mode == BaseSizeMode::viewBox ? QStringLiteral("Source viewBox") : QStringLiteral("Fixed pixel size");
}

PresetEditorModel::PresetEditorModel(ExportPreset preset, bool isExisting) : preset(std::move(preset)), isExisting_(isExisting)
{
}

QString PresetEditorModel::title() const
{
    return isExisting_ ? QStringLiteral("Edit preset") : QStringLiteral("New preset");
}

// A fixed size is clamped as a 64-bit number before it is narrowed to int: 3 becomes 8 and 10000
// becomes 4096. With a viewBox base the size is set to 64, the value in place if the user then
// switches to fixed.
void PresetEditorModel::syncFromPreset()
{
    if (preset.baseSize.kind == BaseSize::Kind::viewBox) {
        baseSizeMode = BaseSizeMode::viewBox;
        fixedSize = 64;
    } else {
        baseSizeMode = BaseSizeMode::fixed;
        fixedSize = int(std::clamp<std::int64_t>(preset.baseSize.n, kMinFixedSize, kMaxFixedSize));
    }
}

// The formats can be empty after this, when WebP was the sole one; problems() reports that case.
void PresetEditorModel::applyToPreset()
{
    preset.baseSize = baseSizeMode == BaseSizeMode::fixed ? BaseSize::custom(fixedSize) : BaseSize::viewBox();
    std::erase(preset.formats, RasterFormat::webp);
}

ExportPreset PresetEditorModel::presetToSave() const
{
    PresetEditorModel copy = *this;
    copy.applyToPreset();
    return copy.preset;
}

QStringList PresetEditorModel::problems() const
{
    QStringList out;
    if (isBlank(preset.name))
        out << QStringLiteral("Give the preset a name.");
    const ExportPreset saved = presetToSave();
    // The copy has lost WebP while the working preset still holds it, so an empty copy beside a
    // non-empty original means WebP was the one choice.
    if (saved.formats.empty())
        out << (preset.formats.empty() ? QStringLiteral("Choose at least one format.")
                                       : QStringLiteral("WebP is no longer exported: choose at least one other format."));
    if (saved.scales.empty())
        out << QStringLiteral("Add at least one scale.");
    for (const std::string& problem : saved.problems())
        out << QString::fromStdString(problem);
    if (!out.isEmpty() || saved.formats.empty())
        return out;

    // Plan one document as the export would and look at where its files land: none may
    // leave the folder, and no two may be written to the same path.
    const std::filesystem::path destination("/<destination>");
    // A viewBox base has no size without a document, so a 256 by 256 square takes its place for
    // the trial plan.
    const ExportSize base = saved.baseSize.kind == BaseSize::Kind::viewBox ? ExportSize{256, 256}
                                                                           : ExportSize{double(fixedSize), double(fixedSize)};
    const ExportPlan plan = ExportPlanner::plan("icon", base, saved, destination, [](std::string_view) {});
    std::map<std::filesystem::path, std::size_t> seen;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        const ExportJob& job = plan.jobs[i];
        if (auto error = BatchExporter::checkJob(job, destination)) {
            out << QStringLiteral("The file-name template or a folder name leads outside the chosen folder: ") +
                       QString::fromStdString(error->description());
            break;
        }
        // Normalised paths make different spellings meet: a/../icon.png and icon.png count as one
        // file. A failed insert means an earlier job already has that path, and the first clash
        // ends the search.
        const auto [at, inserted] = seen.emplace(job.outputURL.lexically_normal(), i);
        if (!inserted) {
            const std::filesystem::path relative = job.outputURL.lexically_relative(destination);
            out << QStringLiteral("Two files would be written to ") + quoted(relative.string()) +
                       QStringLiteral(": give each scale its own label or folder, or put {scaleLabel}, {scale}, "
                                      "{size} or {ext} into the file-name template.");
            break;
        }
    }
    return out;
}

bool PresetEditorModel::formatOn(RasterFormat format) const
{
    return std::find(preset.formats.begin(), preset.formats.end(), format) != preset.formats.end();
}

void PresetEditorModel::setFormat(RasterFormat format, bool on)
{
    if (on) {
        if (!formatOn(format))
            preset.formats.push_back(format);
    } else {
        std::erase(preset.formats, format);
    }
}

// A 2 gives factor 2.0, label "2x" and no folder.
bool PresetEditorModel::addQuickScale(int n)
{
    if (std::any_of(preset.scales.begin(), preset.scales.end(), [n](const ExportScale& s) { return s.factor == n; }))
        return false;
    preset.scales.push_back(ExportScale{double(n), std::to_string(n) + "x", std::nullopt});
    return true;
}

// to_chars writes 2 as "2", which becomes "2.0"; 1.5 stays, and a text with an exponent such as
// "1e+30" is left alone.
QString PresetEditorModel::factorText(double factor)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, factor);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    // Whole numbers keep one decimal ("1.0"), as a number field shows them.
    if (std::isfinite(factor) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

void PresetEditorModel::setScaleFactorText(qsizetype index, const QString& text)
{
    if (index < 0 || std::size_t(index) >= preset.scales.size())
        return;
    if (auto value = parseWholeNumber(text))
        preset.scales[std::size_t(index)].factor = *value;
}

void PresetEditorModel::setScaleLabel(qsizetype index, const QString& label)
{
    if (index < 0 || std::size_t(index) >= preset.scales.size())
        return;
    preset.scales[std::size_t(index)].label = label.toStdString();
}

// An empty field means no folder at all, stored as nullopt rather than as an empty name.
void PresetEditorModel::setScaleFolder(qsizetype index, const QString& folder)
{
    if (index < 0 || std::size_t(index) >= preset.scales.size())
        return;
    preset.scales[std::size_t(index)].folderName =
        folder.isEmpty() ? std::nullopt : std::optional<std::string>(folder.toStdString());
}

void PresetEditorModel::removeScale(qsizetype index)
{
    if (index < 0 || std::size_t(index) >= preset.scales.size())
        return;
    preset.scales.erase(preset.scales.begin() + index);
}

bool PresetEditorModel::addDraftScale()
{
    const std::optional<double> factor = parseWholeNumber(scaleDraft.factor);
    // Written as "not above 0" so that NaN is refused as well. A factor that another scale already
    // has is accepted here, unlike in addQuickScale.
    if (!factor || !(*factor > 0) || scaleDraft.label.isEmpty())
        return false;
    preset.scales.push_back(ExportScale{*factor, scaleDraft.label.toStdString(),
                                        scaleDraft.folder.isEmpty()
                                            ? std::nullopt
                                            : std::optional<std::string>(scaleDraft.folder.toStdString())});
    scaleDraft = ScaleDraft{};
    return true;
}

} // namespace norv
