#pragma once
// Native rasters drawn in worker processes: librsvg runs in a small process of its own
// (the program norv-raster) with a ceiling on its memory and on the processor time of each
// request, so a document that crashes it, hangs it or makes it grow without bound fails
// only itself; the application sees a NativeRasterError and the next document gets a
// fresh process. Workers are kept in a pool and reused between documents and runs. The
// pixels travel through memory the process shares with the application (no copy through
// the channel); the application owns it, and the process can neither shrink nor seal it.
#include "export/native_raster.h"
#include "export/route/raster_route.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace norv {

// What one worker process may take.
struct RasterWorkerLimits {
    std::uint64_t memoryBytes = std::uint64_t{3} << 30; // its data (heap and private mappings)
    std::uint32_t cpuSeconds = 60;                       // processor time per request
    // How long a request may go unanswered (a worker blocked without using the processor).
    std::chrono::seconds answerWithin{300};
};

// One worker process, driven by one thread at a time. Made lazily: the process starts with
// the first load and again after it died.
class RasterWorker {
public:
    RasterWorker(std::filesystem::path program, RasterWorkerLimits limits);
    // Ends the process (it exits on its own once its channel closes).
    ~RasterWorker();
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    // Hands the document to the process, which reads it; throws NativeRasterError (the
    // reading's failure, or the process's), or ExportError::cancelled when stop is
    // requested meanwhile (the process is then ended). Given a size, the process draws the
    // document at that size in the same round trip, for the next drawShared of that size
    // (which throws that drawing's failure); should the process die on the way, the
    // document is read again alone, so that the drawing's death is told by the drawing.
    // `judged`: svg's route when the caller judged it (the text is then written for librsvg
    // here from its turned blurs, librsvgText, and the process judges it again only for the
    // sizes at which it masks shapes clipped by their own outline); nullptr: the process
    // routes it itself.
    void load(std::string_view svg, std::stop_token stop = {}, int drawWidth = 0, int drawHeight = 0,
              const RasterRoute* judged = nullptr);
    // The loaded document drawn at width × height; throws as load does.
    PremultipliedRaster draw(int width, int height, std::stop_token stop = {});
    // The same, read in place from the shared memory: valid until this worker's next
    // request or its end.
    PremultipliedView drawShared(int width, int height, std::stop_token stop = {});
    // Gives back the memory of a drawing larger than kKeptPixelBytes since the last trim
    // (the worker draws on as before). Done at each load and when the pool takes it back.
    void trimPixels();
    static constexpr std::size_t kKeptPixelBytes = std::size_t{16} << 20;

    // ---- whole files, drawn, encoded and written by the process itself ----

    // One PNG image of a file: its size and its name (one plain name) in the file's folder.
    struct ImageOrder {
        int width = 0;
        int height = 0;
        std::string name;
    };
    // What became of a file handed over with submitFile.
    struct FileAnswer {
        enum class Outcome {
            written,      // every image is in the folder
            loadFailed,   // the document could not be read (error)
            imageFailed,  // image `image` could not be drawn (error)
            writeFailed,  // image `image` could not be written (writeError, detail)
            encodeFailed, // image `image` could not be encoded (detail)
            notStarted,   // stop was requested before it began
        };
        Outcome outcome = Outcome::written;
        std::size_t image = 0;
        std::optional<NativeRasterError> error;
        int writeError = 0;
        std::string detail;
    };
    // Hands a file to the process without waiting: it reads the document, and draws,
    // encodes (PNG) and writes each image into `folder`, a descriptor of an open folder the
    // caller keeps open until the file's answer. Several files may wait in the process, so
    // that it never waits for the caller between them. Throws NativeRasterError when no
    // process can be started. Its memory and processor-time limits hold for each file.
    // `judged` as for load.
    void submitFile(std::string svg, std::vector<ImageOrder> images, int folder, const RasterRoute* judged = nullptr);
    // The answer of the oldest file handed over (call only while filesPending() > 0). A
    // process that dies or stops answering fails the file it was at (with the crash, the
    // time or the memory as the error of the image or the reading it was at) and the files
    // after it go to a new process. When stop is requested the process is ended: the file it
    // was at and every later one come back notStarted... except that the one it was at may
    // have written some of its images (the caller takes them back).
    FileAnswer collectFile(std::stop_token stop);
    // How many files wait for their answer.
    std::size_t filesPending() const { return pending_.size(); }

    // Whether the process runs and holds a document.
    bool ready() const { return pid_ > 0 && loaded_; }
    // Whether the process runs.
    bool running() const { return pid_ > 0; }
    // The size of the last document handed to the process, loaded or in a file.
    std::size_t heldBytes() const { return loadedBytes_; }
    // How many processes this worker has started (the first one and each after a death).
    int startCount() const { return starts_; }
    // The size of the document it holds (a large one is not kept in an idle worker).
    std::size_t loadedBytes() const { return loaded_ ? loadedBytes_ : 0; }

private:
    void start();
    void stopProcess();
    // Sends one request and reads its answer's header; the payload follows on the channel.
    struct Answer {
        std::uint32_t status = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t drawStatus = 0; // of a drawing made with a load
        std::uint64_t length = 0;
    };
    Answer request(std::uint32_t op, std::uint32_t a, std::uint32_t b, std::string_view payload, std::stop_token stop,
                   std::uint32_t flags = 0);
    // Reads exactly size bytes, waiting with the stop token and the answer deadline.
    void receive(void* data, std::size_t size, std::stop_token stop,
                 std::chrono::steady_clock::time_point deadline);
    [[noreturn]] void failProcess(std::stop_token stop, bool timedOut);

    // The shared pixels grown to `bytes`, and mapped here; throws NativeRasterError.
    const std::uint32_t* sharePixels(std::size_t bytes);
    void closePixels();

    // A file handed over and not yet answered, kept to be handed to a new process.
    struct PendingFile {
        std::uint32_t sequence = 0;
        std::string svg;
        std::uint32_t flags = 0; // how svg was written for librsvg from its route
        std::vector<ImageOrder> images;
        int folder = -1;
        std::optional<NativeRasterError> failed; // could not be handed to any process
        bool stopped = false;                    // its process was ended by a stop
        std::optional<FileAnswer> settled;       // known without its answer on the channel
    };
    void sendFile(const PendingFile& file);
    // After the process died with files pending: those its control page names as written
    // are settled so, the first of the rest fails with `error` (at the image it was at), and
    // the files after it go to a new process. Returns the oldest file's answer.
    FileAnswer diedAt(const NativeRasterError& error);
    // Settles as written the pending files the ended process wrote whole without answering.
    void settleWritten();
    // The oldest file's answer, when it is known without the channel.
    std::optional<FileAnswer> takeKnown();
    void closeControl();
    std::deque<PendingFile> pending_;
    std::uint32_t nextSequence_ = 1;
    int control_ = -1;              // the control page (a memfd), the process's fd 4
    const void* controlMapped_ = nullptr;
    std::chrono::steady_clock::time_point answeredAt_{};

    std::filesystem::path program_;
    RasterWorkerLimits limits_;
    pid_t pid_ = -1;
    int channel_ = -1;
    int pixels_ = -1;              // the shared memory (a sealed memfd), the process's fd 3
    std::size_t pixelBytes_ = 0;   // its size, and the size mapped here
    const void* mapped_ = nullptr;
    std::size_t touchedBytes_ = 0; // the largest drawing since the last trim
    // A drawing made with the load and not yet asked for: its size, and its failure.
    struct EarlyDrawing {
        int width = 0;
        int height = 0;
        std::uint32_t status = 0;
        std::string detail;
    };
    std::optional<EarlyDrawing> early_;
    // Held from this process's start until the call that started it returns (see start()).
    std::unique_lock<std::timed_mutex> starting_;
    friend struct StartingRelease;
    bool loaded_ = false;
    std::size_t loadedBytes_ = 0;
    int starts_ = 0;
};

// Idle workers kept for the next caller; each caller holds one while it draws.
class RasterWorkerPool {
public:
    explicit RasterWorkerPool(std::filesystem::path program = defaultProgram(), RasterWorkerLimits limits = {},
                              std::size_t keptIdle = 8);

    // A worker of the pool until the lease ends (it returns then, ready or not).
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) noexcept;
        ~Lease();
        RasterWorker* operator->() const { return worker_.get(); }
        RasterWorker& operator*() const { return *worker_; }
        explicit operator bool() const { return worker_ != nullptr; }

    private:
        friend class RasterWorkerPool;
        Lease(RasterWorkerPool* pool, std::unique_ptr<RasterWorker> worker) : pool_(pool), worker_(std::move(worker)) {}
        void giveBack();
        RasterWorkerPool* pool_ = nullptr;
        std::unique_ptr<RasterWorker> worker_;
    };

    // An idle worker (one whose process still runs first), or a new one. Any thread.
    Lease acquire();

    // Idle workers keep no document larger than this: its memory goes with the process.
    static constexpr std::size_t kKeptDocumentBytes = std::size_t{1} << 20;

    // The worker program: $NORV_RASTER_WORKER, else norv-raster beside the running
    // executable, else the one the build made.
    static std::filesystem::path defaultProgram();
    const std::filesystem::path& program() const { return program_; }
    const RasterWorkerLimits& limits() const { return limits_; }

    // The pool the application's renderers share (default program and limits).
    static std::shared_ptr<RasterWorkerPool> shared();

private:
    void giveBack(std::unique_ptr<RasterWorker> worker);

    std::filesystem::path program_;
    RasterWorkerLimits limits_;
    std::size_t keptIdle_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<RasterWorker>> idle_;
};

// Test hooks of a worker program: called in the worker before it reads a document, before
// each drawing and after it, before its answer (a test's worker crashes, hangs or tampers
// with the shared memory there on purpose).
struct RasterWorkerHooks {
    std::function<void(std::string_view svg)> beforeLoad;
    std::function<void(int width, int height)> beforeDraw;
    std::function<void(int width, int height)> afterDraw;
};

// The worker program's main: serves requests on its standard input and output until the
// channel closes, drawing into the shared memory at fd 3; sets its own limits from the
// command line (--memory BYTES --cpu SECONDS; the pixels count against the memory).
int runRasterWorker(int argc, char** argv, const RasterWorkerHooks& hooks = {});

} // namespace norv
