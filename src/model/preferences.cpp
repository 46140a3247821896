/*
 * Gives the appearance and export-format choices their stored and displayed texts, and reads
 * settings with a fallback for missing or unusable values. Raw texts go to and from storage,
 * labels are for display only. QuickExportPrefs keeps the quick-export folder and preset ids in a
 * UserDefaults store; it remembers the folder once loaded, so folder changes must go through
 * saveFolder, which drops the remembered value.
 */
#include "model/preferences.h"

#include <QStringList>
#include <QVariant>

#include "model/user_defaults.h"
#include "model/value_types.h"

namespace norv {

// These texts are stored, so changing one makes values saved earlier unreadable to
// appearanceFromRaw. The empty result is reached only by a value outside the enumerators.
QString rawValue(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system: return QStringLiteral("system");
    case AppAppearance::light: return QStringLiteral("light");
    case AppAppearance::dark: return QStringLiteral("dark");
    }
    return {};
}

QString label(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system: return QStringLiteral("Follow system");
    case AppAppearance::light: return QStringLiteral("Light");
    case AppAppearance::dark: return QStringLiteral("Dark");
    }
    return {};
}

// Searches through rawValue instead of keeping a second table, so the two directions cannot drift
// apart. The match is exact: "Dark" gives none.
std::optional<AppAppearance> appearanceFromRaw(QStringView raw)
{
    for (AppAppearance appearance : kAllAppearances)
        if (raw == rawValue(appearance))
            return appearance;
    return std::nullopt;
}

QString rawValue(SettingsExportFormat format)
{
    switch (format) {
    case SettingsExportFormat::png: return QStringLiteral("png");
    case SettingsExportFormat::webp: return QStringLiteral("webp");
    case SettingsExportFormat::jpg: return QStringLiteral("jpg");
    }
    return {};
}

QString label(SettingsExportFormat format)
{
    switch (format) {
    case SettingsExportFormat::png: return QStringLiteral("PNG");
    case SettingsExportFormat::webp: return QStringLiteral("WebP");
    case SettingsExportFormat::jpg: return QStringLiteral("JPG");
    }
    return {};
}

std::optional<SettingsExportFormat> settingsExportFormatFromRaw(QStringView raw)
{
    for (SettingsExportFormat format : kAllSettingsExportFormats)
        if (raw == rawValue(format))
            return format;
    return std::nullopt;
}

QString ExportFormatsStorage::encode(const ExportFormatSet& formats)
{
    QStringList parts;
    // Walks the fixed list of formats, so equal sets always give equal text.
    for (SettingsExportFormat format : kAllSettingsExportFormats)
        if (formats.count(format))
            parts.append(rawValue(format));
    return parts.join(u',');
}

// Tolerates stray input: "png,,tiff,png" gives just png, as the empty piece and the unknown name
// are skipped and the set absorbs the repeat. Blanks are not trimmed, so " png" is unknown.
ExportFormatSet ExportFormatsStorage::decode(QStringView text)
{
    ExportFormatSet formats;
    for (QStringView piece : text.split(u',', Qt::SkipEmptyParts))
        if (auto format = settingsExportFormatFromRaw(piece))
            formats.insert(*format);
    return formats;
}

ExportFormatSet DefaultPreferences::exportFormats()
{
    return {SettingsExportFormat::png};
}

void DefaultPreferences::registerDefaults(UserDefaults& defaults)
{
    // The 3 and the true here are repeated as fallbacks in the reading functions below; change
    // them together. The cluster threshold is not registered, so its 6.0 lives only in
    // clusterDeltaEPreference.
    defaults.registerDefaults({
        {PrefKey::decimalPrecision, QVariant(3)},
        {PrefKey::exportFormats, QVariant(ExportFormatsStorage::encode(exportFormats()))},
        {PrefKey::alwaysOptimizeBeforeExport, QVariant(true)},
        {PrefKey::appearance, QVariant(rawValue(AppAppearance::dark))},
    });
}

int decimalPrecisionPreference(const UserDefaults& defaults)
{
    const std::optional<double> value = defaults.number(PrefKey::decimalPrecision);
    // Written as a negated >= so that NaN, for which every ordering comparison is false, also
    // falls back to 3. So does 0.5, while 2.9 is cut to 2.
    if (!value || !(*value >= 1))
        return 3;
    // Far beyond any useful precision; the optimizer holds it to its own range anyway.
    return *value > 1000 ? 1000 : static_cast<int>(*value);
}

bool alwaysOptimizeBeforeExportPreference(const UserDefaults& defaults)
{
    return defaults.boolean(PrefKey::alwaysOptimizeBeforeExport).value_or(true);
}

double clusterDeltaEPreference(const UserDefaults& defaults)
{
    return defaults.number(PrefKey::paletteClusterDeltaE).value_or(6.0);
}

QuickExportPrefs& QuickExportPrefs::standard()
{
    static QuickExportPrefs prefs(UserDefaults::standard());
    return prefs;
}

// Checks that a folder is set, not that it exists. Preset ids that do not parse count as none.
bool QuickExportPrefs::isConfigured()
{
    if (!loadFolder())
        return false;
    return !loadPresetIDs().isEmpty();
}

std::optional<QUrl> QuickExportPrefs::loadFolder()
{
    // A folder found earlier is returned without reading the store, so a path written there by
    // other means goes unnoticed until saveFolder resets this.
    if (resolvedFolder_)
        return *resolvedFolder_;
    std::optional<QUrl> folder;
    // A stored bookmark (written by another platform) cannot be resolved here: the path is used.
    const std::optional<QString> path = defaults_.string(PrefKey::quickExportFolderPath);
    if (path && !path->isEmpty()) {
        QString directory = *path;
        // The trailing slash marks the URL as a directory; without it, resolving a file name
        // against "/tmp/out" would replace "out" instead of going inside it.
        if (!directory.endsWith(u'/'))
            directory.append(u'/');
        folder = QUrl::fromLocalFile(directory);
    }
    resolvedFolder_ = folder;
    return folder;
}

void QuickExportPrefs::saveFolder(const std::optional<QUrl>& folder)
{
    // Reset before either branch, so the next loadFolder reads back what was really stored.
    resolvedFolder_.reset();
    if (!folder) {
        defaults_.remove(PrefKey::quickExportFolderPath);
        defaults_.remove(PrefKey::quickExportFolderBookmark);
        return;
    }
    QString path = folder->toLocalFile();
    // The size check spares the root "/": chopped to empty text, it would load as no folder.
    // "/tmp/out/" is stored as "/tmp/out".
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    defaults_.set(PrefKey::quickExportFolderPath, path);
    // No bookmark can be made on this platform: only the path remains.
    defaults_.remove(PrefKey::quickExportFolderBookmark);
}

// Keeps the stored order and any repeats, dropping pieces that are no id.
QList<QUuid> QuickExportPrefs::loadPresetIDs() const
{
    QList<QUuid> ids;
    const QString text = defaults_.string(PrefKey::quickExportPresetIDs).value_or(QString());
    for (QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts))
        if (auto id = parseUuidText(piece))
            ids.append(*id);
    return ids;
}

void QuickExportPrefs::savePresetIDs(const QList<QUuid>& ids)
{
    QStringList texts;
    for (const QUuid& id : ids)
        texts.append(uuidText(id));
    // An empty list is stored as empty text, which loads back as an empty list.
    defaults_.set(PrefKey::quickExportPresetIDs, texts.join(u','));
}

} // namespace norv
