#pragma once
// The renderer of an export run that draws each document with the engine the router picks
// (export/raster_route.h): librsvg in a worker process for most documents, the web engine's
// off-screen page for the documents librsvg would draw unlike the canvas and for every PDF.
// Callers see one ExportRunRenderer: the same jobs, sizes, outcomes and file bytes from
// our own writers whichever engine drew them.
#include "export/native_export_renderer.h"
#include "export/raster_route.h"
#include "model/export/export_environment.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace norv {

class RoutedRunRenderer final : public ExportRunRenderer {
public:
    using WebFactory = std::function<std::unique_ptr<ExportRunRenderer>()>;

    // Native rasters from `pool`; the web engine's renderer made by `makeWeb` the first
    // time a document or a PDF needs it (nullptr: such documents fail to load).
    RoutedRunRenderer(std::shared_ptr<RasterWorkerPool> pool, WebFactory makeWeb);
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

    // Which engine holds the current document, and why (see RasterRoute).
    const RasterRoute& route() const { return route_; }
    // Jobs each engine has drawn.
    std::uint64_t nativeJobs() const { return nativeJobs_; }
    std::uint64_t webJobs() const { return webJobs_; }

private:
    ExportRunRenderer& web(std::stop_token stop);

    NativeExportRenderer native_;
    WebFactory makeWeb_;
    std::unique_ptr<ExportRunRenderer> web_;
    std::string svg_;
    RasterRoute route_;
    bool webHoldsDocument_ = false;
    int drawWidth_ = 0, drawHeight_ = 0; // the next load's first drawing, when told
    std::atomic<std::uint64_t> nativeJobs_{0};
    std::atomic<std::uint64_t> webJobs_{0};
};

// Makes routed renderers over the shared worker pool and this web engine factory.
std::function<std::unique_ptr<ExportRunRenderer>()> routedRunRendererFactory(RoutedRunRenderer::WebFactory makeWeb,
                                                                              std::shared_ptr<RasterWorkerPool> pool =
                                                                                  RasterWorkerPool::shared());

} // namespace norv
