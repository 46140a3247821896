// Parse and serialize throughput of the document engine, next to expat's own raw event
// rate on the same bytes (the floor any tree builder on expat can reach).
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "test_data.h"

#include <benchmark/benchmark.h>
#include <expat.h>

using namespace norv;

namespace {

const std::vector<std::string>& icons()
{
    return test::sharedIconTexts();
}

// Built once, on the first call, and kept until exit, so the large benchmarks all work on the same
// bytes and may hold the reference.
const std::string& largeDocument()
{
    static const std::string text = [] {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n";
        int i = 0;
        // Whole groups are added until 8 MiB (8,388,608 bytes) is reached. Ids stay unique while
        // the translation wraps at 97: group 100 gets id g100 and translate(3 3).
        while (s.size() < 8u * 1024 * 1024) {
            s += "  <g id=\"g" + std::to_string(i) + "\" transform=\"translate(" + std::to_string(i % 97) +
                 " 3)\">\n    <path fill=\"#1a2b3c\" stroke=\"red\" d=\"M0 0L10 10C20 20 30 30 40 40Z\"/>\n"
                 "    <circle cx=\"5\" cy=\"6\" r=\"7\" style=\"fill:#abc;opacity:.5\"/>\n  </g>\n";
            ++i;
        }
        return s + "</svg>\n";
    }();
    return text;
}

std::size_t totalBytes(const std::vector<std::string>& texts)
{
    std::size_t n = 0;
    for (const auto& t : texts)
        n += t.size();
    return n;
}

// A new parser is made and freed for each text, so its setup cost is part of the figure. The
// handlers build nothing: start tags bump a counter, while end tags and character data go to empty
// handlers that are still registered so that expat makes those calls too.
void expatEvents(const std::string& text)
{
    XML_Parser p = XML_ParserCreate("UTF-8");
    int count = 0;
    // Lambdas passed as C callbacks cannot capture, so the counter reaches the start handler
    // through the user data pointer. It must outlive XML_Parse.
    XML_SetUserData(p, &count);
    XML_SetElementHandler(
        p, [](void* ud, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(ud); },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    // The final 1 marks this buffer as the whole input. The length is passed as an int, so a text
    // must stay below 2 GiB.
    XML_Parse(p, text.data(), static_cast<int>(text.size()), 1);
    benchmark::DoNotOptimize(count);
    XML_ParserFree(p);
}

void BM_ParseIcons(benchmark::State& state)
{
    // Each parsed document is a temporary that dies at the end of its statement, so these figures
    // include freeing the small trees, unlike BM_ParseLarge.
    for (auto _ : state)
        for (const auto& t : icons())
            benchmark::DoNotOptimize(SVGParser().parse(t));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(icons())));
}

void BM_ExpatRawIcons(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& t : icons())
            expatEvents(t);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(icons())));
}

void BM_SerializeIcons(benchmark::State& state)
{
    // Parsing happens before the loop, leaving only serialization in the timing.
    std::vector<SVGDocument> docs;
    for (const auto& t : icons())
        docs.push_back(SVGParser().parse(t));
    for (auto _ : state)
        for (const auto& d : docs)
            benchmark::DoNotOptimize(SVGSerializer::serialize(d));
    // The rate counts source bytes, not the bytes written, so it can be set beside the parse
    // figures.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(icons())));
}

// Tree teardown is timed separately (BM_DestroyLarge): it is not parsing.
void BM_ParseLarge(benchmark::State& state)
{
    for (auto _ : state) {
        SVGDocument doc = SVGParser().parse(largeDocument());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        // Assigning an empty document frees the tree while the clock is stopped. Left to the end
        // of the scope, the teardown would run after ResumeTiming and count as parsing.
        doc = SVGDocument();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeDocument().size()));
}

void BM_DestroyLarge(benchmark::State& state)
{
    // The mirror of BM_ParseLarge: parsing is paused out, and the assignment of an empty document
    // is what gets timed. The rate is therefore source bytes torn down per second.
    for (auto _ : state) {
        state.PauseTiming();
        SVGDocument doc = SVGParser().parse(largeDocument());
        state.ResumeTiming();
        doc = SVGDocument();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeDocument().size()));
}

void BM_ExpatRawLarge(benchmark::State& state)
{
    for (auto _ : state)
        expatEvents(largeDocument());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeDocument().size()));
}

void BM_SerializeLarge(benchmark::State& state)
{
    SVGDocument doc = SVGParser().parse(largeDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGSerializer::serialize(doc));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeDocument().size()));
}

} // namespace

// Each parse benchmark is registered with the raw expat run on the same input, so the two rates
// can be compared within one report.
BENCHMARK(BM_ParseIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatRawIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatRawLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeLarge)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
