// How the raster router treats a body of real files: for each folder given, how many of its
// SVG files (searched recursively) librsvg draws at every square export size from 16 to 8,192 px (the
// largest square an export may have),
// and for the others the reason the router gives, counted per rule (a reason's details
// after ": " or " (" set aside), with the first few files of each.
//
//   norv_route_census [--files N] [--sizes 1] folder...
//
// Prints one block per folder and one for all of them; with --sizes, each file that leaves
// at some size with the sizes (every whole one from 16 to 8,192 px) that are the web
// engine's. Reads files only; draws nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_types.h"
#include "export/route/raster_route.h"

namespace {

struct Tally {
    std::size_t files = 0, native = 0;
    std::map<std::string, std::vector<std::string>> away; // rule → files
};

// The rule a reason names: its text without the details a rule adds.
std::string ruleOf(const std::string& reason)
{
    std::size_t end = reason.size();
    for (const char* mark : {": ", " ("})
        end = std::min(end, reason.find(mark));
    return reason.substr(0, end);
}

// The largest square export (its area is capped, not only its sides).
const int kLargestSide = static_cast<int>(std::sqrt(static_cast<double>(norv::kMaxExportPixelArea)));

// The square sizes from 16 to kLargestSide at which the web engine draws the file, as ranges
// ("16-512, 1024-8192"); empty when librsvg draws it at every one.
std::string webSizes(const norv::RasterRoute& route)
{
    std::string out;
    int from = 0;
    for (int side = 16; side <= kLargestSide + 1; ++side) {
        const bool web = side <= kLargestSide && !route.nativeAt(side, side);
        if (web && from == 0)
            from = side;
        if (!web && from != 0) {
            out += (out.empty() ? "" : ", ") + std::to_string(from) +
                   (side - 1 > from ? "-" + std::to_string(side - 1) : std::string());
            from = 0;
        }
    }
    return out;
}

std::string why(const norv::RasterRoute& route)
{
    if (!route.reason.empty())
        return ruleOf(route.reason);
    for (const int side : {16, 64, 256, 1024, 4096, kLargestSide})
        if (!route.nativeAt(side, side))
            return "the web engine's at " + std::to_string(side) + " px (a size limit)";
    // (A band between those sizes counts too: a file leaving at 1,035-1,497 px leaves.)
    if (const std::string sizes = webSizes(route); !sizes.empty())
        return "the web engine's at " + sizes.substr(0, sizes.find_first_of("-,")) + " px (a size limit)";
    return {};
}

// Which of the route's size limits keep the file off librsvg at some size: each limit
// found by clearing it alone and seeing the file come back at every size.
std::string limits(const norv::RasterRoute& route)
{
    using R = norv::RasterRoute;
    const std::pair<const char*, void (*)(R&)> kinds[] = {
        {"far coordinates", [](R& r) { r.coordinateReach = r.directReach = 0; }},
        {"small tiles", [](R& r) { r.smallestTile = r.smallestRepeatedTile = 0; }},
        {"curve ends, cusps or closing hairs", [](R& r) { r.curveEndScale = 0; }},
        {"a quadratic's hair", [](R& r) { r.quadraticHair = 0; }},
        {"a curve's end along a long flattened piece", [](R& r) { r.hairEndPieces.clear(); }},
        {"shapes clipped by their own outline", [](R& r) { r.ownOutlineClips.clear(); }},
        {"a blur", [](R& r) { r.blurDeviation = 0; }},
        {"thin content blurred under a turn", [](R& r) { r.turnedBlurs.clear(); }},
        {"thin content under a blur of about a pixel", [](R& r) { r.blurredThin.clear(); }},
        {"thin content in repeated tiles", [](R& r) { r.patternTiles.clear(); }},
        {"strokes under a pixel running back along themselves", [](R& r) { r.thinStrokes.clear(); r.thinFoldRows.clear(); }},
        {"thin strokes alone, by their alpha", [](R& r) { r.thinAlpha.clear(); }},
        {"thin strokes the page draws as hairlines", [](R& r) { r.hairlineStrokes.clear(); }},
        {"layers along an edge left an eighth of a row", [](R& r) { r.edgeLayers.clear(); }},
        {"a light rim between a hairline outline and darker paint", [](R& r) { r.lightRims.clear(); }},
        {"a concave fill on a lighter fill's curved edge", [](R& r) { r.sharedCurves.clear(); }},
    };
    std::string out;
    for (const auto& [name, clear] : kinds) {
        R without = route;
        clear(without);
        if (webSizes(without) != webSizes(route))
            out += (out.empty() ? "" : ", ") + std::string(name) + " (" + webSizes(route) + " without it: " +
                   (webSizes(without).empty() ? "none" : webSizes(without)) + ")";
    }
    return out;
}

void print(const std::string& title, const Tally& t, std::size_t shown)
{
    std::printf("%s: %zu files, %zu on librsvg (%.2f %%), %zu to the web engine\n", title.c_str(), t.files, t.native,
                t.files ? 100.0 * static_cast<double>(t.native) / static_cast<double>(t.files) : 0.0,
                t.files - t.native);
    std::vector<std::pair<std::string, const std::vector<std::string>*>> rules;
    for (const auto& [rule, files] : t.away)
        rules.emplace_back(rule, &files);
    std::sort(rules.begin(), rules.end(),
              [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });
    for (const auto& [rule, files] : rules) {
        std::printf("  %6zu  %s\n", files->size(), rule.c_str());
        for (std::size_t i = 0; i < std::min(shown, files->size()); ++i)
            std::printf("            %s\n", (*files)[i].c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t shown = 3;
    bool sizes = false;
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--files" && i + 1 < argc)
            shown = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--sizes" && i + 1 < argc)
            sizes = std::string(argv[++i]) != "0";
        else
            folders.emplace_back(arg);
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: norv_route_census [--files N] [--sizes 1] folder...\n");
        return 2;
    }
    Tally all;
    for (const std::filesystem::path& folder : folders) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".svg")
                files.push_back(it->path());
        if (error) {
            std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        Tally t;
        for (const std::filesystem::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const norv::RasterRoute route = norv::chooseRasterEngine(text.str());
            const std::string rule = why(route);
            if (sizes && !rule.empty())
                std::printf("%s: %s; web engine's at %s px\n", file.string().c_str(),
                            route.reason.empty() ? limits(route).c_str() : route.reason.c_str(), webSizes(route).c_str());
            for (Tally* into : {&t, &all}) {
                ++into->files;
                if (rule.empty())
                    ++into->native;
                else
                    into->away[rule].push_back(file.string());
            }
        }
        print(folder.string(), t, shown);
    }
    if (folders.size() > 1)
        print("all", all, 0);
    return 0;
}
