/*
 * Checks session recovery from the smallest piece upwards: the timestamp text, the JSON form of a
 * snapshot, the single recovery file on disk, and the model's delayed autosave that fills it. The
 * coding tests encode a snapshot, look at the raw bytes and decode it again, so both the layout
 * and the round trip are fixed. The file tests work in a temporary folder and include a separate
 * writer process that is killed during its save. The autosave tests move a scheduler forward by
 * hand, then read the file back through a fresh SessionRecovery or as raw bytes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>

#include "model/session_recovery.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::TestModel;

using test::qpath;

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that only
// looks for missing text must first check that something was read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(TimestampTest, FormatIsUtcWholeSeconds)
{
    EXPECT_EQ(formatTimestamp(utc(2024, 5, 1, 9, 30, 0)), QStringLiteral("2024-05-01T09:30:00Z"));
    // The fraction is cut off, not rounded: 999 ms past 09:30:00 stays 09:30:00 and does not
    // become 09:30:01.
    EXPECT_EQ(formatTimestamp(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 999), Qt::UTC)),
              QStringLiteral("2024-05-01T09:30:00Z"));
    // A local time with an offset is written in UTC.
    EXPECT_EQ(formatTimestamp(QDateTime(QDate(2024, 1, 1), QTime(1, 0), QTimeZone(3600 * 2))),
              QStringLiteral("2023-12-31T23:00:00Z"));
}

TEST(TimestampTest, ParseAcceptsOnlyTheExactForm)
{
    EXPECT_EQ(parseTimestamp(u"2024-05-01T09:30:00Z"), utc(2024, 5, 1, 9, 30, 0));
    EXPECT_EQ(parseTimestamp(u"2024-02-29T23:59:59Z"), utc(2024, 2, 29, 23, 59, 59));
    // Some of these name a real instant, such as the one ending in +00:00, and are still refused
    // because only the form that formatTimestamp writes counts. Others have the right shape but an
    // impossible value: 29 February 2023, month 13, hour 24 or minute 60.
    for (const char* bad : {"2024-05-01T09:30:00.123Z", "2024-05-01T09:30:00.5Z", "2024-05-01T09:30:00+00:00",
                            "2024-05-01T09:30:00", "2024-05-01 09:30:00Z", "2024-5-01T09:30:00Z",
                            "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-05-01T24:00:00Z",
                            "2024-05-01T09:60:00Z", "2024-05-01t09:30:00z", "", "2024-05-01T09:30:0xZ"})
        EXPECT_FALSE(parseTimestamp(QString::fromLatin1(bad))) << bad;
}

// The sample leaves sourceBookmark unset; a test that needs one adds it. Its text holds quotes, a
// line feed and a non-ASCII letter, so every round trip also covers escaping and UTF-8.
SessionSnapshot sampleSnapshot()
{
    SessionSnapshot s;
    s.sourceURLPath = QStringLiteral("/home/u/icons/logo.svg");
    s.svgText = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><path fill=\"#ff0000\"/>\n\u00e9</svg>");
    // One target is in upper case, so a coder that changed the case of colours would fail the
    // round trip.
    s.paletteMappings = {{QStringLiteral("#ff0000"), QStringLiteral("#00ff00")},
                         {QStringLiteral("#000000"), QStringLiteral("#ABCDEF")}};
    // Whole seconds matter here: the written form has no fraction, so a time with milliseconds
    // could not come back equal.
    s.timestamp = utc(2024, 5, 1, 9, 30, 0);
    return s;
}

TEST(SnapshotCodingTest, PrettyPrintedWithSortedKeys)
{
    SessionSnapshot s = sampleSnapshot();
    // The length is passed explicitly, so the array holds exactly these four bytes. The first
    // three encode to AQID and the last to /g==, which shows the padding as well as the slash that
    // the URL-safe alphabet would replace.
    s.sourceBookmark = QByteArray("\x01\x02\x03\xfe", 4);
    const QByteArray json = encodeSnapshot(s);
    EXPECT_TRUE(json.contains('\n'));
    const qsizetype mappings = json.indexOf("\"paletteMappings\"");
    const qsizetype bookmark = json.indexOf("\"sourceBookmark\"");
    const qsizetype path = json.indexOf("\"sourceURLPath\"");
    const qsizetype text = json.indexOf("\"svgText\"");
    const qsizetype time = json.indexOf("\"timestamp\"");
    // indexOf gives -1 for a missing key. The lower bound catches a missing first key and the
    // strict ordering catches any later one, so this line checks presence as well as order.
    EXPECT_TRUE(0 <= mappings && mappings < bookmark && bookmark < path && path < text && text < time) << json.constData();
    EXPECT_TRUE(json.contains("\"AQID/g==\"")) << "standard Base64 with padding";
    EXPECT_TRUE(json.contains("\"2024-05-01T09:30:00Z\""));
    EXPECT_EQ(decodeSnapshot(json), s);
}

// Compares encodeSnapshot byte for byte with Qt's own indented writer, for three texts each with
// and without a source path. An encoder that builds part of the output itself must still follow
// Qt's escaping, indentation and final line feed.
TEST(SnapshotCodingTest, TheTextIsWrittenAsTheJSONWriterWritesIt)
{
    // Everything a text escapes, a path that looks like the text's key, and no source at all.
    const QString texts[] = {
        QString(),
        QStringLiteral("<svg>\"quoted\" back\\slash /solidus\n\r\t\b\f</svg>"),
        QStringLiteral("controls ") + QChar(1) + QChar(0x1f) + QChar(0x7f) + QStringLiteral(" and \u00e9\u263a\U0001F600"),
    };
    for (const QString& text : texts) {
        for (bool withSource : {true, false}) {
            SessionSnapshot s = sampleSnapshot();
            s.svgText = text;
            // Once escaped, this path must not be mistaken for the real svgText key. It sorts
            // before that key, so a search through the finished JSON meets the decoy first.
            if (withSource)
                s.sourceURLPath = QStringLiteral("/tmp/\n    \"svgText\": \"\".svg");
            else
                s.sourceURLPath.reset();
            // QJsonObject keeps its keys sorted, so the order of the insert calls below has no
            // effect on the expected bytes.
            QJsonObject root;
            QJsonObject mappings;
            for (auto it = s.paletteMappings.cbegin(); it != s.paletteMappings.cend(); ++it)
                mappings.insert(it.key(), it.value());
            root.insert(QStringLiteral("paletteMappings"), mappings);
            // An absent path adds no key at all, rather than a null value.
            if (s.sourceURLPath)
                root.insert(QStringLiteral("sourceURLPath"), *s.sourceURLPath);
            root.insert(QStringLiteral("svgText"), s.svgText);
            root.insert(QStringLiteral("timestamp"), formatTimestamp(s.timestamp));
            const QByteArray json = encodeSnapshot(s);
            EXPECT_EQ(json, QJsonDocument(root).toJson(QJsonDocument::Indented)) << json.constData();
            EXPECT_EQ(decodeSnapshot(json), s);
        }
    }
}

TEST(SnapshotCodingTest, AbsentSourceLeavesBothKeysOut)
{
    SessionSnapshot s = sampleSnapshot();
    s.sourceURLPath.reset();
    const QByteArray json = encodeSnapshot(s);
    EXPECT_FALSE(json.contains("sourceURLPath"));
    EXPECT_FALSE(json.contains("sourceBookmark"));
    EXPECT_EQ(decodeSnapshot(json), s);
}

TEST(SnapshotCodingTest, NumbersAndTextSurviveACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the current locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not available";
    const SessionSnapshot s = sampleSnapshot();
    const QByteArray json = encodeSnapshot(s);
    const auto back = decodeSnapshot(json);
    // The locale belongs to the whole process, so it is put back before the checks and before any
    // other test runs.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(back, s);
    EXPECT_TRUE(json.contains("2024-05-01T09:30:00Z"));
}

TEST(SnapshotCodingTest, DecodingRules)
{
    // Each row pairs a JSON text with whether it must decode. The three required keys must be
    // present with the right type, the two source keys may be missing or null but not malformed,
    // and unknown keys are ignored. The second row is read again by index below, so new rows
    // belong after it.
    struct Case {
        const char* what;
        const char* json;
        bool ok;
    } cases[] = {
        {"minimal", R"({"svgText":"<svg/>","paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z"})", true},
        {"earlier writer", "{\n  \"paletteMappings\" : {\n    \"#ff0000\" : \"#00ff00\"\n  },\n  \"sourceBookmark\" : \"Ym0=\",\n"
                           "  \"sourceURLPath\" : \"\\/Users\\/a\\/logo.svg\",\n  \"svgText\" : \"<svg\\/>\",\n"
                           "  \"timestamp\" : \"2024-05-01T09:30:00Z\"\n}", true},
        {"null optionals", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z","sourceURLPath":null,"sourceBookmark":null})", true},
        {"unknown key", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z","zoom":2})", true},
        {"fractional seconds", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T09:30:00.250Z"})", false},
        {"offset", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T11:30:00+02:00"})", false},
        {"number time", R"({"svgText":"","paletteMappings":{},"timestamp":736248600})", false},
        {"no svgText", R"({"paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z"})", false},
        {"no mappings", R"({"svgText":"","timestamp":"2024-05-01T09:30:00Z"})", false},
        {"no timestamp", R"({"svgText":"","paletteMappings":{}})", false},
        {"mapping not text", R"({"svgText":"","paletteMappings":{"#fff":1},"timestamp":"2024-05-01T09:30:00Z"})", false},
        {"path not text", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z","sourceURLPath":3})", false},
        {"bad bookmark", R"({"svgText":"","paletteMappings":{},"timestamp":"2024-05-01T09:30:00Z","sourceBookmark":"%%"})", false},
        {"truncated", R"({"svgText":"<svg/>","paletteMappings":{},"timest)", false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeSnapshot(c.json).has_value(), c.ok) << c.what;

    // A row that merely decodes could still hold wrong values, so this one is checked field by
    // field. Its \/ escapes must come back as plain slashes, and the Base64 text Ym0= as the two
    // bytes "bm".
    const auto earlier = decodeSnapshot(cases[1].json);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->sourceURLPath, QStringLiteral("/Users/a/logo.svg"));
    EXPECT_EQ(earlier->sourceBookmark, QByteArray("bm"));
    EXPECT_EQ(earlier->paletteMappings.value("#ff0000"), QStringLiteral("#00ff00"));
    EXPECT_EQ(earlier->svgText, QStringLiteral("<svg/>"));
}

// The members depend on their order: folder is built from dir, and recovery from folder. The
// nested folder is not created here, so the code under test has to make it.
class RecoveryFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString folder = qpath(dir.path() / "support" / "Norv");
    SessionRecovery recovery{folder};
    QString file() const { return folder + "/session-recovery.json"; }
    // Must match the name that save uses for its temporary file, because tests block this path,
    // poll it and check that it is gone.
    QString temp() const { return folder + "/session-recovery.json.tmp"; }
};

TEST_F(RecoveryFileTest, SaveLoadClear)
{
    EXPECT_FALSE(recovery.load()) << "no file yet";
    EXPECT_EQ(recovery.recoveryPath(), file());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "computing the location creates the folder";

    const SessionSnapshot first = sampleSnapshot();
    recovery.save(first);
    EXPECT_EQ(recovery.load(), first);
    EXPECT_FALSE(QFile::exists(temp())) << "the temporary file is renamed away";

    // The second snapshot is shorter than the first, so any bytes left over from the first would
    // show up when it is loaded.
    SessionSnapshot second = first;
    second.svgText = QStringLiteral("<svg/>");
    second.paletteMappings.clear();
    recovery.save(second);
    EXPECT_EQ(recovery.load(), second) << "one file, always the latest snapshot";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"session-recovery.json"});

    recovery.clear();
    EXPECT_FALSE(QFile::exists(file()));
    recovery.clear(); // a missing file is fine
    EXPECT_FALSE(recovery.load());
}

TEST_F(RecoveryFileTest, UnreadableFileLoadsNothingAndStays)
{
    // QFile does not create parent folders, and no recovery call has run yet that would have made
    // this one.
    QDir().mkpath(folder);
    QFile corrupt(file());
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("{\"svgText\": \"<svg");
    corrupt.close();
    // Text that does not decode is reported as no snapshot, and load must not delete the file as a
    // side effect.
    EXPECT_FALSE(recovery.load());
    EXPECT_TRUE(QFile::exists(file()));
}

TEST_F(RecoveryFileTest, NoFolderMeansNothingHappens)
{
    // A null folder means there is no location at all: the path is empty, load finds nothing, and
    // save and clear return without effect.
    SessionRecovery none{QString()};
    EXPECT_FALSE(none.recoveryPath());
    none.save(sampleSnapshot());
    EXPECT_FALSE(none.load());
    none.clear();
}

TEST_F(RecoveryFileTest, FailedWriteKeepsThePreviousFile)
{
    const SessionSnapshot previous = sampleSnapshot();
    recovery.save(previous);
    // The raw bytes are kept as well as the snapshot, so even a rewrite that decodes to the same
    // value would be noticed if its bytes differed.
    const QByteArray before = readAll(file());

    // The temporary name is taken by a folder: the write cannot start.
    QDir().mkpath(temp());
    SessionSnapshot next = previous;
    next.svgText = QStringLiteral("<svg>new</svg>");
    recovery.save(next);
    EXPECT_EQ(readAll(file()), before);
    EXPECT_EQ(recovery.load(), previous);

    // The support folder itself is a file: no location can be made, nothing is touched.
    const QString blocked = qpath(dir.path() / "blocked");
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The parent of this folder is a plain file, so the folder cannot be created and save has
    // nowhere to write.
    SessionRecovery inFile{blocked + "/Norv"};
    inFile.save(next);
    EXPECT_FALSE(inFile.load());
}

TEST_F(RecoveryFileTest, WriteKilledMidwayLeavesThePreviousFileIntact)
{
    SessionSnapshot previous = sampleSnapshot();
    recovery.save(previous);
    const QByteArray before = readAll(file());
    // readAll also returns empty for a missing file, so an empty reference here would make the
    // later byte comparison meaningless.
    ASSERT_FALSE(before.isEmpty());

    // The writer process saves a large snapshot; it is killed as soon as its temporary file
    // appears. Whenever the kill lands, the recovery file must be the old snapshot or the
    // complete new one, never a mixture.
    int caughtMidway = 0;
    // When the kill lands is a matter of timing, so the test tries up to 20 times and stops once
    // three kills have left the old snapshot in place.
    for (int attempt = 0; attempt < 20 && caughtMidway < 3; ++attempt) {
        // A killed writer leaves its temporary file behind. Without this removal the poll below
        // would see the old one and kill the new writer before it had written anything.
        QFile::remove(temp());
        QProcess writer;
        // The size of 25165824 characters makes the write long enough for the poll to catch it in
        // progress.
        writer.start(QStringLiteral(NORV_RECOVERY_WRITER), {folder, QString::number(24 * 1024 * 1024)});
        ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
        qint64 seen = -1;
        while (writer.state() != QProcess::NotRunning) {
            // QFileInfo caches what it reads, so a new object is needed on each pass to see the
            // file appear.
            const QFileInfo info(temp());
            if (info.exists() && info.size() > 0) {
                seen = info.size();
                writer.kill();
                break;
            }
            QThread::usleep(20);
        }
        // The process must have ended before the file is read, and its exit status is only
        // meaningful from then on.
        writer.waitForFinished(30000);

        const auto now = recovery.load();
        ASSERT_TRUE(now) << "the recovery file must always decode (attempt " << attempt << ")";
        // A kill counts as a crash exit. If the writer got through before the kill took effect,
        // the exit is normal and the new snapshot is in place, so the other branch restores the
        // old one.
        if (writer.exitStatus() == QProcess::CrashExit && seen > 0) {
            if (*now == previous) {
                EXPECT_EQ(readAll(file()), before);
                ++caughtMidway;
            } else {
                // The kill can also land after the rename. The file then has to hold the full
                // 25165835 characters, since anything shorter would be a partial write.
                EXPECT_EQ(now->svgText.size(), 24 * 1024 * 1024 + 11) << "only a complete snapshot replaces the file";
                recovery.save(previous); // start the next attempt from the old snapshot again
            }
        } else {
            recovery.save(previous);
        }
    }
    // If every writer had finished in time, the loop would have proved nothing about interrupted
    // writes.
    EXPECT_GT(caughtMidway, 0) << "no attempt was killed during its write";

    // The next save replaces the half-written temporary file and succeeds.
    SessionSnapshot next = previous;
    next.svgText = QStringLiteral("<svg>after the crash</svg>");
    recovery.save(next);
    EXPECT_EQ(recovery.load(), next);
    EXPECT_FALSE(QFile::exists(temp()));
}

// Time in these tests moves only through scheduler->advance, so a wait of two seconds costs no
// real time and its last millisecond can be tested exactly.
class AutosaveTest : public test::ModelFixture {};

TEST_F(AutosaveTest, WritesTwoSecondsAfterTheLastChange)
{
    TestModel& m = makeModel();
    // The changes fall at 0, 100, up to 900 ms, and the loop ends at 1000 ms. Each change restarts
    // the wait, so the write is due at 2900 ms: the advance by 1899 stops at 2899, and one more
    // millisecond triggers it.
    for (int i = 0; i < 10; ++i) {
        m.ingest(QStringLiteral("<svg>%1</svg>").arg(i), QStringLiteral("untitled.svg"));
        scheduler->advance(100);
    }
    EXPECT_EQ(scheduler->pendingCount(), 1) << "only one snapshot task waits";
    scheduler->advance(1899); // 2.8 s after the first change, 1.999 s after the last
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    scheduler->advance(1);
    const auto written = SessionRecovery(supportFolder).load();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->svgText, QStringLiteral("<svg>9</svg>"));
    EXPECT_EQ(formatTimestamp(written->timestamp), QStringLiteral("2025-03-04T05:06:07Z"));
    // The task runs once and does not schedule itself again.
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

TEST_F(AutosaveTest, SnapshotHoldsStateAtTheEndOfTheWait)
{
    TestModel& m = makeModel();
    // Only this call needs to start the wait. The changes below come before it ends and must all
    // be in the file, because the snapshot is taken when the task runs, not when it is scheduled.
    m.ingest(QStringLiteral("<svg>a</svg>"), QStringLiteral("a.svg"));
    PaletteEntry mapped;
    mapped.id = mapped.source = QStringLiteral("#ff0000");
    mapped.target = QStringLiteral("#00FF00");
    PaletteEntry plain;
    plain.id = plain.source = QStringLiteral("#0000ff");
    PaletteEntry sameColour; // a target equal to its source is still stored
    sameColour.id = sameColour.source = QStringLiteral("#111111");
    sameColour.target = QStringLiteral("#111111");
    m.setEntries({mapped, plain, sameColour});
    // The file stores the decoded local path, with a plain space rather than %20.
    m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/home/u/a b.svg")));
    m.setLoadedSVG(QStringLiteral("<svg>later</svg>"));
    scheduler->advance(2000);

    const QByteArray json = readAll(recoveryFile());
    const auto written = decodeSnapshot(json);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->svgText, QStringLiteral("<svg>later</svg>"));
    EXPECT_EQ(written->sourceURLPath, QStringLiteral("/home/u/a b.svg"));
    EXPECT_FALSE(written->sourceBookmark);
    // Two of the three entries are stored: the one without a target is left out, and the
    // upper-case target keeps its case.
    EXPECT_EQ(written->paletteMappings, (QMap<QString, QString>{{"#ff0000", "#00FF00"}, {"#111111", "#111111"}}));
}

TEST_F(AutosaveTest, PastedDocumentHasNoSourceKeys)
{
    TestModel& m = makeModel();
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("Pasted SVG"));
    scheduler->advance(2000);
    const QByteArray json = readAll(recoveryFile());
    // Without this check a file that was never written would pass both tests for missing keys.
    ASSERT_FALSE(json.isEmpty());
    EXPECT_FALSE(json.contains("sourceURLPath"));
    EXPECT_FALSE(json.contains("sourceBookmark"));
}

TEST_F(AutosaveTest, CleanOrEmptyAtTheEndOfTheWaitWritesNothing)
{
    // A file is put there first, so the comparison catches a deletion as well as an overwrite.
    SessionRecovery(supportFolder).save(sampleSnapshot());
    const QByteArray existing = readAll(recoveryFile());

    TestModel& m = makeModel();
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("x.svg"));
    // Clearing the flag alone neither writes nor deletes. Removing the file is the job of
    // markCleanAndClearRecovery.
    m.setDirty(false);
    scheduler->advance(2000);
    EXPECT_EQ(readAll(recoveryFile()), existing) << "a clean document leaves the file alone";

    m.setDirty(true);
    m.setLoadedSVG(std::nullopt);
    // The first wait has already ended, so a new one is started explicitly to reach the case of a
    // dirty model with no document.
    m.scheduleAutosave();
    scheduler->advance(2000);
    EXPECT_EQ(readAll(recoveryFile()), existing) << "no document, nothing written";
}

TEST_F(AutosaveTest, CleanStateCancelsTheWaitAndDeletesTheFile)
{
    TestModel& m = makeModel();
    m.ingest(QStringLiteral("<svg>1</svg>"), QStringLiteral("x.svg"));
    scheduler->advance(2000);
    ASSERT_TRUE(QFile::exists(recoveryFile()));

    m.ingest(QStringLiteral("<svg>2</svg>"), QStringLiteral("x.svg"));
    // Half of the second wait has passed, so a task is still pending when the model is marked
    // clean.
    scheduler->advance(1000);
    m.markCleanAndClearRecovery(); // e.g. saved within the two seconds
    EXPECT_FALSE(m.isDirty());
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    scheduler->advance(5000);
    EXPECT_FALSE(QFile::exists(recoveryFile())) << "the cancelled wait writes nothing";
}

TEST_F(AutosaveTest, ModelGoneBeforeTheWaitEndsWritesNothing)
{
    makeModel().ingest(QStringLiteral("<svg/>"), QStringLiteral("x.svg"));
    // Destroys the model while its task is still waiting; advancing the scheduler afterwards must
    // neither reach the dead model nor write a file.
    model.reset();
    scheduler->advance(2000);
    EXPECT_FALSE(QFile::exists(recoveryFile()));
}

TEST_F(AutosaveTest, UnwritableFolderFailsSilently)
{
    // The support folder path is taken by a plain file.
    QDir().mkpath(qpath(dir.path() / "support"));
    QFile blocker(supportFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TestModel& m = makeModel();
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("x.svg"));
    scheduler->advance(2000);
    // Clearing must cope with the blocked folder as quietly as saving does, and the document in
    // the model stays as it was.
    m.markCleanAndClearRecovery();
    EXPECT_EQ(m.loadedSVG(), QStringLiteral("<svg/>"));
}

} // namespace
} // namespace norv
