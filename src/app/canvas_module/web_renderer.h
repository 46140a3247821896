#pragma once
// The web engine's off-screen page as an export run's renderer, and single rasters drawn on
// a page of their own: what the routed renderers hand the documents librsvg would draw
// unlike the canvas, and every PDF.
#include <QSize>
#include <QString>

#include <memory>

#include "model/export/export_environment.h"

namespace norv {

// The off-screen web page as an export run's renderer.
std::unique_ptr<ExportRunRenderer> makeOffscreenPageRenderer();

// One raster of svg at exactly `pixels` by an off-screen web page of its own; done on the
// GUI thread with the image, or nothing and the error's description. GUI thread.
void rasterizeOnOwnPage(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done);

} // namespace norv
