#include "model/export/batch_export.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error_text.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "export/export_planner.h"
#include "export/output_ledger.h"
#include "export/run_file_writer.h"
#include "model/export/batch_export_manifest.h"
#include "model/export/not_done_summary.h"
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

std::vector<std::string> distinctBaseNames(const std::vector<BatchFile>& files)
{
    std::vector<std::string> own;
    own.reserve(files.size());
    for (const BatchFile& file : files)
        own.push_back(BatchProcessing::baseName(file.url).toStdString());
    const std::unordered_set<std::string> listed(own.begin(), own.end());
    std::unordered_set<std::string> given;
    std::vector<std::string> bases;
    bases.reserve(own.size());
    for (const std::string& name : own) {
        std::string chosen = name;
        if (given.count(name)) {
            for (int k = 2;; ++k) {
                chosen = name + "_" + std::to_string(k);
                if (!listed.count(chosen) && !given.count(chosen))
                    break;
            }
        }
        given.insert(chosen);
        bases.push_back(std::move(chosen));
    }
    return bases;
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
    bool renamed = false;  // done under a base name of its own: an earlier file has its name
};

FileOutcome failedFile(const BatchFile& file, BatchFileStatus::Outcome outcome, const QString& text)
{
    return FileOutcome{entry(file.id, outcome, text), false, 0, 0};
}

// A file made ready for its page: its processed text, base name, folder and plan, or the
// outcome it already came to.
struct PlannedFile {
    std::string text;
    std::optional<RasterRoute> route; // the text's, when it was judged from the processed tree
    std::string base;
    std::filesystem::path dest;
    ExportPlan plan;
    std::optional<FileOutcome> outcome;
};

// `route`: also judge the processed text's raster route from the processed tree (for a lane
// that asks for it).
PlannedFile planFile(const BatchFile& file, const std::string& base, const std::string* prepared, const ExportPreset& copy,
                     const std::filesystem::path& chosen, const BatchRunSettings& settings, bool route = false)
{
    PlannedFile planned;
    if (prepared) {
        planned.text = *prepared;
    } else if (route) {
        BatchProcessing::PreparedForExport processed =
            BatchProcessing::prepareForExport(file.sourceSVG.toStdString(), settings);
        planned.text = std::move(processed.text);
        planned.route = std::move(processed.route);
    } else {
        planned.text = BatchProcessing::processForExport(file.sourceSVG.toStdString(), settings);
    }
    planned.base = base;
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
    return failedFile(file, BatchFileStatus::Outcome::failed, BatchProcessing::loadFailure(file.sourceSVG, error));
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

// A planned file's folder, made (with what it adds noted, to be taken back should the file
// not complete), or the outcome that refused it.
struct FileFolder {
    OutputLedger ledger;
    int replaced = 0; // its outputs that were there before
    std::optional<FileOutcome> refused;
};

// Notes the file's folder, images and manifests as its ledger's, before any is made.
void noteOutputs(FileFolder& folder, const PlannedFile& planned, const ExportPreset& copy)
{
    folder.ledger.noteFolder(planned.dest);
    for (const ExportJob& job : planned.plan.jobs)
        folder.ledger.note(job.outputURL);
    for (const std::filesystem::path& manifest : manifestFiles(copy, planned.plan))
        folder.ledger.note(manifest);
}

FileFolder makeFolder(const BatchFile& file, const PlannedFile& planned, const ExportPreset& copy,
                      const std::filesystem::path& chosen)
{
    const std::filesystem::path& dest = planned.dest;
    FileFolder folder{OutputLedger(chosen), 0, std::nullopt};
    // A per-file folder (or one on its way) that is a link out of the chosen folder
    // carries nothing out of it: refused before anything is made.
    if (!FolderBoundary(chosen).contains(dest)) {
        folder.refused = failedFile(file, BatchFileStatus::Outcome::failed,
                                    QStringLiteral("A symbolic link leads outside the chosen folder: ") +
                                        QString::fromStdString(dest.string()));
        return folder;
    }
    noteOutputs(folder, planned, copy);
    // Most runs make each file's folder anew: one call. A folder already there, or one whose
    // parent is missing (a bundle's), goes the long way.
    std::error_code made;
    const bool fresh = ::mkdir(dest.c_str(), 0777) == 0 || std::filesystem::create_directories(dest, made);
    if (made) {
        folder.refused =
            failedTakingBack({}, file, QString::fromStdString(made.message() + ": " + dest.string()), folder.ledger);
        return folder;
    }
    // A folder made just now holds nothing to clean up or replace (every job lies below it).
    if (!fresh) {
        removeStaleTemporaries(dest);
        for (const ExportJob& job : planned.plan.jobs) {
            std::error_code ignored;
            if (std::filesystem::is_regular_file(job.outputURL, ignored))
                ++folder.replaced;
        }
    }
    return folder;
}

// A planned file's folder right under the chosen one (open as `chosenFolder`), made anew and
// opened there (into `descriptor`) without walking either path again: a new folder is no
// link, and one put in its place meanwhile is not followed. Nothing when the folder is not
// a plain child of the chosen one or cannot be made anew (it is there already...): the long
// way then.
std::optional<FileFolder> makeFreshChild(int chosenFolder, const PlannedFile& planned, const ExportPreset& copy,
                                         const std::filesystem::path& chosen, int& descriptor)
{
    descriptor = -1;
    if (chosenFolder < 0 || copy.manifest == ManifestKind::iOSImageSet || copy.manifest == ManifestKind::iOSAppIcon)
        return std::nullopt;
    if (::mkdirat(chosenFolder, planned.base.c_str(), 0777) != 0)
        return std::nullopt; // nothing was made
    // Made just now, so it and everything the file writes into it are new: noted without
    // looking for any of them.
    FileFolder folder{OutputLedger(chosen), 0, std::nullopt};
    folder.ledger.noteMadeFolder(planned.dest);
    noteOutputs(folder, planned, copy);
    descriptor = ::openat(chosenFolder, planned.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        folder.ledger.takeBack();
        return std::nullopt;
    }
    return folder;
}

// A file whose images were written (no error) or not: its manifests written, or what it
// made taken back.
FileOutcome finishFile(const BatchFile& file, const PlannedFile& planned, const ExportPreset& copy, FileFolder& folder,
                       const std::exception_ptr& imagesFailed)
{
    FileOutcome outcome;
    outcome.replaced = folder.replaced;
    if (imagesFailed)
        return failedTakingBack(std::move(outcome), file, describe(imagesFailed), folder.ledger);
    try {
        writeManifests(copy, planned.plan, planned.base);
    } catch (...) {
        // The bundle is not whole without its manifest: the file fails with the writer's
        // reason, the words the single export stops with, and its new images go too.
        outcome.failedOutputs = 1;
        return failedTakingBack(std::move(outcome), file, describe(std::current_exception()), folder.ledger);
    }
    outcome.outputs = static_cast<int>(planned.plan.jobs.size());
    outcome.ok = true;
    const std::string own = BatchProcessing::baseName(file.url).toStdString();
    outcome.renamed = planned.base != own;
    outcome.entry = entry(file.id, BatchFileStatus::Outcome::ok,
                          outcome.renamed ? std::optional(QStringLiteral("Exported as ") + QString::fromStdString(planned.base) +
                                                          QStringLiteral(": an earlier file of the run is named ") +
                                                          QString::fromStdString(own))
                                          : std::nullopt);
    return outcome;
}

// A planned file whose document the renderer holds: its folder made, its jobs rendered and
// its manifests written. A file that does not complete takes back what it made.
FileOutcome writeFile(const BatchFile& file, const PlannedFile& planned, const ExportPreset& copy,
                      const std::filesystem::path& chosen, ExportRenderer& renderer, std::stop_token stop)
{
    FileFolder folder = makeFolder(file, planned, copy, chosen);
    if (folder.refused)
        return *folder.refused;
    std::exception_ptr failed;
    try {
        BatchExporter::run(planned.plan, renderer, [](const ExportProgress&) {}, stop);
    } catch (...) {
        failed = std::current_exception();
    }
    return finishFile(file, planned, copy, folder, failed);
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
void exportGroup(const std::vector<BatchFile>& files, const std::vector<std::string>& bases, int first, int end,
                 const std::string* prepared,
                 const ExportPreset& copy, const std::filesystem::path& chosen, const BatchRunSettings& settings,
                 BatchRendererHost& host, std::stop_token stop, std::vector<std::optional<FileOutcome>>& outcomes)
{
    std::vector<PlannedFile> planned;
    planned.reserve(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i)
        planned.push_back(planFile(files[static_cast<std::size_t>(i)], bases[static_cast<std::size_t>(i)],
                                   i == 0 ? prepared : nullptr, copy, chosen,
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

// How many files a lane keeps in its engine at once: the next ones wait there while one is
// drawn, so the engine never waits for the lane between files, and the engine answers
// several at a time (RasterWorker), so the lane wakes once for them.
constexpr std::size_t kLaneDepth = 8;

// A run on hosts that carry whole files themselves (file lanes): each host's thread takes
// the next file of the list itself, prepares it (processed text, plan, folder) and hands it
// to its engine, which draws, encodes and writes it while the thread prepares the next;
// files the lane does not take go the usual way on the same host. Outcomes are taken in
// list order by whichever thread completes the next of them; two files of one base name
// never overlap (they write the same files). Files the hosts remember as slow from earlier
// runs are claimed first, so that their page time overlaps the other lanes' work instead of
// holding up the run's end; only those whose base name no other file shares, since files
// of one name must write in list order.
class LaneRun {
public:
    using Take = std::function<void(int index, FileOutcome outcome)>;

    LaneRun(const std::vector<BatchFile>& files, const std::vector<std::string>& bases, const std::string* first,
            const ExportPreset& copy,
            const std::filesystem::path& chosen, const BatchRunSettings& settings,
            const std::vector<BatchRendererHost*>& pages, std::stop_token stop, Take take)
        : files_(files), first_(first), copy_(copy), chosen_(chosen), settings_(settings), pages_(pages), stop_(stop),
          take_(std::move(take)), done_(files.size()), keys_(files.size())
    {
        for (std::size_t i = 0; i < files.size(); ++i)
            keys_[i] = bases[i];
        order_.resize(files.size());
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        chosenFolder_ = ::open(chosen.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        slow_ = pages_.front()->slowFiles();
        if (!slow_ || slow_->empty())
            return;
        std::unordered_map<std::string, int> named;
        for (const std::string& key : keys_)
            ++named[key];
        promoted_.assign(files.size(), 0);
        for (std::size_t i = 0; i < files.size(); ++i)
            promoted_[i] = named[keys_[i]] == 1 &&
                           slow_->contains(SlowFileMemory::key(files[i].id, files[i].sourceSVG.size()));
        std::stable_partition(order_.begin(), order_.end(), [&](std::size_t i) { return promoted_[i] != 0; });
    }

    ~LaneRun()
    {
        if (chosenFolder_ >= 0)
            ::close(chosenFolder_);
    }
    LaneRun(const LaneRun&) = delete;
    LaneRun& operator=(const LaneRun&) = delete;

    // Runs every lane (the first on the calling thread) until the list is done or stop
    // keeps a file from starting; true in that case.
    bool run()
    {
        std::vector<std::jthread> others;
        for (std::size_t k = 1; k < pages_.size(); ++k)
            others.emplace_back([this, k] { lane(k); });
        lane(0);
        for (std::jthread& thread : others)
            thread.join();
        return stopped_;
    }

private:
    // A file in a lane's engine: what finishing it needs.
    struct Held {
        int index = 0;
        PlannedFile planned;
        FileFolder folder;
        int descriptor = -1;
    };
    enum class Claim { file, none, drain, wait };

    // The next file for lane k, or why there is none now: the list is done or stopped
    // (none), its base name is in this lane's engine (drain first) or another lane's (wait).
    Claim claim(std::size_t k, int& index)
    {
        std::lock_guard lock(mutex_);
        if (next_ >= files_.size())
            return Claim::none;
        if (stop_.stop_requested()) {
            stopped_ = true;
            return Claim::none;
        }
        const std::size_t at = order_[next_];
        const auto busy = busy_.find(keys_[at]);
        if (busy != busy_.end())
            return busy->second == k ? Claim::drain : Claim::wait;
        busy_.emplace(keys_[at], k);
        ++next_;
        index = static_cast<int>(at);
        return Claim::file;
    }

    // Waits until the next file's base name is free, the list is done or stop is requested.
    void waitForNext()
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, stop_, [&] { return next_ >= files_.size() || !busy_.count(keys_[order_[next_]]); });
    }

    // A file's outcome (nothing: it never started), taken in list order.
    void complete(int index, std::optional<FileOutcome> outcome)
    {
        std::unique_lock lock(mutex_);
        const auto i = static_cast<std::size_t>(index);
        busy_.erase(keys_[i]);
        if (!outcome)
            stopped_ = true;
        done_[i] = std::move(outcome);
        finished_.push_back(index);
        freed_.notify_all();
        // One thread takes at a time, in list order, for as long as the next is done.
        if (taking_)
            return;
        taking_ = true;
        while (taken_ < files_.size() && std::find(finished_.begin(), finished_.end(), static_cast<int>(taken_)) != finished_.end()) {
            const std::size_t at = taken_++;
            finished_.erase(std::find(finished_.begin(), finished_.end(), static_cast<int>(at)));
            std::optional<FileOutcome> taken = std::move(done_[at]);
            lock.unlock();
            if (taken)
                take_(static_cast<int>(at), std::move(*taken));
            lock.lock();
        }
        taking_ = false;
    }

    void lane(std::size_t k)
    {
        BatchRendererHost& host = *pages_[k];
        FileLane* const fileLane = host.fileLane();
        std::deque<Held> held;
        bool touched = false; // the host's engine no longer holds what create() gave it
        std::vector<std::pair<int, PlannedFile>> retry; // given back by the lane: the usual way once it is idle
        for (;;) {
            bool waiting = false;
            while (held.size() < kLaneDepth && retry.empty()) {
                int index = 0;
                const Claim got = claim(k, index);
                if (got == Claim::wait)
                    waiting = true;
                if (got != Claim::file)
                    break;
                const BatchFile& file = files_[static_cast<std::size_t>(index)];
                PlannedFile planned =
                    planFile(file, keys_[static_cast<std::size_t>(index)], index == 0 ? first_ : nullptr, copy_, chosen_,
                             settings_, fileLane != nullptr);
                if (planned.outcome) {
                    complete(index, std::move(planned.outcome));
                    continue;
                }
                const bool accepted =
                    fileLane && fileLane->accepts(planned.text, planned.plan, planned.route ? &*planned.route : nullptr);
                if (fileLane && !accepted)
                    remember(index, true);
                if (accepted) {
                    int descriptor = -1;
                    std::optional<FileFolder> fresh = makeFreshChild(chosenFolder_, planned, copy_, chosen_, descriptor);
                    FileFolder folder = fresh ? std::move(*fresh) : makeFolder(file, planned, copy_, chosen_);
                    if (folder.refused) {
                        complete(index, std::move(folder.refused));
                        continue;
                    }
                    if (!fresh)
                        descriptor = ::open(planned.dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (descriptor >= 0) {
                        try {
                            fileLane->submit(index, planned.text, planned.plan, descriptor);
                            touched = true;
                            held.push_back(Held{index, std::move(planned), std::move(folder), descriptor});
                            continue;
                        } catch (...) {
                            ::close(descriptor); // no engine for it: the usual way
                        }
                    }
                    folder.ledger.takeBack();
                }
                if (fileLane)
                    drain(held, retry, *fileLane);
                const bool loaded = index == 0 && first_ && k == 0 && !touched;
                touched = true;
                complete(index, exportPlanned(file, planned, loaded, copy_, chosen_, host, stop_));
            }
            if (held.empty() && !retry.empty()) {
                for (const auto& [index, planned] : retry)
                    complete(index, exportPlanned(files_[static_cast<std::size_t>(index)], planned, false, copy_, chosen_,
                                                  host, stop_));
                retry.clear();
                continue;
            }
            if (!held.empty()) {
                collectOne(held, retry, *fileLane);
                continue;
            }
            if (!waiting)
                return;
            waitForNext();
        }
    }

    // Every file in the lane's engine collected, so that the host can be used the usual way.
    void drain(std::deque<Held>& held, std::vector<std::pair<int, PlannedFile>>& retry, FileLane& fileLane)
    {
        while (!held.empty())
            collectOne(held, retry, fileLane);
    }

    void collectOne(std::deque<Held>& held, std::vector<std::pair<int, PlannedFile>>& retry, FileLane& fileLane)
    {
        const FileLane::Outcome done = fileLane.collect(stop_);
        Held file = std::move(held.front());
        held.pop_front();
        ::close(file.descriptor);
        const BatchFile& source = files_[static_cast<std::size_t>(file.index)];
        if (!done.started) {
            file.folder.ledger.takeBack();
            complete(file.index, std::nullopt);
            return;
        }
        if (done.retry) {
            file.folder.ledger.takeBack(); // nothing was written; the usual way starts afresh
            remember(file.index, true);
            retry.emplace_back(file.index, std::move(file.planned));
            return;
        }
        remember(file.index, false);
        if (done.loadFailed) {
            file.folder.ledger.takeBack();
            complete(file.index, loadFailed(source, done.error));
            return;
        }
        complete(file.index, finishFile(source, file.planned, copy_, file.folder, done.error));
    }

    // Notes how a file went in the hosts' memory: a slow one is remembered, and one
    // remembered as slow that went the quick way this time is forgotten.
    void remember(int index, bool slow)
    {
        const auto i = static_cast<std::size_t>(index);
        if (!slow_ || (!slow && (promoted_.empty() || !promoted_[i])))
            return;
        slow_->note(SlowFileMemory::key(files_[i].id, files_[i].sourceSVG.size()), slow);
    }

    const std::vector<BatchFile>& files_;
    const std::string* first_; // file 0's prepared text, when the page holds it
    const ExportPreset& copy_;
    const std::filesystem::path& chosen_;
    const BatchRunSettings& settings_;
    const std::vector<BatchRendererHost*>& pages_;
    std::stop_token stop_;
    Take take_;

    std::mutex mutex_;
    std::condition_variable_any freed_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    bool taking_ = false;
    bool stopped_ = false;
    std::vector<std::optional<FileOutcome>> done_;
    std::vector<int> finished_; // done and not yet taken
    std::vector<std::string> keys_;
    std::map<std::string, std::size_t> busy_; // base names of files under way, and their lanes
    std::vector<std::size_t> order_;          // the files in the order they are claimed
    SlowFileMemory* slow_ = nullptr;
    std::vector<char> promoted_;              // claimed first as remembered slow (empty: none)
    int chosenFolder_ = -1;                   // the chosen folder, open for the run (-1: not)
};

} // namespace

Result run(const std::vector<BatchFile>& files, const ExportPreset& preset, const std::filesystem::path& chosen,
           const BatchRunSettings& settings, BatchRendererHost& host, std::stop_token stop,
           const Progress& progress, const std::vector<BatchRendererHost*>& moreHosts)
{
    Result result;
    result.total = static_cast<int>(files.size());
    if (files.empty())
        return result;
    const std::vector<std::string> bases = distinctBaseNames(files);

    // Only when the page is made with file 0 does it hold a file's prepared text.
    const BatchProcessing::PageOpener opened = BatchProcessing::pageOpener(files, settings);
    const std::size_t opener = opened.index;
    const std::string& first = opened.text;
    try {
        host.create(first, stop);
    } catch (...) {
        if (opened.parses) {
            result.ending = Result::Ending::rendererFailed;
            return result;
        }
        // No file parses, and the page cannot show the first as it is: each fails so.
        const std::exception_ptr error = std::current_exception();
        for (const BatchFile& file : files) {
            ++result.skipped;
            result.entries.push_back(
                entry(file.id, BatchFileStatus::Outcome::failed, BatchProcessing::loadFailure(file.sourceSVG, error)));
        }
        return result;
    }
    // File 0's prepared text, when the page holds it.
    const std::string* const prepared = opener == 0 ? &first : nullptr;

    ExportPreset copy = preset;
    copy.formats.erase(std::remove(copy.formats.begin(), copy.formats.end(), RasterFormat::webp), copy.formats.end());

    std::vector<BatchRendererHost*> pages{&host};
    for (BatchRendererHost* more : moreHosts)
        if (more)
            pages.push_back(more);
    const int n = result.total;
    // Pages that draw tiles take a few files at a time; others one.
    const int perItem =
        host.drawsTiles() && drawsSmallImages(planFile(files[opener], bases[opener], &first, copy, chosen, settings)) ? kTileFiles : 1;
    const int items = (n + perItem - 1) / perItem;
    std::vector<std::vector<std::string>> folderKeys(static_cast<std::size_t>(items));
    for (int i = 0; i < n; ++i)
        folderKeys[static_cast<std::size_t>(i / perItem)].push_back(
            bases[static_cast<std::size_t>(i)]);

    std::vector<std::optional<FileOutcome>> outcomes(files.size());
    std::vector<BatchFileStatus> entries;
    if (progress)
        progress(0, n);
    // Outcomes counted in list order.
    const auto count = [&](int i, FileOutcome outcome) {
        result.replaced += outcome.replaced;
        result.outputs += outcome.outputs;
        result.failedOutputs += outcome.failedOutputs;
        result.takenBack += outcome.tookBack ? 1 : 0;
        result.renamed += outcome.renamed ? 1 : 0;
        if (outcome.ok)
            ++result.ok;
        else
            ++result.skipped;
        entries.push_back(std::move(outcome.entry));
        // The next file is reported as the one worked on.
        if (i + 1 < n && !stop.stop_requested() && progress)
            progress(i + 1, n);
    };
    // Hosts that carry whole files themselves work the list in lanes.
    const bool lanes = std::all_of(pages.begin(), pages.end(), [](BatchRendererHost* page) { return page->fileLane(); });
    const bool cancelled = lanes ? LaneRun(files, bases, prepared, copy, chosen, settings, pages, stop, count).run() : PagePool::run(
        folderKeys, static_cast<int>(pages.size()), stop,
        [&](int item, int page) {
            exportGroup(files, bases, item * perItem, std::min(n, (item + 1) * perItem), prepared, copy, chosen, settings,
                        *pages[static_cast<std::size_t>(page)], stop, outcomes);
        },
        [&](int item, std::exception_ptr error) {
            for (int i = item * perItem; i < std::min(n, (item + 1) * perItem); ++i) {
                const auto index = static_cast<std::size_t>(i);
                if (!error && !outcomes[index])
                    continue; // not started: the run was stopped
                count(i, error ? failedFile(files[index], BatchFileStatus::Outcome::failed, describe(error))
                               : std::move(*outcomes[index]));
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

void countLeftOut(Result& result, const std::vector<QString>& reasons)
{
    result.total += static_cast<int>(reasons.size());
    result.skipped += static_cast<int>(reasons.size());
    result.leftOut.insert(result.leftOut.end(), reasons.begin(), reasons.end());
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
    // Each file not done is counted under its cause ("2 failed: No space left on device").
    std::vector<QString> failed, skipped;
    for (const BatchFileStatus& entry : result.entries) {
        if (entry.outcome == BatchFileStatus::Outcome::ok)
            continue;
        const QString cause = NotDoneSummary::causeOf(entry.errorText.value_or(QStringLiteral("Unknown error")));
        (entry.outcome == BatchFileStatus::Outcome::failed ? failed : skipped).push_back(cause);
    }
    const QString notDone = NotDoneSummary::toastPart(failed, QStringLiteral("failed")) +
                            NotDoneSummary::toastPart(skipped, QStringLiteral("skipped")) +
                            NotDoneSummary::toastPart(result.leftOut, QStringLiteral("left out"));
    if (!notDone.isEmpty())
        toast += notDone;
    else if (result.skipped >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.skipped) + QStringLiteral(" skipped");
    if (result.takenBack >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.takenBack) +
                 (result.takenBack == 1 ? QStringLiteral(" incomplete export removed")
                                        : QStringLiteral(" incomplete exports removed"));
    if (result.renamed >= 1)
        toast += QStringLiteral(" \u00B7 ") + QString::number(result.renamed) +
                 QStringLiteral(" renamed: same name as an earlier file");
    return toast;
}

} // namespace norv::BatchPresetExport
