/*
 * Applies the assistant's palette changes to rows in memory and words the short report of a turn.
 * A lookup from lower-cased colour to row position is built once, and each mutation is then
 * resolved through it, changing the row and the caller's token map in place. Nothing is announced
 * here, so the caller has to act on the returned flag.
 */
#include "model/ai_turn_logic.h"
#include "model/codegen/token_names.h"

#include <QHash>

namespace norv::AITurnLogic {

bool applyPaletteMutations(std::vector<PaletteEntry>& entries, const std::vector<PaletteMutation>& mutations,
                           TokenNameMap& tokens)
{
    if (mutations.empty())
        return false;
    QHash<QString, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        index.insert(entries[i].source.toLower(), i);
        // Members lead to the row of their group: a mutation for #FF0001, grouped under #FF0000,
        // retargets that whole row.
        for (const QString& member : entries[i].clusterMembers)
            index.insert(member.toLower(), i);
    }
    bool changed = false;
    for (const PaletteMutation& mutation : mutations) {
        const QString key = QString::fromStdString(mutation.sourceHex).toLower();
        const auto found = index.constFind(key);
        // A colour without a row is skipped and the later mutations still apply.
        if (found == index.constEnd())
            continue;
        PaletteEntry& entry = entries[*found];
        entry.target = mutation.targetHex ? std::optional<QString>(QString::fromStdString(*mutation.targetHex)) : std::nullopt;
        // The assistant's name is kept as given (code generation derives valid identifiers
        // from it), except one that would change how the text reads: that one is not taken.
        const QString token = mutation.tokenName ? QString::fromStdString(*mutation.tokenName).trimmed() : QString();
        // A blank or refused name leaves the row's earlier name alone, while the target set above
        // stands.
        if (!token.isEmpty() && !TokenNames::hasRefusedCharacters(token)) {
            entry.tokenName = token;
            tokens.insert(key, token);
        }
        changed = true;
    }
    return changed;
}

QString toast(std::size_t mutationCount, bool documentPart)
{
    QString palette;
    if (mutationCount > 0)
        palette = QString::number(static_cast<qulonglong>(mutationCount)) +
                  (mutationCount == 1 ? QStringLiteral(" palette entry") : QStringLiteral(" palette entries"));
    const QString document = documentPart ? QStringLiteral("document") : QString();
    QString text = QStringLiteral("AI \u00B7 ") + palette;
    if (!palette.isEmpty() && !document.isEmpty())
        text += QStringLiteral(" \u00B7 ");
    return text + document;
}

} // namespace norv::AITurnLogic
