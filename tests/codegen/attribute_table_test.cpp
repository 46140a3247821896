// What every target does with what an icon says of itself (role, aria-*, title, desc,
// data-*, tabindex, lang, focusable, custom properties, ids): each keeps it, resolves it into
// the drawing or names it in a warning, in every colour mode, as the table says. The judge
// is independent of each target's own form: an attribute is kept when the output changes
// with it and no warning names it.
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/attribute_families.h"
#include "codegen/codegen_engine.h"
#include "codegen/custom_properties.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace norv {
namespace {

using AttributeFamilies::Family;
using AttributeFamilies::Keeping;

struct Emitted {
    std::string text; // every output, path and contents
    std::vector<CodegenWarning> warnings;
};

CodegenOptions options(CodegenColorMode mode)
{
    return {mode, {{"#ff0000", "brand"}, {"#0000ff", "ink"}}, "--icon-", IdentifierStyle::automatic, true,
            "Icons.xcassets"};
}

Emitted emit(CodegenTargetKind kind, const std::string& svg, CodegenColorMode mode)
{
    const CodegenJob job{"mark", std::make_shared<SVGDocument>(SVGParser().parse(svg))};
    auto preview = CodegenEngine().preview({job}, {kind}, options(mode), std::nullopt, false);
    Emitted out;
    for (const auto& o : preview.outputs)
        out.text += o.relativePath + "\n" + o.contents + "\n";
    out.warnings = std::move(preview.warnings);
    return out;
}

bool names(const Emitted& e, const std::string& what)
{
    return std::any_of(e.warnings.begin(), e.warnings.end(), [&](const CodegenWarning& w) {
        return w.kind == CodegenWarning::Kind::removed && w.removed.what == what;
    });
}

// An icon with something on its root or on a group below it.
std::string icon(const std::string& rootAttributes, const std::string& rootChildren, const std::string& innerAttributes,
                 const std::string& innerChildren, const std::string& pathAttributes = R"~(fill="#ff0000")~")
{
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24")~" + rootAttributes + ">" + rootChildren +
           "<g" + innerAttributes + ">" + innerChildren + R"~(<path d="M2 2h20v20H2z" )~" + pathAttributes +
           "/></g><path d=\"M4 4h2v2H4z\" fill=\"#0000ff\"/></svg>";
}

// One member of a family: an attribute (name="value") or a child element, and the name a
// warning gives it. The first member of each family is the one the table speaks of.
struct Member {
    Family family;
    std::string attribute; // ` name="value"`, or empty for a child
    std::string child;     // `<title>…</title>`
    std::string named;     // what a warning that names it says
};

const std::vector<Member>& members()
{
    static const std::vector<Member> list{
        {Family::role, R"~( role="img")~", "", "role"},
        {Family::role, R"~( role="graphics-symbol")~", "", "role"},
        {Family::aria, R"~( aria-label="Q7 mark")~", "", "aria-label"},
        {Family::aria, R"~( Aria-Label="Q7 mark")~", "", "aria-label"},
        {Family::aria, R"~( aria-label="javascript:alert(1)")~", "", "aria-label"},
        {Family::aria, R"~( aria-roledescription="Q7 kind")~", "", "aria-roledescription"},
        {Family::aria, R"~( aria-hidden="true")~", "", "aria-hidden"},
        {Family::title, "", "<title>Q7 title</title>", "title"},
        {Family::desc, "", "<desc>Q7 desc</desc>", "desc"},
        {Family::data, R"~( data-q7="Q7 data")~", "", "data-q7"},
        {Family::data, R"~( data-q7="javascript:alert(1)")~", "", "data-q7"},
        {Family::data, R"~( DATA-Q7="Q7 data")~", "", "data-q7"},
        {Family::tabindex, R"~( tabindex="-1")~", "", "tabindex"},
        {Family::tabindex, R"~( tabindex="0")~", "", "tabindex"},
        {Family::lang, R"~( lang="fr")~", "", "lang"},
        {Family::lang, R"~( xml:lang="fr")~", "", "xml:lang"},
        {Family::focusable, R"~( focusable="false")~", "", "focusable"},
    };
    return list;
}

std::string keepingText(Keeping k)
{
    switch (k) {
    case Keeping::kept: return "kept";
    case Keeping::resolved: return "resolved";
    case Keeping::named: return "named";
    case Keeping::noIcon: return "no icon";
    }
    return {};
}

TEST(AttributeTable, EveryTargetKeepsOrNamesEveryFamilyInEveryMode)
{
    for (const CodegenTargetKind kind : allCodegenTargetKinds())
        for (const CodegenColorMode mode : allCodegenColorModes()) {
            const Emitted plain = emit(kind, icon("", "", "", ""), mode);
            for (const bool root : {true, false}) {
                bool first = true;
                Family previous = Family::id;
                for (const Member& m : members()) {
                    const bool primary = first || m.family != previous;
                    first = false;
                    previous = m.family;
                    const std::string svg = root ? icon(m.attribute, m.child, "", "") : icon("", "", m.attribute, m.child);
                    const Emitted with = emit(kind, svg, mode);
                    const std::string where = std::string(rawValue(kind)) + " (" + std::string(rawValue(mode)) + "), " +
                                              (root ? "root" : "inner") + ": " + m.attribute + m.child;
                    const bool changed = with.text != plain.text;
                    const bool warned = names(with, m.named);
                    const auto entry = AttributeFamilies::keeping(kind, m.family);
                    const Keeping expected = root ? entry.root : entry.inner;
                    // Whatever the table says, nothing goes in silence.
                    if (expected == Keeping::noIcon) {
                        EXPECT_FALSE(changed || warned) << where << ": a target that writes no icon changed";
                        continue;
                    }
                    EXPECT_TRUE(changed || warned) << where << ": dropped in silence\n" << with.text;
                    if (!primary)
                        continue;
                    if (expected == Keeping::kept)
                        EXPECT_TRUE(changed && !warned) << where << ": the table says kept\n" << with.text;
                    else if (expected == Keeping::named)
                        EXPECT_TRUE(warned) << where << ": the table says named\n" << with.text;
                    else
                        ADD_FAILURE() << where << ": the table says " << keepingText(expected)
                                      << ", which only ids and custom properties can be";
                }
            }
        }
}

// Seeded members beyond the fixed ones: aria-* and data-* names in any case, values with
// markup, template braces, script links and other scripts' letters, on the root or below,
// any target and mode. The same judge: the output changes, or a warning names it.
TEST(AttributeTable, GeneratedMembersAreNeverDroppedInSilence)
{
    std::mt19937 random(6102);
    const auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)]; };
    const std::vector<std::string> prefixes{"aria-", "data-", "ARIA-", "Data-"};
    const std::vector<std::string> nameParts{"label", "x", "q7", "-", "roledescription", "Z", "9", "describedby"};
    const std::vector<std::string> valueParts{"Q7", " ", "javascript:alert(1)", "{{x}}", "&amp;", "&lt;b&gt;", "&quot;",
                                              "\xC3\xA4", "\xE6\x97\xA5", "true", "-1", "url(#x)", "#g"};
    const std::vector<std::string> plainNames{"role", "tabindex", "lang", "xml:lang", "focusable"};
    const auto& kinds = allCodegenTargetKinds();
    const auto& modes = allCodegenColorModes();
    for (int n = 0; n < 300; ++n) {
        std::string name;
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            name = pick(plainNames);
        } else {
            name = pick(prefixes);
            for (int k = std::uniform_int_distribution<int>(1, 3)(random); k > 0; --k)
                name += pick(nameParts);
            if (name.back() == '-')
                name += "a";
        }
        std::string value;
        for (int k = std::uniform_int_distribution<int>(1, 3)(random); k > 0; --k)
            value += pick(valueParts);
        const bool root = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const CodegenTargetKind kind = pick(std::vector<CodegenTargetKind>(kinds.begin(), kinds.end()));
        const CodegenColorMode mode = pick(std::vector<CodegenColorMode>(modes.begin(), modes.end()));
        const std::string attribute = " " + name + "=\"" + value + "\"";
        const std::string svg = root ? icon(attribute, "", "", "") : icon("", "", attribute, "");
        const Emitted plain = emit(kind, icon("", "", "", ""), mode);
        const Emitted with = emit(kind, svg, mode);
        const auto family = AttributeFamilies::ofAttribute(name);
        ASSERT_TRUE(family) << name;
        const bool folded = *family == Family::aria || *family == Family::data;
        std::string named = name;
        if (folded)
            std::transform(named.begin(), named.end(), named.begin(), [](unsigned char c) { return std::tolower(c); });
        if (kind == CodegenTargetKind::dtcgTokens)
            continue;
        EXPECT_TRUE(with.text != plain.text || names(with, named))
            << rawValue(kind) << " (" << rawValue(mode) << ") dropped" << attribute << (root ? " on the root" : " below it")
            << " in silence\n" << with.text;
    }
}

// Ids and custom properties: kept as written where the output is the document, else drawn
// exactly as the same icon without them draws.
TEST(AttributeTable, IdsAndCustomPropertiesAreKeptOrResolvedInEveryTarget)
{
    struct Case {
        Family family;
        bool root;
        std::string svg;
        std::string plain; // the same drawing without the family
        std::string written; // what an output that keeps it holds
    };
    // The plain icons keep the definitions and write the values where the others name them,
    // so a copy that resolves them reads exactly as the plain one.
    const std::string red = R"~(style="fill:#ff0000")~";
    const Case cases[] = {
        {Family::customProperty, true, icon(R"~( style="--q7: #ff0000")~", "", "", "", R"~(style="fill: var(--q7)")~"),
         icon(R"~( style="--q7: #ff0000")~", "", "", "", red), "--q7"},
        {Family::customProperty, false, icon("", "", R"~( style="--q7:#ff0000")~", "", R"~(style="fill:var(--q7)")~"),
         icon("", "", R"~( style="--q7:#ff0000")~", "", red), "--q7"},
        // A fallback where nothing defines it; a definition that names another.
        {Family::customProperty, false, icon("", "", "", "", R"~(style="fill:var(--none, #ff0000)")~"),
         icon("", "", "", "", red), "--none"},
        {Family::customProperty, false,
         icon(R"~( style="--a:#ff0000")~", "", R"~( style="--q7:var(--a)")~", "", R"~(fill="var(--q7)")~"),
         icon(R"~( style="--a:#ff0000")~", "", R"~( style="--q7:var(--a)")~", "", R"~(fill="#ff0000")~"), "--q7"},
        {Family::id, false,
         icon("", R"~(<defs><path id="q7" d="M2 2h20v20H2z" fill="#ff0000"/></defs>)~", "", R"~(<use href="#q7"/>)~",
              R"~(fill="none")~"),
         icon("", "", "", R"~(<path d="M2 2h20v20H2z" fill="#ff0000"/>)~", R"~(fill="none")~"), "q7"},
    };
    for (const CodegenTargetKind kind : allCodegenTargetKinds())
        for (const CodegenColorMode mode : allCodegenColorModes())
            for (const Case& c : cases) {
                const auto entry = AttributeFamilies::keeping(kind, c.family);
                const Keeping expected = c.root ? entry.root : entry.inner;
                const Emitted with = emit(kind, c.svg, mode);
                const Emitted plain = emit(kind, c.plain, mode);
                const std::string where = std::string(rawValue(kind)) + " (" + std::string(rawValue(mode)) + "): " + c.svg;
                switch (expected) {
                case Keeping::kept:
                    EXPECT_NE(with.text.find(c.written), std::string::npos) << where << "\n" << with.text;
                    break;
                case Keeping::resolved:
                    EXPECT_EQ(with.text, plain.text) << where;
                    break;
                case Keeping::noIcon:
                    EXPECT_EQ(with.text, plain.text) << where;
                    break;
                case Keeping::named:
                    ADD_FAILURE() << where << ": named, where every target can keep or resolve it";
                    break;
                }
            }
}

// A style sheet's custom properties follow its selectors, which the drawn targets do not
// resolve: they name the loss, and the targets that write the sheet keep it.
TEST(AttributeTable, CustomPropertiesInAStyleSheetAreKeptOrNamed)
{
    const std::string svg = icon("", "<style>:root{--q7:#0000ff} g path{fill:var(--q7, #ff0000)}</style>", "", "");
    for (const CodegenTargetKind kind : allCodegenTargetKinds())
        for (const CodegenColorMode mode : allCodegenColorModes()) {
            const Emitted e = emit(kind, svg, mode);
            const std::string where = std::string(rawValue(kind)) + " (" + std::string(rawValue(mode)) + ")";
            if (kind == CodegenTargetKind::dtcgTokens)
                continue;
            if (drawsWalkedShapes(kind))
                EXPECT_TRUE(names(e, "custom property in a style sheet")) << where;
            else
                EXPECT_NE(e.text.find("var(--q7, #ff0000)"), std::string::npos) << where << "\n" << e.text;
        }
}

TEST(CustomProperties, ResolvedAsAPageResolvesThem)
{
    // (the style or attribute of a path under a group, what it becomes)
    const std::pair<std::string, std::string> cases[] = {
        {R"~(<g style="--a:red"><path style="fill:var(--a)"/></g>)~", R"~(<g style="--a:red"><path style="fill:red"/></g>)~"},
        {R"~(<g style="--a:red;--a:blue"><path fill="var(--a)"/></g>)~", R"~(<g style="--a:red;--a:blue"><path fill="blue"/></g>)~"},
        // A nearer definition wins; case matters in names.
        {R"~(<g style="--a:red"><g style="--a:blue"><path fill="var(--a)"/></g></g>)~",
         R"~(<g style="--a:red"><g style="--a:blue"><path fill="blue"/></g></g>)~"},
        {R"~(<g style="--A:red"><path fill="var(--a, green)"/></g>)~", R"~(<g style="--A:red"><path fill="green"/></g>)~"},
        // Nothing to resolve to: the property is unset, as CSS makes it.
        {R"~(<path style="fill:var(--a);stroke:red"/>)~", R"~(<path style="stroke:red"/>)~"},
        {R"~(<path fill="var(--a)"/>)~", R"~(<path/>)~"},
        // A cycle is no definition.
        {R"~(<g style="--a:var(--b);--b:var(--a)"><path fill="var(--a, red)"/></g>)~",
         R"~(<g style="--a:var(--b);--b:var(--a)"><path fill="red"/></g>)~"},
        // Fallbacks nest; a fallback holds commas.
        {R"~(<path fill="var(--x, var(--y, rgb(1, 2, 3)))"/>)~", R"~(<path fill="rgb(1, 2, 3)"/>)~"},
        // A word that only ends in "var(" is no reference.
        {R"~(<path data-x="novar(--a)"/>)~", R"~(<path data-x="novar(--a)"/>)~"},
    };
    for (const auto& [in, expected] : cases) {
        const SVGDocument doc = SVGParser().parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + in + "</svg>");
        EXPECT_EQ(SVGSerializer::serialize(CustomProperties::resolved(doc)),
                  SVGSerializer::serialize(SVGParser().parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + expected + "</svg>")))
            << in;
    }
    // A definition that doubles at every level ends as invalid, not as a huge value.
    std::string defs = "--a0:xxxxxxxxxxxxxxxx";
    for (int i = 1; i < 30; ++i)
        defs += ";--a" + std::to_string(i) + ":var(--a" + std::to_string(i - 1) + ") var(--a" + std::to_string(i - 1) + ")";
    const SVGDocument bomb = SVGParser().parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><g style=\"" + defs +
                                               "\"><path fill=\"var(--a29, red)\"/></g></svg>");
    const std::string out = SVGSerializer::serialize(CustomProperties::resolved(bomb));
    EXPECT_NE(out.find("<path fill=\"red\"/>"), std::string::npos) << out.substr(0, 400);
    // Two definitions that name each other twice: a cycle that doubles, bounded all the same.
    const SVGDocument loop = SVGParser().parse(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g style=\"--a:var(--b) var(--b);--b:var(--a) var(--a)\">"
        "<path fill=\"var(--a, red)\"/><path fill=\"var(--b)\"/></g></svg>");
    EXPECT_NE(SVGSerializer::serialize(CustomProperties::resolved(loop)).find("<path fill=\"red\"/><path/>"), std::string::npos);
    // A definition is resolved where it is made: a nearer --a does not change an inherited --b.
    const SVGDocument inherited = SVGParser().parse(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g style=\"--a:red;--b:var(--a)\"><g style=\"--a:blue\">"
        "<path fill=\"var(--b)\"/></g></g></svg>");
    EXPECT_NE(SVGSerializer::serialize(CustomProperties::resolved(inherited)).find("<path fill=\"red\"/>"), std::string::npos);
}

// React and React Native components of the edge cases checked by TypeScript in strict mode
// against React's and react-native-svg's own types, and Vue's compiled and rendered without a
// warning: a gradient with one stop, custom properties in a style attribute, the
// accessibility attributes of the table.
TEST(AttributeTable, ComponentsOfTheEdgeCasesTypeCheck)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const std::pair<const char*, std::string> icons[] = {
        {"one-stop",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><linearGradient id="g"><stop offset="0.5" stop-color="#ff0000"/></linearGradient>)~"
         R"~(<radialGradient id="r"><stop stop-color="#0000ff"/></radialGradient></defs><path d="M2 2h9v9H2z" fill="url(#g)"/><path d="M12 12h9v9h-9z" fill="url(#r)" stroke="url(#g)"/></svg>)~"},
        {"custom-properties",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" style="--q7:#ff0000"><path d="M2 2h20v20H2z" style="fill:var(--q7)"/>)~"
         R"~(<path d="M2 2h2v2H2z" style="--only: 1"/></svg>)~"},
        {"said", icon(R"~( role="img" aria-label="Q7" data-q7="x" tabindex="0" lang="fr" xml:lang="fr" focusable="false")~",
                      "<title>Q7</title><desc>Q7</desc>",
                      R"~( role="img" aria-hidden="true" data-q7="x" tabindex="-1" lang="fr")~", "")},
    };
    std::vector<CodegenJob> jobs;
    for (const auto& [name, svg] : icons)
        jobs.push_back({name, std::make_shared<SVGDocument>(SVGParser().parse(svg))});
    test::ToolchainScratch scratch(*toolchain);
    for (const CodegenColorMode mode : allCodegenColorModes())
        CodegenEngine::write(CodegenEngine()
                                 .preview(jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC}, options(mode),
                                          std::nullopt, false)
                                 .outputs,
                             scratch.path() / std::string(rawValue(mode)));
    // One run over every mode's files. react-native's own type package does not check cleanly
    // against current TypeScript; the generated files themselves are checked in full.
    std::ofstream(scratch.path() / "tsconfig.json", std::ios::binary) << R"({
  "compilerOptions": {
    "strict": true, "noEmit": true, "jsx": "react", "target": "es2020", "module": "esnext",
    "moduleResolution": "bundler", "lib": ["es2020", "dom"], "types": [], "isolatedModules": true,
    "skipLibCheck": true
  },
  "include": ["*/react/*.tsx", "*/react-native/*.tsx"]
})";
    const auto r = test::runCommand(test::shellQuote((*toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                                    test::shellQuote((scratch.path() / "tsconfig.json").string()) + " --listFilesOnly");
    // Every mode's components are in the run.
    std::size_t files = 0;
    for (std::size_t at = r.output.find(".tsx"); at != std::string::npos; at = r.output.find(".tsx", at + 1))
        ++files;
    EXPECT_EQ(files, 3u * 2u * std::size(icons)) << r.output.substr(0, 4000);
    const auto check = test::runCommand(test::shellQuote((*toolchain / "node_modules/.bin/tsc").string()) + " -p " +
                                        test::shellQuote((scratch.path() / "tsconfig.json").string()));
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 6000);
    for (const CodegenColorMode mode : allCodegenColorModes()) {
        const fs::path folder = scratch.path() / std::string(rawValue(mode));
        const auto vue = test::renderComponents(*toolchain, folder, "vue", folder / "rendered-vue");
        EXPECT_EQ(vue.status, 0) << rawValue(mode) << ":\n" << vue.output.substr(0, 4000);
        // The root keeps what the icon says of itself.
        if (vue.status == 0) {
            const std::string said = test::readFile(folder / "rendered-vue" / "Said.svg");
            for (const char* piece : {R"~(role="img")~", R"~(aria-label="Q7")~", R"~(data-q7="x")~", R"~(tabindex="0")~",
                                      R"~(lang="fr")~", R"~(xml:lang="fr")~", "<title>Q7</title>", "<desc>Q7</desc>"})
                EXPECT_NE(said.find(piece), std::string::npos) << piece << " missing in\n" << said;
        }
    }
}

} // namespace
} // namespace norv
