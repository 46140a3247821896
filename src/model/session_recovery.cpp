/*
 * Stores one snapshot of unsaved work as a JSON file and reads it back. Saving encodes the
 * snapshot and hands the bytes to the atomic writer, which goes through a temporary file in the
 * same folder. Loading is strict: a malformed required part, or an optional one of the wrong type,
 * rejects the whole record instead of yielding half a session. Saving, loading and clearing all
 * obtain the path from one method first and do nothing without a folder.
 */
#include "model/session_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <filesystem>
#include <string_view>

#include "base/atomic_file_writer.h"

namespace norv {

namespace {

const QString kRecoveryName = QStringLiteral("session-recovery.json");
const QString kRecoveryTempName = QStringLiteral("session-recovery.json.tmp");

// Reads `count` ASCII digits at `pos`; -1 when any is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        // An explicit ASCII range also refuses signs, spaces and the digits of other scripts,
        // which QChar::isDigit would accept.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Appends UTF-8 text as the inside of a JSON string, escaped as QJsonDocument escapes it.
void appendJsonEscaped(QByteArray& out, const QByteArray& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Start of the stretch not copied yet. Plain bytes are only stepped over, then copied in one
    // append when an escape interrupts them or the text ends.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The unsigned type matters: bytes of multi-byte UTF-8 characters are 0x80 and up and must
        // pass unescaped, but as a signed char they would be negative and look like control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.constData() + run, i - run);
        run = i + 1;
        out.append('\\');
        switch (c) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '\b': out.append('b'); break;
        case '\f': out.append('f'); break;
        case '\n': out.append('n'); break;
        case '\r': out.append('r'); break;
        case '\t': out.append('t'); break;
        default:
            out.append("u00", 3);
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xf]);
        }
    }
    // Copies what follows the last escape, or the whole text when nothing needed one.
    out.append(text.constData() + run, text.size() - run);
}

} // namespace

QString formatTimestamp(const QDateTime& time)
{
    // Converting first is what makes the fixed Z true: 11:30 at an offset of +02:00 is written as
    // 09:30:00Z.
    const QDateTime utc = time.toUTC();
    return utc.date().toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           utc.time().toString(QStringLiteral("HH:mm:ss")) + u'Z';
}

std::optional<QDateTime> parseTimestamp(QStringView text)
{
    // 2024-05-01T09:30:00Z
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // The digits alone prove no range; QDate and QTime refuse values such as 30 February, hour 24
    // or second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// Builds the JSON with an empty svgText, finds that empty value in the output and splices the
// escaped text between its quotes.
QByteArray encodeSnapshot(const SessionSnapshot& snapshot)
{
    QJsonObject root;
    QJsonObject mappings;
    for (auto it = snapshot.paletteMappings.cbegin(); it != snapshot.paletteMappings.cend(); ++it)
        mappings.insert(it.key(), it.value());
    root.insert(QStringLiteral("paletteMappings"), mappings);
    if (snapshot.sourceBookmark)
        root.insert(QStringLiteral("sourceBookmark"), QString::fromLatin1(snapshot.sourceBookmark->toBase64()));
    if (snapshot.sourceURLPath)
        root.insert(QStringLiteral("sourceURLPath"), *snapshot.sourceURLPath);
    // The text goes in last, escaped straight into the output: a JSON value of a document of
    // many megabytes would cost several copies of it at once.
    root.insert(QStringLiteral("svgText"), QString());
    root.insert(QStringLiteral("timestamp"), formatTimestamp(snapshot.timestamp));
    // QJsonObject keeps its keys sorted, so the indented output is in key order.
    const QByteArray frame = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A top-level key stands at the start of a line; values never hold a raw line break.
    const QByteArray slot = QByteArrayLiteral("\n    \"svgText\": \"\"");
    // The exact indent keeps a palette mapping that is itself named svgText from matching:
    // mappings sort earlier in the output but are indented by eight spaces, not four.
    const qsizetype at = frame.indexOf(slot);
    if (at < 0)
        return frame;
    const QByteArray text = snapshot.svgText.toUtf8();
    const qsizetype valueAt = at + slot.size() - 1; // between the quotes
    QByteArray out;
    // The extra sixteenth leaves room for escapes: 1,600,000 bytes of text reserve 100,000 more.
    // Text needing more still works, at the price of a reallocation.
    out.reserve(frame.size() + text.size() + text.size() / 16);
    out.append(frame.constData(), valueAt);
    appendJsonEscaped(out, text);
    out.append(frame.constData() + valueAt, frame.size() - valueAt);
    return out;
}

std::optional<SessionSnapshot> decodeSnapshot(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    SessionSnapshot snapshot;

    const QJsonValue svgText = root.value(QStringLiteral("svgText"));
    const QJsonValue mappings = root.value(QStringLiteral("paletteMappings"));
    const QJsonValue timestamp = root.value(QStringLiteral("timestamp"));
    // Types are checked before converting, because toString and toObject turn a wrong type into an
    // empty value without any error.
    if (!svgText.isString() || !mappings.isObject() || !timestamp.isString())
        return std::nullopt;
    snapshot.svgText = svgText.toString();
    const QJsonObject mapObject = mappings.toObject();
    for (auto it = mapObject.begin(); it != mapObject.end(); ++it) {
        // One mapping that is not a string rejects the whole snapshot, since dropping it would
        // silently change the colours.
        if (!it.value().isString())
            return std::nullopt;
        snapshot.paletteMappings.insert(it.key(), it.value().toString());
    }
    const std::optional<QDateTime> time = parseTimestamp(timestamp.toString());
    if (!time)
        return std::nullopt;
    snapshot.timestamp = *time;

    const QJsonValue path = root.value(QStringLiteral("sourceURLPath"));
    // An absent key reads as undefined and an explicit null as null; both leave the path unset,
    // while any other type is an error.
    if (path.isString())
        snapshot.sourceURLPath = path.toString();
    else if (!path.isUndefined() && !path.isNull())
        return std::nullopt;

    const QJsonValue bookmark = root.value(QStringLiteral("sourceBookmark"));
    if (bookmark.isString()) {
        // Default decoding would skip invalid characters and return altered bytes. Characters
        // outside Latin-1 become question marks, which are not Base64 either, so they are refused
        // too.
        auto bytes = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return std::nullopt;
        snapshot.sourceBookmark = *bytes;
    } else if (!bookmark.isUndefined() && !bookmark.isNull()) {
        return std::nullopt;
    }
    return snapshot;
}

bool writeFileAtomically(const QString& path, const QString& tempPath, const QByteArray& bytes)
{
    try {
        AtomicWriteOptions options;
        options.temporary = std::filesystem::path(QFile::encodeName(tempPath).toStdString());
        // The filesystem path and string_view arguments select the writer from base rather than
        // calling this function again. It reports failure by throwing filesystem_error, which
        // becomes false here; exceptions of other types, such as bad_alloc, pass through to the
        // caller.
        norv::writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                  options);
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}

std::optional<QString> SessionRecovery::recoveryPath() const
{
    // Checked first because QDir takes an empty path as the current directory.
    if (folder_.isEmpty())
        return std::nullopt;
    QDir().mkpath(folder_); // a failure shows up when the file is used
    return QDir(folder_).filePath(kRecoveryName);
}

void SessionRecovery::save(const SessionSnapshot& snapshot) const
{
    const std::optional<QString> path = recoveryPath();
    if (!path)
        return;
    // The temporary sits beside the recovery file, so both are on one file system, as an atomic
    // rename requires.
    writeFileAtomically(*path, QDir(folder_).filePath(kRecoveryTempName), encodeSnapshot(snapshot));
}

std::optional<SessionSnapshot> SessionRecovery::load() const
{
    const std::optional<QString> path = recoveryPath();
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeSnapshot(file.readAll());
}

// Because the path comes from recoveryPath, clearing also creates the support folder when it is
// missing.
void SessionRecovery::clear() const
{
    if (const std::optional<QString> path = recoveryPath())
        QFile::remove(*path);
}

} // namespace norv
