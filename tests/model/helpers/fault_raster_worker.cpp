// A raster worker that fails on purpose: a document whose root carries data-fault="crash"
// crashes it, "spin" keeps the processor busy for ever, "sleep" waits for ever, "grow"
// takes memory until none is left, "shrink" cuts the shared pixels short after each drawing
// (where the application reads them), "crash-draw" crashes it when it draws; every other
// document is drawn as the real worker draws it.
#include "export/raster_worker.h"

#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    norv::RasterWorkerHooks hooks;
    static bool shrink = false, crashDrawing = false;
    hooks.afterDraw = [](int, int) {
        if (shrink)
            (void)::ftruncate(3, 0);
    };
    hooks.beforeDraw = [](int, int) {
        if (crashDrawing)
            std::raise(SIGSEGV);
    };
    hooks.beforeLoad = [](std::string_view svg) {
        shrink = svg.find("data-fault=\"shrink\"") != std::string_view::npos;
        crashDrawing = svg.find("data-fault=\"crash-draw\"") != std::string_view::npos;
        if (svg.find("data-fault=\"crash\"") != std::string_view::npos)
            std::raise(SIGSEGV);
        if (svg.find("data-fault=\"spin\"") != std::string_view::npos) {
            volatile unsigned long n = 0;
            for (;;)
                n = n + 1;
        }
        if (svg.find("data-fault=\"sleep\"") != std::string_view::npos)
            for (;;)
                ::pause();
        if (svg.find("data-fault=\"grow\"") != std::string_view::npos) {
            // The ceiling counts memory when it is taken, not when it is written: writing
            // every page would only spend processor time, and on a machine where page faults
            // are dear that alone ran past the second the test allows.
            std::vector<std::unique_ptr<char[]>> taken;
            for (;;) {
                taken.emplace_back(new char[std::size_t{16} << 20]);
                static_cast<volatile char*>(taken.back().get())[0] = 1;
            }
        }
    };
    return norv::runRasterWorker(argc, argv, hooks);
}
