// Tier A throughput and savings over the shared real icons (single-threaded).
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Corpus {
    std::vector<std::string> files;
    std::size_t bytes = 0;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus out;
        for (const auto& path : norv::test::sharedIcons()) {
            out.files.push_back(norv::test::readFile(path));
            out.bytes += out.files.back().size();
        }
        return out;
    }();
    return c;
}

// Parse, Tier A at the default precision of 3, serialise: what an export does per file.
void TierA_AllIcons(benchmark::State& state)
{
    const Corpus& c = corpus();
    if (c.files.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    const norv::SVGPipeline tierA = norv::SVGPipeline::tierA(3);
    std::size_t outBytes = 0;
    for (auto _ : state) {
        outBytes = 0;
        for (const std::string& svg : c.files) {
            norv::SVGDocument doc = norv::SVGParser().parse(svg);
            tierA.run(doc);
            std::string out = norv::SVGSerializer::serialize(doc);
            outBytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["bytes_in"] = static_cast<double>(c.bytes);
    state.counters["bytes_out"] = static_cast<double>(outBytes);
    state.counters["saved_pct"] = 100.0 * static_cast<double>(c.bytes - outBytes) / static_cast<double>(c.bytes);
}
BENCHMARK(TierA_AllIcons)->Unit(benchmark::kMillisecond);

// The parse and compact write alone, for comparison with the passes' share.
void ParseSerialize_AllIcons(benchmark::State& state)
{
    const Corpus& c = corpus();
    if (c.files.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    for (auto _ : state)
        for (const std::string& svg : c.files) {
            norv::SVGDocument doc = norv::SVGParser().parse(svg);
            std::string out = norv::SVGSerializer::serialize(doc);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(ParseSerialize_AllIcons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
