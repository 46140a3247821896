// A folder of SVG files opened as one set: one merged palette for all of them, one file
// shown at a time. The files on disk are never written from here.
#include "model/app_model.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

#include "base/atomic_file_writer.h"
#include "base/error_text.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/batch_logic.h"
#include "model/model_texts.h"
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
    if (refusedWhileAsking(QStringLiteral("\u201C%1\u201D was not opened").arg(folderName(path))))
        return;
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
    if (showsUntouchedBatchFile)
        beginNewDocument();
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
    batchSavedTable_.clear();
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
    newDocumentPending_ = false;
    setCarriedRemaps(mappedCount());
    markCarriedRemaps();
    setStatus(BatchLogic::statusLine(fileCount, colorCount) + ModelTexts::carriedRemapsNote(carriedRemaps_));
    setToast(BatchLogic::loadedToast(fileCount, folderName(path), read.skipped.size()) +
             ModelTexts::carriedRemapsNote(carriedRemaps_));
}

void AppModel::selectBatchFile(const QString& fileID)
{
    const auto file = std::find_if(batchSession_.begin(), batchSession_.end(),
                                   [&](const BatchFile& f) { return f.id == fileID; });
    if (file == batchSession_.end())
        return;
    if (refusedWhileAsking(QStringLiteral("The file was not switched")))
        return;
    const BatchFile shown = *file;
    // Edits to the file on show would go with it (palette targets stay: they belong to the set).
    const auto current = std::find_if(batchSession_.begin(), batchSession_.end(), [&](const BatchFile& f) {
        return selectedBatchFileID_ && f.id == *selectedBatchFileID_;
    });
    const bool edited = loadedSVG_ && (current == batchSession_.end() || current->sourceSVG != *loadedSVG_ ||
                                       isDocumentWorkPending());
    const LossAnswer answer = edited ? askAboutChanges() : LossAnswer::nothingToLose;
    if (answer == LossAnswer::kept)
        return;
    // Discarded: the set is as it is on disk again (the targets went with the answer).
    if (answer == LossAnswer::discarded)
        markCleanAndClearRecovery();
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

bool AppModel::shownBatchFileEdited() const
{
    if (!selectedBatchFileID_ || !loadedSVG_)
        return false;
    return std::any_of(batchSession_.begin(), batchSession_.end(), [&](const BatchFile& file) {
        return file.id == *selectedBatchFileID_ && file.sourceSVG != *loadedSVG_;
    });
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

bool AppModel::saveBatch()
{
    if (!batchMode_ || batchSession_.empty())
        return false;
    if (isDocumentWorkPending()) {
        setToast(QStringLiteral("Edits are still being made; save again once they are in."));
        return false;
    }
    const RemapTable table = PaletteLogic::remapTable(entries_);
    std::vector<BatchFileStatus> report;
    std::vector<std::pair<QString, QString>> savedTexts; // id, source text now on disk
    QStringList written;
    int unchanged = 0;
    QString firstFailure;
    int failed = 0;
    for (const BatchFile& file : batchSession_) {
        const bool shown = selectedBatchFileID_ == file.id && loadedSVG_;
        const QString text = shown ? *loadedSVG_ : file.sourceSVG;
        const bool edited = text != file.sourceSVG;
        const bool recoloured = std::any_of(file.paletteRaw.begin(), file.paletteRaw.end(), [&](const PaletteRaw& raw) {
            return table.count(raw.color) > 0;
        });
        auto fail = [&](const QString& reason) {
            report.emplace_back(file.id, BatchFileStatus::Outcome::failed, reason);
            if (failed++ == 0)
                firstFailure = file.url.fileName() + QStringLiteral(": ") + reason;
        };
        if (!edited && !recoloured) {
            report.emplace_back(file.id, BatchFileStatus::Outcome::skipped);
            ++unchanged;
            continue;
        }
        std::string bytes = text.toStdString();
        if (!table.empty()) {
            try {
                bytes = processSVG(bytes, SVGProcessing{table});
            } catch (const SVGParseError& error) {
                fail(QStringLiteral("SVG parse failed: ") + QString::fromStdString(error.description()));
                continue;
            }
        }
        const QString path = RecentFiles::pathOf(file.url);
        if (QFile current(path); current.open(QIODevice::ReadOnly) && current.readAll() == QByteArray::fromStdString(bytes)) {
            report.emplace_back(file.id, BatchFileStatus::Outcome::skipped);
            ++unchanged;
            continue;
        }
        try {
            writeFileAtomically(std::filesystem::path(path.toStdString()), bytes);
        } catch (const std::exception&) {
            fail(QString::fromStdString(errorText(std::current_exception())));
            continue;
        }
        report.emplace_back(file.id, BatchFileStatus::Outcome::ok);
        written << file.url.fileName();
        if (edited)
            savedTexts.emplace_back(file.id, text);
    }
    for (const auto& [id, text] : savedTexts)
        recordSavedBatchFile(id, text);
    setBatchExportReport(std::move(report));
    if (!written.isEmpty())
        telemetry().recordExport(QStringLiteral("svg"), 1, static_cast<int>(written.size()));
    setToast(BatchLogic::savedToast(written, unchanged, failed, firstFailure));
    if (failed > 0)
        return false;
    batchSavedTable_ = table;
    markCleanAndClearRecovery();
    return true;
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
    beginNewDocument();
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
