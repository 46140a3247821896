// A long hunt for editor-written documents that the Tier A optimizer draws differently:
// the generator's series `seed` from document `first` on, `count` documents, each optimized
// at the default precision and drawn by librsvg before and after at 64, 256 and 1024 px.
// Each difference is shrunk (elements and attributes dropped, elements unwrapped, numbers
// rounded) while the optimized document still draws differently, and written to the output
// folder as <seed>-<index>.svg, beside the document it came from (<seed>-<index>-whole.svg).
//
//   norv_tier_a_hunt [--page] --seed 1 --count 2000 [--first 0] [--out hunt] [--precision 3]
//
// With --page, each document is judged instead as the canvas's web page reads its paths:
// it adds relative steps up in single precision, and strokes a closing hair where the
// point before a close misses its subpath's start there. A find is a close whose source
// meets its start in double precision (to a hair) that the page finds otherwise after the
// optimizer than in the source (by a hundredth of a rounding step or more), or that double
// precision finds off the start. Cheap, no
// drawing: finds are checked by drawing them in the page (TierAPage in
// tests/model/with_canvas).
//
// Prints one line per find and the totals: documents, differences and the processor time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "document/path_rounding.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "editor_document_generator.h"
#include "hunt_options.h"
#include "render_compare.h"

namespace {

const std::vector<int> kSizes = {64, 256, 1024};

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

std::vector<std::string> pathData(norv::SVGDocument& doc)
{
    std::vector<std::string> out;
    doc.root->walkElements([&](norv::SVGElement& e) {
        if (const std::string* d = e.findAttr("d"); d && e.name == "path")
            out.push_back(*d);
    });
    return out;
}

// The first close of a subpath whose source ends on its start in double precision (to a
// hair) that the page finds otherwise after Tier A (another hair, or none where the source
// has one, by a hundredth of a rounding step or more), or that renderers adding up in
// double find off the start: "" when none.
std::string pageGapDifference(const std::string& svg, int precision)
{
    try {
        norv::SVGDocument doc = norv::SVGParser().parse(svg);
        const std::vector<std::string> before = pathData(doc);
        norv::SVGPipeline::tierA(precision).run(doc);
        const std::vector<std::string> after = pathData(doc);
        if (before.size() != after.size())
            return "";
        auto size = [](const std::array<double, 2>& g) { return std::max(std::fabs(g[0]), std::fabs(g[1])); };
        // Hairs within a hundredth of a rounding step of the source's do not show.
        const double unseen = 1e-2 * std::pow(10.0, -precision);
        for (std::size_t p = 0; p < before.size(); ++p) {
            const auto source = norv::pageCloseGaps(before[p]), optimized = norv::pageCloseGaps(after[p]);
            const auto exact = norv::closeGaps(before[p]), exactAfter = norv::closeGaps(after[p]);
            for (std::size_t c = 0; c < std::min(source.size(), optimized.size()); ++c) {
                if (size(exact[c]) > 1e-5 || size(source[c]) > 1e-3)
                    continue; // a closing line of its own
                const std::string where = " path " + std::to_string(p) + " close " + std::to_string(c);
                if (std::max(std::fabs(source[c][0] - optimized[c][0]), std::fabs(source[c][1] - optimized[c][1])) >= unseen)
                    return where + (size(source[c]) == 0 ? " opened" : size(optimized[c]) == 0 ? " closed" : " moved") +
                           " in single precision";
                if (size(exactAfter[c]) >= size(exact[c]) + unseen)
                    return where + " opened in double precision";
            }
        }
        return "";
    } catch (const norv::SVGParseError&) {
        return "";
    }
}

int usage()
{
    std::fprintf(stderr, "usage: norv_tier_a_hunt [--page] --seed N --count N [--first N] [--out folder] [--precision N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    norv::test::HuntSeries series;
    series.out = "tier-a-hunt";
    int precision = 3;
    bool page = false;
    const bool read = norv::test::readHuntOptions(
        argc, argv, series,
        [&](const std::string& key, const char* value) {
            if (key == "--page")
                page = true;
            else if (key == "--precision")
                precision = std::atoi(value);
            else
                return false;
            return true;
        },
        {"--page"});
    if (!read || series.count == 0)
        return usage();
    const std::uint64_t seed = series.seed, count = series.count, first = series.first;
    const std::filesystem::path& out = series.out;
    std::filesystem::create_directories(out);

    std::mutex mutex;
    std::uint64_t found = 0;
    norv::test::parallelFor(count, [&](std::size_t k, int) {
        const std::uint64_t index = first + k;
        const norv::test::EditorDocument whole = norv::test::generateEditorDocument(seed, index);
        const std::string text = whole.write();
        if (page) {
            const std::string message = pageGapDifference(text, precision);
            if (message.empty())
                return;
            const std::string name = norv::test::findName(seed, index);
            std::lock_guard lock(mutex);
            ++found;
            norv::test::writeFind(out, name, text, "");
            std::printf("%s:%s\n", name.c_str(), message.c_str());
            std::fflush(stdout);
            return;
        }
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
        const std::string name = norv::test::findName(seed, index);
        std::lock_guard lock(mutex);
        ++found;
        norv::test::writeFind(out, name, text, shrunk.write());
        std::printf("%s:%s shrunk to %zu (from %zu)\n", name.c_str(), message.c_str(), shrunk.weight(), whole.weight());
        std::fflush(stdout);
    });
    std::printf("%llu documents, %llu draw differently after Tier A; %.1f s of processor time\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(found), norv::test::huntProcessorSeconds());
    return 0;
}
