// The model's Quick Export: the saved configuration, and the bundle export of the open
// document or batch. Preparation runs on the GUI thread and stops with one toast when
// something is missing; rendering, manifests and file writes run on the model's export
// worker; progress, usage records and the outcome come back as queued calls that touch the
// sheet only while the run is still the model's export task.
#include "model/app_model.h"

#include <QFile>

#include <filesystem>
#include <stop_token>

#include "model/export/export_environment.h"
#include "model/export/export_task_state.h"
#include "model/export/quick_export.h"
#include "model/preferences.h"

namespace norv {

namespace {

namespace fs = std::filesystem;

// The folder's path without a trailing separator, so that it names the folder itself.
fs::path localPath(const QUrl& folder)
{
    // QFile::encodeName gives the bytes Qt itself uses for file names, and finishQuickExport turns
    // them back with QFile::decodeName, so both directions must stay a pair.
    fs::path path(QFile::encodeName(folder.toLocalFile()).toStdString());
    // A path such as /a/b/ has an empty last component, and its parent_path is /a/b. The root /
    // also has no file name but must stay as it is, hence the comparison with root_path.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

// The run's own ending on the GUI thread, whatever became of the model: the page closed.
void closeRun(ExportTaskState& state)
{
    // Called through finishQuickExport while the model lives, and straight from the queued call
    // when it is gone, so the renderers are closed on either path.
    state.closeRenderers();
    state.ended = true;
}

} // namespace

// Last step of both the document and the batch run, reached through the call the worker posts at
// its end. That call holds a shared_ptr to the state, so the reference stays valid even when
// exportTask_ already points to another run.
void AppModel::finishQuickExport(ExportTaskState& state, bool done, int presetCount, const QString& toast,
                                 const std::filesystem::path& folder,
                                 const std::optional<std::vector<BatchFileStatus>>& report)
{
    closeRun(state);
    // Recorded before the check for a newer run, because a bundle that was completed counts even
    // if its sheet now belongs to another export.
    if (done)
        telemetry().recordExport(QStringLiteral("quick-bundle"), presetCount, 1);
    // A run that a newer export replaced leaves that export's sheet and outcome alone.
    if (exportTask_.get() != &state)
        return;
    // Empty for a document run and for a batch that did not reach its end. In the batch case the
    // report stays as runBatchQuickExport reset it at the start.
    if (report)
        setBatchExportReport(*report);
    setShowProgressSheet(false);
    setExportProgress(std::nullopt);
    setToast(toast);
    // The callback is optional and may be unset, so it is tested before the call. Only a completed
    // run opens the folder.
    if (done && exportEnvironment().revealInFileManager)
        exportEnvironment().revealInFileManager(QUrl::fromLocalFile(QFile::decodeName(folder.c_str())));
}

QuickExportPrefs& AppModel::quickExportPrefs()
{
    // Built at the first use from *defaults_, so defaults_ must be set before any Quick Export
    // method runs. Later calls share the same object.
    if (!quickExportPrefs_)
        quickExportPrefs_ = std::make_shared<QuickExportPrefs>(*defaults_);
    return *quickExportPrefs_;
}

std::vector<ExportPreset> AppModel::quickExportResolvedPresets()
{
    // Only the IDs are loaded from the preferences. They are matched against availablePresets_ at
    // each call, so a run works with the presets as they are now, not as they were when the
    // configuration was saved.
    return QuickExport::resolvePresets(quickExportPrefs().loadPresetIDs(), availablePresets_);
}

bool AppModel::setQuickExportConfig(const QUrl& folder, const QList<QUuid>& presetIDs)
{
    // Tested before anything is saved, so a refused folder leaves the earlier folder and presets
    // in place. isLocalFile comes first because toLocalFile gives an empty string for other URLs.
    if (!folder.isLocalFile() || !QuickExport::isWritableFolder(folder.toLocalFile())) {
        setToast(QuickExport::kFolderNotWritableToast);
        return false;
    }
    // Both values are stored before the one signal, so a listener that reads the configuration
    // back sees the new folder together with the new presets.
    quickExportPrefs().saveFolder(folder);
    quickExportPrefs().savePresetIDs(presetIDs);
    emit quickExportConfigChanged();
    return true;
}

void AppModel::clearQuickExportConfig()
{
    quickExportPrefs().saveFolder(std::nullopt);
    quickExportPrefs().savePresetIDs({});
    emit quickExportConfigChanged();
}

void AppModel::runQuickExport()
{
    if (batchMode_) {
        runBatchQuickExport();
        return;
    }
    // The checks run in a fixed order (folder, presets, document, planned jobs) and the first that
    // fails decides the toast.
    const std::optional<QUrl> folderURL = quickExportPrefs().loadFolder();
    if (!folderURL || !folderURL->isLocalFile()) {
        setToast(QuickExport::kNotConfiguredToast);
        return;
    }
    const std::vector<ExportPreset> usable = QuickExport::usablePresets(quickExportResolvedPresets());
    if (usable.empty()) {
        setToast(QuickExport::kNoUsablePresetsToast);
        return;
    }
    if (!loadedSVG_) {
        setToast(QuickExport::kNoDocumentToast);
        return;
    }
    const std::string stem = sourceBasename().value_or(QuickExport::kBaseNameFallback).toStdString();
    const QString mapped = applyMappings(*loadedSVG_);
    // The view box decides the size, then the intrinsic size, then 256 by 256 when the document
    // gives neither. The single-image PNG export asks in the other order, intrinsic size first.
    ExportSize size{256, 256};
    if (viewBox_)
        size = {viewBox_->width(), viewBox_->height()};
    else if (intrinsicSize_)
        size = {intrinsicSize_->width(), intrinsicSize_->height()};
    const fs::path folder = localPath(*folderURL);
    std::vector<QuickExport::Entry> entries = QuickExport::planDocument(folder, stem, size, usable);
    if (entries.empty()) {
        setToast(QuickExport::kNoJobsToast);
        return;
    }
    // Progress counts jobs, not entries: two entries with 3 and 2 jobs give a total of 5.
    std::int64_t total = 0;
    for (const QuickExport::Entry& entry : entries)
        total += static_cast<std::int64_t>(entry.plan.jobs.size());

    // Reached only after every check has passed, so a Quick Export that cannot start leaves an
    // export in progress alone.
    cancelExport();
    setShowProgressSheet(true);
    // front() needs a non-empty list both times: entries was checked above, and planDocument must
    // not return an entry without jobs.
    setExportProgress(ExportProgress{0, total, entries.front().plan.jobs.front()});

    ExportEnvironment& environment = exportEnvironment();
    auto state = std::make_shared<ExportTaskState>();
    state->renderer = environment.makeRenderer ? environment.makeRenderer() : makeUnavailableRunRenderer();
    // Set before the worker starts, because the queued progress calls compare their own state with
    // exportTask_ and drop the update when the two differ.
    exportTask_ = state;
    // Becomes null when the model is destroyed. The worker only passes it on; it is tested and
    // followed inside the calls posted to the GUI thread.
    QPointer<AppModel> weak(this);
    const int presetCount = static_cast<int>(usable.size());

    // The worker gets its own copies of the plan, the mapped text and the names, so edits to the
    // document during the run do not reach it.
    worker_.start([state, weak, entries = std::move(entries), folder, mapped, stem,
                   presetCount](std::stop_token modelGone) {
        // A model that goes away stops its run as cancelling does.
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        QuickExport::DocumentRunHooks hooks;
        hooks.progress = [state, weak](const ExportProgress& progress) {
            postToGUI([state, weak, progress] {
                if (weak && weak->exportTask_ == state)
                    weak->setExportProgress(progress);
            });
        };
        // Unlike progress, this does not ask whether the run is still current: jobs finished by a
        // replaced run are recorded too, one record for each format and scale.
        hooks.entryDone = [weak](const std::vector<std::pair<QString, double>>& jobs) {
            postToGUI([weak, jobs] {
                if (weak)
                    for (const auto& [format, scale] : jobs)
                        weak->telemetry().recordExport(format, scale, 1);
            });
        };
        const QuickExport::DocumentResult result =
            QuickExport::runDocument(entries, folder, mapped, stem, *state->renderer, state->stop.get_token(), hooks);
        const QString toast = QuickExport::documentToast(result, QuickExport::folderDisplayName(folder));
        const bool done = result.ending == QuickExport::DocumentResult::Ending::done;
        postToGUI([state, weak, done, toast, folder, presetCount] {
            if (weak)
                weak->finishQuickExport(*state, done, presetCount, toast, folder, std::nullopt);
            else
                closeRun(*state);
        });
    });
}

void AppModel::runBatchQuickExport()
{
    const std::optional<QUrl> folderURL = quickExportPrefs().loadFolder();
    if (!folderURL || !folderURL->isLocalFile()) {
        setToast(QuickExport::kNotConfiguredToast);
        return;
    }
    if (batchSession_.empty()) {
        setToast(QuickExport::kEmptyBatchToast);
        return;
    }
    std::vector<ExportPreset> presets = QuickExport::usablePresets(quickExportResolvedPresets());
    if (presets.empty()) {
        setToast(QuickExport::kNoUsablePresetsToast);
        return;
    }
    const BatchRunSettings settings = BatchProcessing::readSettings(entries_, defaults());
    // A copy, so that changes to batchSession_ during the run cannot disturb the list the worker
    // goes through.
    std::vector<BatchFile> files = batchSession_;
    const std::vector<QString> leftOut = batchLeftOut_;
    // One step of progress is one file with one preset: 3 files and 2 presets give 6.
    const auto pairTotal = static_cast<std::int64_t>(files.size() * presets.size());
    const fs::path folder = localPath(*folderURL);

    cancelExport();
    setShowProgressSheet(true);
    setExportProgress(ExportProgress{0, pairTotal, std::nullopt});
    // Drops the statuses of the previous batch, which would otherwise stay on show if this run
    // ends early and brings no report.
    setBatchExportReport({});

    ExportEnvironment& environment = exportEnvironment();
    auto state = std::make_shared<ExportTaskState>();
    state->renderer = environment.makeRenderer ? environment.makeRenderer() : makeUnavailableRunRenderer();
    // Must come before the worker starts, since the worker builds its renderer hosts from
    // state->moreRenderers.
    state->addBatchRenderers(environment, files.size());
    exportTask_ = state;
    QPointer<AppModel> weak(this);

    worker_.start([state, weak, files = std::move(files), presets = std::move(presets), folder, settings,
                   leftOut](std::stop_token modelGone) {
        // A model that goes away stops its run as cancelling does.
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        RunRendererHosts hosts(*state->renderer, state->moreRenderers);
        QuickExport::BatchResult result = QuickExport::runBatch(
            files, presets, folder, settings, hosts.first(), state->stop.get_token(),
            [state, weak](std::int64_t pairsDone, std::int64_t pairTotal) {
                postToGUI([state, weak, pairsDone, pairTotal] {
                    if (weak && weak->exportTask_ == state)
                        weak->setExportProgress(ExportProgress{pairsDone, pairTotal, std::nullopt});
                });
            },
            hosts.more());
        // Has to come before the result is captured below, because both the toast and the report
        // are made from that copy.
        QuickExport::countLeftOut(result, leftOut);
        const int presetCount = static_cast<int>(presets.size());
        const bool done = result.ending == QuickExport::BatchResult::Ending::done;
        postToGUI([state, weak, result, done, folder, presetCount] {
            if (weak)
                weak->finishQuickExport(*state, done, presetCount, QuickExport::batchToast(result), folder,
                                        done ? std::optional(result.report) : std::nullopt);
            else
                closeRun(*state);
        });
    });
}

} // namespace norv
