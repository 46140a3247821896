/*
 * Checks how the saved model record is turned into JSON bytes and back, and what an AppModel makes
 * of the record it finds when it is created. The coding tests call encodePersistedState() and
 * decodePersistedState() directly. The fixture tests put a value under PrefKey::savedState, build
 * a model, and then compare the model with the record read back through reopened defaults. A
 * record therefore has to be stored before makeModel() is called, and later changes to the model
 * are saved with persist().
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "model/persisted_state.h"
#include "model/preferences.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::TestModel;

using test::qpath;

// The same id text appears in the JSON literals below, so a decoded theme can be compared with
// this value. QUuid accepts the text without braces and in either letter case.
const QUuid kThemeId = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));

TEST(PersistedStateCodingTest, CompactJsonWithEscapedSlashes)
{
    PersistedState state;
    state.recents = {QStringLiteral("/tmp/a.svg")};
    // An empty map differs from an unset one: it is written as {}, while an unset optional leaves
    // its key out of the JSON.
    state.recentBookmarks = QMap<QString, QByteArray>();
    state.themes = {AppTheme{kThemeId, QStringLiteral("Mine"), {QStringLiteral("#010203")}}};
    state.tokens = QMap<QString, QString>{{QStringLiteral("#010203"), QStringLiteral("ink")}};
    const QByteArray json = encodePersistedState(state);
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains(": ")) << json.constData();
    // In a raw string the backslash stands for itself, so this looks for the two characters \/ in
    // the bytes.
    EXPECT_TRUE(json.contains(R"("recents":["\/tmp\/a.svg"])")) << json.constData();
    EXPECT_TRUE(json.contains(R"("recentBookmarks":{})")) << json.constData();
    // QUuid::toString() gives lower case in braces by default, so this pins the bare upper-case
    // form.
    EXPECT_TRUE(json.contains(R"("id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")")) << json.constData();
    EXPECT_EQ(decodePersistedState(json), state);
}

TEST(PersistedStateCodingTest, RoundTripKeepsEveryField)
{
    PersistedState state;
    state.recents = {QStringLiteral("/x/\u00e9t\u00e9.svg"), QStringLiteral("/y/b \"q\".svg")};
    // The length is passed because the data starts with a zero byte; without it QByteArray would
    // stop there and hold nothing. The byte 0xff is not valid UTF-8, so this value would not
    // survive as plain JSON text.
    state.recentBookmarks = QMap<QString, QByteArray>{{QStringLiteral("/x/\u00e9t\u00e9.svg"), QByteArray("\x00\xff", 2)}};
    state.themes = {AppTheme{QUuid::createUuid(), QStringLiteral("A/B"), {}},
                    AppTheme{QUuid::createUuid(), QStringLiteral("C"), {QStringLiteral("#fff"), QStringLiteral("red")}}};
    state.tokens = QMap<QString, QString>();
    EXPECT_EQ(decodePersistedState(encodePersistedState(state)), state);

    // With both optionals unset, decoding must give back unset values and not empty maps, or the
    // final comparison fails.
    state.recentBookmarks.reset();
    state.tokens.reset();
    const QByteArray json = encodePersistedState(state);
    EXPECT_FALSE(json.contains("recentBookmarks"));
    EXPECT_FALSE(json.contains("tokens"));
    EXPECT_EQ(decodePersistedState(json), state);
}

TEST(PersistedStateCodingTest, DecodingRules)
{
    const std::string theme = R"({"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","name":"T","colors":["#fff"]})";
    // The recents and themes keys are required; the two maps may be absent or null. One wrong
    // element fails the whole record: {"#fff":1} under tokens yields no state at all, not a state
    // without that token.
    struct Case {
        const char* what;
        std::string json;
        bool ok;
    } cases[] = {
        {"minimal", R"({"recents":[],"themes":[]})", true},
        {"optional maps null", R"({"recents":[],"themes":[],"recentBookmarks":null,"tokens":null})", true},
        {"unknown key", R"({"recents":[],"themes":[],"window":{"x":1}})", true},
        {"earlier writer, pretty", "{\n  \"themes\" : [" + theme + "],\n  \"recents\" : [\"\\/a.svg\"]\n}", true},
        {"no themes", R"({"recents":["/a.svg"],"tokens":{"#fff":"w"}})", false},
        {"no recents", R"({"themes":[]})", false},
        {"recents not a list", R"({"recents":"/a.svg","themes":[]})", false},
        {"recent not text", R"({"recents":[1],"themes":[]})", false},
        {"bad theme", R"({"recents":[],"themes":[{"id":"x","name":"T","colors":[]}]})", false},
        {"tokens mistyped", R"({"recents":[],"themes":[],"tokens":["a"]})", false},
        {"token value mistyped", R"({"recents":[],"themes":[],"tokens":{"#fff":1}})", false},
        {"bookmark not base64", R"({"recents":[],"themes":[],"recentBookmarks":{"/a":"@@"}})", false},
        {"not json", "recents", false},
        {"a list", "[]", false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodePersistedState(QByteArray::fromStdString(c.json)).has_value(), c.ok) << c.what;

    // Index 3 is the pretty-printed case, so moving entries in the table changes what is checked
    // here.
    const auto pretty = decodePersistedState(QByteArray::fromStdString(cases[3].json));
    ASSERT_TRUE(pretty);
    EXPECT_EQ(pretty->recents, QStringList{"/a.svg"});
    EXPECT_EQ(pretty->themes.at(0).id, kThemeId);
    EXPECT_FALSE(pretty->tokens);
}

TEST(PersistedStateCodingTest, BuiltinThemes)
{
    const std::vector<AppTheme> a = builtinThemes();
    const std::vector<AppTheme> b = builtinThemes();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].name, QStringLiteral("Brand Light"));
    EXPECT_EQ(a[0].colors, (QStringList{"#ffffff", "#1d1d1f", "#0a84ff", "#34c759", "#ff9500"}));
    EXPECT_EQ(a[1].name, QStringLiteral("Brand Dark"));
    EXPECT_EQ(a[1].colors, (QStringList{"#0a0a12", "#f5efe0", "#0a84ff", "#bf5af2", "#ff453a"}));
    EXPECT_EQ(a[2].name, QStringLiteral("Print Mono"));
    EXPECT_EQ(a[2].colors, (QStringList{"#ffffff", "#000000", "#808080", "#cccccc", "#404040"}));
    // Code that has to recognise a builtin theme across calls must go by its name or colors, since
    // the id differs.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(a[i].id, b[i].id) << "fresh ids every time";
}

class SavedStateTest : public test::ModelFixture {
protected:
    void store(const QByteArray& json) { defaults->set(PrefKey::savedState, json); }

    // An absent data value and bytes that do not decode both come back as nullopt, so the caller
    // cannot tell them apart.
    std::optional<PersistedState> stored()
    {
        auto reopened = reopenDefaults();
        const auto bytes = reopened->data(PrefKey::savedState);
        if (!bytes)
            return std::nullopt;
        return decodePersistedState(*bytes);
    }

    // Creates a real file, because restoring leaves out recents whose path does not exist. The
    // open check is an EXPECT because the fatal ASSERT macros need a function that returns void.
    QString touch(const char* name)
    {
        const QString path = qpath(dir.path() / name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg/>");
        return path;
    }
};

TEST_F(SavedStateTest, FirstLaunchSeedsAndStoresTheBuiltinThemes)
{
    AppModel& m = makeModel();
    ASSERT_EQ(m.themes().size(), 3u);
    EXPECT_TRUE(m.recents().empty());
    EXPECT_TRUE(m.codegen().persistedTokens.isEmpty());

    const auto record = stored();
    ASSERT_TRUE(record) << "the record is written as bytes under norv.state.v1";
    // The comparison uses the model's own themes, as another builtinThemes() call would bring
    // different ids.
    EXPECT_EQ(record->themes, m.themes());
    EXPECT_TRUE(record->recents.isEmpty());
    // The model stores empty maps here, not unset ones. The extra parentheses keep the comma
    // between the template arguments from splitting the macro's arguments.
    EXPECT_EQ(record->recentBookmarks, (QMap<QString, QByteArray>()));
    EXPECT_EQ(record->tokens, (QMap<QString, QString>()));
}

TEST_F(SavedStateTest, RecordFromAnEarlierRunIsRestored)
{
    const QString kept = touch("kept.svg");
    const QString gone = qpath(dir.path() / "deleted.svg");
    // An earlier writer: pretty-printed, escaped slashes, a bookmark that cannot be resolved
    // here, a folder among the recents, no tokens key.
    const QString folder = qpath(dir.path());
    // The three-argument arg() replaces the markers in one pass, so a % inside a path is not taken
    // for another marker. %1 occurs twice, which gives the bookmark the same key as the first
    // recent. Only that path has its slashes escaped, so both spellings are parsed in one record.
    QString json = QStringLiteral(R"({
      "recents" : ["%1", "%2", "%3"],
      "recentBookmarks" : {"%1" : "Ym9va21hcms="},
      "themes" : [{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","name":"Mine","colors":["#123456"]}]
    })").arg(QString(kept).replace("/", "\\/"), gone, folder);
    store(json.toUtf8());

    AppModel& m = makeModel();
    ASSERT_EQ(m.themes().size(), 1u);
    EXPECT_EQ(m.themes()[0].name, QStringLiteral("Mine"));
    EXPECT_TRUE(m.codegen().persistedTokens.isEmpty());
    ASSERT_EQ(m.recents().size(), 2u) << "the deleted file is left out";
    EXPECT_EQ(m.recents()[0].id, kept);
    EXPECT_EQ(m.recents()[0].url, QUrl::fromLocalFile(kept));
    ASSERT_TRUE(m.recents()[0].thumbnail) << "restored entries show the placeholder";
    EXPECT_EQ(m.recents()[0].thumbnail->deviceIndependentSize(), QSizeF(96, 96));
    EXPECT_EQ(m.recents()[1].id, folder) << "any existing item counts";

    // Nothing is written back on restore: the stored record still lists the deleted file.
    EXPECT_EQ(stored()->recents.size(), 3);
    // persist() writes the model's own list, which no longer has the deleted file, so the stored
    // count goes from 3 to 2.
    m.persist();
    EXPECT_EQ(stored()->recents, (QStringList{kept, folder}));
}

TEST_F(SavedStateTest, MoreThanEightRecentsAreRestoredInFull)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << touch(("r" + std::to_string(i) + ".svg").c_str());
    PersistedState state;
    state.recents = paths;
    // One theme is supplied because an empty list would make the model bring in the builtins and
    // rewrite the record.
    state.themes = {AppTheme{kThemeId, QStringLiteral("T"), {}}};
    store(encodePersistedState(state));
    AppModel& m = makeModel();
    ASSERT_EQ(m.recents().size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(m.recents()[i].id, paths[i]);
}

TEST_F(SavedStateTest, UnreadableOrEmptyThemeRecordsAreReplacedWithBuiltins)
{
    const QString file = touch("a.svg");
    // A record without themes, or one cut off in the middle of a string, fails to decode, so its
    // recents and tokens are lost too. An empty theme list does decode: only the themes are
    // replaced, and the recent file and the "paper" token stay.
    struct Case {
        const char* what;
        QByteArray json;
        bool restoresRecents;
    } cases[] = {
        {"no themes key", QStringLiteral(R"({"recents":["%1"],"tokens":{"#ffffff":"paper"}})").arg(file).toUtf8(), false},
        {"corrupt", QByteArray("{\"recents\":[\"") + file.toUtf8(), false},
        {"empty theme list", QStringLiteral(R"({"recents":["%1"],"themes":[],"tokens":{"#ffffff":"paper"}})").arg(file).toUtf8(), true},
    };
    for (const Case& c : cases) {
        store(c.json);
        AppModel& m = makeModel();
        ASSERT_EQ(m.themes().size(), 3u) << c.what;
        EXPECT_EQ(m.themes()[0].name, QStringLiteral("Brand Light")) << c.what;
        EXPECT_EQ(m.recents().size(), c.restoresRecents ? 1u : 0u) << c.what;
        // For a missing key value() returns a null QString, which compares equal to "".
        EXPECT_EQ(m.codegen().persistedTokens.value("#ffffff"), c.restoresRecents ? "paper" : "") << c.what;
        const auto record = stored();
        ASSERT_TRUE(record) << c.what << ": the record is rewritten";
        EXPECT_EQ(record->themes, m.themes()) << c.what;
        EXPECT_EQ(record->recents.size(), c.restoresRecents ? 1 : 0) << c.what;
        model.reset();
    }
}

TEST_F(SavedStateTest, RecordStoredAsTextIsIgnored)
{
    // Only a data value counts; a text under the key is treated as no record.
    defaults->set(PrefKey::savedState, QStringLiteral(R"({"recents":[],"themes":[]})"));
    AppModel& m = makeModel();
    EXPECT_EQ(m.themes().size(), 3u);
    // The text has been replaced by a record of the proper type, so the next start finds a data
    // value.
    EXPECT_EQ(defaults->object(PrefKey::savedState).metaType(), QMetaType::fromType<QByteArray>());
}

TEST_F(SavedStateTest, TokenNamesAndThemesSurviveARestartWithoutADocument)
{
    {
        AppModel& m = makeModel();
        m.codegen().persistedTokens.insert(QStringLiteral("#0a84ff"), QStringLiteral("accent"));
        m.persist();
        // The first model is gone before the defaults are replaced below, so the second one can
        // only get the token from the store.
        model.reset();
    }
    defaults = reopenDefaults();
    AppModel& again = makeModel();
    EXPECT_EQ(again.codegen().persistedTokens.value("#0a84ff"), QStringLiteral("accent"));
    EXPECT_EQ(again.themes().size(), 3u);
    EXPECT_EQ(again.themes()[1].name, QStringLiteral("Brand Dark"));
}

TEST_F(SavedStateTest, RecentWithoutBookmarkIsStoredByPath)
{
    const QString file = touch("a.svg");
    PersistedState state;
    state.recents = {file};
    state.themes = {AppTheme{kThemeId, QStringLiteral("T"), {}}};
    store(encodePersistedState(state));
    AppModel& m = makeModel();
    // The stored state had no bookmark map, yet after persist() the key is there with an empty
    // object.
    m.persist();
    const auto bytes = reopenDefaults()->data(PrefKey::savedState);
    ASSERT_TRUE(bytes);
    // Parsed with plain Qt JSON instead of decodePersistedState(), so that the layout itself is
    // checked.
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(root.value("recents").toArray().at(0).toString(), file);
    EXPECT_TRUE(root.value("recentBookmarks").isObject());
    EXPECT_TRUE(root.value("recentBookmarks").toObject().isEmpty());
    // Parsing undoes the escapes, so the raw bytes are searched. The path is copied first because
    // replace() edits the string in place.
    EXPECT_TRUE(bytes->contains(QString(file).replace("/", "\\/").toUtf8()));
}

} // namespace
} // namespace norv
