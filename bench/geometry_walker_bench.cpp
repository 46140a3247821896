// The shape walk that every drawing code generation target starts from: all shared icons
// parsed once, then walked; and one document styled by a large style sheet.
#include "document/svg_parser.h"
#include "geometry/shape_walker.h"

#include "test_data.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace norv;

namespace {

const std::vector<std::shared_ptr<SVGDocument>>& iconDocuments()
{
    static const auto docs = [] {
        std::vector<std::shared_ptr<SVGDocument>> out;
        for (const auto& text : test::sharedIconTexts()) {
            try {
                out.push_back(std::make_shared<SVGDocument>(SVGParser().parse(text)));
            } catch (const SVGParseError&) {
            }
        }
        return out;
    }();
    return docs;
}

void BM_WalkSharedIcons(benchmark::State& state)
{
    const auto& docs = iconDocuments();
    if (docs.empty()) {
        state.SkipWithError("no shared icons");
        return;
    }
    std::size_t shapes = 0;
    for (auto _ : state)
        for (const auto& doc : docs)
            shapes += ShapeWalker::shapes(*doc).size();
    benchmark::DoNotOptimize(shapes);
    state.counters["icons/s"] =
        benchmark::Counter(static_cast<double>(docs.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkSharedIcons)->Unit(benchmark::kMillisecond);

// 2,000 class rules and 2,000 classed paths, each path reached twice through use.
void BM_WalkLargeStyleSheet(benchmark::State& state)
{
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><style>";
    for (int i = 0; i < 2000; ++i)
        text += ".c" + std::to_string(i) + "{fill:#123456;stroke:red;stroke-width:2}";
    text += "</style><g id='all'>";
    for (int i = 0; i < 2000; ++i)
        text += "<path class='c" + std::to_string(i) + "' d='M0 0 L10 10 L0 10 Z'/>";
    text += "</g><use href='#all' x='5'/></svg>";
    const SVGDocument doc = SVGParser().parse(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeWalker::shapes(doc).size());
}
BENCHMARK(BM_WalkLargeStyleSheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
