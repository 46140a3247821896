#pragma once
// The palette rows' rules as plain functions: rebuilding rows from a raw scan while the
// user's decisions follow their colour, grouping similar colours, the remap table of the
// mapped document, target normalisation, filtering and ordering, theme application by
// nearest colour and finding the row of a colour picked on the canvas. AppModel calls
// these and adds the side effects (dirty flag, autosave, canvas).
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/value_types.h"

namespace norv {

// Design-token names by colour key, as kept for code generation.
using TokenNameMap = QMap<QString, QString>;

// Canonical colour → replacement text, the table of the colour remap pass.
using RemapTable = std::unordered_map<std::string, std::string>;

// The user's decisions on a palette by colour key: the target of each targeted colour and the
// hidden colours. What a palette undo step puts back, and what tells an unedited palette.
struct PaletteDecisions {
    QMap<QString, QString> targets;
    QSet<QString> hidden;

    bool operator==(const PaletteDecisions&) const = default;
};

namespace PaletteLogic {

// How the palette compares colours: the colour text lower-cased.
QString colorKey(const QString& color);

// The colours a row stands for: its cluster members when grouped, else its source.
QStringList entryColors(const PaletteEntry& entry);

// The rows for a raw scan, carrying targets, hidden flags and token names by colour from
// `previous` (token names also from `persistedTokens`, which previous rows override).
// Ungrouped: one row per scanned colour in scan order. Grouped: one row per group of
// colours within `threshold` (CIE76), led by its most used colour, members by falling
// count; groups come in the order they were formed (leaders by falling count).
std::vector<PaletteEntry> rebuildEntries(const std::vector<PaletteEntry>& previous,
                                         const std::vector<PaletteRaw>& raw, bool groupSimilar,
                                         double threshold, const TokenNameMap& persistedTokens);

// The decisions of the rows: each colour of a row takes the row's target and hidden flag
// (later rows win).
PaletteDecisions decisionsOf(const std::vector<PaletteEntry>& entries);

// Lays decisions on the rows by colour: a row takes the target of the first of its colours
// that has one (none when none has) and is hidden when one of its colours is.
void applyDecisions(std::vector<PaletteEntry>& entries, const PaletteDecisions& decisions);

// What one palette change did: the colours whose decisions it changed, and their decisions
// before and after it.
struct PaletteChange {
    QSet<QString> colors;
    PaletteDecisions before;
    PaletteDecisions after;
};
PaletteChange changeBetween(const PaletteDecisions& before, const PaletteDecisions& after);

// The rows with the decisions of `state` (a change's before or after) laid on the change's
// colours; the decisions of every other colour stay as they are.
void applyChange(std::vector<PaletteEntry>& entries, const QSet<QString>& colors, const PaletteDecisions& state);

// Canonical colour → target for every colour of every targeted row, hidden rows included;
// later rows win. Empty when nothing is targeted.
RemapTable remapTable(const std::vector<PaletteEntry>& entries);

// The target a typed colour sets on a row with `source`: none for none, for text that is
// no hex colour and for the source itself (any case); else lower-case "#rrggbb".
std::optional<QString> normalizedTarget(const std::optional<QString>& input, const QString& source);

// The inverse and the grey of a source colour as "#rrggbb"; none when it is no hex colour.
std::optional<QString> invertedColor(const QString& source);
std::optional<QString> desaturatedColor(const QString& source);

// The colours to hide on the canvas, which shows the mapped text: every colour of every hidden
// row (its target instead when it has one), in row order.
QStringList hiddenColors(const std::vector<PaletteEntry>& entries);

// The rows filtered by the search text (substring of source, target or token name, all
// lower-cased; a search of only blanks keeps all) and stably ordered by `sort`.
std::vector<PaletteEntry> visibleEntries(const std::vector<PaletteEntry>& entries, const QString& search,
                                         PaletteSort sort);

// Rows whose target differs from their source.
int mappedCount(const std::vector<PaletteEntry>& entries);

// Retargets every row to the theme colour nearest its source (the theme's text as written;
// a row without a comparable colour keeps its target). False, changing nothing, when the
// theme has no colours.
bool applyTheme(std::vector<PaletteEntry>& entries, const QStringList& themeColors);

// The targets of the rows in row order without repeats: the colours of a new theme.
QStringList targetsForTheme(const std::vector<PaletteEntry>& entries);

// The id of the row of a colour reported by a canvas click: canonicalised, matched
// against sources first, then against group members. None for non-colours and misses.
std::optional<QString> entryIDForPickedColor(const std::vector<PaletteEntry>& entries, const QString& reported);

// The index of the first row with this id, or none.
std::optional<std::size_t> indexOfEntry(const std::vector<PaletteEntry>& entries, const QString& id);

} // namespace PaletteLogic
} // namespace norv
