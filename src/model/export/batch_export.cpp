#include "model/export/batch_export.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "base/error_text.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "export/export_planner.h"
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
    int outputs = 0;
    int replaced = 0;
};

FileOutcome failedFile(const BatchFile& file, BatchFileStatus::Outcome outcome, const QString& text)
{
    return FileOutcome{entry(file.id, outcome, text), false, 0, 0};
}

// One file on one page: its text prepared (unless given), planned, loaded into the host
// (unless the page already holds it), rendered and its manifests written.
FileOutcome exportFile(const BatchFile& file, const std::string* prepared, const ExportPreset& copy,
                       const std::filesystem::path& chosen, const BatchRunSettings& settings,
                       BatchRendererHost& host, std::stop_token stop)
{
    const std::string text =
        prepared ? *prepared : BatchProcessing::processForExport(file.sourceSVG.toStdString(), settings);
    const std::string base = BatchProcessing::baseName(file.url).toStdString();
    if (!isPlainName(base))
        return failedFile(file, BatchFileStatus::Outcome::failed,
                          QStringLiteral("File name cannot name an output folder"));
    const std::filesystem::path dest = destination(chosen, base, copy.manifest);
    if (copy.formats.empty())
        return failedFile(file, BatchFileStatus::Outcome::skipped, QStringLiteral("No supported formats in preset"));
    ExportPlan plan;
    try {
        plan = ExportPlanner::plan(base, BatchProcessing::planningSize(text), copy, dest);
    } catch (...) {
        return failedFile(file, BatchFileStatus::Outcome::failed, describe(std::current_exception()));
    }
    if (!prepared) {
        try {
            host.load(text, stop);
        } catch (...) {
            return failedFile(file, BatchFileStatus::Outcome::failed,
                              QStringLiteral("Renderer load failed: ") + describe(std::current_exception()));
        }
    }
    // A per-file folder (or one on its way) that is a link out of the chosen folder
    // carries nothing out of it: refused before anything is made.
    if (!FolderBoundary(chosen).contains(dest))
        return failedFile(file, BatchFileStatus::Outcome::failed,
                          QStringLiteral("A symbolic link leads outside the chosen folder: ") +
                              QString::fromStdString(dest.string()));
    std::error_code made;
    std::filesystem::create_directories(dest, made);
    if (made)
        return failedFile(file, BatchFileStatus::Outcome::failed,
                          QString::fromStdString(made.message() + ": " + dest.string()));
    removeStaleTemporaries(dest);
    int existing = 0;
    for (const ExportJob& job : plan.jobs) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(job.outputURL, ignored))
            ++existing;
    }
    FileOutcome outcome;
    outcome.replaced = existing;
    try {
        BatchExporter::run(plan, host.renderer(), [](const ExportProgress&) {}, stop);
    } catch (...) {
        outcome.entry = entry(file.id, BatchFileStatus::Outcome::failed, describe(std::current_exception()));
        return outcome;
    }
    try {
        writeManifests(copy, plan, base);
    } catch (...) {
        // A missing manifest does not undo the images.
    }
    outcome.ok = true;
    outcome.outputs = static_cast<int>(plan.jobs.size());
    outcome.entry = entry(file.id, BatchFileStatus::Outcome::ok);
    return outcome;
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
    std::vector<std::string> folderKey;
    folderKey.reserve(files.size());
    for (const BatchFile& file : files)
        folderKey.push_back(BatchProcessing::baseName(file.url).toStdString());

    std::vector<FileOutcome> outcomes(files.size());
    std::vector<BatchFileStatus> entries;
    if (progress)
        progress(0, n);
    const bool cancelled = PagePool::run(
        folderKey, static_cast<int>(pages.size()), stop,
        [&](int i, int page) {
            const auto index = static_cast<std::size_t>(i);
            outcomes[index] = exportFile(files[index], i == 0 ? &first : nullptr, copy, chosen, settings,
                                         *pages[static_cast<std::size_t>(page)], stop);
        },
        [&](int i, std::exception_ptr error) {
            const auto index = static_cast<std::size_t>(i);
            FileOutcome outcome = error ? failedFile(files[index], BatchFileStatus::Outcome::failed, describe(error))
                                        : std::move(outcomes[index]);
            result.replaced += outcome.replaced;
            if (outcome.ok) {
                ++result.ok;
                result.outputs += outcome.outputs;
            } else {
                ++result.skipped;
            }
            entries.push_back(std::move(outcome.entry));
            // The next file is reported as the one worked on.
            if (i + 1 < n && !stop.stop_requested() && progress)
                progress(i + 1, n);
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
    if (result.skipped >= 1)
        toast += QStringLiteral(" · ") + QString::number(result.skipped) + QStringLiteral(" skipped");
    return toast;
}

} // namespace norv::BatchPresetExport
