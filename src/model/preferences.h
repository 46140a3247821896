#pragma once
// The preference vocabulary of the application: keys, registered defaults, the two
// enumerations stored as strings, the text form of a set of export formats, the readers'
// fallbacks and the Quick Export configuration.
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>
#include <set>

namespace norv {

class UserDefaults;

namespace PrefKey {
inline const QString appearance = QStringLiteral("norv.appearance");
inline const QString decimalPrecision = QStringLiteral("norv.decimalPrecision");
inline const QString exportFormats = QStringLiteral("norv.exportFormats");
inline const QString alwaysOptimizeBeforeExport = QStringLiteral("norv.alwaysOptimizeBeforeExport");
inline const QString exportDestination = QStringLiteral("norv.exportDestination");
inline const QString quickExportFolderPath = QStringLiteral("norv.quickExportFolderPath");
inline const QString quickExportFolderBookmark = QStringLiteral("norv.quickExportFolderPath.bookmark");
inline const QString quickExportPresetIDs = QStringLiteral("norv.quickExportPresetIDs");
inline const QString savedState = QStringLiteral("norv.state.v1");
inline const QString paletteClusterDeltaE = QStringLiteral("paletteClusterDeltaE");
inline const QString aiProviders = QStringLiteral("norv.aiProviders");
inline const QString aiActiveProviderID = QStringLiteral("norv.aiActiveProviderID");
inline const QString aiPrivacyAcknowledged = QStringLiteral("norv.aiPrivacyAcknowledged");
inline const QString dragOutHintSeen = QStringLiteral("norv.dragOutHintSeen");
inline const QString telemetryEnabled = QStringLiteral("telemetry.enabled");
inline const QString crashReportsEnabled = QStringLiteral("telemetry.crashReportsEnabled");
} // namespace PrefKey

enum class AppAppearance { system, light, dark };
inline constexpr std::array<AppAppearance, 3> kAllAppearances{AppAppearance::system, AppAppearance::light,
                                                               AppAppearance::dark};
QString rawValue(AppAppearance appearance);
// "Follow system", "Light", "Dark".
QString label(AppAppearance appearance);
// Exact raw values only (case-sensitive).
std::optional<AppAppearance> appearanceFromRaw(QStringView raw);

enum class SettingsExportFormat { png, webp, jpg };
inline constexpr std::array<SettingsExportFormat, 3> kAllSettingsExportFormats{
    SettingsExportFormat::png, SettingsExportFormat::webp, SettingsExportFormat::jpg};
QString rawValue(SettingsExportFormat format);
// "PNG", "WebP", "JPG".
QString label(SettingsExportFormat format);
std::optional<SettingsExportFormat> settingsExportFormatFromRaw(QStringView raw);

using ExportFormatSet = std::set<SettingsExportFormat>; // ordered as the cases

namespace ExportFormatsStorage {
// Raw values joined by "," in case order; the empty set is "".
QString encode(const ExportFormatSet& formats);
// Splits at ",", drops empty pieces and pieces that are no exact raw value.
ExportFormatSet decode(QStringView text);
} // namespace ExportFormatsStorage

namespace DefaultPreferences {
// {png}.
ExportFormatSet exportFormats();
// Registers "norv.decimalPrecision" 3, "norv.exportFormats" "png",
// "norv.alwaysOptimizeBeforeExport" true and "norv.appearance" "dark" (never written).
void registerDefaults(UserDefaults& defaults);
} // namespace DefaultPreferences

// "norv.decimalPrecision" as the optimizer readers take it: missing, non-numeric or below 1 is 3.
int decimalPrecisionPreference(const UserDefaults& defaults);
// "norv.alwaysOptimizeBeforeExport": a missing or non-Boolean value counts as true.
bool alwaysOptimizeBeforeExportPreference(const UserDefaults& defaults);
// "paletteClusterDeltaE" when it holds a number (not text), else 6.
double clusterDeltaEPreference(const UserDefaults& defaults);

// The Quick Export configuration: a folder remembered by path and an ordered list of preset
// ids. There are no bookmarks on this platform, so the folder is its stored path; it is still
// resolved once per run and cached until the next save.
class QuickExportPrefs {
public:
    explicit QuickExportPrefs(UserDefaults& defaults) : defaults_(defaults) {}

    // The instance over the application's own store.
    static QuickExportPrefs& standard();

    // True when a folder is known and at least one preset id is stored.
    bool isConfigured();
    // The folder, read from the store on the first call after start or after a save.
    std::optional<QUrl> loadFolder();
    // Stores the folder's path (or removes both folder keys for nullopt) and drops the cache.
    void saveFolder(const std::optional<QUrl>& folder);
    // The stored ids in order; invalid pieces are dropped.
    QList<QUuid> loadPresetIDs() const;
    // Stores the ids joined by "," (an empty list stores "").
    void savePresetIDs(const QList<QUuid>& ids);

private:
    UserDefaults& defaults_;
    std::optional<std::optional<QUrl>> resolvedFolder_; // outer empty: not yet resolved
};

} // namespace norv
