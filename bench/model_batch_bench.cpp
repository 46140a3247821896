// How long opening a folder as a batch holds the GUI thread: every real icon of the shared
// data (several hundred files in nested folders) enumerated, read, checked as UTF-8 and
// scanned, then their palettes merged.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>

#include "model/batch_logic.h"

using namespace norv;

namespace {

const QString kIcons = QString::fromUtf8(NORV_SHARED_DIR) + QStringLiteral("/data/icons");

void BM_ReadIconFolder(benchmark::State& state)
{
    std::size_t files = 0;
    for (auto _ : state) {
        BatchFolderRead read = BatchLogic::readFolder(kIcons);
        files = read.files.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ReadIconFolder)->Unit(benchmark::kMillisecond);

void BM_MergeIconPalettes(benchmark::State& state)
{
    const BatchFolderRead read = BatchLogic::readFolder(kIcons);
    for (auto _ : state)
        benchmark::DoNotOptimize(BatchLogic::mergePalettes(read.files));
    state.counters["files"] = static_cast<double>(read.files.size());
}
BENCHMARK(BM_MergeIconPalettes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
