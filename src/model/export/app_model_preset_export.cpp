// The preset export: the open document written through one preset (once per theme) into a
// chosen folder as the model's one export task. Preparation and the replace question run on
// the GUI thread; rendering, manifests and file writes run on a worker, whose renderer does
// its page work on the GUI thread. Progress, usage records and the outcome come back to the
// GUI thread as queued calls.
#include "model/app_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <filesystem>
#include <stop_token>
#include <system_error>
#include <thread>

#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "model/export/export_environment.h"
#include "model/export/export_task_state.h"
#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "export/run_file_writer.h"
#include "model/export/manifest_bridge.h"

namespace norv {

namespace {

namespace fs = std::filesystem;

struct ExportVariant {
    std::optional<QString> label;
    QString svg;
    fs::path dest;
};

struct PreparedPair {
    ExportVariant variant;
    ExportPlan plan;
};

// How a run ended, worded for the toast.
struct RunOutcome {
    bool ok = false;
    QString failureToast;
};

QString lastComponent(const fs::path& path)
{
    fs::path trimmed = path;
    if (!trimmed.has_filename() && trimmed.has_parent_path())
        trimmed = trimmed.parent_path();
    return QString::fromStdString(trimmed.filename().string());
}

QString failureToast(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& e) {
        if (e.kind() == ExportError::Kind::cancelled)
            return QStringLiteral("Export cancelled");
        if (e.kind() == ExportError::Kind::unsupportedFormat)
            return QStringLiteral("Export failed: ") + QString::fromUtf8(rawValue(e.format()).data()) +
                   QStringLiteral(" not supported");
        return QStringLiteral("Export failed: ") + QString::fromStdString(e.description());
    } catch (const std::exception& e) {
        return QStringLiteral("Export failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Export failed: unknown error");
    }
}

} // namespace

std::function<void(const ExportProgress&)> AppModel::exportProgressSink(std::int64_t offset, std::int64_t total)
{
    QPointer<AppModel> weak(this);
    return [weak, offset, total](const ExportProgress& progress) {
        postToGUI([weak, offset, total, progress] {
            if (weak)
                weak->setExportProgress(ExportProgress{offset + progress.completed, total, progress.currentJob});
        });
    };
}

void AppModel::cancelExport()
{
    if (exportTask_)
        exportTask_->stop.request_stop();
}

bool AppModel::isExportRunning() const
{
    return exportTask_ && !exportTask_->ended.load();
}

void AppModel::runPresetExport(const ExportPreset& preset, const std::vector<AppTheme>& themeVariants)
{
    if (!loadedSVG_)
        return;
    ExportEnvironment& environment = exportEnvironment();
    if (!environment.prompts)
        return;
    const std::optional<QUrl> chosen =
        environment.prompts->chooseExportFolder(QStringLiteral("Choose Export Folder"), QStringLiteral("Export"));
    if (!chosen || !chosen->isLocalFile())
        return;

    const QString basename = sourceBasename().value_or(QStringLiteral("norv-export"));
    const std::string stem = basename.toStdString();
    const QString mapped = applyMappings(*loadedSVG_);
    ExportSize base{256, 256};
    if (viewBox_)
        base = {viewBox_->width(), viewBox_->height()};
    else if (intrinsicSize_)
        base = {intrinsicSize_->width(), intrinsicSize_->height()};

    const fs::path chosenFolder = fs::path(chosen->toLocalFile().toStdString());
    fs::path destination = chosenFolder;
    switch (preset.manifest) {
    case ManifestKind::iOSImageSet:
        destination /= stem + ".imageset";
        break;
    case ManifestKind::iOSAppIcon:
        destination /= "AppIcon.appiconset";
        break;
    case ManifestKind::none:
    case ManifestKind::webFavicon:
    case ManifestKind::androidAdaptive:
        break;
    }

    std::vector<ExportVariant> variants;
    if (themeVariants.empty()) {
        variants.push_back({std::nullopt, mapped, destination});
    } else {
        for (const AppTheme& theme : themeVariants)
            variants.push_back({theme.name, themedSVG(*loadedSVG_, theme).value_or(mapped),
                                destination / themeFolderName(theme.name).toStdString()});
    }

    std::vector<PreparedPair> pairs;
    std::int64_t total = 0;
    for (ExportVariant& variant : variants) {
        ExportPlan plan = ExportPlanner::plan(stem, base, preset, variant.dest);
        total += static_cast<std::int64_t>(plan.jobs.size());
        pairs.push_back({std::move(variant), std::move(plan)});
    }

    qint64 existing = 0;
    for (const PreparedPair& pair : pairs)
        for (const ExportJob& job : pair.plan.jobs) {
            std::error_code error;
            if (fs::exists(job.outputURL, error))
                ++existing;
        }
    if (existing > 0) {
        const QString message = QStringLiteral("Replace %1 existing %2?")
                                    .arg(existing)
                                    .arg(existing == 1 ? QStringLiteral("file") : QStringLiteral("files"));
        const QString informative =
            QStringLiteral("Files in \"") + lastComponent(destination) + QStringLiteral("\" will be overwritten.");
        if (!environment.prompts->confirmReplace(message, informative))
            return;
    }

    cancelExport();
    setShowProgressSheet(true);
    std::optional<ExportJob> firstJob;
    if (!pairs.empty() && !pairs.front().plan.jobs.empty())
        firstJob = pairs.front().plan.jobs.front();
    setExportProgress(ExportProgress{0, total, firstJob});

    auto state = std::make_shared<ExportTaskState>();
    state->renderer = environment.makeRenderer ? environment.makeRenderer() : makeUnavailableRunRenderer();
    exportTask_ = state;
    QPointer<AppModel> weak(this);

    const std::size_t themeCount = themeVariants.size();
    // Everything the worker reads is its own copy; the renderer is used by it alone until
    // the ending below runs on the GUI thread.
    worker_.start([state, weak, pairs = std::move(pairs), total, preset, stem, destination, chosenFolder,
                   themeCount](std::stop_token modelGone) {
        // A model that goes away stops its run as cancelling does.
        const std::stop_callback stopWithModel(modelGone, [state] { state->stop.request_stop(); });
        const std::stop_token stop = state->stop.get_token();
        ExportRunRenderer& renderer = *state->renderer;
        std::exception_ptr failure;
        try {
            // A folder on the way that is a link out of the chosen folder carries nothing out
            // of it: checked for every variant before anything is made or written.
            const FolderBoundary boundary(chosenFolder);
            for (const PreparedPair& pair : pairs)
                if (!boundary.contains(pair.variant.dest))
                    throw ExportError::writeFailed(pair.variant.dest,
                                                   "a symbolic link leads outside the export folder " +
                                                       chosenFolder.string());
            std::int64_t offset = 0;
            for (const PreparedPair& pair : pairs) {
                fs::create_directories(pair.variant.dest);
                removeStaleTemporaries(pair.variant.dest);
                renderer.load(pair.variant.svg, stop);
                // Reports from a run the model has replaced must not touch the new run's sheet.
                const auto sink = [state, weak, offset, total](const ExportProgress& progress) {
                    postToGUI([state, weak, offset, total, progress] {
                        if (weak && weak->exportTask_ == state)
                            weak->setExportProgress(
                                ExportProgress{offset + progress.completed, total, progress.currentJob});
                    });
                };
                BatchExporter::run(pair.plan, renderer, sink, stop);
                writeExportManifests(preset, pair.plan, stem);
                offset += static_cast<std::int64_t>(pair.plan.jobs.size());
                std::vector<std::pair<QString, double>> records;
                for (const ExportJob& job : pair.plan.jobs)
                    records.emplace_back(QString::fromUtf8(rawValue(job.format).data()), job.scale.factor);
                postToGUI([weak, records] {
                    if (weak)
                        for (const auto& [format, scale] : records)
                            weak->telemetry().recordExport(format, scale, 1);
                });
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The run's files were renamed into place unsynced: one sync makes them durable.
        (void)syncRunFiles(destination);

        QString toast;
        if (failure) {
            toast = failureToast(failure);
        } else {
            toast = QStringLiteral("Exported %1 files to ").arg(total) + lastComponent(destination);
            if (themeCount > 0)
                toast += QStringLiteral(" \u00b7 %1 theme variants").arg(themeCount);
        }
        postToGUI([state, weak, toast] {
            state->closeRenderers();
            state->ended = true;
            if (!weak)
                return;
            // A run that a newer export replaced leaves that export's sheet and its outcome
            // line alone: the newer run reports, whichever of the two ends last.
            if (weak->exportTask_ != state)
                return;
            weak->setShowProgressSheet(false);
            weak->setExportProgress(std::nullopt);
            weak->setToast(toast);
        });
    });
}

} // namespace norv
