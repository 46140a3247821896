#include "model/telemetry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/session_recovery.h"
#include "model/user_defaults.h"

namespace norv {

namespace {

const QString kLogName = QStringLiteral("telemetry.jsonl");

} // namespace

namespace TelemetrySettings {

bool telemetryEnabled(const UserDefaults& defaults)
{
    return defaults.boolean(TelemetryKeys::telemetryEnabled).value_or(false);
}

bool crashReportsEnabled(const UserDefaults& defaults)
{
    return defaults.boolean(TelemetryKeys::crashReportsEnabled).value_or(false);
}

} // namespace TelemetrySettings

static QByteArray encodeRecordLine(const QVariantMap& record)
{
    // QJsonObject keeps its keys sorted; its numbers are written locale-free.
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

static QVariantMap exportRecord(const QString& format, double scale, int count, const QDateTime& time)
{
    return {
        {QStringLiteral("count"), count},
        {QStringLiteral("event"), QStringLiteral("export")},
        {QStringLiteral("format"), format},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("ts"), formatTimestamp(time)},
    };
}

QByteArray encodeExportRecord(const QString& format, double scale, int count, const QDateTime& time)
{
    return encodeRecordLine(exportRecord(format, scale, count, time));
}

TelemetryClient::TelemetryClient(const UserDefaults& defaults, const QString& supportFolder,
                                 std::function<QDateTime()> now)
    : defaults_(defaults), now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
{
    if (supportFolder.isEmpty())
        return;
    QDir().mkpath(supportFolder); // a failure shows up (silently) when a line is written
    logPath_ = QDir(supportFolder).filePath(kLogName);
}

TelemetryClient::~TelemetryClient()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void TelemetryClient::recordExport(const QString& format, double scale, int count)
{
    if (!TelemetrySettings::telemetryEnabled(defaults_))
        return;
    appendRecord(exportRecord(format, scale, count, now_()));
}

void TelemetryClient::appendRecord(const QVariantMap& record)
{
    if (!logPath_)
        return;
    QByteArray line = encodeRecordLine(record);
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        pending_.push_back(std::move(line));
        if (!worker_.joinable())
            worker_ = std::thread([this] { runQueue(); });
    }
    wake_.notify_one();
}

void TelemetryClient::runQueue()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) // stopping, with everything written
            return;
        QByteArray line = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        lock.unlock();
        appendLine(line);
        lock.lock();
        busy_ = false;
        if (pending_.empty())
            idle_.notify_all();
    }
}

void TelemetryClient::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void TelemetryClient::appendLine(const QByteArray& line) const
{
    const QString& path = *logPath_;
    QFile file(path);
    if (!file.exists()) {
        // The first line makes the whole file at once.
        writeFileAtomically(path, path + QStringLiteral(".tmp"), line);
        return;
    }
    // O_APPEND: every write lands at the end, whatever else moved the file's end meanwhile,
    // so earlier lines are never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const qint64 before = file.size();
    const bool complete = file.write(line) == line.size() && file.flush();
    if (!complete) {
        // A half line would spoil the line after it too: cut the file back to where it was.
        file.resize(before);
    }
    file.close();
}

} // namespace norv
