// Start-up to the icon on screen: launches the real `norv` (private XDG folders, so private
// preferences and no other instance to hand over to; dark appearance) on one icon on an X
// display and times it from the launch of the process to the first frame the X server
// shows with the document's own pixels at their final zoom.
//
// The judge is the framebuffer, read by this process on its own X connection every few
// milliseconds. A first launch of the capture tool (norv_screenshot --startup, the same
// window) records the settled canvas and where its open part is; a frame counts as "the
// icon on screen" when at least 98 % of the drawing's pixels in that record match (the same
// colour there or at a neighbouring pixel: the first frame is drawn by librsvg, whose edges
// are shaded a little differently from the page's) and no more than 2 % extra pixels (a
// drawing shown larger first) are drawn where the record has the checkerboard.
// Frames read before that which already show the window's canvas with something in it, but
// not the settled picture (a drawing at another size, or a side panel sliding past), are
// counted as `unsettled_frames`. At the icon, the process's own processor time so far is read
// (`cpu_ms_at_icon`: its threads, not the raster worker that drew the first frame), and
// the application's step times give `to_main_ms` (process start to the application's main:
// the dynamic loader's mapping and relocating), `first_frame_ms` and the processor time
// its threads had spent when the window painted it, `cpu_ms_at_first_paint`.
//
// `norv --version` is timed on its own: launch to exit, with its processor time.
//
//   build/bench/app_startup_bench         runs under xvfb-run unless DISPLAY is set, and under
//                                          dbus-run-session unless a session bus is
//   NORV_STARTUP_APP=OTHER/norv            measures another build of the executable
//   NORV_STARTUP_TRACE=1                   passes the application's step times through
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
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

// The executable under measurement: this build's, or another (before and after a change).
std::string measuredExecutable()
{
    const char* other = std::getenv("NORV_STARTUP_APP");
    if (other && *other)
        return other;
#ifdef NORV_STARTUP_EXECUTABLE
    return NORV_STARTUP_EXECUTABLE;
#else
    return {};
#endif
}

// A fresh set of XDG folders (configuration with the dark appearance, data, cache, runtime):
// a launch in them has no preferences, recents or recovery of its own and no running
// instance to hand its file to.
class PrivateFolders {
public:
    PrivateFolders()
    {
        char pattern[] = "/tmp/norv-startup-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root_ = pattern;
        for (const char* sub : {"config/Norv", "data", "cache", "runtime"})
            fs::create_directories(root_ / sub);
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(root_ / "config" / "Norv" / "Norv.json") << "{\"norv.appearance\": {\"string\": \"dark\"}}\n";
    }
    ~PrivateFolders()
    {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }
    // The environment of a launch in them: this process's, the XDG folders replaced.
    std::vector<std::string> environment() const
    {
        std::vector<std::string> out;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("XDG_", 0) != 0 && variable.rfind("NORV_STARTUP_TRACE=", 0) != 0)
                out.push_back(variable);
        }
        out.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
        out.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
        out.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
        out.push_back("XDG_RUNTIME_DIR=" + (root_ / "runtime").string());
        // The application's step times come on its error stream.
        out.push_back("NORV_STARTUP_TRACE=1");
        return out;
    }

private:
    fs::path root_;
};

// A launched program: its process and the lines it writes (out: the capture tool's reports;
// err: the application's step times).
class Launched {
public:
    Launched(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    {
        int out[2], err[2];
        if (argv.empty() || pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<char*> args, env;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        started = Clock::now();
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_.fd = out[0];
        err_.fd = err[0];
        for (const Stream* stream : {&out_, &err_})
            fcntl(stream->fd, F_SETFL, fcntl(stream->fd, F_GETFL) | O_NONBLOCK);
    }
    ~Launched()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        for (const Stream* stream : {&out_, &err_})
            if (stream->fd >= 0)
                close(stream->fd);
    }
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The lines written so far (non-blocking); those on the error stream are echoed when
    // NORV_STARTUP_TRACE is set here.
    std::vector<std::string> lines() { return out_.lines(); }
    std::vector<std::string> errorLines()
    {
        std::vector<std::string> read = err_.lines();
        if (std::getenv("NORV_STARTUP_TRACE") != nullptr)
            for (const std::string& line : read)
                std::fprintf(stderr, "%s\n", line.c_str());
        return read;
    }

    // The process's own processor time so far, in milliseconds (its threads, not its
    // children).
    double cpuMilliseconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        double ticks = 0;
        // Fields 14 and 15 (utime, stime), counted from field 3 after the command name.
        for (int index = 3; index <= 15 && fields >> field; ++index)
            if (index >= 14)
                ticks += std::stod(field);
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

    Clock::time_point started;

private:
    struct Stream {
        int fd = -1;
        std::string pending;
        std::vector<std::string> lines()
        {
            char chunk[512];
            ssize_t n;
            while ((n = read(fd, chunk, sizeof chunk)) > 0)
                pending.append(chunk, std::size_t(n));
            std::vector<std::string> out;
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                out.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            return out;
        }
    };
    pid_t pid_ = -1;
    Stream out_, err_;
};

// The settled canvas: its pixels and which of them are the drawing's (not the checkerboard).
struct Reference {
    Rect open;
    std::vector<unsigned long> pixels;
    std::vector<bool> drawing;
    int drawingCount = 0;
};

// The shared-memory image the screen is read into, kept between reads of one display.
struct SharedScreenImage {
    Display* display = nullptr;
    int w = 0, h = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    ~SharedScreenImage() { release(); }
    void release()
    {
        if (!image)
            return;
        XShmDetach(display, &segment);
        XDestroyImage(image);
        shmdt(segment.shmaddr);
        image = nullptr;
    }
    bool ready(Display* d, int width, int height)
    {
        if (image && d == display && width == w && height == h)
            return true;
        release();
        if (!XShmQueryExtension(d))
            return false;
        display = d;
        w = width;
        h = height;
        const int screen = DefaultScreen(d);
        image = XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap, nullptr,
                                &segment, unsigned(w), unsigned(h));
        if (!image)
            return false;
        segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(h), IPC_CREAT | 0600);
        segment.shmaddr = image->data =
            segment.shmid < 0 ? nullptr : static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        if (segment.shmid < 0 || segment.shmaddr == reinterpret_cast<char*>(-1)) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        const bool attached = XShmAttach(d, &segment);
        XSync(d, False);
        shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides let go
        if (!attached) {
            XDestroyImage(image);
            shmdt(segment.shmaddr);
            image = nullptr;
        }
        return image != nullptr;
    }
};
SharedScreenImage sharedImage; // released before its display is closed

// One read of the screen's pixels in `r`. Through a shared-memory image where the server
// has MIT-SHM: a plain XGetImage of a large canvas copies megabytes through the socket into
// fresh memory each time and took 50-200 ms here, so the icon's arrival was seen that late.
std::vector<unsigned long> grab(Display* display, const Rect& r)
{

    std::vector<unsigned long> out;
    XImage* image = nullptr;
    bool own = false;
    if (sharedImage.ready(display, r.w, r.h) &&
        XShmGetImage(display, DefaultRootWindow(display), sharedImage.image, r.x, r.y, AllPlanes)) {
        image = sharedImage.image;
    } else {
        image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes,
                          ZPixmap);
        own = true;
    }
    if (!image)
        return out;
    out.reserve(std::size_t(r.w) * std::size_t(r.h));
    // Straight from the rows where the pixels are 32-bit words in this machine's order (a
    // 24-bit screen); XGetPixel per pixel otherwise.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < r.h; ++y) {
        const char* row = image->data + std::ptrdiff_t(y) * image->bytes_per_line;
        for (int x = 0; x < r.w; ++x) {
            if (direct) {
                std::uint32_t word;
                std::memcpy(&word, row + std::ptrdiff_t(x) * 4, 4);
                out.push_back(word & 0xffffff);
            } else {
                out.push_back(XGetPixel(image, x, y) & 0xffffff);
            }
        }
    }
    if (own)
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
#ifdef NORV_STARTUP_TOOL
    const std::string tool = NORV_STARTUP_TOOL;
#else
    const std::string tool;
#endif
    if (tool.empty())
        return std::nullopt;
    const PrivateFolders folders;
    Launched app({tool, "--startup", icon.string()}, folders.environment());
    if (!app.running())
        return std::nullopt;
    std::optional<Rect> open;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        (void)app.errorLines();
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
    double iconMilliseconds = 0; // launch → the drawing at its final zoom on the X screen
    double cpuMilliseconds = 0;  // the process's own processor time by then
    std::map<std::string, double> steps; // the application's step times (ms from its start)
    std::map<std::string, double> stepCpu; // its processor time at each step (ms, all its threads)
    int unsettledFrames = 0;
    int frames = 0;
};

Launch timedLaunch(Display* display, const fs::path& icon, const Reference& ref)
{
    Launch result;
    const PrivateFolders folders;
    Launched app({measuredExecutable(), icon.string()}, folders.environment());
    if (!app.running())
        return result;
    const auto readSteps = [&] {
        for (const std::string& line : app.errorLines()) {
            double ms = 0, cpu = 0;
            char step[128] = {};
            if (std::sscanf(line.c_str(), "norv-trace %lf %lf %127[^\n]", &ms, &cpu, step) == 3 &&
                !result.steps.count(step)) {
                result.steps[step] = ms;
                result.stepCpu[step] = cpu;
            }
        }
    };
    const auto deadline = app.started + std::chrono::seconds(60);
    const std::size_t n = ref.pixels.size();
    while (Clock::now() < deadline) {
        const auto at = Clock::now();
        const double cpu = app.cpuMilliseconds();
        const std::vector<unsigned long> frame = grab(display, ref.open);
        readSteps();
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
            result.cpuMilliseconds = cpu;
            result.ok = true;
            // The steps up to the icon were written by now; give the pipe a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            readSteps();
            if (std::getenv("NORV_STARTUP_TRACE") != nullptr)
                std::fprintf(stderr, "bench: the icon on screen at %.1f ms from launch, %.0f ms of processor time\n",
                             result.iconMilliseconds, result.cpuMilliseconds);
            return result;
        }
        // Something shows in the open canvas, but not as it settles (once the window is there:
        // most of the canvas's backdrop shows; before, the screen shows whatever was beneath).
        const std::size_t backdropExpected = n - std::size_t(ref.drawingCount);
        const bool windowThere = backdropExpected > 0 && std::size_t(extra) < backdropExpected / 2;
        if (windowThere && drawn + extra > ref.drawingCount / 10)
            ++result.unsettledFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return result;
}

// The load average over the last minute.
double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void runStartup(benchmark::State& state, const fs::path& icon)
{
    if (measuredExecutable().empty()) {
        state.SkipWithError("the application is not built");
        return;
    }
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
        sharedImage.release();
        XCloseDisplay(display);
        state.SkipWithError("the application did not settle on the icon");
        return;
    }
    const double loadBefore = loadAverage();
    double cpu = 0;
    std::map<std::string, double> steps, stepCpu;
    std::map<std::string, int> stepCounts;
    int unsettled = 0, frames = 0;
    for (auto _ : state) {
        const Launch run = timedLaunch(display, icon, *ref);
        if (!run.ok) {
            state.SkipWithError("the icon never showed at its final zoom");
            break;
        }
        state.SetIterationTime(run.iconMilliseconds / 1000.0);
        cpu += run.cpuMilliseconds;
        for (const auto& [step, ms] : run.steps) {
            steps[step] += ms;
            stepCpu[step] += run.stepCpu.at(step);
            ++stepCounts[step];
        }
        unsettled += run.unsettledFrames;
        frames += run.frames;
    }
    sharedImage.release();
    XCloseDisplay(display);
    const auto average = [&](const char* step) { return stepCounts[step] ? steps[step] / stepCounts[step] : -1.0; };
    state.counters["cpu_ms_at_icon"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["to_main_ms"] = average("main");
    state.counters["first_frame_ms"] = average("first frame painted");
    state.counters["cpu_ms_at_first_paint"] = stepCounts["first frame painted"]
                                                   ? stepCpu["first frame painted"] / stepCounts["first frame painted"]
                                                   : -1.0;
    state.counters["unsettled_frames"] = benchmark::Counter(double(unsettled), benchmark::Counter::kAvgIterations);
    state.counters["frames_read"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["drawing_px"] = double(ref->drawingCount);
    state.counters["bytes"] = double(fs::file_size(icon));
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
}

// `norv --version`: launch to exit, and the processor time it took.
void BM_VersionAndExit(benchmark::State& state)
{
    const std::string executable = measuredExecutable();
    if (executable.empty()) {
        state.SkipWithError("the application is not built");
        return;
    }
    const double loadBefore = loadAverage();
    double cpu = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(executable.c_str()), const_cast<char*>("--version"), nullptr};
        const auto started = Clock::now();
        pid_t pid = -1;
        const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        if (!spawned || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("norv --version did not exit with status 0");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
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

BENCHMARK(BM_VersionAndExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupToIconOnScreen_SmallIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_StartupToIconOnScreen_LargestSharedIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv)
{
    // The measurement needs what a desktop session gives every application: an X server and
    // a D-Bus session bus. Without either, run again under a private one. (Without a bus the
    // first accessibility query of each launch would have libdbus spawn a bus of its own and
    // wait for it, which no desktop start does.)
    const auto unset = [](const char* name) { return std::getenv(name) == nullptr || std::getenv(name)[0] == '\0'; };
    if (unset("DISPLAY") || unset("DBUS_SESSION_BUS_ADDRESS")) {
        std::string command;
        if (unset("DISPLAY"))
            command += "xvfb-run -a -s '-screen 0 1440x900x24' ";
        if (unset("DBUS_SESSION_BUS_ADDRESS"))
            command += "dbus-run-session -- ";
        command += "'" + fs::canonical("/proc/self/exe").string() + "'";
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
