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
// and the processor time spent.
//
//   norv_route_hunt --files <folder> [--reasons 1]
//
// Judges the .svg files under a folder instead (real icons): each drawn by both engines at
// those of 64 and 256 px at which its export would be librsvg's, each disagreement named;
// with --reasons, only counts why the files that leave librsvg do, drawing nothing.
#include <QApplication>

#include <sys/resource.h>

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
#include "linked_canvas_module.h"
#include "raster_engines.h"
#include "route_document_generator.h"
#include "web_engine_env.h"

namespace {

constexpr int kSizes[] = {64, 256};
// Documents judged in one pass of the page (a few tiles at each size).
constexpr std::uint64_t kBatch = 512;

double processorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage use{};
        getrusage(who, &use);
        total += static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

bool disagrees(const std::vector<norv::test::Verdict>& verdicts)
{
    for (const norv::test::Verdict& v : verdicts)
        if (v.visiblyUnlike())
            return true;
    return false;
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text << '\n';
}

int usage()
{
    std::fprintf(stderr, "usage: norv_route_hunt --seed N --count N [--first N] [--out folder]\n"
                         "       norv_route_hunt --files folder [--reasons 1]\n");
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
// routed): 0 when none disagrees.
int judgeFiles(const std::filesystem::path& folder, bool reasons)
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
        for (std::size_t i = start; i < std::min(files.size(), start + kBatch); ++i) {
            std::ifstream in(files[i], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const int at = nativeSizes(text.str());
            if (at >= 0)
                documents.push_back({text.str(), std::filesystem::relative(files[i], folder).string(), at});
        }
        native += documents.size();
        const auto verdicts = comparison.compare(documents, kSizes);
        for (std::size_t k = 0; k < documents.size(); ++k)
            if (disagrees(verdicts[k])) {
                ++found;
                std::printf("%s: 64 px: %s; 256 px: %s\n", documents[k].name.c_str(), verdicts[k][0].text().c_str(),
                            verdicts[k][1].text().c_str());
                std::fflush(stdout);
            }
    }
    std::printf("%s: %zu files, %zu with librsvg, %zu disagree; %.0f s of processor time\n", folder.c_str(),
                files.size(), native, found, processorSeconds());
    return found == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = 1, count = 0, first = 0;
    std::filesystem::path out = "route-hunt", files;
    bool reasons = false;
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
        else if (key == "--files")
            files = value;
        else if (key == "--reasons")
            reasons = std::strcmp(value, "0") != 0;
        else
            return usage();
    }
    if ((count == 0 && files.empty()) || argc % 2 == 0)
        return usage();
    if (reasons)
        return judgeFiles(files, true);

    norv::test::prepareHeadlessWebEngine();
    norv::test::useLinkedCanvasModule();
    QApplication app(argc, argv);
    if (!files.empty())
        return judgeFiles(files, false);
    std::filesystem::create_directories(out);

    using norv::test::GenNode;
    norv::test::EngineComparison comparison;
    std::uint64_t native = 0, found = 0;
    for (std::uint64_t start = first; start < first + count; start += kBatch) {
        const std::uint64_t end = std::min(first + count, start + kBatch);
        std::vector<norv::test::Drawn> documents;
        std::vector<std::uint64_t> indices;
        for (std::uint64_t i = start; i < end; ++i) {
            std::string svg = norv::test::generateRouteDocument(seed, i).write();
            const int at = nativeSizes(svg);
            if (at < 0)
                continue;
            documents.push_back({std::move(svg), std::to_string(seed) + "-" + std::to_string(i), at});
            indices.push_back(i);
        }
        native += documents.size();
        const auto verdicts = comparison.compare(documents, kSizes);
        for (std::size_t k = 0; k < documents.size(); ++k) {
            if (!disagrees(verdicts[k]))
                continue;
            ++found;
            const GenNode whole = norv::test::generateRouteDocument(seed, indices[k]);
            // Candidates are judged at one size where the whole disagrees, the smaller when
            // both do (a tile holds 16 times as many).
            const int judgedAt = verdicts[k][0].visiblyUnlike() ? kSizes[0] : kSizes[1];
            const int judgedSizes[] = {judgedAt};
            const GenNode shrunk = norv::test::shrinkDocument(whole, [&](const std::vector<GenNode>& candidates) {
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
            write(out / (name + "-whole.svg"), documents[k].svg);
            write(out / (name + ".svg"), shrunk.write());
            const auto again = comparison.compare({{shrunk.write(), name, nativeSizes(shrunk.write())}}, kSizes);
            std::printf("%s: %zu -> %zu elements and attributes; 64 px: %s; 256 px: %s\n  %s\n", name.c_str(),
                        whole.weight(), shrunk.weight(), again[0][0].text().c_str(), again[0][1].text().c_str(),
                        shrunk.write().c_str());
            std::fflush(stdout);
        }
        std::fprintf(stderr, "%llu documents, %llu with librsvg, %llu disagree, %.0f s of processor time\n",
                     static_cast<unsigned long long>(end - first), static_cast<unsigned long long>(native),
                     static_cast<unsigned long long>(found), processorSeconds());
    }
    std::printf("seed %llu, documents %llu to %llu: %llu documents, %llu with librsvg, %llu disagree; %.0f s of "
                "processor time\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + count - 1), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(native), static_cast<unsigned long long>(found), processorSeconds());
    return found == 0 ? 0 : 1;
}
