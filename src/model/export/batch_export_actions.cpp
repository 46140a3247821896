// The batch export actions of the model: a preset over every file of the open batch, and
// the palette applied to a folder of SVG files. The GUI thread asks for the folder, reads
// the run settings and snapshots the files; a worker does the files; progress and the
// outcome come back as queued calls that touch the sheet only while the run is still the
// model's export task.
#include "model/app_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stop_token>
#include <thread>

#include "model/export/apply_to_folder.h"
#include "model/export/batch_export.h"
#include "model/export/batch_processing.h"
#include "model/export/export_environment.h"
#include "model/export/export_task_state.h"
#include "model/telemetry.h"

namespace norv {

void AppModel::runBatchPresetExport(const ExportPreset& preset)
{
    if (!batchMode_ || batchSession_.empty())
        return;
    ExportEnvironment& environment = exportEnvironment();
    if (!environment.prompts)
        return;
    const std::optional<QUrl> chosen = environment.prompts->chooseExportFolder(
        QStringLiteral("Choose output folder for batch preset export"), QStringLiteral("Export"));
    if (!chosen || !chosen->isLocalFile())
        return;
    const BatchRunSettings settings = BatchProcessing::readSettings(entries_, defaults());
    std::vector<BatchFile> files = batchSession_;
    const auto total = static_cast<std::int64_t>(files.size());
    const std::vector<QString> leftOut = batchLeftOut_;

    cancelExport();
    setShowProgressSheet(true);
    setExportProgress(ExportProgress{0, total, std::nullopt});
    setBatchExportReport({});
    setLastUsedPreset(preset);

    auto state = std::make_shared<ExportTaskState>();
    state->renderer = environment.makeRenderer ? environment.makeRenderer() : makeUnavailableRunRenderer();
    state->addBatchRenderers(environment, files.size());
    exportTask_ = state;
    QPointer<AppModel> weak(this);
    const std::filesystem::path root(chosen->toLocalFile().toStdString());

    worker_.start([state, weak, files = std::move(files), preset, root, settings, total, leftOut](std::stop_token modelGone) {
        // A model that goes away stops its run as cancelling does.
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        const std::stop_token stop = state->stop.get_token();
        RunRendererHosts hosts(*state->renderer, state->moreRenderers);
        BatchPresetExport::Result result = BatchPresetExport::run(
            files, preset, root, settings, hosts.first(), stop,
            [state, weak, total, pacing = ProgressPacing{}](int index, int) mutable {
                if (!pacing.due(index))
                    return;
                postToGUI([state, weak, index, total] {
                    if (weak && weak->exportTask_ == state)
                        weak->setExportProgress(ExportProgress{index, total, std::nullopt});
                });
            },
            hosts.more());
        BatchPresetExport::countLeftOut(result, leftOut);
        postToGUI([state, weak, result, preset] {
            state->closeRenderers();
            state->ended = true;
            if (!weak)
                return;
            const bool current = weak->exportTask_ == state;
            if (result.ending == BatchPresetExport::Result::Ending::done && current)
                weak->setBatchExportReport(result.entries);
            if (current) {
                weak->setShowProgressSheet(false);
                weak->setExportProgress(std::nullopt);
            }
            if (result.ending == BatchPresetExport::Result::Ending::done) {
                const QString format = BatchPresetExport::usageFormat(preset);
                for (int i = 0; i < result.outputs; ++i)
                    weak->telemetry().recordExport(format, 1, 1);
            }
            if (current) // a replaced run leaves the outcome line to the newer one
                weak->setToast(BatchPresetExport::resultToast(result));
        });
    });
}

void AppModel::runBatchApplyToFolder()
{
    ExportEnvironment& environment = exportEnvironment();
    if (!environment.prompts)
        return;
    const std::optional<QUrl> chosen =
        environment.prompts->chooseExportFolder(QStringLiteral("Choose folder of SVGs"), QStringLiteral("Process"));
    if (!chosen || !chosen->isLocalFile())
        return;
    const QString folder = chosen->toLocalFile();
    const std::optional<QStringList> files = ApplyToFolder::listSvgFiles(folder);
    if (!files) {
        setToast(ApplyToFolder::unreadableFolderToast(folder));
        return;
    }
    if (files->isEmpty()) {
        setToast(ApplyToFolder::noFilesToast());
        return;
    }
    const BatchRunSettings settings = BatchProcessing::readSettings(entries_, defaults());
    const auto total = static_cast<std::int64_t>(files->size());

    cancelExport();
    setShowProgressSheet(true);
    setExportProgress(ExportProgress{0, total, std::nullopt});

    auto state = std::make_shared<ExportTaskState>();
    exportTask_ = state;
    QPointer<AppModel> weak(this);

    worker_.start([state, weak, files = *files, folder, settings, total](std::stop_token modelGone) {
        // A model that goes away stops its run as cancelling does.
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        const ApplyToFolder::Result result = ApplyToFolder::run(
            files, folder, settings, state->stop.get_token(),
            [state, weak, total, pacing = ProgressPacing{}](int index, int) mutable {
                if (!pacing.due(index))
                    return;
                postToGUI([state, weak, index, total] {
                    if (weak && weak->exportTask_ == state)
                        weak->setExportProgress(ExportProgress{index, total, std::nullopt});
                });
            });
        postToGUI([state, weak, result, files] {
            state->ended = true;
            if (!weak)
                return;
            const bool current = weak->exportTask_ == state;
            if (current) {
                weak->setShowProgressSheet(false);
                weak->setExportProgress(std::nullopt);
            }
            // Files of the open batch show their outcome, and why one was not written, in
            // the batch strip.
            if (current && weak->batchMode_) {
                std::vector<BatchFileStatus> report = ApplyToFolder::batchReport(files, result, weak->batchSession_);
                if (!report.empty())
                    weak->setBatchExportReport(std::move(report));
            }
            if (result.ending == ApplyToFolder::Result::Ending::done)
                for (int i = 0; i < result.counters.written; ++i)
                    weak->telemetry().recordExport(QStringLiteral("svg"), 1, 1);
            if (current) // a replaced run leaves the outcome line to the newer one
                weak->setToast(ApplyToFolder::resultToast(result));
        });
    });
}

} // namespace norv
