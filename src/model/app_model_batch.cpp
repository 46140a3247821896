// A folder of SVG files opened as one set: one merged palette for all of them, one file
// shown at a time. The files on disk are never written from here.
#include "model/app_model.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

#include "model/batch_logic.h"
#include "model/document_prompts.h"
#include "model/palette_logic.h"
#include "model/recent_files.h"

namespace norv {

namespace {

QString folderName(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).fileName();
}

} // namespace

void AppModel::openBatchFolder()
{
    if (!prompts_)
        return;
    if (const auto folder = prompts_->chooseFolder(QStringLiteral("Choose folder of SVGs"), QStringLiteral("Open Folder")))
        ingestBatchFolder(*folder);
}

void AppModel::ingestBatchFolder(const QUrl& folder)
{
    const QString path = RecentFiles::pathOf(folder);
    BatchFolderRead read = BatchLogic::readFolder(path);
    switch (read.outcome) {
    case BatchFolderRead::Outcome::notAFolder:
        setToast(QStringLiteral("Not a folder"));
        return;
    case BatchFolderRead::Outcome::unreadableFolder:
        setToast(QStringLiteral("Could not read folder: ") + path);
        return;
    case BatchFolderRead::Outcome::ok:
        break;
    }
    for (const BatchSkippedFile& skipped : read.skipped)
        qWarning().noquote() << "[Norv] batch: left out" << skipped.path << "-" << skipped.reason;
    if (read.files.empty()) {
        setToast(BatchLogic::noFilesToast(read.skipped.size()));
        return;
    }

    // A batch file shown as read from disk has nothing to lose; anything else with unsaved
    // changes is the user's work and is only replaced when they agree.
    const bool showsUntouchedBatchFile =
        batchMode_ && selectedBatchFileID_ && loadedSVG_ && !isDocumentWorkPending() &&
        std::any_of(batchSession_.begin(), batchSession_.end(), [&](const BatchFile& file) {
            return file.id == *selectedBatchFileID_ && file.sourceSVG == *loadedSVG_;
        });
    if (!showsUntouchedBatchFile && !confirmReplacingDocument())
        return;
    dropDocumentWork();
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);

    // A single document's late canvas report and savings estimate no longer apply.
    ++ingestGeneration_;
    ++savingsGeneration_;
    setOptimizerSavingsLabel(std::nullopt);

    const BatchFile first = read.files.front();
    std::vector<PaletteRaw> merged = BatchLogic::mergePalettes(read.files);
    const std::size_t fileCount = read.files.size();
    const std::size_t colorCount = merged.size();

    setBatchSession(std::move(read.files));
    setBatchMode(true);
    setSelectedBatchFileID(first.id);
    setSourceURL(folder);
    setLoadedSVG(first.sourceSVG);

    setElementCount(BatchLogic::elementCount(merged));
    setRawPalette(std::move(merged));
    rebuildEntries(false);
    setRootDimensionsFrom(first.sourceSVG.toStdString());
    showBatchFileOnCanvas(first);

    undoCoordinator_.reset();
    markCleanAndClearRecovery();
    setStatus(BatchLogic::statusLine(fileCount, colorCount));
    setToast(BatchLogic::loadedToast(fileCount, folderName(path), read.skipped.size()));
}

void AppModel::selectBatchFile(const QString& fileID)
{
    const auto file = std::find_if(batchSession_.begin(), batchSession_.end(),
                                   [&](const BatchFile& f) { return f.id == fileID; });
    if (file == batchSession_.end())
        return;
    const BatchFile shown = *file;
    // Edits to the file on show would go with it (palette targets stay: they belong to the set).
    const auto current = std::find_if(batchSession_.begin(), batchSession_.end(), [&](const BatchFile& f) {
        return selectedBatchFileID_ && f.id == *selectedBatchFileID_;
    });
    const bool edited = loadedSVG_ && (current == batchSession_.end() || current->sourceSVG != *loadedSVG_ ||
                                       isDocumentWorkPending());
    if (edited && !askBeforeLosingChanges())
        return;
    dropDocumentWork();
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);
    // A document still being prepared no longer applies.
    ++ingestGeneration_;
    setSelectedBatchFileID(shown.id);
    setLoadedSVG(shown.sourceSVG);
    replaceTreeRoot(sourceTreeOf(applyMappings(shown.sourceSVG)));
    setRootDimensionsFrom(shown.sourceSVG.toStdString());
    showBatchFileOnCanvas(shown);
}

void AppModel::recordSavedBatchFile(const QString& fileID, const QString& text)
{
    std::vector<BatchFile> files = batchSession_;
    for (BatchFile& file : files) {
        if (file.id == fileID)
            file.sourceSVG = text;
    }
    setBatchSession(std::move(files));
}

void AppModel::endBatchSession()
{
    if (!batchMode_ && batchSession_.empty())
        return;
    setBatchSession({});
    setBatchMode(false);
    setSelectedBatchFileID(std::nullopt);
    setBatchExportReport({});
}

void AppModel::closeBatch()
{
    if (!askBeforeLosingChanges())
        return;
    dropDocumentWork();
    ++ingestGeneration_;
    ++savingsGeneration_;
    endBatchSession();
    if (treeSelectedID_)
        selectTreeNode(std::nullopt);
    setSourceURL(std::nullopt);
    setLoadedSVG(std::nullopt);
    setRawPalette({});
    setEntries({});
    replaceTreeRoot(std::nullopt);
    setViewBox(std::nullopt);
    setIntrinsicSize(std::nullopt);
    setElementCount(0);
    setOptimizerSavingsLabel(std::nullopt);
    setStatus(kInitialStatus);
    markCleanAndClearRecovery();
}

void AppModel::showBatchFileOnCanvas(const BatchFile& file)
{
    QPointer<AppModel> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak, text = file.sourceSVG] {
            if (!weak)
                return;
            weak->canvas_->load(weak->applyMappings(text), [weak](std::optional<QString>) {
                if (!weak)
                    return;
                weak->canvas_->setColorBlindMode(weak->colorBlindMode_, [weak](std::optional<QString>) {
                    if (!weak)
                        return;
                    weak->setZoomValue(1);
                    weak->setPanValue(QSizeF(0, 0));
                    weak->pushTransform();
                    // A new page shows every colour; hide what the palette hides.
                    const QStringList hidden = PaletteLogic::hiddenColors(weak->entries_);
                    if (!hidden.isEmpty())
                        weak->canvas_->setHiddenColors(hidden, [](std::optional<int>) {});
                });
            });
        },
        Qt::QueuedConnection);
}

} // namespace norv
