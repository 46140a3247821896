#include "export/raster_worker.h"
#include "base/decimal_text.h"

#include "base/address_sanitizer.h"
#include "export/export_types.h"
#include "export/image_writer.h"
#include "export/run_file_writer.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace norv {

namespace {

// The channel's messages. A request: op, two numbers, flags, payload length, payload. A
// document loaded or in a file flagged kWrittenForLibrsvg was written for librsvg from its
// route by the application (librsvgText), and one flagged kNothingMasked too has a route that
// hands librsvg no shape clipped by its own outline as a mask; the worker routes any other
// itself (a written one only for those masks' sizes). An answer:
// status (0, or a NativeRasterError kind + 1), width, height, the status of a drawing made
// with a load, payload length, payload (the error's detail). A drawing's pixels are in the
// shared memory, the worker's fd 3. A load with a size draws too.
//
// A whole file (kExportFile): the image count and the file's sequence number, the folder
// to write into passed along with the header (SCM_RIGHTS), and a payload of the document's
// length and text, then each image's width, height, name length and name. The worker draws,
// encodes and writes every image and answers once: a status (0, a NativeRasterError kind +
// 1, or one of the file statuses below), the image it failed at (kWholeFile for the
// document itself), the sequence number, and a detail. What it is doing meanwhile is in the
// control page, its fd 4, where the application reads it should the worker die. The
// answers of files written whole wait while further files are already on the channel (up
// to kAnswersTogether of them), so that the application wakes once for several; the
// control page names the last file written whole, so a process that dies with answers
// still held loses none of them. Held answers go before a file's second image, and before
// the next file starts once older than kHeldAnswersAge: only a file whose one image is slow
// holds back the answers before it until it ends.
enum Op : std::uint32_t { kLoad = 1, kDraw = 2, kExportFile = 3 };
enum FileStatus : std::uint32_t { kWriteFailed = 100, kEncodeFailed = 101 };
constexpr std::uint32_t kWrittenForLibrsvg = 1;
constexpr std::uint32_t kNothingMasked = 2;
constexpr std::uint32_t kWholeFile = 0xffffffffu;
constexpr std::uint32_t kAnswersTogether = 4;
constexpr auto kHeldAnswersAge = std::chrono::milliseconds(20);

// The page both sides map: what the worker is at (written by the worker only).
struct ControlPage {
    std::atomic<std::uint32_t> sequence; // the file it works on
    std::atomic<std::uint32_t> phase;    // a Phase
    std::atomic<std::uint32_t> image;    // the image it draws or writes
    std::atomic<std::uint32_t> written;  // the last file whose images are all written (0: none)
};
enum Phase : std::uint32_t { kIdle = 0, kReading = 1, kDrawing = 2, kWriting = 3 };
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
constexpr std::size_t kControlBytes = 4096;
constexpr int kControlDescriptor = 4;

struct Header {
    std::uint32_t first = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t pad = 0; // a request's flags, an answer's drawing status
    std::uint64_t length = 0;
};
static_assert(sizeof(Header) == 24);

// Pixels and documents are bounded by the export limits; anything larger is a broken channel.
constexpr std::uint64_t kMaxPayload = std::uint64_t{1} << 31;

// How often a waiting caller looks at its stop token.
constexpr int kPollMilliseconds = 50;

constexpr int kPixelsDescriptor = 3;

// Whether an image of width × height lies within the export limits.
bool withinExportLimits(std::int64_t width, std::int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxExportPixelSide && height <= kMaxExportPixelSide &&
           width * height <= kMaxExportPixelArea;
}

// Moves exactly `size` bytes with `step` (a read or a write of at most the bytes left,
// returning what it moved), carrying on after interruptions and partial transfers; false
// once the channel ends or fails.
template <typename Byte, typename Step>
bool transferAll(Byte* bytes, std::size_t size, Step step)
{
    while (size > 0) {
        const ssize_t n = step(bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    return transferAll(static_cast<const char*>(data), size, [fd](const char* bytes, std::size_t left) {
        const ssize_t n = ::send(fd, bytes, left, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) // the worker's own side may be a plain pipe
            return ::write(fd, bytes, left);
        return n;
    });
}

// Reads a request's header, taking a descriptor passed along with it (into `passed`, -1
// when none came; any further ones are closed).
bool readHeader(int fd, void* data, std::size_t size, int& passed)
{
    return transferAll(static_cast<char*>(data), size, [fd, &passed](char* bytes, std::size_t left) {
        iovec part{bytes, left};
        alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int) * 4)];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = room;
        message.msg_controllen = sizeof room;
        const ssize_t n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == ENOTSOCK) // the worker's own side may be a plain pipe
            return ::read(fd, bytes, left);
        if (n > 0)
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                    continue;
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t k = 0; k < count; ++k) {
                    int received = -1;
                    std::memcpy(&received, CMSG_DATA(c) + k * sizeof(int), sizeof received);
                    if (passed < 0)
                        passed = received;
                    else
                        ::close(received);
                }
            }
        return n;
    });
}

bool readAll(int fd, void* data, std::size_t size)
{
    return transferAll(static_cast<char*>(data), size,
                       [fd](char* bytes, std::size_t left) { return ::read(fd, bytes, left); });
}

// ---- the worker's side ------------------------------------------------------------------

// Gives the coming request `seconds` of processor time: past it the kernel ends the
// process (SIGXCPU, then SIGKILL).
void allowProcessorTime(std::uint32_t seconds)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    // The limit counts whole seconds: most requests find it set already.
    static rlim_t set = 0;
    if (used + seconds == set)
        return;
    const rlimit limit{used + seconds, used + seconds + 2};
    if (setrlimit(RLIMIT_CPU, &limit) == 0)
        set = used + seconds;
}

bool answer(int fd, std::uint32_t status, std::uint32_t width, std::uint32_t height, const void* payload,
            std::size_t length, std::uint32_t drawStatus = 0)
{
    const Header header{status, width, height, drawStatus, length};
    return writeAll(fd, &header, sizeof header) && (length == 0 || writeAll(fd, payload, length));
}

// How the document of a request stands to librsvg.
LibrsvgText textOf(const Header& request)
{
    if ((request.pad & kWrittenForLibrsvg) == 0)
        return LibrsvgText::asOpened;
    return (request.pad & kNothingMasked) != 0 ? LibrsvgText::writtenUnmasked : LibrsvgText::written;
}

bool answerError(int fd, const NativeRasterError& error)
{
    return answer(fd, static_cast<std::uint32_t>(error.kind()) + 1, 0, 0, error.detail().data(), error.detail().size());
}

// The memory the process may take for its own data (heap and private mappings).
void limitData(std::uint64_t soft, std::uint64_t hard)
{
#if !defined(NORV_ADDRESS_SANITIZER)
    // (A sanitizer's shadow memory is data too: its builds run without the ceiling.)
    const rlimit data{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    setrlimit(RLIMIT_DATA, &data);
#else
    (void)soft, (void)hard;
#endif
}

// The worker's side of the shared pixels: mapped again only when a drawing needs more room
// than the last. The mapped bytes come out of the process's memory ceiling.
class WorkerPixels {
public:
    explicit WorkerPixels(std::uint64_t ceiling) : ceiling_(ceiling) {}
    ~WorkerPixels()
    {
        if (data_)
            ::munmap(data_, size_);
    }
    WorkerPixels(const WorkerPixels&) = delete;
    WorkerPixels& operator=(const WorkerPixels&) = delete;

    std::uint32_t* get(std::size_t bytes)
    {
        if (bytes > ceiling_)
            throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the image's pixels");
        if (bytes > size_) {
            struct stat file {};
            if (::fstat(kPixelsDescriptor, &file) != 0 || static_cast<std::uint64_t>(file.st_size) < bytes)
                throw NativeRasterError(NativeRasterError::Kind::drawFailed, "no shared memory for the pixels");
            if (data_)
                ::munmap(data_, size_);
            data_ = nullptr;
            size_ = 0;
            void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, kPixelsDescriptor, 0);
            if (mapped == MAP_FAILED)
                throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the image's pixels");
            data_ = static_cast<std::uint32_t*>(mapped);
            size_ = bytes;
            limitData(ceiling_ - size_, ceiling_);
        }
        return data_;
    }

private:
    std::uint64_t ceiling_;
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

std::uint64_t argument(int argc, char** argv, std::string_view name, std::uint64_t fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i]) {
            std::uint64_t value = 0;
            const std::string_view text = argv[i + 1];
            if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc())
                return value;
        }
    }
    return fallback;
}

// Reads numbers and names out of a file request's payload; false once it runs short.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) {}
    bool number(std::uint32_t& value)
    {
        if (rest_.size() < sizeof value)
            return false;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    bool text(std::string_view& value)
    {
        std::uint32_t length = 0;
        if (!number(length) || rest_.size() < length)
            return false;
        value = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return true;
    }

private:
    std::string_view rest_;
};

// The control page at fd 4, mapped; nullptr when the application gave none.
ControlPage* mapControlPage()
{
    struct stat file {};
    if (::fstat(kControlDescriptor, &file) != 0 || static_cast<std::size_t>(file.st_size) < sizeof(ControlPage))
        return nullptr;
    void* mapped = ::mmap(nullptr, kControlBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kControlDescriptor, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<ControlPage*>(mapped);
}

// Pixels of a file's images, the worker's own (they never leave it), kept for the next file
// unless large.
class FilePixels {
public:
    std::uint32_t* get(std::size_t words)
    {
        if (words > words_.size())
            words_.resize(words);
        return words_.data();
    }
    void trim()
    {
        if (words_.size() * 4 > RasterWorker::kKeptPixelBytes)
            std::vector<std::uint32_t>().swap(words_);
    }

private:
    std::vector<std::uint32_t> words_;
};

} // namespace

int runRasterWorker(int argc, char** argv, const RasterWorkerHooks& hooks)
{
    // It ends when the application closes its channel (or dies): the read below ends.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const RasterWorkerLimits defaults;
    const std::uint64_t memory = argument(argc, argv, "--memory", defaults.memoryBytes);
    limitData(memory, memory);
    WorkerPixels pixels(memory);
    const auto cpu = static_cast<std::uint32_t>(argument(argc, argv, "--cpu", defaults.cpuSeconds));

    constexpr int in = 0, out = 1;
    std::unique_ptr<NativeDocument> document;
    std::string text;
    // The document into the shared memory at width × height; throws NativeRasterError.
    // The document drawn at width × height into the pixels `where` gives for as many words
    // (the shared memory, or a file's own); throws NativeRasterError.
    const auto drawInto = [&](int width, int height, auto where) {
        if (!withinExportLimits(width, height))
            throw NativeRasterError(NativeRasterError::Kind::drawFailed, "the image size is outside the export limits");
        if (hooks.beforeDraw)
            hooks.beforeDraw(width, height);
        std::uint32_t* target = where(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        document->drawInto(target, width, height, width * 4);
        if (hooks.afterDraw)
            hooks.afterDraw(width, height);
        return target;
    };
    const auto draw = [&](int width, int height) {
        drawInto(width, height, [&pixels](std::size_t words) { return pixels.get(words * 4); });
    };
    ControlPage* const control = mapControlPage();
    const auto mark = [control](std::uint32_t phase, std::uint32_t image) {
        if (control) {
            control->image.store(image, std::memory_order_relaxed);
            control->phase.store(phase, std::memory_order_release);
        }
    };
    FilePixels filePixels;
    std::vector<std::uint8_t> encoded;
    // Answers of files written whole, not yet sent (see kAnswersTogether).
    std::string held;
    std::uint32_t heldCount = 0;
    std::chrono::steady_clock::time_point heldSince;
    const auto sendHeld = [&]() -> bool {
        const bool sent = held.empty() || writeAll(out, held.data(), held.size());
        held.clear();
        heldCount = 0;
        return sent;
    };
    // A whole file: drawn, encoded and written image by image into `folder`; answered once
    // (a failure at once, with the answers held before it).
    const auto exportFile = [&](const Header& request, int folder) -> bool {
        const std::uint32_t sequence = request.b;
        std::string_view svg;
        PayloadReader payload(text);
        struct Image {
            std::uint32_t width = 0, height = 0;
            std::string name;
        };
        std::vector<Image> images(request.a > 64 ? 0 : request.a);
        bool readable = request.a <= 64 && payload.text(svg);
        for (Image& image : images) {
            std::string_view name;
            readable = readable && payload.number(image.width) && payload.number(image.height) && payload.text(name);
            image.name.assign(name);
        }
        if (!readable || folder < 0) {
            const std::string detail = "the request could not be read";
            return sendHeld() && answer(out, static_cast<std::uint32_t>(NativeRasterError::Kind::unreadable) + 1,
                                        kWholeFile, sequence, detail.data(), detail.size());
        }
        if (control)
            control->sequence.store(sequence, std::memory_order_relaxed);
        std::uint32_t at = kWholeFile;
        const auto fail = [&](std::uint32_t status, const std::string& detail) {
            mark(kIdle, at);
            return sendHeld() && answer(out, status, at, sequence, detail.data(), detail.size());
        };
        try {
            mark(kReading, at);
            document.reset();
            if (hooks.beforeLoad)
                hooks.beforeLoad(svg);
            document = std::make_unique<NativeDocument>(svg, textOf(request));
            for (std::uint32_t k = 0; k < images.size(); ++k) {
                at = k;
                const int width = static_cast<int>(images[k].width), height = static_cast<int>(images[k].height);
                if (k > 0 && !sendHeld())
                    return false;
                mark(kDrawing, k);
                std::uint32_t* pixels =
                    drawInto(width, height, [&filePixels](std::size_t words) { return filePixels.get(words); });
                mark(kWriting, k);
                const PremultipliedView view{width, height, pixels};
                try {
                    PNGWriter::encode(ImageRows{width, height,
                                                [&view](std::int32_t y, std::uint8_t* rgba) { view.straightRow(y, rgba); }},
                                      encoded);
                } catch (const ImageWriterError& error) {
                    return fail(kEncodeFailed, error.detail);
                }
                const FolderWriteError written = writeInFolder(
                    folder, images[k].name,
                    std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
                if (written.error)
                    return fail(kWriteFailed, decimalText(static_cast<std::uint64_t>(written.error)) + " " + written.what);
            }
        } catch (const NativeRasterError& error) {
            return fail(static_cast<std::uint32_t>(error.kind()) + 1, error.detail());
        } catch (const std::bad_alloc&) {
            return fail(static_cast<std::uint32_t>(NativeRasterError::Kind::outOfMemory) + 1, "");
        }
        filePixels.trim();
        mark(kIdle, kWholeFile);
        if (control)
            control->written.store(sequence, std::memory_order_release);
        const Header written{0, static_cast<std::uint32_t>(images.size()), sequence, 0, 0};
        if (heldCount++ == 0)
            heldSince = std::chrono::steady_clock::now();
        held.append(reinterpret_cast<const char*>(&written), sizeof written);
        return true;
    };
    // Whether a request waits on the channel already.
    const auto requestWaiting = [] {
        pollfd waiting{in, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    };
    for (;;) {
        // Held answers go once enough are held, once old, or before the process would wait.
        if (heldCount > 0 &&
            (heldCount >= kAnswersTogether || std::chrono::steady_clock::now() - heldSince > kHeldAnswersAge ||
             !requestWaiting()) &&
            !sendHeld())
            return 0;
        Header request;
        int passed = -1;
        if (!readHeader(in, &request, sizeof request, passed) || request.length > kMaxPayload) {
            if (passed >= 0)
                ::close(passed);
            return 0;
        }
        struct Closer {
            int& fd;
            ~Closer()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } closePassed{passed};
        try {
            text.assign(static_cast<std::size_t>(request.length), '\0');
        } catch (const std::bad_alloc&) {
            return 3;
        }
        if (request.length > 0 && !readAll(in, text.data(), text.size()))
            return 0;
        allowProcessorTime(cpu);
        if (request.first == kExportFile) {
            if (!exportFile(request, passed))
                return 0; // the channel is gone
            continue;
        }
        if (!sendHeld()) // (the application asks for nothing else while files are pending)
            return 0;
        try {
            if (request.first == kLoad) {
                document.reset();
                if (hooks.beforeLoad)
                    hooks.beforeLoad(text);
                document = std::make_unique<NativeDocument>(text, textOf(request));
                text.clear();
                text.shrink_to_fit();
                if (request.a == 0 || request.b == 0) {
                    if (!answer(out, 0, 0, 0, nullptr, 0))
                        return 0;
                    continue;
                }
                // Read: the drawing's own failure goes with the answer, not as the load's.
                std::optional<NativeRasterError> failed;
                try {
                    allowProcessorTime(cpu);
                    draw(static_cast<int>(request.a), static_cast<int>(request.b));
                } catch (const NativeRasterError& error) {
                    failed = error;
                } catch (const std::bad_alloc&) {
                    failed = NativeRasterError(NativeRasterError::Kind::outOfMemory, "");
                }
                const std::string detail = failed ? failed->detail() : std::string();
                if (!answer(out, 0, request.a, request.b, detail.data(), detail.size(),
                            failed ? static_cast<std::uint32_t>(failed->kind()) + 1 : 0))
                    return 0;
            } else if (request.first == kDraw) {
                if (!document)
                    throw NativeRasterError(NativeRasterError::Kind::drawFailed, "no document was loaded");
                draw(static_cast<int>(request.a), static_cast<int>(request.b));
                if (!answer(out, 0, request.a, request.b, nullptr, 0))
                    return 0;
            } else {
                return 2;
            }
        } catch (const NativeRasterError& error) {
            if (!answerError(out, error))
                return 0;
        } catch (const std::bad_alloc&) {
            if (!answerError(out, NativeRasterError(NativeRasterError::Kind::outOfMemory, "")))
                return 0;
        }
    }
}

// ---- the application's side -------------------------------------------------------------

RasterWorker::RasterWorker(std::filesystem::path program, RasterWorkerLimits limits)
    : program_(std::move(program)), limits_(limits)
{
}

RasterWorker::~RasterWorker()
{
    stopProcess();
    closeControl();
}

void RasterWorker::closeControl()
{
    if (controlMapped_)
        ::munmap(const_cast<void*>(controlMapped_), kControlBytes);
    if (control_ >= 0)
        ::close(control_);
    controlMapped_ = nullptr;
    control_ = -1;
}

namespace {

// Processes that start at the same moment slow each other several times over (they fault in
// the same library pages: eight at once cost four times the processor time of eight one
// after another). A new process waits, a quarter of a second at most, for the one started
// before it to answer its first request.
constexpr auto kStartStagger = std::chrono::milliseconds(250);

std::timed_mutex& startingProcesses()
{
    static std::timed_mutex starting;
    return starting;
}

} // namespace

// Lets the next process start once the call that started this one returns, on its thread.
struct StartingRelease {
    RasterWorker& worker;
    ~StartingRelease()
    {
        if (worker.starting_.owns_lock())
            worker.starting_.unlock();
    }
};

void RasterWorker::start()
{
    stopProcess();
    if (!starting_.owns_lock())
        starting_ = std::unique_lock(startingProcesses(), kStartStagger);
    // The process may neither shrink the pixels' memory under the application's reads nor
    // seal it.
    const int pixels = ::memfd_create("norv-raster-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (pixels < 0 || ::fcntl(pixels, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        const int error = errno;
        if (pixels >= 0)
            ::close(pixels);
        throw NativeRasterError(NativeRasterError::Kind::unavailable, std::strerror(error));
    }
    // The page where the process says what it is at (the application only reads it).
    closeControl();
    const int control = ::memfd_create("norv-raster-control", MFD_CLOEXEC);
    void* controlMapped = MAP_FAILED;
    if (control >= 0 && ::ftruncate(control, kControlBytes) == 0)
        controlMapped = ::mmap(nullptr, kControlBytes, PROT_READ, MAP_SHARED, control, 0);
    if (controlMapped == MAP_FAILED) {
        const int error = errno;
        if (control >= 0)
            ::close(control);
        ::close(pixels);
        throw NativeRasterError(NativeRasterError::Kind::unavailable, std::strerror(error));
    }
    control_ = control;
    controlMapped_ = controlMapped;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        const int error = errno;
        ::close(pixels);
        throw NativeRasterError(NativeRasterError::Kind::unavailable, std::strerror(error));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pixels, kPixelsDescriptor);
    posix_spawn_file_actions_adddup2(&actions, control_, kControlDescriptor);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of the application (its windows' connections, its files) reaches it.
    posix_spawn_file_actions_addclosefrom_np(&actions, kControlDescriptor + 1);
    const std::string program = program_.string();
    const std::string memory = decimalText(limits_.memoryBytes), cpu = decimalText(limits_.cpuSeconds);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--memory"), const_cast<char*>(memory.c_str()),
                    const_cast<char*>("--cpu"), const_cast<char*>(cpu.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        ::close(pixels);
        throw NativeRasterError(NativeRasterError::Kind::unavailable,
                                std::string(std::strerror(spawned)) + ": " + program);
    }
    pid_ = pid;
    channel_ = pair[0];
    pixels_ = pixels;
    loaded_ = false;
    ++starts_;
}

void RasterWorker::closePixels()
{
    if (mapped_)
        ::munmap(const_cast<void*>(mapped_), pixelBytes_);
    if (pixels_ >= 0)
        ::close(pixels_);
    mapped_ = nullptr;
    pixels_ = -1;
    pixelBytes_ = 0;
    touchedBytes_ = 0;
}

const std::uint32_t* RasterWorker::sharePixels(std::size_t bytes)
{
    if (bytes > pixelBytes_) {
        if (::ftruncate(pixels_, static_cast<off_t>(bytes)) != 0)
            throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the image's pixels");
        void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, pixels_, 0);
        if (mapped == MAP_FAILED)
            throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the image's pixels");
        if (mapped_)
            ::munmap(const_cast<void*>(mapped_), pixelBytes_);
        mapped_ = mapped;
        pixelBytes_ = bytes;
    }
    touchedBytes_ = std::max(touchedBytes_, bytes);
    return static_cast<const std::uint32_t*>(mapped_);
}

void RasterWorker::trimPixels()
{
    // Small drawings keep their pages: each file would otherwise fault them in again.
    if (pixels_ >= 0 && touchedBytes_ > kKeptPixelBytes)
        ::fallocate(pixels_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(pixelBytes_));
    touchedBytes_ = 0;
}

void RasterWorker::stopProcess()
{
    if (channel_ >= 0)
        ::close(channel_);
    channel_ = -1;
    closePixels();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    loaded_ = false;
}

void RasterWorker::failProcess(std::stop_token stop, bool timedOut)
{
    // Why the process went: its exit status tells a crash from the processor-time limit.
    int status = 0;
    bool reaped = false;
    if (pid_ > 0) {
        if (timedOut || stop.stop_requested())
            ::kill(pid_, SIGKILL);
        reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
    }
    if (channel_ >= 0)
        ::close(channel_);
    channel_ = -1;
    closePixels();
    loaded_ = false;
    if (stop.stop_requested())
        throw ExportError::cancelled();
    if (timedOut)
        throw NativeRasterError(NativeRasterError::Kind::exceededTime,
                                "no answer within " + decimalText(static_cast<std::uint64_t>(limits_.answerWithin.count())) + " s");
    if (reaped && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU || signal == SIGKILL)
            throw NativeRasterError(NativeRasterError::Kind::exceededTime,
                                    "more than " + decimalText(limits_.cpuSeconds) + " s of processor time");
        const char* name = sigdescr_np(signal);
        throw NativeRasterError(NativeRasterError::Kind::crashed, name ? name : "signal " + decimalText(static_cast<std::uint64_t>(signal)));
    }
    if (reaped && WIFEXITED(status) && WEXITSTATUS(status) == 3)
        throw NativeRasterError(NativeRasterError::Kind::outOfMemory, "no room for the document");
    throw NativeRasterError(NativeRasterError::Kind::crashed, "it stopped answering");
}

void RasterWorker::receive(void* data, std::size_t size, std::stop_token stop,
                           std::chrono::steady_clock::time_point deadline)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (stop.stop_requested())
            failProcess(stop, false);
        // What is there already is taken without waiting (answers often come several at once).
        const ssize_t n = ::recv(channel_, bytes, size, MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            failProcess(stop, false);
        pollfd ready{channel_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPollMilliseconds);
        if (polled < 0 && errno != EINTR)
            failProcess(stop, false);
        if (polled == 0 && std::chrono::steady_clock::now() > deadline)
            failProcess(stop, true);
    }
}

RasterWorker::Answer RasterWorker::request(std::uint32_t op, std::uint32_t a, std::uint32_t b, std::string_view payload,
                                          std::stop_token stop, std::uint32_t flags)
{
    if (!pending_.empty()) // their answers come first on the channel
        throw std::logic_error("a raster worker was asked to draw while files were pending");
    early_.reset();
    if (stop.stop_requested())
        throw ExportError::cancelled();
    if (pid_ <= 0)
        start();
    const Header header{op, a, b, flags, payload.size()};
    if (!writeAll(channel_, &header, sizeof header) || (!payload.empty() && !writeAll(channel_, payload.data(), payload.size())))
        failProcess(stop, false);
    const auto deadline = std::chrono::steady_clock::now() + limits_.answerWithin;
    Header reply;
    receive(&reply, sizeof reply, stop, deadline);
    if (reply.length > kMaxPayload)
        failProcess(stop, false);
    return Answer{reply.first, reply.a, reply.b, reply.pad, reply.length};
}

namespace {

// The flags of a text whose route the application judged (nullptr: none).
std::uint32_t judgedFlags(const RasterRoute* judged)
{
    if (!judged)
        return 0;
    return kWrittenForLibrsvg | (judged->masksOwnClips() ? 0 : kNothingMasked);
}

} // namespace

void RasterWorker::load(std::string_view svg, std::stop_token stop, int drawWidth, int drawHeight,
                        const RasterRoute* judged)
{
    const StartingRelease started{*this};
    loaded_ = false;
    early_.reset();
    trimPixels();
    bool drawToo = withinExportLimits(drawWidth, drawHeight);
    if (drawToo) {
        if (stop.stop_requested())
            throw ExportError::cancelled();
        if (pid_ <= 0)
            start(); // its shared memory first
        try {
            sharePixels(static_cast<std::size_t>(drawWidth) * static_cast<std::size_t>(drawHeight) * 4);
        } catch (const NativeRasterError&) {
            drawToo = false; // the drawing, asked for alone, tells
        }
    }
    // Written here from its route when the caller judged it: the router does not run again.
    const std::string written = judged ? librsvgText(svg, judged->turnedBlurs) : std::string();
    Answer answer;
    try {
        answer = request(kLoad, drawToo ? static_cast<std::uint32_t>(drawWidth) : 0,
                         drawToo ? static_cast<std::uint32_t>(drawHeight) : 0, written.empty() ? svg : written, stop,
                         judgedFlags(judged));
    } catch (const NativeRasterError& error) {
        if (!drawToo || (error.kind() != NativeRasterError::Kind::crashed &&
                         error.kind() != NativeRasterError::Kind::exceededTime))
            throw;
        load(svg, stop, 0, 0, judged); // reading or drawing: the document alone says which
        return;
    }
    std::string detail(static_cast<std::size_t>(answer.length), '\0');
    receive(detail.data(), detail.size(), stop, std::chrono::steady_clock::now() + limits_.answerWithin);
    if (answer.status != 0)
        throw NativeRasterError(static_cast<NativeRasterError::Kind>(answer.status - 1), detail);
    loaded_ = true;
    loadedBytes_ = svg.size();
    if (drawToo && (answer.drawStatus != 0 || (answer.width == static_cast<std::uint32_t>(drawWidth) &&
                                               answer.height == static_cast<std::uint32_t>(drawHeight))))
        early_ = EarlyDrawing{drawWidth, drawHeight, answer.drawStatus, std::move(detail)};
}

PremultipliedView RasterWorker::drawShared(int width, int height, std::stop_token stop)
{
    if (!ready())
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "no document was loaded");
    if (!withinExportLimits(width, height))
        throw NativeRasterError(NativeRasterError::Kind::drawFailed, "the image size is outside the export limits");
    if (early_ && early_->width == width && early_->height == height) {
        const EarlyDrawing early = std::move(*early_);
        early_.reset();
        if (early.status != 0)
            throw NativeRasterError(static_cast<NativeRasterError::Kind>(early.status - 1), early.detail);
        return PremultipliedView{width, height, static_cast<const std::uint32_t*>(mapped_)};
    }
    const std::uint32_t* pixels = sharePixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const Answer answer = request(kDraw, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}, stop);
    if (answer.status != 0) {
        std::string detail(static_cast<std::size_t>(answer.length), '\0');
        receive(detail.data(), detail.size(), stop, std::chrono::steady_clock::now() + limits_.answerWithin);
        throw NativeRasterError(static_cast<NativeRasterError::Kind>(answer.status - 1), detail);
    }
    if (answer.width != static_cast<std::uint32_t>(width) || answer.height != static_cast<std::uint32_t>(height) ||
        answer.length != 0)
        failProcess(stop, false);
    return PremultipliedView{width, height, pixels};
}

PremultipliedRaster RasterWorker::draw(int width, int height, std::stop_token stop)
{
    const PremultipliedView view = drawShared(width, height, stop);
    PremultipliedRaster raster;
    raster.width = view.width;
    raster.height = view.height;
    raster.argb.assign(view.argb, view.argb + static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    return raster;
}

void RasterWorker::submitFile(std::string svg, std::vector<ImageOrder> images, int folder, const RasterRoute* judged)
{
    loaded_ = false; // the process holds this file's document from now on
    early_.reset();
    loadedBytes_ = svg.size();
    if (judged) {
        if (std::string written = librsvgText(svg, judged->turnedBlurs); !written.empty())
            svg = std::move(written);
    }
    PendingFile file{nextSequence_++, std::move(svg), judgedFlags(judged), std::move(images), folder, std::nullopt, false,
                     std::nullopt};
    if (pid_ <= 0) {
        try {
            start();
        } catch (const NativeRasterError& error) {
            if (pending_.empty())
                throw; // nothing handed over
            file.failed = error; // told with its answer, in turn
        }
    }
    if (pending_.empty())
        answeredAt_ = std::chrono::steady_clock::now();
    if (!file.failed)
        sendFile(file); // a process that died meanwhile is found when its answer is read
    pending_.push_back(std::move(file));
}

void RasterWorker::sendFile(const PendingFile& file)
{
    std::string payload;
    const auto put = [&payload](std::uint32_t value) {
        payload.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(static_cast<std::uint32_t>(file.svg.size()));
    payload += file.svg;
    for (const ImageOrder& image : file.images) {
        put(static_cast<std::uint32_t>(image.width));
        put(static_cast<std::uint32_t>(image.height));
        put(static_cast<std::uint32_t>(image.name.size()));
        payload += image.name;
    }
    Header header{kExportFile, static_cast<std::uint32_t>(file.images.size()), file.sequence,
                  file.flags, payload.size()};
    // Header and payload in one call: the process wakes once for the whole request.
    iovec parts[2]{{&header, sizeof header}, {payload.data(), payload.size()}};
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    message.msg_control = room;
    message.msg_controllen = sizeof room;
    cmsghdr* passed = CMSG_FIRSTHDR(&message);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &file.folder, sizeof(int));
    ssize_t sent;
    do {
        sent = ::sendmsg(channel_, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return;
    const auto done = static_cast<std::size_t>(sent);
    if (done < sizeof header &&
        !writeAll(channel_, reinterpret_cast<const char*>(&header) + done, sizeof header - done))
        return;
    const std::size_t payloadSent = done > sizeof header ? done - sizeof header : 0;
    (void)writeAll(channel_, payload.data() + payloadSent, payload.size() - payloadSent);
}

std::optional<RasterWorker::FileAnswer> RasterWorker::takeKnown()
{
    PendingFile& front = pending_.front();
    FileAnswer answer;
    if (front.settled) {
        answer = std::move(*front.settled);
    } else if (front.stopped) {
        answer.outcome = FileAnswer::Outcome::notStarted;
    } else if (front.failed) {
        answer.outcome = FileAnswer::Outcome::loadFailed;
        answer.error = front.failed;
    } else {
        return std::nullopt;
    }
    pending_.pop_front();
    return answer;
}

void RasterWorker::settleWritten()
{
    if (!controlMapped_)
        return;
    const std::uint32_t written =
        static_cast<const ControlPage*>(controlMapped_)->written.load(std::memory_order_acquire);
    // Sequence numbers grow, and a process writes its files in turn: those up to `written`
    // are done (a new process starts with a clean page).
    for (PendingFile& file : pending_) {
        if (written == 0 || file.sequence > written)
            break;
        if (!file.settled && !file.failed && !file.stopped)
            file.settled = FileAnswer{};
    }
}

RasterWorker::FileAnswer RasterWorker::collectFile(std::stop_token stop)
{
    const StartingRelease started{*this};
    if (pending_.empty())
        throw std::logic_error("no file is pending");
    if (std::optional<FileAnswer> known = takeKnown())
        return *known;
    FileAnswer answer;
    Header reply;
    std::string detail;
    try {
        receive(&reply, sizeof reply, stop, answeredAt_ + limits_.answerWithin);
        if (reply.length > kMaxPayload || reply.b != pending_.front().sequence)
            failProcess(stop, false); // out of step with what was asked: it is not ours to trust
        detail.assign(static_cast<std::size_t>(reply.length), '\0');
        receive(detail.data(), detail.size(), stop, answeredAt_ + limits_.answerWithin);
    } catch (const ExportError&) {
        // Stopped: the process is gone, and with it every file it held but those it wrote.
        settleWritten();
        for (PendingFile& file : pending_)
            if (!file.settled)
                file.stopped = true;
        return *takeKnown();
    } catch (const NativeRasterError& error) {
        return diedAt(error);
    }
    answeredAt_ = std::chrono::steady_clock::now();
    const PendingFile file = std::move(pending_.front());
    pending_.pop_front();
    const std::uint32_t status = reply.first;
    answer.image = reply.a == kWholeFile ? 0 : reply.a;
    if (status == 0) {
        answer.outcome = FileAnswer::Outcome::written;
        answer.image = 0;
    } else if (status >= 1 && status <= static_cast<std::uint32_t>(NativeRasterError::Kind::unavailable) + 1) {
        answer.outcome = reply.a == kWholeFile ? FileAnswer::Outcome::loadFailed : FileAnswer::Outcome::imageFailed;
        answer.error = NativeRasterError(static_cast<NativeRasterError::Kind>(status - 1), detail);
    } else if (status == kWriteFailed && reply.a < file.images.size()) {
        answer.outcome = FileAnswer::Outcome::writeFailed;
        const std::size_t space = detail.find(' ');
        std::from_chars(detail.data(), detail.data() + std::min(space, detail.size()), answer.writeError);
        answer.detail = space == std::string::npos ? std::string() : detail.substr(space + 1);
    } else if (status == kEncodeFailed && reply.a < file.images.size()) {
        answer.outcome = FileAnswer::Outcome::encodeFailed;
        answer.detail = detail;
    } else {
        pending_.push_front(file);
        try {
            failProcess(stop, false);
        } catch (const NativeRasterError& error) {
            return diedAt(error);
        }
    }
    return answer;
}

RasterWorker::FileAnswer RasterWorker::diedAt(const NativeRasterError& error)
{
    settleWritten();
    const auto dead = std::find_if(pending_.begin(), pending_.end(), [](const PendingFile& file) {
        return !file.settled && !file.failed && !file.stopped;
    });
    if (dead != pending_.end()) {
        FileAnswer answer;
        answer.error = error;
        answer.outcome = FileAnswer::Outcome::loadFailed;
        if (controlMapped_) {
            const auto* page = static_cast<const ControlPage*>(controlMapped_);
            const std::uint32_t phase = page->phase.load(std::memory_order_acquire);
            if (page->sequence.load(std::memory_order_relaxed) == dead->sequence &&
                (phase == kDrawing || phase == kWriting)) {
                answer.outcome = FileAnswer::Outcome::imageFailed;
                answer.image = std::min<std::size_t>(page->image.load(std::memory_order_relaxed),
                                                     dead->images.empty() ? 0 : dead->images.size() - 1);
            }
        }
        dead->settled = std::move(answer);
        // The files after it had not begun: a new process takes them.
        answeredAt_ = std::chrono::steady_clock::now();
        if (std::next(dead) != pending_.end()) {
            try {
                start();
                for (auto file = std::next(dead); file != pending_.end(); ++file)
                    sendFile(*file);
            } catch (const NativeRasterError& failed) {
                for (auto file = std::next(dead); file != pending_.end(); ++file)
                    file->failed = failed;
            }
        }
    }
    return *takeKnown(); // the oldest is settled now, or failed or stopped before
}

// ---- the pool ----------------------------------------------------------------------------

RasterWorkerPool::RasterWorkerPool(std::filesystem::path program, RasterWorkerLimits limits, std::size_t keptIdle)
    : program_(std::move(program)), limits_(limits), keptIdle_(keptIdle)
{
}

RasterWorkerPool::Lease& RasterWorkerPool::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        giveBack();
        pool_ = other.pool_;
        worker_ = std::move(other.worker_);
    }
    return *this;
}

RasterWorkerPool::Lease::~Lease()
{
    giveBack();
}

void RasterWorkerPool::Lease::giveBack()
{
    if (pool_ && worker_)
        pool_->giveBack(std::move(worker_));
    worker_.reset();
}

RasterWorkerPool::Lease RasterWorkerPool::acquire()
{
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<RasterWorker> worker = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(worker));
        }
    }
    return Lease(this, std::make_unique<RasterWorker>(program_, limits_));
}

void RasterWorkerPool::giveBack(std::unique_ptr<RasterWorker> worker)
{
    worker->trimPixels();
    std::lock_guard lock(mutex_);
    // Only a worker whose process runs is worth keeping (and not with the memory of a large
    // document, nor with files still in it); the rest end here.
    if (worker->running() && worker->filesPending() == 0 && worker->heldBytes() <= kKeptDocumentBytes &&
        idle_.size() < keptIdle_)
        idle_.push_back(std::move(worker));
}

std::filesystem::path RasterWorkerPool::defaultProgram()
{
    if (const char* chosen = std::getenv("NORV_RASTER_WORKER"); chosen && *chosen)
        return chosen;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / "norv-raster";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
#ifdef NORV_RASTER_WORKER_BUILT
    return NORV_RASTER_WORKER_BUILT;
#else
    return "norv-raster";
#endif
}

std::shared_ptr<RasterWorkerPool> RasterWorkerPool::shared()
{
    static const std::shared_ptr<RasterWorkerPool> pool = std::make_shared<RasterWorkerPool>();
    return pool;
}

} // namespace norv
