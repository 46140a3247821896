// Tier A throughput and savings over the shared real icons (single-threaded).
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_processing.h"
#include "document/svg_serializer.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Corpus {
    std::vector<std::string> files;
    std::size_t bytes = 0;
};

Corpus readFiles(const std::vector<std::filesystem::path>& paths)
{
    Corpus out;
    for (const auto& path : paths) {
        out.files.push_back(norv::test::readFile(path));
        out.bytes += out.files.back().size();
    }
    return out;
}

// The shared icons, or those of one library (a folder under the icons).
Corpus readCorpus(std::string_view library)
{
    std::vector<std::filesystem::path> paths = norv::test::sharedIcons();
    std::erase_if(paths, [&](const auto& p) { return !library.empty() && p.parent_path().filename() != library; });
    return readFiles(paths);
}

const Corpus& corpus()
{
    static const Corpus c = readCorpus("");
    return c;
}

// Colour emoji: many decimals and arcs, where path rounding costs most.
const Corpus& twemoji()
{
    static const Corpus c = readCorpus("twemoji");
    return c;
}

// Every SVG under the folder $NORV_BENCH_ICONS (for instance a library with more decimals
// than the shared ones, written by bench/compare-optimizer.sh); empty when unset.
const Corpus& folder()
{
    static const Corpus c = [] {
        const char* dir = std::getenv("NORV_BENCH_ICONS");
        if (!dir)
            return Corpus{};
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".svg")
                paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        return readFiles(paths);
    }();
    return c;
}

// Parse, Tier A at the default precision of 3, serialise: what an export or a folder run
// does per file.
void runTierA(benchmark::State& state, const Corpus& c)
{
    if (c.files.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    norv::SVGProcessing tierA;
    tierA.optimize = true;
    tierA.decimalPrecision = 3;
    std::size_t outBytes = 0;
    for (auto _ : state) {
        outBytes = 0;
        for (const std::string& svg : c.files) {
            std::string out = norv::processSVG(svg, tierA);
            outBytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["bytes_in"] = static_cast<double>(c.bytes);
    state.counters["bytes_out"] = static_cast<double>(outBytes);
    state.counters["saved_pct"] = 100.0 * (static_cast<double>(c.bytes) - static_cast<double>(outBytes)) / static_cast<double>(c.bytes);
}

void TierA_AllIcons(benchmark::State& state)
{
    runTierA(state, corpus());
}
BENCHMARK(TierA_AllIcons)->Unit(benchmark::kMillisecond);

void TierA_Twemoji(benchmark::State& state)
{
    runTierA(state, twemoji());
}
BENCHMARK(TierA_Twemoji)->Unit(benchmark::kMillisecond);

void TierA_Folder(benchmark::State& state)
{
    runTierA(state, folder());
}
BENCHMARK(TierA_Folder)->Unit(benchmark::kMillisecond);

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
