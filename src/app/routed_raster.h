#pragma once
// Single rasters (the single-image export, drag-out images, recent-file and batch
// thumbnails) drawn by the engine the router picks: librsvg in a worker process on a pool
// thread, or the off-screen web page for documents routed to it.
#include <QSize>
#include <QString>

#include <memory>

#include "export/raster_worker.h"
#include "model/canvas_service.h"
#include "model/export/export_environment.h"

namespace norv {

// One raster of svg at exactly `pixels` (8-bit RGBA, straight alpha): done on the GUI
// thread with the image, or nothing and the error's description. GUI thread.
void rasterizeRouted(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done,
                     std::shared_ptr<RasterWorkerPool> pool = RasterWorkerPool::shared());

// Thumbnail pages that draw the same way: load keeps the text, rasterPNG draws it; no
// other page operation is served.
CanvasFactory routedThumbnailCanvasFactory();

} // namespace norv
