// Batch PNG export at 256 px wide over the shared icons, through the application's own
// batch path (the icons opened as a batch, "Export preset" over every file, real writers):
// the standard export environment (each document routed, librsvg in worker processes for
// all of these), the same batch with every document on the web engine's pool of off-screen
// pages (the path before librsvg), and resvg-js rendering and writing the same files. The
// three take turns in one benchmark, the order rotating each round, so that a machine whose
// load changes during the run weighs on all alike. Prints files per second and CPU
// milliseconds per file (every process: the app, its raster workers and the web engine's
// for Norv, node for resvg-js), their ratios (over the whole run and per round), the
// machine's load, the 7-size plan (16–512 px) on both Norv paths, and the time of each step
// for one page working alone (swap the document in, raster in the page, transfer, copy, PNG
// encode, write), and the same files drawn in tiles of 16 on one page (page pass; cut,
// encode and write), with CPU per file for both. The same batch through Quick Export, on
// one renderer and on the pool, gives its files per second.
//
// resvg-js comes from bench/resvg (pinned by its package-lock) and is installed with npm
// into build/bench-resvg on first use; without it only our figures are printed.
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

#include <sys/resource.h>
#include <unistd.h>

#include "app/live_canvas.h"
#include "app/run_renderer.h"
#include "canvas/offscreen_renderer.h"
#include "canvas/svg_canvas.h"
#include "export/batch_exporter.h"
#include "export/export_planner.h"
#include "export/image_writer.h"
#include "export/run_file_writer.h"
#include "model/app_model.h"
#include "model/user_defaults.h"
#include "test_data.h"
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
        fs::create_directories(d / "in");
        for (const auto& icon : test::sharedIcons())
            fs::copy_file(icon, d / "in" / (icon.parent_path().filename().string() + "-" + icon.filename().string()),
                          fs::copy_options::overwrite_existing);
        return d;
    }();
    return dir;
}

int corpusSize()
{
    return static_cast<int>(std::distance(fs::directory_iterator(workDir() / "in"), fs::directory_iterator()));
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

    BatchApp()
    {
        defaults = UserDefaults::openFile(QString::fromStdString((workDir() / "Norv.json").string()));
        AppModelEnvironment env;
        env.makeCanvas = liveCanvasFactory(&page);
        env.defaults = defaults.get();
        env.supportFolder = QString::fromStdString((workDir() / "support").string());
        model = std::make_unique<AppModel>(std::move(env));
        model->ingestBatchFolder(QUrl::fromLocalFile(QString::fromStdString((workDir() / "in").string())));
        spinUntil([&] { return model->batchMode() && static_cast<int>(model->batchSession().size()) == corpusSize(); });
        environment = makeStandardExportEnvironment();
        environment->prompts = prompts;
        webEnvironment = makeStandardExportEnvironment();
        webEnvironment->prompts = prompts;
        webEnvironment->makeRenderer = makeOffscreenRunRenderer;
        webEnvironment->batchPages = batchPageCount();
        model->setExportEnvironment(environment);
    }

    // The environment runs go through: the application's own (routed) or the web engine's.
    void use(bool web) { model->setExportEnvironment(web ? webEnvironment : environment); }
};

// Made at first use, released before the application object goes.
std::unique_ptr<BatchApp> gApp;

BatchApp& app()
{
    if (!gApp)
        gApp = std::make_unique<BatchApp>();
    return *gApp;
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
double norvBatchSeconds(bool web, const std::string& tag, double* cpu = nullptr, const ExportPreset& preset = png256())
{
    BatchApp& a = app();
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
                     const QString& doneToast)
{
    if (corpusSize() == 0) {
        state.SkipWithError("no shared icons");
        return 0;
    }
    BatchApp& a = app();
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
    const double files = static_cast<double>(corpusSize()) * static_cast<double>(state.iterations());
    state.counters["files/s"] = files / seconds;
    state.counters["CPU ms/file"] = cpu * 1000 / files;
    state.counters["renderers"] = pages;
    a.environment->batchPages = batchRendererCount();
    return files / seconds;
}

// The whole batch through AppModel::runBatchPresetExport with a given number of
// renderers, alone (how the pool scales; the default pool is measured against resvg-js
// below).
void BM_NorvBatchPNG256(benchmark::State& state)
{
    BatchApp& a = app();
    const ExportPreset preset = png256();
    timeBatchRuns(
        state, "norv",
        [&](const fs::path& out) {
            a.prompts->folder = QUrl::fromLocalFile(QString::fromStdString(out.string()));
            return true;
        },
        [&] { a.model->runBatchPresetExport(preset); }, QStringLiteral("Batch preset done"));
}
BENCHMARK(BM_NorvBatchPNG256)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
double resvgSeconds(const fs::path& dir, const std::string& tag, double* cpu = nullptr)
{
    const fs::path out = workDir() / ("resvg-out-" + tag);
    const double cpu0 = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const std::string cmd = "node '" + (dir / "render.cjs").string() + "' '" + (workDir() / "in").string() + "' '" +
                            out.string() + "' " + std::to_string(kWidth) + " >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return -1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = childCpuSeconds() - cpu0;
    return seconds;
}

// One side of the comparison: its seconds and CPU seconds over all rounds, and its wall
// time per round.
struct Side {
    double seconds = 0, cpu = 0;
    std::vector<double> rounds;
    double rate(double files) const { return files / seconds; }
    double cpuMs(double files) const { return cpu * 1000 / files; }
};

struct Versus {
    int renderers = 0, pages = 0;
    double files = 0;
    Side native, web, resvg;
    Side first; // Norv's warm-up round: the first batch after start-up when run first
    std::vector<double> loads; // the load average before each round
};
Versus gVersus;

// Norv's batch on its own renderers, the same on the web engine's pages, and resvg-js, in
// turns: each iteration one round of the three, the order rotating.
void BM_NorvVersusResvgJs(benchmark::State& state)
{
    if (corpusSize() == 0) {
        state.SkipWithError("no shared icons");
        return;
    }
    const fs::path dir = resvgDir();
    if (dir.empty()) {
        state.SkipWithError("resvg-js is not installed and npm could not install it");
        return;
    }
    fs::copy_file(fs::path(NORV_RESVG_SRC) / "render.cjs", dir / "render.cjs", fs::copy_options::overwrite_existing);
    Versus v;
    v.renderers = batchRendererCount();
    v.pages = batchPageCount();
    // A round of each first, not counted: the session's first batch starts the worker
    // processes and the pages (reported on its own), as an application does once.
    for (int which = 0; which < 3; ++which) {
        double cpu = 0;
        const std::string tag = "versus-warm-" + std::to_string(which);
        const double seconds = which == 2 ? resvgSeconds(dir, tag, &cpu) : norvBatchSeconds(which == 1, tag, &cpu);
        if (seconds < 0) {
            state.SkipWithError(which == 2 ? "resvg-js failed" : "the batch did not finish");
            return;
        }
        if (which == 0)
            v.first = {seconds, cpu, {seconds}};
    }
    int run = 0;
    for (auto _ : state) {
        v.loads.push_back(loadAverage());
        for (int k = 0; k < 3; ++k) {
            const int which = (run + k) % 3;
            const std::string tag = "versus-" + std::to_string(run) + "-" + std::to_string(which);
            double seconds = 0, cpu = 0;
            Side& side = which == 0 ? v.native : which == 1 ? v.web : v.resvg;
            seconds = which == 2 ? resvgSeconds(dir, tag, &cpu) : norvBatchSeconds(which == 1, tag, &cpu);
            if (seconds < 0) {
                state.SkipWithError(which == 2 ? "resvg-js failed" : "the batch did not finish");
                return;
            }
            side.seconds += seconds;
            side.cpu += cpu;
            side.rounds.push_back(seconds);
        }
        ++run;
    }
    v.files = static_cast<double>(corpusSize()) * static_cast<double>(state.iterations());
    gVersus = v;
    state.counters["norv files/s"] = v.native.rate(v.files);
    state.counters["web engine files/s"] = v.web.rate(v.files);
    state.counters["resvg-js files/s"] = v.resvg.rate(v.files);
    state.counters["norv CPU ms/file"] = v.native.cpuMs(v.files);
    state.counters["web engine CPU ms/file"] = v.web.cpuMs(v.files);
    state.counters["resvg-js CPU ms/file"] = v.resvg.cpuMs(v.files);
}
BENCHMARK(BM_NorvVersusResvgJs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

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
    for (const auto& e : fs::directory_iterator(workDir() / "in"))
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
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    const double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    const double loadAfter = loadAverage();
    benchmark::Shutdown();
    std::string report = "\nBatch PNG export, " + std::to_string(kWidth) + " px wide, " + std::to_string(corpusSize()) +
                         " shared icons, " + std::to_string(std::thread::hardware_concurrency()) +
                         " cores (load average " + fixed1(loadBefore) + " before, " + fixed1(loadAfter) + " after):\n";
    if (gVersus.files > 0) {
        const Versus& v = gVersus;
        std::vector<double> overResvg, overWeb;
        for (std::size_t i = 0; i < v.native.rounds.size(); ++i) {
            overResvg.push_back(v.resvg.rounds[i] / v.native.rounds[i]);
            overWeb.push_back(v.web.rounds[i] / v.native.rounds[i]);
        }
        const auto spread = [](std::vector<double> r) {
            std::sort(r.begin(), r.end());
            return fixed2(r.front()) + " to " + fixed2(r.back()) + ", median " + fixed2(r[r.size() / 2]);
        };
        std::string loads;
        for (double load : v.loads)
            loads += (loads.empty() ? "" : ", ") + fixed1(load);
        report += "  rounds of three, load average before each: " + loads + "\n";
        report += "  Norv (" + std::to_string(v.renderers) + " renderers, librsvg) " + fixed1(v.native.rate(v.files)) +
                  " files/s, " + fixed2(v.native.cpuMs(v.files)) + " CPU ms/file (all processes)\n";
        report += "  Norv on the web engine (" + std::to_string(v.pages) + " pages) " + fixed1(v.web.rate(v.files)) +
                  " files/s, " + fixed2(v.web.cpuMs(v.files)) + " CPU ms/file\n";
        report += "  resvg-js (one process, fonts only for icons with text) " + fixed1(v.resvg.rate(v.files)) +
                  " files/s, " + fixed2(v.resvg.cpuMs(v.files)) + " CPU ms/file\n";
        report += "  Norv's warm-up round (the session's first batch when this runs first: it starts the workers) " +
                  fixed1(v.first.rate(corpusSize())) + " files/s, " + fixed2(v.first.cpuMs(corpusSize())) +
                  " CPU ms/file\n";
        report += "  Norv / resvg-js in wall time " + fixed2(v.native.rate(v.files) / v.resvg.rate(v.files)) +
                  " (goal >= 8), per round " + spread(overResvg) + "; Norv / web engine " +
                  fixed2(v.native.rate(v.files) / v.web.rate(v.files)) + ", per round " + spread(overWeb) + "\n";
    } else {
        report += "  comparison not measured\n";
    }
    if (gSeven.files > 0)
        report += "  7-size plan (16-512 px): Norv " + fixed1(gSeven.native.rate(gSeven.files)) + " files/s, " +
                  fixed2(gSeven.native.cpuMs(gSeven.files)) + " CPU ms/file; web engine " +
                  fixed1(gSeven.web.rate(gSeven.files)) + " files/s, " + fixed2(gSeven.web.cpuMs(gSeven.files)) +
                  " CPU ms/file\n";
    if (gQuickOnePage > 0 || gQuickPool > 0)
        report += "  Quick Export of the batch (one preset): one renderer " + fixed1(gQuickOnePage) + " files/s, " +
                  std::to_string(batchRendererCount()) + " renderers " + fixed1(gQuickPool) + " files/s\n";
    report += "  one page alone, ms per file: swap " + fixed2(gSteps.swap) + ", raster in page " + fixed2(gSteps.page) +
              ", transfer " + fixed2(gSteps.transfer) + ", copy " + fixed2(gSteps.decode) + ", PNG encode " +
              fixed2(gSteps.encode) + ", write " + fixed2(gSteps.write) + "\n";
    report += "  one page alone drawing tiles of " + std::to_string(kTileFiles) + " files, ms per file: page pass " +
              fixed2(gTileSteps.page) + ", cut, encode and write " + fixed2(gTileSteps.write) + " (" +
              std::to_string(static_cast<int>(gTileSteps.failed)) + " files not drawn in a tile)\n";
    std::fputs(report.c_str(), stdout);
    gApp.reset();
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
