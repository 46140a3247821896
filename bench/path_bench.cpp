// Path data throughput over the shared real icons: parse, serialize and shapes to paths.
#include "geometry/path_data.h"
#include "geometry/shape_synthesizer.h"
#include "document/svg_parser.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

using namespace norv;

namespace {

// Every d attribute of every shared icon, parsed once.
const std::vector<std::string>& iconPaths()
{
    // Filled on the first call and kept for the life of the process; the benchmarks call this
    // before their timed loops, so the document parsing stays out of their figures.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const auto& text : test::sharedIconTexts()) {
            // A text the parser rejects with SVGParseError adds no paths and the rest still count;
            // an exception of an unrelated type gets out.
            try {
                SVGDocument doc = SVGParser().parse(text);
                doc.root->walkElements([&](SVGElement& e) {
                    if (const std::string* d = e.findAttr("d"))
                        out.push_back(*d);
                });
            } catch (const SVGParseError&) {
            }
        }
        return out;
    }();
    return paths;
}

std::size_t totalBytes(const std::vector<std::string>& texts)
{
    std::size_t n = 0;
    for (const auto& t : texts)
        n += t.size();
    return n;
}

void BM_PathParse(benchmark::State& state)
{
    const auto& paths = iconPaths();
    for (auto _ : state)
        for (const auto& d : paths)
            benchmark::DoNotOptimize(PathParser::parse(d));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(paths)));
}
BENCHMARK(BM_PathParse)->Unit(benchmark::kMillisecond);

void BM_PathSerialize(benchmark::State& state)
{
    std::vector<std::vector<PathCommand>> parsed;
    for (const auto& d : iconPaths())
        parsed.push_back(PathParser::parse(d));
    // The rate is of text written, not read, so one untimed pass adds up the output sizes; the
    // source strings may differ in length from what the serializer writes.
    std::size_t bytes = 0;
    for (const auto& p : parsed)
        bytes += PathSerializer::serialize(p).size();
    for (auto _ : state)
        for (const auto& p : parsed)
            benchmark::DoNotOptimize(PathSerializer::serialize(p));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PathSerialize)->Unit(benchmark::kMillisecond);

void BM_ArcHeavyPath(benchmark::State& state)
{
    std::string d = "M0 0";
    // Each turn adds 35 bytes holding two arcs, whose relative ends (7 2, then -7 -2) cancel, so
    // the pen is back at 0 0 however long the path grows. From 4 bytes, 29960 turns pass 1 MiB, at
    // 1048604 bytes.
    while (d.size() < 1 << 20)
        d += " a5 3 30 1 1 7 2 a5 3 -30 0 0 -7 -2";
    for (auto _ : state)
        benchmark::DoNotOptimize(PathParser::parse(d));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_ArcHeavyPath)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
