#pragma once
// Small value types of the application model: palette rows, themes, recent and batch
// files, export outcomes, the palette order and the single-image export settings.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/palette_scanner.h"

namespace norv {

// One palette row. `id` is the colour key of its source colour.
struct PaletteEntry {
    QString id;
    QString source; // canonical "#rrggbb"
    std::optional<QString> target;
    qint64 count = 0;
    qint64 fillCount = 0;
    qint64 strokeCount = 0;
    qint64 stopCount = 0;
    qint64 otherCount = 0;
    qint64 firstOrder = 0;
    bool hidden = false;
    QStringList clusterMembers; // leader first; empty unless grouped
    std::optional<QString> tokenName;

    // True when a target is set and differs from the source ignoring letter case.
    bool isMapped() const;

    bool operator==(const PaletteEntry&) const = default;
};

// A named list of colours.
struct AppTheme {
    QUuid id;
    QString name;
    QStringList colors;

    bool operator==(const AppTheme&) const = default;
};

// Upper-case 36-character text form of a UUID ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid& id);
// Parses the 36-character hyphenated form (either letter case, no braces); nullopt otherwise.
std::optional<QUuid> parseUuidText(QStringView text);

// {"id", "name", "colors"} with the id in its upper-case text form.
QJsonObject encodeTheme(const AppTheme& theme);
// Requires all three keys with their types; nullopt on a missing or mistyped one.
std::optional<AppTheme> decodeTheme(const QJsonValue& value);

// One entry of the recent files; identity is the file's path.
struct RecentFile {
    QString id; // the file's path
    QUrl url;
    std::optional<QImage> thumbnail;

    // Compares id, url and thumbnail (two absent thumbnails are equal).
    bool operator==(const RecentFile&) const = default;
};

// One SVG file of an opened batch folder.
struct BatchFile {
    QString id; // the file's path
    QUrl url;
    QString sourceSVG;
    std::vector<PaletteRaw> paletteRaw;
    // What the file held when the batch read or last wrote it (BatchSave::digest); empty: unknown.
    QByteArray diskDigest;
    bool byteOrderMark = false; // the file began with a UTF-8 byte-order mark (not in sourceSVG)
    // The mappings of the file's colours (canonical source → target) its bytes on disk went
    // through when the batch last wrote it; empty while it holds sourceSVG as read.
    std::unordered_map<std::string, std::string> savedRemap{};

    // Same id and text; url and palette do not take part.
    bool operator==(const BatchFile& other) const
    {
        return id == other.id && sourceSVG == other.sourceSVG;
    }
};

// Export outcome of one batch file.
struct BatchFileStatus {
    enum class Outcome { ok, failed, skipped };

    QString id;     // always equal to fileID
    QString fileID; // id of the BatchFile it reports on
    Outcome outcome = Outcome::ok;
    std::optional<QString> errorText;

    BatchFileStatus() = default;
    BatchFileStatus(QString fileID, Outcome outcome, std::optional<QString> errorText = std::nullopt);

    bool operator==(const BatchFileStatus&) const = default;
};

// Order of the palette list.
enum class PaletteSort { usage, hue, order };
inline constexpr std::array<PaletteSort, 3> kAllPaletteSorts{PaletteSort::usage, PaletteSort::hue,
                                                              PaletteSort::order};
QString rawValue(PaletteSort sort);
QString label(PaletteSort sort);
// Exact raw value only ("usage", "hue", "order"); anything else gives nullopt.
std::optional<PaletteSort> paletteSortFromRaw(QStringView raw);

// File type of a single-image export.
enum class ExportFormat { png, svg };
inline constexpr std::array<ExportFormat, 2> kAllExportFormats{ExportFormat::png, ExportFormat::svg};
QString rawValue(ExportFormat format);
std::optional<ExportFormat> exportFormatFromRaw(QStringView raw);

// Background of a single-image raster export.
enum class ExportBackground { transparent, white, black, custom };
inline constexpr std::array<ExportBackground, 4> kAllExportBackgrounds{
    ExportBackground::transparent, ExportBackground::white, ExportBackground::black,
    ExportBackground::custom};
QString rawValue(ExportBackground background);
// "Transparent", "White", "Black", "Custom…" (one ellipsis character).
QString label(ExportBackground background);
std::optional<ExportBackground> exportBackgroundFromRaw(QStringView raw);

// Choices of a single-image export.
struct ExportSettings {
    ExportFormat format = ExportFormat::png;
    double scale = 2;
    ExportBackground background = ExportBackground::transparent;
    QColor customBackground = QColor(0, 0, 0);

    // PNG at scale 2 on a transparent background, black as the custom colour.
    static const ExportSettings& defaultSettings();
};

} // namespace norv
