// Token-bound code judged by the browser: every colour the palette lists of a generated
// editor document is named as a token, each token is given a colour of its own (the CSS
// variable set on the file's root, the prop handed to the component), and the page must
// draw the output as it draws the source remapped to those colours by the colour mappings
// Save applies. A named colour left as a literal anywhere it paints keeps its old colour
// and shows. The CSS-variable file is read back as a palette too: no named colour may stay
// in a place that paints.
#include <gtest/gtest.h>

#include "codegen/codegen_engine.h"
#include "document/palette_scanner.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "editor_document_generator.h"
#include "raster_engines.h"
#include "web_toolchain_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace norv {
namespace {

namespace fs = std::filesystem;
using K = CodegenTargetKind;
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

// The root of the file with every token's variable set, as a page that themes the icon sets them.
std::string withVariables(std::string svg, const Batch& b)
{
    std::string sheet = "<style>svg{";
    for (const auto& [hex, name] : b.tokens)
        sheet += "--icon-" + name + ":" + b.remap.at(hex) + ";";
    sheet += "}</style>";
    const std::size_t open = svg.find("<svg");
    const std::size_t end = svg.find('>', open);
    if (open == std::string::npos || end == std::string::npos)
        return svg;
    if (svg[end - 1] == '/')
        return svg.substr(0, end - 1) + ">" + sheet + "</svg>";
    return svg.insert(end + 1, sheet);
}

std::string propsJSON(const Batch& b)
{
    std::string json = "{";
    for (const auto& [hex, name] : b.tokens)
        json += std::string(json.size() > 1 ? "," : "") + "\"" + name + "\":\"" + b.remap.at(hex) + "\"";
    return json + "}";
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

std::string standalone(std::string svg)
{
    const std::size_t open = svg.find("<svg");
    if (open != std::string::npos && svg.substr(open, svg.find('>', open) - open).find("xmlns=") == std::string::npos)
        svg.insert(open + 4, " xmlns=\"http://www.w3.org/2000/svg\"");
    return svg;
}

struct Finds {
    std::vector<std::string> lines;
    std::size_t judged = 0;
    std::string problems;
};

std::vector<CodegenJob> jobsOf(const std::vector<std::string>& sources)
{
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < sources.size(); ++i)
        jobs.push_back({"icon" + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(sources[i]))});
    return jobs;
}

CodegenOptions optionsOf(CodegenColorMode mode, const CodegenTokenMap& tokens)
{
    CodegenOptions options;
    options.colorMode = mode;
    options.tokenMap = tokens;
    options.cssVarPrefix = "--icon-";
    options.emitBarrel = true;
    options.assetCatalogName = "Icons.xcassets";
    return options;
}

// Each (document, target) the page draws otherwise with its tokens set than it draws the
// remapped source (a component: than the same target's frozen output of the remapped
// source, so that what a target draws otherwise in any mode does not count), and each
// CSS-variable file that still paints a named colour as a literal.
Finds judge(const Batch& b, const std::vector<std::pair<K, const char*>>& targets)
{
    Finds f;
    std::vector<K> kinds;
    for (const auto& t : targets)
        kinds.push_back(t.first);
    std::vector<std::string> remapped;
    for (const auto& svg : b.sources) {
        SVGProcessing remap;
        for (const auto& [hex, to] : b.remap)
            remap.colorTable[hex] = to;
        remapped.push_back(processSVG(svg, remap));
    }
    const auto bound = CodegenEngine().preview(jobsOf(b.sources), kinds,
                                               optionsOf(CodegenColorMode::tokenBound, b.tokens), std::nullopt, false);
    const auto frozen = CodegenEngine().preview(jobsOf(remapped), kinds,
                                                optionsOf(CodegenColorMode::frozen, {}), std::nullopt, false);
    // The CSS-variable files, one per icon in job order.
    std::vector<std::string> svgFiles;
    for (const auto& o : bound.outputs)
        if (o.relativePath.starts_with("svg/"))
            svgFiles.push_back(o.contents);
    if (svgFiles.size() != b.sources.size() && std::find(kinds.begin(), kinds.end(), K::cssVarSVG) != kinds.end())
        f.problems += std::to_string(svgFiles.size()) + " CSS-variable files for " + std::to_string(b.sources.size()) + " icons\n";

    std::string why;
    const auto toolchain = webToolchain(why);
    std::optional<ToolchainScratch> boundDir, frozenDir;
    if (toolchain) {
        boundDir.emplace(*toolchain);
        frozenDir.emplace(*toolchain);
        CodegenEngine::write(bound.outputs, boundDir->path());
        CodegenEngine::write(frozen.outputs, frozenDir->path());
    }
    std::vector<std::string> all = remapped; // the remapped sources, then pairs of (reference, drawing)
    std::vector<std::pair<std::size_t, std::string>> drawings; // (document, target) of each pair
    const auto add = [&](std::size_t i, const std::string& name, std::string reference, std::string drawn) {
        drawings.emplace_back(i, name);
        all.push_back(std::move(reference));
        all.push_back(std::move(drawn));
    };
    for (const auto& [kind, framework] : targets) {
        if (framework && !toolchain) {
            f.problems += std::string(framework) + ": no toolchain: " + why + "\n";
            continue;
        }
        if (framework) {
            const fs::path boundOut = boundDir->path() / "rendered", frozenOut = frozenDir->path() / "rendered";
            for (const auto& [dir, out, props] : {std::tuple{boundDir->path(), boundOut, propsJSON(b)},
                                                  std::tuple{frozenDir->path(), frozenOut, std::string("{}")}})
                if (const auto r = renderComponents(*toolchain, dir, framework, out, props); r.status != 0)
                    f.problems += std::string(framework) + ": " + r.output.substr(0, 2000) + "\n";
            for (std::size_t i = 0; i < b.sources.size(); ++i) {
                const std::string file = "Icon" + std::to_string(i) + ".svg";
                std::string drawn = readText(boundOut / file), reference = readText(frozenOut / file);
                if (!drawn.empty() && !reference.empty())
                    add(i, framework, standalone(reference), standalone(drawn));
            }
            continue;
        }
        for (std::size_t i = 0; i < b.sources.size() && i < svgFiles.size(); ++i) {
            // Read back as a palette, the file paints no named colour as a literal.
            for (const PaletteRaw& c : SVGPaletteScanner::scan(svgFiles[i]))
                if (b.tokens.count(c.color))
                    f.lines.push_back("document " + std::to_string(i) + " keeps " + c.color + " unbound:\n" + b.sources[i] +
                                      "\n" + svgFiles[i]);
            add(i, "cssVarSVG", remapped[i], withVariables(svgFiles[i], b));
        }
    }
    EngineComparison page;
    const auto pictures = page.drawOnPage(all, kSide);
    for (std::size_t n = 0; n < drawings.size(); ++n) {
        const auto& [i, name] = drawings[n];
        const auto& reference = pictures[b.sources.size() + 2 * n];
        const auto& drawn = pictures[b.sources.size() + 2 * n + 1];
        if (!reference.error.empty() || !drawn.error.empty()) {
            f.problems += name + " document " + std::to_string(i) + ": " + reference.error + drawn.error + "\n";
            continue;
        }
        ++f.judged;
        const Verdict v = comparePictures(drawn.rgba, reference.rgba, kSide);
        if (v.visiblyUnlike())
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

// The targets that write the document's own elements bind every place, gradients' stops too.
TEST(TokenJudge, GeneratedDocumentsFollowTheirTokensInTheDocumentTargets)
{
    constexpr std::uint64_t kSeed = 67, kCount = 48;
    std::vector<std::string> sources;
    for (std::uint64_t i = 0; i < kCount; ++i)
        sources.push_back(generateEditorDocument(kSeed, i).write());
    const Finds f = judge(batchOf(std::move(sources)), {{K::cssVarSVG, nullptr}, {K::reactTSX, "react"}});
    std::printf("token judge: %zu drawings judged, %zu finds\n%s", f.judged, f.lines.size(), f.problems.c_str());
    if (f.problems.find("no toolchain") == std::string::npos)
        EXPECT_EQ(f.judged, 2 * kCount) << f.problems;
    EXPECT_TRUE(f.lines.empty()) << f.lines.size() << " finds:" << listed(f.lines);
}

// Vue and React Native draw the walk's shapes: every flat paint follows its token (their
// gradients keep their stops as written, so the series has none).
TEST(TokenJudge, GeneratedDocumentsFollowTheirTokensInTheShapeTargets)
{
    constexpr std::uint64_t kSeed = 67, kCount = 32;
    EditorOptions options;
    options.families = EditorFamilies::all().without(EditorFamily::gradients).without(EditorFamily::patterns);
    std::vector<std::string> sources;
    for (std::uint64_t i = 0; i < kCount; ++i)
        sources.push_back(generateEditorDocument(kSeed, i, options).write());
    const Finds f = judge(batchOf(std::move(sources)), {{K::vueSFC, "vue"}, {K::reactNative, "react-native"}});
    std::printf("token judge: %zu drawings judged, %zu finds\n%s", f.judged, f.lines.size(), f.problems.c_str());
    if (f.problems.find("no toolchain") == std::string::npos)
        EXPECT_EQ(f.judged, 2 * kCount) << f.problems;
    EXPECT_TRUE(f.lines.empty()) << f.lines.size() << " finds:" << listed(f.lines);
}

} // namespace
} // namespace norv
