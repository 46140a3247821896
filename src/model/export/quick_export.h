#pragma once
// Quick Export: the open document, or every file of the open batch, written by each preset
// of the saved configuration into the saved folder, one subfolder per preset, without any
// question. This header holds the parts that need no model: resolving the saved ids,
// the usable presets, folder names and destinations, the two blocking runs meant for the
// export worker, and the outcome lines.
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "export/export_preset.h"
#include "export/export_types.h"
#include "model/export/batch_export.h"
#include "model/export/batch_processing.h"
#include "model/export/export_environment.h"
#include "model/value_types.h"

namespace norv::QuickExport {

inline const QString kNotConfiguredToast =
    QStringLiteral("Quick Export not configured \u2014 open Export sheet to set it up");
inline const QString kNoUsablePresetsToast = QStringLiteral("Quick Export has no usable presets \u2014 re-open setup");
inline const QString kNoJobsToast = QStringLiteral("Quick Export produced no jobs");
inline const QString kNoDocumentToast = QStringLiteral("Open an SVG first");
inline const QString kEmptyBatchToast = QStringLiteral("No files in batch");
inline const QString kFolderNotWritableToast = QStringLiteral("Quick Export folder not writable \u2014 pick another");
inline const QString kBaseNameFallback = QStringLiteral("norv-export");

// The presets of the saved ids in saved order: for each id the first preset with that id
// (an id saved twice gives its preset twice); ids without a preset are left out.
std::vector<ExportPreset> resolvePresets(const QList<QUuid>& ids, const std::vector<ExportPreset>& available);

// The resolved presets that can be exported: each copied with every webp format removed
// (order kept), those with no format left dropped.
std::vector<ExportPreset> usablePresets(const std::vector<ExportPreset>& resolved);

// The ids of the picked presets in the order of the preset list (not of picking); picked
// ids that name no preset are dropped.
QList<QUuid> orderedPickedIDs(const std::vector<ExportPreset>& available, const QList<QUuid>& picked);

// The subfolder of a preset: "/" and ":" become "-", blanks trimmed at both ends; "preset"
// when nothing is left or the result would name the folder itself or its parent.
std::string presetFolderName(const std::string& presetName);

// Where one preset's files of the open document go: the preset folder, with B.imageset
// under it for image sets and AppIcon.appiconset for app icons.
std::filesystem::path documentDestination(const std::filesystem::path& presetFolder, const std::string& baseName,
                                          ManifestKind manifest);

// Where one preset's files of a batch file with base name B go: the preset folder, then B,
// then B.imageset or AppIcon.appiconset for those manifests.
std::filesystem::path batchDestination(const std::filesystem::path& presetFolder, const std::string& baseName,
                                       ManifestKind manifest);

// Whether a folder can take the configuration: an existing folder this process may write.
bool isWritableFolder(const QString& path);

// One preset's share of a single-document run.
struct Entry {
    ExportPreset preset; // webp removed
    ExportPlan plan;
    std::filesystem::path dest;
};

// The entries of the open document: one per usable preset whose plan has jobs, in order.
std::vector<Entry> planDocument(const std::filesystem::path& folder, const std::string& baseName, ExportSize size,
                                const std::vector<ExportPreset>& usable);

// What a single-document run needs besides its entries.
struct DocumentRunHooks {
    // Progress of the whole run, from the worker: jobs of earlier entries already added.
    std::function<void(const ExportProgress&)> progress;
    // After each entry's files and manifests are written: the formats and scale factors
    // of its jobs, for the usage log.
    std::function<void(const std::vector<std::pair<QString, double>>& jobs)> entryDone;
};

struct DocumentResult {
    enum class Ending { done, cancelled, failed };
    Ending ending = Ending::done;
    std::int64_t total = 0;    // planned jobs of every entry
    std::int64_t replaced = 0; // planned files that existed before their entry ran
    QString error;             // the failure's description (failed)
};

// Writes every entry through one renderer loaded once with the mapped text: the folder
// and each destination created, jobs rendered, manifests written. Stops at the first
// failure or cancellation; earlier entries keep their files. Blocks: call from a worker.
DocumentResult runDocument(const std::vector<Entry>& entries, const std::filesystem::path& folder,
                           const QString& mappedSVG, const std::string& baseName, ExportRunRenderer& renderer,
                           std::stop_token stop, const DocumentRunHooks& hooks = {});

// The outcome line of a single-document run; folderName is the folder's last component.
QString documentToast(const DocumentResult& result, const QString& folderName);

struct BatchResult {
    enum class Ending { done, cancelled, folderFailed, rendererFailed };
    Ending ending = Ending::done;
    std::int64_t fileCount = 0;
    std::int64_t filesDone = 0; // preset loop entered and left (not files the page could not load)
    std::int64_t outputs = 0;   // planned jobs of every rendered pair
    std::int64_t replaced = 0;  // planned files that existed before their pair ran
    std::int64_t skipped = 0;   // failed pairs (an image or a manifest not written), presets of unloadable files
    std::int64_t takenBack = 0; // failed pairs whose incomplete output (new files and folders) was removed
    std::int64_t renamed = 0;   // files done under a base name of their own: an earlier file has theirs
    // Why each file of the batch's folder left out when the batch was opened was (counted in
    // fileCount; not in report).
    std::vector<QString> leftOut;
    QString folderError;        // folderFailed
    std::vector<BatchFileStatus> report; // done only, one per file in order
};

// Counts the files left out when the batch was opened, each by its reason, into a run's
// result: every file the user asked for is in its toast.
void countLeftOut(BatchResult& result, const std::vector<QString>& reasons);

// Called after every (file, preset) pair, and after a file that could not be loaded, with
// the pairs finished so far and the pair total.
using BatchProgress = std::function<void(std::int64_t pairsDone, std::int64_t pairTotal)>;

// Every file of the batch by every preset (already usable), pair by pair. `host` makes the
// first page; each of `moreHosts` serves further files at once from its first load on.
// Files start in list order and are counted, reported and shown as progress in it; stop is
// looked for before each file starts, before each pair and between jobs. The written files
// are synced once at the end. Blocks: call from a worker.
BatchResult runBatch(const std::vector<BatchFile>& files, const std::vector<ExportPreset>& presets,
                     const std::filesystem::path& folder, const BatchRunSettings& settings, BatchRendererHost& host,
                     std::stop_token stop, const BatchProgress& progress = {},
                     const std::vector<BatchRendererHost*>& moreHosts = {});

// The outcome line of a batch run.
QString batchToast(const BatchResult& result);

// The last path component of a folder ("Icons" for "/a/Icons/").
QString folderDisplayName(const std::filesystem::path& folder);

} // namespace norv::QuickExport
