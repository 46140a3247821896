#include "ui/help/help_rows.h"

#include <QHash>

namespace norv {

const std::vector<HelpEntry>& keyboardHelpEntries()
{
    static const std::vector<HelpEntry> entries = {
        {{QStringLiteral("open")}, {}, QStringLiteral("Open SVG")},
        {{QStringLiteral("openBatch")}, {}, QStringLiteral("Open Folder as Batch")},
        {{QStringLiteral("paste")}, {}, QStringLiteral("Paste SVG")},
        {{QStringLiteral("quickExport")}, {}, QStringLiteral("Re-export (last settings)")},
        {{QStringLiteral("export")}, {}, QStringLiteral("Export\u2026")},
        {{QStringLiteral("codegen")}, {}, QStringLiteral("Open Codegen\u2026")},
        {{QStringLiteral("toggleEditor")}, {}, QStringLiteral("Toggle Raw Editor")},
        {{QStringLiteral("resetMappings")}, {}, QStringLiteral("Reset all mappings")},
        {{QStringLiteral("focusSearch")}, {}, QStringLiteral("Focus palette search")},
        {{QStringLiteral("fit")}, {}, QStringLiteral("Fit")},
        {{QStringLiteral("actualSize")}, {}, QStringLiteral("Actual size")},
        {{QStringLiteral("zoomIn"), QStringLiteral("zoomOut")}, {}, QStringLiteral("Zoom in / out")},
        {{QStringLiteral("toggleInspector")}, {}, QStringLiteral("Toggle inspector")},
        {{QStringLiteral("help")}, {}, QStringLiteral("This help")},
        // The canvas pans while Ctrl or Alt is held and zooms with Ctrl and the wheel.
        {{}, QStringLiteral("Alt + drag"), QStringLiteral("Pan canvas")},
        {{}, QStringLiteral("Ctrl + scroll"), QStringLiteral("Zoom canvas")},
    };
    return entries;
}

QString helpKeyText(const QKeySequence& keys)
{
    QString text = keys.toString(QKeySequence::PortableText);
    // The minus key reads as a true minus sign beside the "+" that joins the keys.
    if (text.endsWith(QLatin1String("+-")))
        text.replace(text.size() - 1, 1, QChar(0x2212));
    return text;
}

std::vector<HelpRow> keyboardHelpRows(const std::function<std::optional<QKeySequence>(const QString& id)>& shortcutOf)
{
    std::vector<HelpRow> rows;
    for (const HelpEntry& entry : keyboardHelpEntries()) {
        if (entry.commandIDs.isEmpty()) {
            rows.push_back({entry.gestureKeys, entry.description});
            continue;
        }
        QStringList keys;
        for (const QString& id : entry.commandIDs) {
            const auto shortcut = shortcutOf(id);
            if (shortcut && !shortcut->isEmpty())
                keys << helpKeyText(*shortcut);
        }
        if (!keys.isEmpty())
            rows.push_back({keys.join(QStringLiteral(" / ")), entry.description});
    }
    return rows;
}

std::optional<QKeySequence> menuShortcut(const QString& commandID)
{
    static const QHash<QString, QKeySequence> shortcuts = {
        {QStringLiteral("open"), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("openBatch"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {QStringLiteral("paste"), QKeySequence(Qt::CTRL | Qt::Key_V)},
        {QStringLiteral("quickExport"), QKeySequence(Qt::CTRL | Qt::Key_E)},
        {QStringLiteral("export"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {QStringLiteral("codegen"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {QStringLiteral("toggleEditor"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)},
        {QStringLiteral("resetMappings"), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {QStringLiteral("focusSearch"), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("fit"), QKeySequence(Qt::CTRL | Qt::Key_0)},
        {QStringLiteral("actualSize"), QKeySequence(Qt::CTRL | Qt::Key_1)},
        {QStringLiteral("zoomIn"), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {QStringLiteral("zoomOut"), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {QStringLiteral("toggleInspector"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {QStringLiteral("help"), QKeySequence(Qt::CTRL | Qt::Key_Slash)},
    };
    const auto it = shortcuts.constFind(commandID);
    if (it == shortcuts.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace norv
