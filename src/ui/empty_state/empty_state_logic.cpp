/*
 * Plain functions that turn values into what the empty work area shows, touching no widget and
 * keeping no state.
 */
#include "ui/empty_state/empty_state_logic.h"

#include <QFileInfo>

namespace norv {

double dropFrameStrokeOpacity(bool dragOver)
{
    return dragOver ? 0.55 : 0.18;
}

const std::vector<EmptyStateButton>& emptyStateButtons()
{
    static const std::vector<EmptyStateButton> buttons = {
        {QStringLiteral("open"), QStringLiteral("Open SVG\u2026"), QStringLiteral("folder"), QStringLiteral("Open SVG (Ctrl+O)")},
        {QStringLiteral("paste"), QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), QString()},
        {QStringLiteral("sample"), QStringLiteral("Try a Sample"), QStringLiteral("sparkles"), QString()},
    };
    return buttons;
}

std::vector<RecentTile> recentTiles(const std::vector<RecentFile>& recents)
{
    std::vector<RecentTile> tiles;
    tiles.reserve(recents.size());
    for (const RecentFile& recent : recents) {
        // A URL that is not a local file has no local path, so its name comes from the URL's own
        // path.
        const QString path = recent.url.isLocalFile() ? recent.url.toLocalFile() : recent.url.path();
        // An image that is present but null counts as no thumbnail.
        tiles.push_back({QFileInfo(path).fileName(), recent.url, recent.thumbnail.has_value() && !recent.thumbnail->isNull()});
    }
    return tiles;
}

} // namespace norv
