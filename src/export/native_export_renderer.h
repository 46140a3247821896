#pragma once
// The export renderer drawn by librsvg in a worker process (raster_worker.h): one document
// at a time, each raster job drawn at exactly its size and written by our own writers.
// PDF is not drawn here (the web engine prints it).
#include "export/batch_exporter.h"
#include "export/raster_worker.h"
#include "export/run_file_writer.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class NativeExportRenderer final : public ExportRenderer {
public:
    explicit NativeExportRenderer(std::shared_ptr<RasterWorkerPool> pool, FileSync sync = FileSync::eachFile);

    // Hands the document to a worker of the pool, which keeps it until the next load or
    // close; given the size of the first job to come, the worker draws it with the load
    // (one round trip instead of two). `judged`: svg's route when the caller judged it
    // (RasterWorker::load). Throws NativeRasterError, or ExportError::cancelled when stop is
    // requested.
    void load(std::string_view svg, std::stop_token stop = {}, int drawWidth = 0, int drawHeight = 0,
              const RasterRoute* judged = nullptr);

    // Writes a png, jpg or avif job's file from the document drawn at the job's size (jobs
    // of one size in a row draw once). Throws ExportError: unsupportedFormat for webp and
    // pdf (nothing written), cancelled when stop is requested, writeFailed at the job's
    // output carrying any other failure (the worker's NativeRasterError, the writer's).
    void render(const ExportJob& job, std::stop_token stop) override;

    // The loaded document at exactly width × height, straight RGBA, held until the next
    // load, image or close; throws as load does.
    const Bitmap& image(int width, int height, std::stop_token stop = {});

    // Whole files drawn, encoded and written by the worker (RasterWorker::submitFile),
    // several waiting in it at once; a load or render waits until their answers are in.
    void submitFile(std::string svg, std::vector<RasterWorker::ImageOrder> images, int folder,
                    const RasterRoute* judged = nullptr);
    RasterWorker::FileAnswer collectFile(std::stop_token stop);
    std::size_t filesPending() const { return worker_ ? worker_->filesPending() : 0; }

    // Gives the worker back to the pool; a later load takes one again.
    void close();

    // How many rasters the worker has drawn for this renderer (tests, benchmarks).
    std::uint64_t drawCount() const { return draws_; }

private:
    std::shared_ptr<RasterWorkerPool> pool_;
    RasterWorkerPool::Lease worker_;
    FileSync sync_;
    // The worker's last drawing, read in place until the next request, and that drawing
    // as a bitmap once a writer needs one (its memory serves the next).
    struct Drawing {
        bool valid = false;
        int width = 0;
        int height = 0;
        PremultipliedView pixels;
        bool converted = false;
        Bitmap image;
    };
    const PremultipliedView& drawing(int width, int height, std::stop_token stop);
    Drawing drawn_;
    std::uint64_t draws_ = 0;
};

} // namespace norv
