// The code generation preview of every target over drawings whose walk is most of the work:
// one long path (under the walker's command limit, and far past it), and every shared icon in
// one run. Prints the machine's load beside the figures.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "bench_report.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace norv;

namespace {

const std::vector<CodegenTargetKind>& everyTarget()
{
    static const std::vector<CodegenTargetKind> kinds(allCodegenTargetKinds().begin(), allCodegenTargetKinds().end());
    return kinds;
}

// One path of about `megabytes` MB of line commands (two per 17 bytes).
void BM_PreviewLongPath(benchmark::State& state)
{
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path fill='#123456' d='M0 0";
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    while (text.size() < bytes)
        text += " L1.5 2.25 l-1 -1";
    text += "'/></svg>";
    const std::vector<CodegenJob> jobs{{"icon", std::make_shared<SVGDocument>(SVGParser().parse(text))}};
    std::size_t outputs = 0;
    for (auto _ : state)
        outputs += CodegenEngine().preview(jobs, everyTarget(), {}, std::nullopt, false).outputs.size();
    benchmark::DoNotOptimize(outputs);
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_PreviewLongPath)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewSharedIcons(benchmark::State& state)
{
    std::vector<CodegenJob> jobs;
    for (const auto& text : test::sharedIconTexts()) {
        try {
            jobs.push_back({"icon" + std::to_string(jobs.size()), std::make_shared<SVGDocument>(SVGParser().parse(text))});
        } catch (const SVGParseError&) {
        }
    }
    if (jobs.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    std::size_t outputs = 0;
    for (auto _ : state)
        outputs += CodegenEngine().preview(jobs, everyTarget(), {}, std::nullopt, false).outputs.size();
    benchmark::DoNotOptimize(outputs);
    state.counters["icons/s"] =
        benchmark::Counter(static_cast<double>(jobs.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_PreviewSharedIcons)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
