// A long hunt for editor-written documents that the Tier A optimizer draws differently:
// the generator's series `seed` from document `first` on, `count` documents, each optimized
// at the default precision and drawn by librsvg before and after at 64, 256 and 1024 px.
// Each difference is shrunk (elements and attributes dropped, elements unwrapped, numbers
// rounded) while the optimized document still draws differently, and written to the output
// folder as <seed>-<index>.svg, beside the document it came from (<seed>-<index>-whole.svg).
//
//   norv_tier_a_hunt --seed 1 --count 2000 [--first 0] [--out hunt] [--precision 3]
//
// Prints one line per find and the totals: documents, differences and the processor time.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "editor_document_generator.h"
#include "render_compare.h"

namespace {

const std::vector<int> kSizes = {64, 256, 1024};

double processorSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// What differs between the document and its optimized form; "" when nothing shows, or when
// it does not parse or has no view box (the optimizer never sees such a text, and a
// document without one is drawn at the size of what it draws, which no export does).
std::string difference(const std::string& svg, int precision, const std::vector<int>& sizes)
{
    try {
        norv::SVGDocument doc = norv::SVGParser().parse(svg);
        if (!doc.root->hasAttr("viewBox"))
            return "";
        norv::SVGPipeline::tierA(precision).run(doc);
        return norv::test::drawingDifference(svg, norv::SVGSerializer::serialize(doc), sizes);
    } catch (const norv::SVGParseError&) {
        return "";
    }
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

int usage()
{
    std::fprintf(stderr, "usage: norv_tier_a_hunt --seed N --count N [--first N] [--out folder] [--precision N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = 1, count = 0, first = 0;
    int precision = 3;
    std::filesystem::path out = "tier-a-hunt";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--seed")
            seed = std::strtoull(value, nullptr, 10);
        else if (key == "--count")
            count = std::strtoull(value, nullptr, 10);
        else if (key == "--first")
            first = std::strtoull(value, nullptr, 10);
        else if (key == "--out")
            out = value;
        else if (key == "--precision")
            precision = std::atoi(value);
        else
            return usage();
    }
    if (count == 0 || argc % 2 == 0)
        return usage();
    std::filesystem::create_directories(out);

    std::mutex mutex;
    std::uint64_t found = 0;
    norv::test::parallelFor(count, [&](std::size_t k, int) {
        const std::uint64_t index = first + k;
        const norv::test::EditorDocument whole = norv::test::generateEditorDocument(seed, index);
        const std::string text = whole.write();
        const std::string message = difference(text, precision, kSizes);
        if (message.empty())
            return;
        // Candidates are judged at the sizes the whole differs at.
        std::vector<int> sizes;
        for (int size : kSizes)
            if (message.find("at " + std::to_string(size) + ";") != std::string::npos)
                sizes.push_back(size);
        const norv::test::EditorDocument shrunk = norv::test::shrinkEditorDocument(
            whole, [&](const std::vector<norv::test::EditorDocument>& candidates) {
                std::vector<bool> fails;
                for (const auto& candidate : candidates)
                    fails.push_back(!difference(candidate.write(), precision, sizes).empty());
                return fails;
            });
        const std::string name = std::to_string(seed) + "-" + std::to_string(index);
        std::lock_guard lock(mutex);
        ++found;
        write(out / (name + ".svg"), shrunk.write());
        write(out / (name + "-whole.svg"), text);
        std::printf("%s:%s shrunk to %zu (from %zu)\n", name.c_str(), message.c_str(), shrunk.weight(), whole.weight());
        std::fflush(stdout);
    });
    std::printf("%llu documents, %llu draw differently after Tier A; %.1f s of processor time\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(found), processorSeconds());
    return 0;
}
