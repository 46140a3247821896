// A raster worker that fails on purpose: a document whose root carries data-fault="crash"
// crashes it, "spin" keeps the processor busy for ever, "sleep" waits for ever, "grow"
// takes memory until none is left, "shrink" cuts the shared pixels short after each drawing
// (where the application reads them), "crash-draw" crashes it when it draws;
// "crash-second", "spin-second" and "sleep-second" do so at the second drawing of the
// document (its first image is then already written when the worker writes whole files);
// every other document is drawn as the real worker draws it.
#include "export/raster_worker.h"

#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    norv::RasterWorkerHooks hooks;
    static bool shrink = false, crashDrawing = false;
    static int drawings = 0;                // since the document was read
    static std::string_view second;         // the fault of its second drawing
    hooks.afterDraw = [](int, int) {
        if (shrink)
            (void)::ftruncate(3, 0);
    };
    hooks.beforeDraw = [](int, int) {
        if (crashDrawing || (++drawings == 2 && second == "crash"))
            std::raise(SIGSEGV);
        if (drawings == 2 && second == "spin") {
            volatile unsigned long n = 0;
            for (;;)
                n = n + 1;
        }
        if (drawings == 2 && second == "sleep")
            for (;;)
                ::pause();
    };
    hooks.beforeLoad = [](std::string_view svg) {
        shrink = svg.find("data-fault=\"shrink\"") != std::string_view::npos;
        crashDrawing = svg.find("data-fault=\"crash-draw\"") != std::string_view::npos;
        drawings = 0;
        second = {};
        for (std::string_view fault : {"crash", "spin", "sleep"})
            if (svg.find("data-fault=\"" + std::string(fault) + "-second\"") != std::string_view::npos)
                second = fault;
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
