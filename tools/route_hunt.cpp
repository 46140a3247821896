// A long hunt for documents the raster router leaves with librsvg although librsvg draws
// them unlike the canvas: the generator's series `seed` from document `first` on, `count`
// documents, each drawn by both engines at those of 64 and 256 px at which its export would
// be librsvg's. Each
// disagreement is shrunk (elements and attributes dropped, elements unwrapped, numbers
// rounded) while it still goes to librsvg and still disagrees, and written to the output
// folder as <seed>-<index>.svg, beside the document it came from (<seed>-<index>-whole.svg).
//
//   norv_route_hunt --seed 1 --count 5000 [--first 0] [--out hunt]
//
// Prints one line per find and the totals: documents, left with librsvg, disagreements,
// and the processor time spent. With --editor 1 the documents are the editor generator's
// (tests/support/editor_document_generator.h: style attributes, class sheets, currentColor,
// compact numbers, far layers, hidden layers, clones...) instead of the route generator's,
// hunted and shrunk the same way.
//
//   norv_route_hunt --files <folder> [--reasons 1] [--sizes 64,256,1024] [--every 1]
//
// Judges the .svg files under a folder instead (real icons): each drawn by both engines at
// those of the sizes (64 and 256 px unless given) at which its export would be librsvg's,
// each disagreement named; with --every, at every size whatever the route, each file's
// verdicts and route printed (the way to measure a rule's cost and need); with --reasons,
// only counts why the files that leave librsvg do, drawing nothing.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/route/raster_route.h"
#include "hunt_options.h"
#include "linked_canvas_module.h"
#include "editor_document_generator.h"
#include "raster_engines.h"
#include "route_document_generator.h"
#include "web_engine_env.h"

namespace {

constexpr int kSizes[] = {64, 256};
// The sizes --files judges at.
std::vector<int> fileSizes{64, 256};
// Documents judged in one pass of the page (a few tiles at each size).
constexpr std::uint64_t kBatch = 512;

bool disagrees(const std::vector<norv::test::Verdict>& verdicts)
{
    for (const norv::test::Verdict& v : verdicts)
        if (v.visiblyUnlike())
            return true;
    return false;
}

int usage()
{
    std::fprintf(stderr, "usage: norv_route_hunt --seed N --count N [--first N] [--out folder] [--editor 1]\n"
                         "       norv_route_hunt --files folder [--reasons 1] [--sizes 64,256] [--every 1]\n");
    return 2;
}

// The sizes of kSizes at which an export of svg would be librsvg's: 0 for both, the one
// size, or -1 for neither.
int nativeSizes(const std::string& svg)
{
    const norv::RasterRoute route = norv::chooseRasterEngine(svg);
    const bool small = route.nativeAt(kSizes[0], kSizes[0]), large = route.nativeAt(kSizes[1], kSizes[1]);
    return small && large ? 0 : small ? kSizes[0] : large ? kSizes[1] : -1;
}

// Every .svg file under a folder, in name order.
std::vector<std::filesystem::path> svgFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".svg")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The files of a folder judged as a hunt judges its documents (or, with `reasons`, only
// routed; with `every`, at every size whatever the route): 0 when none left with librsvg
// disagrees.
int judgeFiles(const std::filesystem::path& folder, bool reasons, bool every)
{
    const std::vector<std::filesystem::path> files = svgFiles(folder);
    if (reasons) {
        std::map<std::string, std::vector<std::string>> why;
        std::size_t native = 0;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const norv::RasterRoute route = norv::chooseRasterEngine(text.str());
            if (route.engine == norv::RasterEngine::native && nativeSizes(text.str()) == 0)
                ++native;
            else
                why[route.engine == norv::RasterEngine::native ? "librsvg at one size only" : route.reason].push_back(
                    std::filesystem::relative(file, folder).string());
        }
        for (const auto& [reason, names] : why)
            std::printf("%zu: %s (%s%s)\n", names.size(), reason.c_str(), names.front().c_str(),
                        names.size() > 1 ? ", ..." : "");
        std::printf("%zu files, %zu with librsvg at 64 and 256 px\n", files.size(), native);
        return 0;
    }
    norv::test::EngineComparison comparison;
    std::size_t native = 0, found = 0;
    for (std::size_t start = 0; start < files.size(); start += kBatch) {
        std::vector<norv::test::Drawn> documents;
        std::vector<norv::RasterRoute> routes;
        for (std::size_t i = start; i < std::min(files.size(), start + kBatch); ++i) {
            std::ifstream in(files[i], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const norv::RasterRoute route = norv::chooseRasterEngine(text.str());
            std::vector<int> at;
            for (const int size : fileSizes)
                if (route.nativeAt(size, size))
                    at.push_back(size);
            if (!every && at.empty())
                continue;
            // (Drawn at every size; judged below at those that are librsvg's.)
            documents.push_back({text.str(), std::filesystem::relative(files[i], folder).string(),
                                 !every && at.size() == 1 && fileSizes.size() > 1 ? at.front() : 0});
            routes.push_back(route);
        }
        native += documents.size();
        const auto verdicts = comparison.compare(documents, fileSizes);
        for (std::size_t k = 0; k < documents.size(); ++k) {
            std::string line;
            bool kept = false, unlike = false;
            for (std::size_t s = 0; s < fileSizes.size(); ++s) {
                const bool onLibrsvg = routes[k].nativeAt(fileSizes[s], fileSizes[s]);
                const bool u = verdicts[k][s].visiblyUnlike();
                kept = kept || (u && onLibrsvg);
                unlike = unlike || u;
                line += "; " + std::to_string(fileSizes[s]) + " px" + (onLibrsvg ? "" : " (web)") + ": " +
                        (u ? "UNLIKE " : "") + verdicts[k][s].text();
            }
            found += kept ? 1 : 0;
            if (kept || (every && unlike) || std::getenv("NORV_HUNT_VERBOSE")) {
                std::printf("%s%s%s\n", kept ? "" : "(routed) ", documents[k].name.c_str(), line.c_str());
                if (every && !routes[k].reason.empty())
                    std::printf("    web engine: %s\n", routes[k].reason.c_str());
                std::fflush(stdout);
            }
        }
    }
    std::printf("%s: %zu files, %zu with librsvg, %zu disagree; %.0f s of processor time\n", folder.c_str(),
                files.size(), native, found, norv::test::huntProcessorSeconds());
    return found == 0 ? 0 : 1;
}

// The hunt over documents `first` to `first + count - 1` of a generator's series `seed`:
// `generate(seed, index)` composes a document, `shrink(document, stillFails)` cuts a find
// down. 0 when no document left with librsvg disagrees.
template <class Generate, class Shrink>
int huntSeries(std::uint64_t seed, std::uint64_t first, std::uint64_t count, const std::filesystem::path& out,
               Generate generate, Shrink shrink)
{
    using Document = decltype(generate(seed, first));
    norv::test::EngineComparison comparison;
    std::uint64_t native = 0, found = 0;
    for (std::uint64_t start = first; start < first + count; start += kBatch) {
        const std::uint64_t end = std::min(first + count, start + kBatch);
        std::vector<norv::test::Drawn> documents;
        std::vector<std::uint64_t> indices;
        for (std::uint64_t i = start; i < end; ++i) {
            std::string svg = generate(seed, i).write();
            const int at = nativeSizes(svg);
            if (at < 0)
                continue;
            documents.push_back({std::move(svg), norv::test::findName(seed, i), at});
            indices.push_back(i);
        }
        native += documents.size();
        const auto verdicts = comparison.compare(documents, kSizes);
        for (std::size_t k = 0; k < documents.size(); ++k) {
            if (!disagrees(verdicts[k]))
                continue;
            ++found;
            const Document whole = generate(seed, indices[k]);
            // Candidates are judged at one size where the whole disagrees, the smaller when
            // both do (a tile holds 16 times as many).
            const int judgedAt = verdicts[k][0].visiblyUnlike() ? kSizes[0] : kSizes[1];
            const int judgedSizes[] = {judgedAt};
            const Document shrunk = shrink(whole, [&](const std::vector<Document>& candidates) {
                std::vector<norv::test::Drawn> drawn;
                std::vector<std::size_t> kept;
                for (std::size_t c = 0; c < candidates.size(); ++c) {
                    std::string svg = candidates[c].write();
                    const int native = nativeSizes(svg);
                    if (native == 0 || native == judgedAt) {
                        drawn.push_back({std::move(svg), "candidate"});
                        kept.push_back(c);
                    }
                }
                std::vector<bool> fails(candidates.size(), false);
                const auto judged = comparison.compare(drawn, judgedSizes);
                for (std::size_t d = 0; d < drawn.size(); ++d)
                    fails[kept[d]] = disagrees(judged[d]);
                return fails;
            });
            const std::string name = documents[k].name;
            norv::test::writeFind(out, name, documents[k].svg, shrunk.write());
            const auto again = comparison.compare({{shrunk.write(), name, nativeSizes(shrunk.write())}}, kSizes);
            std::printf("%s: %zu -> %zu elements and attributes; 64 px: %s; 256 px: %s\n  %s\n", name.c_str(),
                        whole.weight(), shrunk.weight(), again[0][0].text().c_str(), again[0][1].text().c_str(),
                        shrunk.write().c_str());
            std::fflush(stdout);
        }
        std::fprintf(stderr, "%llu documents, %llu with librsvg, %llu disagree, %.0f s of processor time\n",
                     static_cast<unsigned long long>(end - first), static_cast<unsigned long long>(native),
                     static_cast<unsigned long long>(found), norv::test::huntProcessorSeconds());
    }
    std::printf("seed %llu, documents %llu to %llu: %llu documents, %llu with librsvg, %llu disagree; %.0f s of "
                "processor time\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + count - 1), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(native), static_cast<unsigned long long>(found), norv::test::huntProcessorSeconds());
    return found == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    norv::test::HuntSeries series;
    series.out = "route-hunt";
    std::filesystem::path files;
    bool reasons = false, every = false, editor = false;
    const bool read = norv::test::readHuntOptions(argc, argv, series, [&](const std::string& key, const char* value) {
        if (key == "--files")
            files = value;
        else if (key == "--reasons")
            reasons = std::strcmp(value, "0") != 0;
        else if (key == "--every")
            every = std::strcmp(value, "0") != 0;
        else if (key == "--editor")
            editor = std::strcmp(value, "0") != 0;
        else if (key == "--sizes") {
            fileSizes.clear();
            for (char* p = const_cast<char*>(value); *p;) {
                fileSizes.push_back(static_cast<int>(std::strtol(p, &p, 10)));
                if (*p != ',')
                    break;
                ++p;
            }
        } else
            return false;
        return true;
    });
    if (!read || (series.count == 0 && files.empty()))
        return usage();
    if (reasons)
        return judgeFiles(files, true, false);
    const std::uint64_t seed = series.seed, count = series.count, first = series.first;
    const std::filesystem::path& out = series.out;

    norv::test::prepareHeadlessWebEngine();
    norv::test::useLinkedCanvasModule();
    QApplication app(argc, argv);
    if (!files.empty())
        return judgeFiles(files, false, every);
    std::filesystem::create_directories(out);

    if (editor)
        return huntSeries(seed, first, count, out,
                          [](std::uint64_t s, std::uint64_t i) { return norv::test::generateEditorDocument(s, i); },
                          [](const norv::test::EditorDocument& d, const auto& stillFails) {
                              return norv::test::shrinkEditorDocument(d, stillFails);
                          });
    return huntSeries(seed, first, count, out, norv::test::generateRouteDocument,
                      [](const norv::test::GenNode& d, const auto& stillFails) {
                          return norv::test::shrinkDocument(d, stillFails);
                      });
}
