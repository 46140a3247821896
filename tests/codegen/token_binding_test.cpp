// Token-bound colour mode binds a named colour wherever the document paints it: as an
// attribute, in a style attribute and in a class rule of a style sheet, in every target
// that binds tokens.
#include "codegen/codegen_engine.h"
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

std::string fileOf(CodegenTargetKind kind, const std::string& svg, std::string_view pathPart)
{
    auto job = CodegenJob{"swatch", std::make_shared<SVGDocument>(SVGParser().parse(svg))};
    for (const auto& o : makeCodegenTarget(kind)->emit({job}, tokenOptions()))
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
// colour is written once, as that default, and nowhere else. Vue and React Native draw the
// walk's shapes, whose gradients keep their stops' colours as written.
TEST(TokenBinding, ComponentTargetsTakeEveryNamedColourAsAProp)
{
    const struct {
        CodegenTargetKind kind;
        const char* path;
        bool bindsStops;
    } targets[] = {
        {CodegenTargetKind::reactTSX, "react/Swatch", true},
        {CodegenTargetKind::vueSFC, "vue/Swatch", false},
        {CodegenTargetKind::reactNative, "react-native/Swatch", false},
    };
    for (const auto& t : targets) {
        const std::string out = fileOf(t.kind, kThreePlaces, t.path);
        for (const auto& [hex, name] : kNamed) {
            if (hex == "#c00000" && !t.bindsStops)
                continue;
            EXPECT_EQ(occurrences(out, hex), 1u) << hex << " in " << t.path << ":\n" << out;
            EXPECT_NE(out.find(name), std::string::npos) << name << " in " << t.path << ":\n" << out;
        }
    }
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
