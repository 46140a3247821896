/*
 * Turns raster jobs into image files using one leased worker, taken at the first load or
 * submitFile and kept until close. A job goes from render to the worker's pixels through drawing;
 * formats other than PNG pass through image for a straight RGBA copy. Both share drawn_, which
 * holds a single drawing, so load must come before either. The submitFile and collectFile pair
 * bypasses that drawing.
 */
#include "export/native_export_renderer.h"

#include "export/image_writer.h"
#include "export/render_job.h"

#include <stdexcept>

namespace norv {

NativeExportRenderer::NativeExportRenderer(std::shared_ptr<RasterWorkerPool> pool, FileSync sync)
    : pool_(std::move(pool)), sync_(sync)
{
}

void NativeExportRenderer::load(std::string_view svg, std::stop_token stop, int drawWidth, int drawHeight,
                                const RasterRoute* judged)
{
    // Cleared before the worker is asked, so a load that throws cannot leave the earlier
    // document's drawing marked valid.
    drawn_.valid = false;
    if (!worker_)
        worker_ = pool_->acquire();
    worker_->load(svg, stop, drawWidth, drawHeight, judged);
}

const PremultipliedView& NativeExportRenderer::drawing(int width, int height, std::stop_token stop)
{
    // Only the last size is kept: jobs at 64, 64, 128 and 64 pixels square draw three times.
    if (drawn_.valid && drawn_.width == width && drawn_.height == height)
        return drawn_.pixels;
    drawn_.valid = false;
    if (!worker_)
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "no document was loaded");
    drawn_.pixels = worker_->drawShared(width, height, stop);
    ++draws_;
    drawn_.valid = true;
    drawn_.width = width;
    drawn_.height = height;
    // The bitmap still holds the previous drawing until image converts this one.
    drawn_.converted = false;
    return drawn_.pixels;
}

const Bitmap& NativeExportRenderer::image(int width, int height, std::stop_token stop)
{
    const PremultipliedView& pixels = drawing(width, height, stop);
    if (!drawn_.converted) {
        pixels.toBitmap(drawn_.image);
        drawn_.converted = true;
    }
    return drawn_.image;
}

void NativeExportRenderer::render(const ExportJob& job, std::stop_token stop)
{
    if (job.format == RasterFormat::pdf)
        throw ExportError::unsupportedFormat(RasterFormat::pdf);
    guardRenderJob(job, stop, [&](int width, int height) {
        if (job.format != RasterFormat::png) {
            writeRasterJob(job, image(width, height, stop), sync_);
            return;
        }
        // A PNG takes the pixels straight from the worker's memory, row by row.
        const PremultipliedView& pixels = drawing(width, height, stop);
        // The row callback refers to drawn_.pixels, so no worker request may come before the write
        // returns.
        PNGWriter::write(ImageRows{pixels.width, pixels.height,
                                   [&pixels](std::int32_t y, std::uint8_t* rgba) { pixels.straightRow(y, rgba); }},
                         job.outputURL, sync_);
    });
}

void NativeExportRenderer::submitFile(std::string svg, std::vector<RasterWorker::ImageOrder> images, int folder,
                                      const RasterRoute* judged)
{
    drawn_.valid = false; // the worker draws elsewhere, and holds another document
    if (!worker_)
        worker_ = pool_->acquire();
    worker_->submitFile(std::move(svg), std::move(images), folder, judged);
}

RasterWorker::FileAnswer NativeExportRenderer::collectFile(std::stop_token stop)
{
    if (!worker_)
        throw std::logic_error("no file is pending");
    RasterWorker::FileAnswer answer = worker_->collectFile(stop);
    if (answer.outcome != RasterWorker::FileAnswer::Outcome::notStarted)
        ++draws_;
    return answer;
}

void NativeExportRenderer::close()
{
    // The view goes before the lease, since its pixels lie in the worker's memory.
    drawn_ = {};
    worker_ = RasterWorkerPool::Lease();
}

} // namespace norv
