// Edge cases of the web targets: colour binding, names, escaping and what never reaches
// generated code (script, non-finite numbers).
#include "codegen/codegen_engine.h"
#include "codegen/id_prefix.h"
#include "codegen/identifier.h"
#include "codegen/targets/css_var_svg_target.h"
#include "codegen/targets/react_native_target.h"
#include "codegen/targets/swiftui_asset_target.h"
#include "codegen/targets/react_tsx_target.h"
#include "codegen/targets/vue_sfc_target.h"
#include "codegen/targets/web_support.h"
#include "document/svg_parser.h"
#include "render_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>

namespace norv {
namespace {

CodegenJob job(const std::string& name, const std::string& svg)
{
    return {name, std::make_shared<SVGDocument>(SVGParser().parse(svg))};
}

CodegenOptions opts(CodegenColorMode mode, CodegenTokenMap tokens = {}, bool barrel = true)
{
    return {mode, std::move(tokens), "--icon-", IdentifierStyle::automatic, barrel, "Icons.xcassets"};
}

std::string emitOne(CodegenTargetKind kind, const std::string& svg, const CodegenOptions& o, const std::string& name = "icon")
{
    return makeCodegenTarget(kind)->emit({job(name, svg)}, o).front().contents;
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

const std::string kRed = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h4v4z" fill="#F00"/></svg>)~";

// --- CSS-variable SVG -------------------------------------------------------------

TEST(CSSVarSVGTarget, PaintValuesByMode)
{
    const CodegenTokenMap brand{{"#ff0000", "brand"}};
    struct Case {
        const char* value;
        CodegenColorMode mode;
        CodegenTokenMap tokens;
        std::optional<std::string> expected;
    } cases[] = {
        {"#F00", CodegenColorMode::tokenBound, brand, "var(--icon-brand, #ff0000)"},
        {"red", CodegenColorMode::tokenBound, brand, "var(--icon-brand, #ff0000)"},
        {"#F00", CodegenColorMode::tokenBound, {}, std::nullopt},
        {"#00f", CodegenColorMode::tokenBound, brand, std::nullopt},
        {"#F00", CodegenColorMode::frozen, brand, std::nullopt},
        {"#F00", CodegenColorMode::singleTint, {}, "currentColor"},
        {"url(#g)", CodegenColorMode::singleTint, {}, std::nullopt},
        {"none", CodegenColorMode::singleTint, {}, std::nullopt},
        {"currentColor", CodegenColorMode::singleTint, {}, std::nullopt},
        // Token names that are no CSS identifier become one; the prefix gets its "--".
        {"#F00", CodegenColorMode::tokenBound, {{"#ff0000", "brand accent/2"}}, "var(--icon-brand-accent-2, #ff0000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSSVarSVGTarget::rewriteValue(c.value, opts(c.mode, c.tokens)), c.expected) << c.value;
    // Two tokens that would read the same in CSS stay apart.
    const auto twins = opts(CodegenColorMode::tokenBound, {{"#ff0000", "a b"}, {"#00ff00", "a-b"}});
    EXPECT_EQ(CSSVarSVGTarget::rewriteValue("#0f0", twins), "var(--icon-a-b, #00ff00)");
    EXPECT_EQ(CSSVarSVGTarget::rewriteValue("#f00", twins), "var(--icon-a-b_2, #ff0000)");
    CodegenOptions bare = opts(CodegenColorMode::tokenBound, brand);
    bare.cssVarPrefix = "icon ";
    EXPECT_EQ(CSSVarSVGTarget::rewriteValue("#f00", bare), "var(--icon-brand, #ff0000)");
}

TEST(CSSVarSVGTarget, StyleRewriteKeepsWhatItDoesNotTouch)
{
    const auto o = opts(CodegenColorMode::tokenBound, {{"#ff0000", "brand"}});
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("fill: #F00 ;stroke:none;", o), "fill: var(--icon-brand, #ff0000) ;stroke:none;");
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("FILL:#f00", o), "FILL:var(--icon-brand, #ff0000)");
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("opacity:.5;;fill:url(#a)", o), "opacity:.5;;fill:url(#a)");
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("no colon here", o), "no colon here");
    // A paint server's fallback paints where the reference does not; importance and comments stay.
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("fill:url(#missing) #f00", o), "fill:url(#missing) var(--icon-brand, #ff0000)");
    EXPECT_EQ(CSSVarSVGTarget::rewriteStyle("stroke:/*a;b*/red !important", o), "stroke:/*a;b*/var(--icon-brand, #ff0000) !important");
    // Sheets: each rule's paints, nested rules too, every other character kept.
    EXPECT_EQ(CSSVarSVGTarget::rewriteSheet(".a{fill:#f00}@media (min-width:1px){.b>.c{ stroke : red }}.d{color:#00f}", o),
              ".a{fill:var(--icon-brand, #ff0000)}@media (min-width:1px){.b>.c{ stroke : var(--icon-brand, #ff0000) }}.d{color:#00f}");
}

TEST(CSSVarSVGTarget, FileNamesAndDocumentFrame)
{
    const std::string svg = "<?xml version=\"1.0\"?><!--mine--><svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    const auto outputs = CSSVarSVGTarget().emit(
        {job("Arrow Left", svg), job("arrow-left", svg), job("---", svg), job("ARROW-left", svg)},
        opts(CodegenColorMode::frozen));
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].relativePath, "svg/arrow-left.svg");
    EXPECT_EQ(outputs[1].relativePath, "svg/arrow-left_2.svg");
    EXPECT_EQ(outputs[2].relativePath, "svg/_.svg");
    EXPECT_EQ(outputs[3].relativePath, "svg/arrow-left_3.svg");
    // The marker is the file's one comment: the declaration and the source's comments, which
    // an HTML parser reads otherwise, stay out.
    EXPECT_EQ(outputs[0].contents, "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n"
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    EXPECT_TRUE(outputs[0].isGenerated);
}

TEST(CSSVarSVGTarget, ScriptNeverReachesTheGeneratedFile)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" onload="x()">)~"
                            R"~(<script>alert(1)</script><a xlink:href=" javascript:alert(2)"><path d="M0 0h1v1z" onClick="y()"/></a>)~"
                            R"~(<a href="https://example.org/"><path d="M0 0h1v1z"/></a></svg>)~";
    const std::string out = emitOne(CodegenTargetKind::cssVarSVG, svg, opts(CodegenColorMode::frozen));
    for (const char* banned : {"script", "alert", "onload", "onClick", "x()", "https://example.org/"})
        EXPECT_FALSE(has(out, banned)) << banned << " in\n" << out;
    // The links go, the drawings inside them stay.
    EXPECT_TRUE(has(out, "\n  <path d=\"M0 0h1v1z\"/>\n  <path d=\"M0 0h1v1z\"/>\n</svg>")) << out;
}

// --- React TSX --------------------------------------------------------------------

TEST(ReactTSXTarget, AttributeNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"class", "className"},         {"tabindex", "tabIndex"},          {"for", "htmlFor"},
        {"stroke-width", "strokeWidth"}, {"stop-color", "stopColor"},       {"fill-rule", "fillRule"},
        {"trailing-", "trailing"},       {"viewBox", "viewBox"},            {"xlink:href", "xlinkHref"},
        {"xml:space", "xmlSpace"},       {"xmlns:xlink", "xmlnsXlink"},     {"data-id", "data-id"},
        {"aria-label", "aria-label"},    {"sodipodi:docname", ""},          {"xmlns:inkscape", ""},
        {"onclick", ""},                 {"onLoad", ""},                    {"a.b", ""},
    };
    for (const auto& [svg, jsx] : cases)
        EXPECT_EQ(ReactTSXTarget::jsxAttributeName(svg), jsx) << svg;
}

TEST(ReactTSXTarget, ValuesAndTextStayValidJSX)
{
    const std::pair<const char*, const char*> values[] = {
        {"M0 0", "\"M0 0\""},
        {"say \"hi\"", "{\"say \\\"hi\\\"\"}"},
        {"a\\b", "{\"a\\\\b\"}"},
        {"a&amp;b", "{\"a\\u0026amp;b\"}"},
        {"<b>", "{\"\\u003cb\\u003e\"}"},
        {"line\nbreak", "{\"line\\nbreak\"}"},
        {"\xE2\x80\xA8", "{\"\\u2028\"}"},
        {"{{x}}", "{\"\\u007b\\u007bx\\u007d\\u007d\"}"},
    };
    for (const auto& [raw, jsx] : values)
        EXPECT_EQ(ReactTSXTarget::jsxValue(raw), jsx) << raw;
    EXPECT_EQ(ReactTSXTarget::jsxText("a{b}"), "a&#123;b&#125;");
    EXPECT_EQ(ReactTSXTarget::jsxText("x < y && z > 0"), "x &lt; y &amp;&amp; z &gt; 0");
}

TEST(ReactTSXTarget, FrozenFileShape)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 24 24">)~"
                            "<!-- note --><g>\n  \n</g><path d=\"M0 0h4v4z\" fill=\"red\"/></svg>";
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen), "home");
    EXPECT_TRUE(has(out, "export type HomeProps = React.SVGProps<SVGSVGElement> & { size?: number | string; idPrefix?: string };"));
    // idPrefix stays out of what the root is handed, with ids or without.
    EXPECT_TRUE(has(out, "({ size = 24, idPrefix, ...rest }) => ("));
    EXPECT_TRUE(has(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width={size} height={size} {...rest}>"));
    EXPECT_TRUE(has(out, "    <g />\n"));
    EXPECT_TRUE(has(out, "fill=\"#ff0000\""));
    EXPECT_FALSE(has(out, "note"));
    EXPECT_EQ(out.substr(out.size() - 21), "\nexport default Home;");
}

TEST(ReactTSXTarget, TokenPropsAndTheirDefaults)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h1v1z" fill="#FF0000"/>)~"
                            R"~(<path d="M0 0h1v1z" fill="#cc0000" stroke="#00f"/></svg>)~";
    const auto o = opts(CodegenColorMode::tokenBound, {{"#ff0000", "brand"}, {"#cc0000", "brand"}});
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, o, "home");
    EXPECT_TRUE(has(out, "export interface HomeProps extends React.SVGProps<SVGSVGElement> {\n  brand?: string;\n  size?: number | string;\n  idPrefix?: string;\n}"));
    EXPECT_TRUE(has(out, "({ brand = \"#ff0000\", size = 24, idPrefix, ...rest })"));
    EXPECT_TRUE(has(out, "fill={brand}"));
    EXPECT_TRUE(has(out, "stroke=\"#0000ff\""));
}

TEST(ReactTSXTarget, TokenNamesBecomePropIdentifiers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"brand", "brand"},         {"brand-accent", "brandAccent"}, {"2nd color", "_2NdColor"},
        {"class", "class_"},        {"on-click", "onClick_"},        {"size", "size_"},
        {"React", "React_"},        {"fill-rule", "fillRule_"},      {"style", "style_"},
        {"x\xC2\xB2", "x2"},        {"\xF0\x9F\x98\x80", "grinningFace"}, {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"await", "await_"},
    };
    CodegenTokenMap map;
    int n = 0;
    for (const auto& [token, id] : cases) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#0000%02x", n++);
        map[hex] = token;
    }
    const auto ids = ReactTSXTarget::tokenIdentifiers(opts(CodegenColorMode::tokenBound, map));
    for (const auto& [token, id] : cases)
        EXPECT_EQ(ids.at(token), id) << token;
    // Two tokens that would read the same stay apart; the one already an identifier keeps it.
    const auto clash = ReactTSXTarget::tokenIdentifiers(opts(CodegenColorMode::tokenBound, {{"#000001", "brand-accent"}, {"#000002", "brandAccent"}}));
    EXPECT_EQ(clash.at("brandAccent"), "brandAccent");
    EXPECT_EQ(clash.at("brand-accent"), "brandAccent_2");
}

TEST(ReactTSXTarget, StyleAttributeBecomesAStyleObject)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z" style="fill:red; stroke-width : 2;--x:1;-webkit-mask:none;;bad"/></svg>)~";
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen));
    // A vendor property is no presentation content of the icon: the allow-list leaves it out.
    // React's style type declares no custom properties: the object is cast to it.
    EXPECT_TRUE(has(out, R"~(style={{ fill: "red", strokeWidth: "2", "--x": "1" } as React.CSSProperties})~")) << out;
    // Without custom properties the object is no cast.
    const std::string plain = emitOne(CodegenTargetKind::reactTSX, R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z" style="fill:red"/></svg>)~",
                                      opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(plain, R"~(style={{ fill: "red" }})~")) << plain;
}

// Style keys and values React's types refuse under strict checking are left out and named;
// SVG 1.1's writing modes become the ones they stand for.
TEST(ReactTSXTarget, StyleObjectsHoldOnlyWhatReactsTypesAccept)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z" style="fill:#3f5aa9;enable-background:accumulate;writing-mode:lr-tb;shape-rendering:crispEdges;stroke-linejoin:ROUND;kerning:auto;fill-opacity:1;fill-opacity:.5"/></svg>)~";
    std::vector<CodegenWarning> warnings;
    const auto out = makeCodegenTarget(CodegenTargetKind::reactTSX)
                         ->emitWithWarnings({job("icon", svg)}, opts(CodegenColorMode::frozen), warnings)
                         .front()
                         .contents;
    // A property declared twice holds the declaration that wins (TypeScript refuses two).
    EXPECT_TRUE(has(out, R"~(style={{ fill: "#3f5aa9", writingMode: "horizontal-tb", shapeRendering: "crispEdges", fillOpacity: ".5" }})~"))
        << out;
    const std::string important = emitOne(
        CodegenTargetKind::reactTSX,
        R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h1v1z" style="fill:red !important;fill:blue"/></svg>)~",
        opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(important, R"~(style={{ fill: "red" }})~")) << important;
    std::set<std::string> named;
    for (const auto& w : warnings)
        if (w.kind == CodegenWarning::Kind::removed && w.removed.reason == CodegenLoss::Reason::unsupported)
            named.insert(w.removed.what);
    EXPECT_EQ(named, (std::set<std::string>{"enable-background", "kerning", "stroke-linejoin"}));
    // Where a sheet's !important rule matches, the style's own importance is lost: named.
    warnings.clear();
    makeCodegenTarget(CodegenTargetKind::reactTSX)
        ->emitWithWarnings({job("icon", R"~(<svg xmlns="http://www.w3.org/2000/svg"><style>.a{fill:blue !important}</style><path class="a" d="M0 0h1v1z" style="fill:red !important"/></svg>)~")},
                           opts(CodegenColorMode::frozen), warnings);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const CodegenWarning& w) {
        return w.kind == CodegenWarning::Kind::removed && w.removed.what == "!important";
    }));
}

// A sheet naming the document's ids and classes several times names the instance's at each.
TEST(ReactTSXTarget, SheetsNamingSeveralIdsPrefixEachOne)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><style>#a .x{fill:red} #b .y{fill:blue}</style><g id="a"/><g id="b" class="y Y z"/></svg>)~";
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(out, R"~({"#" + uid + "-a ." + uid + "-x\u007bfill:red\u007d #" + uid + "-b ." + uid + "-y\u007bfill:blue\u007d"})~")) << out;
    // Class names a sheet selects (without case, as a page without a doctype does) get it too.
    EXPECT_TRUE(has(out, R"~(className={uid + "-y " + uid + "-Y z"})~")) << out;
}

TEST(ReactTSXTarget, UnsafeAndForeignMarkupIsLeftOut)
{
    const std::string svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:sodipodi="s" width="10" height="5">)~"
        R"~(<sodipodi:namedview id="n"/><script>alert(1)</script><a xlink:href="javascript:alert(2)"><path d="M0 0h1v1z" onclick="x()"/></a>)~"
        R"~(<path d="M0 0h1v1z" fill-rule="EvenOdd" stroke-linecap="wobbly" tabindex="0" data-x="1"/><flowRoot/></svg>)~";
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen));
    for (const char* banned : {"sodipodi", "script", "alert", "onclick", "x()", "flowRoot", "wobbly"})
        EXPECT_FALSE(has(out, banned)) << banned << " in\n" << out;
    // Focus and page data stay, as React spells them.
    EXPECT_TRUE(has(out, "data-x=\"1\" fillRule=\"evenodd\" tabIndex={0}")) << out;
    // Width and height give way to size; their box stays as the view box.
    EXPECT_TRUE(has(out, "viewBox=\"0 0 10 5\" width={size} height={size}"));
}

TEST(ReactTSXTarget, AttributesReactDoesNotDeclareTravelInASpread)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><mask id="m" mask-type="alpha" x="2"/>)~"
                            R"~(<use href="#x" xlink:href="#y" xmlns:xlink="http://www.w3.org/1999/xlink"/>)~"
                            R"~(<path d="M0 0h1v1z" isolation="a&quot;b" foo="c"/></svg>)~";
    const std::string out = emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(out, R"~(<mask id={uid + "-m"} x="2" {...{ "mask-type": "alpha" }} />)~")) << out;
    EXPECT_TRUE(has(out, R"~(<use href="#x" xlinkHref="#y" />)~")) << out;
    EXPECT_TRUE(has(out, R"~(<path d="M0 0h1v1z" {...{ "isolation": "a\"b" }} />)~")) << out;
}

TEST(ReactTSXTarget, SingleTintBindsEveryColourToTint)
{
    const std::string out = emitOne(CodegenTargetKind::reactTSX, kRed, opts(CodegenColorMode::singleTint), "home");
    EXPECT_TRUE(has(out, "  tint?: string;"));
    // The tint follows the text colour unless given, as on React Native and Vue.
    EXPECT_TRUE(has(out, "({ tint = \"currentColor\", size = 24, idPrefix, ...rest })"));
    EXPECT_TRUE(has(out, "fill={tint}"));
}

TEST(WebTargets, NamesCollidingAfterNamingNeverOverwriteEachOther)
{
    const std::vector<CodegenJob> jobs{job("arrow-left", kRed), job("Arrow Left", kRed), job("arrowLeft", kRed),
                                       job("arrow_left_2", kRed), job("ab-cd", kRed),     job("abcd", kRed),
                                       job("class", kRed),       job("Path", kRed),       job("\xF0\x9F\x98\x80", kRed),
                                       job("\xF0\x9F\x98\x83", kRed), job("x\xC2\xB2", kRed), job("H\xE2\x82\x82O", kRed),
                                       job("\xE2\x91\xA0", kRed), job("caf\xC3\xA9", kRed), job("cafe\xCC\x81", kRed)};
    for (auto kind : {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX, CodegenTargetKind::vueSFC,
                      CodegenTargetKind::reactNative}) {
        const auto outputs = makeCodegenTarget(kind)->emit(jobs, opts(CodegenColorMode::frozen));
        std::set<std::string> folded;
        for (const auto& o : outputs)
            EXPECT_TRUE(folded.insert(Identifier::foldedKey(o.relativePath)).second)
                << rawValue(kind) << ": " << o.relativePath << " collides (ignoring case and normalisation)";
        EXPECT_EQ(outputs.size(), jobs.size() + (kind == CodegenTargetKind::cssVarSVG ? 0 : 1));
    }
    const auto tsx = ReactTSXTarget().emit(jobs, opts(CodegenColorMode::frozen));
    EXPECT_EQ(tsx[0].relativePath, "react/ArrowLeft.tsx");
    EXPECT_EQ(tsx[1].relativePath, "react/ArrowLeft_2.tsx");
    EXPECT_EQ(tsx[2].relativePath, "react/ArrowLeft_3.tsx");
    EXPECT_EQ(tsx[4].relativePath, "react/AbCd.tsx");
    EXPECT_EQ(tsx[5].relativePath, "react/Abcd_2.tsx");
    EXPECT_EQ(tsx[6].relativePath, "react/Class.tsx");
    EXPECT_EQ(tsx[8].relativePath, "react/GrinningFace.tsx");
    EXPECT_EQ(tsx[9].relativePath, "react/SmilingFaceWithOpenMouth.tsx");
    EXPECT_EQ(tsx[10].relativePath, "react/X2.tsx");
    EXPECT_EQ(tsx[11].relativePath, "react/H2O.tsx");
    EXPECT_EQ(tsx[12].relativePath, "react/_1.tsx");
    const auto devices = ReactTSXTarget().emit({job("con", kRed), job("NUL", kRed)}, opts(CodegenColorMode::frozen));
    EXPECT_EQ(devices[0].relativePath, "react/Con_.tsx");
    EXPECT_EQ(devices[1].relativePath, "react/Nul_.tsx");
    EXPECT_EQ(CSSVarSVGTarget().emit({job("Aux", kRed)}, opts(CodegenColorMode::frozen))[0].relativePath, "svg/aux_.svg");
    const auto rn = ReactNativeTarget().emit(jobs, opts(CodegenColorMode::frozen));
    EXPECT_EQ(rn[7].relativePath, "react-native/Path_.tsx");
}

// --- Vue --------------------------------------------------------------------------

const std::string kShapes =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)~"
    R"~(<defs><linearGradient id="l"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#000" stop-opacity=".25"/></linearGradient></defs>)~"
    R"~(<rect width="10" height="10" fill="url(#l)"/><path d="M0 0h1v1z" fill="red"/><path d="M0 0h2v2z" fill="none" stroke="url(#l)" stroke-width="3"/>)~"
    R"~(<path d="M0 0h3v3z" fill="currentColor"/></svg>)~";

TEST(VueSFCTarget, PaintsByMode)
{
    const std::string frozen = emitOne(CodegenTargetKind::vueSFC, kShapes, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(frozen, "interface Props { size?: number | string; idPrefix?: string }\nconst { size = 24, idPrefix } = defineProps<Props>();"));
    EXPECT_TRUE(has(frozen, "fill=\"#ff0000\"/>"));
    EXPECT_TRUE(has(frozen, ":fill=\"'url(#' + uid + '-g0Fill)'\""));
    EXPECT_TRUE(has(frozen, "fill=\"none\" :stroke=\"'url(#' + uid + '-g2Stroke)'\" stroke-width=\"3\""));
    EXPECT_TRUE(has(frozen, "stop-opacity=\"0.250\""));
    EXPECT_FALSE(has(frozen, "stop-color=\"#ffffff\" stop-opacity"));

    const std::string tint = emitOne(CodegenTargetKind::vueSFC, kShapes, opts(CodegenColorMode::singleTint));
    // The current colour is what the tint defaults to: it takes the tint when one is given.
    EXPECT_TRUE(has(tint, ":fill=\"tint\""));
    EXPECT_FALSE(has(tint, "fill=\"currentColor\""));
    EXPECT_TRUE(has(tint, "const { tint = 'currentColor', size = 24, idPrefix } = defineProps<Props>();"));

    const std::string bound = emitOne(CodegenTargetKind::vueSFC, kShapes, opts(CodegenColorMode::tokenBound, {{"#ff0000", "brand"}}));
    EXPECT_TRUE(has(bound, ":fill=\"brand\""));
    EXPECT_TRUE(has(bound, "interface Props {\n  brand?: string\n  size?: number | string\n  idPrefix?: string\n}\n"
                           "const { brand = '#ff0000', size = 24, idPrefix } = defineProps<Props>();"));
    const std::string unbound = emitOne(CodegenTargetKind::vueSFC, kShapes, opts(CodegenColorMode::tokenBound, {{"#123456", "brand"}}));
    EXPECT_TRUE(has(unbound, "const { size = 24, idPrefix } = defineProps<Props>();"));
    // An icon without ids takes idPrefix and leaves it unread.
    EXPECT_TRUE(has(emitOne(CodegenTargetKind::vueSFC, kRed, opts(CodegenColorMode::frozen)),
                    "interface Props { size?: number | string; idPrefix?: string }\nconst { size = 24 } = defineProps<Props>();"));
}

TEST(VueSFCTarget, DefaultViewBoxAndBarrel)
{
    const std::string out = emitOne(CodegenTargetKind::vueSFC, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(out, "viewBox=\"0 0 24 24\""));
    EXPECT_TRUE(has(out, "xmlns=\"http://www.w3.org/2000/svg\">\n\n  </svg>"));
    const auto outputs = VueSFCTarget().emit({job("a b", kRed), job("AB", kRed)}, opts(CodegenColorMode::frozen));
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0].relativePath, "vue/AB.vue");
    EXPECT_EQ(outputs[1].relativePath, "vue/Ab_2.vue");
    EXPECT_EQ(outputs[2].contents, "// @generated by Norv \xE2\x80\x94 do not edit\n"
                                   "export { default as AB } from './AB.vue';\n"
                                   "export { default as Ab_2 } from './Ab_2.vue';");
    EXPECT_EQ(VueSFCTarget().emit({job("a", kRed)}, opts(CodegenColorMode::frozen, {}, false)).size(), 1u);
}

TEST(WebTargets, GradientsStretchedByTheirShapeKeepTheirExactMatrix)
{
    // A radial gradient in the box units of a 40 × 10 rectangle is an ellipse; an
    // axis-aligned linear one stays exact in resolved form, a diagonal one does not.
    const std::string svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48"><defs><radialGradient id="r"><stop stop-color="#fff"/></radialGradient>)~"
        R"~(<linearGradient id="h"><stop stop-color="#fff"/></linearGradient><linearGradient id="d" x2="1" y2="1"><stop stop-color="#fff"/></linearGradient></defs>)~"
        R"~(<rect x="4" y="4" width="40" height="10" fill="url(#r)"/><rect x="4" y="4" width="40" height="10" fill="url(#h)"/>)~"
        R"~(<rect x="4" y="4" width="40" height="10" fill="url(#d)"/></svg>)~";
    const std::string vue = emitOne(CodegenTargetKind::vueSFC, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(vue, R"~(<radialGradient :id="uid + '-g0Fill'" cx="0.5" cy="0.5" r="0.5" fx="0.5" fy="0.5" gradientUnits="userSpaceOnUse" gradientTransform="matrix(40 0 0 10 4 4)">)~")) << vue;
    EXPECT_TRUE(has(vue, R"~(<linearGradient :id="uid + '-g1Fill'" x1="4" y1="4" x2="44" y2="4" gradientUnits="userSpaceOnUse">)~")) << vue;
    EXPECT_TRUE(has(vue, R"~(<linearGradient :id="uid + '-g2Fill'" x1="0" y1="0" x2="1" y2="1" gradientUnits="userSpaceOnUse" gradientTransform="matrix(40 0 0 10 4 4)">)~")) << vue;
    const std::string rn = emitOne(CodegenTargetKind::reactNative, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(rn, R"~(rx="0.5" ry="0.5" fx="0.5" fy="0.5" gradientUnits="userSpaceOnUse" gradientTransform="matrix(40 0 0 10 4 4)">)~")) << rn;
}

// --- React Native -----------------------------------------------------------------

TEST(ReactNativeTarget, ImportsSlotsAndPaints)
{
    const std::string solid = emitOne(CodegenTargetKind::reactNative, kRed, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(solid, "import Svg, { Path } from \"react-native-svg\";"));
    EXPECT_FALSE(has(solid, "Defs"));

    const std::string out = emitOne(CodegenTargetKind::reactNative, kShapes, opts(CodegenColorMode::singleTint));
    EXPECT_TRUE(has(out, "import Svg, { Path, Defs, Stop, LinearGradient } from \"react-native-svg\";"));
    // Gradient ids are the instance's own: its root's, or the prefix it is given.
    EXPECT_TRUE(has(out, "  idPrefix?: string;\n}"));
    EXPECT_TRUE(has(out, "const autoId = React.useId();\n" + IdPrefix::tsDeclarations("  "))) << out;
    EXPECT_TRUE(has(out, "<LinearGradient id={uid + \"-g0Fill\"}"));
    EXPECT_TRUE(has(out, "fill={\"url(#\" + uid + \"-g0Fill)\"}"));
    EXPECT_TRUE(has(out, "stroke={\"url(#\" + uid + \"-g2Stroke)\"} strokeWidth={3}"));
    EXPECT_TRUE(has(out, "fill={tint}"));
    EXPECT_FALSE(has(out, "fill=\"currentColor\""));
    EXPECT_TRUE(has(out, "stopOpacity=\"0.250\""));
    EXPECT_TRUE(has(out, "({ tint = \"currentColor\", size = 24, idPrefix })"));

    const std::string big = emitOne(CodegenTargetKind::reactNative,
                                    R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48"><path d="M0 0h1v1z"/></svg>)~",
                                    opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(big, "size = 24"));
    EXPECT_TRUE(has(big, "viewBox=\"0 0 48 48\""));
}

// --- Every web target -------------------------------------------------------------

// What assistive technology reads stays, in each target's own spelling; the ids it names
// are the instance's in the components and the icon's in the CSS-variable SVG.
TEST(WebTargets, AccessibilityAttributesReachEveryDocumentTarget)
{
    const std::string svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-labelledby="t" viewBox="0 0 24 24"><title id="t">Star</title>)~"
        R"~(<path d="M0 0h4v4z" tabindex="0" data-name="mark" lang="en" xml:lang="en" title="mark" aria-hidden="true"/></svg>)~";
    const auto asset = SwiftUIAssetTarget().emit({job("icon", svg)}, opts(CodegenColorMode::frozen));
    // (output, the pieces it must hold)
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {emitOne(CodegenTargetKind::cssVarSVG, svg, opts(CodegenColorMode::frozen)),
         {R"~(aria-labelledby="icon-)~", R"~(role="img")~", R"~(-t">Star</title>)~", R"~(aria-hidden="true")~",
          R"~(data-name="mark")~", R"~(lang="en")~", R"~(tabindex="0")~", R"~(title="mark")~", R"~(xml:lang="en")~"}},
        {asset[2].contents,
         {R"~(aria-labelledby="t")~", R"~(role="img")~", R"~(<title id="t">Star</title>)~", R"~(tabindex="0")~",
          R"~(data-name="mark")~"}},
        {emitOne(CodegenTargetKind::reactTSX, svg, opts(CodegenColorMode::frozen)),
         {R"~(aria-labelledby={uid + "-t"})~", R"~(role="img")~", R"~(<title id={uid + "-t"}>)~", R"~(aria-hidden="true")~",
          R"~(data-name="mark")~", R"~(lang="en")~", R"~(tabIndex={0})~", R"~("title": "mark")~", R"~(xmlLang="en")~"}},
        // The drawing targets keep what the root says.
        {emitOne(CodegenTargetKind::vueSFC, svg, opts(CodegenColorMode::frozen)),
         {R"~( :aria-labelledby="uid + '-a0'" role="img">)~", R"~(<title :id="uid + '-a0'">Star</title>)~"}},
        {emitOne(CodegenTargetKind::reactNative, svg, opts(CodegenColorMode::frozen)),
         {R"~( role="img" aria-label="Star" accessible>)~"}},
    };
    for (const auto& [out, pieces] : cases)
        for (const auto& piece : pieces)
            EXPECT_TRUE(has(out, piece)) << piece << " missing in\n" << out;
}


// What the Vue and React Native components cannot hold is named, never dropped in silence.
TEST(WebTargets, AccessibilityTheDrawingTargetsCannotHoldIsNamed)
{
    const std::string svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" role="graphics-symbol img" aria-labelledby="t d" aria-describedby="d" )~"
        R"~(data-icon="star" aria-hidden="false" viewBox="0 0 24 24"><title id="t">Star</title><desc id="d">Five points</desc>)~"
        R"~(<g role="img" aria-label="inner"><title>Point</title><path d="M0 0h4v4z" data-name="mark"/></g></svg>)~";
    CodegenEngine engine;
    const auto preview =
        engine.preview({job("star", svg)}, {CodegenTargetKind::vueSFC, CodegenTargetKind::reactNative},
                       opts(CodegenColorMode::frozen), std::nullopt, false);
    std::map<CodegenTargetKind, std::map<std::string, std::size_t>> removed;
    for (const auto& w : preview.warnings)
        if (w.kind == CodegenWarning::Kind::removed && w.removed.reason == CodegenLoss::Reason::unsupported)
            removed[w.target][w.removed.what] = w.removed.count;
    // The flattened shapes hold nothing of their own: what the inner group says is lost in both.
    const std::map<std::string, std::size_t> inner{{"title", 1}, {"role", 1}, {"aria-label", 1}, {"data-name", 1}};
    EXPECT_EQ(removed[CodegenTargetKind::vueSFC], inner);
    // A native view has a role, a name and a hidden flag; no description and no page data.
    // (the root's title and desc make its name)
    auto native = inner;
    native["aria-describedby"] = 1;
    native["data-icon"] = 1;
    EXPECT_EQ(removed[CodegenTargetKind::reactNative], native);

    const auto output = [&](const std::string& path) {
        const auto it = std::find_if(preview.outputs.begin(), preview.outputs.end(),
                                     [&](const CodegenOutput& o) { return o.relativePath == path; });
        return it == preview.outputs.end() ? std::string() : it->contents;
    };
    const std::string vue = output("vue/Star.vue");
    for (const char* piece :
         {R"~( :aria-describedby="uid + '-a1'" aria-hidden="false" :aria-labelledby="uid + '-a0' + ' ' + uid + '-a1'" data-icon="star" role="graphics-symbol img">)~",
          "\n    <title :id=\"uid + '-a0'\">Star</title>\n    <desc :id=\"uid + '-a1'\">Five points</desc>\n",
          "const autoId = useId();\nconst idPart = (text: string) =>\n"})
        EXPECT_TRUE(has(vue, piece)) << piece << " missing in\n" << vue;
    const std::string rn = output("react-native/Star.tsx");
    EXPECT_TRUE(has(rn, R"~(viewBox="0 0 24 24" role="img" aria-label="Star Five points" aria-hidden={false} accessible>)~")) << rn;
    // Without aria-label or aria-labelledby the first title names the view.
    const std::string titled = emitOne(CodegenTargetKind::reactNative,
                                       R"~(<svg xmlns="http://www.w3.org/2000/svg" role="img"><title>A &amp; B</title><path d="M0 0h1v1z"/></svg>)~",
                                       opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(titled, R"~( role="img" aria-label={"A \u0026 B"} accessible>)~")) << titled;
}

// Text of the icon's own that a template language reads as an expression ("{{ }}", or one
// brace in some): braces as written, as references, split by a comment, CDATA or an
// instruction the outputs drop, in text and in values. No web output leaves a brace before
// the expression.
TEST(WebTargets, TheIconsTextNeverOpensATemplateExpression)
{
    const char* const kBodies[] = {
        R"~(<title>{{ pwned() }}</title><desc>{pwned()}</desc><text x="1" y="5">{{pwned()}}</text>)~",
        R"~(<title>&#123;&#123; pwned() &#125;&#125;</title><text x="1" y="5">&#x7b;&#x7B;pwned()&#x7d;&#x7D;</text>)~",
        R"~(<title>{<!---->{ pwned() }<!---->}</title><desc>{<![CDATA[{]]> pwned() }}</desc><text x="1" y="5">{<?x y?>{pwned()}}</text>)~",
        R"~(<style>text{fill:red}/*{{pwned()}}*/</style><text x="1" y="5" data-x="{{pwned()}}" aria-label="{pwned()}">a</text>)~",
    };
    for (const char* body : kBodies) {
        const std::string svg = std::string(R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" aria-label="{{ pwned() }}" data-x="&#123;{pwned()}}">)~") +
                                body + R"~(<path d="M0 0h4v4z" fill="#f00"/></svg>)~";
        for (auto kind : {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX, CodegenTargetKind::vueSFC,
                          CodegenTargetKind::reactNative})
            for (auto mode : allCodegenColorModes()) {
                const std::string out = emitOne(kind, svg, opts(mode, {{"#ff0000", "brand"}}));
                std::size_t seen = 0;
                for (std::size_t at = out.find("pwned"); at != std::string::npos; at = out.find("pwned", at + 1), ++seen) {
                    std::size_t before = at;
                    while (before > 0 && (out[before - 1] == ' ' || out[before - 1] == '\n'))
                        --before;
                    EXPECT_FALSE(before > 0 && out[before - 1] == '{')
                        << rawValue(kind) << " (" << rawValue(mode) << ") opens an expression at " << at << " of\n"
                        << out << "\nfrom " << svg;
                }
                // Every output keeps the root's label, so the check has text to look at.
                EXPECT_GT(seen, 0u) << rawValue(kind) << "\n" << out;
            }
    }
}

// Ids are global to a page that inlines the files: each icon's start with its name and a hash
// of its content, and every way of naming one follows.
TEST(CSSVarSVGTarget, IdsAreTheIconsOwnInAPage)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" aria-labelledby="t">)~"
                            R"~(<title id="t">A</title><style>#app{opacity:.5} .c{fill:url(#g)}</style>)~"
                            R"~(<defs><linearGradient id="g"><stop stop-color="#f00"/></linearGradient><path id="p" d="M0 0h4v4z"/>)~"
                            R"~(<clipPath id="c"><rect width="9" height="9"/></clipPath></defs>)~"
                            R"~(<g id="app" clip-path="url(#c)"><use xlink:href="#p" fill="url(#g)" style="stroke:url( '#g' )"/>)~"
                            R"~(<rect width="1" height="1" fill="url(#missing)"><animate id="an" attributeName="x" to="2" dur="1s"/>)~"
                            R"~(<set attributeName="y" to="1" begin="an.end+1s"/></rect></g></svg>)~";
    const auto prefixOf = [](const std::string& out) {
        const auto at = out.find(" id=\"");
        return at == std::string::npos ? std::string() : out.substr(at + 5, out.find("-t\"", at) - at - 4);
    };
    const std::string out = emitOne(CodegenTargetKind::cssVarSVG, svg, opts(CodegenColorMode::frozen), "Home");
    const std::string p = prefixOf(out);
    ASSERT_EQ(p.size(), std::string("home-12345678-").size()) << out;
    EXPECT_EQ(p.rfind("home-", 0), 0u) << out;
    for (const std::string& piece :
         {"aria-labelledby=\"" + p + "t\"", "<title id=\"" + p + "t\">", "#" + p + "app&#123;opacity:.5&#125;",
          "." + p + "c&#123;fill:url(#" + p + "g)&#125;", "<linearGradient id=\"" + p + "g\">", "<path id=\"" + p + "p\"",
          "<g id=\"" + p + "app\" clip-path=\"url(#" + p + "c)\"", "xlink:href=\"#" + p + "p\"", "<use fill=\"url(#" + p + "g)\"",
          "style=\"stroke:url( &#39;#" + p + "g&#39; )\"", std::string("fill=\"url(#missing)\""), "<animate id=\"" + p + "an\"",
          "begin=\"" + p + "an.end+1s\""})
        EXPECT_TRUE(has(out, piece)) << piece << " missing in\n" << out;
    EXPECT_FALSE(has(out, "\"app\"")) << out;

    // The same file again for the same icon; another icon of the same name has ids of its own.
    EXPECT_EQ(emitOne(CodegenTargetKind::cssVarSVG, svg, opts(CodegenColorMode::frozen), "Home"), out);
    std::string other = svg;
    other.replace(other.find("#f00"), 4, "#00f");
    const std::string otherPrefix = prefixOf(emitOne(CodegenTargetKind::cssVarSVG, other, opts(CodegenColorMode::frozen), "Home"));
    EXPECT_EQ(otherPrefix.rfind("home-", 0), 0u);
    EXPECT_NE(otherPrefix, p);
    // A selector cannot start with a digit.
    EXPECT_EQ(prefixOf(emitOne(CodegenTargetKind::cssVarSVG, svg, opts(CodegenColorMode::frozen), "2fa")).rfind("icon-2", 0), 0u);
    // An icon without ids is written as before.
    EXPECT_EQ(emitOne(CodegenTargetKind::cssVarSVG, kRed, opts(CodegenColorMode::frozen)),
              "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">\n"
              "  <path d=\"M0 0h4v4z\" fill=\"#F00\"/>\n</svg>\n");
}

// Class names are global to a page too: two icons whose sheets style the same class names
// otherwise, inlined side by side, each draw as alone (their sheets apply to the whole page,
// as a browser applies them).
TEST(CSSVarSVGTarget, ClassesAreTheIconsOwnInAPage)
{
    const char* const twins[] = {
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style>.st0{fill:#ff8000} .a.b, :not(.c)>.x{fill:#00f}</style>)~"
        R"~(<rect class="st0" width="8" height="8"/><rect class="st2" x="8" width="8" height="8"/><g><rect class="a b x" y="8" width="16" height="8"/></g></svg>)~",
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style><![CDATA[.st0 { fill: #008000 } .st2{fill:#800080} .x, .b{fill:#0f0}]]></style>)~"
        R"~(<circle class="st0" cx="8" cy="8" r="6"/></svg>)~",
    };
    const auto outputs = makeCodegenTarget(CodegenTargetKind::cssVarSVG)
                             ->emit({job("first", twins[0]), job("second", twins[1])}, opts(CodegenColorMode::frozen));
    ASSERT_EQ(outputs.size(), 2u);
    // Each file's root as a nested viewport of one page document, 32 px apart.
    std::string page = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32">)";
    for (int i = 0; i < 2; ++i) {
        std::string root = outputs[static_cast<std::size_t>(i)].contents;
        root = root.substr(root.find("<svg "));
        root.insert(5, "x=\"" + std::to_string(32 * i) + "\" width=\"32\" height=\"32\" ");
        page += root;
    }
    page += "</svg>";
    for (int i = 0; i < 2; ++i) {
        const std::string& alone = outputs[static_cast<std::size_t>(i)].contents;
        const auto expected = test::renderWithRsvg(alone, 32);
        const auto source = test::renderWithRsvg(twins[i], 32);
        ASSERT_TRUE(expected && source);
        EXPECT_EQ(test::pixelsOff(*source, *expected), 0u) << "icon " << i << " draws otherwise alone:\n" << alone;
        std::string shifted = page;
        shifted.insert(5, "viewBox=\"" + std::to_string(32 * i) + " 0 32 32\" ");
        shifted.replace(shifted.find("width=\"64\""), std::string_view("width=\"64\"").size(), "width=\"32\"");
        const auto drawn = test::renderWithRsvg(shifted, 32);
        ASSERT_TRUE(expected && drawn) << shifted;
        EXPECT_EQ(test::pixelsOff(*expected, *drawn), 0u) << "icon " << i << " draws otherwise in\n" << shifted;
    }
}

TEST(WebTargets, NonFiniteNumbersNeverReachGeneratedCode)
{
    const std::string svg =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1e400 24">)~"
        R"~(<defs><linearGradient id="l" x2="1e400"><stop offset="1e400" stop-color="red" stop-opacity="1e400"/></linearGradient></defs>)~"
        R"~(<path d="M0 0L1e400 5L6 6z"/><path d="M0 0h4v4z" stroke="red" stroke-width="1e400" fill="url(#l)"/>)~"
        R"~(<path d="M0 0h4v4z" fill-opacity="1e999" transform="scale(1e300) scale(1e300)"/></svg>)~";
    for (auto kind : {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX, CodegenTargetKind::vueSFC,
                      CodegenTargetKind::reactNative})
        for (auto mode : {CodegenColorMode::frozen, CodegenColorMode::singleTint}) {
            const std::string out = emitOne(kind, svg, opts(mode));
            for (const char* bad : {"nan", "inf", "NaN", "Infinity"})
                EXPECT_FALSE(has(out, bad)) << rawValue(kind) << " wrote " << bad << ":\n" << out;
        }
}

// A drawing that expands past the walker's limits fails the run with a line naming the icon.
TEST(WebTargets, ADrawingPastTheWalkLimitsFailsNamingTheIcon)
{
    std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><g id="a">)~";
    for (int i = 0; i < 15; ++i)
        svg += R"~(<path d="M0 0L1 0L1 1z"/>)~";
    svg += R"~(<use href="#a"/><use href="#a" x="1"/></g></svg>)~";
    // The drawing targets (React TSX keeps use elements as written and walks nothing).
    for (auto kind : {CodegenTargetKind::vueSFC, CodegenTargetKind::reactNative}) {
        try {
            emitOne(kind, svg, opts(CodegenColorMode::frozen), "bomb");
            ADD_FAILURE() << rawValue(kind) << " accepted the drawing";
        } catch (const CodegenError& e) {
            EXPECT_EQ(e.kind(), CodegenError::Kind::parseFailed);
            EXPECT_EQ(e.userText(),
                      "parse failed for bomb: the drawing is too complex: it has more than 100000 shapes");
            EXPECT_EQ(e.description(),
                      "codegen: parse failed for bomb: the drawing is too complex: it has more than 100000 shapes");
        }
    }
}

TEST(WebTargets, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string out = emitOne(CodegenTargetKind::vueSFC, R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2.5 2.5"><path d="M0.25 0.5h1v1z" opacity=".5"/></svg>)~",
                                    opts(CodegenColorMode::frozen));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(has(out, "viewBox=\"0 0 2.500 2.500\""));
    EXPECT_TRUE(has(out, "M0.250,0.500"));
    EXPECT_TRUE(has(out, "fill-opacity=\"0.500\""));
}

TEST(WebTargets, DrawingSettingsTheSourceDrawsWith)
{
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h4v4z" fill-rule="evenodd" opacity=".5" )~"
                            R"~(stroke="red" stroke-linecap="round" stroke-linejoin="bevel" stroke-dasharray="1 2" stroke-dashoffset="-.5" stroke-opacity=".5"/></svg>)~";
    const std::string vue = emitOne(CodegenTargetKind::vueSFC, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(vue, "fill-opacity=\"0.500\" fill-rule=\"evenodd\" stroke-opacity=\"0.250\" stroke-linecap=\"round\" "
                         "stroke-linejoin=\"bevel\" stroke-dasharray=\"1 2\" stroke-dashoffset=\"-0.5\"")) << vue;
    const std::string rn = emitOne(CodegenTargetKind::reactNative, svg, opts(CodegenColorMode::frozen));
    EXPECT_TRUE(has(rn, "fillOpacity=\"0.500\" fillRule=\"evenodd\" strokeOpacity=\"0.250\" strokeLinecap=\"round\" "
                        "strokeLinejoin=\"bevel\" strokeDasharray=\"1 2\" strokeDashoffset=\"-0.5\"")) << rn;
}

} // namespace
} // namespace norv
