#pragma once
// The rows of the keyboard help card: each command row takes its keys from the command it
// names, so the card always shows the shortcuts the menus really bind; the canvas gestures
// close the list.
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace norv {

struct HelpRow {
    QString keys;
    QString description;
    bool operator==(const HelpRow&) const = default;
};

// One line of the card: the command(s) whose shortcuts it shows, or fixed keys for a gesture.
struct HelpEntry {
    QStringList commandIDs; // two ids read "<first> / <second>"
    QString gestureKeys;    // used when commandIDs is empty
    QString description;
};
// The sixteen lines, in the order the card shows them.
const std::vector<HelpEntry>& keyboardHelpEntries();

// How a shortcut reads on the card: Ctrl, Alt and Shift spelled out, the minus key as "−".
QString helpKeyText(const QKeySequence& keys);

// The rows for a lookup of each command's shortcut; a command without one is left out.
std::vector<HelpRow> keyboardHelpRows(const std::function<std::optional<QKeySequence>(const QString& id)>& shortcutOf);

// The shortcuts of the application's menu commands, by command id.
std::optional<QKeySequence> menuShortcut(const QString& commandID);

} // namespace norv
