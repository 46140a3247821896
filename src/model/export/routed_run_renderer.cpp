#include "model/export/routed_run_renderer.h"

#include <stdexcept>
#include <utility>

namespace norv {

RoutedRunRenderer::RoutedRunRenderer(std::shared_ptr<RasterWorkerPool> pool, WebFactory makeWeb)
    : native_(std::move(pool), FileSync::atRunEnd), makeWeb_(std::move(makeWeb))
{
}

RoutedRunRenderer::~RoutedRunRenderer() = default;

ExportRunRenderer& RoutedRunRenderer::web(std::stop_token stop)
{
    if (!web_) {
        if (!makeWeb_)
            throw std::runtime_error("No renderer is available for this document (" + route_.reason + ")");
        web_ = makeWeb_();
    }
    if (!webHoldsDocument_) {
        web_->load(QString::fromStdString(svg_), stop);
        webHoldsDocument_ = true;
    }
    return *web_;
}

void RoutedRunRenderer::willDraw(int width, int height)
{
    drawWidth_ = width;
    drawHeight_ = height;
}

void RoutedRunRenderer::load(const QString& svg, std::stop_token stop)
{
    svg_ = svg.toStdString();
    webHoldsDocument_ = false;
    route_ = chooseRasterEngine(svg_);
    const int drawWidth = std::exchange(drawWidth_, 0), drawHeight = std::exchange(drawHeight_, 0);
    if (route_.engine == RasterEngine::native) {
        try {
            native_.load(svg_, stop, drawWidth, drawHeight);
            return;
        } catch (const NativeRasterError& error) {
            // Read by our parser but not by librsvg (the page says what is wrong with it), or
            // no worker to draw it: the page draws it.
            if (error.kind() != NativeRasterError::Kind::unreadable &&
                error.kind() != NativeRasterError::Kind::unavailable)
                throw;
            route_ = RasterRoute::web(error.description());
        }
    }
    web(stop);
}

void RoutedRunRenderer::render(const ExportJob& job, std::stop_token stop)
{
    if (route_.engine == RasterEngine::webEngine || job.format == RasterFormat::pdf) {
        ExportRunRenderer* page = nullptr;
        try {
            page = &web(stop);
        } catch (const ExportError&) {
            throw;
        } catch (...) {
            throw ExportError::writeFailed(job.outputURL, std::current_exception());
        }
        page->render(job, stop);
        ++webJobs_;
        return;
    }
    native_.render(job, stop);
    ++nativeJobs_;
}

void RoutedRunRenderer::close()
{
    native_.close();
    if (web_)
        web_->close();
    web_.reset();
    webHoldsDocument_ = false;
}

std::function<std::unique_ptr<ExportRunRenderer>()> routedRunRendererFactory(RoutedRunRenderer::WebFactory makeWeb,
                                                                              std::shared_ptr<RasterWorkerPool> pool)
{
    return [makeWeb = std::move(makeWeb), pool = std::move(pool)]() -> std::unique_ptr<ExportRunRenderer> {
        return std::make_unique<RoutedRunRenderer>(pool, makeWeb);
    };
}

} // namespace norv
