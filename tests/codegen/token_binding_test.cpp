// Token-bound colour mode binds a named colour wherever the document paints it: as an
// attribute, in a style attribute and in a class rule of a style sheet, in every target
// that binds tokens.
#include "codegen/codegen_engine.h"
#include "codegen/codegen_format.h"
#include "document/palette_scanner.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace norv {
namespace {

// A class-sheet colour, a style-attribute colour, an attribute colour and a stop colour
// written in a style attribute, each painted once.
const char* const kThreePlaces =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 8"><style>.st0{fill:#197cf1}.st1{stroke:#eee;stroke-width:2}</style>)~"
    R"~(<defs><linearGradient id="g"><stop offset="0" style="stop-color:#c00000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>)~"
    R"~(<rect class="st0" width="8" height="8"/><rect x="8" width="8" height="8" style="fill:#ff8000"/>)~"
    R"~(<rect x="16" width="8" height="8" fill="#008000"/><rect x="24" width="8" height="8" fill="url(#g)"/></svg>)~";

const CodegenTokenMap kNamed{{"#197cf1", "brand"}, {"#ff8000", "accent"}, {"#008000", "ok"}, {"#c00000", "alert"}};

CodegenOptions tokenOptions()
{
    CodegenOptions o;
    o.colorMode = CodegenColorMode::tokenBound;
    o.tokenMap = kNamed;
    o.cssVarPrefix = "--icon-";
    o.assetCatalogName = "Icons.xcassets";
    return o;
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

std::string fileOf(CodegenTargetKind kind, const std::string& svg, std::string_view pathPart,
                   const CodegenOptions& options = tokenOptions())
{
    auto job = CodegenJob{"swatch", std::make_shared<SVGDocument>(SVGParser().parse(svg))};
    for (const auto& o : makeCodegenTarget(kind)->emit({job}, options))
        if (o.relativePath.find(pathPart) != std::string::npos)
            return o.contents;
    ADD_FAILURE() << "no output at " << pathPart;
    return {};
}

// The CSS-variable file binds each place, the rest of the sheet and its class prefixing kept.
TEST(TokenBinding, CssVariableSvgBindsSheetStyleAndAttributeColours)
{
    const std::string out = fileOf(CodegenTargetKind::cssVarSVG, kThreePlaces, "svg/");
    for (const auto& [hex, name] : kNamed)
        EXPECT_EQ(occurrences(out, hex), occurrences(out, "var(--icon-" + name + ", " + hex + ")"))
            << hex << " painted unbound in\n" << out;
    for (const auto& [hex, name] : kNamed)
        EXPECT_GE(occurrences(out, "var(--icon-" + name + ", " + hex + ")"), 1u) << hex << " lost in\n" << out;
    // What no token names stays as written, and the classes stay the icon's own.
    EXPECT_NE(out.find("stroke:#eee;stroke-width:2"), std::string::npos) << out;
    EXPECT_EQ(out.find(".st0&#123;"), std::string::npos) << "class left unprefixed:\n" << out;
    // Read back as a palette, with every variable resolved to its fallback, it lists what the source does.
    std::string resolved = out;
    for (const auto& [hex, name] : kNamed)
        for (std::string v = "var(--icon-" + name + ", " + hex + ")"; resolved.find(v) != std::string::npos;)
            resolved.replace(resolved.find(v), v.size(), hex);
    EXPECT_EQ(SVGPaletteScanner::scan(resolved).size(), SVGPaletteScanner::scan(kThreePlaces).size()) << resolved;
}

// The component targets take each named colour as a prop whose default is the colour: the
// colour is written once, as that default, and nowhere else, gradients' stops included.
TEST(TokenBinding, ComponentTargetsTakeEveryNamedColourAsAProp)
{
    const struct {
        CodegenTargetKind kind;
        const char* path;
    } targets[] = {
        {CodegenTargetKind::reactTSX, "react/Swatch"},
        {CodegenTargetKind::vueSFC, "vue/Swatch"},
        {CodegenTargetKind::reactNative, "react-native/Swatch"},
    };
    for (const auto& t : targets) {
        const std::string out = fileOf(t.kind, kThreePlaces, t.path);
        for (const auto& [hex, name] : kNamed) {
            EXPECT_EQ(occurrences(out, hex), 1u) << hex << " in " << t.path << ":\n" << out;
            EXPECT_NE(out.find(name), std::string::npos) << name << " in " << t.path << ":\n" << out;
        }
    }
}

// The native targets bind each named colour, a gradient's stops too, as they bind a fill:
// the colour's literal is written only where its token is defined (the view's or widget's
// default, the Tokens object, the colour resource), and never where the icon paints.
TEST(TokenBinding, NativeTargetsBindEveryNamedColourStopsIncluded)
{
    using Literal = std::string (*)(std::string_view);
    const struct {
        CodegenTargetKind kind;
        const char* path;
        Literal literal;
        std::size_t definitions; // of each token in the icon's file
        const char* bound;       // how the stop's token is written, "{}" for its name
    } targets[] = {
        {CodegenTargetKind::compose, "compose/Swatch", CodegenColors::composeColorLiteral, 0, "Tokens.{}"},
        {CodegenTargetKind::flutter, "flutter/swatch", CodegenColors::composeColorLiteral, 1, "{}"},
        {CodegenTargetKind::swiftUIPath, "swiftui-path/Swatch", CodegenColors::swiftColorLiteral, 1, "{}"},
        {CodegenTargetKind::androidVD, "drawable/ic_swatch", CodegenColors::androidColorLiteral, 0, "@color/icon_{}"},
    };
    for (const auto& t : targets) {
        const std::string out = fileOf(t.kind, kThreePlaces, t.path);
        for (const auto& [hex, name] : kNamed)
            EXPECT_EQ(occurrences(out, t.literal(hex)), t.definitions) << hex << " in " << t.path << ":\n" << out;
        std::string stop = t.bound;
        stop.replace(stop.find("{}"), 2, "alert");
        EXPECT_NE(out.find(stop), std::string::npos) << stop << " in " << t.path << ":\n" << out;
    }
}

// A stop of a vector drawable's gradient takes a colour resource but no alpha of its own: a
// named translucent stop keeps its colour, and the run says so.
TEST(TokenBinding, VectorDrawableNamesTheTranslucentStopsItCannotBind)
{
    const char* const svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><linearGradient id="g">)~"
        R"~(<stop offset="0" stop-color="#c00000" stop-opacity="0.5"/><stop offset="1" stop-color="#197cf1"/>)~"
        R"~(</linearGradient><rect width="8" height="8" fill="url(#g)"/></svg>)~";
    auto job = CodegenJob{"swatch", std::make_shared<SVGDocument>(SVGParser().parse(svg))};
    for (CodegenColorMode mode : {CodegenColorMode::tokenBound, CodegenColorMode::frozen}) {
        CodegenOptions options = tokenOptions();
        options.colorMode = mode;
        std::vector<CodegenWarning> warnings;
        const auto outputs = makeCodegenTarget(CodegenTargetKind::androidVD)->emitWithWarnings({job}, options, warnings);
        ASSERT_EQ(outputs.size(), 1u);
        const bool token = mode == CodegenColorMode::tokenBound;
        EXPECT_EQ(outputs[0].contents.find("@color/icon_brand") != std::string::npos, token) << outputs[0].contents;
        EXPECT_NE(outputs[0].contents.find("#80C00000"), std::string::npos) << outputs[0].contents;
        std::string losses;
        for (const auto& w : warnings)
            losses += w.description() + "\n";
        EXPECT_EQ(losses.find("gradient stops") != std::string::npos, token) << losses;
    }
}

// Token mode binds the colours a mask is drawn with, as a remap of the source changes them;
// the single tint leaves them as written, or the mask would let another amount through.
TEST(TokenBinding, MaskContentFollowsItsTokensInTheTargetsThatDrawMasks)
{
    const char* const svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><defs><linearGradient id="m">)~"
        R"~(<stop offset="0" stop-color="#c00000"/><stop offset="1" stop-color="#fff"/></linearGradient>)~"
        R"~(<mask id="k"><rect width="8" height="8" fill="url(#m)"/><circle cx="4" cy="4" r="2" style="fill:#197cf1"/></mask></defs>)~"
        R"~(<rect width="8" height="8" fill="#008000" mask="url(#k)"/></svg>)~";
    const CodegenTokenMap named{{"#197cf1", "brand"}, {"#008000", "ok"}, {"#c00000", "alert"}};
    CodegenOptions options = tokenOptions();
    options.tokenMap = named;
    const std::string css = fileOf(CodegenTargetKind::cssVarSVG, svg, "svg/", options);
    for (const auto& [hex, name] : named)
        EXPECT_EQ(occurrences(css, hex), occurrences(css, "var(--icon-" + name + ", " + hex + ")")) << hex << ":\n" << css;
    const std::string react = fileOf(CodegenTargetKind::reactTSX, svg, "react/Swatch", options);
    for (const auto& [hex, name] : named)
        EXPECT_EQ(occurrences(react, hex), 1u) << hex << ":\n" << react;

    options.colorMode = CodegenColorMode::singleTint;
    const std::string tinted = fileOf(CodegenTargetKind::cssVarSVG, svg, "svg/", options);
    for (const char* kept : {"stop-color=\"#c00000\"", "fill:#197cf1"})
        EXPECT_NE(tinted.find(kept), std::string::npos) << kept << ":\n" << tinted;
}

// The token file holds every colour the icons paint, named or not, wherever it is painted.
TEST(TokenBinding, TokenFileHoldsEveryPaintedColour)
{
    CodegenOptions o = tokenOptions();
    o.tokenMap = {{"#008000", "ok"}};
    auto job = CodegenJob{"swatch", std::make_shared<SVGDocument>(SVGParser().parse(kThreePlaces))};
    std::string tokens;
    for (const auto& out : makeCodegenTarget(CodegenTargetKind::dtcgTokens)->emit({job}, o))
        if (out.relativePath == "tokens.json")
            tokens = out.contents;
    for (const auto& colour : SVGPaletteScanner::scan(kThreePlaces))
        EXPECT_NE(tokens.find(colour.color), std::string::npos) << colour.color << " missing from\n" << tokens;
}

} // namespace
} // namespace norv
