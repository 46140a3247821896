#pragma once
// The saved application state kept under "norv.state.v1": recent file paths, their
// bookmarks, the user's themes and the design-token names by colour.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "model/value_types.h"

namespace norv {

struct PersistedState {
    QStringList recents; // paths, most recent first
    std::optional<QMap<QString, QByteArray>> recentBookmarks;
    std::vector<AppTheme> themes;
    std::optional<QMap<QString, QString>> tokens; // colour key → token name

    bool operator==(const PersistedState&) const = default;
};

// Compact JSON; "/" inside strings is written as "\/". Absent optional maps are left out.
QByteArray encodePersistedState(const PersistedState& state);
// nullopt when "recents" or "themes" is missing or mistyped, or an optional map is mistyped;
// a null optional map is absent; unknown keys are ignored.
std::optional<PersistedState> decodePersistedState(const QByteArray& json);

// "Brand Light", "Brand Dark" and "Print Mono", each with a fresh random id.
std::vector<AppTheme> builtinThemes();

} // namespace norv
