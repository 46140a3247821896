#include "model/export/batch_export.h"

#include <algorithm>
#include <system_error>

#include "base/error_text.h"
#include "base/path_containment.h"
#include "base/stale_temporaries.h"
#include "export/export_planner.h"
#include "model/export/batch_export_manifest.h"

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

Result run(const std::vector<BatchFile>& files, const ExportPreset& preset, const std::filesystem::path& chosen,
           const BatchRunSettings& settings, BatchRendererHost& host, std::stop_token stop,
           const Progress& progress)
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

    std::vector<BatchFileStatus> entries;
    for (int i = 0; i < result.total; ++i) {
        const BatchFile& file = files[static_cast<std::size_t>(i)];
        if (stop.stop_requested()) {
            host.close();
            result.ending = Result::Ending::cancelled;
            return result; // the entries gathered so far are dropped
        }
        if (progress)
            progress(i, result.total);
        const std::string text =
            i == 0 ? first : BatchProcessing::processForExport(file.sourceSVG.toStdString(), settings);
        const std::string base = BatchProcessing::baseName(file.url).toStdString();
        if (!isPlainName(base)) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed,
                                    QStringLiteral("File name cannot name an output folder")));
            ++result.skipped;
            continue;
        }
        const std::filesystem::path dest = destination(chosen, base, copy.manifest);
        if (copy.formats.empty()) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::skipped,
                                    QStringLiteral("No supported formats in preset")));
            ++result.skipped;
            continue;
        }
        ExportPlan plan;
        try {
            plan = ExportPlanner::plan(base, BatchProcessing::planningSize(text), copy, dest);
        } catch (...) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed, describe(std::current_exception())));
            ++result.skipped;
            continue;
        }
        if (i > 0) {
            try {
                host.load(text, stop);
            } catch (...) {
                entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed,
                                        QStringLiteral("Renderer load failed: ") + describe(std::current_exception())));
                ++result.skipped;
                continue;
            }
        }
        // A per-file folder (or one on its way) that is a link out of the chosen folder
        // carries nothing out of it: refused before anything is made.
        if (!FolderBoundary(chosen).contains(dest)) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed,
                                    QStringLiteral("A symbolic link leads outside the chosen folder: ") +
                                        QString::fromStdString(dest.string())));
            ++result.skipped;
            continue;
        }
        std::error_code made;
        std::filesystem::create_directories(dest, made);
        if (made) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed,
                                    QString::fromStdString(made.message() + ": " + dest.string())));
            ++result.skipped;
            continue;
        }
        removeStaleTemporaries(dest);
        int existing = 0;
        for (const ExportJob& job : plan.jobs) {
            std::error_code ignored;
            if (std::filesystem::is_regular_file(job.outputURL, ignored))
                ++existing;
        }
        result.replaced += existing;
        try {
            BatchExporter::run(plan, host.renderer(), [](const ExportProgress&) {}, stop);
        } catch (...) {
            entries.push_back(entry(file.id, BatchFileStatus::Outcome::failed, describe(std::current_exception())));
            ++result.skipped;
            continue;
        }
        try {
            writeManifests(copy, plan, base);
        } catch (...) {
            // A missing manifest does not undo the images.
        }
        result.outputs += static_cast<int>(plan.jobs.size());
        ++result.ok;
        entries.push_back(entry(file.id, BatchFileStatus::Outcome::ok));
    }
    host.close();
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
