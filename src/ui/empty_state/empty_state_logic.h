#pragma once
// What the empty work area shows, decided from plain values: the fixed texts, the frame's
// brightness while a file hovers, and the recent-file tiles.
#include <QString>
#include <QUrl>

#include <vector>

#include "model/value_types.h"

namespace norv {

namespace EmptyStateText {
inline const QString kTitle = QStringLiteral("Drop SVG here or click to open");
inline const QString kWays = QStringLiteral("File \u00b7 paste from clipboard (Ctrl+V) \u00b7 recent");
inline const QString kDragHint = QStringLiteral("Drag & drop SVG anywhere");
inline const QString kRecent = QStringLiteral("Recent");
} // namespace EmptyStateText

// The dashed frame's stroke opacity: brighter while a drag hovers over the work area.
double dropFrameStrokeOpacity(bool dragOver);

// The three buttons of the drop frame, in order.
struct EmptyStateButton {
    QString id; // "open", "paste", "sample"
    QString title;
    QString symbol;
    QString help; // names the menu shortcut where there is one
};
const std::vector<EmptyStateButton>& emptyStateButtons();

// One recent-file tile.
struct RecentTile {
    QString name; // the file name, as is
    QUrl url;
    bool hasThumbnail = false;
};
// Every recent file as a tile, in list order; no tiles means no "Recent" row at all.
std::vector<RecentTile> recentTiles(const std::vector<RecentFile>& recents);

} // namespace norv
