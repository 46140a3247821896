// The check of a library before the loader maps it (app/library_file.h), alone and with the
// map: the launcher's check of the application library and the application's of the canvas
// module (with its digest), as a sealed copy of the whole file against the check in place.
//
//   BM_Check/<copy|inPlace>/<application|module>   the check alone, in this process (the
//                                                  file is in the page cache after the first)
//   BM_CheckAndLoad/<copy|inPlace>                 a fresh process per launch that checks the
//                                                  application library and maps it as the
//                                                  launcher does (dlopen, lazy binding), then
//                                                  exits: its processor time and page faults
//                                                  (the libraries it needs are the same both
//                                                  ways, so the difference is the check's)
//
// The load average is printed with each run: the machine may be shared.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <variant>

#include "app/canvas_module.h"
#include "app/library_file.h"

extern char** environ;

namespace {

using norv::CheckedLibrary;
using norv::LibraryFileError;
using norv::LibrarySnapshot;

const char* const kApplication = NORV_BENCH_APPLICATION_LIBRARY;
const char* const kModule = NORV_BENCH_CANVAS_MODULE;

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

// The module's digest, as the application knows it.
const QByteArray& moduleDigest()
{
    static const QByteArray digest = [] {
        std::variant<LibrarySnapshot, LibraryFileError> taken = LibrarySnapshot::take(kModule);
        return std::holds_alternative<LibrarySnapshot>(taken)
                   ? norv::CanvasModule::digestOf(std::get<LibrarySnapshot>(taken).bytes())
                   : QByteArray();
    }();
    return digest;
}

// The check as it was: the whole file read into a sealed memory file and checked there.
bool checkByCopy(const char* path, bool digest)
{
    std::variant<LibrarySnapshot, LibraryFileError> taken = LibrarySnapshot::take(path);
    if (!std::holds_alternative<LibrarySnapshot>(taken))
        return false;
    return !digest || norv::CanvasModule::digestOf(std::get<LibrarySnapshot>(taken).bytes()) == moduleDigest();
}

// The check as it is: in place, the file kept as checked by a lease or its identity.
std::variant<CheckedLibrary, LibraryFileError> checkInPlace(const char* path, bool digest)
{
    CheckedLibrary::Options options;
    if (digest)
        options.verify = [](const norv::LibraryBytes& bytes) -> std::optional<std::string> {
            if (norv::CanvasModule::digestOf(bytes) == moduleDigest())
                return std::nullopt;
            return "another digest";
        };
    return CheckedLibrary::open(path, options);
}

void BM_Check(benchmark::State& state, bool inPlace, bool module)
{
    const char* path = module ? kModule : kApplication;
    if (module && moduleDigest().isEmpty()) {
        state.SkipWithError("the canvas module cannot be read");
        return;
    }
    for (auto _ : state) {
        bool passed = false;
        if (inPlace) {
            std::variant<CheckedLibrary, LibraryFileError> checked = checkInPlace(path, module);
            passed = std::holds_alternative<CheckedLibrary>(checked) &&
                     std::get<CheckedLibrary>(checked).guard() != CheckedLibrary::Guard::copy;
        } else {
            passed = checkByCopy(path, module);
        }
        if (!passed) {
            state.SkipWithError("the library was refused (or copied where the check in place was measured)");
            return;
        }
    }
    state.SetLabel("load " + loadAverage());
}
BENCHMARK_CAPTURE(BM_Check, copy / application, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, inPlace / application, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, copy / module, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, inPlace / module, true, true)->Unit(benchmark::kMillisecond);

// The child: checks and maps the application library one way, then exits at once.
int loadChild(const std::string& mode)
{
    if (mode == "copy") {
        std::variant<LibrarySnapshot, LibraryFileError> taken = LibrarySnapshot::take(kApplication);
        if (!std::holds_alternative<LibrarySnapshot>(taken))
            return 2;
        auto& copy = std::get<LibrarySnapshot>(taken);
        copy.forgetBytes();
        return dlopen(copy.loaderPath().c_str(), RTLD_LAZY | RTLD_LOCAL) ? 0 : 3;
    }
    std::variant<CheckedLibrary, LibraryFileError> checked = checkInPlace(kApplication, false);
    if (!std::holds_alternative<CheckedLibrary>(checked))
        return 2;
    return std::holds_alternative<void*>(std::get<CheckedLibrary>(checked).load(RTLD_LAZY | RTLD_LOCAL)) ? 0 : 3;
}

std::string self;

void BM_CheckAndLoad(benchmark::State& state, const char* mode)
{
    double cpuMs = 0, faults = 0;
    for (auto _ : state) {
        char* argv[] = {self.data(), const_cast<char*>("--load-child"), const_cast<char*>(mode), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the child");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child could not check and load the library");
            return;
        }
        cpuMs += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        faults += double(usage.ru_minflt + usage.ru_majflt);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs / double(state.iterations()));
    state.counters["page_faults"] = benchmark::Counter(faults / double(state.iterations()));
    state.SetLabel("load " + loadAverage());
}
BENCHMARK_CAPTURE(BM_CheckAndLoad, copy, "copy")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_CheckAndLoad, inPlace, "inPlace")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-child") == 0)
        return loadChild(argv[2]);
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return 1;
    self.assign(path, std::size_t(length));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
