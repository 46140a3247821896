#pragma once
// The renderers of export runs beside the live canvas adapter: librsvg in worker processes
// and the off-screen web page (the canvas module's, waited for when a document needs it),
// picked per document by the raster router, and the application's export environment
// pairing them with modal Qt dialogs.
#include <QSize>
#include <QString>

#include <memory>

#include "model/export/export_environment.h"

namespace norv {

class CanvasModule;

// How many off-screen pages a batch export renders on at once, from the processors this
// process may use (base/usable_cpus.h).
int batchPageCount();
// How many renderers a batch export draws on at once: one per processor this process may
// use, at most 8 (most documents are drawn by librsvg in a worker process of each).
int batchRendererCount();

// The off-screen web page of `module` (nullptr: the process's) as an export run's
// renderer. Its first load waits for the module; when the module cannot be opened every
// load fails with the module's error.
std::unique_ptr<ExportRunRenderer> makeOffscreenRunRenderer(std::shared_ptr<CanvasModule> module = nullptr);

// One raster of svg at exactly `pixels` by an off-screen web page of its own (the process's
// canvas module's, once it is open); done on the GUI thread with the image, or nothing and
// the error's description. GUI thread.
void rasterizeOnWebPage(const QString& svg, QSize pixels, ExportEnvironment::RasterDone done);

// Modal Qt dialogs (when a widget application runs), routed renderers for runs and single
// rasters (librsvg, or the off-screen web page for the documents routed to it); no canvas
// text reader (the application adds its live page's).
std::shared_ptr<ExportEnvironment> makeStandardExportEnvironment();

} // namespace norv
