/*
 * Rebuilds palette rows from a colour scan while the user's choices stay with each colour, not
 * with a row. Choices are spread into tables keyed by lower-cased colour text, then laid back on
 * whatever rows the next scan or grouping yields; undo takes the same route through decisionsOf
 * and applyDecisions. Other functions turn rows into a remap table, a filtered view, theme colours
 * or a row id. No state is kept between calls, so results depend on the arguments alone. ColorMath
 * and CanonHex work on std::string, hence the conversions through utf8.
 */
#include "model/palette_logic.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "document/canon_hex.h"
#include "document/color_math.h"

namespace norv::PaletteLogic {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The decisions of the previous rows, keyed by colour.
struct Carried {
    QHash<QString, QString> targets;
    QSet<QString> hidden;
    QHash<QString, QString> tokens;
};

// Gives a row's decisions to all the colours it stands for, so they survive a change of grouping.
// A group of #ff0000 and #fe0000 with target #00ff00 yields that target under both keys, and both
// single rows show it once grouping is off.
Carried collect(const std::vector<PaletteEntry>& previous, const TokenNameMap& persistedTokens)
{
    Carried carried;
    // Saved names go in first because insert replaces an existing value: a name on a row must win
    // over the saved one. The keys are taken as they stand, so they must already be in colorKey
    // form.
    for (auto it = persistedTokens.cbegin(); it != persistedTokens.cend(); ++it)
        carried.tokens.insert(it.key(), it.value());
    for (const PaletteEntry& entry : previous) {
        for (const QString& color : entryColors(entry)) {
            const QString key = colorKey(color);
            if (entry.target)
                carried.targets.insert(key, *entry.target);
            if (entry.hidden)
                carried.hidden.insert(key);
            // An empty name counts as no name here; inserting it would wipe out the saved name for
            // that colour.
            if (entry.tokenName && !entry.tokenName->isEmpty())
                carried.tokens.insert(key, *entry.tokenName);
        }
    }
    return carried;
}

std::optional<QString> lookup(const QHash<QString, QString>& table, const QString& key)
{
    auto it = table.constFind(key);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// Blanks the search trims: space separators and tab, never line breaks.
bool isSearchBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Text that does not parse sorts as hue 0 instead of dropping its row from the list.
double hueOf(const QString& source)
{
    auto rgb = ColorMath::parseHex(utf8(source));
    return rgb ? ColorMath::hue(*rgb) : 0.0;
}

} // namespace

QString colorKey(const QString& color)
{
    return color.toLower();
}

// Never empty: an ungrouped row has no members and falls back to its source, while a group of one
// lists its single member.
QStringList entryColors(const PaletteEntry& entry)
{
    return entry.clusterMembers.isEmpty() ? QStringList{entry.source} : entry.clusterMembers;
}

std::vector<PaletteEntry> rebuildEntries(const std::vector<PaletteEntry>& previous,
                                         const std::vector<PaletteRaw>& raw, bool groupSimilar,
                                         double threshold, const TokenNameMap& persistedTokens)
{
    const Carried carried = collect(previous, persistedTokens);

    std::vector<PaletteEntry> flat;
    flat.reserve(raw.size());
    for (const PaletteRaw& item : raw) {
        const QString key = colorKey(QString::fromStdString(item.color));
        PaletteEntry entry;
        // The lower-cased colour doubles as the row's id, so an ungrouped row keeps its id from
        // one scan to the next.
        entry.id = key;
        entry.source = key;
        entry.target = lookup(carried.targets, key);
        entry.count = item.count;
        entry.fillCount = item.fill;
        entry.strokeCount = item.stroke;
        entry.stopCount = item.stop;
        entry.otherCount = item.other;
        entry.firstOrder = item.firstOrder;
        entry.hidden = carried.hidden.contains(key);
        entry.tokenName = lookup(carried.tokens, key);
        flat.push_back(std::move(entry));
    }
    // Rows leave here without clusterMembers, which is how entryColors tells them from groups.
    if (!groupSimilar)
        return flat;

    // Leaders must precede their members: most used first, scan order among equals.
    std::stable_sort(flat.begin(), flat.end(),
                     [](const PaletteEntry& a, const PaletteEntry& b) { return a.count > b.count; });
    // Runs parallel to flat: sources[i] must stay the text of flat[i], since the grouping loop
    // looks up leaders by this index. Neither may be reordered from here on.
    std::vector<std::string> sources;
    sources.reserve(flat.size());
    for (const PaletteEntry& entry : flat)
        sources.push_back(utf8(entry.source));
    const auto leaders = ColorMath::clusterByDeltaE(sources, threshold);

    std::vector<PaletteEntry> groups;
    QHash<QString, std::size_t> groupOf;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const PaletteEntry& e = flat[i];
        auto leaderIt = leaders.find(sources[i]);
        // A colour absent from the cluster result leads a group of its own, so no scanned colour
        // is lost.
        const QString leader = leaderIt == leaders.end() ? e.source : QString::fromStdString(leaderIt->second);
        auto found = groupOf.constFind(leader);
        if (found == groupOf.constEnd()) {
            // The copy brings the first colour's counts and firstOrder with it. That is why this
            // branch ends in continue: falling through to the additions below would count the
            // colour twice.
            PaletteEntry group = e;
            group.id = leader;
            group.source = leader;
            group.clusterMembers = {e.source};
            // The leader's target has priority, then that of the colour at hand; later members
            // fill the gap only while it is empty. With #ff0000 leading untargeted, then #fe0000 →
            // #111111 and #fd0000 → #222222 in that order, the group gets #111111.
            group.target = lookup(carried.targets, leader);
            if (!group.target)
                group.target = lookup(carried.targets, e.source);
            // One hidden colour hides the whole group. Since collect spreads a row's flag over its
            // members, after the next rebuild from these rows all of them count as hidden, even
            // when ungrouped.
            group.hidden = carried.hidden.contains(leader) || carried.hidden.contains(e.source);
            group.tokenName = lookup(carried.tokens, leader);
            if (!group.tokenName)
                group.tokenName = lookup(carried.tokens, e.source);
            // Stores a position, not a pointer, because push_back may move the groups in memory.
            // It is taken before the push, so size() is the index the new group will get.
            groupOf.insert(leader, groups.size());
            groups.push_back(std::move(group));
            continue;
        }
        PaletteEntry& group = groups[*found];
        group.count += e.count;
        group.fillCount += e.fillCount;
        group.strokeCount += e.strokeCount;
        group.stopCount += e.stopCount;
        group.otherCount += e.otherCount;
        // A group sorts by its earliest use: a leader first seen at 7 with a member seen at 2 gets
        // 2.
        group.firstOrder = std::min(group.firstOrder, e.firstOrder);
        group.clusterMembers.append(e.source);
        if (!group.target)
            group.target = lookup(carried.targets, e.source);
        if (carried.hidden.contains(e.source))
            group.hidden = true;
        if (!group.tokenName)
            group.tokenName = lookup(carried.tokens, e.source);
    }
    return groups;
}

// Spreads decisions over colours as collect does, but leaves token names out, so undo built on
// this never touches them. A later row without a target does not erase one set by an earlier row
// for the same colour.
PaletteDecisions decisionsOf(const std::vector<PaletteEntry>& entries)
{
    PaletteDecisions decisions;
    for (const PaletteEntry& entry : entries) {
        for (const QString& color : entryColors(entry)) {
            const QString key = colorKey(color);
            if (entry.target)
                decisions.targets.insert(key, *entry.target);
            if (entry.hidden)
                decisions.hidden.insert(key);
        }
    }
    return decisions;
}

void applyDecisions(std::vector<PaletteEntry>& entries, const PaletteDecisions& decisions)
{
    for (PaletteEntry& entry : entries) {
        // Cleared first, so a row none of whose colours has a decision ends up untargeted and
        // visible instead of keeping its old state.
        entry.target.reset();
        entry.hidden = false;
        for (const QString& color : entryColors(entry)) {
            const QString key = colorKey(color);
            // Only the first targeted colour counts, so the order of clusterMembers decides
            // between members with different targets.
            if (!entry.target) {
                if (auto it = decisions.targets.constFind(key); it != decisions.targets.constEnd())
                    entry.target = *it;
            }
            entry.hidden = entry.hidden || decisions.hidden.contains(key);
        }
    }
}

PaletteChange changeBetween(const PaletteDecisions& before, const PaletteDecisions& after)
{
    PaletteChange change;
    auto compare = [&](const QString& key) {
        // value() gives a null string for a missing key, and QString treats null and empty as
        // equal. The contains checks are what tell "no target" from "empty target".
        if (before.targets.value(key) != after.targets.value(key) || before.targets.contains(key) != after.targets.contains(key)
            || before.hidden.contains(key) != after.hidden.contains(key))
            change.colors.insert(key);
    };
    // A colour targeted on both sides is compared twice, which does no harm because the changed
    // colours are collected in a set.
    for (const QString& key : before.targets.keys() + after.targets.keys())
        compare(key);
    for (const QString& key : before.hidden + after.hidden)
        compare(key);
    // A colour listed in colors but missing from a side means "no decision" there. If #ff0000 goes
    // from untargeted to #00ff00, before.targets stays empty and after.targets holds the pair;
    // applyChange reads the gap as a removal.
    for (const QString& key : change.colors) {
        if (before.targets.contains(key))
            change.before.targets.insert(key, before.targets.value(key));
        if (after.targets.contains(key))
            change.after.targets.insert(key, after.targets.value(key));
        if (before.hidden.contains(key))
            change.before.hidden.insert(key);
        if (after.hidden.contains(key))
            change.after.hidden.insert(key);
    }
    return change;
}

// Takes the rows apart into decisions by colour, overwrites those of the changed colours and lays
// everything back. Because it works by colour and not by row, a recorded change still applies
// after the rows have been regrouped.
void applyChange(std::vector<PaletteEntry>& entries, const QSet<QString>& colors, const PaletteDecisions& state)
{
    PaletteDecisions decisions = decisionsOf(entries);
    for (const QString& key : colors) {
        if (state.targets.contains(key))
            decisions.targets.insert(key, state.targets.value(key));
        else
            decisions.targets.remove(key);
        if (state.hidden.contains(key))
            decisions.hidden.insert(key);
        else
            decisions.hidden.remove(key);
    }
    applyDecisions(entries, decisions);
}

RemapTable remapTable(const std::vector<PaletteEntry>& entries)
{
    RemapTable table;
    for (const PaletteEntry& entry : entries) {
        if (!entry.target)
            continue;
        const std::string target = utf8(*entry.target);
        for (const QString& color : entryColors(entry)) {
            // Keys must be canonical to match a table looked up by canonical colour; a colour with
            // no canonical form is left out. The target is passed on as written.
            if (auto canonical = CanonHex::canonical(utf8(color)))
                table[*canonical] = target;
        }
    }
    return table;
}

std::optional<QString> normalizedTarget(const std::optional<QString>& input, const QString& source)
{
    if (!input)
        return std::nullopt;
    auto rgb = ColorMath::parseHex(utf8(*input));
    if (!rgb)
        return std::nullopt;
    const QString hex = QString::fromStdString(ColorMath::toHex(*rgb));
    // Mapping a colour to itself counts as no mapping: "#FF0000" typed on #ff0000 gives none. The
    // source is only lower-cased, so it must already have the form toHex writes.
    if (hex == source.toLower())
        return std::nullopt;
    return hex;
}

std::optional<QString> invertedColor(const QString& source)
{
    auto rgb = ColorMath::parseHex(utf8(source));
    if (!rgb)
        return std::nullopt;
    return QString::fromStdString(ColorMath::toHex(ColorMath::invert(*rgb)));
}

std::optional<QString> desaturatedColor(const QString& source)
{
    auto rgb = ColorMath::parseHex(utf8(source));
    if (!rgb)
        return std::nullopt;
    return QString::fromStdString(ColorMath::toHex(ColorMath::desaturate(*rgb)));
}

QStringList hiddenColors(const std::vector<PaletteEntry>& entries)
{
    QStringList colors;
    for (const PaletteEntry& entry : entries) {
        // The page shows the mapped text: a remapped row's elements are painted in its target.
        if (entry.hidden)
            colors += entry.target ? QStringList{*entry.target} : entryColors(entry);
    }
    return colors;
}

std::vector<PaletteEntry> visibleEntries(const std::vector<PaletteEntry>& entries, const QString& search,
                                         PaletteSort sort)
{
    std::vector<PaletteEntry> rows;
    // all_of is true for an empty range, so an empty search also keeps every row.
    const bool onlyBlanks = std::all_of(search.begin(), search.end(), isSearchBlank);
    if (onlyBlanks) {
        rows = entries;
    } else {
        // The needle keeps its surrounding blanks: "ff " does not find "#ff8800".
        const QString needle = search.toLower();
        for (const PaletteEntry& entry : entries) {
            // Group members are not searched: "fe0000" misses a group led by #ff0000 unless its
            // target or token name contains that text.
            if (entry.source.toLower().contains(needle) || (entry.target && entry.target->toLower().contains(needle))
                || (entry.tokenName && entry.tokenName->toLower().contains(needle)))
                rows.push_back(entry);
        }
    }
    switch (sort) {
    case PaletteSort::usage:
        std::stable_sort(rows.begin(), rows.end(),
                         [](const PaletteEntry& a, const PaletteEntry& b) { return a.count > b.count; });
        break;
    case PaletteSort::hue: {
        // Works out each hue once instead of in every comparison. The rows are moved out and back,
        // so the emptied originals must be cleared before refilling.
        std::vector<std::pair<double, PaletteEntry>> keyed;
        keyed.reserve(rows.size());
        for (PaletteEntry& row : rows)
            keyed.emplace_back(hueOf(row.source), std::move(row));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.clear();
        for (auto& [hue, row] : keyed)
            rows.push_back(std::move(row));
        break;
    }
    case PaletteSort::order:
        std::stable_sort(rows.begin(), rows.end(),
                         [](const PaletteEntry& a, const PaletteEntry& b) { return a.firstOrder < b.firstOrder; });
        break;
    }
    return rows;
}

// Counts rows, not colours: a mapped group of three adds one.
int mappedCount(const std::vector<PaletteEntry>& entries)
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const PaletteEntry& e) { return e.isMapped(); }));
}

bool applyTheme(std::vector<PaletteEntry>& entries, const QStringList& themeColors)
{
    if (themeColors.isEmpty())
        return false;
    std::vector<std::string> candidates;
    candidates.reserve(themeColors.size());
    for (const QString& color : themeColors)
        candidates.push_back(utf8(color));
    for (PaletteEntry& entry : entries) {
        // Distance is measured from the source, not the current target, so trying several themes
        // in turn does not drift. A group is judged by its leader alone, and hidden rows are
        // retargeted too.
        if (auto nearest = ColorMath::nearest(utf8(entry.source), candidates))
            entry.target = QString::fromStdString(*nearest);
    }
    return true;
}

QStringList targetsForTheme(const std::vector<PaletteEntry>& entries)
{
    QStringList colors;
    for (const PaletteEntry& entry : entries) {
        if (entry.target && !colors.contains(*entry.target))
            colors.append(*entry.target);
    }
    return colors;
}

std::optional<QString> entryIDForPickedColor(const std::vector<PaletteEntry>& entries, const QString& reported)
{
    auto canonical = CanonHex::canonical(utf8(reported));
    if (!canonical)
        return std::nullopt;
    const QString c = QString::fromStdString(*canonical);
    // Needs a full pass over the sources before members are tried; in a single mixed loop, an
    // earlier group merely containing the colour would beat the row it leads.
    for (const PaletteEntry& entry : entries) {
        if (entry.source.toLower() == c)
            return entry.id;
    }
    for (const PaletteEntry& entry : entries) {
        for (const QString& member : entry.clusterMembers) {
            if (member.toLower() == c)
                return entry.id;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> indexOfEntry(const std::vector<PaletteEntry>& entries, const QString& id)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace norv::PaletteLogic
