/*
 * Turns a fixed list of help entries into the rows of text for the card. keyboardHelpRows() walks
 * the list in order: gesture entries pass through with their fixed keys, while command entries ask
 * the given lookup for each shortcut and format it with helpKeyText(). By default the lookup is
 * tableShortcut(), which reads the command table; a caller can pass another to show different
 * bindings.
 */
#include "ui/help/help_rows.h"

namespace norv {

const std::vector<HelpEntry>& keyboardHelpEntries()
{
    using C = CommandID;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<HelpEntry> entries = {
        {{C::openSVG}, {}, QStringLiteral("Open SVG")},
        {{C::openBatchFolder}, {}, QStringLiteral("Open Folder as Batch")},
        {{C::pasteSVG}, {}, QStringLiteral("Paste SVG")},
        {{C::quickExport}, {}, QStringLiteral("Re-export (last settings)")},
        {{C::exportWindow}, {}, QStringLiteral("Export\u2026")},
        {{C::openCodegen}, {}, QStringLiteral("Open Codegen\u2026")},
        {{C::toggleRawEditor}, {}, QStringLiteral("Toggle Raw Editor")},
        {{C::resetAllMappings}, {}, QStringLiteral("Reset all mappings")},
        {{C::focusSearch}, {}, QStringLiteral("Focus palette search")},
        {{C::fit}, {}, QStringLiteral("Fit")},
        {{C::actualSize}, {}, QStringLiteral("Actual size")},
        {{C::zoomIn, C::zoomOut}, {}, QStringLiteral("Zoom in / out")},
        {{C::toggleInspector}, {}, QStringLiteral("Toggle inspector")},
        {{C::keyboardHelp}, {}, QStringLiteral("This help")},
        // The canvas pans while Ctrl or Alt is held and zooms with Ctrl and the wheel.
        {{}, QStringLiteral("Alt + drag"), QStringLiteral("Pan canvas")},
        {{}, QStringLiteral("Ctrl + scroll"), QStringLiteral("Zoom canvas")},
    };
    return entries;
}

QString helpKeyText(const QKeySequence& keys)
{
    // "Ctrl+-" ends in "+-" and gets its last character replaced, while "Ctrl++" is left alone. A
    // bare "-" has no joining plus and also stays as it is.
    QString text = shortcutText(keys);
    // The minus key reads as a true minus sign beside the "+" that joins the keys.
    if (text.endsWith(QLatin1String("+-")))
        text.replace(text.size() - 1, 1, QChar(0x2212));
    return text;
}

std::optional<QKeySequence> tableShortcut(CommandID id)
{
    const CommandDefinition& spec = commandDefinition(id);
    if (spec.shortcuts.isEmpty())
        return std::nullopt;
    // Further shortcuts of the same command are not shown on the card.
    return spec.shortcuts.first();
}

std::vector<HelpRow> keyboardHelpRows(const ShortcutLookup& shortcutOf)
{
    std::vector<HelpRow> rows;
    for (const HelpEntry& entry : keyboardHelpEntries()) {
        // An entry without commands is a gesture and needs no lookup, so it is listed whatever the
        // shortcuts are.
        if (entry.commands.isEmpty()) {
            rows.push_back({entry.gestureKeys, entry.description});
            continue;
        }
        // Gathers the keys of one entry. If only one of two commands has a shortcut, that one
        // stands alone without a slash; if neither has, the row is dropped.
        QStringList keys;
        for (CommandID id : entry.commands) {
            // The lookup may answer with nothing or with an empty sequence, and both count as no
            // shortcut.
            const auto shortcut = shortcutOf(id);
            if (shortcut && !shortcut->isEmpty())
                keys << helpKeyText(*shortcut);
        }
        if (!keys.isEmpty())
            rows.push_back({keys.join(QStringLiteral(" / ")), entry.description});
    }
    return rows;
}

} // namespace norv
