/*
 * Filters and describes saved themes without keeping any state: which are chosen, which dots stand
 * for one, and whether the folder hint applies.
 */
#include "ui/export/theme_variants_logic.h"

#include <algorithm>

#include "document/color_math.h"

namespace norv {

std::vector<AppTheme> selectedThemes(const std::vector<AppTheme>& themes, const std::set<QUuid>& chosen)
{
    std::vector<AppTheme> out;
    // Walks the themes rather than the set, because the set is sorted by id and would lose the
    // saved order.
    std::copy_if(themes.begin(), themes.end(), std::back_inserter(out),
                 [&](const AppTheme& theme) { return chosen.count(theme.id) > 0; });
    return out;
}

std::vector<QColor> themeDots(const AppTheme& theme)
{
    std::vector<QColor> dots;
    // Themes with fewer than four colours get fewer dots, and one without colours gets none. An
    // unreadable colour still takes its place, so later dots do not shift.
    const qsizetype count = std::min<qsizetype>(4, theme.colors.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (auto rgb = ColorMath::parseHex(theme.colors[i].toStdString()))
            dots.push_back(QColor::fromRgbF(float(rgb->r), float(rgb->g), float(rgb->b)));
        else
            dots.push_back(QColor(0x8e, 0x8e, 0x93)); // the system gray
    }
    return dots;
}

bool showsThemeFolderHint(const std::vector<AppTheme>& themes, const std::set<QUuid>& chosen)
{
    return !chosen.empty() && !themes.empty();
}

} // namespace norv
