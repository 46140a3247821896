// Batch PNG export at 256 px wide through the application's own batch path (the icons
// opened as a batch, "Export preset" over every file, real writers), raced against what the
// same machine does with no application around the drawing: a plain parallel librsvg
// reference (norv_librsvg_reference: N processes, each parsing, drawing, deflating and
// writing files it takes from a shared counter), the same with the application's PNG
// encoder, and resvg-js. They take turns in one benchmark, the order rotating each round,
// so that a machine whose load changes during the run weighs on all alike. Two sets: the
// shared icons and a set generated from a fixed seed (bench/generated_icons.h), larger and
// more varied. NORV_BENCH_STRESS=N runs N busy processes meanwhile (a stress load; 4 × the
// cores is the goal's). Prints files per second and CPU milliseconds per file (every
// process: the app, its raster workers and the web engine's for Norv; all N processes for
// the reference; node for resvg-js), the ratios per round, and the machine's load.
//
// Also: the shared icons with and without the one the router sends to the web engine (what
// a routed document costs from the second run on), the 7-size plan (16–512 px) on both Norv
// paths, and the time of each step for one page working alone (swap the document in, raster
// in the page, transfer, copy, PNG encode, write), and the same files drawn in tiles of 16 on
// one page (page pass; cut, encode and write), with CPU per file for both. The same batch
// through Quick Export, on one renderer and on the pool, gives its files per second.
//
// resvg-js comes from bench/resvg (pinned by its package-lock) and is installed with npm
// into build/bench-resvg on first use; without it only the others are printed.
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/canvas_module/web_canvas.h"
#include "app/run_renderer.h"
#include "canvas/offscreen_renderer.h"
#include "canvas/svg_canvas.h"
#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "export/image_writer.h"
#include "export/route/raster_route.h"
#include "export/run_file_writer.h"
#include "generated_icons.h"
#include "model/app_model.h"
#include "model/user_defaults.h"
#include "test_data.h"
#include "linked_canvas_module.h"
#include "web_engine_env.h"

namespace fs = std::filesystem;
using namespace norv;

namespace {

constexpr int kWidth = 256;

const fs::path& workDir()
{
    static const fs::path dir = [] {
        const char* base = std::getenv("NORV_BENCH_DIR");
        const fs::path d = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
                           ("norv-export-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The sets of icons a run goes over: the shared icons; the same and one document the router
// sends to the web engine; a generated set.
enum class Corpus { shared, sharedRouted, generated };
constexpr int kGeneratedIcons = 2000;
// A letter mark: its text is drawn by the web engine (librsvg lays glyphs out otherwise).
constexpr const char* kRoutedDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><rect width=\"24\" height=\"24\" rx=\"4\" "
    "fill=\"#2f6fdf\"/><text x=\"12\" y=\"17\" font-size=\"14\" text-anchor=\"middle\" fill=\"#fff\">N</text></svg>";
constexpr std::uint64_t kGeneratedSeed = 20240601;

const char* corpusName(Corpus corpus)
{
    switch (corpus) {
    case Corpus::shared: return "shared icons";
    case Corpus::sharedRouted: return "shared icons and one routed document";
    case Corpus::generated: return "generated icons";
    }
    return "";
}

// The folder of a set, written on first use.
const fs::path& corpusDir(Corpus corpus)
{
    static std::map<Corpus, fs::path> made;
    if (const auto it = made.find(corpus); it != made.end())
        return it->second;
    const fs::path dir = workDir() / (corpus == Corpus::shared ? "in" : corpus == Corpus::sharedRouted ? "in-routed" : "gen");
    fs::create_directories(dir);
    if (corpus == Corpus::generated) {
        for (const auto& [name, svg] : bench::IconGenerator(kGeneratedSeed).icons(kGeneratedIcons))
            std::ofstream(dir / name, std::ios::binary) << svg;
    } else {
        for (const auto& icon : test::sharedIcons())
            fs::copy_file(icon, dir / (icon.parent_path().filename().string() + "-" + icon.filename().string()),
                          fs::copy_options::overwrite_existing);
        if (corpus == Corpus::sharedRouted)
            std::ofstream(dir / "routed-lettermark.svg") << kRoutedDocument;
    }
    return made[corpus] = dir;
}

// How many of a set's documents (as written) the router sends to the web engine.
int routedCount(Corpus corpus)
{
    int routed = 0;
    for (const auto& e : fs::directory_iterator(corpusDir(corpus)))
        routed += chooseRasterEngine(test::readFile(e.path())).engine == RasterEngine::native ? 0 : 1;
    return routed;
}

int corpusSize(Corpus corpus = Corpus::shared)
{
    return static_cast<int>(std::distance(fs::directory_iterator(corpusDir(corpus)), fs::directory_iterator()));
}

// Runs the GUI event loop until done() holds, sleeping between events as the application's
// own loop does (the timed processEvents overload never sleeps: it would keep a core busy
// that the pages need). The tick wakes the loop should done() change without an event.
void spinUntil(const std::function<bool()>& done)
{
    QTimer tick;
    tick.start(20);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The icons opened as a batch in a model with the application's export environment.
struct BatchApp {
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<SVGCanvas> page;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<ExportEnvironment> environment;

    class Prompts final : public ExportPrompts {
    public:
        QUrl folder;
        std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder; }
        bool confirmReplace(const QString&, const QString&) override { return true; }
    };
    std::shared_ptr<Prompts> prompts = std::make_shared<Prompts>();

    // Every document on the web engine's off-screen pages, as exports ran before librsvg.
    std::shared_ptr<ExportEnvironment> webEnvironment;

    explicit BatchApp(Corpus corpus)
    {
        const std::string tag = std::to_string(static_cast<int>(corpus));
        defaults = UserDefaults::openFile(QString::fromStdString((workDir() / ("Norv" + tag + ".json")).string()));
        AppModelEnvironment env;
        env.makeCanvas = liveCanvasFactory(&page);
        env.defaults = defaults.get();
        env.supportFolder = QString::fromStdString((workDir() / ("support" + tag)).string());
        model = std::make_unique<AppModel>(std::move(env));
        model->ingestBatchFolder(QUrl::fromLocalFile(QString::fromStdString(corpusDir(corpus).string())));
        spinUntil([&] {
            return model->batchMode() && static_cast<int>(model->batchSession().size()) == corpusSize(corpus);
        });
        environment = makeStandardExportEnvironment();
        environment->prompts = prompts;
        webEnvironment = makeStandardExportEnvironment();
        webEnvironment->prompts = prompts;
        webEnvironment->makeRenderer = [] { return makeOffscreenRunRenderer(); };
        webEnvironment->batchPages = batchPageCount();
        model->setExportEnvironment(environment);
    }

    // The environment runs go through: the application's own (routed) or the web engine's.
    void use(bool web) { model->setExportEnvironment(web ? webEnvironment : environment); }
};

// Made at first use, released before the application object goes.
std::map<Corpus, std::unique_ptr<BatchApp>> gApps;

BatchApp& app(Corpus corpus = Corpus::shared)
{
    std::unique_ptr<BatchApp>& a = gApps[corpus];
    if (!a)
        a = std::make_unique<BatchApp>(corpus);
    return *a;
}

ExportPreset png256()
{
    ExportPreset preset = ExportPreset::builtinWeb();
    preset.formats = {RasterFormat::png};
    preset.scales = {ExportScale::x1()};
    preset.baseSize = BaseSize::fixed(kWidth);
    preset.manifest = ManifestKind::none;
    return preset;
}

// CPU seconds used so far by this process and every process below it (the web engine's
// page, GPU and utility processes), read from /proc; reaped children included.
double treeCpuSeconds()
{
    struct Proc {
        int parent = 0;
        double seconds = 0;
    };
    std::map<int, Proc> procs;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat;
        try { // a process that ends meanwhile fails the read (the stream buffer throws)
            std::ifstream in(entry.path() / "stat");
            stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;
        }
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long long ppid = 0, skip = 0, utime = 0, stime = 0, cutime = 0, cstime = 0;
        fields >> state >> ppid;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> utime >> stime >> cutime >> cstime;
        procs[std::stoi(name)] = {static_cast<int>(ppid), static_cast<double>(utime + stime + cutime + cstime) / tick};
    }
    const int self = static_cast<int>(::getpid());
    double total = 0;
    for (const auto& [pid, proc] : procs) {
        int at = pid;
        for (int depth = 0; depth < 16 && at > 1 && at != self; ++depth) {
            const auto it = procs.find(at);
            at = it == procs.end() ? 0 : it->second.parent;
        }
        if (at == self)
            total += proc.seconds;
    }
    return total;
}

double childCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A 7-size plan: PNGs of 16, 32, 48, 64, 128, 256 and 512 px.
ExportPreset sevenSizes()
{
    ExportPreset preset = png256();
    preset.baseSize = BaseSize::fixed(16);
    preset.scales.clear();
    for (int factor : {1, 2, 3, 4, 8, 16, 32})
        preset.scales.push_back({static_cast<double>(factor), std::to_string(factor) + "x", std::nullopt});
    preset.nameTemplate.pattern = "{basename}@{scaleLabel}.{ext}";
    return preset;
}

// Seconds one whole batch takes through AppModel::runBatchPresetExport, on the web engine's
// pages or the application's own routed renderers, and the CPU seconds all processes spent
// on it; negative when the batch did not finish.
double norvBatchSeconds(bool web, const std::string& tag, double* cpu = nullptr, const ExportPreset& preset = png256(),
                        Corpus corpus = Corpus::shared)
{
    BatchApp& a = app(corpus);
    a.use(web);
    const fs::path out = workDir() / ("norv-out-" + tag);
    fs::create_directories(out);
    a.prompts->folder = QUrl::fromLocalFile(QString::fromStdString(out.string()));
    const double cpu0 = treeCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    a.model->runBatchPresetExport(preset);
    spinUntil([&] { return !a.model->isExportRunning(); });
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = treeCpuSeconds() - cpu0;
    const bool done = a.model->toast() && a.model->toast()->startsWith(QStringLiteral("Batch preset done"));
    a.use(false);
    return done ? seconds : -1;
}

// Runs the whole batch once per iteration with `pages` off-screen pages (0: the
// application's pool): prepare(out) points the run at a fresh folder, start() starts it, and
// the run must end with a toast beginning with doneToast. Returns files per second, 0 when
// it was skipped.
double timeBatchRuns(benchmark::State& state, const std::string& name,
                     const std::function<bool(const fs::path& out)>& prepare, const std::function<void()>& start,
                     const QString& doneToast, Corpus corpus = Corpus::shared)
{
    if (corpusSize(corpus) == 0) {
        state.SkipWithError("no icons");
        return 0;
    }
    BatchApp& a = app(corpus);
    const int pages = state.range(0) > 0 ? static_cast<int>(state.range(0)) : batchRendererCount();
    a.environment->batchPages = pages;
    static int run = 0; // each run, repetitions too, into a fresh folder
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = workDir() / (name + "-out-" + std::to_string(pages) + "-" + std::to_string(run++));
        fs::create_directories(out);
        if (!prepare(out)) {
            state.SkipWithError("the run could not be prepared");
            return 0;
        }
        state.ResumeTiming();
        const double cpu0 = treeCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        start();
        spinUntil([&] { return !a.model->isExportRunning(); });
        seconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        cpu += treeCpuSeconds() - cpu0;
        if (!a.model->toast() || !a.model->toast()->startsWith(doneToast)) {
            state.SkipWithError("the batch did not finish");
            return 0;
        }
    }
    const double files = static_cast<double>(corpusSize(corpus)) * static_cast<double>(state.iterations());
    state.counters["files/s"] = files / seconds;
    state.counters["CPU ms/file"] = cpu * 1000 / files;
    state.counters["renderers"] = pages;
    a.environment->batchPages = batchRendererCount();
    return files / seconds;
}

// Rounds of each side: NORV_BENCH_ROUNDS, else `fallback`.
int benchRounds(int fallback = 6)
{
    const char* text = std::getenv("NORV_BENCH_ROUNDS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// The whole batch through AppModel::runBatchPresetExport with a given number of
// renderers, alone (how the pool scales; the default pool is measured against resvg-js
// below), after one run that is not counted (it starts the workers).
void BM_NorvBatchPNG256(benchmark::State& state)
{
    const Corpus corpus = state.range(1) == 0 ? Corpus::shared : Corpus::generated;
    BatchApp& a = app(corpus);
    const ExportPreset preset = png256();
    a.environment->batchPages = static_cast<int>(state.range(0));
    if (norvBatchSeconds(false, "warm-" + std::to_string(state.range(0)) + "-" + std::to_string(state.range(1)), nullptr,
                         preset, corpus) < 0) {
        state.SkipWithError("the batch did not finish");
        return;
    }
    timeBatchRuns(
        state, "norv",
        [&](const fs::path& out) {
            a.prompts->folder = QUrl::fromLocalFile(QString::fromStdString(out.string()));
            return true;
        },
        [&] { a.model->runBatchPresetExport(preset); }, QStringLiteral("Batch preset done"), corpus);
}
BENCHMARK(BM_NorvBatchPNG256)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(benchRounds(2));

double gQuickOnePage = 0;
double gQuickPool = 0;

// The whole batch through Quick Export, one saved preset (PNG at 256 px), each run into a
// fresh Quick Export folder.
void BM_NorvQuickExportPNG256(benchmark::State& state)
{
    BatchApp& a = app();
    ExportPreset preset = png256();
    preset.id = Uuid::random();
    preset.name = "PNG 256";
    preset.isBuiltin = false;
    if (const std::optional<QString> failure = a.model->savePreset(preset)) {
        state.SkipWithError(failure->toStdString().c_str());
        return;
    }
    const QUuid id = QUuid::fromString(QString::fromStdString(preset.id.string()));
    const double rate = timeBatchRuns(
        state, "quick",
        [&](const fs::path& out) {
            return a.model->setQuickExportConfig(QUrl::fromLocalFile(QString::fromStdString(out.string())), {id});
        },
        [&] { a.model->runQuickExport(); }, QStringLiteral("Quick Export \u00b7 %1/%1 files").arg(corpusSize()));
    (state.range(0) == 1 ? gQuickOnePage : gQuickPool) = rate;
}
BENCHMARK(BM_NorvQuickExportPNG256)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One document (a shared flag, 640 × 480) through Quick Export by every built-in preset:
// all its sizes and formats on the one page of a single-document run.
void BM_NorvQuickExportDocument(benchmark::State& state)
{
    const fs::path icon = test::sharedDir() / "data" / "icons" / "flag-icons" / "dk.svg";
    if (!fs::exists(icon)) {
        state.SkipWithError("shared icons not found");
        return;
    }
    auto defaults = UserDefaults::openFile(QString::fromStdString((workDir() / "Document.json").string()));
    std::shared_ptr<SVGCanvas> page;
    AppModelEnvironment env;
    env.makeCanvas = liveCanvasFactory(&page);
    env.defaults = defaults.get();
    env.supportFolder = QString::fromStdString((workDir() / "document-support").string());
    AppModel model(std::move(env));
    model.setExportEnvironment(makeStandardExportEnvironment());
    model.load(QUrl::fromLocalFile(QString::fromStdString(icon.string())));
    spinUntil([&] { return model.loadedSVG().has_value(); });
    QList<QUuid> ids;
    for (const ExportPreset& preset : ExportPreset::builtins())
        ids << QUuid::fromString(QString::fromStdString(preset.id.string()));
    int run = 0;
    std::int64_t files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = workDir() / ("document-out-" + std::to_string(run++));
        fs::create_directories(out);
        if (!model.setQuickExportConfig(QUrl::fromLocalFile(QString::fromStdString(out.string())), ids)) {
            state.SkipWithError("the Quick Export folder was refused");
            return;
        }
        state.ResumeTiming();
        model.runQuickExport();
        spinUntil([&] { return !model.isExportRunning(); });
        if (!model.toast() || !model.toast()->startsWith(QStringLiteral("Quick Export \u00b7 "))) {
            state.SkipWithError("the Quick Export did not finish");
            return;
        }
        files += model.toast()->section(u' ', 3, 3).toLongLong();
    }
    state.counters["files"] = static_cast<double>(files) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NorvQuickExportDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double loadAverage()
{
    double one = 0;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

// A number with one decimal, whatever the process locale.
std::string fixed1(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string fixed2(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

fs::path resvgDir()
{
    const fs::path dir = NORV_RESVG_DIR;
    const fs::path module = dir / "node_modules" / "@resvg" / "resvg-js";
    if (fs::exists(module))
        return dir;
    fs::create_directories(dir);
    for (const char* name : {"package.json", "package-lock.json", ".npmrc", "render.cjs"})
        fs::copy_file(fs::path(NORV_RESVG_SRC) / name, dir / name, fs::copy_options::overwrite_existing);
    const std::string cmd = "cd '" + dir.string() + "' && npm ci --no-audit --no-fund >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(module))
        return {};
    return dir;
}

// Seconds resvg-js takes over the same files (read, render, encode and write each, in one
// node process), and its CPU seconds; negative when it failed.
double resvgSeconds(const fs::path& dir, const std::string& tag, double* cpu = nullptr, Corpus corpus = Corpus::shared)
{
    const fs::path out = workDir() / ("resvg-out-" + tag);
    const double cpu0 = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const std::string cmd = "node '" + (dir / "render.cjs").string() + "' '" + corpusDir(corpus).string() + "' '" +
                            out.string() + "' " + std::to_string(kWidth) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return -1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = childCpuSeconds() - cpu0;
    return seconds;
}

// How many processes the plain reference runs: as many as Norv's renderers.
int referenceProcesses() { return batchRendererCount(); }

// Seconds the plain parallel librsvg reference takes over the same files (its processes
// started, every file read, drawn, deflated by cairo's writer or by ours, and written), and
// the CPU seconds of all its processes; negative when it failed.
double referenceSeconds(bool ourEncoder, const std::string& tag, double* cpu, Corpus corpus)
{
    const fs::path out = workDir() / ("reference-out-" + tag);
    const double cpu0 = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const std::string cmd = std::string("'") + (ourEncoder ? NORV_LIBRSVG_REFERENCE_ENCODER : NORV_LIBRSVG_REFERENCE) +
                            "' '" + corpusDir(corpus).string() + "' '" + out.string() + "' --width " +
                            std::to_string(kWidth) + " --processes " + std::to_string(referenceProcesses()) +
                            " >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return -1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = childCpuSeconds() - cpu0;
    return seconds;
}

// Busy processes competing for the cores while it lives (NORV_BENCH_STRESS=N): each spins
// at the normal priority, outside this process's tree, so no CPU figure counts them. They
// end with it, or with this process however it ends (they watch a pipe it holds open).
class StressLoad {
public:
    explicit StressLoad(int processes)
    {
        if (processes <= 0)
            return;
        int pids[2], alive[2];
        if (::pipe(pids) != 0)
            return;
        if (::pipe2(alive, O_CLOEXEC) != 0) {
            ::close(pids[0]);
            ::close(pids[1]);
            return;
        }
        const pid_t middle = ::fork();
        if (middle == 0) {
            ::close(pids[0]);
            ::close(alive[1]);
            ::fcntl(alive[0], F_SETFL, O_NONBLOCK);
            for (int i = 0; i < processes; ++i) {
                const pid_t spinner = ::fork();
                if (spinner == 0)
                    spin(alive[0]);
                (void)!::write(pids[1], &spinner, sizeof spinner);
            }
            std::_Exit(0);
        }
        ::close(pids[1]);
        ::close(alive[0]);
        alive_ = alive[1];
        if (middle > 0)
            ::waitpid(middle, nullptr, 0);
        pid_t pid = 0;
        while (::read(pids[0], &pid, sizeof pid) == sizeof pid)
            if (pid > 0)
                pids_.push_back(pid);
        ::close(pids[0]);
    }
    ~StressLoad()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        if (alive_ >= 0)
            ::close(alive_);
    }
    StressLoad(const StressLoad&) = delete;
    StressLoad& operator=(const StressLoad&) = delete;
    int count() const { return static_cast<int>(pids_.size()); }

private:
    [[noreturn]] static void spin(int alive)
    {
        // Nothing of the benchmark's (its workers' channels, its pages') stays open here.
        ::dup2(alive, 3);
        alive = 3;
        ::close_range(4, ~0u, 0);
        for (;;) {
            for (std::uint32_t n = 0; n < (1u << 22); ++n)
                asm volatile("" ::: "memory"); // kept: the loop is the work
            char byte = 0;
            if (::read(alive, &byte, 1) == 0) // the benchmark is gone
                std::_Exit(0);
        }
    }
    std::vector<pid_t> pids_;
    int alive_ = -1;
};

int stressProcesses()
{
    const char* text = std::getenv("NORV_BENCH_STRESS");
    return text ? std::max(0, std::atoi(text)) : 0;
}

// One side of the comparison: its seconds and CPU seconds over all rounds, and its wall
// time per round.
struct Side {
    double seconds = 0, cpu = 0;
    std::vector<double> rounds;
    double rate(double files) const { return files / seconds; }
    double cpuMs(double files) const { return cpu * 1000 / files; }
    void add(double s, double c)
    {
        seconds += s;
        cpu += c;
        rounds.push_back(s);
    }
};

// The sides of the race, in the order of the first round.
enum Racer { kNorv, kReference, kReferenceOurEncoder, kResvg, kRacers };
const char* const kRacerNames[kRacers] = {"Norv", "librsvg reference (cairo's PNG writer)",
                                          "librsvg reference (Norv's PNG encoder)", "resvg-js (one process)"};

struct Versus {
    int renderers = 0, processes = 0, stress = 0;
    double files = 0;
    int rounds = 0;
    Side sides[kRacers];
    Side first;                // Norv's warm-up round: the first batch after start-up when run first
    std::vector<double> loads; // the load average before each round
};
std::map<Corpus, Versus> gVersus;

// One round of one racer over a set; negative seconds when it failed.
double race(Racer racer, Corpus corpus, const fs::path& resvg, const std::string& tag, double* cpu)
{
    switch (racer) {
    case kNorv: return norvBatchSeconds(false, tag, cpu, png256(), corpus);
    case kReference: return referenceSeconds(false, tag, cpu, corpus);
    case kReferenceOurEncoder: return referenceSeconds(true, tag, cpu, corpus);
    default:
        if (resvg.empty()) {
            *cpu = 0;
            return 0;
        }
        return resvgSeconds(resvg, tag, cpu, corpus);
    }
}

// Norv's batch against the plain parallel librsvg reference (with cairo's writer and with
// our encoder) and resvg-js, in turns over one set: each iteration one round of each, the
// order rotating. Argument: 0 the shared icons, 1 the generated set.
void BM_NorvVersusReference(benchmark::State& state)
{
    const Corpus corpus = state.range(0) == 0 ? Corpus::shared : Corpus::generated;
    if (corpusSize(corpus) == 0) {
        state.SkipWithError("no icons");
        return;
    }
    // NORV_BENCH_SKIP_RESVG=1 leaves resvg-js out (one process: under a stress load a round
    // of it takes minutes).
    const char* skip = std::getenv("NORV_BENCH_SKIP_RESVG");
    fs::path resvg = skip && std::string(skip) == "1" ? fs::path() : resvgDir();
    if (!resvg.empty())
        fs::copy_file(fs::path(NORV_RESVG_SRC) / "render.cjs", resvg / "render.cjs", fs::copy_options::overwrite_existing);
    app(corpus); // the batch opened before anything is timed
    const StressLoad stress(stressProcesses());
    Versus v;
    v.renderers = batchRendererCount();
    v.processes = referenceProcesses();
    v.stress = stress.count();
    const std::string set = std::to_string(state.range(0));
    // A round of each first, not counted: the session's first batch starts the worker
    // processes and the pages (reported on its own), as an application does once.
    for (int racer = 0; racer < kRacers; ++racer) {
        double cpu = 0;
        const double seconds =
            race(static_cast<Racer>(racer), corpus, resvg, "warm-" + set + "-" + std::to_string(racer), &cpu);
        if (seconds < 0) {
            state.SkipWithError((std::string(kRacerNames[racer]) + " failed").c_str());
            return;
        }
        if (racer == kNorv)
            v.first.add(seconds, cpu);
    }
    int run = 0;
    for (auto _ : state) {
        v.loads.push_back(loadAverage());
        for (int k = 0; k < kRacers; ++k) {
            const auto racer = static_cast<Racer>((run + k) % kRacers);
            double cpu = 0;
            const double seconds =
                race(racer, corpus, resvg, set + "-" + std::to_string(run) + "-" + std::to_string(racer), &cpu);
            if (seconds < 0) {
                state.SkipWithError((std::string(kRacerNames[racer]) + " failed").c_str());
                return;
            }
            v.sides[racer].add(seconds, cpu);
        }
        ++run;
    }
    v.rounds = run;
    v.files = static_cast<double>(corpusSize(corpus)) * static_cast<double>(state.iterations());
    gVersus[corpus] = v;
    state.counters["norv files/s"] = v.sides[kNorv].rate(v.files);
    state.counters["reference files/s"] = v.sides[kReference].rate(v.files);
    state.counters["norv CPU ms/file"] = v.sides[kNorv].cpuMs(v.files);
    state.counters["reference CPU ms/file"] = v.sides[kReference].cpuMs(v.files);
}
BENCHMARK(BM_NorvVersusReference)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(benchRounds());

// The shared icons with one document the router sends to the web engine and without it, in
// turns, after a round of each: what a routed document costs a batch from its second run on.
struct RoutedCost {
    Side with, without;
    int withFiles = 0, withoutFiles = 0;
};
RoutedCost gRouted;

void BM_RoutedDocumentCost(benchmark::State& state)
{
    if (chooseRasterEngine(kRoutedDocument).engine != RasterEngine::webEngine) {
        state.SkipWithError("the routed document is drawn by librsvg now: pick another");
        return;
    }
    RoutedCost cost;
    cost.withFiles = corpusSize(Corpus::sharedRouted);
    cost.withoutFiles = corpusSize(Corpus::shared);
    for (const Corpus corpus : {Corpus::sharedRouted, Corpus::shared})
        if (norvBatchSeconds(false, "routed-warm-" + std::to_string(static_cast<int>(corpus)), nullptr, png256(),
                             corpus) < 0) {
            state.SkipWithError("the batch did not finish");
            return;
        }
    int run = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool with = (run + k) % 2 == 0;
            double cpu = 0;
            const double seconds = norvBatchSeconds(false, "routed-" + std::to_string(run) + (with ? "-with" : "-without"),
                                                    &cpu, png256(), with ? Corpus::sharedRouted : Corpus::shared);
            if (seconds < 0) {
                state.SkipWithError("the batch did not finish");
                return;
            }
            (with ? cost.with : cost.without).add(seconds, cpu);
        }
        ++run;
    }
    gRouted = cost;
}
BENCHMARK(BM_RoutedDocumentCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The 7-size plan (16–512 px) over the batch, on Norv's own renderers and on the web
// engine's pages in turns.
struct SevenSizes {
    Side native, web;
    double files = 0;
};
SevenSizes gSeven;

void BM_SevenSizePlan(benchmark::State& state)
{
    if (corpusSize() == 0) {
        state.SkipWithError("no shared icons");
        return;
    }
    SevenSizes seven;
    int run = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool web = (run + k) % 2 == 1;
            double cpu = 0;
            const double seconds = norvBatchSeconds(web, "seven-" + std::to_string(run) + (web ? "-web" : "-native"),
                                                    &cpu, sevenSizes());
            if (seconds < 0) {
                state.SkipWithError("the batch did not finish");
                return;
            }
            Side& side = web ? seven.web : seven.native;
            side.seconds += seconds;
            side.cpu += cpu;
            side.rounds.push_back(seconds);
        }
        ++run;
    }
    seven.files = 7.0 * corpusSize() * static_cast<double>(state.iterations());
    gSeven = seven;
    state.counters["norv files/s"] = seven.native.rate(seven.files);
    state.counters["web engine files/s"] = seven.web.rate(seven.files);
}
BENCHMARK(BM_SevenSizePlan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Where the time of one file goes when one page works alone, in milliseconds per file.
struct Steps {
    double swap = 0, page = 0, transfer = 0, decode = 0, encode = 0, write = 0;
};
Steps gSteps;

// The texts of the corpus's icons.
std::vector<std::string> corpusTexts()
{
    std::vector<std::string> texts;
    for (const auto& e : fs::directory_iterator(corpusDir(Corpus::shared)))
        texts.push_back(test::readFile(e.path()));
    return texts;
}

void BM_StepsOnePage(benchmark::State& state)
{
    const std::vector<std::string> texts = corpusTexts();
    if (texts.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    const fs::path out = workDir() / "steps-out";
    fs::create_directories(out);
    const auto wait = [](auto future) {
        spinUntil([&] { return future.isFinished(); });
        return future;
    };
    std::shared_ptr<OffscreenSVGRenderer> renderer =
        wait(OffscreenSVGRenderer::create(QString::fromStdString(texts.front()))).result();
    Steps sum;
    std::int64_t count = 0;
    const double cpu0 = treeCpuSeconds();
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QElapsedTimer t;
            t.start();
            wait(renderer->loadSVG(QString::fromStdString(texts[i]))).waitForFinished();
            sum.swap += static_cast<double>(t.nsecsElapsed()) / 1e6;
            const ExportSize size = BaseSize::fixed(kWidth).resolve({kWidth, kWidth});
            const QImage image = wait(renderer->rasterImage(static_cast<int>(size.width), static_cast<int>(size.height)))
                                     .result();
            const SVGCanvas::RasterTiming timing = renderer->canvas().lastRasterTiming();
            sum.page += timing.pageMilliseconds;
            sum.transfer += timing.transferMilliseconds;
            sum.decode += timing.decodeMilliseconds;
            t.restart();
            const std::vector<std::uint8_t> png = PNGWriter::encode(OffscreenSVGRenderer::toBitmap(image));
            sum.encode += static_cast<double>(t.nsecsElapsed()) / 1e6;
            t.restart();
            writeRunFile(out / ("f" + std::to_string(i) + ".png"),
                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
            sum.write += static_cast<double>(t.nsecsElapsed()) / 1e6;
            ++count;
        }
    }
    const double cpu = treeCpuSeconds() - cpu0;
    renderer->close();
    const double n = static_cast<double>(count);
    state.counters["CPU ms/file"] = cpu * 1000 / n;
    gSteps = {sum.swap / n, sum.page / n, sum.transfer / n, sum.decode / n, sum.encode / n, sum.write / n};
    state.counters["files/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepsOnePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same files drawn as tiles of kTileFiles on one page alone (the batch path's page
// pass): ms per file for the tile's page work and for cutting, encoding and writing.
struct TileSteps {
    double page = 0, write = 0, failed = 0;
};
TileSteps gTileSteps;
constexpr int kTileFiles = 16;

void BM_TilesOnePage(benchmark::State& state)
{
    const std::vector<std::string> texts = corpusTexts();
    if (texts.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    const fs::path out = workDir() / "tiles-out";
    fs::create_directories(out);
    std::shared_ptr<OffscreenSVGRenderer> renderer;
    {
        auto made = OffscreenSVGRenderer::create(QString::fromStdString(texts.front()));
        spinUntil([&] { return made.isFinished(); });
        renderer = made.result();
    }
    renderer->setFileSync(FileSync::atRunEnd);
    const ExportPreset preset = png256();
    std::vector<ExportPlan> plans;
    for (std::size_t i = 0; i < texts.size(); ++i)
        plans.push_back(ExportPlanner::plan("f" + std::to_string(i), {kWidth, kWidth}, preset, out));
    TileSteps sum;
    std::int64_t count = 0;
    const double cpu0 = treeCpuSeconds();
    for (auto _ : state) {
        bool finished = false;
        std::jthread worker([&] {
            for (std::size_t first = 0; first < texts.size(); first += kTileFiles) {
                std::vector<TileDocument> documents;
                for (std::size_t i = first; i < std::min(texts.size(), first + kTileFiles); ++i)
                    documents.push_back({&texts[i], &plans[i]});
                QElapsedTimer t;
                t.start();
                auto tiled = renderer->renderTile(documents, {});
                sum.page += static_cast<double>(t.nsecsElapsed()) / 1e6;
                t.restart();
                for (std::size_t d = 0; d < documents.size(); ++d) {
                    if (!tiled[d] || !tiled[d]->renderer) {
                        ++sum.failed;
                        continue;
                    }
                    try {
                        BatchExporter::run(*documents[d].plan, *tiled[d]->renderer, {}, {});
                    } catch (...) {
                        ++sum.failed;
                    }
                }
                sum.write += static_cast<double>(t.nsecsElapsed()) / 1e6;
                count += static_cast<std::int64_t>(documents.size());
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { finished = true; });
        });
        spinUntil([&] { return finished; });
    }
    const double cpu = treeCpuSeconds() - cpu0;
    renderer->close();
    const double n = static_cast<double>(count);
    state.counters["CPU ms/file"] = cpu * 1000 / n;
    gTileSteps = {sum.page / n, sum.write / n, sum.failed};
    state.counters["files/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TilesOnePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    test::prepareHeadlessWebEngine();
    test::useLinkedCanvasModule();
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    const double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    const double loadAfter = loadAverage();
    benchmark::Shutdown();
    std::string report = "\nBatch PNG export, " + std::to_string(kWidth) + " px wide, " +
                         std::to_string(std::thread::hardware_concurrency()) + " cores (load average " +
                         fixed1(loadBefore) + " before, " + fixed1(loadAfter) + " after):\n";
    const auto spread = [](std::vector<double> r) {
        std::sort(r.begin(), r.end());
        return fixed2(r.front()) + " to " + fixed2(r.back()) + ", median " + fixed2(r[r.size() / 2]);
    };
    for (const auto& [corpus, v] : gVersus) {
        const int files = corpusSize(corpus);
        std::string loads;
        for (double load : v.loads)
            loads += (loads.empty() ? "" : ", ") + fixed1(load);
        report += " " + std::to_string(files) + " " + corpusName(corpus) + " (" + std::to_string(routedCount(corpus)) +
                  " of them routed to the web engine), " + std::to_string(v.rounds) +
                  " rounds of each, load average before each round: " + loads +
                  (v.stress > 0 ? " (with " + std::to_string(v.stress) + " busy processes)" : std::string()) + "\n";
        for (int racer = 0; racer < kRacers; ++racer) {
            const Side& side = v.sides[racer];
            if (side.seconds <= 0)
                continue;
            std::string name = kRacerNames[racer];
            if (racer == kNorv)
                name += " (" + std::to_string(v.renderers) + " renderers)";
            else if (racer != kResvg)
                name += " (" + std::to_string(v.processes) + " processes)";
            report += "  " + name + ": " + fixed1(side.rate(v.files)) + " files/s, " + fixed2(side.cpuMs(v.files)) +
                      " CPU ms/file\n";
        }
        report += "  Norv's warm-up round (the session's first batch when this runs first: it starts the workers) " +
                  fixed1(v.first.rate(files)) + " files/s, " + fixed2(v.first.cpuMs(files)) + " CPU ms/file\n";
        const Side& norv = v.sides[kNorv];
        for (int racer = kReference; racer < kRacers; ++racer) {
            const Side& side = v.sides[racer];
            if (side.seconds <= 0)
                continue;
            std::vector<double> ratio;
            for (std::size_t i = 0; i < norv.rounds.size(); ++i)
                ratio.push_back(norv.rounds[i] / side.rounds[i]);
            report += "  Norv's wall time / " + std::string(kRacerNames[racer]) + "'s " +
                      fixed2(norv.seconds / side.seconds) + ", per round " + spread(ratio) +
                      (racer == kReference ? " (goal <= 1.00)" : "") + "\n";
        }
    }
    if (gRouted.with.seconds > 0) {
        std::vector<double> ratio;
        for (std::size_t i = 0; i < gRouted.with.rounds.size(); ++i)
            ratio.push_back(gRouted.with.rounds[i] / gRouted.without.rounds[i]);
        report += " A routed document's cost: " + std::to_string(gRouted.withFiles) + " files (one routed) " +
                  fixed2(gRouted.with.seconds / static_cast<double>(gRouted.with.rounds.size())) + " s a run, " +
                  fixed2(gRouted.with.cpuMs(gRouted.withFiles * static_cast<double>(gRouted.with.rounds.size()))) +
                  " CPU ms/file; the " + std::to_string(gRouted.withoutFiles) + " shared icons alone " +
                  fixed2(gRouted.without.seconds / static_cast<double>(gRouted.without.rounds.size())) + " s, " +
                  fixed2(gRouted.without.cpuMs(gRouted.withoutFiles * static_cast<double>(gRouted.without.rounds.size()))) +
                  " CPU ms/file; with / without per run " + spread(ratio) + " (goal <= 1.05)\n";
    }
    if (gSeven.files > 0)
        report += "  7-size plan (16-512 px): Norv " + fixed1(gSeven.native.rate(gSeven.files)) + " files/s, " +
                  fixed2(gSeven.native.cpuMs(gSeven.files)) + " CPU ms/file; web engine " +
                  fixed1(gSeven.web.rate(gSeven.files)) + " files/s, " + fixed2(gSeven.web.cpuMs(gSeven.files)) +
                  " CPU ms/file\n";
    if (gQuickOnePage > 0 || gQuickPool > 0)
        report += "  Quick Export of the batch (one preset): one renderer " + fixed1(gQuickOnePage) + " files/s, " +
                  std::to_string(batchRendererCount()) + " renderers " + fixed1(gQuickPool) + " files/s\n";
    if (gSteps.encode > 0)
        report += "  one page alone, ms per file: swap " + fixed2(gSteps.swap) + ", raster in page " + fixed2(gSteps.page) +
              ", transfer " + fixed2(gSteps.transfer) + ", copy " + fixed2(gSteps.decode) + ", PNG encode " +
              fixed2(gSteps.encode) + ", write " + fixed2(gSteps.write) + "\n";
    if (gTileSteps.page > 0)
        report += "  one page alone drawing tiles of " + std::to_string(kTileFiles) + " files, ms per file: page pass " +
              fixed2(gTileSteps.page) + ", cut, encode and write " + fixed2(gTileSteps.write) + " (" +
              std::to_string(static_cast<int>(gTileSteps.failed)) + " files not drawn in a tile)\n";
    std::fputs(report.c_str(), stdout);
    gApps.clear();
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
