// What each target draws of an icon, rendered beside its source: the shared icons and icons
// with real-world effects (design-tool drop and inner shadows, blur, colour matrices, blend
// modes, luminance masks) and SVG's implicit black, through every target and colour mode.
// Each output draws what its source draws, in the tinted colour where the mode binds one,
// or the run's warnings name what it lost. Web components are rendered by their frameworks'
// own server renderers; rsvg-convert draws every picture.
#include "web_toolchain_support.h"

#include "render_compare.h"
#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "document/canon_hex.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace norv {
namespace {

// Never black, so an icon that ignores the tint or its token shows.
constexpr const char* kTint = "#e0457b";
constexpr const char* kInk = "#1e88e5";

// An icon, and what a target that draws the shape walk's shapes must name as lost.
struct Fixture {
    const char* name;
    const char* svg;
    std::vector<std::string> walkLoses;
};

const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> list = {
        // A design tool's drop shadow: the shape, then its shadow blended under it.
        {"drop-shadow",
         R"~(<svg width="48" height="48" viewBox="0 0 48 48" fill="none" xmlns="http://www.w3.org/2000/svg"><g filter="url(#filter0_d_1_2)"><rect x="8" y="6" width="32" height="32" rx="6" fill="#1E88E5"/></g><defs><filter id="filter0_d_1_2" x="2" y="2" width="44" height="44" filterUnits="userSpaceOnUse" color-interpolation-filters="sRGB"><feFlood flood-opacity="0" result="BackgroundImageFix"/><feColorMatrix in="SourceAlpha" type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 127 0" result="hardAlpha"/><feOffset dy="2"/><feGaussianBlur stdDeviation="2"/><feComposite in2="hardAlpha" operator="out"/><feColorMatrix type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.5 0"/><feBlend mode="normal" in2="BackgroundImageFix" result="effect1_dropShadow_1_2"/><feBlend mode="normal" in="SourceGraphic" in2="effect1_dropShadow_1_2" result="shape"/></filter></defs></svg>)~",
         {"filter"}},
        {"inner-shadow",
         R"~(<svg width="48" height="48" viewBox="0 0 48 48" fill="none" xmlns="http://www.w3.org/2000/svg"><g filter="url(#filter0_i_3_4)"><circle cx="24" cy="24" r="18" fill="#43A047"/></g><defs><filter id="filter0_i_3_4" x="6" y="6" width="36" height="40" filterUnits="userSpaceOnUse" color-interpolation-filters="sRGB"><feFlood flood-opacity="0" result="BackgroundImageFix"/><feBlend mode="normal" in="SourceGraphic" in2="BackgroundImageFix" result="shape"/><feColorMatrix in="SourceAlpha" type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 127 0" result="hardAlpha"/><feOffset dy="4"/><feGaussianBlur stdDeviation="2"/><feComposite in2="hardAlpha" operator="arithmetic" k2="-1" k3="1"/><feColorMatrix type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.6 0"/><feBlend mode="normal" in2="shape" result="effect1_innerShadow_3_4"/></filter></defs></svg>)~",
         {"filter"}},
        // A soft glow behind a bar that has no fill of its own (SVG paints it black).
        {"blur",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1.5"/></filter><circle cx="12" cy="12" r="7" fill="#fb8c00" filter="url(#soft)"/><path d="M7 11h10v3H7z"/></svg>)~",
         {"filter"}},
        {"colour-matrix",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><linearGradient id="g" x2="1"><stop offset="0" stop-color="#e53935"/><stop offset="1" stop-color="#fdd835"/></linearGradient><filter id="hue"><feColorMatrix type="hueRotate" values="90"/></filter><filter id="grey" color-interpolation-filters="sRGB"><feColorMatrix type="saturate" values="0.2"/><feComponentTransfer><feFuncR type="linear" slope="1.2"/><feFuncG type="table" tableValues="0 0.5 1"/><feFuncB type="gamma" amplitude="1" exponent="0.8"/><feFuncA type="identity"/></feComponentTransfer></filter></defs><rect x="2" y="2" width="20" height="9" fill="url(#g)" filter="url(#hue)"/><rect x="2" y="13" width="20" height="9" fill="url(#g)" filter="url(#grey)"/></svg>)~",
         {"filter"}},
        {"blend-modes",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><filter id="screen" x="0" y="0" width="100%" height="100%"><feFlood flood-color="#3949ab" result="f"/><feBlend in="SourceGraphic" in2="f" mode="screen"/></filter></defs><g style="isolation:isolate"><circle cx="9" cy="10" r="7" fill="#e53935"/><circle cx="15" cy="10" r="7" fill="#1e88e5" style="mix-blend-mode:multiply"/><rect x="4" y="17" width="16" height="6" fill="#fdd835" filter="url(#screen)"/></g></svg>)~",
         {"filter", "blend mode"}},
        // Masks by luminance: white lets through, black (written or SVG's own) holds back,
        // a gradient fades; a design tool's mask-type too.
        {"luminance-mask",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><mask id="m" maskUnits="userSpaceOnUse" x="0" y="0" width="24" height="24"><linearGradient id="fade" x2="1"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#000"/></linearGradient><rect width="24" height="24" fill="white"/><circle cx="12" cy="10" r="4" fill="black"/><path d="M6 12h4v4H6z"/><rect y="17" width="24" height="7" fill="url(#fade)"/></mask><mask id="f" style="mask-type:luminance" maskUnits="userSpaceOnUse" x="0" y="0" width="24" height="24"><path d="M12 1l11 11-11 11L1 12z" fill="white"/></mask><g mask="url(#f)"><rect x="1" y="1" width="22" height="22" rx="4" fill="#8e24aa" mask="url(#m)"/></g></svg>)~",
         {"mask"}},
        // Shapes with no fill, a stop with no colour: SVG's implicit black.
        {"implicit-black",
         R"~(<svg role="img" viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg"><title>Brand</title><path d="M3 3h18v4H3zM3 10h12v4H3z"/><circle cx="18" cy="18" r="4"/></svg>)~",
         {}},
        {"emoji-with-black-parts",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><circle fill="#FFCC4D" cx="18" cy="18" r="18"/><ellipse cx="12" cy="14" rx="2.5" ry="3.5"/><ellipse cx="24" cy="14" rx="2.5" ry="3.5"/><path d="M10 24h16v3H10z"/><path fill="#000" d="M16 30h4v2h-4z"/></svg>)~",
         {}},
        {"stop-without-colour",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><linearGradient id="a" x2="0" y2="1"><stop offset="0" stop-color="#ffd54f"/><stop offset="1"/></linearGradient><rect x="2" y="2" width="20" height="20" rx="3" fill="url(#a)"/></svg>)~",
         {}},
    };
    return list;
}

std::vector<CodegenJob> fixtureJobs()
{
    std::vector<CodegenJob> jobs;
    for (const auto& f : fixtures())
        jobs.push_back({f.name, std::make_shared<SVGDocument>(SVGParser().parse(f.svg))});
    return jobs;
}

bool insideMask(const std::vector<const SVGElement*>& path)
{
    return std::any_of(path.begin(), path.end(), [](const SVGElement* e) { return e->name == "mask"; });
}

// The source as a user of the mode expects to see it: in single tint every colour painted
// (not a mask's, which says what shows) in the tint, the current colour included; with a
// token for black, black in the token's colour wherever it is written, in masks and
// gradient stops too. SVG's implicit black counts as black. `stops`: whether the target
// binds gradient stops in single tint.
std::string expectedSVG(const SVGDocument& source, CodegenColorMode mode, bool stops)
{
    SVGDocument doc = SVGParser().parse(test::squareSVG(source));
    if (mode == CodegenColorMode::frozen)
        return SVGSerializer::serialize(doc);
    const bool tint = mode == CodegenColorMode::singleTint;
    stops = stops || !tint;
    const auto replaced = [&](std::string_view value) -> std::optional<std::string> {
        const auto hex = CanonHex::canonical(value);
        if (!hex || (!tint && *hex != "#000000"))
            return std::nullopt;
        return std::string(tint ? kTint : kInk);
    };
    const auto paints = [&](const SVGElement& e) {
        std::vector<std::string> names{"fill", "stroke"};
        if (stops && e.name == "stop")
            names.push_back("stop-color");
        return names;
    };
    const auto setsOwn = [](const SVGElement& e, const std::string& name) {
        return e.attr(name) || e.attr("style").value_or("").find(name + ":") != std::string::npos;
    };
    std::vector<std::pair<SVGElement*, std::vector<const SVGElement*>>> stack{{doc.root.get(), {}}};
    while (!stack.empty()) {
        auto [e, path] = stack.back();
        stack.pop_back();
        path.push_back(e);
        if (!tint || !insideMask(path)) {
            for (const auto& name : paints(*e))
                if (const auto value = e->attr(name))
                    if (auto to = replaced(*value))
                        e->setAttr(name, *to);
            if (const auto style = e->attr("style")) {
                std::string text = *style;
                for (const auto& name : paints(*e)) {
                    const std::regex declaration("(" + name + "\\s*:\\s*)([^;]+)");
                    std::smatch m;
                    if (std::regex_search(text, m, declaration))
                        if (auto to = replaced(m[2].str()))
                            text = m.prefix().str() + m[1].str() + *to + m.suffix().str();
                }
                e->setAttr("style", text);
            }
            if (stops && e->name == "stop" && !setsOwn(*e, "stop-color"))
                e->setAttr("stop-color", std::string(tint ? kTint : kInk));
        }
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (SVGElement* child = it->asElement())
                stack.push_back({child, path});
    }
    if (!setsOwn(*doc.root, "fill")) {
        // A mask's own colours say what shows, SVG's black included: a tint keeps them.
        for (const auto& child : doc.root->children)
            if (SVGElement* e = child.asElement())
                e->walkElements([&](SVGElement& m) {
                    if (tint && m.name == "mask" && !setsOwn(m, "fill"))
                        m.setAttr("fill", std::string("#000000"));
                });
        doc.root->setAttr("fill", std::string(tint ? kTint : kInk));
    }
    if (tint)
        doc.root->setAttr("color", std::string(kTint));
    return SVGSerializer::serialize(doc);
}

// The props a page gives every component of the mode.
std::string propsJSON(CodegenColorMode mode)
{
    switch (mode) {
    case CodegenColorMode::frozen: return "{}";
    case CodegenColorMode::tokenBound: return std::string("{\"ink\": \"") + kInk + "\"}";
    case CodegenColorMode::singleTint: return std::string("{\"tint\": \"") + kTint + "\"}";
    }
    return "{}";
}

// A CSS-variable SVG as a page shows it: its variables set (the ink token) or its text colour
// the tint. rsvg-convert reads no custom properties, so each var() is resolved here.
std::string themedCSSVarSVG(const std::string& svg, CodegenColorMode mode)
{
    static const std::regex var(R"(var\((--[A-Za-z0-9_-]+),\s*([^)]*)\))");
    std::string out;
    auto from = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), var), end; it != end; ++it) {
        out.append(from, (*it)[0].first);
        out += (*it)[1].str() == "--icon-ink" ? std::string(kInk) : (*it)[2].str();
        from = (*it)[0].second;
    }
    out.append(from, svg.cend());
    if (mode == CodegenColorMode::singleTint)
        out = std::regex_replace(out, std::regex("<svg "), std::string("<svg color=\"") + kTint + "\" ", std::regex_constants::format_first_only);
    return out;
}

const std::vector<CodegenTargetKind>& drawingWebTargets()
{
    static const std::vector<CodegenTargetKind> kinds{CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                                      CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC,
                                                      CodegenTargetKind::swiftUIAsset};
    return kinds;
}

// Whether the target writes the document's own elements (and binds stops) rather than the
// shape walk's flattened shapes.
bool writesDocument(CodegenTargetKind kind)
{
    return kind == CodegenTargetKind::cssVarSVG || kind == CodegenTargetKind::reactTSX ||
           kind == CodegenTargetKind::swiftUIAsset;
}

struct Rendered {
    std::map<std::pair<CodegenTargetKind, std::size_t>, std::string> svg; // by target and job
    std::vector<CodegenWarning> warnings;
    std::set<CodegenTargetKind> judged; // the targets whose outputs are drawn
};

// Every job through the drawing web targets in the mode, each output as an SVG a page would
// show with the mode's props. `frameworks`: whether the components are rendered by their
// frameworks (else only the targets that write SVG are judged).
Rendered renderWebTargets(const fs::path& toolchain, const fs::path& scratch, const std::vector<CodegenJob>& jobs,
                          CodegenColorMode mode, bool frameworks = true)
{
    Rendered r;
    r.judged = {CodegenTargetKind::cssVarSVG, CodegenTargetKind::swiftUIAsset};
    const CodegenOptions options{mode, {{"#000000", "ink"}, {"#ff0000", "brand"}}, "--icon-",
                                 IdentifierStyle::automatic, false, "Icons.xcassets"};
    auto preview = CodegenEngine().preview(jobs, drawingWebTargets(), options, std::nullopt, false);
    EXPECT_TRUE(preview.failures.empty());
    r.warnings = std::move(preview.warnings);
    const fs::path bundle = scratch / std::string(rawValue(mode));
    CodegenEngine::write(preview.outputs, bundle);
    std::map<std::string, std::size_t> componentJob; // rendered file stem → job, per framework folder
    std::map<CodegenTargetKind, std::size_t> seen;
    for (const auto& out : preview.outputs) {
        const fs::path path(out.relativePath);
        CodegenTargetKind kind;
        if (path.extension() == ".svg" && out.relativePath.rfind("svg/", 0) == 0)
            kind = CodegenTargetKind::cssVarSVG;
        else if (path.extension() == ".svg")
            kind = CodegenTargetKind::swiftUIAsset;
        else if (out.relativePath.rfind("react/", 0) == 0)
            kind = CodegenTargetKind::reactTSX;
        else if (out.relativePath.rfind("react-native/", 0) == 0)
            kind = CodegenTargetKind::reactNative;
        else if (path.extension() == ".vue")
            kind = CodegenTargetKind::vueSFC;
        else
            continue;
        // Outputs come in job order per target.
        const std::size_t job = seen[kind]++;
        if (kind == CodegenTargetKind::cssVarSVG)
            r.svg[{kind, job}] = themedCSSVarSVG(out.contents, mode);
        else if (kind == CodegenTargetKind::swiftUIAsset)
            r.svg[{kind, job}] = out.contents;
        else
            componentJob[path.parent_path().string() + "/" + path.stem().string()] = job;
    }
    if (!frameworks)
        return r;
    const std::pair<const char*, CodegenTargetKind> rendered[] = {{"react", CodegenTargetKind::reactTSX},
                                                                  {"react-native", CodegenTargetKind::reactNative},
                                                                  {"vue", CodegenTargetKind::vueSFC}};
    // The three frameworks in one toolchain run: its start and the compiler's loading once.
    std::vector<test::RenderRun> runs;
    for (const auto& [framework, kind] : rendered)
        runs.push_back({framework, bundle, bundle / (std::string("rendered-") + framework), propsJSON(mode)});
    const auto result = test::renderComponentsOfRuns(toolchain, runs);
    EXPECT_EQ(result.status, 0) << result.output.substr(0, 4000);
    for (const auto& [framework, kind] : rendered) {
        r.judged.insert(kind);
        const fs::path out = bundle / (std::string("rendered-") + framework);
        for (const auto& [stem, job] : componentJob)
            if (stem.rfind(std::string(framework) + "/", 0) == 0) {
                const fs::path file = out / (stem.substr(std::string(framework).size() + 1) + ".svg");
                if (fs::exists(file))
                    r.svg[{kind, job}] = test::readFile(file);
            }
    }
    return r;
}

bool warns(const std::vector<CodegenWarning>& warnings, CodegenTargetKind target, const std::string& icon,
           const std::string& what = {})
{
    return std::any_of(warnings.begin(), warnings.end(), [&](const CodegenWarning& w) {
        return w.target == target && w.icon == icon && (what.empty() || w.removed.what == what);
    });
}

// Renders every job's outputs beside the expected picture; returns "<icon> → <target>:
// <pixels> pixels off" for each output that draws otherwise and has no warning naming a loss.
std::vector<std::string> unexplainedDifferences(const std::vector<CodegenJob>& jobs, const Rendered& r,
                                                CodegenColorMode mode)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    // One job at a time: its expected pictures (with and without stops bound, when they
    // differ) drawn once for all its targets.
    test::parallelFor(jobs.size(), [&](std::size_t j, int) {
        std::map<std::string, std::optional<test::Pixels>> expected; // by expected text
        std::vector<std::string> found;
        for (auto kind : drawingWebTargets()) {
            // The asset catalog keeps the icon's colours in every mode (the catalog's
            // rendering intent tints): its frozen pictures say all.
            if ((kind == CodegenTargetKind::swiftUIAsset && mode != CodegenColorMode::frozen) || !r.judged.count(kind))
                continue;
            const std::string label = jobs[j].basename + " \xE2\x86\x92 " + std::string(displayName(kind));
            const auto it = r.svg.find({kind, j});
            if (it == r.svg.end()) {
                found.push_back(label + " (no output)");
                continue;
            }
            // Both pictures square, the drawing fitted in as a page's box would fit it.
            std::string actualText;
            try {
                actualText = test::squareSVG(SVGParser().parse(it->second));
            } catch (const SVGParseError& e) {
                found.push_back(label + " (does not parse: " + e.description() + ")");
                continue;
            }
            const std::string expectedText = expectedSVG(*jobs[j].document, mode, writesDocument(kind));
            auto picture = expected.find(expectedText);
            if (picture == expected.end())
                picture = expected.emplace(expectedText, test::renderWithRsvg(expectedText, 48)).first;
            const auto actual = test::renderWithRsvg(actualText, 48);
            if (!picture->second || !actual) {
                found.push_back(label + ": not rendered");
                continue;
            }
            // Only a loss of drawing explains a difference (a comment removed does not).
            const bool excused = std::any_of(r.warnings.begin(), r.warnings.end(), [&](const CodegenWarning& w) {
                return w.target == kind && w.icon == jobs[j].basename &&
                       w.kind == CodegenWarning::Kind::removed && w.removed.reason == CodegenLoss::Reason::unsupported;
            });
            if (const auto off = test::pixelsOff(*picture->second, *actual); off > test::kVisiblePixels && !excused)
                found.push_back(label + ": " + std::to_string(off) + " pixels off");
        }
        std::lock_guard lock(mutex);
        failures.insert(failures.end(), found.begin(), found.end());
    });
    std::sort(failures.begin(), failures.end());
    return failures;
}

class CodeFidelity : public ::testing::TestWithParam<CodegenColorMode> {};

// The effect icons and SVG's implicit black through every target: the targets that write the
// document draw them as their source does; the ones that draw the shape walk's shapes name
// each effect they leave out.
TEST_P(CodeFidelity, EffectIconsDrawAsTheirSourceOrTheLossIsNamed)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const CodegenColorMode mode = GetParam();
    const auto jobs = fixtureJobs();
    test::ToolchainScratch scratch(*toolchain);
    const Rendered r = renderWebTargets(*toolchain, scratch.path(), jobs, mode);
    std::string list;
    for (const auto& f : unexplainedDifferences(jobs, r, mode))
        list += "\n  " + f;
    EXPECT_TRUE(list.empty()) << "drawn otherwise than their source, with no loss named:" << list;

    // Every target that draws the shape walk names what it leaves out; the others lose none
    // of the effects.
    const CodegenOptions options{mode, {{"#000000", "ink"}}, "--icon-", IdentifierStyle::automatic, false,
                                 "Icons.xcassets"};
    const auto all = CodegenEngine().preview(jobs, {allCodegenTargetKinds().begin(), allCodegenTargetKinds().end()},
                                             options, std::nullopt, false);
    for (const auto& f : fixtures())
        for (auto kind : allCodegenTargetKinds()) {
            if (kind == CodegenTargetKind::dtcgTokens)
                continue;
            for (const auto& what : f.walkLoses)
                EXPECT_EQ(warns(all.warnings, kind, f.name, what), drawsWalkedShapes(kind))
                    << f.name << " \xE2\x86\x92 " << displayName(kind) << ": " << what;
            if (!drawsWalkedShapes(kind)) {
                EXPECT_FALSE(warns(all.warnings, kind, f.name)) << f.name << " \xE2\x86\x92 " << displayName(kind);
            }
        }
}

// The shared icons through the web targets: each draws what its source draws in the mode.
// Every icon in single tint, where colours change most; every fourth in the other modes.
TEST_P(CodeFidelity, SharedIconsDrawAsTheirSourceOrTheLossIsNamed)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    if (test::sharedIconJobs().empty())
        GTEST_SKIP() << "no shared icons";
    const CodegenColorMode mode = GetParam();
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < test::sharedIconJobs().size(); ++i)
        if (mode == CodegenColorMode::singleTint || i % 4 == 0)
            jobs.push_back(test::sharedIconJobs()[i]);
    test::ToolchainScratch scratch(*toolchain);
    // Where the first run judged the same outputs, every target still writes every icon,
    // and the components are left unrendered: the sanitizers see nothing of node.
    const Rendered r = renderWebTargets(*toolchain, scratch.path(), jobs, mode, !test::judgedInFirstRun());
    const auto failures = unexplainedDifferences(jobs, r, mode);
    std::string list;
    for (const auto& f : failures)
        list += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << failures.size() << " outputs of " << jobs.size()
                                  << " icons drawn otherwise than their source, with no loss named:" << list;
}

INSTANTIATE_TEST_SUITE_P(AllModes, CodeFidelity,
                         ::testing::Values(CodegenColorMode::frozen, CodegenColorMode::tokenBound,
                                           CodegenColorMode::singleTint),
                         [](const auto& info) { return std::string(rawValue(info.param)); });


// Two icons a design tool exported with the same gradient id, each in its own colours.
const char* const kTwinIcons[] = {
    R"~(<svg width="24" height="24" viewBox="0 0 24 24" fill="none" xmlns="http://www.w3.org/2000/svg"><rect x="2" y="2" width="20" height="20" rx="4" fill="url(#paint0_linear_1_2)"/><defs><linearGradient id="paint0_linear_1_2" x1="2" y1="2" x2="22" y2="22" gradientUnits="userSpaceOnUse"><stop stop-color="#FF5722"/><stop offset="1" stop-color="#FFC107"/></linearGradient></defs></svg>)~",
    R"~(<svg width="24" height="24" viewBox="0 0 24 24" fill="none" xmlns="http://www.w3.org/2000/svg"><circle cx="12" cy="12" r="10" fill="url(#paint0_linear_1_2)"/><defs><linearGradient id="paint0_linear_1_2" x1="12" y1="2" x2="12" y2="22" gradientUnits="userSpaceOnUse"><stop stop-color="#3F51B5"/><stop offset="1" stop-color="#00BCD4"/></linearGradient></defs></svg>)~",
};

// The components of both icons rendered side by side in one page, as a page would hold them:
// each draws with its own gradient, and no id occurs twice.
TEST(CodeFidelity, IconsWithEqualIdsDrawEachWithItsOwnGradientInOnePage)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const std::vector<CodegenJob> jobs{
        {"first", std::make_shared<SVGDocument>(SVGParser().parse(kTwinIcons[0]))},
        {"second", std::make_shared<SVGDocument>(SVGParser().parse(kTwinIcons[1]))}};
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    CodegenEngine::write(CodegenEngine()
                             .preview(jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative,
                                             CodegenTargetKind::vueSFC},
                                      CodegenOptions{}, std::nullopt, false)
                             .outputs,
                         bundle);
    // Where the first run rendered the same bundle (the sanitizers see nothing of node), it
    // is only generated and written.
    if (test::judgedInFirstRun())
        return;
    // (framework, the two components placed twice, as a list shows an icon again)
    for (const char* framework : {"react", "react-native", "vue"}) {
        const fs::path page = scratch.path() / (std::string(framework) + ".html");
        const auto r = test::renderPage(*toolchain, bundle, framework, page, R"({"size": 48})",
                                        {"First", "Second", "Second", "First"});
        ASSERT_EQ(r.status, 0) << framework << ": " << r.output.substr(0, 4000);
        const std::string markup = test::readFile(page);
        std::map<std::string, int> ids;
        static const std::regex id(R"re(\bid="([^"]+)")re");
        for (std::sregex_iterator it(markup.begin(), markup.end(), id), end; it != end; ++it)
            ++ids[(*it)[1].str()];
        for (const auto& [name, count] : ids)
            EXPECT_EQ(count, 1) << framework << ": the id " << name << " occurs " << count << " times in\n" << markup;

        // The page as one SVG document, the icons side by side: ids resolve across the whole
        // of it, as they do in a page.
        SVGDocument together = SVGParser().parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + markup + "</svg>");
        int slot = 0;
        for (const auto& child : together.root->children)
            if (SVGElement* icon = child.asElement())
                icon->setAttr("x", std::to_string(48 * slot++));
        ASSERT_EQ(slot, 4) << markup;
        for (int i = 0; i < slot; ++i) {
            together.root->setAttr("viewBox", std::to_string(48 * i) + " 0 48 48");
            const auto drawn = test::renderWithRsvg(SVGSerializer::serialize(together), 48);
            const auto& source = *jobs[i == 1 || i == 2 ? 1 : 0].document;
            const auto expected = test::renderWithRsvg(test::squareSVG(source), 48);
            ASSERT_TRUE(drawn && expected);
            EXPECT_LE(test::pixelsOff(*expected, *drawn), test::kVisiblePixels)
                << framework << ": icon " << i << " of the page draws otherwise than its source\n" << markup;
        }
    }
}

// `<Icon tint="#f00"/>` compiles for every single-tint icon, whether its source writes its
// colours or leaves them to SVG's black.
TEST(CodeFidelity, EverySingleTintComponentTakesATint)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    std::vector<CodegenJob> jobs = fixtureJobs();
    for (std::size_t i = 0; i < test::sharedIconJobs().size(); i += 4)
        jobs.push_back(test::sharedIconJobs()[i]);
    CodegenOptions options;
    options.colorMode = CodegenColorMode::singleTint;
    options.emitBarrel = true;
    test::ToolchainScratch scratch(*toolchain);
    const auto outputs =
        CodegenEngine().preview(jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative}, options, std::nullopt, false)
            .outputs;
    CodegenEngine::write(outputs, scratch.path());
    std::string usage = "import * as React from \"react\";\nimport * as Web from \"./react\";\n"
                        "import * as Native from \"./react-native\";\n\nexport const all = [\n";
    for (const auto& out : outputs)
        if (out.relativePath.ends_with(".tsx")) {
            const std::string name = fs::path(out.relativePath).stem().string();
            usage += std::string("  <") + (out.relativePath.rfind("react/", 0) == 0 ? "Web." : "Native.") + name +
                     " tint=\"#f00\" />,\n";
        }
    usage += "];\n";
    std::ofstream(scratch.path() / "usage.tsx", std::ios::binary) << usage;
    // Where the first run type-checked the same text (the sanitizers see nothing of tsc), the
    // components are only generated and written.
    if (test::judgedInFirstRun())
        return;
    std::ofstream(scratch.path() / "tsconfig.json", std::ios::binary) << R"({
  "compilerOptions": {
    "strict": true, "noEmit": true, "jsx": "react", "target": "es2020", "module": "esnext",
    "moduleResolution": "bundler", "lib": ["es2020", "dom"], "types": [], "skipLibCheck": true,
    "isolatedModules": true
  },
  "include": ["usage.tsx"]
})";
    const auto r = test::runCommand(test::shellQuote((*toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                                    test::shellQuote((scratch.path() / "tsconfig.json").string()));
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 6000);
}

} // namespace
} // namespace norv
