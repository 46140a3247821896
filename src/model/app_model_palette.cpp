// The palette side of the model: rows rebuilt from the raw scan with the user's decisions
// kept by colour, the mapped document produced on demand, and the remap operations.
// The document text itself is never edited here.
#include "model/app_model.h"

#include <QPointer>

#include "document/source_tree.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/palette_logic.h"
#include "model/user_defaults.h"

namespace norv {

SVGTreeResult AppModel::sourceTreeOf(const QString& text)
{
    return SVGTreeBuilder().build(text.toStdString());
}

void AppModel::rebuildEntries(bool reloadCanvas)
{
    setEntries(PaletteLogic::rebuildEntries(entries_, rawPalette_, groupSimilar_, clusterDeltaE_,
                                            codegen_->persistedTokens));
    if (reloadCanvas) {
        QMetaObject::invokeMethod(this, [this] { applyMappingToCanvas(); }, Qt::QueuedConnection);
    } else if (loadedSVG_ && (isLargeText() || defersDocumentOps())) {
        runDocumentOp([this] { remapLarge(false, {}); });
    } else if (loadedSVG_) {
        replaceTreeRoot(sourceTreeOf(applyMappings(*loadedSVG_)));
    }
}

QString AppModel::applyMappings(const QString& svg)
{
    RemapTable table = PaletteLogic::remapTable(entries_);
    // Nothing targeted: the text goes out byte for byte, even when it would not parse.
    if (table.empty())
        return svg;
    try {
        return QString::fromStdString(processSVG(svg.toStdString(), SVGProcessing{std::move(table)}));
    } catch (const SVGParseError& error) {
        setToast(QStringLiteral("SVG parse failed: ") + QString::fromStdString(error.description()));
        return svg;
    }
}

void AppModel::applyMappingToCanvas(std::function<void()> then)
{
    if (!loadedSVG_) {
        if (then)
            then();
        return;
    }
    then = [work = canvasWork(), then] {
        if (then)
            then();
    };
    if (isLargeText() || defersDocumentOps()) {
        // On the worker, after the edits asked for before it, on the text they leave.
        runDocumentOp([this, then] { remapLarge(true, then); });
        return;
    }
    const QString mapped = applyMappings(*loadedSVG_);
    replaceTreeRoot(sourceTreeOf(mapped));
    showMappedOnCanvas(mapped, std::move(then));
}

void AppModel::showMappedOnCanvas(const QString& mapped, std::function<void()> then)
{
    // The same drawing recoloured: it takes the old one's place in the page, which shows the
    // old one until the new one is drawn, with the view laid on in the same step.
    const CanvasView view{zoom_, pan_, colorBlindMode_, PaletteLogic::hiddenColors(entries_)};
    QPointer<AppModel> weak(this);
    canvas_->replaceShowing(mapped, view, [weak, view, then, work = canvasWork()](std::optional<QString>) {
        if (!weak)
            return;
        // What changed while the page drew is laid on now.
        if (weak->colorBlindMode_ != view.mode)
            weak->canvas_->setColorBlindMode(weak->colorBlindMode_, [](std::optional<QString>) {});
        if (weak->zoom_ != view.zoom || weak->pan_ != view.pan)
            weak->canvas_->setTransform(weak->zoom_, weak->pan_, [](std::optional<QString>) {});
        const QStringList hidden = PaletteLogic::hiddenColors(weak->entries_);
        if (hidden != view.hiddenColors)
            weak->canvas_->setHiddenColors(hidden, [](std::optional<int>) {});
        // The canvas is busy until the page has drawn it.
        weak->canvas_->whenDrawn([work](std::optional<QString>) {});
        if (then)
            then();
    });
}

void AppModel::applyVisibility(std::function<void()> then)
{
    canvas_->setHiddenColors(PaletteLogic::hiddenColors(entries_), [then](std::optional<int>) {
        if (then)
            then();
    });
}

void AppModel::finishPaletteChange(PaletteCanvasWork work)
{
    // In a batch the targets are what Save writes: edited while they differ from what the
    // files were written with (hidden colours stay a change of their own, as everywhere).
    if (batchMode_ && work != PaletteCanvasWork::visibility)
        setDirty(batchDiffersFromDisk());
    else
        setDirty(true);
    scheduleAutosave();
    QPointer<AppModel> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak, work] {
            if (!weak)
                return;
            switch (work) {
            case PaletteCanvasWork::reload:
                weak->applyMappingToCanvas();
                break;
            case PaletteCanvasWork::visibility:
                weak->applyVisibility();
                break;
            case PaletteCanvasWork::reloadThenVisibility:
                weak->applyMappingToCanvas([weak] {
                    if (weak)
                        weak->applyVisibility();
                });
                break;
            }
        },
        Qt::QueuedConnection);
}

void AppModel::setTarget(const QString& entryID, const std::optional<QString>& target)
{
    auto index = PaletteLogic::indexOfEntry(entries_, entryID);
    if (!index)
        return;
    auto entries = entries_;
    PaletteEntry& entry = entries[*index];
    entry.target = PaletteLogic::normalizedTarget(target, entry.source);
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::reload);
}

void AppModel::setHidden(const QString& entryID, bool hidden)
{
    auto index = PaletteLogic::indexOfEntry(entries_, entryID);
    if (!index)
        return;
    auto entries = entries_;
    entries[*index].hidden = hidden;
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::visibility);
}

void AppModel::resetEntry(const QString& entryID)
{
    auto index = PaletteLogic::indexOfEntry(entries_, entryID);
    if (!index)
        return;
    auto entries = entries_;
    entries[*index].target.reset();
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::reload);
}

void AppModel::resetAll()
{
    auto entries = entries_;
    for (PaletteEntry& entry : entries) {
        entry.target.reset();
        entry.hidden = false;
    }
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::reloadThenVisibility);
}

void AppModel::invertAll()
{
    auto entries = entries_;
    for (PaletteEntry& entry : entries) {
        if (auto inverse = PaletteLogic::invertedColor(entry.source))
            entry.target = *inverse;
    }
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::reload);
}

void AppModel::desaturateAll()
{
    auto entries = entries_;
    for (PaletteEntry& entry : entries) {
        if (auto grey = PaletteLogic::desaturatedColor(entry.source))
            entry.target = *grey;
    }
    setEntries(std::move(entries));
    finishPaletteChange(PaletteCanvasWork::reload);
}

void AppModel::toggleGroupSimilar()
{
    setGroupSimilarValue(!groupSimilar_);
    rebuildEntries(true);
}

void AppModel::setClusterDeltaE(double value)
{
    setClusterDeltaEValue(value);
    defaults_->set(QStringLiteral("paletteClusterDeltaE"), value);
    if (groupSimilar_)
        rebuildEntries(true);
}

std::vector<PaletteEntry> AppModel::visibleEntries() const
{
    return PaletteLogic::visibleEntries(entries_, search_, sort_);
}

int AppModel::mappedCount() const
{
    return PaletteLogic::mappedCount(entries_);
}

} // namespace norv
