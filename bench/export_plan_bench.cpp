// Planning cost: every built-in preset for 10,000 documents (the batch export of a large
// icon folder plans this much before the first image is rendered).
#include "export/export_planner.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The per-document inputs of ExportPlanner::plan; no file is opened or parsed to get them.
struct Document {
    std::string basename;
    norv::ExportSize viewBox;
};

std::vector<Document> documents(std::size_t count)
{
    std::vector<Document> out;
    out.reserve(count);
    // Widths run from 16 to 112 and heights from 12 to 72. 97 and 61 share no factor, so a size
    // pair comes back only after 5917 documents; document 100 gets 19 x 51.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({"icon-" + std::to_string(i), {16.0 + static_cast<double>(i % 97), 12.0 + static_cast<double>(i % 61)}});
    return out;
}

void BM_PlanEveryBuiltinFor10000Documents(benchmark::State& state)
{
    const auto docs = documents(10000);
    const std::filesystem::path destination = "/home/user/Exports/icons";
    std::size_t jobs = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop it holds the jobs of a single pass; the rate below
        // multiplies by the iteration count to get the total back.
        jobs = 0;
        for (const Document& doc : docs)
            for (const norv::ExportPreset& preset : norv::ExportPreset::builtins()) {
                norv::ExportPlan plan = norv::ExportPlanner::plan(doc.basename, doc.viewBox, preset, destination);
                jobs += plan.jobs.size();
                benchmark::DoNotOptimize(plan);
            }
    }
    state.counters["jobs"] = static_cast<double>(jobs);
    state.counters["jobs/s"] = benchmark::Counter(static_cast<double>(jobs) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanEveryBuiltinFor10000Documents)->Unit(benchmark::kMillisecond);

void BM_PlanOnePreset(benchmark::State& state)
{
    const auto& preset = norv::ExportPreset::builtins()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        norv::ExportPlan plan = norv::ExportPlanner::plan("logo", {24, 24}, preset, "/home/user/Exports");
        benchmark::DoNotOptimize(plan);
    }
    state.SetLabel(preset.name);
}
// Both ends are included, so this runs indices 0 to 7 and builtins() must hold at least eight
// presets.
BENCHMARK(BM_PlanOnePreset)->DenseRange(0, 7);

} // namespace

BENCHMARK_MAIN();
