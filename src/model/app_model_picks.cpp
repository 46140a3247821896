// Links between the palette and the canvas: a clicked colour highlights its palette row
// for a moment, hovering a row outlines its colour on the page, and the colour-vision
// simulation goes to the page.
#include "model/app_model.h"

#include <QPointer>

#include "model/palette_logic.h"

namespace norv {

void AppModel::handleCanvasPick(const QString& color)
{
    const std::optional<QString> id = PaletteLogic::entryIDForPickedColor(entries_, color);
    if (!id)
        return;
    setHighlightedSourceID(*id);
    if (highlightClearTask_)
        highlightClearTask_->cancel();
    // The timer clears only the highlight it set.
    QPointer<AppModel> weak(this);
    highlightClearTask_ = scheduler_->schedule(kPickHighlightDuration, [weak, id] {
        if (weak && weak->highlightedSourceID_ == id)
            weak->setHighlightedSourceID(std::nullopt);
    });
}

void AppModel::hover(const std::optional<QString>& color)
{
    setHoverColorValue(color);
    canvas_->highlight(color, [](std::optional<int>) {});
}

void AppModel::setColorBlindMode(ColorBlindMode mode)
{
    setColorBlindModeValue(mode);
    canvas_->setColorBlindMode(mode, [](std::optional<QString>) {});
}

} // namespace norv
