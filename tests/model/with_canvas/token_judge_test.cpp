// Token-bound code judged by the browser: every colour the palette lists of a generated
// editor document is named as a token, each token is given a colour of its own (the CSS
// variable set on the file's root, the prop handed to the component, the view's or widget's
// colour parameter, the Tokens object, the colour resource), and the page must draw each
// target's output as it draws the source remapped to those colours by the colour mappings
// Save applies (every target but the CSS-variable file: as it draws the same target's frozen
// output of the remapped source, so that what a target draws otherwise in any mode does not
// count). A named colour left as a literal anywhere it paints keeps its old colour and
// shows. The CSS-variable file is read back as a palette too: no named colour may stay in a
// place that paints.
#include <gtest/gtest.h>

#include "codegen/codegen_engine.h"
#include "document/palette_scanner.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "editor_document_generator.h"
#include "raster_engines.h"
#include "target_drawings.h"
#include "test_data.h"

#include <cstdio>
#include <set>

namespace norv {
namespace {

using namespace norv::test;

constexpr int kSide = 96;

struct Batch {
    std::vector<std::string> sources;
    CodegenTokenMap tokens;                            // every palette colour of the batch, named
    std::unordered_map<std::string, std::string> remap; // colour to the token's own colour
};

// A colour no document of the batch paints, one per token, far apart from its neighbours.
std::string distinctColour(std::size_t k, const std::set<std::string>& taken)
{
    for (std::size_t step = k;; step += 997) {
        char text[8];
        const unsigned v = static_cast<unsigned>((step * 2654435761u) & 0xffffffu) | 0x010101u;
        std::snprintf(text, sizeof text, "#%06x", v);
        if (!taken.count(text))
            return text;
    }
}

Batch batchOf(std::vector<std::string> sources)
{
    Batch b;
    std::set<std::string> colours;
    for (const auto& svg : sources)
        for (const PaletteRaw& c : SVGPaletteScanner::scan(svg))
            colours.insert(c.color);
    std::size_t k = 0;
    for (const auto& c : colours) {
        // A token for black binds SVG's implicit black too, which no mapping of the source
        // reaches: the batch leaves black unnamed.
        if (c == "#000000")
            continue;
        b.tokens[c] = "tok" + std::to_string(k);
        b.remap[c] = distinctColour(k++, colours);
    }
    b.sources = std::move(sources);
    return b;
}

struct Finds {
    std::vector<std::string> lines; // drawn unlike, nothing named
    std::size_t judged = 0;
    std::size_t named = 0; // drawn unlike with the loss of binding named
    std::string problems;
};

std::vector<CodegenJob> jobsOf(const std::vector<std::string>& sources)
{
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < sources.size(); ++i)
        jobs.push_back({"icon" + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(sources[i]))});
    return jobs;
}

// Each (document, target) the page draws otherwise with its tokens given their colours than
// it draws the reference, and each CSS-variable file that still paints a named colour as a
// literal. A drawing unlike its reference that names the loss of a binding is counted apart.
Finds judge(const Batch& b, const std::vector<DrawnBy>& targets)
{
    Finds f;
    std::vector<std::string> remapped;
    for (const auto& svg : b.sources) {
        SVGProcessing remap;
        for (const auto& [hex, to] : b.remap)
            remap.colorTable[hex] = to;
        remapped.push_back(processSVG(svg, remap));
    }
    TokenColours given{b.tokens, {}};
    for (const auto& [hex, name] : b.tokens)
        given.colourOf[name] = b.remap.at(hex);
    TempDir boundScratch, referenceScratch;
    const TargetDrawings bound = drawTargets(jobsOf(b.sources), targets, boundScratch.path(), &given);
    const TargetDrawings reference = drawTargets(jobsOf(remapped), targets, referenceScratch.path());
    f.problems = bound.problems + reference.problems;

    std::vector<std::string> all = remapped; // the remapped sources, then pairs of (reference, drawing)
    struct Pair {
        std::size_t document;
        std::size_t target;
    };
    std::vector<Pair> pairs;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        for (std::size_t i = 0; i < b.sources.size(); ++i) {
            const std::string& drawn = bound.drawings[t][i].svg;
            const std::string& ref = targets[t] == DrawnBy::cssVarSVG ? remapped[i] : reference.drawings[t][i].svg;
            if (drawn.empty() || ref.empty()) {
                f.problems += std::string(drawnByName(targets[t])) + " document " + std::to_string(i) + ": no drawing\n";
                continue;
            }
            // Read back as a palette, the file paints no named colour as a literal.
            if (targets[t] == DrawnBy::cssVarSVG)
                for (const PaletteRaw& c : SVGPaletteScanner::scan(drawn))
                    if (b.tokens.count(c.color))
                        f.lines.push_back("document " + std::to_string(i) + " keeps " + c.color + " unbound:\n" +
                                          b.sources[i] + "\n" + drawn);
            pairs.push_back({i, t});
            all.push_back(ref);
            all.push_back(drawn);
        }
    }
    EngineComparison page;
    const auto pictures = page.drawOnPage(all, kSide);
    for (std::size_t n = 0; n < pairs.size(); ++n) {
        const auto [i, t] = pairs[n];
        const std::string name(drawnByName(targets[t]));
        const auto& ref = pictures[b.sources.size() + 2 * n];
        const auto& drawn = pictures[b.sources.size() + 2 * n + 1];
        if (!ref.error.empty() || !drawn.error.empty()) {
            f.problems += name + " document " + std::to_string(i) + ": " + ref.error + drawn.error + "\n";
            continue;
        }
        ++f.judged;
        const Verdict v = comparePictures(drawn.rgba, ref.rgba, kSide);
        if (!v.visiblyUnlike())
            continue;
        if (bound.drawings[t][i].lossNamed.find("not their tokens") != std::string::npos) {
            ++f.named;
            continue;
        }
        f.lines.push_back(name + " document " + std::to_string(i) + ": " + v.text() + "\n" + b.sources[i] + "\n" +
                          all[b.sources.size() + 2 * n + 1]);
    }
    return f;
}

std::string listed(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < 10; ++i)
        out += "\n" + lines[i];
    return out;
}

// Masks drawn with colours the palette lists: a remap changes what they let through, and
// so must their tokens.
const char* const kMasked[] = {
    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><defs><mask id="m">)~"
    R"~(<rect width="16" height="16" fill="#f0f0f0"/><circle cx="8" cy="8" r="4" style="fill:#3a3a3a"/></mask></defs>)~"
    R"~(<rect width="16" height="16" fill="#197cf1" mask="url(#m)"/></svg>)~",
    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><defs><linearGradient id="g">)~"
    R"~(<stop offset="0" stop-color="#e0e0e0"/><stop offset="1" style="stop-color:#404040"/></linearGradient>)~"
    R"~(<mask id="m"><rect width="16" height="16" fill="url(#g)"/></mask></defs>)~"
    R"~(<rect width="16" height="16" fill="#c01c28" mask="url(#m)"/></svg>)~",
};

void expectFollowed(const Finds& f, std::size_t drawings)
{
    std::printf("token judge: %zu drawings judged, %zu finds, %zu with the loss named\n%s", f.judged, f.lines.size(),
                f.named, f.problems.c_str());
    if (f.problems.find("no toolchain") == std::string::npos) {
        EXPECT_EQ(f.judged, drawings) << f.problems;
    }
    EXPECT_TRUE(f.lines.empty()) << f.lines.size() << " finds:" << listed(f.lines);
}

// The targets that write the document's own elements bind every place, gradients' stops
// and the content of masks too.
TEST(TokenJudge, GeneratedDocumentsFollowTheirTokensInTheDocumentTargets)
{
    constexpr std::uint64_t kSeed = 67, kCount = 48;
    std::vector<std::string> sources(std::begin(kMasked), std::end(kMasked));
    for (std::uint64_t i = 0; i < kCount; ++i)
        sources.push_back(generateEditorDocument(kSeed, i).write());
    const std::size_t n = sources.size();
    expectFollowed(judge(batchOf(std::move(sources)), {DrawnBy::cssVarSVG, DrawnBy::reactTSX}), 2 * n);
}

// The documents the targets that draw shapes of their own are judged on: the generator's
// series without patterns, which none of them draws.
constexpr std::size_t kShapeDocuments = 32;

std::vector<std::string> shapeSources()
{
    EditorOptions options;
    options.families = EditorFamilies::all().without(EditorFamily::patterns);
    std::vector<std::string> sources;
    for (std::uint64_t i = 0; i < kShapeDocuments; ++i)
        sources.push_back(generateEditorDocument(67, i, options).write());
    return sources;
}

// Vue and React Native draw the walk's shapes: every flat paint and every gradient stop
// follows its token.
TEST(TokenJudge, GeneratedDocumentsFollowTheirTokensInTheShapeTargets)
{
    expectFollowed(judge(batchOf(shapeSources()), {DrawnBy::vueSFC, DrawnBy::reactNative}), 2 * kShapeDocuments);
}

// The native targets, their outputs converted back to SVG with each token's colour handed to
// the view, widget, Tokens object or colour resource: every flat paint and stop follows its
// token, or the output names the stops it cannot bind.
TEST(TokenJudge, GeneratedDocumentsFollowTheirTokensInTheNativeTargets)
{
    expectFollowed(judge(batchOf(shapeSources()), {DrawnBy::compose, DrawnBy::flutter, DrawnBy::swiftUIPath, DrawnBy::androidVD}),
                   4 * kShapeDocuments);
}

} // namespace
} // namespace norv
