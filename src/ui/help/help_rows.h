#pragma once
// The rows of the keyboard help card. Each command row takes its keys from the command
// table, so the card always shows the shortcuts the menus really bind; the canvas gestures
// close the list.
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "ui/commands/command_table.h"

namespace norv {

struct HelpRow {
    QString keys;
    QString description;
    bool operator==(const HelpRow&) const = default;
};

// One line of the card: the command(s) whose shortcuts it shows, or fixed keys for a gesture.
struct HelpEntry {
    QList<CommandID> commands; // two commands read "<first> / <second>"
    QString gestureKeys;       // used when there is no command
    QString description;
};
// The sixteen lines, in the order the card shows them.
const std::vector<HelpEntry>& keyboardHelpEntries();

// How a shortcut reads on the card: Ctrl, Alt and Shift spelled out, the minus key as "−".
QString helpKeyText(const QKeySequence& keys);

// A command's shortcut as the card shows it; none for a command without one.
using ShortcutLookup = std::function<std::optional<QKeySequence>(CommandID)>;
// The command table's own first shortcut of each command.
std::optional<QKeySequence> tableShortcut(CommandID id);

// The rows for a lookup of each command's shortcut; a command without one is left out.
std::vector<HelpRow> keyboardHelpRows(const ShortcutLookup& shortcutOf = tableShortcut);

} // namespace norv
