#pragma once
// The theme variants choice: which saved themes an export or code generation run writes
// one recoloured set for, and how each theme's row looks.
#include <QColor>
#include <QString>
#include <QUuid>

#include <set>
#include <vector>

#include "model/value_types.h"

namespace norv {

inline const QString kThemeVariantsHeading = QStringLiteral("Theme variants");
inline const QString kNoThemesHint = QStringLiteral("Save a theme first (Inspector \u2192 Apply Theme \u2192 Save current).");
inline const QString kThemeFolderHint = QStringLiteral("Exports once per theme into \"{folder}/{theme}/\".");

// The saved themes whose id is chosen, in the saved order; ids of themes that are gone are
// ignored.
std::vector<AppTheme> selectedThemes(const std::vector<AppTheme>& themes, const std::set<QUuid>& chosen);

// The dots of a theme's row: its first four colours, a gray dot for a text that is no hex
// colour.
std::vector<QColor> themeDots(const AppTheme& theme);

// Whether the folder hint shows: some id is chosen (even of a theme since deleted) and there
// are themes to choose from.
bool showsThemeFolderHint(const std::vector<AppTheme>& themes, const std::set<QUuid>& chosen);

} // namespace norv
