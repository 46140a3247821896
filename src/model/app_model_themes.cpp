// Themes: a named list of colours laid over the palette by nearest colour, saved from the
// current targets, deleted by id. The list is part of the saved application state.
#include "model/app_model.h"

#include <QUuid>

#include <algorithm>

#include "model/palette_logic.h"

namespace norv {

void AppModel::applyTheme(const AppTheme& theme)
{
    auto entries = entries_;
    if (!PaletteLogic::applyTheme(entries, theme.colors))
        return;
    commitPaletteChange(std::move(entries), PaletteCanvasWork::reload, QStringLiteral("Apply Theme"));
    setToast(QStringLiteral("Applied theme: ") + theme.name);
}

void AppModel::saveCurrentAsTheme(const QString& name)
{
    const QStringList colors = PaletteLogic::targetsForTheme(entries_);
    if (colors.isEmpty()) {
        setToast(QStringLiteral("No mapped colors to save"));
        return;
    }
    auto themes = themes_;
    themes.push_back(AppTheme{QUuid::createUuid(), name, colors});
    setThemes(std::move(themes));
    persist();
    setToast(QStringLiteral("Saved theme: ") + name);
}

void AppModel::deleteTheme(const QUuid& id)
{
    auto themes = themes_;
    std::erase_if(themes, [&](const AppTheme& theme) { return theme.id == id; });
    setThemes(std::move(themes));
    persist();
}

} // namespace norv
