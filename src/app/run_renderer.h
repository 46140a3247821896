#pragma once
// The renderer of export runs beside the live canvas adapter: the off-screen web page
// drives every export the model starts, and the application's export environment pairs it
// with modal Qt dialogs.
#include <memory>

#include "model/export/export_environment.h"

namespace norv {

// How many off-screen pages a batch export renders on at once, from the machine's cores.
int batchPageCount();

// The off-screen web page as an export run's renderer.
std::unique_ptr<ExportRunRenderer> makeOffscreenRunRenderer();

// Modal Qt dialogs (when a widget application runs), the off-screen web renderer for runs
// and single rasters; no canvas text reader (the application adds its live page's).
std::shared_ptr<ExportEnvironment> makeStandardExportEnvironment();

} // namespace norv
