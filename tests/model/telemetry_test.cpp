// The local usage log: written only while allowed, one compact sorted line per record,
// appended in call order without touching earlier lines, and silent when it cannot write.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "model/preferences.h"
#include "model/telemetry.h"
#include "model/user_defaults.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::qpath;

// Gives an empty array when the file cannot be opened, so counting line feeds in a missing log
// yields 0.
QByteArray readAllBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 678 ms are there to be dropped: records must show 03:04:05Z with no fraction.
const QDateTime kTime(QDate(2030, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc());

// Each client gets a fixed clock, so whole lines can be compared byte for byte. The members are
// declared in the order they need each other: dir, then the paths built from it. The support
// folder is not created here, so a client has to make it before it can log.
class TelemetryTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "config" / "Norv.json"));
    QString support = qpath(dir.path() / "support" / "Norv");
    QString log = support + QStringLiteral("/telemetry.jsonl");

    std::unique_ptr<TelemetryClient> makeClient()
    {
        return std::make_unique<TelemetryClient>(*defaults, support, [] { return kTime; });
    }
    // Stores a real Boolean, the only kind of value that switches the log on.
    void allow(bool allowed) { defaults->set(PrefKey::telemetryEnabled, allowed); }
};

TEST_F(TelemetryTest, ARecordIsOneCompactLineWithSortedKeys)
{
    EXPECT_EQ(encodeExportRecord(QStringLiteral("svg"), 1, 1, kTime),
              QByteArray(R"({"count":1,"event":"export","format":"svg","scale":1,"ts":"2030-01-02T03:04:05Z"})"
                         "\n"));
    // Numbers are written the same under a locale with a decimal comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Without this locale the check below would prove nothing, since a failed setlocale leaves the
    // decimal point in place.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
    // The scale must be written as 0.5 and not 0,5, which would break the JSON, and the quotes
    // inside the format must be escaped.
    const QByteArray line = encodeExportRecord(QStringLiteral("quick \"bundle\""), 0.5, 3, kTime);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(line, QByteArray(R"({"count":3,"event":"export","format":"quick \"bundle\"","scale":0.5,)"
                               R"("ts":"2030-01-02T03:04:05Z"})"
                               "\n"));
}

TEST_F(TelemetryTest, NothingIsWrittenUnlessTheUserAllowedIt)
{
    // Absent, false, and "true" stored as text rather than a Boolean.
    const QList<std::optional<QVariant>> values = {std::nullopt, QVariant(false), QVariant(QStringLiteral("true"))};
    // The rounds share one preferences store, so the absent value has to come first: once a later
    // round has set the key, it stays set.
    for (const auto& value : values) {
        if (value)
            defaults->set(PrefKey::telemetryEnabled, *value);
        auto client = makeClient();
        client->recordExport(QStringLiteral("png"), 2, 1);
        // Any queued work must finish first, otherwise a missing file could just mean that the
        // line had not been written yet.
        client->waitUntilIdle();
        EXPECT_FALSE(QFile::exists(log)) << (value ? value->toString().toStdString() : "absent");
        EXPECT_FALSE(TelemetrySettings::telemetryEnabled(*defaults));
    }
}

TEST_F(TelemetryTest, RecordsAppendInCallOrderAndLeaveEarlierLinesAlone)
{
    allow(true);
    auto client = makeClient();
    ASSERT_EQ(client->logPath(), log);
    client->recordExport(QStringLiteral("svg"), 1, 1);
    client->waitUntilIdle();
    const QByteArray first = readAllBytes(log);
    EXPECT_EQ(first, encodeExportRecord(QStringLiteral("svg"), 1, 1, kTime));
    // No temporary copy is left beside the log once the client is idle.
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".tmp")));

    // All 300 records are queued without waiting in between, so their order in the file has to
    // come from the call order. Quarters are exact in binary, so each scale, up to 74.75, can be
    // compared for equality.
    for (int i = 0; i < 300; ++i)
        client->recordExport(QStringLiteral("f%1").arg(i), i / 4.0, 1);
    client->waitUntilIdle();
    const QByteArray all = readAllBytes(log);
    // The first line must still be there unchanged, ahead of everything added later.
    ASSERT_TRUE(all.startsWith(first));
    const QList<QByteArray> lines = all.mid(first.size()).split('\n');
    ASSERT_EQ(lines.size(), 301); // the last piece is what follows the final line feed
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 300; ++i) {
        const QJsonObject record = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(record.value(QStringLiteral("format")).toString(), QStringLiteral("f%1").arg(i));
        EXPECT_EQ(record.value(QStringLiteral("scale")).toDouble(), i / 4.0);
    }
}

TEST_F(TelemetryTest, ThePreferenceCountsFromTheNextRecordWithoutARestart)
{
    auto client = makeClient();
    const QList<bool> switches = {true, false, true, true, false};
    int expectedLines = 0;
    for (const bool on : switches) {
        // The switch changes between calls with no wait, and it ends up off. The choice therefore
        // has to be made at each recordExport: the three calls made while it was on give three
        // lines, even if some are written after it went off.
        allow(on);
        client->recordExport(QStringLiteral("png"), 1, 1);
        expectedLines += on ? 1 : 0;
    }
    client->waitUntilIdle();
    EXPECT_EQ(readAllBytes(log).count('\n'), expectedLines);
}

TEST_F(TelemetryTest, QueuedLinesAreWrittenBeforeTheClientGoes)
{
    allow(true);
    {
        // There is no waitUntilIdle here on purpose. Leaving the block destroys the client, and
        // its destructor has to write all 50 lines before it returns.
        auto client = makeClient();
        for (int i = 0; i < 50; ++i)
            client->recordExport(QStringLiteral("png"), 1, 1);
    }
    EXPECT_EQ(readAllBytes(log).count('\n'), 50);
}

TEST_F(TelemetryTest, FailuresAreSilentAndKeepWhatWasThere)
{
    // Logging is allowed throughout, so a missing record comes from the blocked location and not
    // from the preference.
    allow(true);
    // No support folder: no log at all.
    TelemetryClient nowhere(*defaults, QString(), [] { return kTime; });
    EXPECT_FALSE(nowhere.logPath());
    nowhere.recordExport(QStringLiteral("png"), 1, 1);
    nowhere.waitUntilIdle();

    // The log's name taken by a folder: nothing can be opened or created there.
    ASSERT_TRUE(QDir().mkpath(log));
    {
        auto client = makeClient();
        client->recordExport(QStringLiteral("png"), 1, 1);
        client->waitUntilIdle();
    }
    // The folder in the log's place must be neither replaced nor filled with stray files.
    EXPECT_TRUE(QFileInfo(log).isDir());
    EXPECT_TRUE(QDir(log).isEmpty());
    ASSERT_TRUE(QDir(log).removeRecursively());

    // A support folder that is a file: the client still comes up and drops its records.
    const QString file = qpath(dir.path() / "plain-file");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    TelemetryClient blocked(*defaults, file, [] { return kTime; });
    blocked.recordExport(QStringLiteral("png"), 1, 1);
    blocked.waitUntilIdle();
    // The size is still 0, so the client did not write its records into the file that stands where
    // the folder should be.
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

} // namespace
} // namespace norv
