// The folder run ("Batch Apply Mapping to Folder…" with the optimizer on, no mappings) over
// a folder of 7,000+ icons, against SVGO's command line optimising the same folder into
// another. The two take turns (Norv, SVGO, SVGO, Norv, ...) so that a change of the
// machine's load weighs on both alike; each run writes into a fresh folder. Prints files
// per second and CPU milliseconds per file of both (all threads; SVGO's node process as a
// child), their ratios over the run and per pair, and the machine's load.
//
// The corpus: NORV_FOLDER_CORPUS names a folder; else NORV_FOLDER_LIBRARIES names shared
// icon libraries (comma-separated, for instance "bootstrap-icons,simple-icons" for
// single-colour icons), copied until there are at least 7,400 files; else all the shared
// icons, each copied under 13 names. NORV_BENCH_STRESS=<n> runs `stress --cpu n` for as
// long as the benchmark runs, so that the figures are those of a busy machine.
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

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/export/apply_to_folder.h"
#include "test_data.h"

#include "bench_report.h"

namespace fs = std::filesystem;
using namespace norv;
using bench::fixed;
using bench::loadAverage;

namespace {

constexpr std::size_t kAtLeast = 7400;

const fs::path& workDir()
{
    static const fs::path dir = [] {
        const char* base = std::getenv("NORV_BENCH_DIR");
        const fs::path d = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
                           ("norv-folder-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "in");
        fs::create_directories(d / "done");
        return d;
    }();
    return dir;
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start)
            out.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The folder both optimise.
const fs::path& corpus()
{
    static const fs::path folder = [] {
        const char* given = std::getenv("NORV_FOLDER_CORPUS");
        if (given && *given)
            return fs::path(given);
        std::vector<fs::path> icons = test::sharedIcons();
        std::size_t copies = 13;
        if (const char* libraries = std::getenv("NORV_FOLDER_LIBRARIES"); libraries && *libraries) {
            const std::vector<std::string> wanted = split(libraries);
            std::erase_if(icons, [&](const fs::path& p) {
                return std::find(wanted.begin(), wanted.end(), p.parent_path().filename().string()) == wanted.end();
            });
            copies = icons.empty() ? 0 : (kAtLeast + icons.size() - 1) / icons.size();
        }
        const fs::path in = workDir() / "in";
        for (const auto& icon : icons)
            for (std::size_t k = 0; k < copies; ++k)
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

// A folder written by an earlier run goes aside, under a new name, so that the next run
// writes into a fresh folder without waiting for thousands of deletions; all of them are
// deleted when the benchmark ends.
void moveAside(const fs::path& folder)
{
    static int moved = 0;
    std::error_code ec;
    if (fs::exists(folder, ec))
        fs::rename(folder, workDir() / "done" / std::to_string(moved++), ec);
}

struct Timed {
    double seconds = -1;
    double cpu = 0;
};

// One folder run as the model's action does it: list, then run (the output folder is the
// chosen one's sibling, moved aside first so every run writes all its files anew).
Timed norvRun()
{
    const QString chosen = QString::fromStdString(corpus().string());
    moveAside(ApplyToFolder::outputFolder(chosen).toStdString());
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
    moveAside(out);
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

struct Pair {
    Timed norv, svgo;
    double loadBefore = 0;
};
std::vector<Pair> gPairs;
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
    for (auto _ : state) {
        Pair pair;
        pair.loadBefore = loadAverage();
        if (run++ % 2 == 0) {
            pair.norv = norvRun();
            pair.svgo = svgoRun(dir);
        } else {
            pair.svgo = svgoRun(dir);
            pair.norv = norvRun();
        }
        if (pair.norv.seconds < 0 || pair.svgo.seconds < 0) {
            state.SkipWithError(pair.norv.seconds < 0 ? "the folder run did not finish" : "SVGO failed");
            return;
        }
        gPairs.push_back(pair);
    }
}
BENCHMARK(BM_NorvVersusSvgo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string range(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return fixed(*low, 1) + " to " + fixed(*high, 1) + ", median " + fixed(median(values), 1);
}

// `stress --cpu n` while the benchmark runs, when asked for; its process id, or 0.
pid_t startStress()
{
    const char* workers = std::getenv("NORV_BENCH_STRESS");
    if (!workers || std::atoi(workers) <= 0)
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execlp("stress", "stress", "--cpu", workers, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid > 0 ? pid : 0;
}

void stopStress(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM); // stress and the workers it forked
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    (void)corpusSize(); // copied before the load starts
    const pid_t stress = startStress();
    if (stress)
        std::this_thread::sleep_for(std::chrono::seconds(5)); // the load average catches up a little
    const double loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    const double loadAfter = loadAverage();
    stopStress(stress);
    benchmark::Shutdown();
    std::string report = "\nFolder run with the optimizer, " + std::to_string(corpusSize()) + " files, " +
                         std::to_string(ApplyToFolder::workerCount()) + " workers on " +
                         std::to_string(std::thread::hardware_concurrency()) + " cores" +
                         (stress ? std::string(", stress --cpu ") + std::getenv("NORV_BENCH_STRESS") + " running" : "") +
                         " (load average " + fixed(loadBefore, 1) + " before, " + fixed(loadAfter, 1) + " after):\n";
    if (gNorvAloneRate > 0)
        report += "  Norv alone " + fixed(gNorvAloneRate, 0) + " files/s, " + fixed(gNorvAloneCpuMs, 3) +
                  " CPU ms/file\n";
    if (!gPairs.empty()) {
        const double files = corpusSize();
        std::vector<double> wall, cpu;
        Timed norv{0, 0}, svgo{0, 0};
        report += "  pair | load | Norv files/s, CPU ms/file | SVGO files/s, CPU ms/file | ratio files/s, CPU\n";
        for (std::size_t i = 0; i < gPairs.size(); ++i) {
            const Pair& p = gPairs[i];
            wall.push_back(p.svgo.seconds / p.norv.seconds);
            cpu.push_back(p.svgo.cpu / p.norv.cpu);
            norv.seconds += p.norv.seconds, norv.cpu += p.norv.cpu;
            svgo.seconds += p.svgo.seconds, svgo.cpu += p.svgo.cpu;
            report += "  " + std::to_string(i + 1) + (i % 2 ? " (SVGO first)" : " (Norv first)") + " | " +
                      fixed(p.loadBefore, 1) + " | " + fixed(files / p.norv.seconds, 0) + ", " +
                      fixed(p.norv.cpu * 1000 / files, 3) + " | " + fixed(files / p.svgo.seconds, 0) + ", " +
                      fixed(p.svgo.cpu * 1000 / files, 3) + " | " + fixed(wall.back(), 1) + ", " + fixed(cpu.back(), 1) +
                      "\n";
        }
        const double all = files * static_cast<double>(gPairs.size());
        report += "  Norv " + fixed(all / norv.seconds, 0) + " files/s, " + fixed(norv.cpu * 1000 / all, 3) +
                  " CPU ms/file; SVGO command line " + fixed(all / svgo.seconds, 0) + " files/s, " +
                  fixed(svgo.cpu * 1000 / all, 3) + " CPU ms/file\n";
        report += "  ratio in files per second " + fixed(svgo.seconds / norv.seconds, 1) + " (goal >= 10; per pair " +
                  range(wall) + "), in CPU per file " + fixed(svgo.cpu / norv.cpu, 1) + " (per pair " + range(cpu) +
                  ")\n";
    } else {
        report += "  ratio not measured\n";
    }
    std::fputs(report.c_str(), stdout);
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
