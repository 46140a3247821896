// Importing a design-token file whose groups nest very deeply: the work must grow with the
// depth, not with its square.
#include "codegen/dtcg_importer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace norv;

namespace {

void BM_ImportDeepTokens(benchmark::State& state)
{
    const auto depth = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"g\":";
    text += "{\"leaf\":{\"$value\":\"#abcdef\"}}";
    text.append(depth, '}');
    for (auto _ : state)
        benchmark::DoNotOptimize(DTCGImporter::parse(text).size());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ImportDeepTokens)->Arg(50'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
