/*
 * Runs an export in two phases: every job of the plan is checked against the size limits and the
 * destination folder, then the jobs are rendered one after another in order of area. checkJob
 * returns a problem as a value and run throws it, so the check can also be made without starting
 * an export. No state is kept between calls. The ordered list holds pointers into the plan's jobs,
 * so the plan must stay alive and unchanged while the list is in use.
 */
#include "export/batch_exporter.h"
#include "base/decimal_text.h"

#include "base/path_containment.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace norv {

namespace {

// Compares whole components, so "/out/icons2" does not count as lying under "/out/icons", as it
// would in a plain text comparison. The size test comes first because std::equal reads
// prefix.size() elements of whole.
bool startsWith(const std::vector<fs::path>& whole, const std::vector<fs::path>& prefix)
{
    return whole.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

std::int64_t area(const ExportJob& job) { return job.pixelWidth * job.pixelHeight; }

} // namespace

std::optional<ExportError> BatchExporter::checkJob(const ExportJob& job, const fs::path& destination)
{
    const std::int64_t w = job.pixelWidth, h = job.pixelHeight;
    // The sides are tested before the product, and || stops at the first true test, so a saturated
    // side from the planner is never multiplied. A side of zero passes.
    if (w < 0 || h < 0 || w > kMaxExportPixelSide || h > kMaxExportPixelSide || w * h > kMaxExportPixelArea) {
        return ExportError::renderFailed(
            job, "the image size " + decimalText(w) + "x" + decimalText(h) + " is outside the export limits (at most " +
                     decimalText(kMaxExportPixelSide) + " pixels per side and " + decimalText(kMaxExportPixelArea) +
                     " pixels in all)");
    }

    const auto outside = [&] {
        return ExportError::writeFailed(job.outputURL, "the file would be written outside the export folder " +
                                                           destination.string());
    };

    // Lexically: the destination's own components, then at least one plain name (so no
    // "..", ".", empty name, absolute part or NUL after the destination).
    const std::string& full = job.outputURL.native();
    // A trailing slash names a folder rather than a file, and a NUL would end the name early in
    // system calls that take C strings.
    if (full.find('\0') != std::string::npos || (!full.empty() && full.back() == '/'))
        return outside();
    const auto dest = pathComponents(destination);
    const auto out = pathComponents(job.outputURL);
    // Equal sizes mean the output is the destination itself, with no file name left.
    if (!startsWith(out, dest) || out.size() == dest.size())
        return outside();
    for (std::size_t i = dest.size(); i < out.size(); ++i)
        if (!isSafePathComponent(out[i].native()))
            return outside();

    // Through the file system: a symbolic link inside the destination (a subfolder or the
    // file itself) must not lead out of it.
    if (!FolderBoundary(destination).containsBelow(job.outputURL))
        return outside();
    return std::nullopt;
}

void BatchExporter::run(const ExportPlan& plan, ExportRenderer& renderer, const ProgressCallback& progress,
                        std::stop_token stop)
{
    // Every job is checked before anything is reported or written, so a plan that holds one
    // hostile job writes nothing at all.
    for (const ExportJob& job : plan.jobs)
        if (auto problem = checkJob(job, plan.destination))
            throw *problem;

    const std::vector<const ExportJob*> sorted = order(plan);

    const auto n = static_cast<std::int64_t>(sorted.size());
    const auto report = [&](std::int64_t completed, const ExportJob* current) {
        if (progress)
            progress(ExportProgress{completed, n, current ? std::optional<ExportJob>(*current) : std::nullopt});
    };

    // An empty plan reports (0, 0, none) here and once more at the end, without calling the
    // renderer.
    report(0, sorted.empty() ? nullptr : sorted.front());
    for (std::int64_t i = 0; i < n; ++i) {
        const ExportJob& job = *sorted[static_cast<std::size_t>(i)];
        // Between jobs the token is tested here; during a job only the renderer, which gets the
        // same token, can react to it.
        if (stop.stop_requested())
            throw ExportError::cancelled();
        report(i, &job);

        const fs::path folder = job.outputURL.parent_path();
        if (!folder.empty() && !fs::is_directory(folder))
            fs::create_directories(folder);

        try {
            renderer.render(job, stop);
        } catch (const ExportError&) {
            // Must precede the catch-all, which would turn a cancellation or an unsupported format
            // into renderFailed.
            throw;
        } catch (...) {
            throw ExportError::renderFailed(job, std::current_exception());
        }
    }
    report(n, nullptr);
}

std::vector<const ExportJob*> BatchExporter::order(const ExportPlan& plan)
{
    std::vector<const ExportJob*> sorted;
    sorted.reserve(plan.jobs.size());
    for (const ExportJob& job : plan.jobs)
        sorted.push_back(&job);
    // Stability keeps plan order for equal areas: 100x10 and 20x50 are both 1000 pixels.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ExportJob* a, const ExportJob* b) { return area(*a) < area(*b); });
    return sorted;
}

} // namespace norv
