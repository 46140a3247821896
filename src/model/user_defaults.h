#pragma once
// The per-user preferences store: QSettings over a JSON file that keeps every value's type
// (a Boolean stays a Boolean, bytes stay bytes, a number stored as text stays text), plus a
// registration domain of defaults that are read but never written.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace norv {

// The registered QSettings format: a JSON object keyed by setting name, each value an object
// with one type tag ({"bool": true}, {"int": 3}, {"double": 4.5}, {"string": "dark"},
// {"bytes": "<base64>"}, {"stringList": [...]}, or {"variant": "<base64 QDataStream>"}).
QSettings::Format typedJsonSettingsFormat();

// Pure halves of that format, for tests and tools.
QByteArray encodeTypedSettings(const QSettings::SettingsMap& map);
// nullopt when the text is not such a document; entries with an unknown tag are dropped.
std::optional<QSettings::SettingsMap> decodeTypedSettings(const QByteArray& json);

class UserDefaults {
public:
    // Takes over a store; the registration domain starts empty.
    explicit UserDefaults(std::unique_ptr<QSettings> store);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // A store kept in the file at `path` in the typed JSON format. A file there that cannot
    // be read is renamed to "<path>.unreadable" and the store starts empty.
    static std::unique_ptr<UserDefaults> openFile(const QString& path);
    // The application's own store, "<config folder>/Norv/Norv.json", opened on first use.
    static UserDefaults& standard();

    // Adds defaults to the registration domain (a later registration of a key replaces it).
    void registerDefaults(const QVariantMap& defaults);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;
    // True when the store itself holds the key (registered defaults do not count).
    bool storeContains(const QString& key) const;
    // Stores a value (written to disk at once).
    void set(const QString& key, const QVariant& value);
    // Removes the stored value; a registered default shows through again.
    void remove(const QString& key);

    // Typed reads: the value only when it has that type, else nullopt.
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // Integer or floating-point numbers (not text) as a 64-bit float.
    std::optional<double> number(const QString& key) const;

    QSettings& store() { return *store_; }

private:
    std::unique_ptr<QSettings> store_;
    QVariantMap registered_;
};

} // namespace norv
