// A folder of SVG files opened as one set: one merged palette for all of them, one file
// shown at a time. The files on disk are written only by Save (saveBatch).
#include "model/app_model.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <thread>

#include "base/atomic_file_writer.h"
#include "base/error_text.h"
#include "base/usable_cpus.h"
#include "document/palette_scanner.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "model/batch_logic.h"
#include "model/batch_save.h"
#include "model/export/export_task_state.h"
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
    std::vector<QString> leftOut;
    for (const BatchSkippedFile& skipped : read.skipped) {
        qWarning().noquote() << "[Norv] batch: left out" << skipped.path << "-" << skipped.reason;
        leftOut.push_back(skipped.reason);
    }
    if (read.files.empty()) {
        setToast(BatchLogic::noFilesToast(leftOut));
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
    // A new set starts with a tally of its own: the outcomes of the last run were of others.
    setBatchExportReport({});
    batchLeftOut_ = leftOut;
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
    setToast(BatchLogic::loadedToast(fileCount, folderName(path), batchLeftOut_) +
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
    // Discarded: the targets went with the answer. The set is as it is on disk again, unless
    // an earlier Save wrote colours the window no longer shows.
    if (answer == LossAnswer::discarded) {
        if (BatchLogic::remapDiffersFromDisk(batchSession_, PaletteLogic::remapTable(entries_)))
            setDirty(true);
        else
            markCleanAndClearRecovery();
    }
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

bool AppModel::batchDiffersFromDisk() const
{
    return shownBatchFileEdited() || BatchLogic::remapDiffersFromDisk(batchSession_, PaletteLogic::remapTable(entries_));
}

bool AppModel::saveBatch()
{
    if (!batchMode_ || batchSession_.empty())
        return false;
    if (isDocumentWorkPending()) {
        setToast(QStringLiteral("Edits are still being made; save again once they are in."));
        return false;
    }
    if (savingBatch_ || isExportRunning()) {
        setToast(QStringLiteral("The batch was not saved: wait until the running export has finished, or cancel it"));
        return false;
    }
    const RemapTable table = PaletteLogic::remapTable(entries_);
    std::vector<BatchSave::File> files;
    files.reserve(batchSession_.size());
    std::vector<QString> texts; // the text each file is saved from, as the session will keep it
    for (const BatchFile& file : batchSession_) {
        const bool shown = selectedBatchFileID_ == file.id && loadedSVG_;
        const QString& text = shown ? *loadedSVG_ : file.sourceSVG;
        const bool edited = text != file.sourceSVG;
        const bool recoloured = std::any_of(file.paletteRaw.begin(), file.paletteRaw.end(),
                                            [&](const PaletteRaw& raw) { return table.count(raw.color) > 0; });
        files.push_back({std::filesystem::path(RecentFiles::pathOf(file.url).toStdString()), text.toStdString(),
                         edited || recoloured, file.byteOrderMark, file.diskDigest});
        texts.push_back(text);
    }
    // The file on show edited into text that does not parse is written as it is only when
    // the user says so (through the palette's targets, such text fails on its own, unwritten).
    if (table.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (texts[i] == batchSession_[i].sourceSVG)
                continue;
            try {
                SVGParser().parse(files[i].text);
            } catch (const SVGParseError& error) {
                if (!confirmSavingUnparsable(batchSession_[i].url.fileName(),
                                             QStringLiteral("SVG parse failed: ") + QString::fromStdString(error.description())))
                    return false;
            }
        }
    }
    const auto total = static_cast<std::int64_t>(files.size());

    // Like a folder run: the files are saved on the worker's pool under the progress sheet
    // (its Cancel stops the save before its next file). The question that asked for the
    // save waits for the outcome; the window keeps turning meanwhile, and nothing may take
    // the batch's place until the save has ended.
    auto state = std::make_shared<ExportTaskState>();
    exportTask_ = state;
    const QScopedValueRollback saving(savingBatch_, true);
    setProgressSheetTitle(QStringLiteral("Saving\u2026"));
    setShowProgressSheet(true);
    setExportProgress(ExportProgress{0, total, std::nullopt});
    auto outcome = std::make_shared<std::optional<BatchSave::Result>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QPointer<AppModel> weak(this);
    const int workers = std::clamp(usableCpuCount(), 1, 4);
    auto shown = std::make_shared<ShownProgress>();
    worker_.start([state, weak, waiting, outcome, shown, files = std::move(files), table, total,
                   workers](std::stop_token modelGone) {
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        BatchSave::Result result = BatchSave::run(
            files, table, state->stop.get_token(),
            [state, weak, shown, total, workers](int index, int, const std::filesystem::path& file) {
                ExportJob job;
                job.outputURL = file;
                postToGUI([state, weak, shown, index, total, job] {
                    if (weak && weak->exportTask_ == state)
                        weak->setExportProgress(ExportProgress{index, total, job});
                    shown->shown(index);
                });
                // No further ahead of the sheet than the files in the workers' hands.
                shown->waitUntilShown(index - workers, state->stop.get_token());
            },
            workers);
        postToGUI([state, waiting, outcome, result = std::move(result)]() mutable {
            state->ended = true;
            *outcome = std::move(result);
            if (waiting)
                waiting->quit();
        });
    });
    if (!*outcome)
        loop.exec();
    if (exportTask_ == state) {
        setShowProgressSheet(false);
        setExportProgress(std::nullopt);
    }
    setProgressSheetTitle(std::nullopt);
    if (!*outcome) {
        // The event loop was ended from outside (the application is leaving): nothing is known.
        state->stop.request_stop();
        return false;
    }
    const BatchSave::Result& result = **outcome;

    // Whatever the save wrote is the batch's record of the disk from now on, however the
    // save ended: each written or unchanged file holds its text through this table.
    std::vector<BatchFile> session = batchSession_;
    std::vector<BatchFileStatus> report;
    QStringList written;
    std::vector<std::size_t> writtenIndices;
    int unchanged = 0, failed = 0;
    QString firstFailure;
    const auto nowHolds = [&](BatchFile& file, std::size_t i, const QByteArray& digest) {
        if (file.sourceSVG != texts[i]) {
            // Showing the file again shows what was saved, and its colours are those of its text.
            file.sourceSVG = texts[i];
            file.paletteRaw = SVGPaletteScanner::scan(texts[i].toStdString());
        }
        file.diskDigest = digest;
        file.savedRemap = BatchLogic::remapOf(file, table);
    };
    for (std::size_t i = 0; i < session.size() && i < result.files.size(); ++i) {
        BatchFile& file = session[i];
        const BatchSave::FileOutcome& saved = result.files[i];
        switch (saved.kind) {
        case BatchSave::FileOutcome::Kind::written:
            written << file.url.fileName();
            writtenIndices.push_back(i);
            report.emplace_back(file.id, BatchFileStatus::Outcome::ok);
            nowHolds(file, i, saved.digest);
            break;
        case BatchSave::FileOutcome::Kind::unchanged:
            ++unchanged;
            report.emplace_back(file.id, BatchFileStatus::Outcome::skipped);
            nowHolds(file, i, saved.digest);
            break;
        case BatchSave::FileOutcome::Kind::failed:
            report.emplace_back(file.id, BatchFileStatus::Outcome::failed, QString::fromStdString(saved.error));
            if (failed++ == 0)
                firstFailure = file.url.fileName() + QStringLiteral(": ") + QString::fromStdString(saved.error);
            break;
        case BatchSave::FileOutcome::Kind::notStarted:
            report.emplace_back(file.id, BatchFileStatus::Outcome::skipped, QStringLiteral("not saved: cancelled"));
            break;
        }
    }
    setBatchSession(std::move(session));
    setBatchExportReport(std::move(report));
    if (!written.isEmpty())
        telemetry().recordExport(QStringLiteral("svg"), 1, static_cast<int>(written.size()));
    // Edited while files are left unsaved (refused, failed, not reached) or changes came in
    // meanwhile (from another window); clean only when every file holds what the window shows.
    if (batchDiffersFromDisk())
        setDirty(true);
    else
        markCleanAndClearRecovery();
    // A written file that is also a recent file is pictured as it now is.
    for (const std::size_t i : writtenIndices) {
        const QString path = RecentFiles::pathOf(batchSession_[i].url);
        if (std::none_of(recents_.begin(), recents_.end(), [&](const RecentFile& recent) { return recent.id == path; }))
            continue;
        try {
            const BatchSave::File file{{}, texts[i].toStdString(), true, false, {}};
            refreshRecentThumbnail(path, QString::fromStdString(BatchSave::newBytes(file, table)));
        } catch (const SVGParseError&) {
            // Its text was written through this table, so it reads; the old picture stays.
        }
    }
    if (result.cancelled) {
        setToast(BatchLogic::cancelledSaveToast(written.size(), static_cast<std::size_t>(total)));
        return false;
    }
    setToast(BatchLogic::savedToast(written, unchanged, failed, firstFailure));
    return failed == 0;
}

void AppModel::endBatchSession()
{
    if (!batchMode_ && batchSession_.empty())
        return;
    setBatchSession({});
    batchLeftOut_.clear();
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
    setParseError(std::nullopt);
    setViewBox(std::nullopt);
    setIntrinsicSize(std::nullopt);
    setElementCount(0);
    setOptimizerSavingsLabel(std::nullopt);
    setStatus(kInitialStatus);
    markCleanAndClearRecovery();
    // Nothing is on its way to the canvas: what waited for it may start.
    canvasShowSettled(ingestGeneration_);
}

void AppModel::showBatchFileOnCanvas(const BatchFile& file)
{
    QPointer<AppModel> weak(this);
    // Work waiting for the canvas (recent files' thumbnails) starts once this file is shown.
    const quint64 generation = ingestGeneration_;
    QMetaObject::invokeMethod(
        this,
        [weak, text = file.sourceSVG, generation] {
            if (!weak)
                return;
            auto shown = [weak, generation, work = weak->canvasWork()](std::optional<QString>) {
                if (!weak)
                    return;
                weak->canvasShowSettled(generation);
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
            };
            weak->canvas_->load(weak->applyMappings(text), std::move(shown));
        },
        Qt::QueuedConnection);
}

} // namespace norv
