/*
 * Turns presets and SVG text into planned image files under one chosen folder, writes them with
 * their manifests, and sums up the run in a result that a toast function makes into one line. For
 * a single document, planDocument builds the entries first and runDocument then writes them in
 * order, ending at the first error. For a batch, runBatch plans pair by pair inside exportFile,
 * where a failed pair is recorded and the next one still runs. Workers share no counters there:
 * each file fills its own FileOutcome, and the calling thread adds these to the result in list
 * order. In both runs the folder boundary is checked before a destination is created, and existing
 * outputs are counted before rendering.
 */
#include "model/export/quick_export.h"

#include <QFile>

#include <algorithm>
#include <system_error>

#include <unistd.h>

#include "base/error_text.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "export/run_file_writer.h"
#include "export/output_ledger.h"
#include "model/export/batch_export_manifest.h"
#include "model/export/manifest_bridge.h"
#include "model/export/not_done_summary.h"
#include "model/export/page_pool.h"

namespace norv::QuickExport {

namespace fs = std::filesystem;

namespace {

// Goes through the text form without braces. Text that does not parse gives a default Uuid instead
// of an error, so a lookup with it simply finds no preset unless one carries that same default id.
Uuid toUuid(const QUuid& id)
{
    return Uuid::parse(id.toString(QUuid::WithoutBraces).toStdString()).value_or(Uuid{});
}

QUuid toQUuid(const Uuid& id)
{
    return QUuid::fromString(QString::fromStdString(id.string()));
}

// Compares plain bytes, so the result does not depend on the locale, and the bytes of multi-byte
// UTF-8 characters, which are all above 127, never count as blanks.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A base name that names one folder right under its parent and nothing else.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Must be called before the plan is rendered, or the run's own new files would be counted as
// replaced ones. A path that cannot be examined counts as not existing, since the error code
// overload does not throw.
std::int64_t existingOutputs(const ExportPlan& plan)
{
    std::int64_t existing = 0;
    for (const ExportJob& job : plan.jobs) {
        std::error_code ignored;
        if (fs::is_regular_file(job.outputURL, ignored))
            ++existing;
    }
    return existing;
}

// An exception_ptr can only be examined by throwing it again, so the type is sorted out by the
// catch clauses. The pointer must not be null: rethrowing a null one is undefined.
bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& e) {
        return e.kind() == ExportError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

QString describe(const std::exception_ptr& error)
{
    return QString::fromStdString(errorText(error));
}

// A file counts as failed only when nothing succeeded. With three presets, 0 successes and 3
// failures give failed with the last error's text; 2 successes and 1 failure stay ok with "1
// preset(s) failed"; no failures leave the text unset.
BatchFileStatus statusOf(const QString& fileID, std::int64_t successes, std::int64_t failures,
                         const std::optional<QString>& lastError)
{
    BatchFileStatus status(fileID, BatchFileStatus::Outcome::ok);
    status.id = fileID;
    if (failures >= 1 && successes == 0) {
        status.outcome = BatchFileStatus::Outcome::failed;
        status.errorText = lastError;
    } else if (failures >= 1) {
        status.errorText = QString::number(failures) + QStringLiteral(" preset(s) failed");
    }
    return status;
}

} // namespace

std::vector<ExportPreset> resolvePresets(const QList<QUuid>& ids, const std::vector<ExportPreset>& available)
{
    std::vector<ExportPreset> resolved;
    for (const QUuid& id : ids) {
        const Uuid wanted = toUuid(id);
        // The search restarts for each id, so the result follows the order of ids and not that of
        // available.
        const auto found = std::find_if(available.begin(), available.end(),
                                        [&](const ExportPreset& preset) { return preset.id == wanted; });
        if (found != available.end())
            resolved.push_back(*found);
    }
    return resolved;
}

std::vector<ExportPreset> usablePresets(const std::vector<ExportPreset>& resolved)
{
    std::vector<ExportPreset> usable;
    // The preset is taken by value because its format list is edited here; the caller's presets
    // keep their webp entries.
    for (ExportPreset preset : resolved) {
        std::erase(preset.formats, RasterFormat::webp);
        if (!preset.formats.empty())
            usable.push_back(std::move(preset));
    }
    return usable;
}

QList<QUuid> orderedPickedIDs(const std::vector<ExportPreset>& available, const QList<QUuid>& picked)
{
    QList<QUuid> ordered;
    for (const ExportPreset& preset : available) {
        const QUuid id = toQUuid(preset.id);
        // The second test keeps an id from being added twice when two available presets carry the
        // same one.
        if (picked.contains(id) && !ordered.contains(id))
            ordered.append(id);
    }
    return ordered;
}

// Replacement comes before trimming, and the name check comes last because trimming can itself
// produce a bad name: " a/b: " becomes "a-b-", while " .. " becomes ".." and so falls back to
// "preset".
std::string presetFolderName(const std::string& presetName)
{
    std::string name = presetName;
    std::replace(name.begin(), name.end(), '/', '-');
    std::replace(name.begin(), name.end(), ':', '-');
    const auto first = std::find_if_not(name.begin(), name.end(), isBlank);
    // base() turns the reverse iterator into a forward one just past the last non-blank character,
    // which makes it a proper end for the range.
    const auto last = std::find_if_not(name.rbegin(), name.rend(), isBlank).base();
    // For a name of blanks only, first is at the end and last at the beginning. The comparison
    // catches this, as building a string from such a reversed range would be undefined.
    name = first < last ? std::string(first, last) : std::string();
    // "." and ".." would put the files into the Quick Export folder itself or beside it.
    if (!isPlainName(name))
        return "preset";
    return name;
}

fs::path documentDestination(const fs::path& presetFolder, const std::string& baseName, ManifestKind manifest)
{
    switch (manifest) {
    case ManifestKind::iOSImageSet:
        return presetFolder / (baseName + ".imageset");
    case ManifestKind::iOSAppIcon:
        // The base name plays no part here, so app icons of different documents exported by one
        // preset share this folder.
        return presetFolder / "AppIcon.appiconset";
    case ManifestKind::none:
    case ManifestKind::webFavicon:
    case ManifestKind::androidAdaptive:
        break;
    }
    return presetFolder;
}

// Leaves the layout to BatchPresetExport, which runBatch also asks for the distinct base names and
// exportFile for the manifest paths.
fs::path batchDestination(const fs::path& presetFolder, const std::string& baseName, ManifestKind manifest)
{
    return BatchPresetExport::destination(presetFolder, baseName, manifest);
}

bool isWritableFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The path is encoded once, and both checks below use these same bytes.
    const QByteArray local = QFile::encodeName(path);
    std::error_code error;
    if (!fs::is_directory(fs::path(local.toStdString()), error))
        return false;
    // Creating an entry in a directory takes search permission as well as write permission, so
    // both are asked for. The answer holds only for this moment; a run can still fail to write
    // later.
    return ::access(local.constData(), W_OK | X_OK) == 0;
}

std::vector<Entry> planDocument(const fs::path& folder, const std::string& baseName, ExportSize size,
                                const std::vector<ExportPreset>& usable)
{
    std::vector<Entry> entries;
    for (const ExportPreset& preset : usable) {
        const fs::path presetFolder = folder / presetFolderName(preset.name);
        fs::path dest = documentDestination(presetFolder, baseName, preset.manifest);
        // The plan is made from dest before dest is moved into the entry below, so this order must
        // stay.
        ExportPlan plan = ExportPlanner::plan(baseName, size, preset, dest);
        if (!plan.jobs.empty())
            entries.push_back({preset, std::move(plan), std::move(dest)});
    }
    return entries;
}

// Exceptions thrown inside the try block do not reach the caller: they end up in result.ending,
// with the text in result.error for a failure. The total is summed before the block, so it is set
// even when the run ends early.
DocumentResult runDocument(const std::vector<Entry>& entries, const fs::path& folder, const QString& mappedSVG,
                           const std::string& baseName, ExportRunRenderer& renderer, std::stop_token stop,
                           const DocumentRunHooks& hooks)
{
    DocumentResult result;
    for (const Entry& entry : entries)
        result.total += static_cast<std::int64_t>(entry.plan.jobs.size());
    try {
        // A preset folder that is a link out of the Quick Export folder carries nothing out
        // of it: every destination is checked before anything is made or written.
        const FolderBoundary boundary(folder);
        // All entries are checked in a loop of their own, so a bad destination in the last entry
        // stops the run before the first entry has written anything.
        for (const Entry& entry : entries)
            if (!boundary.contains(entry.dest))
                throw ExportError::writeFailed(entry.dest, "a symbolic link leads outside the Quick Export folder " +
                                                               folder.string());
        fs::create_directories(folder);
        renderer.load(mappedSVG, stop);
        // Counts the jobs of finished entries. With entries of 4 and 6 jobs, the first completed
        // job of the second entry is reported as 4 + 1 = 5 of 10.
        std::int64_t offset = 0;
        for (const Entry& entry : entries) {
            // Stop is also handed to load and to BatchExporter::run; this check covers the gap
            // between entries, so no further destination is created once stop is requested.
            if (stop.stop_requested())
                throw ExportError::cancelled();
            fs::create_directories(entry.dest);
            removeStaleTemporaries(entry.dest);
            // Counted after stale temporaries are gone and before the exporter writes, entry by
            // entry. Entries that are never reached add nothing.
            result.replaced += existingOutputs(entry.plan);
            const std::int64_t total = result.total;
            BatchExporter::run(
                entry.plan, renderer,
                [&hooks, offset, total](const ExportProgress& progress) {
                    if (hooks.progress)
                        hooks.progress(ExportProgress{offset + progress.completed, total, progress.currentJob});
                },
                stop);
            // Manifests follow the images, so an exporter that throws leaves this entry without
            // newly written manifests and without its entryDone call.
            writeExportManifests(entry.preset, entry.plan, baseName);
            if (hooks.entryDone) {
                std::vector<std::pair<QString, double>> jobs;
                for (const ExportJob& job : entry.plan.jobs)
                    jobs.emplace_back(QString::fromUtf8(rawValue(job.format).data()), job.scale.factor);
                hooks.entryDone(jobs);
            }
            // Advanced only after the entry is complete, because the progress callback above
            // copied the old value for its own jobs.
            offset += static_cast<std::int64_t>(entry.plan.jobs.size());
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // A cancellation arrives as an exception like any error, and is told apart here so that it
        // is not shown as a failure.
        if (isCancellation(error)) {
            result.ending = DocumentResult::Ending::cancelled;
        } else {
            result.ending = DocumentResult::Ending::failed;
            result.error = describe(error);
        }
    }
    // The run's files were renamed into place unsynced: one sync makes them durable.
    (void)syncRunFiles(folder);
    // The sync runs for failed and cancelled endings too, since finished entries keep their files.
    // Its own result is ignored and does not change the ending.
    return result;
}

// A finished run with 12 jobs, 3 of them over existing files, gives "Quick Export · 12 files to
// Icons · 3 replaced"; the last part is dropped at zero. The total is the planned count, which
// equals what was written only when the ending is done, so the other endings do not show it.
QString documentToast(const DocumentResult& result, const QString& folderName)
{
    switch (result.ending) {
    case DocumentResult::Ending::cancelled:
        return QStringLiteral("Quick Export cancelled");
    case DocumentResult::Ending::failed:
        return QStringLiteral("Quick Export failed: ") + result.error;
    case DocumentResult::Ending::done:
        break;
    }
    QString toast = QStringLiteral("Quick Export \u00b7 ") + QString::number(result.total) +
                    QStringLiteral(" files to ") + folderName;
    if (result.replaced >= 1)
        toast += QStringLiteral(" \u00b7 ") + QString::number(result.replaced) + QStringLiteral(" replaced");
    return toast;
}

namespace {

// What one file of a batch came to, applied to the run's counters in list order.
struct FileOutcome {
    bool loaded = true;             // false: the page could not load the file
    std::int64_t successes = 0;     // pairs that rendered
    std::int64_t failures = 0;      // pairs that failed
    std::int64_t pairsFinished = 0; // pairs finished in any way, in preset order
    // Planned jobs of successful pairs only; a pair that fails midway adds none.
    std::int64_t outputs = 0;
    // Added before a pair renders, so a pair that fails afterwards still counts here.
    std::int64_t replaced = 0;
    std::int64_t takenBack = 0; // failed pairs whose incomplete output was removed
    // Overwritten by each failure, so the report shows the latest one.
    std::optional<QString> lastError;
};

// One file by every preset on one page: its text prepared (unless given) and loaded into
// the page (unless it already holds it), then pair by pair planned, rendered and its
// manifests written. Looks for stop before each pair.
FileOutcome exportFile(const BatchFile& file, const std::string& base, const std::string* prepared,
                       const std::vector<ExportPreset>& presets,
                       const fs::path& folder, const FolderBoundary& boundary, const BatchRunSettings& settings,
                       BatchRendererHost& host, std::stop_token stop)
{
    FileOutcome outcome;
    const std::string text =
        prepared ? *prepared : BatchProcessing::processForExport(file.sourceSVG.toStdString(), settings);
    // A given text means the page was created with it, so loading it again is skipped.
    if (!prepared) {
        try {
            host.load(text, stop);
        } catch (...) {
            outcome.loaded = false;
            // Every preset counts as failed, but pairsFinished stays 0. runBatch sees loaded ==
            // false and moves the progress on by all presets in one step.
            outcome.failures = static_cast<std::int64_t>(presets.size());
            outcome.lastError = BatchProcessing::loadFailure(file.sourceSVG, std::current_exception());
            return outcome;
        }
    }
    // Measured on the prepared text, the one the page holds, and not on the file's source.
    const ExportSize size = BatchProcessing::planningSize(text);
    auto failPair = [&](const QString& error) {
        ++outcome.failures;
        ++outcome.pairsFinished;
        outcome.lastError = error;
    };
    for (const ExportPreset& preset : presets) {
        // Pairs not reached because of stop are counted neither as failed nor as finished.
        if (stop.stop_requested())
            break;
        // Tested inside the loop so that each preset adds its own failed pair, which keeps the
        // skipped count in pairs.
        if (!isPlainName(base)) {
            failPair(QStringLiteral("File name cannot name an output folder"));
            continue;
        }
        const fs::path presetFolder = folder / presetFolderName(preset.name);
        const fs::path dest = batchDestination(presetFolder, base, preset.manifest);
        if (!boundary.contains(dest)) {
            failPair(QStringLiteral("A symbolic link leads outside the Quick Export folder: ") +
                     QString::fromStdString(dest.string()));
            continue;
        }
        // What the pair adds below its preset's folder, taken back should it not complete
        // (the preset's folder, shared by the run's files, is the run's: see runBatch).
        const ExportPlan plan = ExportPlanner::plan(base, size, preset, dest);
        // The destination, the images and the manifests are all noted before anything is created,
        // so that the ledger can tell what this pair added from what was there already.
        OutputLedger ledger(presetFolder);
        ledger.noteFolder(dest);
        for (const ExportJob& job : plan.jobs)
            ledger.note(job.outputURL);
        for (const fs::path& manifest : BatchPresetExport::manifestFiles(preset, plan))
            ledger.note(manifest);
        const auto failTakingBack = [&](const QString& reason) {
            // Taken back first, because the error text depends on whether anything was removed.
            // The counter goes up by one per pair, however many files went.
            const bool removed = ledger.takeBack() > 0;
            failPair(removed ? reason + QStringLiteral(" (its incomplete output was removed)") : reason);
            outcome.takenBack += removed ? 1 : 0;
        };
        std::error_code destMade;
        // The error code overload keeps a folder that cannot be made from throwing: only this pair
        // fails, and the next preset is still tried.
        fs::create_directories(dest, destMade);
        if (destMade) {
            failTakingBack(QString::fromStdString(destMade.message() + ": " + dest.string()));
            continue;
        }
        removeStaleTemporaries(dest);
        outcome.replaced += existingOutputs(plan);
        try {
            // Progress within a pair is ignored, as a batch reports whole pairs.
            BatchExporter::run(plan, host.renderer(), [](const ExportProgress&) {}, stop);
            writeExportManifests(preset, plan, base);
        } catch (...) {
            // An image or a manifest not written: the pair is not whole, and its new files go.
            failTakingBack(describe(std::current_exception()));
            continue;
        }
        // Reached only when both the images and the manifests were written.
        outcome.outputs += static_cast<std::int64_t>(plan.jobs.size());
        ++outcome.successes;
        ++outcome.pairsFinished;
    }
    return outcome;
}

} // namespace

// Setup, the outcome counters and the progress calls stay on the calling thread; only exportFile
// runs on the page threads. The early returns matter to callers: an empty batch touches neither
// folder nor host and ends as done, and a folder that cannot be made ends the run before a page is
// created.
BatchResult runBatch(const std::vector<BatchFile>& files, const std::vector<ExportPreset>& presets,
                     const fs::path& folder, const BatchRunSettings& settings, BatchRendererHost& host,
                     std::stop_token stop, const BatchProgress& progress,
                     const std::vector<BatchRendererHost*>& moreHosts)
{
    BatchResult result;
    result.fileCount = static_cast<std::int64_t>(files.size());
    const auto presetCount = static_cast<std::int64_t>(presets.size());
    const std::int64_t pairTotal = result.fileCount * presetCount;
    if (files.empty())
        return result;

    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        result.ending = BatchResult::Ending::folderFailed;
        result.folderError = QString::fromStdString(made.message() + ": " + folder.string());
        return result;
    }
    // Only when the page is made with file 0 does it hold a file's prepared text.
    const BatchProcessing::PageOpener opened = BatchProcessing::pageOpener(files, settings);
    const std::size_t opener = opened.index;
    const std::string& first = opened.text;
    try {
        host.create(first, stop);
    } catch (...) {
        // If the opener parses, a failed creation is blamed on the renderer and ends the whole
        // run.
        if (opened.parses) {
            result.ending = BatchResult::Ending::rendererFailed;
            return result;
        }
        // No file parses, and the page cannot show the first as it is: each fails so.
        const std::exception_ptr error = std::current_exception();
        // The ending stays done here, so the caller gets a full report. With 4 files and 3
        // presets, skipped becomes 12 and each file is listed as failed with its own load message.
        for (const BatchFile& file : files) {
            result.skipped += presetCount;
            result.report.push_back(
                statusOf(file.id, 0, presetCount, BatchProcessing::loadFailure(file.sourceSVG, error)));
        }
        return result;
    }
    // PagePool gives item 0 to page 0, which is this host. If a later file opened the page, the
    // page holds that file's text, so file 0 must prepare and load its own. The pointer refers
    // into opened, which outlives the run.
    const std::string* const prepared = opener == 0 ? &first : nullptr;

    // The position in this list is the page number that PagePool passes to the work function. Null
    // hosts are skipped, so the pool never counts a page that does not exist.
    std::vector<BatchRendererHost*> pages{&host};
    for (BatchRendererHost* more : moreHosts)
        if (more)
            pages.push_back(more);
    // Files of one base name share their folders: they never run at once, the later one
    // replaces the earlier one's files as it would one after the other.
    // Each file has a base name of its own (a later one of a name another subfolder's file
    // has gets name_2), so no file's outputs replace another's.
    const std::vector<std::string> keys = BatchPresetExport::distinctBaseNames(files);

    // The presets' folders this run makes (shared by its files): those left empty at its
    // end go again.
    std::vector<fs::path> newPresetFolders;
    for (const ExportPreset& preset : presets) {
        const fs::path presetFolder = folder / presetFolderName(preset.name);
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link whose target is gone counts as
        // existing and is not taken for a folder of this run.
        if (!fs::exists(fs::symlink_status(presetFolder, ignored)))
            newPresetFolders.push_back(presetFolder);
    }

    const FolderBoundary boundary(folder);
    // Sized before the run and never resized during it: each worker writes only its own file's
    // element, and the element is read only after that item has finished, so no lock is needed.
    std::vector<FileOutcome> outcomes(files.size());
    // This counter and the report change only in the take step, on the calling thread, so progress
    // rises in list order even when a later file finishes first.
    std::int64_t pairsDone = 0;
    std::vector<BatchFileStatus> report;
    auto reportProgress = [&] {
        if (progress)
            progress(pairsDone, pairTotal);
    };
    const bool stopped = PagePool::run(
        keys, static_cast<int>(pages.size()), stop,
        [&](int i, int page) {
            const auto index = static_cast<std::size_t>(i);
            // Assigned only when exportFile returns. If it throws, the element keeps its defaults
            // and the take step receives the error.
            outcomes[index] = exportFile(files[index], keys[index], i == 0 ? prepared : nullptr, presets, folder, boundary,
                                         settings, *pages[static_cast<std::size_t>(page)], stop);
        },
        [&](int i, std::exception_ptr error) {
            const auto index = static_cast<std::size_t>(i);
            FileOutcome& outcome = outcomes[index];
            if (error) { // nothing of the file is known: every pair counts as failed
                // Marking all pairs as both failed and finished, with loaded left true, sends the
                // file through the per-pair progress loop below, so the count still advances by
                // presetCount.
                outcome = FileOutcome{};
                outcome.failures = presetCount;
                outcome.pairsFinished = presetCount;
                outcome.lastError = describe(error);
            }
            result.outputs += outcome.outputs;
            result.replaced += outcome.replaced;
            result.skipped += outcome.failures;
            result.takenBack += outcome.takenBack;
            report.push_back(statusOf(files[index].id, outcome.successes, outcome.failures, outcome.lastError));
            // Done under a name of its own: the file's cell says which.
            if (const std::string own = BatchProcessing::baseName(files[index].url).toStdString();
                keys[index] != own && outcome.successes >= 1) {
                // With two files named "icon" in different subfolders, the later one has the key
                // "icon_2" and is counted here if at least one preset succeeded. The note goes
                // into the report only when no failure text is there already.
                ++result.renamed;
                if (!report.back().errorText)
                    report.back().errorText = QStringLiteral("Exported as ") + QString::fromStdString(keys[index]) +
                                              QStringLiteral(": an earlier file of the run is named ") +
                                              QString::fromStdString(own);
            }
            if (!outcome.loaded) {
                // Without this step the progress could never reach the pair total, because the
                // file finished no pairs of its own.
                pairsDone += presetCount;
                reportProgress();
                return;
            }
            // One call per pair, made only once the whole file is taken, so a file's calls come
            // together and not while it renders.
            for (std::int64_t k = 0; k < outcome.pairsFinished; ++k) {
                ++pairsDone;
                reportProgress();
            }
            // Also counts a file whose pairs all failed; such a file appears as failed in the
            // report.
            ++result.filesDone;
        });
    // Runs after the pool has returned, when no thread is still writing. rmdir refuses a folder
    // with contents, so only those left empty disappear, and its failure is ignored.
    for (const fs::path& presetFolder : newPresetFolders)
        if (boundary.containsBelow(presetFolder))
            ::rmdir(presetFolder.c_str()); // only when empty
    (void)syncRunFiles(folder);
    host.close();
    if (stopped) {
        // What is left out is the per-file report. The counters gathered in the take step stay in
        // result, and batchToast shows filesDone from them.
        result.ending = BatchResult::Ending::cancelled;
        return result; // the tally gathered so far is dropped
    }
    result.report = std::move(report);
    return result;
}

QString batchToast(const BatchResult& result)
{
    switch (result.ending) {
    case BatchResult::Ending::folderFailed:
        return QStringLiteral("Quick Export failed: ") + result.folderError;
    case BatchResult::Ending::rendererFailed:
        return QStringLiteral("Quick Export failed: renderer init");
    case BatchResult::Ending::cancelled:
        // Reads "Quick Export cancelled · 3/10 files"; the other counters are not shown for a
        // cancelled run.
        return QStringLiteral("Quick Export cancelled \u00b7 ") + QString::number(result.filesDone) + u'/' +
               QString::number(result.fileCount) + QStringLiteral(" files");
    case BatchResult::Ending::done:
        break;
    }
    // The parts below are added only when they have something to tell, so a plain run shows just
    // files and outputs.
    QString toast = QStringLiteral("Quick Export \u00b7 ") + QString::number(result.filesDone) + u'/' +
                    QString::number(result.fileCount) + QStringLiteral(" files, ") + QString::number(result.outputs) +
                    QStringLiteral(" outputs");
    if (result.replaced >= 1)
        toast += QStringLiteral(" \u00b7 ") + QString::number(result.replaced) + QStringLiteral(" replaced");
    if (result.skipped >= 1)
        toast += QStringLiteral(" \u00b7 ") + QString::number(result.skipped) + QStringLiteral(" skipped");
    // The files none of whose presets came out, under their cause ("2 failed: No space left
    // on device"); the skipped count above is of file and preset pairs.
    std::vector<QString> failed;
    // Files that are ok but carry a text, such as "1 preset(s) failed", are passed over here;
    // their failed pairs show only in the skipped count.
    for (const BatchFileStatus& status : result.report)
        if (status.outcome == BatchFileStatus::Outcome::failed)
            failed.push_back(NotDoneSummary::causeOf(status.errorText.value_or(QStringLiteral("Unknown error"))));
    toast += NotDoneSummary::toastPart(failed, QStringLiteral("failed"));
    toast += NotDoneSummary::toastPart(result.leftOut, QStringLiteral("left out"));
    if (result.takenBack >= 1)
        toast += QStringLiteral(" \u00b7 ") + QString::number(result.takenBack) +
                 (result.takenBack == 1 ? QStringLiteral(" incomplete export removed")
                                        : QStringLiteral(" incomplete exports removed"));
    if (result.renamed >= 1)
        toast += QStringLiteral(" \u00b7 ") + QString::number(result.renamed) +
                 QStringLiteral(" renamed: same name as an earlier file");
    return toast;
}

// Call it after runBatch, which builds a new result and sets fileCount from its own list.
// filesDone is not raised, so 3 exported files and 2 left out show as 3/5. Calling it twice for
// the same files counts them twice.
void countLeftOut(BatchResult& result, const std::vector<QString>& reasons)
{
    result.fileCount += static_cast<std::int64_t>(reasons.size());
    result.leftOut.insert(result.leftOut.end(), reasons.begin(), reasons.end());
}

QString folderDisplayName(const fs::path& folder)
{
    fs::path trimmed = folder;
    // A path ending in a slash has an empty last component, so "/a/Icons/" is first cut to
    // "/a/Icons". For the root folder the parent is the root itself, and the name comes out empty.
    if (!trimmed.has_filename() && trimmed.has_parent_path())
        trimmed = trimmed.parent_path();
    return QString::fromStdString(trimmed.filename().string());
}

} // namespace norv::QuickExport
