// How the raster router treats a body of real files: for each folder given, how many of its
// SVG files (searched recursively) librsvg draws at every export size from 16 to 16,384 px,
// and for the others the reason the router gives, counted per rule (a reason's details
// after ": " or " (" set aside), with the first few files of each.
//
//   norv_route_census [--files N] folder...
//
// Prints one block per folder and one for all of them. Reads files only; draws nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

std::string why(const norv::RasterRoute& route)
{
    if (!route.reason.empty())
        return ruleOf(route.reason);
    for (const int side : {16, 64, 256, 1024, 4096, 16384})
        if (!route.nativeAt(side, side))
            return "the web engine's at " + std::to_string(side) + " px (a size limit)";
    return {};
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
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--files" && i + 1 < argc)
            shown = std::strtoull(argv[++i], nullptr, 10);
        else
            folders.emplace_back(arg);
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: norv_route_census [--files N] folder...\n");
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
            const std::string rule = why(norv::chooseRasterEngine(text.str()));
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
