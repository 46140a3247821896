#pragma once
// Exporting every file of an open batch by one preset: each file prepared (palette
// mappings, optimizer), planned into a folder of its own under the chosen folder, rendered
// through one renderer that serves the whole run, manifests written, and one outcome per
// file. The run blocks and is meant for a worker thread; the renderer is reached through a
// host that does its page work wherever the renderer lives.
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/export/batch_processing.h"
#include "model/export/export_environment.h"
#include "export/batch_exporter.h"
#include "export/export_preset.h"
#include "model/value_types.h"

namespace norv {

// One renderer for a whole run, driven from the run's worker thread.
class BatchRendererHost {
public:
    virtual ~BatchRendererHost() = default;
    // Makes the renderer with the first document; throws when it cannot.
    virtual void create(const std::string& svg, std::stop_token stop) = 0;
    // Replaces the document; throws when the renderer cannot load it.
    virtual void load(const std::string& svg, std::stop_token stop) = 0;
    // The size the next load's first raster job is drawn at (ExportRunRenderer::willDraw).
    virtual void willDraw(int width, int height)
    {
        (void)width;
        (void)height;
    }
    // The renderer the export runner writes the jobs with; valid after create().
    virtual ExportRenderer& renderer() = 0;
    // Ends the renderer; the run calls it once at its end (never after a failed create).
    virtual void close() = 0;
    // Whether renderTile draws several documents in one page pass.
    virtual bool drawsTiles() const { return false; }
    // Whole files carried to the end by the renderer itself (ExportRunRenderer::fileLane).
    virtual FileLane* fileLane() { return nullptr; }
    // Several documents drawn in one pass, each with its renderer, or nothing for one to
    // load and render alone (see ExportRunRenderer::renderTile); every one by default.
    virtual std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                                  std::stop_token stop)
    {
        (void)stop;
        return std::vector<std::optional<TiledRendering>>(documents.size());
    }
    // What the renderer remembers of slow files across runs (ExportRunRenderer::slowFiles).
    virtual SlowFileMemory* slowFiles() { return nullptr; }
};

// The export environment's run renderer as a batch run's renderer host: its first load
// makes the page; closing is left to the run's ending on the GUI thread.
class RunRendererHost final : public BatchRendererHost {
public:
    explicit RunRendererHost(ExportRunRenderer& renderer) : renderer_(renderer) {}
    void create(const std::string& svg, std::stop_token stop) override { load(svg, stop); }
    void load(const std::string& svg, std::stop_token stop) override
    {
        renderer_.load(QString::fromStdString(svg), stop);
    }
    void willDraw(int width, int height) override { renderer_.willDraw(width, height); }
    ExportRenderer& renderer() override { return renderer_; }
    void close() override {}
    bool drawsTiles() const override { return renderer_.drawsTiles(); }
    FileLane* fileLane() override { return renderer_.fileLane(); }
    std::vector<std::optional<TiledRendering>> renderTile(const std::vector<TileDocument>& documents,
                                                          std::stop_token stop) override
    {
        return renderer_.renderTile(documents, stop);
    }
    SlowFileMemory* slowFiles() override { return renderer_.slowFiles(); }

private:
    ExportRunRenderer& renderer_;
};

// The renderers of a batch run as its hosts: the first, and one for each further renderer.
class RunRendererHosts {
public:
    RunRendererHosts(ExportRunRenderer& first, const std::vector<std::unique_ptr<ExportRunRenderer>>& more)
        : first_(first)
    {
        for (const auto& renderer : more) {
            further_.push_back(std::make_unique<RunRendererHost>(*renderer));
            more_.push_back(further_.back().get());
        }
    }
    BatchRendererHost& first() { return first_; }
    const std::vector<BatchRendererHost*>& more() const { return more_; }

private:
    RunRendererHost first_;
    std::vector<std::unique_ptr<RunRendererHost>> further_;
    std::vector<BatchRendererHost*> more_;
};

namespace BatchPresetExport {

struct Result {
    enum class Ending { done, cancelled, rendererFailed };
    Ending ending = Ending::done;
    std::vector<BatchFileStatus> entries; // one per file handled, in order (done only)
    int total = 0;
    int ok = 0;
    int outputs = 0;       // images written by files that completed
    int failedOutputs = 0; // manifests that could not be written (their files failed with the reason)
    int takenBack = 0;     // failed files whose incomplete output (new files and folders) was removed
    int replaced = 0;      // outputs that existed before their file was rendered
    int skipped = 0;       // skipped or failed files
    int renamed = 0;       // done under a base name of their own: an earlier file has theirs
    // Why each file of the batch's folder that was left out when the batch was opened was
    // (counted in total and skipped; not in entries: the batch strip does not show them).
    std::vector<QString> leftOut;
};

// Counts the files left out when the batch was opened, each by its reason, into a run's
// result: every file the user asked for is in its toast.
void countLeftOut(Result& result, const std::vector<QString>& reasons);

// Called before each file with its 0-based index and the number of files.
using Progress = std::function<void(int index, int total)>;

// The folder of a file with base name B under the chosen folder: B/B.imageset for image
// sets, B/AppIcon.appiconset for app icons, else B.
std::filesystem::path destination(const std::filesystem::path& chosen, const std::string& baseName,
                                  ManifestKind manifest);

// Each file's base name for its folder and outputs, in list order: its own, or for a later
// file of a base name already given (same name, other subfolder), the first "base_N" (N = 2,
// 3…) that no file of the list has and no earlier file was given, so no file's outputs
// replace another's.
std::vector<std::string> distinctBaseNames(const std::vector<BatchFile>& files);

// Runs the whole batch (see the header comment); looks for stop before each file is
// started and between jobs. `host` makes the first page; each of `moreHosts` serves files
// in parallel from its first load on. Files start in list order (on hosts with file lanes,
// files the host remembers as slow and whose base name no other file shares start first)
// and are reported in it; each file has a base name of its own (distinctBaseNames). Files
// already written stay; the written files
// are synced once at the end. Blocks: call from a worker.
Result run(const std::vector<BatchFile>& files, const ExportPreset& preset, const std::filesystem::path& chosen,
           const BatchRunSettings& settings, BatchRendererHost& host, std::stop_token stop = {},
           const Progress& progress = {}, const std::vector<BatchRendererHost*>& moreHosts = {});

// The usage record format of a run: the preset's first format, "png" when it has none.
QString usageFormat(const ExportPreset& preset);

// The toast for the run's ending.
QString resultToast(const Result& result);

// One line for a caught error: an export, canvas or file-system error's description.
QString describe(const std::exception_ptr& error);

} // namespace BatchPresetExport
} // namespace norv
