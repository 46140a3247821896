/*
 * Checks the typed settings file behind UserDefaults and the preference readers built on top of
 * it. Values go in through set() and are checked either through the same object or by decoding the
 * file on disk, where an entry is an object whose single key names the type. Registered defaults
 * form a second layer that is consulted when nothing is stored and is not written to the file. The
 * later tests cover the text forms of export formats, appearances and preset ids, and the
 * quick-export folder, which a QuickExportPrefs object caches after loading or saving it.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "model/preferences.h"
#include "model/user_defaults.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::qpath;

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAllBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The members depend on their order: file is built from dir, and defaults from file. Destruction
// runs the other way, so the store is closed before the temporary folder goes.
class PreferencesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString file = qpath(dir.path() / "config" / "Norv.json");
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(file);

    // The new store is opened before the assignment destroys the old one, so both exist for a
    // moment. A test that needs the old one closed first has to reset defaults itself.
    void reopen() { defaults = UserDefaults::openFile(file); }
};

TEST_F(PreferencesTest, ValuesKeepTheirTypesAcrossARestart)
{
    // The 13 bytes are three binary ones plus the ten characters of {"json":1}. The explicit
    // length is needed because the first byte is zero, and the JSON-like tail must still come back
    // as bytes.
    const QByteArray bytes("\x00\x01\xff{\"json\":1}", 13);
    // Several entries are lookalikes that must not change type: 6.0 stays a double, and "4.5" and
    // "true" stay text. NaN and infinity are included because JSON numbers cannot express them.
    const QList<QPair<QString, QVariant>> values = {
        {"bool", QVariant(false)},
        {"int", QVariant(3)},
        {"bigInt", QVariant(qlonglong(9007199254740993LL))}, // 2^53 + 1: not exact as a double
        {"double", QVariant(4.5)},
        {"wholeDouble", QVariant(6.0)},
        {"numberAsText", QVariant(QStringLiteral("4.5"))},
        {"boolAsText", QVariant(QStringLiteral("true"))},
        {"emptyText", QVariant(QString())},
        {"bytes", QVariant(bytes)},
        {"list", QVariant(QStringList{"a", "b/c"})},
        {"nan", QVariant(std::numeric_limits<double>::quiet_NaN())},
        {"inf", QVariant(-std::numeric_limits<double>::infinity())},
        {"other", QVariant(QSizeF(1.5, 2))},
        {"norv.quickExportFolderPath.bookmark", QVariant(QByteArray("bm"))},
    };
    for (const auto& [key, value] : values)
        defaults->set(key, value);
    // What a later run reads is the file on disk (QSettings itself caches within a process).
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const auto onDisk = decodeTypedSettings(raw.readAll());
    ASSERT_TRUE(onDisk);
    // Equal sizes show that no entry was dropped, since decoding leaves out what it cannot read.
    EXPECT_EQ(onDisk->size(), values.size());
    for (const auto& [key, value] : values) {
        const QVariant read = onDisk->value(key);
        // The file has one integer type, so an int 3 comes back as a qlonglong 3, while the other
        // types must match exactly.
        const bool isInt = value.metaType() == QMetaType::fromType<int>();
        EXPECT_EQ(read.metaType(), isInt ? QMetaType::fromType<qlonglong>() : value.metaType()) << key.toStdString();
        // NaN is not equal to itself, so it needs its own check.
        if (key == "nan")
            EXPECT_TRUE(std::isnan(read.toDouble()));
        else if (isInt)
            EXPECT_EQ(read.toLongLong(), value.toLongLong());
        else
            EXPECT_EQ(read, value) << key.toStdString();
    }
}

TEST_F(PreferencesTest, NumbersAreWrittenLocaleFree)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A copy is kept because the text returned by setlocale() may be overwritten by the next call.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not available";
    // The German locale uses a decimal comma, so formatting that followed the C locale would write
    // 4,5 here.
    defaults->set(QStringLiteral("paletteClusterDeltaE"), 4.5);
    // The locale is process-wide, so it is put back before the first ASSERT, which could leave the
    // test early and pass it on to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("4.5")) << text.constData();
    EXPECT_FALSE(text.contains("4,5")) << text.constData();
}

TEST_F(PreferencesTest, StoredFileIsReadableTypedJson)
{
    defaults->set(QStringLiteral("norv.appearance"), QStringLiteral("light"));
    defaults->set(QStringLiteral("norv.alwaysOptimizeBeforeExport"), false);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(raw.readAll()).object();
    EXPECT_EQ(root.value("norv.appearance").toObject().value("string").toString(), QStringLiteral("light"));
    // The fallback of true makes a missing or mistyped value fail the check; a plain toBool()
    // would return false and hide it.
    EXPECT_EQ(root.value("norv.alwaysOptimizeBeforeExport").toObject().value("bool").toBool(true), false);
}

TEST_F(PreferencesTest, CorruptOrForeignEntriesAreDroppedNotFatal)
{
    // Entries are judged one at a time, and only "good" has a single known tag with a fitting
    // value. The entry with two tags is dropped even though both of them are valid alone. A root
    // that is not an object gives no map at all, as the last two checks show.
    const QByteArray json = R"({
        "good": {"string": "kept"},
        "unknownTag": {"date": "2020"},
        "badBytes": {"bytes": "***"},
        "twoTags": {"bool": true, "int": 1},
        "plain": 5
    })";
    const auto map = decodeTypedSettings(json);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->keys(), QStringList{"good"});
    EXPECT_FALSE(decodeTypedSettings("not json"));
    EXPECT_FALSE(decodeTypedSettings("[1,2]"));
}

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideNotOverwritten)
{
    // The store is closed first, so that nothing it does on closing can touch the damaged bytes
    // written next.
    defaults.reset();
    // The text ends inside a string, so the whole document fails to parse and even the complete
    // appearance entry is lost.
    const QByteArray damaged = "{\"norv.appearance\": {\"string\": \"light\"}, \"norv.state.v1\": {\"bytes\": \"eyJy";
    {
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
        raw.write(damaged);
    }
    reopen();
    EXPECT_FALSE(defaults->object(PrefKey::appearance).isValid()) << "nothing readable";
    // The check for the side copy comes after a write, the step at which the old contents could be
    // lost. The new file then holds the new value, and the damaged bytes are found under the
    // .unreadable name.
    defaults->set(PrefKey::decimalPrecision, 4);
    QFile aside(file + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    EXPECT_EQ(decodeTypedSettings(readAllBytes(file))->value(PrefKey::decimalPrecision).toInt(), 4);
}

TEST_F(PreferencesTest, RegisteredDefaultsAreReadButNeverWritten)
{
    DefaultPreferences::registerDefaults(*defaults);
    EXPECT_EQ(decimalPrecisionPreference(*defaults), 3);
    EXPECT_EQ(defaults->object(PrefKey::decimalPrecision), QVariant(3));
    EXPECT_EQ(alwaysOptimizeBeforeExportPreference(*defaults), true);
    EXPECT_EQ(defaults->string(PrefKey::appearance), QStringLiteral("dark"));
    EXPECT_EQ(defaults->string(PrefKey::exportFormats), QStringLiteral("png"));
    EXPECT_EQ(defaults->boolean(PrefKey::alwaysOptimizeBeforeExport), true);
    // storeContains() looks at stored values only, while object() and string() above also see the
    // registered ones.
    for (const QString& key : {PrefKey::decimalPrecision, PrefKey::appearance, PrefKey::exportFormats,
                               PrefKey::alwaysOptimizeBeforeExport})
        EXPECT_FALSE(defaults->storeContains(key)) << key.toStdString();

    defaults->set(PrefKey::appearance, QStringLiteral("light"));
    EXPECT_EQ(defaults->string(PrefKey::appearance), QStringLiteral("light"));
    defaults->remove(PrefKey::appearance);
    EXPECT_EQ(defaults->string(PrefKey::appearance), QStringLiteral("dark")) << "the default shows through again";

    reopen(); // a new run that has not registered yet
    EXPECT_FALSE(defaults->object(PrefKey::appearance).isValid());
}

TEST_F(PreferencesTest, ReaderFallbacks)
{
    // No defaults are registered in this test, so the fallback values come from the reader
    // functions themselves.
    struct Case {
        const char* what;
        QVariant stored; // invalid: nothing stored
        // Results below 1, text and NaN fall back to 3, while a double such as 2.0 is accepted as
        // 2. The huge value gives 1000 and not the fallback, so too large and too small are
        // treated differently.
        int precision;
    } precision[] = {
        {"missing", QVariant(), 3}, {"0", QVariant(0), 3},         {"-2", QVariant(-2), 3},
        {"1", QVariant(1), 1},      {"6", QVariant(6), 6},         {"text", QVariant(QStringLiteral("5")), 3},
        {"double 2", QVariant(2.0), 2}, {"NaN", QVariant(std::nan("")), 3}, {"huge", QVariant(1e300), 1000},
    };
    for (const Case& c : precision) {
        // The previous case's value is removed first; otherwise a case that stores nothing would
        // read it.
        defaults->remove(PrefKey::decimalPrecision);
        if (c.stored.isValid())
            defaults->set(PrefKey::decimalPrecision, c.stored);
        EXPECT_EQ(decimalPrecisionPreference(*defaults), c.precision) << c.what;
    }

    // Only a real bool counts. The text "false" and the number 0 are not converted, so both give
    // the fallback true.
    struct BoolCase {
        const char* what;
        QVariant stored;
        bool value;
    } optimize[] = {
        {"missing", QVariant(), true},
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"text false", QVariant(QStringLiteral("false")), true},
        {"number 0", QVariant(0), true},
    };
    for (const BoolCase& c : optimize) {
        defaults->remove(PrefKey::alwaysOptimizeBeforeExport);
        if (c.stored.isValid())
            defaults->set(PrefKey::alwaysOptimizeBeforeExport, c.stored);
        EXPECT_EQ(alwaysOptimizeBeforeExportPreference(*defaults), c.value) << c.what;
    }

    // Integers and doubles both count as numbers, so 3 is read as 3.0. Text is not parsed, and a
    // bool is not taken as 1; both give 6.
    struct DeltaCase {
        const char* what;
        QVariant stored;
        double value;
    } delta[] = {
        {"missing", QVariant(), 6},
        {"number 4.5", QVariant(4.5), 4.5},
        {"integer 3", QVariant(3), 3},
        {"text 4.5", QVariant(QStringLiteral("4.5")), 6},
        {"bool", QVariant(true), 6},
    };
    for (const DeltaCase& c : delta) {
        defaults->remove(PrefKey::paletteClusterDeltaE);
        if (c.stored.isValid())
            defaults->set(PrefKey::paletteClusterDeltaE, c.stored);
        EXPECT_EQ(clusterDeltaEPreference(*defaults), c.value) << c.what;
    }
}

TEST(ExportFormatsStorageTest, EncodeInCaseOrder)
{
    using F = SettingsExportFormat;
    // The text follows the fixed order png, webp, jpg, whatever order the set was written in:
    // {jpg, png} becomes "png,jpg".
    struct Case {
        ExportFormatSet set;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{F::png}, "png"},
        {{F::webp}, "webp"},
        {{F::jpg, F::png}, "png,jpg"},
        {{F::jpg, F::webp, F::png}, "png,webp,jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFormatsStorage::encode(c.set), QString::fromLatin1(c.text));
    EXPECT_EQ(ExportFormatsStorage::encode(DefaultPreferences::exportFormats()), QStringLiteral("png"));
}

TEST(ExportFormatsStorageTest, DecodeKeepsExactRawValuesOnly)
{
    using F = SettingsExportFormat;
    // Pieces between commas must match a raw value exactly, with no trimming or case folding. In
    // "png ,jpg" the first piece is "png" with a trailing space, so only jpg remains. Empty and
    // unknown pieces are skipped without failing the rest, and repeated ones collapse in the set.
    struct Case {
        const char* text;
        ExportFormatSet set;
    } cases[] = {
        {",png,,jpg,", {F::png, F::jpg}},
        {"PNG", {}},
        {" png", {}},
        {"png ,jpg", {F::jpg}},
        {"", {}},
        {",,,", {}},
        {"jpg,jpg,webp", {F::jpg, F::webp}},
        {"gif,png", {F::png}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFormatsStorage::decode(QString::fromLatin1(c.text)), c.set) << c.text;
}

TEST(AppearanceTest, RawValuesAndLabels)
{
    const char* raw[] = {"system", "light", "dark"};
    const char* labels[] = {"Follow system", "Light", "Dark"};
    // The arrays above are indexed alongside kAllAppearances, so a new appearance needs an entry
    // in both, at the same position.
    for (std::size_t i = 0; i < kAllAppearances.size(); ++i) {
        EXPECT_EQ(rawValue(kAllAppearances[i]), QString::fromLatin1(raw[i]));
        EXPECT_EQ(label(kAllAppearances[i]), QString::fromLatin1(labels[i]));
        EXPECT_EQ(appearanceFromRaw(QString::fromLatin1(raw[i])), kAllAppearances[i]);
    }
    // Lookup is case-sensitive: "Dark" is the label, while the raw value is "dark".
    EXPECT_FALSE(appearanceFromRaw(u"Dark"));
    const char* formatLabels[] = {"PNG", "WebP", "JPG"};
    for (std::size_t i = 0; i < kAllSettingsExportFormats.size(); ++i)
        EXPECT_EQ(label(kAllSettingsExportFormats[i]), QString::fromLatin1(formatLabels[i]));
    EXPECT_FALSE(settingsExportFormatFromRaw(u"JPG"));
}

// Reuses the fixture unchanged under another name, so these tests form their own suite.
class QuickExportPrefsTest : public PreferencesTest {};

TEST_F(QuickExportPrefsTest, PresetIdsRoundTripInOrderAndDropInvalidPieces)
{
    QuickExportPrefs prefs(*defaults);
    const QUuid a = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    const QUuid b = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    prefs.savePresetIDs({b, a});
    // Ids are stored in upper case without braces, in the order given and not sorted.
    EXPECT_EQ(defaults->string(PrefKey::quickExportPresetIDs),
              QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE,11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(prefs.loadPresetIDs(), (QList<QUuid>{b, a}));

    // Lower-case ids are accepted on reading. The invalid piece and the two empty ones are
    // skipped, which leaves a and b in their stored order.
    defaults->set(PrefKey::quickExportPresetIDs,
                  QStringLiteral("11111111-2222-3333-4444-555555555555,not-a-uuid,,aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee,"));
    EXPECT_EQ(prefs.loadPresetIDs(), (QList<QUuid>{a, b}));

    prefs.savePresetIDs({});
    EXPECT_EQ(defaults->string(PrefKey::quickExportPresetIDs), QString(""));
    EXPECT_TRUE(defaults->storeContains(PrefKey::quickExportPresetIDs)) << "an empty list is stored, not removed";
}

TEST_F(QuickExportPrefsTest, ConfiguredNeedsAFolderAndAPreset)
{
    QuickExportPrefs prefs(*defaults);
    const QUuid id = QUuid::createUuid();
    EXPECT_FALSE(prefs.isConfigured());
    prefs.savePresetIDs({id});
    EXPECT_FALSE(prefs.isConfigured()) << "no folder";
    // Nothing in this test creates the folder, so being configured does not depend on it existing
    // on disk.
    prefs.saveFolder(QUrl::fromLocalFile(qpath(dir.path() / "out")));
    EXPECT_TRUE(prefs.isConfigured());
    prefs.savePresetIDs({});
    EXPECT_FALSE(prefs.isConfigured()) << "empty preset list";
    prefs.savePresetIDs({id});
    // Saving no folder removes its keys, unlike an empty preset list, which stays stored as empty
    // text.
    prefs.saveFolder(std::nullopt);
    EXPECT_FALSE(prefs.isConfigured());
    EXPECT_FALSE(defaults->storeContains(PrefKey::quickExportFolderPath));
    EXPECT_FALSE(defaults->storeContains(PrefKey::quickExportFolderBookmark));
}

TEST_F(QuickExportPrefsTest, FolderIsResolvedOncePerRunUntilTheNextSave)
{
    const QString first = qpath(dir.path() / "first");
    const QString second = qpath(dir.path() / "second");
    QDir().mkpath(first);
    {
        QuickExportPrefs prefs(*defaults);
        // The trailing slash is given on purpose: it is dropped in the stored path and added again
        // by loadFolder().
        prefs.saveFolder(QUrl::fromLocalFile(first + "/"));
        EXPECT_EQ(defaults->string(PrefKey::quickExportFolderPath), first) << "stored as a path";
        EXPECT_FALSE(defaults->storeContains(PrefKey::quickExportFolderBookmark));
    }

    // The cache belongs to the object, so a new QuickExportPrefs on the same defaults stands in
    // for a restart and has to read the stored path.
    QuickExportPrefs run(*defaults); // a new run
    const std::optional<QUrl> folder = run.loadFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->toLocalFile(), first + "/") << "a directory URL";

    // Changed behind its back (or deleted on disk): the cached folder stays for this run.
    defaults->set(PrefKey::quickExportFolderPath, second);
    QDir(first).removeRecursively();
    EXPECT_EQ(run.loadFolder(), folder);

    // Saving through the object replaces the cached folder. The second folder does not exist on
    // disk, and it is still returned.
    run.saveFolder(QUrl::fromLocalFile(second));
    EXPECT_EQ(run.loadFolder()->toLocalFile(), second + "/");

    // An empty path is no folder.
    defaults->set(PrefKey::quickExportFolderPath, QString());
    // A fresh object is needed here, because run would still answer with its cached folder.
    EXPECT_FALSE(QuickExportPrefs(*defaults).loadFolder());
    // A bookmark written elsewhere cannot be resolved here: the path is what counts.
    defaults->set(PrefKey::quickExportFolderBookmark, QByteArray("opaque"));
    defaults->set(PrefKey::quickExportFolderPath, second);
    EXPECT_EQ(QuickExportPrefs(*defaults).loadFolder()->toLocalFile(), second + "/");
}

} // namespace
} // namespace norv
