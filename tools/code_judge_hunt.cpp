// The drawing targets judged by the browser over many documents: each document's source and
// what each target makes of it (frozen colours, the host's colour black) drawn by the web
// page at 64 and 256 px. Two series:
//
//   norv_code_judge_hunt --seed N --count N [--first N] [--targets walk|all] [--out folder]
//     editor-written documents of the generator; each one a target draws visibly unlike its
//     source without naming a loss is shrunk (by the walk's drawing when the walk fails too,
//     else by that target's) and written as <seed>-<index>.svg beside the whole document.
//   norv_code_judge_hunt --folder DIR [--targets walk|all] [--list] [--out folder]
//     every .svg file of a folder (the elementary editor icons); prints per target how many
//     draw visibly unlike their source, and how many of those with no loss named; with
//     --out, each drawing unlike its source is written there as <file>-<target>.svg.
//
// Prints the totals and the processor time spent (children included).
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "code_target_judge.h"
#include "editor_document_generator.h"
#include "hunt_options.h"
#include "linked_canvas_module.h"
#include "test_data.h"
#include "web_engine_env.h"

namespace fs = std::filesystem;
using namespace norv::test;

namespace {

constexpr int kSizes[] = {64, 256};
constexpr std::size_t kBatch = 120;

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text << '\n'; }

int usage()
{
    std::fprintf(stderr, "usage: norv_code_judge_hunt (--seed N --count N [--first N] [--out folder] | --folder DIR "
                         "[--list]) [--targets walk|all]\n");
    return 2;
}

struct Tally {
    std::size_t unlike = 0, unnamed = 0;
    std::vector<std::string> names;
};

} // namespace

int main(int argc, char** argv)
{
    HuntSeries series;
    series.seed = 0;
    fs::path folder;
    bool list = false;
    std::vector<DrawnBy> targets = allDrawnBy();
    const bool read = readHuntOptions(
        argc, argv, series,
        [&](const std::string& key, const char* value) {
            if (key == "--list")
                list = true;
            else if (key == "--folder")
                folder = value;
            else if (key == "--targets")
                targets = std::string(value) == "walk" ? std::vector<DrawnBy>{DrawnBy::walk} : allDrawnBy();
            else
                return false;
            return true;
        },
        {"--list"});
    if (!read || (folder.empty() && series.count == 0))
        return usage();
    const std::uint64_t seed = series.seed, count = series.count, first = series.first;
    fs::path out = series.out;

    prepareHeadlessWebEngine();
    useLinkedCanvasModule();
    QApplication app(argc, argv);
    CodeTargetJudge judge;
    std::map<DrawnBy, Tally> tallies;

    if (!folder.empty()) {
        std::vector<JudgedDocument> documents;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".svg")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::size_t judged = 0;
        for (std::size_t from = 0; from < files.size(); from += kBatch) {
            documents.clear();
            for (std::size_t i = from; i < files.size() && i < from + kBatch; ++i)
                documents.push_back({files[i].filename().string(), readFile(files[i])});
            const Judgement j = judge.judge(documents, targets, kSizes);
            if (!j.problems.empty())
                std::fprintf(stderr, "%s", j.problems.c_str());
            for (std::size_t d = 0; d < documents.size(); ++d) {
                if (!j.skipped[d].empty()) {
                    std::fprintf(stderr, "%s skipped: %s\n", documents[d].name.c_str(), j.skipped[d].c_str());
                    continue;
                }
                ++judged;
                for (std::size_t t = 0; t < targets.size(); ++t) {
                    const TargetVerdict& v = j.verdicts[d][t];
                    if (!v.visiblyUnlike())
                        continue;
                    Tally& tally = tallies[targets[t]];
                    ++tally.unlike;
                    if (v.lossNamed.empty())
                        ++tally.unnamed;
                    tally.names.push_back(documents[d].name + (v.lossNamed.empty() ? "" : " [" + v.lossNamed + "]") +
                                          ": " + v.bySize[0].text() + " | " + v.bySize[1].text());
                    if (!out.empty()) {
                        fs::create_directories(out);
                        std::string target(drawnByName(targets[t]));
                        std::replace(target.begin(), target.end(), ' ', '-');
                        write(out / (documents[d].name + "-" + target + ".svg"), v.drawing);
                    }
                }
            }
        }
        std::printf("%zu of %zu files judged at 64 and 256 px\n", judged, files.size());
        for (DrawnBy by : targets) {
            const Tally& t = tallies[by];
            std::printf("%-24s %4zu visibly unlike, %4zu with no loss named\n", std::string(drawnByName(by)).c_str(),
                        t.unlike, t.unnamed);
            if (list)
                for (const std::string& n : t.names)
                    std::printf("    %s\n", n.c_str());
        }
        std::printf("%.0f s of processor time\n", huntProcessorSeconds());
        return 0;
    }

    if (out.empty())
        out = "code-judge-hunt";
    fs::create_directories(out);
    std::size_t found = 0;
    for (std::uint64_t start = first; start < first + count; start += kBatch) {
        const std::uint64_t end = std::min(first + count, start + kBatch);
        std::vector<JudgedDocument> documents;
        for (std::uint64_t i = start; i < end; ++i)
            documents.push_back({findName(seed, i), generateEditorDocument(seed, i).write()});
        const Judgement j = judge.judge(documents, targets, kSizes);
        if (!j.problems.empty())
            std::fprintf(stderr, "%s", j.problems.c_str());
        for (std::size_t d = 0; d < documents.size(); ++d) {
            if (!j.skipped[d].empty())
                continue;
            std::vector<std::size_t> failing;
            for (std::size_t t = 0; t < targets.size(); ++t)
                if (j.verdicts[d][t].visiblyUnlike() && j.verdicts[d][t].lossNamed.empty()) {
                    failing.push_back(t);
                    Tally& tally = tallies[targets[t]];
                    ++tally.unnamed;
                }
            if (failing.empty())
                continue;
            ++found;
            // Shrunk by the walk when it fails (cheap: no tool runs), else by the first target.
            const bool byWalk = targets[failing[0]] == DrawnBy::walk;
            const std::vector<DrawnBy> judgedBy{targets[failing[0]]};
            const EditorDocument whole = generateEditorDocument(seed, start + d);
            const int judgedSizes[] = {j.verdicts[d][failing[0]].bySize[0].visiblyUnlike() ? kSizes[0] : kSizes[1]};
            const EditorDocument shrunk = shrinkEditorDocument(
                whole,
                [&](const std::vector<EditorDocument>& candidates) {
                    std::vector<JudgedDocument> docs;
                    for (const EditorDocument& c : candidates)
                        docs.push_back({"candidate", c.write()});
                    // A root that loses its size or view box is drawn at another scale by
                    // design (targets take 24 × 24): not the find.
                    const auto sized = [](const EditorDocument& d) {
                        return d.root.attribute("viewBox") || (d.root.attribute("width") && d.root.attribute("height"));
                    };
                    const Judgement cj = judge.judge(docs, judgedBy, judgedSizes);
                    std::vector<bool> fails(candidates.size());
                    for (std::size_t c = 0; c < candidates.size(); ++c)
                        fails[c] = sized(candidates[c]) && cj.skipped[c].empty() && cj.verdicts[c][0].visiblyUnlike() &&
                                   cj.verdicts[c][0].lossNamed.empty();
                    return fails;
                },
                byWalk ? 64 : 256);
            std::string who;
            for (std::size_t t : failing)
                who += std::string(who.empty() ? "" : ", ") + std::string(drawnByName(targets[t]));
            writeFind(out, documents[d].name, documents[d].svg, shrunk.write());
            std::printf("%s (%s): %zu -> %zu elements and attributes\n%s\n", documents[d].name.c_str(), who.c_str(),
                        whole.weight(), shrunk.weight(), shrunk.write().c_str());
            std::fflush(stdout);
        }
        std::fprintf(stderr, "%llu documents, %zu with a target unlike its source, %.0f s of processor time\n",
                     static_cast<unsigned long long>(end - first), found, huntProcessorSeconds());
    }
    std::printf("seed %llu, documents %llu to %llu: %zu with a target drawing unlike its source, no loss named\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + count - 1), found);
    for (DrawnBy by : targets)
        std::printf("%-24s %4zu\n", std::string(drawnByName(by)).c_str(), tallies[by].unnamed);
    std::printf("%.0f s of processor time\n", huntProcessorSeconds());
    return found == 0 ? 0 : 1;
}
