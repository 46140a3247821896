/*
 * Converts the model's small value types to and from the text and JSON forms used outside the
 * program's memory. The parsers are strict and answer nullopt instead of repairing input. For the
 * enums, rawValue holds the spelling, and the matching FromRaw function searches the header's kAll
 * array for the value whose rawValue equals the text. A new enumerator therefore needs both a
 * switch case and an array entry, or it cannot be read back.
 */
#include "model/value_types.h"

#include <QJsonArray>
#include <QJsonValue>

namespace norv {

// A target of "#FF0000" on the source "#ff0000" is no mapping. The has_value() test comes first
// because an empty optional must not be dereferenced.
bool PaletteEntry::isMapped() const
{
    return target.has_value() && target->toLower() != source.toLower();
}

// QUuid produces lower-case digits, hence toUpper(); parseUuidText takes either case, so the text
// reads back to the same id.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The form is checked by hand because QUuid::fromString answers malformed text with a null UUID,
// which could not be told apart from a valid all-zero one.
std::optional<QUuid> parseUuidText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The groups have 8-4-4-4-12 digits, so hyphens fall at 8, 8+1+4 = 13, 18 and 23, and the
        // length is 32 + 4 = 36.
        const bool hyphenSlot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenSlot) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // The all-zero UUID is valid text; QUuid reports it as null, which is still a value.
    return id;
}

QJsonObject encodeTheme(const AppTheme& theme)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(theme.id));
    object.insert(QStringLiteral("name"), theme.name);
    object.insert(QStringLiteral("colors"), QJsonArray::fromStringList(theme.colors));
    return object;
}

// A missing key yields an undefined QJsonValue, which fails the same type tests as a mistyped one.
// Extra keys are ignored and an empty colour list is accepted. Colours are only required to be
// strings; their format is not checked here.
std::optional<AppTheme> decodeTheme(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue colors = object.value(QStringLiteral("colors"));
    if (!id.isString() || !name.isString() || !colors.isArray())
        return std::nullopt;
    const std::optional<QUuid> uuid = parseUuidText(id.toString());
    if (!uuid)
        return std::nullopt;
    AppTheme theme{*uuid, name.toString(), {}};
    for (const QJsonValue& color : colors.toArray()) {
        if (!color.isString())
            return std::nullopt;
        theme.colors.append(color.toString());
    }
    return theme;
}

// In the initialisers fileID names the parameter, not the member. Members are initialised in
// declaration order, so id must stay declared before fileID: it copies the text before the move
// empties it.
BatchFileStatus::BatchFileStatus(QString fileID, Outcome outcome, std::optional<QString> errorText)
    : id(fileID), fileID(std::move(fileID)), outcome(outcome), errorText(std::move(errorText))
{
}

QString rawValue(PaletteSort sort)
{
    switch (sort) {
    case PaletteSort::usage: return QStringLiteral("usage");
    case PaletteSort::hue: return QStringLiteral("hue");
    case PaletteSort::order: return QStringLiteral("order");
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer.
    return {};
}

// Display text only, kept apart from rawValue: order shows as "File order" but is written as
// "order", and paletteSortFromRaw does not accept the label.
QString label(PaletteSort sort)
{
    switch (sort) {
    case PaletteSort::usage: return QStringLiteral("Usage");
    case PaletteSort::hue: return QStringLiteral("Hue");
    case PaletteSort::order: return QStringLiteral("File order");
    }
    return {};
}

// The comparison is case-sensitive, so "hue" is found and "Hue" gives nullopt.
std::optional<PaletteSort> paletteSortFromRaw(QStringView raw)
{
    for (PaletteSort sort : kAllPaletteSorts)
        if (raw == rawValue(sort))
            return sort;
    return std::nullopt;
}

QString rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png: return QStringLiteral("png");
    case ExportFormat::svg: return QStringLiteral("svg");
    }
    return {};
}

std::optional<ExportFormat> exportFormatFromRaw(QStringView raw)
{
    for (ExportFormat format : kAllExportFormats)
        if (raw == rawValue(format))
            return format;
    return std::nullopt;
}

QString rawValue(ExportBackground background)
{
    switch (background) {
    case ExportBackground::transparent: return QStringLiteral("transparent");
    case ExportBackground::white: return QStringLiteral("white");
    case ExportBackground::black: return QStringLiteral("black");
    case ExportBackground::custom: return QStringLiteral("custom");
    }
    return {};
}

QString label(ExportBackground background)
{
    switch (background) {
    case ExportBackground::transparent: return QStringLiteral("Transparent");
    case ExportBackground::white: return QStringLiteral("White");
    case ExportBackground::black: return QStringLiteral("Black");
    case ExportBackground::custom: return QStringLiteral("Custom\u2026");
    }
    return {};
}

std::optional<ExportBackground> exportBackgroundFromRaw(QStringView raw)
{
    for (ExportBackground background : kAllExportBackgrounds)
        if (raw == rawValue(background))
            return background;
    return std::nullopt;
}

// Built once from the member initialisers in the header, so changing those changes this result.
// The reference stays valid until program exit; copy it to get settings that can be modified.
const ExportSettings& ExportSettings::defaultSettings()
{
    static const ExportSettings settings{};
    return settings;
}

} // namespace norv
