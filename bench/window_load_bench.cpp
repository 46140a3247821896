// Big documents in the real window: the application runs on a real X display (Xvfb with
// software OpenGL), opens a generated document the way a user does, and the benchmark
// reports the longest time the GUI thread was blocked from the open until the window has
// everything it shows (status line, palette, tree), and the application's peak memory (its
// own process; the web engine's renderer is a process of its own and not counted). Then it
// changes a palette colour, edits an element's attribute and undoes that, and reports the
// longest block over those edits and how long they took to land.
//
// OpenGL is a software rasteriser there, so the application draws its web view with Qt
// Quick's software renderer, as it does on such a display for a user; with
// QSG_RHI_BACKEND=opengl in the environment the benchmark measures the OpenGL path instead.
//
//   build/bench/window_load_bench                      runs every case, each in a process of
//                                                      its own under xvfb-run
//   build/bench/window_load_bench --window FILE        one run on the current display
//
// A third case opens a huge icon (45,000 paths, about 5 MB) and remaps one of its colours,
// the way a user recolours a large file: it reports the longest block of the GUI thread
// over the remap (a heartbeat the GUI thread answers every 5 ms), the most processor time it
// spent between two beats (the part of a block that was its own work), the longest stretch
// between two beats in which it neither worked nor waited for a processor (it slept on
// something), how long until the X screen shows the new drawing, and how long meanwhile the
// canvas showed neither drawing, and neither drawing nor the "Drawing…" sign. The screen is read from the X server on a
// thread of its own, never through the widgets' own painting. With NORV_BENCH_LOAD=N set,
// N busy threads of the benchmark share the cores with the application for the whole run
// (the case the heartbeat matters in).
//
//   build/bench/window_load_bench --remap FILE         the remap run on the current display
//
// With NORV_TRACE_SLICES=MS set, each turn of the GUI thread's event loop longer than MS
// milliseconds is written to standard error with the events it delivered and how long
// each held the thread (until the next event began), to find what a long block is.
// With NORV_BLOCK_WATCHDOG=MS set, a thread of its own watches the GUI thread's beat and,
// once it is MS milliseconds late (and again at three times that), writes where the GUI
// thread is: the kernel function it sleeps in, its system call, and its own stack, taken
// by a signal it handles itself. A block that sleeps shows what it waits on.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QMetaEnum>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/canvas_busy.h"
#include "ui/main/content_view.h"
#include "ui/main/document_commands.h"
#include "ui/main/main_window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <execinfo.h>
#include <sys/syscall.h>

namespace {

namespace fs = std::filesystem;

// Peak and current resident memory of this process, in MB.
double memoryMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    }
    return 0;
}

// ---- What a long turn of the event loop was made of -----------------------------------------

// The calling thread's time spent ready to run but waiting for a processor, in nanoseconds
// (the kernel's scheduler statistics; 0 where it keeps none). A block that is neither this nor
// the thread's own processor time slept: on a lock, the disk, another thread or the X server.
qint64 threadRunQueueWait()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    stat >> running >> waiting;
    return stat ? qint64(waiting) : 0;
}

class SliceTracer : public QObject {
public:
    explicit SliceTracer(qint64 thresholdMs) : threshold_(thresholdMs * 1000000)
    {
        clock_.start();
        qApp->installEventFilter(this);
        // A beat of its own: whatever ran between two beats further apart than the threshold
        // held the thread.
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(2);
        connect(&beat_, &QTimer::timeout, this, [this] { end(); });
        beat_.start();
        begin();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &beat_ && entries_.size() < 20000)
            entries_.push_back({clock_.nsecsElapsed(), threadCpu(), event->type(), watched->metaObject()->className(),
                                watched->parent() ? watched->parent()->metaObject()->className() : nullptr});
        return false;
    }

private:
    // This thread's processor time: a turn that took long with little of it waited (on a lock,
    // the disk, the X server) or was not given a processor.
    static qint64 threadCpu()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    struct Entry {
        qint64 at;
        qint64 cpu;
        QEvent::Type type;
        const char* receiver;
        const char* owner; // the receiver's parent's class (which of many timers it is)
    };

    void begin()
    {
        start_ = clock_.nsecsElapsed();
        startCpu_ = threadCpu();
        startWait_ = threadRunQueueWait();
        entries_.clear();
    }

    void end()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 nowCpu = threadCpu();
        if (now - start_ >= threshold_) {
            // Also on the monotonic clock, to match a profiler's samples to the slice.
            std::fprintf(stderr,
                         "slice %.0f ms (processor %.0f ms, waiting for one %.0f ms) at %.0f ms (monotonic %.3f s), %zu events\n",
                         (now - start_) / 1e6, (nowCpu - startCpu_) / 1e6, (threadRunQueueWait() - startWait_) / 1e6,
                         start_ / 1e6,
                         (clock_.msecsSinceReference() + start_ / 1e6) / 1e3, entries_.size());
            const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
            qint64 previous = start_;
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const Entry& e = entries_[i];
                const qint64 until = i + 1 < entries_.size() ? entries_[i + 1].at : now;
                const qint64 untilCpu = i + 1 < entries_.size() ? entries_[i + 1].cpu : nowCpu;
                if (i == 0 && e.at - previous >= 5000000)
                    std::fprintf(stderr, "   %7.1f ms (%5.1f) before any event\n", (e.at - previous) / 1e6,
                                 (e.cpu - startCpu_) / 1e6);
                if (until - e.at >= 5000000) {
                    const char* name = types.valueToKey(e.type);
                    std::fprintf(stderr, "   %7.1f ms (%5.1f)  %s (%d) to %s in %s\n", (until - e.at) / 1e6,
                                 (untilCpu - e.cpu) / 1e6, name ? name : "?", int(e.type), e.receiver,
                                 e.owner ? e.owner : "-");
                }
                previous = e.at;
            }
        }
        begin();
    }

    QElapsedTimer clock_;
    QTimer beat_;
    qint64 threshold_;
    qint64 start_ = 0;
    qint64 startCpu_ = 0;
    qint64 startWait_ = 0;
    std::vector<Entry> entries_;
};

// ---- Where the GUI thread is while it is blocked ---------------------------------------------

class BlockWatchdog : public QObject {
public:
    explicit BlockWatchdog(int thresholdMs) : threshold_(thresholdMs)
    {
        gui_ = pid_t(::syscall(SYS_gettid));
        void* warm[4];
        ::backtrace(warm, 4); // loads what backtrace() needs before any signal asks for it
        struct sigaction action {};
        action.sa_handler = &BlockWatchdog::takeStack;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal(), &action, nullptr);
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(5);
        connect(&beat_, &QTimer::timeout, this, [this] { lastBeat_.store(nowMs()); });
        beat_.start();
        lastBeat_.store(nowMs());
        watcher_ = std::jthread([this](std::stop_token stop) { watch(stop); });
    }

private:
    static int signal() { return SIGRTMIN + 5; }
    static double nowMs()
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    static inline void* frames_[64];
    static inline std::atomic<int> frameCount_{-1};
    static void takeStack(int)
    {
        frameCount_.store(::backtrace(frames_, 64));
    }

    static std::string procText(pid_t thread, const char* entry)
    {
        std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/" + entry);
        std::string text;
        std::getline(in, text);
        return text;
    }

    void sample(double late)
    {
        const std::string wchan = procText(gui_, "wchan");
        const std::string call = procText(gui_, "syscall");
        const std::string state = procText(gui_, "stat");
        // The state letter: R runs or waits for a processor, S sleeps.
        const std::size_t close = state.rfind(')');
        const char letter = close != std::string::npos && close + 2 < state.size() ? state[close + 2] : '?';
        std::fprintf(stderr, "watchdog: GUI thread %.0f ms late, state %c, in kernel %s, system call %s\n", late, letter,
                     wchan.c_str(), call.substr(0, call.find(' ')).c_str());
        frameCount_.store(-1);
        ::syscall(SYS_tgkill, ::getpid(), gui_, signal());
        for (int i = 0; i < 400 && frameCount_.load() < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int count = frameCount_.load();
        if (count > 0) {
            std::fflush(stderr);
            ::backtrace_symbols_fd(frames_, count, 2);
        } else {
            std::fprintf(stderr, "watchdog: no stack came\n");
        }
        std::fprintf(stderr, "watchdog: end\n");
    }

    void watch(std::stop_token stop)
    {
        double sampledBeat = -1;
        int samples = 0;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double beat = lastBeat_.load();
            const double late = nowMs() - beat;
            if (beat != sampledBeat)
                samples = 0;
            if ((samples == 0 && late > threshold_) || (samples == 1 && late > 3 * threshold_)) {
                sampledBeat = beat;
                ++samples;
                sample(late);
            }
        }
    }

    int threshold_;
    pid_t gui_ = 0;
    QTimer beat_;
    std::atomic<double> lastBeat_{0};
    std::jthread watcher_; // last: stopped and joined first
};

// ---- One run in the real window --------------------------------------------------------------

int runWindow(const QString& file)
{
    QTemporaryDir scratch;
    std::unique_ptr<norv::UserDefaults> defaults;
    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{};
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch.filePath(QStringLiteral("prefs.json")));
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch.filePath(QStringLiteral("support"));
        return services;
    };
    int status = 1;
    options.started = [&](norv::NorvApp& app) {
        if (const int threshold = qEnvironmentVariableIntValue("NORV_TRACE_SLICES"); threshold > 0)
            (new SliceTracer(threshold))->setParent(&app);
        if (const int threshold = qEnvironmentVariableIntValue("NORV_BLOCK_WATCHDOG"); threshold > 0)
            (new BlockWatchdog(threshold))->setParent(&app);
        // The window settles first; then the open, as a drop or a second launch makes it.
        QTimer::singleShot(3000, &app, [&] {
            auto* clock = new QElapsedTimer;
            clock->start();
            auto* beat = new QTimer(&app);
            beat->setTimerType(Qt::PreciseTimer);
            beat->setInterval(5);
            auto last = std::make_shared<qint64>(0);
            auto longest = std::make_shared<qint64>(0);
            auto readyAt = std::make_shared<qint64>(-1);
            const double baseMB = memoryMB("VmRSS");
            // After the load: a palette change, an attribute edit and its undo, each as a
            // user makes them, while the GUI thread keeps being watched.
            auto editStart = std::make_shared<qint64>(-1);
            auto editLongest = std::make_shared<qint64>(0);
            auto editsDoneAt = std::make_shared<qint64>(-1);
            auto step = std::make_shared<int>(0);
            auto stepAt = std::make_shared<qint64>(0);
            auto loadPeak = std::make_shared<double>(0);
            auto remapDoneAt = std::make_shared<qint64>(-1);
            auto remapPeak = std::make_shared<double>(0);
            QObject::connect(beat, &QTimer::timeout, &app,
                             [&, beat, clock, last, longest, readyAt, baseMB, editStart, editLongest, editsDoneAt, step, stepAt, loadPeak, remapDoneAt, remapPeak] {
                const qint64 now = clock->elapsed();
                const qint64 blocked = now - *last - beat->interval();
                if (blocked > 100)
                    std::fprintf(stderr, "blocked %lld ms at %lld ms\n", static_cast<long long>(blocked),
                                 static_cast<long long>(*last));
                if (*editStart >= 0)
                    *editLongest = std::max(*editLongest, blocked);
                else
                    *longest = std::max(*longest, blocked);
                *last = now;
                norv::AppModel& model = app.model();
                const QString line = model.status();
                // The window has the document once the model holds its text and what is
                // derived from it (the page may take longer: what it is handed is another matter).
                if (*readyAt < 0 && model.loadedSVG() && model.elementCount() > 0)
                    *readyAt = now;
                const bool idle = !model.isDocumentWorkPending() && !model.isBackgroundWorkRunning();
                if (*readyAt >= 0 && *editStart < 0 && now - *readyAt > 6000 && !model.entries().empty()) {
                    *editStart = now;
                    *loadPeak = memoryMB("VmHWM");
                    std::fprintf(stderr, "palette change at %lld ms\n", static_cast<long long>(now));
                    model.setTarget(model.entries().front().id, QStringLiteral("#123456"));
                    *step = 1;
                } else if (*step == 1 && *remapDoneAt < 0 && now - *editStart > 200 && idle) {
                    // The remap and its tree are in: its own peak, before the edits add theirs.
                    *remapDoneAt = now;
                    *remapPeak = memoryMB("VmHWM");
                } else if (*step == 1 && now - *editStart > 2000 && idle) {
                    std::fprintf(stderr, "attribute edit at %lld ms\n", static_cast<long long>(now));
                    model.selectTreeNode(norv::SVGSourceNode("path", {}, 1000, {}, 0, 0));
                    model.setSelectedAttribute(QStringLiteral("fill"), QStringLiteral("#654321"));
                    *step = 2;
                    *stepAt = now;
                } else if (*step == 2 && idle && (model.undoManager().canUndo() || now - *stepAt > 8000)) {
                    std::fprintf(stderr, "undo at %lld ms\n", static_cast<long long>(now));
                    model.undo();
                    *step = 3;
                } else if (*step == 3 && idle) {
                    *editsDoneAt = now;
                    *step = 4;
                }
                const bool finished = (*step == 4 && now - *editsDoneAt > 4000) || now > 240000;
                if (finished) {
                    beat->stop();
                    std::printf("status %s\n", qPrintable(line.left(120)));
                    std::printf("ready-ms %lld\n", static_cast<long long>(*readyAt));
                    std::printf("longest-block-ms %lld\n", static_cast<long long>(*longest));
                    std::printf("edit-longest-block-ms %lld\n", static_cast<long long>(*editLongest));
                    std::printf("edits-ms %lld\n", static_cast<long long>(*editsDoneAt - *editStart));
                    std::printf("base-rss-mb %.0f\n", baseMB);
                    std::printf("load-peak-rss-mb %.0f\n", *loadPeak);
                    std::printf("remap-ms %lld\n", static_cast<long long>(*remapDoneAt - *editStart));
                    std::printf("remap-peak-rss-mb %.0f\n", *remapPeak);
                    std::printf("peak-rss-mb %.0f\n", memoryMB("VmHWM"));
                    std::printf("end-rss-mb %.0f\n", memoryMB("VmRSS"));
                    std::fflush(stdout);
                    status = *step == 4 ? 0 : 3;
                    QApplication::exit(status);
                }
            });
            beat->start();
            *last = clock->elapsed();
            app.commands().openExternal({QUrl::fromLocalFile(file)});
        });
    };
    char name[] = "norv";
    char* argv[] = {name, nullptr};
    const int result = norv::runNorvApp(1, argv, options);
    return result != 0 ? result : status;
}

// ---- The remap of a huge icon, watched on the X screen -----------------------------------------

// The colour the case remaps and the one it maps it to.
constexpr QRgb kRemapFrom = 0xDD2E44;
constexpr QRgb kRemapTo = 0x00AA00;

bool nearColour(unsigned long pixel, QRgb colour)
{
    const int r = int((pixel >> 16) & 0xff), g = int((pixel >> 8) & 0xff), b = int(pixel & 0xff);
    return std::abs(r - qRed(colour)) <= 24 && std::abs(g - qGreen(colour)) <= 24 && std::abs(b - qBlue(colour)) <= 24;
}

// What a region of the X screen shows, read on a thread of its own over its own connection:
// how many of its pixels are in the colour before the remap and in the one after.
class ScreenProbe {
public:
    struct Sample {
        double at; // seconds on the run's clock
        int before;
        int after;
    };

    explicit ScreenProbe(std::chrono::steady_clock::time_point epoch)
        : epoch_(epoch), frames_(qEnvironmentVariable("NORV_BENCH_FRAMES"))
    {
    }
    ~ScreenProbe() { stop(); }

    // Starts sampling `region` (root window coordinates) every 40 ms.
    bool start(const QRect& region)
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return false;
        thread_ = std::thread([this, region] {
            const Window root = DefaultRootWindow(display_);
            while (!stopping_.load()) {
                XImage* image = XGetImage(display_, root, region.x(), region.y(), unsigned(region.width()),
                                          unsigned(region.height()), AllPlanes, ZPixmap);
                Sample sample{seconds(), 0, 0};
                if (image && !frames_.isEmpty() && sample.at - lastFrame_ >= 0.25) {
                    // NORV_BENCH_FRAMES=FOLDER keeps a picture of the region four times a second.
                    lastFrame_ = sample.at;
                    QImage frame(image->width, image->height, QImage::Format_RGB32);
                    for (int y = 0; y < image->height; ++y)
                        for (int x = 0; x < image->width; ++x)
                            frame.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
                    frame.save(frames_ + QStringLiteral("/frame-%1.png").arg(qRound(sample.at * 1000), 7, 10, QLatin1Char('0')));
                }
                if (image) {
                    for (int y = 0; y < image->height; y += 2)
                        for (int x = 0; x < image->width; x += 2) {
                            const unsigned long pixel = XGetPixel(image, x, y);
                            sample.before += nearColour(pixel, kRemapFrom) ? 1 : 0;
                            sample.after += nearColour(pixel, kRemapTo) ? 1 : 0;
                        }
                    XDestroyImage(image);
                }
                {
                    std::lock_guard lock(mutex_);
                    samples_.push_back(sample);
                }
                latest_.store((std::uint64_t(std::uint32_t(sample.before)) << 32) | std::uint32_t(sample.after) | kSampled);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
        return true;
    }

    void stop()
    {
        stopping_.store(true);
        if (thread_.joinable())
            thread_.join();
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
    }

    // The last sample's pixel counts (before, after), without waiting on the probe's thread: the
    // heartbeat reads it, and a lock the probe's thread holds while it is off a processor would
    // block the very thread being measured. Nothing while no sample was taken.
    std::optional<std::pair<int, int>> latest() const
    {
        const std::uint64_t packed = latest_.load();
        if (!(packed & kSampled))
            return std::nullopt;
        return std::pair{int(std::uint32_t(packed >> 32)), int(std::uint32_t(packed) & ~std::uint32_t(kSampled))};
    }

    std::vector<Sample> samples() const
    {
        std::lock_guard lock(mutex_);
        return samples_;
    }

    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
    }

private:
    std::chrono::steady_clock::time_point epoch_;
    QString frames_;
    double lastFrame_ = -1;
    Display* display_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Sample> samples_;
    static constexpr std::uint64_t kSampled = 1u << 31; // the counts stay far below it
    std::atomic<std::uint64_t> latest_{0};
};

// The calling thread's processor time, in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QRect onScreenRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Whether the sign was shown at `at`, from the GUI thread's record of its changes.
bool signAt(const std::vector<std::pair<double, bool>>& sign, double at)
{
    bool shown = false;
    for (const auto& [when, on] : sign) {
        if (when > at)
            break;
        shown = on;
    }
    return shown;
}

// Prints what the screen showed from the remap on: when the new drawing arrived, and for how
// long before that the canvas showed neither drawing (and neither drawing nor the sign).
void report(double remapAt, double longestBlock, double longestWork, double longestSleep,
            const std::vector<ScreenProbe::Sample>& samples,
            const std::vector<std::pair<double, bool>>& sign)
{
    // The old drawing's pixels just before the remap are the measure of "a drawing shows".
    int baseline = 0;
    for (const auto& s : samples)
        if (s.at < remapAt)
            baseline = s.before;
    const int enough = std::max(50, baseline / 4);
    double drawnAt = -1;
    for (std::size_t i = samples.size(); i-- > 0;) {
        if (samples[i].at < remapAt || samples[i].after < enough)
            break;
        drawnAt = samples[i].at;
    }
    double blank = 0, bare = 0, signMissing = 0;
    const double signDue = remapAt + norv::CanvasBusyIndicator::kShowDelayMs / 1000.0 + 0.1;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const auto& s = samples[i];
        if (s.at < remapAt || (drawnAt >= 0 && s.at >= drawnAt))
            continue;
        const double span = samples[i + 1].at - s.at;
        const bool shows = s.before >= enough || s.after >= enough;
        const bool signed_ = signAt(sign, s.at);
        if (!shows)
            blank += span;
        if (!shows && !signed_)
            bare += span;
        if (s.at >= signDue && !signed_)
            signMissing += span;
    }
    std::printf("remap-baseline-pixels %d\n", baseline);
    std::printf("remap-longest-block-ms %.0f\n", longestBlock);
    std::printf("remap-longest-work-ms %.0f\n", longestWork);
    std::printf("remap-longest-sleep-ms %.0f\n", longestSleep);
    std::printf("remap-drawn-s %.3f\n", drawnAt >= 0 ? drawnAt - remapAt : -1.0);
    std::printf("remap-blank-s %.3f\n", blank);
    std::printf("remap-bare-s %.3f\n", bare);
    std::printf("remap-sign-missing-s %.3f\n", signMissing);
    std::fflush(stdout);
    // The whole record, for a closer look.
    for (const auto& s : samples)
        if (s.at >= remapAt - 0.5)
            std::fprintf(stderr, "screen %.3f before %d after %d sign %d\n", s.at - remapAt, s.before, s.after,
                         int(signAt(sign, s.at)));
}

int runRemap(const QString& file)
{
    QTemporaryDir scratch;
    std::unique_ptr<norv::UserDefaults> defaults;
    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{};
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch.filePath(QStringLiteral("prefs.json")));
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch.filePath(QStringLiteral("support"));
        return services;
    };
    const auto epoch = std::chrono::steady_clock::now();
    ScreenProbe probe(epoch);
    int status = 1;
    options.started = [&](norv::NorvApp& app) {
        if (const int threshold = qEnvironmentVariableIntValue("NORV_TRACE_SLICES"); threshold > 0)
            (new SliceTracer(threshold))->setParent(&app);
        if (const int threshold = qEnvironmentVariableIntValue("NORV_BLOCK_WATCHDOG"); threshold > 0)
            (new BlockWatchdog(threshold))->setParent(&app);
        QTimer::singleShot(3000, &app, [&] {
            norv::AppModel& model = app.model();
            norv::ContentView* content = app.mainWindow().content();
            auto* beat = new QTimer(&app);
            beat->setTimerType(Qt::PreciseTimer);
            beat->setInterval(5);
            struct State {
                double last = 0;
                double settledSince = -1;
                double remapAt = -1;
                double quietSince = -1;
                double longest = 0;
                // The GUI thread's processor time at the last beat, and the most it spent
                // between two beats: the part of a block that was work (the rest waited for a
                // processor or on something else).
                double lastCpu = 0;
                double longestWork = 0;
                // Likewise the time it waited for a processor, and the longest stretch between
                // two beats that was neither (it slept: on a lock, another thread, the X server).
                qint64 lastWait = 0;
                double longestSleep = 0;
                // Whether the sign was wanted, from which moment on (GUI-thread samples).
                std::vector<std::pair<double, bool>> sign;
                bool probing = false;
            };
            auto state = std::make_shared<State>();
            auto* busy = content->canvasArea()->busyIndicator();
            QObject::connect(beat, &QTimer::timeout, &app, [&, beat, state, busy, content] {
                const double now = probe.seconds();
                const double blocked = (now - state->last) * 1000 - beat->interval();
                const double cpu = threadCpuSeconds();
                const double worked = (cpu - state->lastCpu) * 1000;
                const qint64 wait = threadRunQueueWait();
                const double waited = (wait - state->lastWait) / 1e6;
                const double slept = std::max(0.0, blocked - worked - waited);
                state->last = now;
                state->lastCpu = cpu;
                state->lastWait = wait;
                if (state->remapAt >= 0) {
                    if (blocked > 100 || worked > 50)
                        std::fprintf(stderr, "blocked %.0f ms (working %.0f ms, waiting for a processor %.0f ms) at %.3f s\n",
                                     blocked, worked, waited, now - state->remapAt);
                    state->longest = std::max(state->longest, blocked);
                    state->longestWork = std::max(state->longestWork, worked);
                    state->longestSleep = std::max(state->longestSleep, slept);
                    const bool shown = busy->isVisible();
                    if (state->sign.empty() || state->sign.back().second != shown)
                        state->sign.emplace_back(now, shown);
                }
                const bool idle = !model.canvasBusy() && !model.isDocumentWorkPending() && !model.isBackgroundWorkRunning();
                if (state->remapAt < 0) {
                    // Loaded, drawn and quiet for two seconds: the old drawing is on the screen.
                    if (!model.loadedSVG() || model.entries().empty() || !idle) {
                        state->settledSince = -1;
                        return;
                    }
                    if (state->settledSince < 0)
                        state->settledSince = now;
                    if (!state->probing) {
                        // The canvas between the side panels, below the toolbar.
                        const QRect canvas = onScreenRect(content->canvasArea());
                        const QRect tree = onScreenRect(content->leadingPanel());
                        const QRect inspector = onScreenRect(content->inspector());
                        const QRect region(tree.right() + 8, canvas.top() + 70, inspector.left() - tree.right() - 16,
                                           canvas.height() - 140);
                        if (!probe.start(region)) {
                            std::fprintf(stderr, "cannot open the X display\n");
                            QApplication::exit(4);
                            return;
                        }
                        state->probing = true;
                    }
                    if (now - state->settledSince < 2)
                        return;
                    const auto latest = probe.latest();
                    if (!latest || latest->first < 500) {
                        if (now - state->settledSince > 120) {
                            std::fprintf(stderr, "the drawing never showed on the screen\n");
                            QApplication::exit(5);
                        }
                        return;
                    }
                    for (const norv::PaletteEntry& entry : model.entries()) {
                        if (entry.source.compare(QStringLiteral("#dd2e44"), Qt::CaseInsensitive) == 0) {
                            state->remapAt = now;
                            std::fprintf(stderr, "remap at %.3f s\n", now);
                            model.setTarget(entry.id, QStringLiteral("#00aa00"));
                            return;
                        }
                    }
                    std::fprintf(stderr, "the icon has no #DD2E44\n");
                    QApplication::exit(6);
                    return;
                }
                // Done once the new drawing is on the screen and everything is quiet for 2 s.
                const auto latest = probe.latest();
                const bool drawn = latest && latest->second >= 500 && latest->first < 50;
                if (!drawn || !idle || busy->isVisible()) {
                    state->quietSince = -1;
                    if (now - state->remapAt < 180)
                        return;
                } else if (state->quietSince < 0) {
                    state->quietSince = now;
                    return;
                } else if (now - state->quietSince < 2) {
                    return;
                }
                beat->stop();
                probe.stop();
                report(state->remapAt, state->longest, state->longestWork, state->longestSleep, probe.samples(), state->sign);
                status = drawn ? 0 : 3;
                QApplication::exit(status);
            });
            QObject::connect(&model, &norv::AppModel::canvasBusyChanged, &app, [&, state] {
                if (state->remapAt >= 0)
                    std::fprintf(stderr, "canvas busy %d at %.3f s\n", int(model.canvasBusy()), probe.seconds() - state->remapAt);
            });
            beat->start();
            state->last = probe.seconds();
            state->lastCpu = threadCpuSeconds();
            state->lastWait = threadRunQueueWait();
            app.commands().openExternal({QUrl::fromLocalFile(file)});
        });
    };
    char name[] = "norv";
    char* argv[] = {name, nullptr};
    const int result = norv::runNorvApp(1, argv, options);
    return result != 0 ? result : status;
}

// ---- Generated documents ---------------------------------------------------------------------

// About 50 MB: 1.5 million small paths in 64 colours.
void writeManyPaths(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4000 4000\">\n";
    char line[96];
    for (int i = 0; i < 1500000; ++i) {
        const int colour = (i * 2654435761u >> 8) % 64;
        const int n = std::snprintf(line, sizeof line, "<path fill=\"#%02x%02x%02x\" d=\"M%d %dh3v3z\"/>",
                                    (colour * 37) & 0xff, (colour * 91) & 0xff, (colour * 53) & 0xff, i % 4000,
                                    (i / 4000) % 4000);
        out.write(line, n);
    }
    out << "</svg>\n";
}

// About 1.4 MB: 200,000 groups, each inside the one before.
void writeDeepGroups(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
    for (int i = 0; i < 200000; ++i)
        out << "<g>";
    out << "<rect fill=\"#336699\" width=\"10\" height=\"10\"/>";
    for (int i = 0; i < 200000; ++i)
        out << "</g>";
    out << "</svg>\n";
}

// About 5 MB: 45,000 paths of a few curves each, laid in rows of cells that cover the view box,
// in 12 colours by band (so each colour fills stripes of the drawing); #DD2E44 is one of them.
void writeHugeIcon(const fs::path& path)
{
    static const char* colours[] = {"#DD2E44", "#FFCC4D", "#3B88C3", "#77B255", "#292F33", "#F4900C",
                                     "#CCD6DD", "#FFFFFF", "#9266CC", "#E1E8ED", "#66757F", "#BE1931"};
    std::ofstream out(path, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 3600 3600\" width=\"512\" height=\"512\">\n";
    char line[256];
    unsigned seed = 7;
    auto wobble = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % 5) - 2;
    };
    for (int i = 0; i < 45000; ++i) {
        const int column = i % 300, row = i / 300; // 150 rows of 300 cells, 12 x 24 units each
        const char* colour = colours[(row / 6) % 12];
        const int x = column * 12, y = row * 24;
        const int n = std::snprintf(line, sizeof line,
                                    "<path fill=\"%s\" d=\"M%d %dc4 %d 8 %d 13 0v12c%d 4 %d 8 0 13v0h-13c%d -4 %d -8 0 -13z\"/>\n",
                                    colour, x, y, wobble(), wobble(), wobble(), wobble(), wobble(), wobble());
        out.write(line, n);
    }
    out << "</svg>\n";
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The document's file in the benchmark's folder, written once.
fs::path caseFile(void (*write)(const fs::path&), const char* name)
{
    const fs::path folder = fs::temp_directory_path() / "norv-window-load-bench";
    fs::create_directories(folder);
    const fs::path file = folder / name;
    if (!fs::exists(file)) {
        // Written aside and renamed: another run may be reading the folder meanwhile.
        const fs::path aside = folder / (std::string(name) + ".part-" + std::to_string(getpid()));
        write(aside);
        fs::rename(aside, file);
    }
    return file;
}

std::string self;

void runCase(benchmark::State& state, void (*write)(const fs::path&), const char* name)
{
    const fs::path file = caseFile(write, name);
    const std::string command = "QTWEBENGINE_DISABLE_SANDBOX=1 LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb "
                                "xvfb-run -a -s '-screen 0 1440x900x24' "
                                + shellQuoted(self) + " --window " + shellQuoted(file.string()) + " 2>" + shellQuoted(file.string() + ".log");
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot start the window");
            return;
        }
        char line[256];
        double ready = -1, block = -1, editBlock = -1, edits = -1, loadPeak = 0, peak = 0, base = 0, end = 0, remap = -1, remapPeak = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            std::sscanf(line, "ready-ms %lf", &ready);
            std::sscanf(line, "longest-block-ms %lf", &block);
            std::sscanf(line, "edit-longest-block-ms %lf", &editBlock);
            std::sscanf(line, "edits-ms %lf", &edits);
            std::sscanf(line, "peak-rss-mb %lf", &peak);
            std::sscanf(line, "load-peak-rss-mb %lf", &loadPeak);
            std::sscanf(line, "base-rss-mb %lf", &base);
            std::sscanf(line, "remap-ms %lf", &remap);
            std::sscanf(line, "remap-peak-rss-mb %lf", &remapPeak);
            std::sscanf(line, "end-rss-mb %lf", &end);
            if (std::strncmp(line, "status ", 7) == 0)
                std::fprintf(stderr, "[%s] %s", name, line);
        }
        const int status = pclose(pipe);
        if (status != 0 || block < 0) {
            state.SkipWithError("the window did not finish the load");
            return;
        }
        state.counters["document_MB"] = double(fs::file_size(file)) / 1e6;
        state.counters["ready_s"] = ready / 1000.0;
        state.counters["longest_gui_block_ms"] = block;
        state.counters["edits_longest_gui_block_ms"] = editBlock;
        state.counters["edits_s"] = edits / 1000.0;
        state.counters["rss_before_MB"] = base;
        state.counters["load_peak_rss_MB"] = loadPeak;
        state.counters["remap_s"] = remap / 1000.0;
        state.counters["remap_peak_rss_MB"] = remapPeak;
        state.counters["peak_rss_MB"] = peak;
        state.counters["rss_after_MB"] = end;
    }
}


// NORV_BENCH_LOAD busy threads, for as long as the object lives.
class BusyThreads {
public:
    BusyThreads()
    {
        const int count = qEnvironmentVariableIntValue("NORV_BENCH_LOAD");
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([](std::stop_token stop) {
                volatile unsigned spin = 0;
                while (!stop.stop_requested())
                    for (int k = 0; k < 100000; ++k)
                        spin = spin + 1;
            });
    }
    int count() const { return int(threads_.size()); }

private:
    std::vector<std::jthread> threads_;
};

double loadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

void runRemapCase(benchmark::State& state, void (*write)(const fs::path&), const char* name)
{
    const fs::path file = caseFile(write, name);
    const std::string command = "QTWEBENGINE_DISABLE_SANDBOX=1 LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb "
                                "xvfb-run -a -s '-screen 0 1440x900x24' "
                                + shellQuoted(self) + " --remap " + shellQuoted(file.string()) + " 2>" + shellQuoted(file.string() + ".remap.log");
    for (auto _ : state) {
        BusyThreads load;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot start the window");
            return;
        }
        char line[256];
        double block = -1, work = -1, sleep = -1, drawn = -1, blank = -1, bare = -1, missing = -1;
        while (std::fgets(line, sizeof line, pipe)) {
            std::sscanf(line, "remap-longest-block-ms %lf", &block);
            std::sscanf(line, "remap-longest-work-ms %lf", &work);
            std::sscanf(line, "remap-longest-sleep-ms %lf", &sleep);
            std::sscanf(line, "remap-drawn-s %lf", &drawn);
            std::sscanf(line, "remap-blank-s %lf", &blank);
            std::sscanf(line, "remap-bare-s %lf", &bare);
            std::sscanf(line, "remap-sign-missing-s %lf", &missing);
        }
        const double loadAfter = loadAverage();
        const int status = pclose(pipe);
        if (status != 0 || block < 0) {
            state.SkipWithError("the window did not finish the remap (see the .remap.log beside the document)");
            return;
        }
        state.counters["document_MB"] = double(fs::file_size(file)) / 1e6;
        state.counters["busy_threads"] = load.count();
        state.counters["load_average"] = loadAfter;
        state.counters["remap_longest_gui_block_ms"] = block;
        state.counters["remap_longest_gui_work_ms"] = work;
        state.counters["remap_longest_gui_sleep_ms"] = sleep;
        state.counters["remap_drawn_s"] = drawn;
        state.counters["remap_no_drawing_s"] = blank;
        state.counters["remap_no_drawing_no_sign_s"] = bare;
        state.counters["remap_sign_missing_s"] = missing;
    }
}

} // namespace

BENCHMARK_CAPTURE(runCase, many_paths_50MB, writeManyPaths, "many-paths.svg")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runCase, deep_groups_200k, writeDeepGroups, "deep-groups.svg")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(runRemapCase, huge_icon_remap_45k_paths, writeHugeIcon, "huge-icon.svg")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
        return runWindow(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--remap") == 0)
        return runRemap(QString::fromLocal8Bit(argv[2]));
    self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
