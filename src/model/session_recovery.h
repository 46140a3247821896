#pragma once
// The recovery record of unsaved work and the one file that holds it,
// "<support folder>/session-recovery.json".
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace norv {

struct SessionSnapshot {
    std::optional<QString> sourceURLPath;
    std::optional<QByteArray> sourceBookmark;
    QString svgText; // the document text without colour mappings
    QMap<QString, QString> paletteMappings; // source colour → target colour
    QDateTime timestamp; // UTC, whole seconds

    bool operator==(const SessionSnapshot&) const = default;
};

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; milliseconds are dropped.
QString formatTimestamp(const QDateTime& time);
// Exactly that form (no fractional seconds, no offset other than "Z"); nullopt otherwise.
std::optional<QDateTime> parseTimestamp(QStringView text);

// Pretty-printed JSON with sorted keys; absent source path and bookmark are left out.
QByteArray encodeSnapshot(const SessionSnapshot& snapshot);
// nullopt unless "svgText", "paletteMappings" and "timestamp" are present and well-typed;
// optional keys may be missing or null; other keys are ignored.
std::optional<SessionSnapshot> decodeSnapshot(const QByteArray& json);

// The atomic file writer of src/base for Qt paths and bytes, through a fixed temporary file:
// `path` holds either its previous content or all of `bytes`, whenever the process dies.
// Returns false (leaving `path` untouched) when the file cannot be written.
bool writeFileAtomically(const QString& path, const QString& tempPath, const QByteArray& bytes);

// The recovery file in one support folder. Nothing here reports an error: failures leave
// the previous file as it was.
class SessionRecovery {
public:
    // The folder holding "session-recovery.json"; an empty path means there is none.
    explicit SessionRecovery(QString supportFolder) : folder_(std::move(supportFolder)) {}

    // The recovery file's path, creating the folder; nullopt without a usable folder.
    std::optional<QString> recoveryPath() const;
    // Replaces the recovery file with the snapshot through "session-recovery.json.tmp".
    void save(const SessionSnapshot& snapshot) const;
    // The stored snapshot; nullopt when there is none or it cannot be read or decoded.
    std::optional<SessionSnapshot> load() const;
    // Deletes the recovery file; a missing file is fine.
    void clear() const;

private:
    QString folder_;
};

} // namespace norv
