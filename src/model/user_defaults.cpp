/*
 * Keeps settings in a JSON file without losing their types, and answers reads from that store
 * first and from in-memory defaults second. QSettings does the file work and calls readTyped and
 * writeTyped, which pass the whole map through decodeTypedSettings and encodeTypedSettings; those
 * handle one entry at a time with decodeValue and encodeValue. openFile tests an existing file
 * with the same decoder before it builds the QSettings, since a rejected file has to be moved away
 * first. The typed getters go through object() and compare the exact type, so text is not
 * converted to a number or Boolean.
 */
#include "model/user_defaults.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QStandardPaths>

#include <cmath>

namespace norv {

namespace {

// Bool is left out on purpose: it has its own tag in encodeValue and does not count as a number in
// number(). The character types are not listed either, so they are stored under the "variant" tag.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The kind of a value survives, not its width: an int 3 becomes {"int": "3"} and decodes as a
// qlonglong, and a float comes back as a double. Type ids are compared because a QVariant converts
// freely, so the text "1" could otherwise pass for a number.
QJsonValue encodeValue(const QVariant& value)
{
    QJsonObject tagged;
    const int id = value.metaType().id();
    if (id == QMetaType::Bool) {
        tagged.insert(QStringLiteral("bool"), value.toBool());
    } else if (isIntegerType(id)) {
        // JSON numbers are doubles; integers beyond 2^53 travel as text to stay exact.
        tagged.insert(QStringLiteral("int"), QString::number(value.toLongLong()));
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        // JSON has no notation for NaN or infinity, so these go out as text that decodeValue
        // matches by exact spelling.
        const double d = value.toDouble();
        if (std::isfinite(d))
            tagged.insert(QStringLiteral("double"), d);
        else
            tagged.insert(QStringLiteral("double"), QString::number(d)); // "nan", "inf", "-inf"
    } else if (id == QMetaType::QString) {
        tagged.insert(QStringLiteral("string"), value.toString());
    } else if (id == QMetaType::QByteArray) {
        tagged.insert(QStringLiteral("bytes"), QString::fromLatin1(value.toByteArray().toBase64()));
    } else if (id == QMetaType::QStringList) {
        tagged.insert(QStringLiteral("stringList"), QJsonArray::fromStringList(value.toStringList()));
    } else {
        // The stream version is pinned because the bytes outlive this run: decodeValue has to read
        // them with the same version, whichever Qt is in use by then.
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        stream << value;
        tagged.insert(QStringLiteral("variant"), QString::fromLatin1(bytes.toBase64()));
    }
    return tagged;
}

// By default base64 decoding skips characters outside the alphabet and would return altered bytes
// for damaged text. The abort option makes that a failure, so the entry is dropped instead.
std::optional<QByteArray> strictBase64(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// Inverse of encodeValue; nullopt makes decodeTypedSettings skip just this entry. Where the tag
// test includes the JSON type, a mismatch such as {"bool": 1} falls through the later tests to the
// final nullopt.
std::optional<QVariant> decodeValue(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject tagged = json.toObject();
    // Two tags, as in {"int": "3", "string": "3"}, would leave the type ambiguous.
    if (tagged.size() != 1)
        return std::nullopt;
    const QString tag = tagged.begin().key();
    const QJsonValue v = tagged.begin().value();
    if (tag == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (tag == QLatin1String("int")) {
        // encodeValue writes text, so "9007199254740993" (2^53 + 1) comes back exactly. Text that
        // is no 64-bit integer, such as "3.5", leaves ok false and drops the entry.
        if (v.isString()) {
            bool ok = false;
            const qlonglong n = v.toString().toLongLong(&ok);
            if (ok)
                return QVariant(n);
        } else if (v.isDouble()) {
            // A bare number, as in {"int": 3}, is accepted too; the cast cuts off a fraction, so
            // 3.7 gives 3.
            return QVariant(static_cast<qlonglong>(v.toDouble()));
        }
        return std::nullopt;
    }
    if (tag == QLatin1String("double")) {
        if (v.isDouble())
            return QVariant(v.toDouble());
        if (v.isString()) {
            const QString s = v.toString();
            if (s == QLatin1String("nan"))
                return QVariant(std::nan(""));
            if (s == QLatin1String("inf"))
                return QVariant(HUGE_VAL);
            if (s == QLatin1String("-inf"))
                return QVariant(-HUGE_VAL);
        }
        return std::nullopt;
    }
    if (tag == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (tag == QLatin1String("bytes")) {
        if (auto bytes = strictBase64(v))
            return QVariant(*bytes);
        return std::nullopt;
    }
    if (tag == QLatin1String("stringList") && v.isArray()) {
        QStringList list;
        for (const QJsonValue& item : v.toArray()) {
            // One wrong item rejects the whole list, so a caller does not get a silently shortened
            // one.
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return QVariant(list);
    }
    if (tag == QLatin1String("variant")) {
        auto bytes = strictBase64(v);
        if (!bytes)
            return std::nullopt;
        QDataStream stream(*bytes);
        stream.setVersion(QDataStream::Qt_6_4);
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// Returning false tells QSettings that the content is malformed. The map is assigned only after a
// successful decode, so a failure leaves it untouched.
bool readTyped(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true; // a new, empty store
    auto decoded = decodeTypedSettings(bytes);
    if (!decoded)
        return false;
    map = std::move(*decoded);
    return true;
}

// A short write counts as a failure, not only an error result of -1.
bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray bytes = encodeTypedSettings(map);
    return device.write(bytes) == bytes.size();
}

} // namespace

// Keys stay flat: "a/b" becomes one member name, not an object nested in another.
QByteArray encodeTypedSettings(const QSettings::SettingsMap& map)
{
    QJsonObject root;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        root.insert(it.key(), encodeValue(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A malformed document fails as a whole, a malformed entry only by itself: {"a": {"bool": true},
// "b": 5} yields a map holding just "a".
std::optional<QSettings::SettingsMap> decodeTypedSettings(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QSettings::SettingsMap map;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto value = decodeValue(it.value()))
            map.insert(it.key(), *value);
    }
    return map;
}

// The static makes registration happen once; each registerFormat call would take another of the
// limited custom format slots in QSettings. Keys differing only in letter case are separate
// settings.
QSettings::Format typedJsonSettingsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readTyped, writeTyped, Qt::CaseSensitive);
    return format;
}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> store) : store_(std::move(store)) {}

UserDefaults::~UserDefaults() = default;

std::unique_ptr<UserDefaults> UserDefaults::openFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSettings would start empty over a file it cannot read and replace it at the next
    // write; keep such a file aside first so the user's settings can still be recovered.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = existing.readAll();
        // Closed before the rename below, because Windows refuses to rename a file that is open.
        existing.close();
        // A blank file counts as a new store, as in readTyped, and stays where it is.
        if (!bytes.trimmed().isEmpty() && !decodeTypedSettings(bytes)) {
            const QString aside = path + QStringLiteral(".unreadable");
            // QFile::rename does not overwrite, so an earlier copy has to go first; only the
            // latest unreadable file is kept.
            QFile::remove(aside);
            if (!QFile::rename(path, aside))
                qWarning("[UserDefaults] cannot keep the unreadable %s aside", qPrintable(path));
        }
    }
    return std::make_unique<UserDefaults>(std::make_unique<QSettings>(path, typedJsonSettingsFormat()));
}

UserDefaults& UserDefaults::standard()
{
    static const std::unique_ptr<UserDefaults> defaults = openFile(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Norv/Norv.json"));
    return *defaults;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        registered_.insert(it.key(), it.value());
}

// Presence in the store decides, not the type. With a registered default of true and the text
// "yes" stored, boolean() gives nullopt, not true.
QVariant UserDefaults::object(const QString& key) const
{
    if (store_->contains(key))
        return store_->value(key);
    return registered_.value(key);
}

bool UserDefaults::storeContains(const QString& key) const
{
    return store_->contains(key);
}

// sync() also takes in changes that other processes made to the file. It costs file access on
// every call, which matters when setting many keys in a loop.
void UserDefaults::set(const QString& key, const QVariant& value)
{
    store_->setValue(key, value);
    store_->sync();
}

// QSettings::remove also deletes the keys below this one: removing "export" takes "export/scale"
// with it.
void UserDefaults::remove(const QString& key)
{
    store_->remove(key);
    store_->sync();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant v = object(key);
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant v = object(key);
    if (v.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

// A stored integer 1 is not read as true; it gives nullopt.
std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    const QVariant v = object(key);
    if (v.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const QVariant v = object(key);
    const int id = v.metaType().id();
    if (id != QMetaType::Double && id != QMetaType::Float && !isIntegerType(id))
        return std::nullopt;
    return v.toDouble();
}

} // namespace norv
