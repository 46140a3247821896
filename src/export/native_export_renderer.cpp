#include "export/native_export_renderer.h"

#include "export/image_writer.h"
#include "export/render_job.h"

namespace norv {

NativeExportRenderer::NativeExportRenderer(std::shared_ptr<RasterWorkerPool> pool, FileSync sync)
    : pool_(std::move(pool)), sync_(sync)
{
}

void NativeExportRenderer::load(std::string_view svg, std::stop_token stop)
{
    cached_.valid = false;
    if (!worker_)
        worker_ = pool_->acquire();
    worker_->load(svg, stop);
}

const Bitmap& NativeExportRenderer::image(int width, int height, std::stop_token stop)
{
    if (cached_.valid && cached_.width == width && cached_.height == height)
        return cached_.image;
    cached_.valid = false;
    if (!worker_)
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "no document was loaded");
    worker_->drawShared(width, height, stop).toBitmap(cached_.image);
    ++draws_;
    cached_.valid = true;
    cached_.width = width;
    cached_.height = height;
    return cached_.image;
}

void NativeExportRenderer::render(const ExportJob& job, std::stop_token stop)
{
    if (job.format == RasterFormat::pdf)
        throw ExportError::unsupportedFormat(RasterFormat::pdf);
    guardRenderJob(job, stop, [&](int width, int height) { writeRasterJob(job, image(width, height, stop), sync_); });
}

void NativeExportRenderer::close()
{
    cached_ = {};
    worker_ = RasterWorkerPool::Lease();
}

} // namespace norv
