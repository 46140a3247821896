#include "model/export/routed_run_renderer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
            // A first drawing librsvg would draw unlike the canvas is left to the page.
            const bool drawNow = drawWidth > 0 && drawHeight > 0 && route_.nativeAt(drawWidth, drawHeight);
            native_.load(svg_, stop, drawNow ? drawWidth : 0, drawNow ? drawHeight : 0);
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
    const auto side = [](std::int64_t pixels) { return static_cast<int>(std::clamp<std::int64_t>(pixels, 0, INT32_MAX)); };
    if (job.format == RasterFormat::pdf || !route_.nativeAt(side(job.pixelWidth), side(job.pixelHeight))) {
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
