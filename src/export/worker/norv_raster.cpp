// norv-raster: the worker process that draws native rasters for the application.
#include "export/native_raster.h"
#include "export/raster_worker.h"

int main(int argc, char** argv)
{
    // librsvg is mapped while the first request is on its way; if it cannot be, the first
    // document answers why.
    try {
        norv::NativeDocument::loadRenderer();
    } catch (const norv::NativeRasterError&) {
    }
    return norv::runRasterWorker(argc, argv);
}
