// The one place where a finished assistant run changes the model: its palette changes and,
// outside a batch, its final document text, as one undo step.
#include "model/app_model.h"

#include <QPointer>

#include "document/palette_scanner.h"
#include "model/ai_turn_logic.h"
#include "model/batch_logic.h"
#include "model/palette_logic.h"

namespace norv {

void AppModel::applyAITurn(const std::vector<PaletteMutation>& paletteMutations, const std::optional<QString>& finalSVG,
                           const std::optional<QString>& originalSVG)
{
    // The mapped text as the user saw it before the turn: the undo step's before text.
    const QString before = applyMappings(loadedSVG_.value_or(QString()));

    bool paletteChanged = false;
    if (!paletteMutations.empty()) {
        auto entries = entries_;
        paletteChanged = AITurnLogic::applyPaletteMutations(entries, paletteMutations, codegen_->persistedTokens);
        if (paletteChanged)
            setEntries(std::move(entries));
    }

    // The final text is compared with the run's starting text and with the current text,
    // never those two with each other: edits made while the run went are replaced too.
    const bool replaceDocument = finalSVG && !batchMode_ && (!originalSVG || *originalSVG != *finalSVG) &&
                                 (!loadedSVG_ || *loadedSVG_ != *finalSVG);
    if (replaceDocument) {
        const QString& text = *finalSVG;
        const std::string utf8 = text.toStdString();
        setLoadedSVG(text);
        std::vector<PaletteRaw> palette = SVGPaletteScanner::scan(utf8);
        setElementCount(BatchLogic::elementCount(palette));
        setRawPalette(std::move(palette));
        setRootDimensionsFrom(utf8);
        // Also rebuilds the tree, from the mapped text: a tree of the unmapped text would
        // be replaced at once.
        rebuildEntries(false);
    }

    if (!paletteChanged && !replaceDocument)
        return;

    setDirty(true);
    scheduleAutosave();
    persist();
    const QString after = applyMappings(loadedSVG_.value_or(QString()));
    const double zoom = zoom_;
    const QSizeF pan = pan_;
    QPointer<AppModel> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak, after, zoom, pan] {
            if (!weak)
                return;
            weak->canvas_->load(after, [weak, zoom, pan](std::optional<QString>) {
                if (!weak)
                    return;
                weak->canvas_->setColorBlindMode(weak->colorBlindMode_, [weak, zoom, pan](std::optional<QString>) {
                    if (!weak)
                        return;
                    weak->canvas_->setTransform(zoom, pan, [weak](std::optional<QString>) {
                        if (!weak)
                            return;
                        // A new page shows every colour; hide what the palette hides.
                        const QStringList hidden = PaletteLogic::hiddenColors(weak->entries_);
                        if (!hidden.isEmpty())
                            weak->canvas_->setHiddenColors(hidden, [](std::optional<int>) {});
                    });
                });
            });
        },
        Qt::QueuedConnection);
    undoCoordinator_.registerStep(before, after, QStringLiteral("AI Edit"));
    setToast(AITurnLogic::toast(paletteMutations.size(), finalSVG && !batchMode_));
}

} // namespace norv
