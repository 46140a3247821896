// The one place where a finished assistant run changes the model: its palette changes and,
// outside a batch, its final document text, as one undo step.
#include "model/app_model.h"

#include <QPointer>

#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/ai_turn_logic.h"
#include "model/batch_logic.h"
#include "model/palette_logic.h"

namespace norv {

void AppModel::applyAITurn(const std::vector<PaletteMutation>& paletteMutations, const std::optional<QString>& finalSVG,
                           const std::optional<QString>& originalSVG)
{
    if (isLargeText() || defersDocumentOps() || (finalSVG && finalSVG->size() >= largeTextChars_)) {
        if (paletteMutations.empty() && !finalSVG)
            return;
        // After the edits asked for before it, on the text they leave; a new text is unsaved
        // work from now on.
        if (finalSVG && !batchMode_)
            setDirty(true);
        runDocumentOp([this, paletteMutations, finalSVG, originalSVG] {
            startLargeAITurn(paletteMutations, finalSVG, originalSVG);
        });
        return;
    }

    // The mapped text as the user saw it before the turn: the undo step's before text.
    const QString before = applyMappings(loadedSVG_.value_or(QString()));

    const bool paletteChanged = applyAIPaletteMutations(paletteMutations);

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
    finishAITurn(before, after, paletteMutations.size(), finalSVG && !batchMode_);
}

bool AppModel::applyAIPaletteMutations(const std::vector<PaletteMutation>& paletteMutations)
{
    if (paletteMutations.empty())
        return false;
    auto entries = entries_;
    if (!AITurnLogic::applyPaletteMutations(entries, paletteMutations, codegen_->persistedTokens))
        return false;
    setEntries(std::move(entries));
    return true;
}

void AppModel::finishAITurn(const QString& before, const QString& after, std::size_t mutationCount, bool replacedText)
{
    setDirty(true);
    scheduleAutosave();
    persist();
    undoCoordinator_.registerStep(before, after, QStringLiteral("AI Edit"));
    setToast(AITurnLogic::toast(mutationCount, replacedText));
}

namespace {

// The text with a table's mappings, as applyMappings makes it: the text itself when nothing
// is mapped or it does not parse.
std::string mappedText(const std::string& text, const RemapTable& table)
{
    if (table.empty())
        return text;
    try {
        return processSVG(text, SVGProcessing{table});
    } catch (const SVGParseError&) {
        return text;
    }
}

// What a turn on a large text leaves, prepared on the worker.
struct LargeTurn {
    bool replace = false;
    QString before;   // the mapped text before the turn
    QString after;    // the mapped text after it
    RemapTable table; // the mappings `after` was made with
    SVGTreeResult tree;
    std::vector<PaletteRaw> palette;
    RootDimensions dimensions;
};

} // namespace

void AppModel::startLargeAITurn(const std::vector<PaletteMutation>& paletteMutations,
                                const std::optional<QString>& finalSVG, const std::optional<QString>& originalSVG)
{
    // The mutations are small and touch the stored token names: made here, in order.
    const RemapTable tableBefore = PaletteLogic::remapTable(entries_);
    const bool paletteChanged = applyAIPaletteMutations(paletteMutations);
    const bool mayReplace = finalSVG && !batchMode_;
    if (!paletteChanged && !mayReplace)
        return;
    startDocumentJob([this, current = loadedSVG_, finalSVG, originalSVG, mayReplace, paletteChanged, tableBefore,
                      entries = entries_, group = groupSimilar_, threshold = clusterDeltaE_,
                      tokens = codegen_->persistedTokens, mutationCount = paletteMutations.size()]() -> std::function<void()> {
        auto turn = std::make_shared<LargeTurn>();
        turn->replace = mayReplace && (!originalSVG || *originalSVG != *finalSVG) && (!current || *current != *finalSVG);
        if (!paletteChanged && !turn->replace)
            return {};
        const std::string currentUtf8 = current.value_or(QString()).toStdString();
        turn->before = QString::fromStdString(mappedText(currentUtf8, tableBefore));
        std::vector<PaletteEntry> entriesAfter = entries;
        std::string afterUtf8;
        if (turn->replace) {
            afterUtf8 = finalSVG->toStdString();
            turn->palette = SVGPaletteScanner::scan(afterUtf8);
            turn->dimensions = SVGSourceOps::rootDimensions(afterUtf8);
            entriesAfter = PaletteLogic::rebuildEntries(entries, turn->palette, group, threshold, tokens);
        } else {
            afterUtf8 = currentUtf8;
        }
        turn->table = PaletteLogic::remapTable(entriesAfter);
        afterUtf8 = mappedText(afterUtf8, turn->table);
        auto mapped = std::make_shared<const std::string>(std::move(afterUtf8));
        turn->tree = SVGTreeBuilder().build(mapped);
        turn->after = QString::fromStdString(*mapped);
        // Runs on the GUI thread, while the model lives and the document is the same.
        return [this, turn, finalSVG, mutationCount, replacedText = mayReplace] {
            if (turn->replace) {
                setLoadedSVG(*finalSVG);
                setElementCount(BatchLogic::elementCount(turn->palette));
                setRawPalette(std::move(turn->palette));
                setRootDimensions(turn->dimensions);
                setEntries(PaletteLogic::rebuildEntries(entries_, rawPalette_, groupSimilar_, clusterDeltaE_,
                                                        codegen_->persistedTokens));
            }
            if (PaletteLogic::remapTable(entries_) == turn->table) {
                // Remaps still on their way were made with older mappings or text: overtaken.
                latestRemap_->store(++remapGeneration_);
                remapReloadsCanvas_ = false;
                std::vector<std::function<void()>> thens = std::exchange(remapThens_, {});
                // The page gets its copy once the old tree is gone, unless newer work came.
                QPointer<AppModel> weak(this);
                replaceTreeRoot(std::move(turn->tree), [weak, turn, thens, generation = remapGeneration_] {
                    if (!weak || generation != weak->remapGeneration_)
                        return;
                    weak->showMappedOnCanvas(turn->after, [thens] {
                        for (const auto& then : thens)
                            then();
                    });
                });
            } else {
                // The targets changed meanwhile: mapped again with today's.
                remapLarge(true, {});
            }
            finishAITurn(turn->before, turn->after, mutationCount, replacedText);
        };
    });
}

} // namespace norv
