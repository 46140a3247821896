/*
 * Turns the saved application state into compact JSON bytes and back, and supplies the starter
 * themes. The two directions mirror each other, so a key renamed in one must be renamed in the
 * other. Decoding is all or nothing: it fills a local state and hands it out only after every
 * section has passed. Themes go through encodeTheme and decodeTheme, and bookmarks travel as
 * Base64 because JSON strings cannot carry raw bytes.
 */
#include "model/persisted_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace norv {

QByteArray encodePersistedState(const PersistedState& state)
{
    QJsonObject root;
    root.insert(QStringLiteral("recents"), QJsonArray::fromStringList(state.recents));
    QJsonArray themes;
    for (const AppTheme& theme : state.themes)
        themes.append(encodeTheme(theme));
    root.insert(QStringLiteral("themes"), themes);
    // An empty map differs from an absent one: it is written as {} and comes back as an empty map,
    // while an absent map writes no key and comes back as nullopt.
    if (state.recentBookmarks) {
        QJsonObject bookmarks;
        for (auto it = state.recentBookmarks->cbegin(); it != state.recentBookmarks->cend(); ++it)
            bookmarks.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
        root.insert(QStringLiteral("recentBookmarks"), bookmarks);
    }
    if (state.tokens) {
        QJsonObject tokens;
        for (auto it = state.tokens->cbegin(); it != state.tokens->cend(); ++it)
            tokens.insert(it.key(), it.value());
        root.insert(QStringLiteral("tokens"), tokens);
    }
    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // Compact JSON has no "/" outside strings, so escaping every one only touches strings.
    json.replace("/", "\\/");
    return json;
}

std::optional<PersistedState> decodePersistedState(const QByteArray& json)
{
    QJsonParseError error{};
    // The parser reads "\/" as "/", so the escaping done when encoding needs no reverse step.
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    PersistedState state;

    // A missing key gives an undefined value, which is not an array either, so one test covers
    // both missing and mistyped.
    const QJsonValue recents = root.value(QStringLiteral("recents"));
    if (!recents.isArray())
        return std::nullopt;
    for (const QJsonValue& path : recents.toArray()) {
        if (!path.isString())
            return std::nullopt;
        state.recents.append(path.toString());
    }

    const QJsonValue themes = root.value(QStringLiteral("themes"));
    if (!themes.isArray())
        return std::nullopt;
    for (const QJsonValue& value : themes.toArray()) {
        std::optional<AppTheme> theme = decodeTheme(value);
        if (!theme)
            return std::nullopt;
        state.themes.push_back(std::move(*theme));
    }

    const QJsonValue bookmarks = root.value(QStringLiteral("recentBookmarks"));
    if (bookmarks.isObject()) {
        QMap<QString, QByteArray> map;
        const QJsonObject object = bookmarks.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            // Strict decoding matters: by default Qt skips invalid characters and would return
            // altered bytes, whereas this makes a damaged bookmark fail the whole decode.
            auto bytes = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                return std::nullopt;
            map.insert(it.key(), *bytes);
        }
        // Missing and null both leave the map absent; any other type, such as a number, rejects
        // the state.
        state.recentBookmarks = std::move(map);
    } else if (!bookmarks.isUndefined() && !bookmarks.isNull()) {
        return std::nullopt;
    }

    const QJsonValue tokens = root.value(QStringLiteral("tokens"));
    if (tokens.isObject()) {
        QMap<QString, QString> map;
        const QJsonObject object = tokens.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            map.insert(it.key(), it.value().toString());
        }
        state.tokens = std::move(map);
    } else if (!tokens.isUndefined() && !tokens.isNull()) {
        return std::nullopt;
    }
    return state;
}

// A second call gives the same names and colours under other ids, so keep the result wherever a
// theme is referred to by id.
std::vector<AppTheme> builtinThemes()
{
    return {
        {QUuid::createUuid(), QStringLiteral("Brand Light"),
         {"#ffffff", "#1d1d1f", "#0a84ff", "#34c759", "#ff9500"}},
        {QUuid::createUuid(), QStringLiteral("Brand Dark"),
         {"#0a0a12", "#f5efe0", "#0a84ff", "#bf5af2", "#ff453a"}},
        {QUuid::createUuid(), QStringLiteral("Print Mono"),
         {"#ffffff", "#000000", "#808080", "#cccccc", "#404040"}},
    };
}

} // namespace norv
