/*
 * Draws export jobs through a librsvg worker or on a web page, and passes the pages from one run
 * to the next. load picks a route for the text and render follows it job by job, asking web() for
 * a page only when one is needed. The file lane is a second path: accepts judges a whole plan,
 * submit queues it, and collect pairs the worker's answers with the queue in order. Both paths
 * share the last route judged, so the same text is not routed twice. close hands the page to the
 * keeper, whose list is guarded by a mutex.
 */
#include "model/export/routed_run_renderer.h"

#include <QThread>

#include "export/image_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace norv {

KeptWebRenderers::KeptWebRenderers(std::chrono::milliseconds idleFor, std::size_t most)
    : idleFor_(idleFor), most_(most)
{
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { closeIdle(); });
}

KeptWebRenderers::~KeptWebRenderers()
{
    closeIdle();
}

// Hands out the page kept last and passes its ownership to the caller. It never waits or makes a
// page: with nothing kept, web() falls back to its factory. The idle timer is left running, as
// firing over an empty list does no harm.
std::unique_ptr<ExportRunRenderer> KeptWebRenderers::take()
{
    std::lock_guard lock(mutex_);
    if (kept_.empty())
        return nullptr;
    std::unique_ptr<ExportRunRenderer> renderer = std::move(kept_.back());
    kept_.pop_back();
    return renderer;
}

void KeptWebRenderers::keep(std::unique_ptr<ExportRunRenderer> renderer)
{
    if (!renderer)
        return;
    // On the keeper's own thread the work is done at once. From any other thread it is queued,
    // because a QTimer may only be started on the thread it lives in.
    if (thread() == QThread::currentThread()) {
        keepHere(std::move(renderer));
        return;
    }
    // The renderer travels by a shared pointer: a queued call's function must be copyable.
    auto carried = std::make_shared<std::unique_ptr<ExportRunRenderer>>(std::move(renderer));
    QMetaObject::invokeMethod(this, [this, carried] { keepHere(std::move(*carried)); }, Qt::QueuedConnection);
}

void KeptWebRenderers::keepHere(std::unique_ptr<ExportRunRenderer> renderer)
{
    {
        std::lock_guard lock(mutex_);
        if (kept_.size() < most_) {
            kept_.push_back(std::move(renderer));
            // Null marks the renderer as stored. One that found the list full is still held here
            // and gets closed below, after the lock is released.
            renderer = nullptr;
        }
    }
    if (renderer)
        renderer->close();
    // Each return restarts the countdown for the whole list, so nothing is closed before it has
    // waited the full time. With 60 s, pages returned at 0 s and 50 s are both closed at 110 s.
    idle_.start(idleFor_);
}

void KeptWebRenderers::discard(std::unique_ptr<ExportRunRenderer> renderer)
{
    if (!renderer)
        return;
    if (thread() == QThread::currentThread()) {
        renderer->close();
        return;
    }
    auto carried = std::make_shared<std::unique_ptr<ExportRunRenderer>>(std::move(renderer));
    QMetaObject::invokeMethod(this, [carried] { (*carried)->close(); }, Qt::QueuedConnection);
}

std::size_t KeptWebRenderers::keptCount() const
{
    std::lock_guard lock(mutex_);
    return kept_.size();
}

void KeptWebRenderers::closeIdle()
{
    std::vector<std::unique_ptr<ExportRunRenderer>> closing;
    {
        std::lock_guard lock(mutex_);
        // The list is emptied under the lock but closed outside it, so a take on another thread
        // does not wait for pages to close and gets none that is being closed.
        closing.swap(kept_);
    }
    for (auto& renderer : closing)
        renderer->close();
}

RoutedRunRenderer::RoutedRunRenderer(std::shared_ptr<RasterWorkerPool> pool, WebFactory makeWeb,
                                     std::shared_ptr<KeptWebRenderers> kept)
    : native_(std::move(pool), FileSync::atRunEnd), makeWeb_(std::move(makeWeb)), kept_(std::move(kept))
{
}

RoutedRunRenderer::~RoutedRunRenderer() = default;

// Returns a page that holds svg_, doing only the steps still missing: take or make a page, then
// load the text. Later calls for the same document return at once.
ExportRunRenderer& RoutedRunRenderer::web(std::stop_token stop)
{
    if (!web_ && kept_) {
        web_ = kept_->take();
        // Remembered until the first load succeeds, because only an untested kept page earns a
        // second try. When this is true kept_ is set, which the discard below relies on.
        webWasKept_ = web_ != nullptr;
    }
    if (!web_) {
        if (!makeWeb_)
            throw std::runtime_error("No renderer is available for this document (" + route_.reason + ")");
        web_ = makeWeb_();
    }
    if (!webHoldsDocument_) {
        try {
            web_->load(QString::fromStdString(svg_), stop);
        } catch (...) {
            // A kept page may have died while it waited: a fresh one gets the document.
            if (!webWasKept_ || stop.stop_requested() || !makeWeb_)
                throw;
            webWasKept_ = false;
            kept_->discard(std::move(web_));
            web_ = makeWeb_();
            web_->load(QString::fromStdString(svg_), stop);
        }
        // The page has proved itself, so a later load that fails is reported as it is, without a
        // fresh page.
        webWasKept_ = false;
        webHoldsDocument_ = true;
    }
    return *web_;
}

void RoutedRunRenderer::willDraw(int width, int height)
{
    drawWidth_ = width;
    drawHeight_ = height;
}

// A one-entry memory keyed by the full text. A route the caller already judged overwrites it
// without a comparison. The reference returned points at the member, so the next call changes what
// it shows.
const RasterRoute& RoutedRunRenderer::routeOf(const std::string& svg, const RasterRoute* known)
{
    if (known) {
        routedAs_ = *known;
        routedText_ = svg;
    } else if (svg != routedText_) {
        routedAs_ = chooseRasterEngine(svg);
        routedText_ = svg;
    }
    return routedAs_;
}

void RoutedRunRenderer::load(const QString& svg, std::stop_token stop)
{
    svg_ = svg.toStdString();
    webHoldsDocument_ = false;
    route_ = routeOf(svg_);
    // The size told by willDraw counts for one load only. It is cleared here whichever engine is
    // chosen, so it cannot leak into the next document.
    const int drawWidth = std::exchange(drawWidth_, 0), drawHeight = std::exchange(drawHeight_, 0);
    if (route_.engine == RasterEngine::native) {
        try {
            // A first drawing librsvg would draw unlike the canvas is left to the page.
            const bool drawNow = drawWidth > 0 && drawHeight > 0 && route_.nativeAt(drawWidth, drawHeight);
            native_.load(svg_, stop, drawNow ? drawWidth : 0, drawNow ? drawHeight : 0, &route_);
            return;
        } catch (const NativeRasterError& error) {
            // Read by our parser but not by librsvg (the page says what is wrong with it), or
            // no worker to draw it: the page draws it.
            if (error.kind() != NativeRasterError::Kind::unreadable &&
                error.kind() != NativeRasterError::Kind::unavailable)
                throw;
            // The route is replaced, not just bypassed, so that the render calls that follow also
            // go to the page and route() tells why.
            route_ = RasterRoute::web(error.description());
        }
    }
    web(stop);
}

void RoutedRunRenderer::render(const ExportJob& job, std::stop_token stop)
{
    // Limits a 64-bit side to what an int holds before the route is asked: 3000000000 becomes
    // 2147483647 instead of wrapping to a negative number, and a negative side becomes 0.
    const auto side = [](std::int64_t pixels) { return static_cast<int>(std::clamp<std::int64_t>(pixels, 0, INT32_MAX)); };
    if (job.format == RasterFormat::pdf || !route_.nativeAt(side(job.pixelWidth), side(job.pixelHeight))) {
        ExportRunRenderer* page = nullptr;
        try {
            page = &web(stop);
        } catch (const ExportError&) {
            throw;
        } catch (...) {
            // A page that cannot be had fails this job under its output path, with the cause
            // inside. An ExportError passes unchanged, so it is not wrapped twice.
            throw ExportError::writeFailed(job.outputURL, std::current_exception());
        }
        page->render(job, stop);
        // Counted after render returns, so a job that throws is left out.
        ++webJobs_;
        return;
    }
    native_.render(job, stop);
    ++nativeJobs_;
}

// All or nothing: one job that does not fit sends the whole file the usual way. The route judged
// here stays in routeOf's memory for submit or load.
bool RoutedRunRenderer::accepts(const std::string& svg, const ExportPlan& plan, const RasterRoute* judged)
{
    if (plan.jobs.empty())
        return false;
    const RasterRoute& route = routeOf(svg, judged);
    if (route.engine != RasterEngine::native)
        return false;
    for (const ExportJob& job : plan.jobs) {
        // The sides are checked before the area, and the product is taken in 64 bits. The folder
        // must be the plan's own because submit passes on bare file names.
        const std::int64_t w = job.pixelWidth, h = job.pixelHeight;
        if (job.format != RasterFormat::png || w < 1 || h < 1 || w > kMaxExportPixelSide || h > kMaxExportPixelSide ||
            w * h > kMaxExportPixelArea || !route.nativeAt(static_cast<int>(w), static_cast<int>(h)) ||
            job.outputURL.parent_path() != plan.destination || !isSafePathComponent(job.outputURL.filename().native()))
            return false;
    }
    return true;
}

void RoutedRunRenderer::submit(int ticket, std::string svg, const ExportPlan& plan, int folder)
{
    Submitted file{ticket, {}};
    std::vector<RasterWorker::ImageOrder> images;
    // Images and outputs are filled in the same pass, so the image index in the worker's answer
    // also finds the path in outputs.
    for (const ExportJob* job : BatchExporter::order(plan)) {
        images.push_back({static_cast<int>(job->pixelWidth), static_cast<int>(job->pixelHeight),
                          job->outputURL.filename().string()});
        file.outputs.push_back(job->outputURL);
    }
    // The route accepts judged, when it judged this text (else the worker routes it).
    const RasterRoute* judged = svg == routedText_ ? &routedAs_ : nullptr;
    // The text is moved away here, so the comparison with routedText_ has to come first.
    native_.submitFile(std::move(svg), std::move(images), folder, judged);
    submitted_.push_back(std::move(file));
}

// Takes the answer for the oldest submitted file. Call it only while pending() is above zero,
// since the front of the queue is read without a check.
FileLane::Outcome RoutedRunRenderer::collect(std::stop_token stop)
{
    const RasterWorker::FileAnswer answer = native_.collectFile(stop);
    const Submitted file = std::move(submitted_.front());
    submitted_.pop_front();
    using Kind = RasterWorker::FileAnswer::Outcome;
    Outcome outcome;
    outcome.ticket = file.ticket;
    // An index outside the list gives an empty path instead of reading past its end.
    const std::filesystem::path image =
        answer.image < file.outputs.size() ? file.outputs[answer.image] : std::filesystem::path();
    // Each failure in the words the one-image-at-a-time path gives it.
    switch (answer.outcome) {
    case Kind::written:
        nativeJobs_ += file.outputs.size();
        ++wholeFiles_;
        break;
    case Kind::notStarted:
        outcome.started = false;
        outcome.error = std::make_exception_ptr(ExportError::cancelled());
        break;
    case Kind::loadFailed:
        outcome.loadFailed = true;
        outcome.error = std::make_exception_ptr(*answer.error);
        // Read by our parser but not by librsvg, or no worker to draw it: the usual way
        // gives it to the page, as load does.
        outcome.retry = answer.error->kind() == NativeRasterError::Kind::unreadable ||
                        answer.error->kind() == NativeRasterError::Kind::unavailable;
        break;
    case Kind::imageFailed:
        outcome.error = std::make_exception_ptr(ExportError::writeFailed(image, std::make_exception_ptr(*answer.error)));
        break;
    case Kind::writeFailed:
        outcome.error = std::make_exception_ptr(ExportError::writeFailed(
            image, std::make_exception_ptr(ImageWriterError("PNGWriter", 2, image,
                                                            std::error_code(answer.writeError, std::generic_category())))));
        break;
    case Kind::encodeFailed:
        outcome.error = std::make_exception_ptr(ExportError::writeFailed(
            image, std::make_exception_ptr(ImageWriterError("PNGWriter", 2, image, {}, answer.detail))));
        break;
    }
    return outcome;
}

// Can be followed by another load: the flags are cleared, so the next need for a page takes or
// makes one and loads the text anew.
void RoutedRunRenderer::close()
{
    native_.close();
    if (web_ && kept_)
        kept_->keep(std::move(web_));
    else if (web_)
        web_->close();
    web_.reset();
    webHoldsDocument_ = false;
    webWasKept_ = false;
}

std::function<std::unique_ptr<ExportRunRenderer>()> routedRunRendererFactory(RoutedRunRenderer::WebFactory makeWeb,
                                                                              std::shared_ptr<RasterWorkerPool> pool,
                                                                              std::chrono::milliseconds keepIdle)
{
    // The returned function and the renderers it makes share this keeper, so it lives until the
    // last of them is gone. Copies of the function share it too.
    auto kept = std::make_shared<KeptWebRenderers>(keepIdle, kKeptWebRenderers);
    return [makeWeb = std::move(makeWeb), pool = std::move(pool), kept]() -> std::unique_ptr<ExportRunRenderer> {
        return std::make_unique<RoutedRunRenderer>(pool, makeWeb, kept);
    };
}

} // namespace norv
