#include "model/export/batch_export.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

#include <sys/stat.h>

#include "base/error_text.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "export/export_planner.h"
#include "export/output_ledger.h"
#include "export/run_file_writer.h"
#include "model/export/batch_export_manifest.h"
#include "model/export/page_pool.h"

namespace norv::BatchPresetExport {
namespace {

BatchFileStatus entry(const QString& fileID, BatchFileStatus::Outcome outcome,
                      std::optional<QString> errorText = std::nullopt)
{
    BatchFileStatus status(fileID, outcome, std::move(errorText));
    status.id = fileID;
    return status;
}

// A base name that names one folder right under the chosen one and nothing else.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::filesystem::path destination(const std::filesystem::path& chosen, const std::string& baseName,
                                  ManifestKind manifest)
{
    switch (manifest) {
    case ManifestKind::iOSImageSet:
        return chosen / baseName / (baseName + ".imageset");
    case ManifestKind::iOSAppIcon:
        return chosen / baseName / "AppIcon.appiconset";
    default:
        return chosen / baseName;
    }
}

QString describe(const std::exception_ptr& error)
{
    return QString::fromStdString(errorText(error));
}

namespace {

// What one file came to, applied to the run's counters in list order.
struct FileOutcome {
    BatchFileStatus entry;
    bool ok = false;
    int outputs = 0;       // images written
    int failedOutputs = 0; // manifests not written
    int replaced = 0;
    bool tookBack = false; // failed, and what it had made was removed
};

FileOutcome failedFile(const BatchFile& file, BatchFileStatus::Outcome outcome, const QString& text)
{
    return FileOutcome{entry(file.id, outcome, text), false, 0, 0};
}

// A file made ready for its page: its processed text, base name, folder and plan, or the
// outcome it already came to.
struct PlannedFile {
    std::string text;
    std::string base;
    std::filesystem::path dest;
    ExportPlan plan;
    std::optional<FileOutcome> outcome;
};

PlannedFile planFile(const BatchFile& file, const std::string* prepared, const ExportPreset& copy,
                     const std::filesystem::path& chosen, const BatchRunSettings& settings)
{
    PlannedFile planned;
    planned.text = prepared ? *prepared : BatchProcessing::processForExport(file.sourceSVG.toStdString(), settings);
    planned.base = BatchProcessing::baseName(file.url).toStdString();
    if (!isPlainName(planned.base)) {
        planned.outcome =
            failedFile(file, BatchFileStatus::Outcome::failed, QStringLiteral("File name cannot name an output folder"));
        return planned;
    }
    planned.dest = destination(chosen, planned.base, copy.manifest);
    if (copy.formats.empty()) {
        planned.outcome =
            failedFile(file, BatchFileStatus::Outcome::skipped, QStringLiteral("No supported formats in preset"));
        return planned;
    }
    try {
        planned.plan = ExportPlanner::plan(planned.base, BatchProcessing::planningSize(planned.text), copy, planned.dest);
    } catch (...) {
        planned.outcome = failedFile(file, BatchFileStatus::Outcome::failed, describe(std::current_exception()));
    }
    return planned;
}

FileOutcome loadFailed(const BatchFile& file, const std::exception_ptr& error)
{
    return failedFile(file, BatchFileStatus::Outcome::failed, QStringLiteral("Renderer load failed: ") + describe(error));
}

// A failed file's outcome with its reason, taking back what it had made (and saying so).
FileOutcome failedTakingBack(FileOutcome outcome, const BatchFile& file, const QString& reason, OutputLedger& ledger)
{
    outcome.ok = false;
    outcome.outputs = 0;
    outcome.tookBack = ledger.takeBack() > 0;
    outcome.entry = entry(file.id, BatchFileStatus::Outcome::failed,
                          outcome.tookBack ? reason + QStringLiteral(" (its incomplete output was removed)") : reason);
    return outcome;
}

// A planned file whose document the renderer holds: its folder made, its jobs rendered and
// its manifests written. A file that does not complete takes back what it made.
FileOutcome writeFile(const BatchFile& file, const PlannedFile& planned, const ExportPreset& copy,
                      const std::filesystem::path& chosen, ExportRenderer& renderer, std::stop_token stop)
{
    const std::filesystem::path& dest = planned.dest;
    // A per-file folder (or one on its way) that is a link out of the chosen folder
    // carries nothing out of it: refused before anything is made.
    if (!FolderBoundary(chosen).contains(dest))
        return failedFile(file, BatchFileStatus::Outcome::failed,
                          QStringLiteral("A symbolic link leads outside the chosen folder: ") +
                              QString::fromStdString(dest.string()));
    OutputLedger ledger(chosen);
    ledger.noteFolder(dest);
    for (const ExportJob& job : planned.plan.jobs)
        ledger.note(job.outputURL);
    for (const std::filesystem::path& manifest : manifestFiles(copy, planned.plan))
        ledger.note(manifest);
    // Most runs make each file's folder anew: one call. A folder already there, or one whose
    // parent is missing (a bundle's), goes the long way.
    std::error_code made;
    const bool fresh = ::mkdir(dest.c_str(), 0777) == 0 || std::filesystem::create_directories(dest, made);
    if (made)
        return failedTakingBack({}, file, QString::fromStdString(made.message() + ": " + dest.string()), ledger);
    // A folder made just now holds nothing to clean up or replace (every job lies below it).
    int existing = 0;
    if (!fresh) {
        removeStaleTemporaries(dest);
        for (const ExportJob& job : planned.plan.jobs) {
            std::error_code ignored;
            if (std::filesystem::is_regular_file(job.outputURL, ignored))
                ++existing;
        }
    }
    FileOutcome outcome;
    outcome.replaced = existing;
    try {
        BatchExporter::run(planned.plan, renderer, [](const ExportProgress&) {}, stop);
    } catch (...) {
        return failedTakingBack(std::move(outcome), file, describe(std::current_exception()), ledger);
    }
    try {
        writeManifests(copy, planned.plan, planned.base);
    } catch (...) {
        // The bundle is not whole without its manifest: the file fails with the writer's
        // reason, the words the single export stops with, and its new images go too.
        outcome.failedOutputs = 1;
        return failedTakingBack(std::move(outcome), file, describe(std::current_exception()), ledger);
    }
    outcome.outputs = static_cast<int>(planned.plan.jobs.size());
    outcome.ok = true;
    outcome.entry = entry(file.id, BatchFileStatus::Outcome::ok);
    return outcome;
}

// One planned file on one page: loaded into the host (unless the page already holds it),
// then written.
FileOutcome exportPlanned(const BatchFile& file, const PlannedFile& planned, bool loaded, const ExportPreset& copy,
                          const std::filesystem::path& chosen, BatchRendererHost& host, std::stop_token stop)
{
    if (planned.outcome)
        return *planned.outcome;
    if (!loaded) {
        // The first raster the exporter draws (the smallest first) can come with the load.
        for (const ExportJob* job : BatchExporter::order(planned.plan))
            if (job->format != RasterFormat::pdf && job->format != RasterFormat::webp) {
                if (job->pixelWidth <= kMaxExportPixelSide && job->pixelHeight <= kMaxExportPixelSide)
                    host.willDraw(static_cast<int>(job->pixelWidth), static_cast<int>(job->pixelHeight));
                break;
            }
        try {
            host.load(planned.text, stop);
        } catch (...) {
            return loadFailed(file, std::current_exception());
        }
    }
    return writeFile(file, planned, copy, chosen, host.renderer(), stop);
}

// How many files one item of a run on pages that draw tiles holds: their page rasters are
// drawn in one page pass. Only runs of small images are drawn so: a large image costs far
// more than a page pass, and a run's progress moves by whole items.
constexpr int kTileFiles = 16;
constexpr std::int64_t kTileImagePixels = 512 * 512;

// Whether a run whose first file plans so draws its files in tiles.
bool drawsSmallImages(const PlannedFile& first)
{
    return !first.outcome && !first.plan.jobs.empty() &&
           std::all_of(first.plan.jobs.begin(), first.plan.jobs.end(),
                       [](const ExportJob& job) { return job.pixelWidth * job.pixelHeight <= kTileImagePixels; });
}

// Files [first, end) on one page: planned, their rasters drawn in one tile where the host
// can, each written in list order; a file the tile leaves out is loaded and rendered alone.
// Once stop is requested no further file starts (its outcome stays empty). File 0's text
// (`prepared`) is already in the host's page.
void exportGroup(const std::vector<BatchFile>& files, int first, int end, const std::string* prepared,
                 const ExportPreset& copy, const std::filesystem::path& chosen, const BatchRunSettings& settings,
                 BatchRendererHost& host, std::stop_token stop, std::vector<std::optional<FileOutcome>>& outcomes)
{
    std::vector<PlannedFile> planned;
    planned.reserve(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i)
        planned.push_back(planFile(files[static_cast<std::size_t>(i)], i == 0 ? prepared : nullptr, copy, chosen,
                                   settings));
    std::vector<std::optional<TiledRendering>> tiled(planned.size());
    // The page still holds file 0 when no tile was drawn on it.
    bool pageHoldsFirst = prepared != nullptr;
    if (host.drawsTiles()) {
        std::vector<TileDocument> documents;
        std::vector<std::size_t> offered;
        for (std::size_t k = 0; k < planned.size(); ++k)
            if (!planned[k].outcome) {
                documents.push_back({&planned[k].text, &planned[k].plan});
                offered.push_back(k);
            }
        try {
            std::vector<std::optional<TiledRendering>> drawn = host.renderTile(documents, stop);
            for (std::size_t d = 0; d < offered.size() && d < drawn.size(); ++d) {
                if (drawn[d])
                    pageHoldsFirst = false;
                tiled[offered[d]] = std::move(drawn[d]);
            }
        } catch (...) {
            // Stopped while the tile was drawn: no file of it starts. Otherwise the page
            // failed the whole tile: each file is tried alone, on a fresh page.
            if (stop.stop_requested())
                return;
            pageHoldsFirst = false;
        }
    }
    for (int i = first; i < end; ++i) {
        if (i > first && stop.stop_requested())
            return;
        const auto k = static_cast<std::size_t>(i - first);
        const BatchFile& file = files[static_cast<std::size_t>(i)];
        if (!tiled[k]) {
            outcomes[static_cast<std::size_t>(i)] =
                exportPlanned(file, planned[k], i == 0 && pageHoldsFirst, copy, chosen, host, stop);
        } else if (tiled[k]->loadError) {
            outcomes[static_cast<std::size_t>(i)] = loadFailed(file, tiled[k]->loadError);
        } else {
            outcomes[static_cast<std::size_t>(i)] = writeFile(file, planned[k], copy, chosen, *tiled[k]->renderer, stop);
        }
    }
}

} // namespace

Result run(const std::vector<BatchFile>& files, const ExportPreset& preset, const std::filesystem::path& chosen,
           const BatchRunSettings& settings, BatchRendererHost& host, std::stop_token stop,
           const Progress& progress, const std::vector<BatchRendererHost*>& moreHosts)
{
    Result result;
    result.total = static_cast<int>(files.size());
    if (files.empty())
        return result;

    const std::string first = BatchProcessing::processForExport(files.front().sourceSVG.toStdString(), settings);
    try {
        host.create(first, stop);
    } catch (...) {
        result.ending = Result::Ending::rendererFailed;
        return result;
    }

    ExportPreset copy = preset;
    copy.formats.erase(std::remove(copy.formats.begin(), copy.formats.end(), RasterFormat::webp), copy.formats.end());

    std::vector<BatchRendererHost*> pages{&host};
    for (BatchRendererHost* more : moreHosts)
        if (more)
            pages.push_back(more);
    const int n = result.total;
    // Pages that draw tiles take a few files at a time; others one.
    const int perItem =
        host.drawsTiles() && drawsSmallImages(planFile(files.front(), &first, copy, chosen, settings)) ? kTileFiles : 1;
    const int items = (n + perItem - 1) / perItem;
    std::vector<std::vector<std::string>> folderKeys(static_cast<std::size_t>(items));
    for (int i = 0; i < n; ++i)
        folderKeys[static_cast<std::size_t>(i / perItem)].push_back(
            BatchProcessing::baseName(files[static_cast<std::size_t>(i)].url).toStdString());

    std::vector<std::optional<FileOutcome>> outcomes(files.size());
    std::vector<BatchFileStatus> entries;
    if (progress)
        progress(0, n);
    const bool cancelled = PagePool::run(
        folderKeys, static_cast<int>(pages.size()), stop,
        [&](int item, int page) {
            exportGroup(files, item * perItem, std::min(n, (item + 1) * perItem), &first, copy, chosen, settings,
                        *pages[static_cast<std::size_t>(page)], stop, outcomes);
        },
        [&](int item, std::exception_ptr error) {
            for (int i = item * perItem; i < std::min(n, (item + 1) * perItem); ++i) {
                const auto index = static_cast<std::size_t>(i);
                if (!error && !outcomes[index])
                    continue; // not started: the run was stopped
                FileOutcome outcome = error ? failedFile(files[index], BatchFileStatus::Outcome::failed, describe(error))
                                            : std::move(*outcomes[index]);
                result.replaced += outcome.replaced;
                result.outputs += outcome.outputs;
                result.failedOutputs += outcome.failedOutputs;
                result.takenBack += outcome.tookBack ? 1 : 0;
                if (outcome.ok)
                    ++result.ok;
                else
                    ++result.skipped;
                entries.push_back(std::move(outcome.entry));
                // The next file is reported as the one worked on.
                if (i + 1 < n && !stop.stop_requested() && progress)
                    progress(i + 1, n);
            }
        });

    // One sync for every file the run wrote; a failure here loses nothing already renamed.
    (void)syncRunFiles(chosen);
    host.close();
    if (cancelled) {
        result.ending = Result::Ending::cancelled;
        return result; // the entries gathered so far are dropped
    }
    result.entries = std::move(entries);
    return result;
}

QString usageFormat(const ExportPreset& preset)
{
    return preset.formats.empty() ? QStringLiteral("png") : QString::fromUtf8(rawValue(preset.formats.front()));
}

QString resultToast(const Result& result)
{
    switch (result.ending) {
    case Result::Ending::rendererFailed:
        return QStringLiteral("Batch failed: could not initialise renderer");
    case Result::Ending::cancelled:
        return QStringLiteral("Batch cancelled · ") + QString::number(result.ok) + QLatin1Char('/') +
               QString::number(result.total) + QStringLiteral(" files done");
    case Result::Ending::done:
        break;
    }
    QString toast = QStringLiteral("Batch preset done · ") + QString::number(result.ok) + QLatin1Char('/') +
                    QString::number(result.total) + QStringLiteral(" files, ") + QString::number(result.outputs) +
                    QStringLiteral(" outputs");
    if (result.replaced >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.replaced) + QStringLiteral(" replaced");
    if (result.failedOutputs >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.failedOutputs) +
                 (result.failedOutputs == 1 ? QStringLiteral(" failed output") : QStringLiteral(" failed outputs"));
    if (result.skipped >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.skipped) + QStringLiteral(" skipped");
    if (result.takenBack >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.takenBack) +
                 (result.takenBack == 1 ? QStringLiteral(" incomplete export removed")
                                        : QStringLiteral(" incomplete exports removed"));
    return toast;
}

} // namespace norv::BatchPresetExport
