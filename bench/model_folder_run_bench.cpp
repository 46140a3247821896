// The folder run ("Batch Apply Mapping to Folder…" with the optimizer on, no mappings) over
// a folder of 7,000+ icons, against SVGO's command line optimising the same folder into
// another. The corpus is the shared icons, each copied under 13 names (or the folder named
// by NORV_FOLDER_CORPUS). The two take turns (Norv, SVGO, SVGO, Norv, ...) so that a change
// of the machine's load weighs on both alike; each run writes into a fresh folder. Prints
// files per second and CPU milliseconds per file of both (all threads; SVGO's node process
// as a child), their ratio over the run and per pair, and the machine's load.
//
// SVGO comes from bench/svgo (pinned by its package-lock) and is installed with npm into
// build/bench-svgo on first use; without it only our figures are printed.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "model/export/apply_to_folder.h"
#include "test_data.h"

#include "bench_report.h"

namespace fs = std::filesystem;
using namespace norv;
using bench::fixed;
using bench::loadAverage;

namespace {

constexpr int kCopies = 13;

const fs::path& workDir()
{
    static const fs::path dir = [] {
        const char* base = std::getenv("NORV_BENCH_DIR");
        const fs::path d = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
                           ("norv-folder-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "in");
        return d;
    }();
    return dir;
}

// The folder both optimise: NORV_FOLDER_CORPUS, else the shared icons copied kCopies times.
const fs::path& corpus()
{
    static const fs::path folder = [] {
        const char* given = std::getenv("NORV_FOLDER_CORPUS");
        if (given && *given)
            return fs::path(given);
        const fs::path in = workDir() / "in";
        for (const auto& icon : test::sharedIcons())
            for (int k = 0; k < kCopies; ++k)
                fs::copy_file(icon,
                              in / (icon.parent_path().filename().string() + "-" + icon.stem().string() + "-" +
                                    std::to_string(k) + ".svg"),
                              fs::copy_options::overwrite_existing);
        return in;
    }();
    return folder;
}

int corpusSize()
{
    static const int n = [] {
        const std::optional<QStringList> files = ApplyToFolder::listSvgFiles(QString::fromStdString(corpus().string()));
        return files ? static_cast<int>(files->size()) : 0;
    }();
    return n;
}

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timed {
    double seconds = -1;
    double cpu = 0;
};

// One folder run as the model's action does it: list, then run (the output folder is the
// chosen one's sibling, removed first so every run writes all its files anew).
Timed norvRun()
{
    const QString chosen = QString::fromStdString(corpus().string());
    std::error_code ec;
    fs::remove_all(ApplyToFolder::outputFolder(chosen).toStdString(), ec);
    const BatchRunSettings settings{{}, true, 3};
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    const std::optional<QStringList> files = ApplyToFolder::listSvgFiles(chosen);
    int reported = 0;
    const ApplyToFolder::Result result =
        ApplyToFolder::run(*files, chosen, settings, {}, [&](int, int) { ++reported; });
    Timed t{static_cast<double>(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) - cpu0};
    if (result.ending != ApplyToFolder::Result::Ending::done || result.counters.written == 0)
        t.seconds = -1;
    return t;
}

fs::path svgoDir()
{
    const fs::path dir = NORV_SVGO_DIR;
    const fs::path cli = dir / "node_modules" / "svgo" / "bin" / "svgo.js";
    if (fs::exists(cli))
        return dir;
    fs::create_directories(dir);
    for (const char* name : {"package.json", "package-lock.json", ".npmrc"})
        fs::copy_file(fs::path(NORV_SVGO_SRC) / name, dir / name, fs::copy_options::overwrite_existing);
    const std::string cmd = "cd '" + dir.string() + "' && npm ci --no-audit --no-fund >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(cli))
        return {};
    return dir;
}

// SVGO's command line over the same folder into a fresh one.
Timed svgoRun(const fs::path& dir)
{
    const fs::path out = workDir() / "svgo-out";
    std::error_code ec;
    fs::remove_all(out, ec);
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    const std::string cmd = "node '" + (dir / "node_modules" / "svgo" / "bin" / "svgo.js").string() + "' --quiet -f '" +
                            corpus().string() + "' -o '" + out.string() + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    Timed t{static_cast<double>(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu0};
    if (status != 0)
        t.seconds = -1;
    return t;
}

struct Versus {
    double norvRate = 0, svgoRate = 0, norvCpuMs = 0, svgoCpuMs = 0;
    std::vector<double> pairRatios;
};
Versus gVersus;
double gNorvAloneRate = 0, gNorvAloneCpuMs = 0;

// The folder run alone, repeated (how it scales without the peer in between).
void BM_NorvFolderRun(benchmark::State& state)
{
    if (corpusSize() == 0) {
        state.SkipWithError("no icons");
        return;
    }
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const Timed t = norvRun();
        if (t.seconds < 0) {
            state.SkipWithError("the folder run did not finish");
            return;
        }
        seconds += t.seconds;
        cpu += t.cpu;
    }
    const double files = static_cast<double>(corpusSize()) * static_cast<double>(state.iterations());
    gNorvAloneRate = files / seconds;
    gNorvAloneCpuMs = cpu * 1000 / files;
    state.counters["files/s"] = gNorvAloneRate;
    state.counters["CPU ms/file"] = gNorvAloneCpuMs;
}
BENCHMARK(BM_NorvFolderRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NorvVersusSvgo(benchmark::State& state)
{
    if (corpusSize() == 0) {
        state.SkipWithError("no icons");
        return;
    }
    const fs::path dir = svgoDir();
    if (dir.empty()) {
        state.SkipWithError("SVGO is not installed and npm could not install it");
        return;
    }
    int run = 0;
    Timed norv, svgo;
    std::vector<double> ratios;
    for (auto _ : state) {
        Timed n, s;
        if (run++ % 2 == 0) {
            n = norvRun();
            s = svgoRun(dir);
        } else {
            s = svgoRun(dir);
            n = norvRun();
        }
        if (n.seconds < 0 || s.seconds < 0) {
            state.SkipWithError(n.seconds < 0 ? "the folder run did not finish" : "SVGO failed");
            return;
        }
        norv.seconds += n.seconds, norv.cpu += n.cpu;
        svgo.seconds += s.seconds, svgo.cpu += s.cpu;
        ratios.push_back(s.seconds / n.seconds);
    }
    const double files = static_cast<double>(corpusSize()) * static_cast<double>(state.iterations());
    gVersus = {files / norv.seconds, files / svgo.seconds, norv.cpu * 1000 / files, svgo.cpu * 1000 / files, ratios};
    state.counters["norv files/s"] = gVersus.norvRate;
    state.counters["svgo files/s"] = gVersus.svgoRate;
    state.counters["ratio"] = gVersus.norvRate / gVersus.svgoRate;
}
BENCHMARK(BM_NorvVersusSvgo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    const double loadAfter = loadAverage();
    benchmark::Shutdown();
    std::string report = "\nFolder run with the optimizer, " + std::to_string(corpusSize()) + " files, " +
                         std::to_string(ApplyToFolder::workerCount()) + " workers on " +
                         std::to_string(std::thread::hardware_concurrency()) + " cores (load average " +
                         fixed(loadBefore, 1) + " before, " + fixed(loadAfter, 1) + " after):\n";
    if (gNorvAloneRate > 0)
        report += "  Norv alone " + fixed(gNorvAloneRate, 0) + " files/s, " + fixed(gNorvAloneCpuMs, 3) +
                  " CPU ms/file\n";
    if (gVersus.norvRate > 0 && gVersus.svgoRate > 0) {
        std::vector<double> ratios = gVersus.pairRatios;
        std::sort(ratios.begin(), ratios.end());
        report += "  Norv " + fixed(gVersus.norvRate, 0) + " files/s, " + fixed(gVersus.norvCpuMs, 3) +
                  " CPU ms/file; SVGO command line " + fixed(gVersus.svgoRate, 0) + " files/s, " +
                  fixed(gVersus.svgoCpuMs, 3) + " CPU ms/file; ratio " + fixed(gVersus.norvRate / gVersus.svgoRate, 1) +
                  " (goal >= 10); per pair " + fixed(ratios.front(), 1) + " to " + fixed(ratios.back(), 1) +
                  ", median " + fixed(ratios[ratios.size() / 2], 1) + "\n";
    } else {
        report += "  ratio not measured\n";
    }
    std::fputs(report.c_str(), stdout);
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
