// Start-up to the icon on screen: launches the real application (private preferences, dark
// appearance) on one icon on an X display and times it from the launch of the process to
// the first frame the X server shows with the document's own pixels at their final zoom.
//
// The judge is the framebuffer, read by this process on its own X connection every few
// milliseconds: the application only says where its open canvas is once it has settled. A
// first launch records the settled canvas; a frame counts as "the icon on screen" when at
// least 98 % of the drawing's pixels in that record match (the same colour there or at a
// neighbouring pixel: the first frame is drawn by librsvg, whose edges are shaded a little
// differently from the page's) and no more than 2 % extra pixels (a drawing shown larger
// first) are drawn where the record has the checkerboard.
// Frames read before that which already show something in the open canvas, but not the
// settled picture (a drawing at another size, or a side panel sliding past), are counted as
// `unsettled_frames`.
//
//   build/bench/app_startup_bench         runs under xvfb-run unless DISPLAY is set
//   NORV_STARTUP_APP=OTHER/norv_screenshot measures another build of the launched tool
//   NORV_STARTUP_TRACE=1                   passes the application's step times through
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The application under measurement: its process and the lines it writes.
class Launched {
public:
    explicit Launched(const fs::path& icon)
    {
#ifdef NORV_STARTUP_TOOL
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // A traced start (NORV_STARTUP_TRACE) writes its steps beside this benchmark's.
        if (std::getenv("NORV_STARTUP_TRACE") == nullptr)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Another build of the tool may be measured in its place (before and after a change).
        const char* other = std::getenv("NORV_STARTUP_APP");
        const std::string tool = other && *other ? other : NORV_STARTUP_TOOL;
        const std::string file = icon.string();
        char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("--startup"), const_cast<char*>(file.c_str()),
                        nullptr};
        started = Clock::now();
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fd_ = fds[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
#else
        (void)icon;
#endif
    }
    ~Launched()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    bool running() const { return pid_ > 0; }

    // The lines written so far (non-blocking).
    std::vector<std::string> lines()
    {
        char chunk[512];
        ssize_t n;
        while ((n = read(fd_, chunk, sizeof chunk)) > 0)
            pending_.append(chunk, std::size_t(n));
        std::vector<std::string> out;
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            out.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return out;
    }

    Clock::time_point started;

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string pending_;
};

// The settled canvas: its pixels and which of them are the drawing's (not the checkerboard).
struct Reference {
    Rect open;
    std::vector<unsigned long> pixels;
    std::vector<bool> drawing;
    int drawingCount = 0;
};

std::vector<unsigned long> grab(Display* display, const Rect& r)
{
    std::vector<unsigned long> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes,
                              ZPixmap);
    if (!image)
        return out;
    out.reserve(std::size_t(r.w) * std::size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            out.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return out;
}

bool near(unsigned long a, unsigned long b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

// The dark checkerboard's two squares, and the window colour an empty canvas shows.
bool isBackdrop(unsigned long pixel)
{
    return near(pixel, 0x1e1e23, 8) || near(pixel, 0x29292f, 8) || near(pixel, 0x1f1f22, 8) ||
           near(pixel, 0x1f1f1f, 8) || near(pixel, 0x2e2e2e, 8);
}

std::optional<Reference> settledReference(Display* display, const fs::path& icon)
{
    Launched app(icon);
    if (!app.running())
        return std::nullopt;
    std::optional<Rect> open;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        for (const std::string& line : app.lines()) {
            Rect r;
            if (std::sscanf(line.c_str(), "open-rect %d %d %d %d", &r.x, &r.y, &r.w, &r.h) == 4)
                open = r;
            if (line == "settled" && open && open->w > 0 && open->h > 0) {
                Reference ref;
                ref.open = *open;
                ref.pixels = grab(display, *open);
                for (unsigned long pixel : ref.pixels) {
                    ref.drawing.push_back(!isBackdrop(pixel));
                    ref.drawingCount += isBackdrop(pixel) ? 0 : 1;
                }
                if (ref.drawingCount < 50)
                    return std::nullopt;
                return ref;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

struct Launch {
    bool ok = false;
    double iconMilliseconds = 0;   // launch → the drawing at its final zoom on the X screen
    double loadedMilliseconds = 0; // from the tool's main() to the model's "Loaded …"
    int unsettledFrames = 0;
    int frames = 0;
};

Launch timedLaunch(Display* display, const fs::path& icon, const Reference& ref)
{
    Launch result;
    Launched app(icon);
    if (!app.running())
        return result;
    const auto deadline = app.started + std::chrono::seconds(60);
    const std::size_t n = ref.pixels.size();
    while (Clock::now() < deadline) {
        const auto at = Clock::now();
        const std::vector<unsigned long> frame = grab(display, ref.open);
        for (const std::string& line : app.lines()) {
            long long value = 0;
            if (std::sscanf(line.c_str(), "loaded-ms %lld", &value) == 1)
                result.loadedMilliseconds = double(value);
        }
        if (frame.size() != n)
            continue;
        ++result.frames;
        int matched = 0, extra = 0, drawn = 0;
        const int width = ref.open.w;
        const auto matches = [&](std::size_t i) {
            if (near(frame[i], ref.pixels[i], 12))
                return true;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && std::size_t(ny) * width + nx < n &&
                        near(frame[i], ref.pixels[std::size_t(ny) * width + nx], 48))
                        return true;
                }
            return false;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (ref.drawing[i]) {
                matched += matches(i) ? 1 : 0;
                drawn += isBackdrop(frame[i]) ? 0 : 1;
            } else if (!isBackdrop(frame[i])) {
                ++extra;
            }
        }
        const bool complete = matched >= ref.drawingCount * 98 / 100 && extra <= ref.drawingCount * 2 / 100 + 20;
        if (complete) {
            result.iconMilliseconds = std::chrono::duration<double, std::milli>(at - app.started).count();
            result.ok = true;
            if (std::getenv("NORV_STARTUP_TRACE") != nullptr)
                std::fprintf(stderr, "bench: the icon on screen at %.1f ms from launch\n", result.iconMilliseconds);
            return result;
        }
        // Something shows in the open canvas, but not as it settles.
        if (drawn + extra > ref.drawingCount / 10)
            ++result.unsettledFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return result;
}

void runStartup(benchmark::State& state, const fs::path& icon)
{
#ifndef NORV_STARTUP_TOOL
    state.SkipWithError("the application is not built");
    return;
#endif
    if (icon.empty() || !fs::exists(icon)) {
        state.SkipWithError("the shared icons are missing");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    const std::optional<Reference> ref = settledReference(display, icon);
    if (!ref) {
        XCloseDisplay(display);
        state.SkipWithError("the application did not settle on the icon");
        return;
    }
    double loaded = 0;
    int unsettled = 0, frames = 0;
    for (auto _ : state) {
        const Launch run = timedLaunch(display, icon, *ref);
        if (!run.ok) {
            state.SkipWithError("the icon never showed at its final zoom");
            break;
        }
        state.SetIterationTime(run.iconMilliseconds / 1000.0);
        loaded += run.loadedMilliseconds;
        unsettled += run.unsettledFrames;
        frames += run.frames;
    }
    XCloseDisplay(display);
    state.counters["loaded_ms_in_process"] = benchmark::Counter(loaded, benchmark::Counter::kAvgIterations);
    state.counters["unsettled_frames"] = benchmark::Counter(double(unsettled), benchmark::Counter::kAvgIterations);
    state.counters["frames_read"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["drawing_px"] = double(ref->drawingCount);
    state.counters["bytes"] = double(fs::file_size(icon));
}

fs::path sharedIcon(const std::string& relative)
{
    return norv::test::sharedDir() / "data" / "icons" / relative;
}

// The largest of the shared icons.
fs::path largestIcon()
{
    fs::path best;
    std::uintmax_t size = 0;
    for (const auto& path : norv::test::sharedIcons()) {
        const auto bytes = fs::file_size(path);
        if (bytes > size) {
            size = bytes;
            best = path;
        }
    }
    return best;
}

void BM_StartupToIconOnScreen_SmallIcon(benchmark::State& state)
{
    runStartup(state, sharedIcon("twemoji/1f3a8.svg"));
}

void BM_StartupToIconOnScreen_LargestSharedIcon(benchmark::State& state)
{
    runStartup(state, largestIcon());
}

} // namespace

BENCHMARK(BM_StartupToIconOnScreen_SmallIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_StartupToIconOnScreen_LargestSharedIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv)
{
    // The measurement needs an X server; without one, run again under a private one.
    if (std::getenv("DISPLAY") == nullptr || std::getenv("DISPLAY")[0] == '\0') {
        std::string command = "xvfb-run -a -s '-screen 0 1440x900x24' '" + fs::canonical("/proc/self/exe").string() + "'";
        for (int i = 1; i < argc; ++i)
            command += std::string(" '") + argv[i] + "'";
        return std::system(command.c_str()) == 0 ? 0 : 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
