// The drawing targets judged by the browser: each document's source and what each target
// makes of it in the frozen colour mode (its own output converted back to SVG: React, React
// Native and Vue through their server renderers, the native targets through the converters
// of the code generation tests, the SVG targets as written) are drawn by the web page at 64
// and 256 px and must look alike, within the fidelity tests' edge tolerance; a target that
// draws a document otherwise must say what it loses.
//
// The series below is the test; tools/code_judge_hunt.cpp runs longer series and the
// elementary editor icons, and shrinks what it finds into editor_fixed_cases.h.
#include <gtest/gtest.h>

#include "code_target_judge.h"
#include "editor_document_generator.h"
#include "editor_fixed_cases.h"
#include "test_data.h"

#include <algorithm>
#include <filesystem>

namespace norv {
namespace {

constexpr int kSizes[] = {64, 256};

bool renderedByFramework(test::DrawnBy by)
{
    return by == test::DrawnBy::vueSFC || by == test::DrawnBy::reactNative || by == test::DrawnBy::reactTSX;
}

// What failed: each (document, target) drawn unlike its source, with or without a loss
// named. Targets a missing toolchain could not render are left out and said so.
struct Failures {
    std::vector<std::string> unnamed; // unlike, nothing named
    std::vector<std::string> named;   // unlike, a loss named
};

// A difference known and explained, accepted for one document and target alone.
using Accepted = bool (*)(const std::string& document, test::DrawnBy target, const test::TargetVerdict& v);

Failures judged(const std::vector<test::JudgedDocument>& documents, const std::vector<test::DrawnBy>& targets,
                Accepted accepted = nullptr)
{
    test::CodeTargetJudge judge;
    const test::Judgement j = judge.judge(documents, targets, kSizes);
    const bool noToolchain = j.problems.find("no toolchain") != std::string::npos;
    if (noToolchain)
        std::printf("web targets not judged: %s\n", j.problems.c_str());
    else
        EXPECT_EQ(j.problems, "");
    Failures out;
    for (std::size_t d = 0; d < documents.size(); ++d) {
        EXPECT_EQ(j.skipped[d], "") << documents[d].name << "\n" << documents[d].svg;
        if (!j.skipped[d].empty())
            continue;
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (noToolchain && renderedByFramework(targets[t]))
                continue;
            const test::TargetVerdict& v = j.verdicts[d][t];
            if (!v.visiblyUnlike() || (accepted && accepted(documents[d].name, targets[t], v)))
                continue;
            const std::string line = documents[d].name + " through " + std::string(test::drawnByName(targets[t])) +
                                     ": " + v.bySize[0].text() + " | " + v.bySize[1].text() +
                                     (v.lossNamed.empty() ? "" : " [" + v.lossNamed + "]") + "\n" + documents[d].svg +
                                     "\n" + v.drawing;
            (v.lossNamed.empty() ? out.unnamed : out.named).push_back(line);
        }
    }
    return out;
}

std::string listed(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i)
        out += "\n" + lines[i];
    return out;
}

// Each cause found on designers' files and each find of the hunt, in every target, as the
// browser draws it, nothing lost.
TEST(CodeTargetJudge, EditorFixedCasesDrawAsTheBrowserInEveryTarget)
{
    std::vector<test::JudgedDocument> documents;
    for (const auto& c : test::editorFixedCases())
        documents.push_back({c.name, c.svg});
    // A vector drawable's gradients take no matrix: it names that loss for the elliptical one.
    const Failures f = judged(documents, test::allDrawnBy(), [](const std::string& document, test::DrawnBy target,
                                                                  const test::TargetVerdict& v) {
        return document == "far-gradients-under-matrices" && target == test::DrawnBy::androidVD &&
               v.lossNamed == CodegenWarning{CodegenTargetKind::androidVD, "", CodegenWarning::Kind::skewedGradient, {}}.loss();
    });
    EXPECT_TRUE(f.unnamed.empty()) << f.unnamed.size() << " unlike:" << listed(f.unnamed);
    EXPECT_TRUE(f.named.empty()) << f.named.size() << " unlike, loss named:" << listed(f.named);
}

// Documents written the way vector editors write them, seeded and bounded by count: the
// walk's shapes of many (every target that draws them draws these shapes), and every
// target's own output of some. Each drawn unlike its source names what it loses.
TEST(CodeTargetJudge, GeneratedEditorDocumentsDrawAsTheBrowserDraws)
{
    constexpr std::uint64_t kSeed = 66;
    constexpr std::uint64_t kWalked = 160, kEveryTarget = 16;
    std::vector<test::JudgedDocument> walked, all;
    for (std::uint64_t i = 0; i < kWalked; ++i) {
        std::string svg = test::generateEditorDocument(kSeed, i).write();
        if (i < kEveryTarget)
            all.push_back({"seed 66 document " + std::to_string(i), svg});
        walked.push_back({"seed 66 document " + std::to_string(i), std::move(svg)});
    }
    Failures f = judged(walked, {test::DrawnBy::walk});
    EXPECT_TRUE(f.unnamed.empty()) << f.unnamed.size() << " of " << walked.size() << " unlike:" << listed(f.unnamed);
    std::vector<test::DrawnBy> targets = test::allDrawnBy();
    targets.erase(targets.begin()); // the walk, judged above
    // Document 3's dashes, 5.25 wide on an ellipse, become geometry in the targets with no
    // dash pattern of their own, placed along the outline's exact length; the browser
    // measures it in chords at the drawing's scale, so dash ends fall a fraction of a pixel
    // elsewhere: at 256 px 21 pixels along the wide butt ends are beyond the channel step.
    // Nothing else of it may differ.
    const Accepted dashEnds = [](const std::string& document, test::DrawnBy, const test::TargetVerdict& v) {
        if (document != "seed 66 document 3")
            return false;
        for (test::Verdict at : v.bySize) {
            if (at.visible > 30)
                return false;
            at.visible = 0;
            if (at.visiblyUnlike())
                return false;
        }
        return true;
    };
    f = judged(all, targets, dashEnds);
    EXPECT_TRUE(f.unnamed.empty()) << f.unnamed.size() << " unlike:" << listed(f.unnamed);
}

// A sample of the editor-made icons: every target draws each as the browser does, or names
// its loss (clip paths, masks, translucent groups; a symbol's single colour).
TEST(CodeTargetJudge, EditorMadeIconsDrawAsTheBrowserDraws)
{
    const std::filesystem::path folder = test::sharedDir() / "data/editor-icons/elementary";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".svg")
            files.push_back(e.path());
    if (files.empty())
        GTEST_SKIP() << "no editor-made icons in " << folder;
    std::sort(files.begin(), files.end());
    std::vector<test::JudgedDocument> documents;
    // Every tenth, a sample of every size and kind.
    for (std::size_t i = 0; i < files.size(); i += 10)
        documents.push_back({files[i].filename().string(), test::readFile(files[i])});
    const Failures f = judged(documents, test::allDrawnBy());
    EXPECT_TRUE(f.unnamed.empty()) << f.unnamed.size() << " unlike:" << listed(f.unnamed);
}

} // namespace
} // namespace norv
