#pragma once
// The checks and errors every job of an ExportRenderer has, whatever draws it.
#include "export/export_types.h"

#include <stdexcept>
#include <stop_token>
#include <string>

namespace norv {

// Runs one export job's work (body(width, height)): webp refused with unsupportedFormat,
// a stop request answered with cancelled, a size outside the export limits refused, and
// any failure but an ExportError reported as writeFailed at the job's output.
template <class Body>
void guardRenderJob(const ExportJob& job, std::stop_token stop, Body body)
{
    if (job.format == RasterFormat::webp)
        throw ExportError::unsupportedFormat(RasterFormat::webp);
    if (stop.stop_requested())
        throw ExportError::cancelled();
    try {
        const std::int64_t w = job.pixelWidth, h = job.pixelHeight;
        if (w < 1 || h < 1 || w > kMaxExportPixelSide || h > kMaxExportPixelSide || w * h > kMaxExportPixelArea)
            throw std::range_error("the image size " + std::to_string(w) + "x" + std::to_string(h) +
                                   " is outside the export limits");
        body(static_cast<int>(w), static_cast<int>(h));
    } catch (const ExportError&) {
        throw;
    } catch (...) {
        throw ExportError::writeFailed(job.outputURL, std::current_exception());
    }
}

} // namespace norv
