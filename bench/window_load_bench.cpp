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
// With NORV_TRACE_SLICES=MS set, each turn of the GUI thread's event loop longer than MS
// milliseconds is written to standard error with the events it delivered and how long
// each held the thread (until the next event began), to find what a long block is.
#include <QApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
#include "ui/main/document_commands.h"
#include "ui/main/main_window.h"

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
            entries_.push_back({clock_.nsecsElapsed(), threadCpu(), event->type(), watched->metaObject()->className()});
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
    };

    void begin()
    {
        start_ = clock_.nsecsElapsed();
        startCpu_ = threadCpu();
        entries_.clear();
    }

    void end()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 nowCpu = threadCpu();
        if (now - start_ >= threshold_) {
            // Also on the monotonic clock, to match a profiler's samples to the slice.
            std::fprintf(stderr, "slice %.0f ms (processor %.0f ms) at %.0f ms (monotonic %.3f s), %zu events\n",
                         (now - start_) / 1e6, (nowCpu - startCpu_) / 1e6, start_ / 1e6,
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
                    std::fprintf(stderr, "   %7.1f ms (%5.1f)  %s (%d) to %s\n", (until - e.at) / 1e6,
                                 (untilCpu - e.cpu) / 1e6, name ? name : "?", int(e.type), e.receiver);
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
    std::vector<Entry> entries_;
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
            QObject::connect(beat, &QTimer::timeout, &app,
                             [&, beat, clock, last, longest, readyAt, baseMB, editStart, editLongest, editsDoneAt, step, stepAt, loadPeak] {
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

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string self;

void runCase(benchmark::State& state, void (*write)(const fs::path&), const char* name)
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
        double ready = -1, block = -1, editBlock = -1, edits = -1, loadPeak = 0, peak = 0, base = 0, end = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            std::sscanf(line, "ready-ms %lf", &ready);
            std::sscanf(line, "longest-block-ms %lf", &block);
            std::sscanf(line, "edit-longest-block-ms %lf", &editBlock);
            std::sscanf(line, "edits-ms %lf", &edits);
            std::sscanf(line, "peak-rss-mb %lf", &peak);
            std::sscanf(line, "load-peak-rss-mb %lf", &loadPeak);
            std::sscanf(line, "base-rss-mb %lf", &base);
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
        state.counters["peak_rss_MB"] = peak;
        state.counters["rss_after_MB"] = end;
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

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
        return runWindow(QString::fromLocal8Bit(argv[2]));
    self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
