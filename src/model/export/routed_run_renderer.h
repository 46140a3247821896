#pragma once
// The renderer of an export run that draws each document with the engine the router picks
// (export/route/raster_route.h): librsvg in a worker process for most documents, the web engine's
// off-screen page for the documents librsvg would draw unlike the canvas and for every PDF.
// Callers see one ExportRunRenderer: the same jobs, sizes, outcomes and file bytes from
// our own writers whichever engine drew them.
#include "export/native_export_renderer.h"
#include "export/route/raster_route.h"
#include "model/export/export_environment.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace norv {

// Web engine renderers that export runs let go of, kept for the next run: a batch that
// routes a document to the web engine pays for its page once while the application runs,
// not once a run. What stays unused for `idleFor` is closed, on the thread that made the
// keeper (the GUI thread, where pages are closed); so is all of it when the keeper goes.
class KeptWebRenderers final : public QObject {
public:
    KeptWebRenderers(std::chrono::milliseconds idleFor, std::size_t most);
    ~KeptWebRenderers() override;

    // A kept renderer (its page already made), or nullptr. Any thread.
    std::unique_ptr<ExportRunRenderer> take();
    // Keeps a renderer a run is done with (closed at once beyond `most`). Any thread: the
    // keeping and the closing happen on the keeper's thread.
    void keep(std::unique_ptr<ExportRunRenderer> renderer);
    // Closes a renderer that cannot be used again, on the keeper's thread. Any thread.
    void discard(std::unique_ptr<ExportRunRenderer> renderer);

    // How many it holds now (tests).
    std::size_t keptCount() const;
    // The files the runs of these renderers found slow (routed to the page, mostly).
    SlowFileMemory& slowFiles() { return slowFiles_; }

private:
    void keepHere(std::unique_ptr<ExportRunRenderer> renderer);
    void closeIdle();

    std::chrono::milliseconds idleFor_;
    std::size_t most_;
    QTimer idle_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ExportRunRenderer>> kept_;
    SlowFileMemory slowFiles_;
};

class RoutedRunRenderer final : public ExportRunRenderer, private FileLane {
public:
    using WebFactory = std::function<std::unique_ptr<ExportRunRenderer>()>;

    // Native rasters from `pool`; the web engine's renderer taken from `kept` or made by
    // `makeWeb` the first time a document or a PDF needs it (nullptr: such documents fail
    // to load), and given back to `kept` at close (nullptr: closed then).
    RoutedRunRenderer(std::shared_ptr<RasterWorkerPool> pool, WebFactory makeWeb,
                      std::shared_ptr<KeptWebRenderers> kept = nullptr);
    ~RoutedRunRenderer() override;

    // Routes the document and hands it to its engine (a document librsvg cannot read
    // after all goes to the web engine, which gives it its usual outcome).
    void load(const QString& svg, std::stop_token stop) override;
    // A document routed to librsvg is drawn at this size with its load.
    void willDraw(int width, int height) override;
    // A PDF job, any job of a document routed to the web engine, and a job drawn so large
    // that librsvg would clamp its blurs go to the web engine's renderer (loaded with the
    // document first when it does not hold it).
    void render(const ExportJob& job, std::stop_token stop) override;
    void close() override;

    // Documents routed to librsvg whose every job is a PNG librsvg draws at its size go to
    // the worker whole (drawn, encoded and written there).
    FileLane* fileLane() override { return this; }
    // Remembered with the kept web renderers, shared by every renderer that keeps them.
    SlowFileMemory* slowFiles() override { return kept_ ? &kept_->slowFiles() : nullptr; }

    // Which engine holds the current document, and why (see RasterRoute).
    const RasterRoute& route() const { return route_; }
    // Jobs each engine has drawn.
    std::uint64_t nativeJobs() const { return nativeJobs_; }
    std::uint64_t webJobs() const { return webJobs_; }
    // Files the worker carried whole (tests, benchmarks).
    std::uint64_t wholeFiles() const { return wholeFiles_; }

private:
    ExportRunRenderer& web(std::stop_token stop);
    // The route of svg, read once for the file lane and the load that may follow (`known`:
    // the route the caller judged already, kept for that load).
    const RasterRoute& routeOf(const std::string& svg, const RasterRoute* known = nullptr);

    bool accepts(const std::string& svg, const ExportPlan& plan, const RasterRoute* route) override;
    void submit(int ticket, std::string svg, const ExportPlan& plan, int folder) override;
    Outcome collect(std::stop_token stop) override;
    std::size_t pending() const override { return submitted_.size(); }
    // A file handed to the worker: its ticket and its images' files, in the order sent.
    struct Submitted {
        int ticket = 0;
        std::vector<std::filesystem::path> outputs;
    };
    std::deque<Submitted> submitted_;
    std::string routedText_;
    RasterRoute routedAs_;

    NativeExportRenderer native_;
    WebFactory makeWeb_;
    std::shared_ptr<KeptWebRenderers> kept_;
    bool webWasKept_ = false; // web_ came from kept_ and has not loaded a document yet
    std::unique_ptr<ExportRunRenderer> web_;
    std::string svg_;
    RasterRoute route_;
    bool webHoldsDocument_ = false;
    int drawWidth_ = 0, drawHeight_ = 0; // the next load's first drawing, when told
    std::atomic<std::uint64_t> nativeJobs_{0};
    std::atomic<std::uint64_t> webJobs_{0};
    std::atomic<std::uint64_t> wholeFiles_{0};
};

// How long a web engine renderer no run uses is kept, and how many are.
inline constexpr std::chrono::milliseconds kKeptWebIdle{60000};
inline constexpr std::size_t kKeptWebRenderers = 8;

// Makes routed renderers over the shared worker pool and this web engine factory; the
// renderers it makes share one keeper of web renderers (made here: call it on the GUI
// thread), which closes those left unused for `keepIdle`.
std::function<std::unique_ptr<ExportRunRenderer>()> routedRunRendererFactory(
    RoutedRunRenderer::WebFactory makeWeb, std::shared_ptr<RasterWorkerPool> pool = RasterWorkerPool::shared(),
    std::chrono::milliseconds keepIdle = kKeptWebIdle);

} // namespace norv
