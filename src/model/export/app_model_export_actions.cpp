// The model's small export operations: theme variants of the document, the selected and
// custom presets, and the document text prepared for code generation.
#include "model/app_model.h"

#include <QTextBoundaryFinder>

#include <string>
#include <vector>

#include "base/error_text.h"
#include "codegen/identifier.h"
#include "document/canon_hex.h"
#include "document/color_math.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/codegen/codegen_run.h"
#include "model/palette_logic.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace norv {

namespace {

// Derives alternative forms of the document from the palette entries: SVG text recoloured for a
// theme, a token map keyed by theme colours, and SVG text processed with the user's preferences.
// Both SVG paths build a remap table from the entries and pass it to processSVG, but they treat a
// parse failure differently. The preset operations write through the store and then reload the
// model's list from it, so the store decides what is shown.
std::vector<std::string> themeColors(const AppTheme& theme)
{
    std::vector<std::string> colors;
    colors.reserve(static_cast<std::size_t>(theme.colors.size()));
    for (const QString& color : theme.colors)
        colors.push_back(color.toStdString());
    return colors;
}

} // namespace

std::optional<QString> AppModel::themedSVG(const QString& svg, const AppTheme& theme) const
{
    // An empty table means the theme changes nothing. That gives the same empty result as a parse
    // failure, and runPresetExport then falls back to the mapped document.
    RemapTable table = CodegenRun::themeRemapTable(entries_, theme.colors);
    if (table.empty())
        return std::nullopt;
    try {
        return QString::fromStdString(processSVG(svg.toStdString(), SVGProcessing{std::move(table)}));
    } catch (const SVGParseError&) {
        return std::nullopt;
    }
}

std::map<QString, QString> AppModel::themedTokenMap(const AppTheme& theme, const std::map<QString, QString>& base) const
{
    if (theme.colors.isEmpty())
        return base;
    const std::vector<std::string> candidates = themeColors(theme);
    std::map<QString, QString> tokens;
    for (const PaletteEntry& entry : entries_) {
        if (!entry.tokenName || entry.tokenName->isEmpty())
            continue;
        // The token moves from the entry's source colour to the closest theme colour, so the map
        // can be looked up with colours of the recoloured SVG. When two entries land on the same
        // theme colour, the later one's token replaces the earlier one's.
        const auto nearest = ColorMath::nearest(entry.source.toStdString(), candidates);
        if (!nearest)
            continue;
        if (const auto key = CanonHex::canonical(*nearest))
            tokens[QString::fromStdString(*key)] = *entry.tokenName;
    }
    // With no named entry matched, the caller's map is kept rather than an empty one.
    return tokens.empty() ? base : tokens;
}

QString AppModel::themeFolderName(const QString& name)
{
    // Whole user-perceived characters: a letter with its combining marks stays as one, an
    // emoji sequence becomes a single "-".
    QString kept;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    qsizetype start = 0;
    while (start < name.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest of the name then
        // guarantees that the loop ends.
        if (end <= start)
            end = name.size();
        const QString character = name.mid(start, end - start);
        // Only the first code point decides, so combining marks follow their base letter.
        const char32_t first = character.toUcs4().value(0);
        const bool keep = QChar::isLetterOrNumber(first) || first == U'-' || first == U'_' || first == U' ';
        kept += keep ? character : QStringLiteral("-");
        start = end;
    }
    // Trimming comes first, or outer spaces would turn into dashes: " Dark/Blue " becomes
    // "dark-blue".
    QString folder = kept.trimmed().replace(u' ', u'-').toLower();
    if (folder.isEmpty())
        return QStringLiteral("theme");
    // A long name would pass the file system's limit for one name (255 bytes): it is cut
    // between whole characters and marked with a hash of the whole, as icon names are.
    return QString::fromStdString(Identifier::fitted(folder.toStdString(), '-'));
}

std::optional<ExportPreset> AppModel::selectedPreset() const
{
    if (selectedPresetID_)
        for (const ExportPreset& preset : availablePresets_)
            if (preset.id == *selectedPresetID_)
                return preset;
    // Also reached when the selected ID matches no available preset; the first one then stands in.
    if (availablePresets_.empty())
        return std::nullopt;
    return availablePresets_.front();
}

// An empty result means the preset was saved; otherwise it holds the message for the user.
std::optional<QString> AppModel::savePreset(const ExportPreset& preset)
{
    if (!presetStore_)
        return QStringLiteral("Presets cannot be saved: the support folder is not available.");
    std::optional<QString> failure;
    try {
        presetStore_->save(preset);
    } catch (...) {
        failure = QStringLiteral("The preset was not saved: ") + QString::fromStdString(errorText(std::current_exception()));
    }
    // The list shows whatever the store holds.
    setAvailablePresets(presetStore_->all());
    return failure;
}

void AppModel::deletePreset(const Uuid& id)
{
    if (!presetStore_)
        return;
    try {
        presetStore_->remove(id);
    } catch (const std::exception&) {
    }
    setAvailablePresets(presetStore_->all());
    // Runs after the list is reloaded, so the replacement selection comes from the remaining
    // presets.
    if (selectedPresetID_ == id)
        setSelectedPresetID(availablePresets_.empty() ? std::nullopt : std::optional<Uuid>(availablePresets_.front().id));
}

QString AppModel::processedSVGForCodegen(const QString& svg)
{
    const SVGProcessing processing{PaletteLogic::remapTable(entries_), alwaysOptimizeBeforeExportPreference(*defaults_),
                                   decimalPrecisionPreference(*defaults_)};
    try {
        return QString::fromStdString(processSVG(svg.toStdString(), processing));
    } catch (const SVGParseError& error) {
        // The text goes back unprocessed, so the caller still has something to work with, and the
        // toast tells the user why.
        setToast(QStringLiteral("SVG parse failed: ") + QString::fromStdString(error.description()));
        return svg;
    }
}

} // namespace norv
