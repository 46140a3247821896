#pragma once
// The local usage log: one JSON line per completed export, appended to
// "<support folder>/telemetry.jsonl" only while the user allows it ("telemetry.enabled").
// Nothing here uses the network and nothing reports an error: a record that cannot be
// written is dropped and earlier lines stay as they were.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "model/preferences.h"

namespace norv {

class UserDefaults;

namespace TelemetryKeys {
inline const QString& telemetryEnabled = PrefKey::telemetryEnabled;
inline const QString& crashReportsEnabled = PrefKey::crashReportsEnabled;
} // namespace TelemetryKeys

namespace TelemetrySettings {
// True only when the store holds the Boolean true under the key (no default is registered).
bool telemetryEnabled(const UserDefaults& defaults);
bool crashReportsEnabled(const UserDefaults& defaults);
} // namespace TelemetrySettings

// One export record as its log line: compact JSON with sorted keys and a trailing line feed.
QByteArray encodeExportRecord(const QString& format, double scale, int count, const QDateTime& time);

class TelemetryClient {
public:
    // Logs into "<supportFolder>/telemetry.jsonl", creating the folder (a failure is ignored);
    // an empty folder means there is no log and every record is dropped.
    TelemetryClient(const UserDefaults& defaults, const QString& supportFolder,
                    std::function<QDateTime()> now = {});
    // Waits for the queued lines to be written.
    ~TelemetryClient();
    TelemetryClient(const TelemetryClient&) = delete;
    TelemetryClient& operator=(const TelemetryClient&) = delete;

    // The log file's path; nullopt when there is no support folder.
    const std::optional<QString>& logPath() const { return logPath_; }

    // Appends one export record when "telemetry.enabled" is on (read at every call); the
    // encoding happens here, the file work on the client's own serial queue.
    void recordExport(const QString& format, double scale, int count);

    // Blocks until every line queued so far has been written or dropped.
    void waitUntilIdle();

private:
    // Encodes the record here and queues its line.
    void appendRecord(const QVariantMap& record);
    void runQueue();
    void appendLine(const QByteArray& line) const;

    const UserDefaults& defaults_;
    std::function<QDateTime()> now_;
    std::optional<QString> logPath_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QByteArray> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_; // started with the first record
};

} // namespace norv
