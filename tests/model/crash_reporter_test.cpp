// Crash records: the record and its file name, the hand-made signal-handler output against
// the JSON writer's, and real crashes of a helper process (uncaught exceptions, a null write,
// a stack overflow, abort) with the preference on, off and turned on too late.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "model/crash_reporter.h"
#include "model/preferences.h"
#include "model/session_recovery.h"
#include "model/user_defaults.h"
#include "model_fakes.h"

// POSIX asks the program to declare this itself. runCrashWriter hands it to posix_spawn so that
// the helper runs with the test's own environment.
extern char** environ;

namespace norv {
namespace {

using test::qpath;

// Times are built in UTC with zero milliseconds, so the expected names and stamps do not depend on
// the zone of the machine.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A missing or unreadable file gives an empty array, the same as an empty file. A test that
// compares two reads must first check that one of them has content.
QByteArray readAllBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CrashRecordTest, FileNameIsTheUTCTimeWithoutColons)
{
    EXPECT_EQ(crashFileName(utc(2024, 5, 1, 9, 30, 7)), QStringLiteral("2024-05-01T09-30-07Z.json"));
    // Another zone and milliseconds: still the UTC second.
    const QDateTime berlin(QDate(2024, 1, 1), QTime(0, 0, 0, 999), QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC in January, so local midnight on 1 January is 23:00 on 31
    // December of the year before. The 999 ms are cut off; rounding would give 23-00-01.
    EXPECT_EQ(crashFileName(berlin), QStringLiteral("2023-12-31T23-00-00Z.json"));
}

TEST(CrashRecordTest, EncodesPrettySortedJSONAndKeepsOnlyAllTextUserInfo)
{
    CrashRecord record;
    record.name = QStringLiteral("std::runtime_error");
    record.callStack = {QStringLiteral("frame 0"), QStringLiteral("frame 1")};
    record.time = utc(2030, 1, 2, 3, 4, 5);
    record.userInfo = {{QStringLiteral("file"), QStringLiteral("a.svg")}};
    // The comparison is byte for byte: sorted keys, four-space indents and a closing newline. The
    // reason was never set and must still appear, as an empty string.
    EXPECT_EQ(encodeCrashRecord(record), QByteArray("{\n"
                                                    "    \"callStack\": [\n"
                                                    "        \"frame 0\",\n"
                                                    "        \"frame 1\"\n"
                                                    "    ],\n"
                                                    "    \"name\": \"std::runtime_error\",\n"
                                                    "    \"reason\": \"\",\n"
                                                    "    \"ts\": \"2030-01-02T03:04:05Z\",\n"
                                                    "    \"userInfo\": {\n"
                                                    "        \"file\": \"a.svg\"\n"
                                                    "    }\n"
                                                    "}\n"));

    // One value that is not text empties the whole map.
    const QList<QVariant> notText = {QVariant(3), QVariant(true), QVariant(QStringList{"a"}), QVariant()};
    // Each value that is not text sits beside a valid "file" entry, so an empty result shows that
    // the good entry is dropped as well.
    for (const QVariant& value : notText) {
        record.userInfo = {{QStringLiteral("file"), QStringLiteral("a.svg")}, {QStringLiteral("line"), value}};
        const QJsonObject decoded = QJsonDocument::fromJson(encodeCrashRecord(record)).object();
        // toObject() also gives an empty object when the key is missing, so the check for
        // emptiness alone would accept a record without userInfo.
        EXPECT_TRUE(decoded.value(QStringLiteral("userInfo")).isObject()) << value.typeName();
        EXPECT_TRUE(decoded.value(QStringLiteral("userInfo")).toObject().isEmpty()) << value.typeName();
    }
}

TEST(CrashRecordTest, SignalSafeTimestampMatchesTheRecordsFormat)
{
    std::vector<std::int64_t> seconds = {
        0,            // the epoch
        -1,           // the second before it
        951782400,    // 2000-02-29, a leap day of a century leap year
        4107542399LL, // 2100-02-28T23:59:59, 2100 is no leap year
        4107542400LL, // 2100-03-01
        1709251199,   // 2024-02-29T23:59:59
        253402300799LL, // 9999-12-31T23:59:59
        -2208988800LL,  // 1900-01-01
    };
    // And a spread of ordinary times across four centuries.
    for (std::int64_t s = -2208988800LL; s < 10000000000LL; s += 7919LL * 3607LL)
        seconds.push_back(s);
    // The spread steps by 7919 * 3607 = 28,563,833 seconds, about 330.6 days, so neighbouring
    // samples differ in both date and time of day. Qt's calendar supplies the expected text for
    // each one.
    for (const std::int64_t s : seconds) {
        // Twenty characters, as in 2024-02-29T23:59:59Z, plus the terminator.
        char text[21];
        // The filler makes sure that the terminator found at index 20 was written by the function
        // and was not a zero already on the stack.
        std::memset(text, 'x', sizeof text);
        crash_detail::formatUtcTimestamp(s, text);
        EXPECT_EQ(QString::fromLatin1(text), formatTimestamp(QDateTime::fromSecsSinceEpoch(s, QTimeZone::utc())))
            << s;
        EXPECT_EQ(text[20], '\0');
    }
}

TEST(CrashRecordTest, SignalRecordIsByteForByteWhatTheJSONWriterGives)
{
    // The smallest, an ordinary and the largest address, then null. Null does not end the list:
    // with a count of 4 it must be written as 0x0.
    void* frames[] = {reinterpret_cast<void*>(0x1), reinterpret_cast<void*>(0x7ffde2a4c0f0),
                      reinterpret_cast<void*>(UINTPTR_MAX), nullptr};
    struct Case {
        const char* name;
        const char* reason;
        int frameCount;
    };
    // Between them the cases cover a full stack, an empty reason with an empty stack, and
    // characters that JSON must escape. The space after \x01 is needed, because a hex escape takes
    // every hex digit that follows and "\x01bell" would swallow the b and e.
    const Case cases[] = {
        {"SIGSEGV", "Segmentation fault", 4},
        {"SIGABRT", "", 0},
        {"odd \"name\"\\", "tab\tnew\nline\x01 bell\x07", 2},
    };
    for (const Case& c : cases) {
        CrashRecord record;
        record.name = QString::fromUtf8(c.name);
        record.reason = QString::fromUtf8(c.reason);
        for (int i = 0; i < c.frameCount; ++i)
            record.callStack << QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(frames[i]), 16);
        // Must be the same second as the ready-made text passed to formatSignalRecord below, which
        // takes its time as a string.
        record.time = utc(2031, 12, 31, 23, 59, 58);
        const QByteArray expected = encodeCrashRecord(record);

        char buffer[4096];
        const std::size_t length = crash_detail::formatSignalRecord(buffer, sizeof buffer, c.name, c.reason, frames,
                                                                    c.frameCount, "2031-12-31T23:59:58Z");
        // The returned length is the exact size of the JSON, with no terminator counted. It also
        // bounds the loop below, which tries each capacity from 0 to length - 1.
        EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(length)), expected) << c.name;

        // Every buffer too small by even one byte gives nothing rather than a cut record.
        for (std::size_t capacity = 0; capacity < length; ++capacity)
            EXPECT_EQ(crash_detail::formatSignalRecord(buffer, capacity, c.name, c.reason, frames, c.frameCount,
                                                       "2031-12-31T23:59:58Z"),
                      0u)
                << capacity;
    }
}

TEST(CrashRecordTest, WritingMakesTheFolderAndASecondRecordOfTheSameSecondReplacesTheFirst)
{
    test::TempDir dir;
    const QString support = qpath(dir.path() / "not" / "yet" / "Norv");
    CrashRecord first;
    first.name = QStringLiteral("first");
    first.time = utc(2030, 1, 2, 3, 4, 5);
    writeCrashRecord(support, first);
    CrashRecord second = first;
    second.name = QStringLiteral("second");
    // The same second plus 700 ms. File names carry whole seconds, so both records map to one
    // name.
    second.time = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5, 700), QTimeZone::utc());
    writeCrashRecord(support, second);

    const QDir crashes(support + QStringLiteral("/crashes"));
    // Hidden files are listed too, so a leftover temporary file with a dot name would also fail
    // this.
    EXPECT_EQ(crashes.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2030-01-02T03-04-05Z.json")});
    EXPECT_EQ(readAllBytes(crashes.filePath(QStringLiteral("2030-01-02T03-04-05Z.json"))), encodeCrashRecord(second));
}

TEST(CrashRecordTest, AnUnwritableFolderIsSilentAndKeepsEarlierRecords)
{
    test::TempDir dir;
    const QString support = qpath(dir.path() / "Norv");
    CrashRecord record;
    record.name = QStringLiteral("kept");
    record.time = utc(2030, 1, 2, 3, 4, 5);
    writeCrashRecord(support, record);
    const QString path = support + QStringLiteral("/crashes/2030-01-02T03-04-05Z.json");
    const QByteArray before = readAllBytes(path);
    // Without this, a first write that failed would leave both reads empty and the comparison at
    // the end would still pass.
    ASSERT_FALSE(before.isEmpty());

    // The record's own name taken by a folder: the rename cannot replace it.
    record.time = utc(2030, 1, 2, 3, 4, 6);
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/crashes/2030-01-02T03-04-06Z.json")));
    writeCrashRecord(support, record);
    // A support folder that is a file: nothing can be made inside it.
    const QString file = qpath(dir.path() / "plain-file");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    QFile(file).open(QIODevice::WriteOnly);
    writeCrashRecord(file, record);
    writeCrashRecord(QString(), record);

    EXPECT_EQ(readAllBytes(path), before);
    // The folder that took the second record's name is not listed under QDir::Files, so only the
    // first record may show up, with no partial file beside it.
    EXPECT_EQ(QDir(support + QStringLiteral("/crashes")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("2030-01-02T03-04-05Z.json")});
}

// ---- Real crashes in a helper process ---------------------------------------------------------

struct Ending {
    int signal = 0; // the signal that ended the process, or 0
    // Stays -1 when a signal ended the process or it never started; a real exit status lies
    // between 0 and 255.
    int exitCode = -1;
};

// Runs the helper with the support folder, the preferences file and the mode, in that order, and
// blocks until it has ended.
Ending runCrashWriter(const QString& support, const QString& prefs, const char* mode)
{
    // Named locals, because argv points into these arrays and they must live until the spawn has
    // copied them.
    const QByteArray a1 = QFile::encodeName(support);
    const QByteArray a2 = QFile::encodeName(prefs);
    char* argv[] = {const_cast<char*>(NORV_CRASH_WRITER), const_cast<char*>(a1.constData()),
                    const_cast<char*>(a2.constData()), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    // A failed start returns the default Ending, with signal 0 and exit code -1, which the
    // callers' checks reject.
    if (::posix_spawn(&pid, NORV_CRASH_WRITER, nullptr, nullptr, argv, environ) != 0)
        return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ending ending;
    if (WIFSIGNALED(status))
        ending.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        ending.exitCode = WEXITSTATUS(status);
    return ending;
}

class CrashHandlerProcessTest : public ::testing::Test {
protected:
    // Must stay the first member, since the two paths below are initialised from it. Both only
    // name places; nothing exists there when a test begins.
    test::TempDir dir;
    QString support = qpath(dir.path() / "support" / "Norv");
    QString prefs = qpath(dir.path() / "config" / "Norv.json");

    // Call it before runCrashWriter, as the helper's start is when the preference counts.
    void allowCrashReports(bool allowed)
    {
        UserDefaults::openFile(prefs)->set(PrefKey::crashReportsEnabled, allowed);
    }
    // A crashes folder that does not exist gives an empty list, the same as one without records.
    QStringList records() const
    {
        return QDir(support + QStringLiteral("/crashes")).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(CrashHandlerProcessTest, EachKindOfCrashLeavesOneRecordAndTheProcessStillDies)
{
    struct Case {
        const char* mode;
        int signal;
        const char* name;
        const char* reason;
    };
    // An uncaught exception ends in SIGABRT like a plain abort, but its record must carry the
    // exception's type and text instead of the signal's. A thrown int has no text, so its reason
    // is empty.
    const Case cases[] = {
        {"runtime-error", SIGABRT, "std::runtime_error", "disk \"full\""},
        {"int", SIGABRT, "int", ""},
        {"segv", SIGSEGV, "SIGSEGV", "Segmentation fault"},
        {"overflow", SIGSEGV, "SIGSEGV", "Segmentation fault"},
        {"abort", SIGABRT, "SIGABRT", "Aborted"},
    };
    allowCrashReports(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Clears the previous case's record so that the count below covers this run alone. The
        // preferences lie outside this folder and stay switched on.
        QDir(support).removeRecursively();
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const Ending ending = runCrashWriter(support, prefs, c.mode);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        EXPECT_EQ(ending.signal, c.signal);

        const QStringList files = records();
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        const QJsonObject record =
            QJsonDocument::fromJson(readAllBytes(support + QStringLiteral("/crashes/") + files[0])).object();
        EXPECT_EQ(record.keys(), (QStringList{"callStack", "name", "reason", "ts", "userInfo"}));
        EXPECT_EQ(record.value(QStringLiteral("name")).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(record.value(QStringLiteral("reason")).toString(), QString::fromUtf8(c.reason));
        EXPECT_TRUE(record.value(QStringLiteral("userInfo")).toObject().isEmpty());
        // The frames differ between builds and machines, so only their presence is checked, even
        // after the stack has overflowed.
        EXPECT_FALSE(record.value(QStringLiteral("callStack")).toArray().isEmpty());
        const QString ts = record.value(QStringLiteral("ts")).toString();
        const std::optional<QDateTime> time = parseTimestamp(ts);
        ASSERT_TRUE(time) << ts.toStdString();
        // The stamp has whole seconds only, so the lower bound is cut to a whole second too: a
        // start at 10.900 gives 9.900, then 9.000, and a stamp of 10 passes.
        EXPECT_GE(*time, before.addMSecs(-before.time().msec()));
        EXPECT_LE(*time, after);
        // Name and stamp must come from one reading of the clock, or a crash at the turn of a
        // second could make them differ.
        EXPECT_EQ(files[0], crashFileName(*time));
    }
}

TEST_F(CrashHandlerProcessTest, NothingIsRecordedUnlessAllowedAtStart)
{
    struct Case {
        std::optional<bool> preference;
        const char* mode;
        int signal;
    };
    // The first case has no stored preference at all, which must count as off. The last has
    // reporting on but ends normally, so it must leave no record either.
    const Case cases[] = {
        {std::nullopt, "runtime-error", SIGABRT},
        {false, "segv", SIGSEGV},
        {false, "enable-late", SIGABRT}, // turned on after start: the next start counts
        {true, "exit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Removes the preferences along with any records, so no case inherits the setting of the
        // one before.
        QDir(dir.path().c_str()).removeRecursively();
        if (c.preference)
            allowCrashReports(*c.preference);
        const Ending ending = runCrashWriter(support, prefs, c.mode);
        EXPECT_EQ(ending.signal, c.signal);
        if (c.signal == 0) {
            // A helper that never started also reports signal 0; its exit code of -1 is what gives
            // it away.
            EXPECT_EQ(ending.exitCode, 0);
        }
        EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
    }
}

} // namespace
} // namespace norv
