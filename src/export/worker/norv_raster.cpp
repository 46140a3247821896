// norv-raster: the worker process that draws native rasters for the application.
#include "export/raster_worker.h"

int main(int argc, char** argv)
{
    return norv::runRasterWorker(argc, argv);
}
