// Every native target in every colour mode draws what its source draws, or names what it
// loses: each icon's output is converted back to SVG by the tools in tools/ and drawn beside
// its source, with the host's colour a purple tint (an icon that ignores it shows). Over
// the shared icons and small icons with what they lack: skewed and elliptical gradients,
// dashes and their offsets, strokes under non-uniform scales, translucent layers, a path of
// 3,000 curves and names too long for a file system. Fixtures whose faults only show large
// are drawn again at 256 px.
#include "native_fixtures.h"
#include "render_compare.h"
#include "svg_raster.h"
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "codegen/targets/dtcg_tokens_target.h"
#include "document/canon_hex.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "geometry/shape_walker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace norv {
namespace {

using K = CodegenTargetKind;
using W = CodegenWarning::Kind;

const char* const kTint = "#8e24aa";
constexpr int kSize = 48;
// A rendering differs when more than 1 % of its pixels do.
constexpr std::size_t kMaxPixelsOff = kSize * kSize / 100;

// How the host colours an icon of the target.
enum class Tinting {
    paints,   // single tint recolours the flat paints; gradients keep their colours
    templateImage, // single tint recolours every pixel, alpha kept
    symbol,   // every mode draws every pixel in the host's colour (a symbol)
};

struct Row {
    K kind;
    const char* converter;   // the tool that converts an icon's file back to SVG
    const char* extension;   // of the per-icon files, which come first and in job order
    bool currentColourIsHost; // outside single tint currentColor takes the host's colour, else black
    Tinting tinting;
};

const Row kRows[] = {
    {K::androidVD, "vector_drawable_to_svg.py", ".xml", true, Tinting::paints},
    {K::compose, "compose_to_svg.py", ".kt", true, Tinting::paints},
    {K::flutter, "flutter_to_svg.py", ".dart", false, Tinting::paints},
    {K::swiftUIPath, "swiftui_to_svg.py", ".swift", true, Tinting::paints},
    {K::swiftUIAsset, nullptr, ".svg", false, Tinting::templateImage},
    {K::sfSymbol, "sf_symbol_to_svg.py", ".svg", true, Tinting::symbol},
};

// Losses each fixture must name, or not, per target; a target not listed for a fixture
// must draw it like its source.
struct Expectation {
    const char* icon;
    K kind;
    std::optional<W> warning; // nullopt: drawn like the source, nothing named
};

const Expectation kExpectations[] = {
    {"skewed-gradient", K::androidVD, W::skewedGradient},
    {"skewed-gradient", K::compose, std::nullopt},
    {"skewed-gradient", K::flutter, std::nullopt},
    {"skewed-gradient", K::swiftUIPath, std::nullopt},
    {"elliptical-gradient", K::androidVD, W::skewedGradient},
    {"elliptical-gradient", K::compose, std::nullopt},
    {"elliptical-gradient", K::flutter, std::nullopt},
    {"elliptical-gradient", K::swiftUIPath, std::nullopt},
    {"dashes", K::androidVD, std::nullopt},
    {"dashes", K::compose, std::nullopt},
    {"dashes", K::flutter, std::nullopt},
    {"dashes", K::swiftUIPath, std::nullopt},
    {"dashes", K::sfSymbol, std::nullopt},
    {"dash-offsets", K::androidVD, std::nullopt},
    {"dash-offsets", K::compose, std::nullopt},
    {"dash-offsets", K::flutter, std::nullopt},
    {"dash-offsets", K::swiftUIPath, std::nullopt},
    {"dash-offsets", K::sfSymbol, std::nullopt},
    {"dashed-rings", K::androidVD, std::nullopt},
    {"dashed-rings", K::compose, std::nullopt},
    {"dashed-rings", K::flutter, std::nullopt},
    {"dashed-rings", K::swiftUIPath, std::nullopt},
    {"dashed-rings", K::sfSymbol, std::nullopt},
    {"turned-gradients", K::androidVD, W::skewedGradient},
    {"turned-gradients", K::compose, std::nullopt},
    {"turned-gradients", K::flutter, std::nullopt},
    {"turned-gradients", K::swiftUIPath, std::nullopt},
    {"uneven-stroke", K::androidVD, W::unevenStroke},
    {"uneven-stroke", K::compose, W::unevenStroke},
    {"uneven-stroke", K::flutter, W::unevenStroke},
    {"uneven-stroke", K::swiftUIPath, W::unevenStroke},
    {"uneven-stroke", K::sfSymbol, W::unevenStroke},
    {"uneven-stroke", K::swiftUIAsset, std::nullopt},
    {"translucent-layer", K::sfSymbol, W::translucentLayers},
    {"translucent-layer", K::compose, std::nullopt},
    {"long-path", K::compose, std::nullopt},
    {"long-path", K::sfSymbol, std::nullopt},
};

// The source as a square image with currentColor in `host`.
std::string sourceSVG(const SVGDocument& document, const std::string& host)
{
    SVGDocument copy = SVGParser().parse(test::squareSVG(document));
    copy.root->setAttr("color", host);
    return SVGSerializer::serialize(copy);
}

// A converted icon with every flat fill and stroke colour in the tint: what single tint
// draws where the host recolours the paints.
std::string tintedPaints(const std::string& converted)
{
    SVGDocument copy = SVGParser().parse(converted);
    copy.root->walkElements([](SVGElement& e) {
        for (const char* name : {"fill", "stroke"})
            if (const std::string* v = e.findAttr(name); v && CanonHex::canonical(*v))
                e.setAttr(name, std::string(kTint));
    });
    return SVGSerializer::serialize(copy);
}

// Drawings by their SVG text: outputs that convert back to the same text in several modes
// (the colour modes of a symbol, tokens bound to the colours they stand for) draw once.
class Drawings {
public:
    std::optional<test::Pixels> of(const std::string& svg)
    {
        {
            std::lock_guard lock(mutex_);
            if (auto it = drawn_.find(svg); it != drawn_.end())
                return it->second;
        }
        auto pixels = test::rasterize(svg, kSize);
        std::lock_guard lock(mutex_);
        return drawn_.emplace(svg, std::move(pixels)).first->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::optional<test::Pixels>> drawn_;
};

struct ModeRun {
    std::vector<std::string> converted; // each icon's output as SVG, in job order
    std::map<std::string, std::set<W>> warnings; // by icon
};

// The target's outputs of every job converted back to SVG; those of the jobs before
// `firstConverted` are generated but left empty.
ModeRun convertedRun(const Row& row, CodegenColorMode mode, const std::vector<CodegenJob>& jobs,
                     const fs::path& folder, std::size_t firstConverted = 0)
{
    CodegenOptions options;
    options.colorMode = mode;
    options.tokenMap = mode == CodegenColorMode::tokenBound ? test::awkwardTokenMap() : CodegenTokenMap{};
    options.assetCatalogName = "Icons.xcassets";
    std::vector<CodegenWarning> warnings;
    const auto outputs = makeCodegenTarget(row.kind)->emitWithWarnings(jobs, options, warnings);
    ModeRun run;
    for (const auto& w : warnings) {
        EXPECT_EQ(w.target, row.kind);
        run.warnings[w.icon].insert(w.kind);
    }
    std::vector<const CodegenOutput*> files;
    for (const auto& o : outputs)
        if (o.relativePath.ends_with(row.extension) && files.size() < jobs.size())
            files.push_back(&o);
    EXPECT_EQ(files.size(), jobs.size()) << rawValue(row.kind);
    fs::create_directories(folder);
    std::string options_;
    options_ += " --tint " + test::shellQuote(kTint);
    for (const auto& o : outputs) {
        if (o.relativePath == "compose/Tokens.kt") {
            std::ofstream(folder / "Tokens.kt", std::ios::binary) << o.contents;
            options_ += " --tokens " + test::shellQuote((folder / "Tokens.kt").string());
        }
    }
    if (row.kind == K::androidVD && mode == CodegenColorMode::tokenBound) {
        for (const auto& o : DTCGTokensTarget().emit(jobs, options))
            if (o.relativePath.ends_with("colors.xml")) {
                std::ofstream(folder / "colors.xml", std::ios::binary) << o.contents;
                options_ += " --colors " + test::shellQuote((folder / "colors.xml").string());
            }
    }
    std::string args;
    for (std::size_t i = firstConverted; i < files.size(); ++i) {
        const auto n = std::to_string(i);
        std::ofstream(folder / ("out" + n), std::ios::binary) << files[i]->contents;
        args += " " + test::shellQuote((folder / ("out" + n)).string()) + " " +
                test::shellQuote((folder / ("back" + n + ".svg")).string());
    }
    if (row.converter && !args.empty()) {
        const auto r = test::runCommand(
            test::shellQuote(test::python()) + " " + test::shellQuote((fs::path(NORV_CODEGEN_TEST_DIR) / "tools" / row.converter).string()) +
            options_ + args);
        EXPECT_EQ(r.status, 0) << rawValue(row.kind) << " " << rawValue(mode) << "\n" << r.output.substr(0, 4000);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto n = std::to_string(i);
        if (i < firstConverted) {
            run.converted.emplace_back();
            continue;
        }
        try {
            run.converted.push_back(row.converter ? test::readFile(folder / ("back" + n + ".svg")) : files[i]->contents);
        } catch (const std::exception&) {
            run.converted.emplace_back();
        }
    }
    return run;
}

TEST(NativeRenderTable, EveryTargetAndModeDrawsItsSourceOrNamesTheLoss)
{
    const std::vector<CodegenJob> jobs = test::nativeRenderJobs();
    if (jobs.size() <= test::nativeFixtureJobs().size())
        GTEST_SKIP() << "no shared icons";
    // What the walk itself leaves out (clip paths, masks, filters) is named once per icon.
    std::vector<bool> walkLoss(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        walkLoss[i] = !ShapeWalker::shapesWithWarnings(*jobs[i].document).warnings.empty();
    // Where the first run judged the same outputs (the sanitizers see nothing of the
    // converters and the drawing), every target and mode still generates every icon, and
    // the fixtures alone are converted back and drawn.
    const std::size_t firstDrawn = test::judgedInFirstRun() ? jobs.size() - test::nativeFixtureJobs().size() : 0;
    // Each source drawn once per host colour.
    std::vector<std::optional<test::Pixels>> sourceIn[2];
    for (int host = 0; host < 2; ++host) {
        sourceIn[host].resize(jobs.size());
        test::parallelFor(jobs.size(), [&](std::size_t i, int) {
            if (i >= firstDrawn)
                sourceIn[host][i] = test::rasterize(sourceSVG(*jobs[i].document, host ? kTint : "#000000"), kSize);
        });
    }

    test::TempDir dir;
    Drawings drawings;
    std::vector<std::string> failures;
    std::map<std::pair<std::string, K>, std::set<W>> named;   // warnings by icon and target
    std::set<std::pair<std::string, K>> drawnUnlike;          // icons that render unlike their source
    // Every target and mode converted back first, a few converters at a time.
    const auto& modes = allCodegenColorModes();
    std::vector<ModeRun> runs(std::size(kRows) * modes.size());
    test::parallelFor(runs.size(), [&](std::size_t r, int) {
        const Row& row = kRows[r / modes.size()];
        const CodegenColorMode mode = modes[r % modes.size()];
        runs[r] = convertedRun(row, mode, jobs, dir.path() / (std::string(rawValue(row.kind)) + "-" +
                                                               std::string(rawValue(mode))),
                             firstDrawn);
    });
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Row& row = kRows[r / modes.size()];
        const CodegenColorMode mode = modes[r % modes.size()];
        const ModeRun& run = runs[r];
        // Single tint recolours what the frozen output draws.
        const ModeRun& frozen = runs[r - r % modes.size()];
        const std::string label = std::string(rawValue(row.kind)) + " " + std::string(rawValue(mode));
        ASSERT_EQ(run.converted.size(), jobs.size()) << label;
        ASSERT_EQ(frozen.converted.size(), jobs.size()) << label;
        const bool tinted = mode == CodegenColorMode::singleTint;
        const bool wholeTint = row.tinting == Tinting::symbol || (tinted && row.tinting == Tinting::templateImage);
        std::mutex mutex;
        test::parallelFor(jobs.size(), [&](std::size_t i, int) {
            static const std::set<W> none;
            const auto found = run.warnings.find(jobs[i].basename);
            const auto& w = found == run.warnings.end() ? none : found->second;
            {
                std::lock_guard lock(mutex);
                named[{jobs[i].basename, row.kind}].insert(w.begin(), w.end());
            }
            if (i < firstDrawn)
                return;
            std::optional<test::Pixels> expected, actual = drawings.of(run.converted[i]);
            if (wholeTint) {
                expected = sourceIn[0][i];
                if (expected)
                    expected = test::silhouette(*expected, kTint);
                if (actual)
                    actual = test::silhouette(*actual, kTint);
            } else if (tinted) {
                expected = drawings.of(tintedPaints(frozen.converted[i]));
            } else {
                expected = sourceIn[row.currentColourIsHost ? 1 : 0][i];
            }
            const bool unlike = !expected || !actual || test::pixelsOff(*expected, *actual) > kMaxPixelsOff;
            std::lock_guard lock(mutex);
            if (!unlike)
                return;
            drawnUnlike.insert({jobs[i].basename, row.kind});
            const bool lossNamed = !w.empty() || (walkLoss[i] && row.kind != K::swiftUIAsset);
            if (!lossNamed)
                failures.push_back(label + ": " + jobs[i].basename + (expected && actual ? "" : " (not rendered)"));
        });
    }
    std::sort(failures.begin(), failures.end());
    std::string list;
    for (std::size_t i = 0; i < failures.size() && i < 2000; ++i)
        list += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " icons render unlike their source with no loss named:"
                                  << list;

    for (const auto& e : kExpectations) {
        const auto key = std::pair{std::string(e.icon), e.kind};
        const auto& warnings = named[key];
        if (e.warning) {
            EXPECT_TRUE(warnings.count(*e.warning)) << e.icon << " through " << rawValue(e.kind)
                                                    << " does not name its loss";
        } else {
            EXPECT_TRUE(warnings.empty()) << e.icon << " through " << rawValue(e.kind) << " names a loss";
            EXPECT_FALSE(drawnUnlike.count(key)) << e.icon << " through " << rawValue(e.kind)
                                                 << " renders unlike its source";
        }
    }
}

// --- Drawn large ------------------------------------------------------------------------

constexpr int kLargeSize = 256;

// At 256 px, where a tenth of a unit shows, the outputs put every edge where the source
// does: shapes filled under a gradient's matrix, dashes round curves and ellipses.
TEST(NativeRenderTable, DrawnLargeEveryEdgeStaysWhereTheSourcePutsIt)
{
    const struct {
        const char* icon;
        K kind;
        // librsvg dashes a curve along chords, which tilts each dash's end by up to a
        // quarter pixel: a dashed source is drawn eight times larger and shrunk.
        bool supersampled;
    } cases[] = {
        {"turned-gradients", K::swiftUIPath, false}, {"turned-gradients", K::compose, false},
        {"turned-gradients", K::flutter, false},     {"elliptical-gradient", K::swiftUIPath, false},
        {"skewed-gradient", K::swiftUIPath, false},  {"dashed-rings", K::androidVD, true},
        {"dashed-rings", K::compose, true},          {"dashed-rings", K::flutter, true},
        {"dashes", K::androidVD, true},              {"far-gradient", K::flutter, false},
        {"far-gradient", K::compose, false},         {"far-gradient", K::swiftUIPath, false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto& fixtures = test::nativeFixtureJobs();
        const auto job = std::find_if(fixtures.begin(), fixtures.end(), [&](const auto& j) { return j.basename == c.icon; });
        ASSERT_NE(job, fixtures.end()) << c.icon;
        const Row& row = *std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) { return r.kind == c.kind; });
        const auto run = convertedRun(row, CodegenColorMode::frozen, {*job}, dir.path() / (std::string(c.icon) + "-" +
                                                                                          std::string(rawValue(c.kind))));
        ASSERT_EQ(run.converted.size(), 1u);
        const std::string source = sourceSVG(*job->document, row.currentColourIsHost ? kTint : "#000000");
        const auto expected = c.supersampled ? test::renderSupersampledWithRsvg(source, kLargeSize, 8)
                                             : test::rasterize(source, kLargeSize);
        const auto actual = test::rasterize(run.converted[0], kLargeSize);
        ASSERT_TRUE(expected && actual) << c.icon << " through " << rawValue(c.kind);
        EXPECT_LE(test::pixelsOff(*expected, *actual), test::kVisiblePixels) << c.icon << " through " << rawValue(c.kind);
    }
}

// A symbol's stroke outlines are one area each: drawn at 256 px, no hairline shows where
// their pieces meet, on the shared icons (outline sets among them) and curved fixtures.
TEST(NativeRenderTable, SymbolStrokeOutlinesHaveNoSeams)
{
    std::vector<CodegenJob> jobs;
    for (const auto& job : test::nativeRenderJobs()) {
        const auto walk = ShapeWalker::shapesWithWarnings(*job.document);
        const bool stroked = std::any_of(walk.shapes.begin(), walk.shapes.end(),
                                         [](const DrawableShape& s) { return s.stroke.kind != Paint::Kind::none; });
        if (stroked && walk.warnings.empty())
            jobs.push_back(job);
    }
    const Row& row = *std::find_if(std::begin(kRows), std::end(kRows), [](const Row& r) { return r.kind == K::sfSymbol; });
    test::TempDir dir;
    const auto run = convertedRun(row, CodegenColorMode::frozen, jobs, dir.path());
    ASSERT_EQ(run.converted.size(), jobs.size());
    std::mutex mutex;
    std::vector<std::string> failures;
    test::parallelFor(jobs.size(), [&](std::size_t i, int) {
        if (run.warnings.count(jobs[i].basename))
            return; // drawn otherwise, and said so
        const auto source = test::rasterize(sourceSVG(*jobs[i].document, "#000000"), kLargeSize);
        const auto symbol = test::rasterize(run.converted[i], kLargeSize);
        const std::size_t seams = source && symbol ? test::seamPixels(*source, *symbol, kLargeSize) : 1;
        std::lock_guard lock(mutex);
        if (seams > 0)
            failures.push_back(jobs[i].basename + ": " + std::to_string(seams) + " px");
    });
    std::sort(failures.begin(), failures.end());
    std::string list;
    for (std::size_t i = 0; i < failures.size() && i < 200; ++i)
        list += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << jobs.size() << " symbols show seams:" << list;
}

} // namespace
} // namespace norv
