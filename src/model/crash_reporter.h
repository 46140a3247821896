#pragma once
// Crash records: when the user allowed them ("telemetry.crashReportsEnabled", read once at
// start), an uncaught C++ exception or a fatal signal leaves one JSON file in
// "<support folder>/crashes", named after the crash time ("2024-05-01T09-30-00Z.json").
//
// An uncaught exception ends in std::terminate, whose handler runs as ordinary code and
// writes the record with the usual JSON writer. A fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) may arrive with the heap or a lock half-changed, so its handler only does
// async-signal-safe work: everything it needs (the folder path, an output buffer, an
// alternate stack, the unwinder) is prepared at install time, and it formats the record by
// hand into that buffer and writes it with open/write/fsync/rename. Its call stack holds raw
// return addresses, since symbolising is not safe there.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

namespace norv {

class UserDefaults;

struct CrashRecord {
    QString name;          // the exception's type or the signal's name
    QString reason;        // what() or the signal's description; may be empty
    QStringList callStack; // innermost first
    QVariantMap userInfo;  // kept in the record only when every value is a string
    QDateTime time;
};

// The record's file name: the ISO 8601 UTC time with ":" replaced by "-", then ".json".
QString crashFileName(const QDateTime& time);
// Pretty-printed JSON with sorted keys "callStack", "name", "reason", "ts", "userInfo".
QByteArray encodeCrashRecord(const CrashRecord& record);
// Writes the record atomically into "<supportFolder>/crashes" (made when missing); a record
// of the same second replaces the earlier one. Silent on every failure.
void writeCrashRecord(const QString& supportFolder, const CrashRecord& record);

namespace CrashHandler {
// Installs the terminate and fatal-signal handlers when "telemetry.crashReportsEnabled" is
// true, recording into "<supportFolder>/crashes"; does nothing otherwise or without a
// folder. Handlers are never removed; a second install does nothing. True when installed now.
bool install(const UserDefaults& defaults, const QString& supportFolder);
} // namespace CrashHandler

// The async-signal-safe formatting the signal handler uses, exposed for tests.
namespace crash_detail {
// "yyyy-MM-ddTHH:mm:ssZ" for whole seconds since the Unix epoch, NUL-terminated (21 bytes).
void formatUtcTimestamp(std::int64_t secondsSinceEpoch, char out[21]);
// The record encodeCrashRecord would give for a signal (frames as "0x" hex addresses, no
// user info), written into `buffer`; the length, or 0 when it does not fit.
std::size_t formatSignalRecord(char* buffer, std::size_t capacity, const char* name, const char* reason,
                               void* const* frames, int frameCount, const char* timestamp);
} // namespace crash_detail

} // namespace norv
