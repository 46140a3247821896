// Source-tree build and palette scan throughput on the shared icons and a 5 MB document,
// and the cost of one in-place attribute edit on that document.
#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

using namespace norv;

namespace {

const std::vector<std::string>& icons()
{
    return test::sharedIconTexts();
}

std::size_t iconBytes()
{
    std::size_t n = 0;
    for (const auto& t : icons())
        n += t.size();
    return n;
}

// Indented groups of painted shapes, with colours in attributes and styles, up to 5 MB.
struct LargeDocument {
    std::string text;
    // Doubles as the occurrence, counted from 1, of the last g element; the ids count from 0, so
    // that one's id ends in groups - 1.
    std::int64_t groups = 0;
};

const LargeDocument& largeDocument()
{
    static const LargeDocument doc = [] {
        LargeDocument d;
        std::string& s = d.text;
        s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\" width=\"1000\" height=\"1000\">\n";
        const char* colours[] = {"#1a2b3c", "red", "#ABC", "rgb(10, 20, 30)", "none", "url(#g)"};
        // The size is tested only before a group, so the last one is written whole and the text
        // ends a little over 5 MiB (5242880 bytes).
        while (s.size() < 5u * 1024 * 1024) {
            const std::int64_t i = d.groups++;
            s += "  <g id=\"g" + std::to_string(i) + "\" transform=\"translate(" + std::to_string(i % 97) + " 3)\">\n";
            // The stroke takes the colour after the fill's, wrapping round: group 5 is filled with
            // url(#g) and stroked with #1a2b3c. Fill stands in double quotes and stroke in single
            // ones, so both kinds are read. The std::string is needed for the joins, as two bare
            // char pointers can't be added.
            s += "    <path fill=\"" + std::string(colours[i % 6]) + "\" stroke='" + colours[(i + 1) % 6] +
                 "' d=\"M0 0L10 10C20 20 30 30 40 40Z\"/>\n";
            s += "    <circle cx=\"5\" cy=\"6\" r=\"7\" style=\"fill:#abc;opacity:.5\"/>\n";
            s += "    <!-- shape " + std::to_string(i) + " -->\n  </g>\n";
        }
        s += "</svg>\n";
        return d;
    }();
    return doc;
}

void BM_TreeBuildIcons(benchmark::State& state)
{
    // One builder serves all passes, so constructing it isn't timed.
    SVGTreeBuilder builder;
    for (auto _ : state)
        for (const auto& t : icons())
            benchmark::DoNotOptimize(builder.build(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * iconBytes()));
}

void BM_TreeBuild5MB(benchmark::State& state)
{
    // Fetched ahead of the loop: the first call builds the 5 MB text, which would otherwise count
    // in the first timed pass.
    const std::string& text = largeDocument().text;
    SVGTreeBuilder builder;
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.build(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_PaletteScanIcons(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& t : icons())
            benchmark::DoNotOptimize(SVGPaletteScanner::scan(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * iconBytes()));
}

void BM_PaletteScan5MB(benchmark::State& state)
{
    const std::string& text = largeDocument().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGPaletteScanner::scan(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What the model does for one attribute edit: locate the start tag, rewrite it. Arg 0 edits
// the first group, arg 1 the last one (the whole text is scanned to reach it).
void BM_AttributeEdit5MB(benchmark::State& state)
{
    const LargeDocument& doc = largeDocument();
    const std::int64_t occurrence = state.range(0) == 0 ? 1 : doc.groups;
    for (auto _ : state) {
        auto range = SVGSourceOps::startTagRange("g", occurrence, doc.text);
        if (!range) {
            state.SkipWithError("group not found");
            break;
        }
        // The edited text is dropped and doc is const, so each pass looks up and rewrites the same
        // original. The range was found in doc.text and holds for that text alone.
        benchmark::DoNotOptimize(SVGSourceOps::setAttribute(doc.text, *range, "fill", "#ff0000"));
    }
    // The whole document counts for both args, though the first group stands near the start, so
    // the two rates differ only as the times do.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.text.size()));
}

void BM_InnerEdit5MB(benchmark::State& state)
{
    const LargeDocument& doc = largeDocument();
    // The target is the last group, at the far end of the text; the result is thrown away, so each
    // pass starts from the same document.
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGSourceOps::setInner("g", doc.groups, doc.text, "<rect/>"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.text.size()));
}

// Sets no byte count, so this one reports time alone, in microseconds.
void BM_RootDimensions5MB(benchmark::State& state)
{
    const std::string& text = largeDocument().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGSourceOps::rootDimensions(text));
}

} // namespace

BENCHMARK(BM_TreeBuildIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBuild5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteScanIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteScan5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributeEdit5MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InnerEdit5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RootDimensions5MB)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
