#pragma once
// Runs an export plan: smallest image first, progress before every job, missing folders
// created, each file written by an ExportRenderer, stopping at the first failure or when
// cancellation is requested.
#include "export/export_types.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <functional>
#include <optional>
#include <stop_token>

namespace norv {

// Writes the file of one export job. The application's implementation renders on the GUI
// thread and makes the calling worker wait for it; render is never called concurrently.
class ExportRenderer {
public:
    virtual ~ExportRenderer() = default;

    // Writes job's file at job.outputURL, job.pixelWidth × job.pixelHeight, in job.format.
    // Fails with ExportError::unsupportedFormat for a format it cannot produce,
    // ExportError::writeFailed when the file cannot be written, ExportError::cancelled when
    // it gives up because stop was requested, or any other exception.
    virtual void render(const ExportJob& job, std::stop_token stop) = 0;
};

// One document offered to a renderer that draws several in one pass: its text and the
// plan whose jobs it serves.
struct TileDocument {
    const std::string* svg = nullptr;
    const ExportPlan* plan = nullptr;
};

// What such a pass gave one document: the error the renderer refuses it with (loading
// it would have failed), or a renderer serving its plan's jobs from what was drawn.
struct TiledRendering {
    std::exception_ptr loadError;
    std::shared_ptr<ExportRenderer> renderer;
};

class BatchExporter {
public:
    // Called with each report, from the thread that runs the export, one call at a time.
    using ProgressCallback = std::function<void(const ExportProgress&)>;

    // Renders every job of plan, one after another, ordered by pixel area (smallest first,
    // stable). Blocks the calling thread: run it on a worker, never on the GUI thread.
    // Reports (0, n, first job), then (i, n, job i) before each job, then (n, n, none).
    // Throws ExportError: cancelled when stop is requested before a job or the renderer
    // gives up; the renderer's own ExportError unchanged; renderFailed for any other
    // renderer failure; and, before anything is reported or written, renderFailed for a
    // job whose pixel size is out of bounds or writeFailed for one whose output would lie
    // outside plan.destination. A folder that cannot be created throws the
    // std::filesystem::filesystem_error itself. Files written before a failure stay.
    static void run(const ExportPlan& plan, ExportRenderer& renderer, const ProgressCallback& progress,
                    std::stop_token stop = {});

    // The plan's jobs in the order run() renders them.
    static std::vector<const ExportJob*> order(const ExportPlan& plan);

    // Why a job cannot be run safely, or nullopt when it can: a negative pixel size, one
    // beyond kMaxExportPixelSide per side or kMaxExportPixelArea in all (renderFailed), or
    // an output location that is not destination followed by plain names, or that leads
    // out of destination through a symbolic link (writeFailed). Reads the file system to
    // resolve links but changes nothing.
    static std::optional<ExportError> checkJob(const ExportJob& job, const std::filesystem::path& destination);
};

} // namespace norv
