// Measuring what a document would cost a page to draw: the check that runs before every
// canvas load. Reports bytes per second over the shared icons, a 50 MB generated document
// (refused) and a use bomb.
#include "document/display_budget.h"

#include "test_data.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Whole 64-byte paths are appended until the text reaches 50 << 20 = 52,428,800 bytes, so about
// 819,000 elements result and the size overshoots by less than one path, plus the closing tag.
std::string fiftyMegabytes()
{
    std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    const std::string path = R"(<path fill="#336699" d="M10.5 20.25l3.125-4.5h7.75l3.125 4.5z"/>)";
    while (text.size() < (50u << 20))
        text += path;
    return text + "</svg>";
}

void BM_SharedIcons(benchmark::State& state)
{
    const auto& texts = norv::test::sharedIconTexts();
    std::size_t bytes = 0;
    for (const std::string& t : texts)
        bytes += t.size();
    // One iteration measures the whole set, which is why the byte count below is iterations times
    // the sum of all texts.
    for (auto _ : state)
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(norv::measureDisplayBudget(t).elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SharedIcons)->Unit(benchmark::kMillisecond);

void BM_FiftyMegabytes(benchmark::State& state)
{
    // Built ahead of the loop so that generating the text stays out of the timing.
    const std::string text = fiftyMegabytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(norv::measureDisplayBudget(text).elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each level holds ten references to the level below, so l1 stands for 10 paths, l2 for 100 and l9
// for 10^9, from only 91 use elements. No byte rate is set, because the text's size says nothing
// about its expanded size.
void BM_UseBomb(benchmark::State& state)
{
    std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg"><defs><path id="l0" d="M0 0h1v1z"/>)";
    for (int level = 1; level <= 9; ++level) {
        text += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            text += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        text += "</g>";
    }
    text += "</defs><use href=\"#l9\"/></svg>";
    for (auto _ : state)
        benchmark::DoNotOptimize(norv::measureDisplayBudget(text).elements);
}
BENCHMARK(BM_UseBomb)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
