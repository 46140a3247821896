// The native targets (tokens, Android, Compose, Flutter, SwiftUI): whole outputs on small
// fixtures compared with golden files (NORV_UPDATE_GOLDEN=1 rewrites them), and tables of
// the edge cases each target must get right.
#include "golden_support.h"
#include "native_fixtures.h"
#include "web_toolchain_support.h"

#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "codegen/dtcg_importer.h"
#include "codegen/identifier.h"
#include "codegen/targets/android_vd_target.h"
#include "codegen/targets/compose_target.h"
#include "codegen/targets/dtcg_tokens_target.h"
#include "codegen/targets/flutter_target.h"
#include "codegen/targets/native_support.h"
#include "codegen/targets/sf_symbol_target.h"
#include "codegen/targets/swiftui_asset_target.h"
#include "codegen/targets/swiftui_path_target.h"
#include "document/svg_parser.h"
#include "geometry/shape_walker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

const fs::path kGolden = test::goldenDir();

std::shared_ptr<SVGDocument> parse(const std::string& text)
{
    return std::make_shared<SVGDocument>(SVGParser().parse(text));
}

// The outputs of one icon named `basename` through the target, in the colour mode with the tokens.
std::vector<CodegenOutput> emitOne(const CodegenTarget& target, const std::string& basename, const std::string& svg,
                                   CodegenColorMode mode, CodegenTokenMap map)
{
    CodegenOptions options;
    options.colorMode = mode;
    options.tokenMap = std::move(map);
    return target.emit({{basename, parse(svg)}}, options);
}

// An icon, and the texts its generated code must and must not contain.
struct TextCase {
    const char* name;
    std::string svg;
    CodegenColorMode mode;
    CodegenTokenMap map;
    std::vector<std::string> present, absent;
};

// Generates each case's code with `codeOf` and checks the texts it must and must not hold.
template <typename CodeOf>
void expectTexts(std::span<const TextCase> cases, CodeOf codeOf)
{
    for (const auto& c : cases) {
        const std::string text = codeOf(c.svg, c.mode, c.map);
        for (const auto& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << c.name << ": no " << p << "\n" << text;
        for (const auto& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << c.name << ": has " << a << "\n" << text;
    }
}

std::vector<CodegenJob> fixtureJobs()
{
    return test::goldenFixtureJobs({
        {"arrow-left", "solid"}, {"Arrow Left", "gradient"}, {"2fa", "sized"},        {"class", "solid"},
        {"\xF0\x9F\x98\x80", "gradient"}, {"x\xC2\xB2", "sized"}, {"Path", "solid"}, {"caf\xC3\xA9", "sized"},
    });
}

class NativeTargetsGolden : public ::testing::TestWithParam<test::GoldenCase> {};

TEST_P(NativeTargetsGolden, MatchesTheGoldenFile)
{
    test::expectTargetMatchesGolden(GetParam(), fixtureJobs(),
                                    {{"#ff0000", "brand"},
                                     {"#0000ff", "brand accent"},
                                     {"#00ff00", "class"},
                                     {"#abcdef", "say \"hi\" <x>.y"}});
}

INSTANTIATE_TEST_SUITE_P(AllModes, NativeTargetsGolden,
                         ::testing::Combine(::testing::Values(CodegenTargetKind::dtcgTokens, CodegenTargetKind::androidVD,
                                                              CodegenTargetKind::compose, CodegenTargetKind::swiftUIPath,
                                                              CodegenTargetKind::flutter, CodegenTargetKind::swiftUIAsset,
                                                              CodegenTargetKind::sfSymbol),
                                            ::testing::Values(CodegenColorMode::frozen, CodegenColorMode::tokenBound,
                                                              CodegenColorMode::singleTint)),
                         test::goldenCaseName);

// ---- DTCG tokens -------------------------------------------------------------------------

std::vector<CodegenJob> jobsOf(std::initializer_list<std::string> svgs)
{
    std::vector<CodegenJob> jobs;
    int i = 0;
    for (const auto& s : svgs)
        jobs.push_back({"icon" + std::to_string(i++), parse(s)});
    return jobs;
}

using TokenList = std::vector<std::pair<std::string, std::string>>;

TEST(DTCGTokensTarget, CollectsTokensAsTheTableSays)
{
    std::string twelve = "<svg xmlns='http://www.w3.org/2000/svg'>";
    for (int i = 1; i <= 12; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#0000%02x", i);
        twelve += "<path fill='" + std::string(hex) + "'/>";
    }
    twelve += "</svg>";
    const struct {
        const char* name;
        std::vector<CodegenJob> jobs;
        CodegenTokenMap map;
        TokenList expected;
    } cases[] = {
        {"no colours, no tokens", jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0'/></svg>"}), {}, {}},
        {"unused token still written", jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'/>"}),
         {{"#1a2b3c", "brand"}}, {{"brand", "#1a2b3c"}}},
        {"hex and name canonicalise together",
         jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><path fill='#FF0000'/><path stroke='red'/></svg>"}),
         {},
         {{"color1", "#ff0000"}}},
        {"style and style sheets are read after the attributes, in the palette's order",
         jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><style>.a{fill:#00f}</style>"
                 "<path class='a' style='fill:#0f0'/><path fill='url(#none) #ff0' stroke='#f00'/></svg>"}),
         {},
         {{"color1", "#ff0000"}, {"color2", "#0000ff"}, {"color3", "#00ff00"}, {"color4", "#ffff00"}}},
        {"stop colours count, paints that are not colours do not",
         jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><stop stop-color='#123'/>"
                 "<path fill='url(#a)' stroke='none'/><path fill='currentColor'/></svg>"}),
         {},
         {{"color1", "#112233"}}},
        {"colour of a token is not named again",
         jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><path fill='#1A2B3C'/></svg>"}),
         {{"#1a2b3c", "brand"}},
         {{"brand", "#1a2b3c"}}},
        {"automatic names skip a token's name",
         jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'><path fill='#010101'/></svg>"}),
         {{"#1a2b3c", "color1"}},
         {{"color1", "#1a2b3c"}, {"color2", "#010101"}}},
        {"of colours sharing a name the lowest is kept", jobsOf({}),
         {{"#bbbbbb", "brand"}, {"#aaaaaa", "brand"}}, {{"brand", "#aaaaaa"}}},
        {"twelve automatic colours sort as text", jobsOf({twelve}), {},
         {{"color1", "#000001"}, {"color10", "#00000a"}, {"color11", "#00000b"}, {"color12", "#00000c"},
          {"color2", "#000002"}, {"color3", "#000003"}, {"color4", "#000004"}, {"color5", "#000005"},
          {"color6", "#000006"}, {"color7", "#000007"}, {"color8", "#000008"}, {"color9", "#000009"}}},
    };
    for (const auto& c : cases) {
        CodegenOptions options;
        options.tokenMap = c.map;
        EXPECT_EQ(DTCGTokensTarget::collect(c.jobs, options), c.expected) << c.name;
        const auto outputs = DTCGTokensTarget().emit(c.jobs, options);
        if (c.expected.empty()) {
            EXPECT_TRUE(outputs.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(outputs.size(), 2u) << c.name;
        EXPECT_EQ(outputs[0].relativePath, "tokens.json");
        EXPECT_EQ(outputs[1].relativePath, "android/res/values/colors.xml");
        EXPECT_FALSE(outputs[0].isGenerated);
        EXPECT_FALSE(outputs[1].isGenerated);
    }
}

TEST(DTCGTokensTarget, BrandTokenInBothFiles)
{
    CodegenOptions options;
    options.tokenMap = {{"#1a2b3c", "brand"}};
    const auto outputs = DTCGTokensTarget().emit({}, options);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].contents, "{\n  \"$comment\": \"@generated by Norv \xE2\x80\x94 do not edit\",\n"
                                   "  \"color\": {\n    \"brand\": { \"$value\": \"#1a2b3c\", \"$type\": \"color\" }\n"
                                   "  }\n}");
    EXPECT_EQ(outputs[1].contents, "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<resources>\n"
                                   "    <color name=\"icon_brand\">#1A2B3C</color>\n</resources>");
}

// Token names users type: quotes, markup, dots, non-ASCII letters, leading digits, emoji,
// names that only differ in case or punctuation. The JSON stays valid and reads back to
// the same colours; every Android name is a distinct valid resource name.
TEST(DTCGTokensTarget, AnyTokenNameGivesValidJSONAndResourceNames)
{
    CodegenOptions options;
    options.tokenMap = {{"#000001", "say \"hi\""}, {"#000002", "<b>&amp;"}, {"#000003", "brand.primary"},
                        {"#000004", "caf\xC3\xA9"},  {"#000005", "2x"},       {"#000006", "\xF0\x9F\x98\x80"},
                        {"#000007", "Brand Primary"}, {"#000008", "brand-primary"}, {"#000009", "$value"},
                        {"#00000a", "{alias}"},     {"#00000b", "bad\xFFutf8"}, {"#00000c", "tab\tname"}};
    const auto outputs = DTCGTokensTarget().emit(jobsOf({"<svg xmlns='http://www.w3.org/2000/svg'>"
                                                         "<path fill='#fe0000'/></svg>"}),
                                                 options);
    ASSERT_EQ(outputs.size(), 2u);

    const auto json = nlohmann::json::parse(outputs[0].contents);
    std::set<std::string> jsonColours;
    // Token pipelines join a name's words in one case ("Brand Primary" and "brand-primary"
    // both become "brand-primary"): keys must stay apart under that.
    std::set<std::string> pipelineNames;
    for (const auto& [key, value] : json.at("color").items()) {
        std::string folded;
        for (unsigned char c : key)
            if (c >= 0x80 || std::isalnum(c))
                folded += static_cast<char>(std::tolower(c));
        EXPECT_TRUE(pipelineNames.insert(folded).second) << key;
        EXPECT_EQ(key.find_first_of(".{}"), std::string::npos) << key;
        EXPECT_NE(key.front(), '$') << key;
        jsonColours.insert(value.at("$value").get<std::string>());
    }
    EXPECT_EQ(jsonColours.size(), 13u);

    const auto imported = DTCGImporter::parse(outputs[0].contents);
    std::set<std::string> importedColours;
    for (const auto& [hex, name] : imported)
        importedColours.insert(hex);
    // The importer refuses the name with a control character; every other one reads back.
    jsonColours.erase("#00000c");
    EXPECT_EQ(importedColours, jsonColours);

    const std::regex colorLine(R"re(    <color name="([^"]*)">(#[0-9A-F]{6})</color>)re");
    std::set<std::string> names;
    std::istringstream lines(outputs[1].contents);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, colorLine))
            continue;
        ++count;
        EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[a-z_][a-z0-9_]*"))) << m[1];
        EXPECT_TRUE(names.insert(m[1]).second) << "repeated " << m[1];
    }
    EXPECT_EQ(count, 13);
    test::TempDir dir;
    std::ofstream(dir.path() / "colors.xml", std::ios::binary) << outputs[1].contents;
    const auto xml = test::runCommand("xmllint --noout " + test::shellQuote((dir.path() / "colors.xml").string()));
    EXPECT_EQ(xml.status, 0) << xml.output;
}

// ---- Android vector drawable ---------------------------------------------------------------

std::string drawableOf(const std::string& svg, CodegenColorMode mode = CodegenColorMode::frozen,
                       CodegenTokenMap map = {})
{
    return emitOne(AndroidVDTarget(), "icon", svg, mode, std::move(map)).at(0).contents;
}

const std::string kHeader24 = "<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n"
                              "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                              "        android:width=\"24dp\"\n        android:height=\"24dp\"\n"
                              "        android:viewportWidth=\"24\"\n        android:viewportHeight=\"24\">\n";

TEST(AndroidVDTarget, FilesAsTheTableSays)
{
    const std::string square = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                               "<path d='M4 4h16v16H4z' fill='#ff0000'/></svg>";
    const struct {
        const char* name;
        std::string svg;
        CodegenColorMode mode;
        CodegenTokenMap map;
        std::string expected;
    } cases[] = {
        {"frozen solid square", square, CodegenColorMode::frozen, {},
         kHeader24 + "    <path android:pathData=\"M4,4 L20,4 L20,20 L4,20 Z\"\n"
                     "          android:fillColor=\"#FF0000\"/>\n</vector>"},
        {"token-bound square", square, CodegenColorMode::tokenBound, {{"#ff0000", "brand"}},
         kHeader24 + "    <path android:pathData=\"M4,4 L20,4 L20,20 L4,20 Z\"\n"
                     "          android:fillColor=\"@color/icon_brand\"/>\n</vector>"},
        {"token name made a resource name", square, CodegenColorMode::tokenBound, {{"#ff0000", "Brand Caf\xC3\xA9"}},
         kHeader24 + "    <path android:pathData=\"M4,4 L20,4 L20,20 L4,20 Z\"\n"
                     "          android:fillColor=\"@color/icon_brand_cafe\"/>\n</vector>"},
        {"single tint", square, CodegenColorMode::singleTint, {},
         kHeader24 + "    <path android:pathData=\"M4,4 L20,4 L20,20 L4,20 Z\"\n"
                     "          android:fillColor=\"?attr/colorControlNormal\"/>\n</vector>"},
        {"no size at all is 24 by 24", "<svg xmlns='http://www.w3.org/2000/svg'/>", CodegenColorMode::frozen, {},
         kHeader24 + "\n</vector>"},
        {"no paint keeps the path data and fill type",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
         "<path d='M0 0L1 1' fill='none' fill-rule='evenodd'/></svg>",
         CodegenColorMode::frozen, {},
         kHeader24 + "    <path android:pathData=\"M0,0 L1,1\"\n          android:fillType=\"evenOdd\"/>\n</vector>"},
        {"stroke defaults are not written",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
         "<path d='M0 0L1 1' fill='none' stroke='#000' stroke-width='2' stroke-linecap='round' "
         "stroke-linejoin='miter' stroke-miterlimit='4'/></svg>",
         CodegenColorMode::frozen, {},
         kHeader24 + "    <path android:pathData=\"M0,0 L1,1\"\n          android:strokeColor=\"#000000\"\n"
                     "          android:strokeWidth=\"2\"\n          android:strokeLineCap=\"round\"/>\n</vector>"},
        // A drawable has no dash pattern: the stroke follows its dashes apart from the fill; the
        // dashes meeting at a rectangle's start stay two, as a browser draws them.
        {"dashed stroke",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
         "<path d='M0 0H10V1H0Z' fill='#f00' stroke='#000' stroke-dasharray='3 2'/></svg>",
         CodegenColorMode::frozen, {},
         kHeader24 + "    <path android:pathData=\"M0,0 L10,0 L10,1 L0,1 Z\"\n          android:fillColor=\"#FF0000\"/>\n"
                     "    <path android:pathData=\"M0,0 L3,0 M5,0 L8,0 M10,0 L10,1 L8,1 M6,1 L3,1 M1,1 L0,1 L0,0\"\n"
                     "          android:strokeColor=\"#000000\"\n          android:strokeWidth=\"1\"/>\n</vector>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawableOf(c.svg, c.mode, c.map), c.expected) << c.name;
}

TEST(AndroidVDTarget, OffsetViewBoxIsAGroup)
{
    const auto text = drawableOf("<svg xmlns='http://www.w3.org/2000/svg' viewBox='2 2 20 20'>"
                                 "<path d='M4 4h1' stroke='#000'/></svg>");
    EXPECT_NE(text.find("android:width=\"20dp\"\n        android:height=\"20dp\""), std::string::npos) << text;
    EXPECT_NE(text.find("    <group android:translateX=\"-2\"\n           android:translateY=\"-2\">\n    <path"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/>\n    </group>\n</vector>"), std::string::npos) << text;
}

TEST(AndroidVDTarget, GradientsNeedTheAaptNamespaceOnlyWhenPresent)
{
    const auto text = drawableOf(test::readFile(kGolden / "fixtures" / "gradient.svg"));
    EXPECT_NE(text.find("xmlns:aapt=\"http://schemas.android.com/aapt\""), std::string::npos);
    EXPECT_NE(text.find("<aapt:attr name=\"android:fillColor\">"), std::string::npos);
    EXPECT_NE(text.find("<aapt:attr name=\"android:strokeColor\">"), std::string::npos);
    EXPECT_EQ(drawableOf(test::readFile(kGolden / "fixtures" / "solid.svg")).find("aapt"), std::string::npos);
}

TEST(AndroidVDTarget, StopAndStrokeOpacitiesAreWritten)
{
    const std::string gradient = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><linearGradient id='g'>"
                                 "<stop offset='0' stop-color='#ff8000'/><stop offset='.5' stop-color='#0000ff' "
                                 "stop-opacity='.5'/><stop offset='1' stop-color='#00ff00' stop-opacity='0'/>"
                                 "</linearGradient>";
    const TextCase cases[] = {
        {"stop opacity as the colour's alpha",
         gradient + "<path d='M0 0H9V9z' fill='url(#g)'/></svg>", CodegenColorMode::frozen, {},
         {"android:offset=\"0\" android:color=\"#FF8000\"", "android:offset=\"0.500\" android:color=\"#800000FF\"",
          "android:offset=\"1\" android:color=\"#0000FF00\""},
         {}},
        {"gradient stroke keeps its alpha, cap and join",
         gradient + "<path d='M0 0H9' fill='none' stroke='url(#g)' stroke-opacity='.25' stroke-linecap='round' "
                    "stroke-linejoin='bevel'/></svg>",
         CodegenColorMode::frozen, {},
         {"android:strokeAlpha=\"0.250\"", "android:strokeLineCap=\"round\"", "android:strokeLineJoin=\"bevel\""},
         {}},
    };
    expectTexts(cases, [](const std::string& svg, CodegenColorMode mode, const CodegenTokenMap& map) {
        return drawableOf(svg, mode, map);
    });
}

TEST(AndroidVDTarget, ResourceNamesAreValidAndDistinct)
{
    std::vector<CodegenJob> jobs;
    for (const char* name : {"chevron-left", "ChevronLeft", "2fa", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "x\xC2\xB2",
                             "\xE2\x91\xA0", "\xE5\x9B\xBE\xE6\xA0\x87", "", "class", "a.b.c", "Stra\xC3\x9F" "e"})
        jobs.push_back({name, nullptr});
    const auto names = AndroidVDTarget::resourceNames(jobs);
    EXPECT_EQ(names[0], "ic_chevron_left");
    EXPECT_EQ(names[1], "ic_chevron_left_2");
    EXPECT_EQ(names[3], "ic_cafe");
    std::set<std::string> seen;
    for (const auto& n : names) {
        EXPECT_TRUE(std::regex_match(n, std::regex("[a-z][a-z0-9_]*"))) << n;
        EXPECT_TRUE(seen.insert(n).second) << "repeated " << n;
    }
    const auto outputs = AndroidVDTarget().emit(jobs, {});
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(outputs[i].relativePath, "android/res/drawable/" + names[i] + ".xml");
        EXPECT_FALSE(outputs[i].isGenerated);
    }
}

// Every shared icon, in every colour mode with awkward token names, is well-formed XML
// with valid colour references.
TEST(AndroidVDTarget, EverySharedIconParsesAsXML)
{
    const auto& jobs = test::sharedIconJobs();
    ASSERT_FALSE(jobs.empty());
    test::TempDir dir;
    for (const auto mode : allCodegenColorModes()) {
        CodegenOptions options;
        options.colorMode = mode;
        options.tokenMap = test::awkwardTokenMap();
        const auto outputs = AndroidVDTarget().emit(jobs, options);
        ASSERT_EQ(outputs.size(), jobs.size());
        std::string files;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const auto path = dir.path() / (std::string(rawValue(mode)) + std::to_string(i) + ".xml");
            std::ofstream(path, std::ios::binary) << outputs[i].contents;
            files += " " + test::shellQuote(path.string());
            EXPECT_EQ(outputs[i].contents.find("nan"), std::string::npos) << outputs[i].relativePath;
            EXPECT_EQ(outputs[i].contents.find("inf"), std::string::npos) << outputs[i].relativePath;
            static const std::regex ref(R"re(@color/([^"]*))re");
            static const std::regex resourceName("[a-z][a-z0-9_]*");
            for (std::sregex_iterator m(outputs[i].contents.begin(), outputs[i].contents.end(), ref), end; m != end;
                 ++m)
                EXPECT_TRUE(std::regex_match((*m)[1].str(), resourceName)) << (*m)[1];
        }
        const auto xml = test::runCommand("xmllint --noout" + files);
        EXPECT_EQ(xml.status, 0) << rawValue(mode) << ": " << xml.output.substr(0, 2000);
    }
}

// ---- Reading generated path calls back ------------------------------------------------------

// The commands of every path block of generated code, read from calls such as
// "moveTo(1f, 2f)" or "p0.addCurve(to: CGPoint(x: 1, y: 2), ...)": `names` maps each call
// name to its kind, and the numbers after the call name on its line are its payload, in
// the order `order` gives (slot i of the command takes number order[i]). A block starts at
// each line containing `blockStart`.
std::vector<std::vector<PathCommand>> readPathCalls(
    const std::string& text, const std::string& blockStart, const std::map<std::string, PathCommand::Kind>& names,
    const std::map<PathCommand::Kind, std::array<int, 6>>& order = {})
{
    std::vector<std::vector<PathCommand>> blocks;
    std::istringstream lines(text);
    static const std::regex call(R"re(([A-Za-z]+)\()re");
    // A number not inside a name ("control1", "p0").
    static const std::regex num(R"re((?:^|[^A-Za-z0-9_.])(-?[0-9]+(?:\.[0-9]+)?))re");
    for (std::string line; std::getline(lines, line);) {
        if (line.find(blockStart) != std::string::npos) {
            blocks.emplace_back();
            continue;
        }
        std::smatch m;
        if (blocks.empty() || !std::regex_search(line, m, call))
            continue;
        const auto kind = names.find(m[1].str());
        if (kind == names.end())
            continue;
        const std::string args = m.suffix().str();
        std::vector<double> values;
        for (std::sregex_iterator it(args.begin(), args.end(), num), end; it != end; ++it)
            values.push_back(std::stod((*it)[1].str()));
        PathCommand c{kind->second, {}};
        const auto o = order.find(c.kind);
        for (std::size_t slot = 0; slot < 6; ++slot) {
            const std::size_t from = o != order.end() ? static_cast<std::size_t>(o->second[slot]) : slot;
            if (from < values.size())
                c.v[slot] = values[from];
        }
        blocks.back().push_back(c);
    }
    return blocks;
}

bool finite(const DrawableShape& shape)
{
    for (const auto& c : shape.commands)
        for (double v : c.v)
            if (!std::isfinite(v))
                return false;
    return true;
}

// Same commands, numbers within the printed precision (three decimals).
void expectSameCommands(const std::vector<std::vector<PathCommand>>& read, const SVGDocument& document,
                        const std::string& what)
{
    std::vector<DrawableShape> shapes;
    for (auto& s : ShapeWalker::shapes(document))
        if (finite(s))
            shapes.push_back(std::move(s));
    ASSERT_EQ(read.size(), shapes.size()) << what;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        ASSERT_EQ(read[i].size(), shapes[i].commands.size()) << what << " shape " << i;
        for (std::size_t k = 0; k < read[i].size(); ++k) {
            ASSERT_EQ(read[i][k].kind, shapes[i].commands[k].kind) << what << " shape " << i << " command " << k;
            for (int v = 0; v < 6; ++v)
                ASSERT_NEAR(read[i][k].v[v], shapes[i].commands[k].v[v],
                            0.00051 + 1e-9 * std::abs(shapes[i].commands[k].v[v]))
                    << what << " shape " << i << " command " << k;
        }
    }
}

// Every shared icon through the target: the path calls of each output read back to the
// walker's shapes of its icon.
void expectPathCallsReadBack(const CodegenTarget& target, const std::string& blockStart,
                             const std::map<std::string, PathCommand::Kind>& calls,
                             const std::map<PathCommand::Kind, std::array<int, 6>>& order = {})
{
    const auto& jobs = test::sharedIconJobs();
    ASSERT_FALSE(jobs.empty());
    const auto outputs = target.emit(jobs, CodegenOptions{});
    ASSERT_EQ(outputs.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        expectSameCommands(readPathCalls(outputs[i].contents, blockStart, calls, order), *jobs[i].document,
                           outputs[i].relativePath);
}

// ---- Jetpack Compose ---------------------------------------------------------------------------

const std::map<std::string, PathCommand::Kind> kComposeCalls{{"moveTo", PathCommand::Kind::moveTo},
                                                             {"lineTo", PathCommand::Kind::lineTo},
                                                             {"curveTo", PathCommand::Kind::curveTo},
                                                             {"quadTo", PathCommand::Kind::quadTo},
                                                             {"close", PathCommand::Kind::close}};

TEST(ComposeTarget, PathCallsReadBackToTheWalkersShapesForEverySharedIcon)
{
    expectPathCallsReadBack(ComposeTarget(), "    path(", kComposeCalls);
}

std::string composeOf(const std::string& svg, CodegenColorMode mode = CodegenColorMode::frozen,
                      CodegenTokenMap map = {})
{
    std::string all;
    for (const auto& o : emitOne(ComposeTarget(), "icon", svg, mode, std::move(map)))
        all += "=== " + o.relativePath + "\n" + o.contents + "\n";
    return all;
}

TEST(ComposeTarget, EdgeCases)
{
    const TextCase cases[] = {
        {"no size at all", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1'/></svg>",
         CodegenColorMode::frozen, {},
         {"defaultWidth = 24.dp,", "viewportHeight = 24f\n"}, {"group"}},
        {"view box with negative x", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-2 0 24 24'><path d='M0 0L1 1'/></svg>",
         CodegenColorMode::frozen, {},
         {"import androidx.compose.ui.graphics.vector.group\n", "    group(translationX = 2f, translationY = 0f) {\n"}, {"-0"}},
        {"no fill, no stroke", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='none'/></svg>",
         CodegenColorMode::frozen, {}, {"    path() {\n"}, {}},
        {"fill alpha without a fill",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='none' fill-opacity='.5'/></svg>",
         CodegenColorMode::frozen, {}, {"    path(fillAlpha = 0.500f) {\n"}, {"fill ="}},
        {"colour without a token stays literal",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='#123456'/></svg>",
         CodegenColorMode::tokenBound, {{"#ff0000", "brand"}}, {"SolidColor(Color(0xFF123456))"}, {"Tokens.kt"}},
        {"token names become Kotlin names",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' stroke='#00f'/></svg>",
         CodegenColorMode::tokenBound, {{"#ff0000", "brand accent"}, {"#0000ff", "class"}},
         {"fill = SolidColor(Tokens.brandAccent)", "stroke = SolidColor(Tokens.class_)",
          "    val brandAccent: Color = Color(0xFFFF0000)\n    val class_: Color = Color(0xFF0000FF)\n}"},
         {}},
        {"single tint keeps gradient stops literal", test::readFile(kGolden / "fixtures" / "gradient.svg"),
         CodegenColorMode::singleTint, {}, {"0f to Color(0xFFFF0000)"}, {"Tokens"}},
        // A named vararg takes an array only through the spread operator.
        {"gradient stops are spread into the vararg", test::readFile(kGolden / "fixtures" / "gradient.svg"),
         CodegenColorMode::frozen, {},
         {"Brush.linearGradient(colorStops = *arrayOf(0f to Color(0xFFFF0000), 1f to "
          "Color(0xFF0000FF).copy(alpha = 0.250f)), start",
          "Brush.radialGradient(colorStops = *arrayOf("},
         {"colorStops = arrayOf("}},
        // An Icon's tint keeps the drawn alpha: the tinted paints must be opaque.
        {"current colour is opaque black in frozen mode",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='none' stroke='currentColor'/></svg>",
         CodegenColorMode::frozen, {}, {"path(stroke = SolidColor(Color.Black), strokeLineWidth = 1f)"},
         {"Unspecified"}},
        {"current colour is opaque black in token-bound mode",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='currentColor' stroke='#00f'/></svg>",
         CodegenColorMode::tokenBound, {{"#0000ff", "brand"}},
         {"path(fill = SolidColor(Color.Black), stroke = SolidColor(Tokens.brand)"}, {"Unspecified"}},
        {"single tint draws opaque black for the tint to recolour",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='#123456' stroke='currentColor'/></svg>",
         CodegenColorMode::singleTint, {},
         {"path(fill = SolidColor(Color.Black), stroke = SolidColor(Color.Black)"}, {"Unspecified", "123456"}},
        {"round cap, bevel join, default miter",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-linecap='round' "
         "stroke-linejoin='bevel'/></svg>",
         CodegenColorMode::frozen, {}, {"strokeLineCap = StrokeCap.Round, strokeLineJoin = StrokeJoin.Bevel) {"},
         {"strokeLineMiter"}},
    };
    expectTexts(cases, composeOf);
}

// A JVM method holds at most 64 KB of code, and path blocks are inlined: the paths of a
// large icon (here 7 shapes of 300 commands: 3 parts) are spread over functions of at most 1,000
// commands; a small icon keeps them in the builder.
TEST(ComposeTarget, LargeIconsAreSplitIntoFunctionsTheJvmTakes)
{
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-1 0 24 24'>";
    for (int shape = 0; shape < 7; ++shape) {
        svg += "<path d='M0 " + std::to_string(shape);
        for (int c = 1; c < 300; ++c)
            svg += c % 2 ? " h1" : " v1";
        svg += "'/>";
    }
    const std::string text = composeOf(svg + "</svg>");
    EXPECT_NE(text.find(").apply {\n    group(translationX = 1f, translationY = 0f) {\n    paths0()\n    paths1()\n"
                        "    paths2()\n    }\n}.build()\n\nprivate fun ImageVector.Builder.paths0() {\n"
                        "    path(fill = SolidColor(Color(0xFF000000))) {\n        moveTo(0f, 0f)\n"),
              std::string::npos)
        << text.substr(0, 3000);
    std::size_t parts = 0;
    for (std::size_t at = text.find("private fun ImageVector.Builder.paths"); at != std::string::npos;
         at = text.find("private fun ImageVector.Builder.paths", at + 1)) {
        const std::size_t end = text.find("\n}", at);
        std::size_t commands = 0;
        for (std::size_t c = text.find("\n        ", at); c < end; c = text.find("\n        ", c + 1))
            ++commands;
        EXPECT_LE(commands, 1000u) << "part " << parts;
        ++parts;
    }
    EXPECT_EQ(parts, 3u);
    EXPECT_EQ(composeOf("<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0h1'/><path d='M0 1h1'/></svg>")
                  .find("paths"),
              std::string::npos);

    // One path of 2,500 commands builds them in PathBuilder functions of at most 1,000 each,
    // called from its block in order.
    std::string one = "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0";
    for (int c = 1; c < 2500; ++c)
        one += c % 2 ? " h1" : " v1";
    const std::string single = composeOf(one + "'/></svg>");
    EXPECT_NE(single.find("    path(fill = SolidColor(Color(0xFF000000))) {\n        commands0()\n        commands1()\n"
                          "        commands2()\n    }\n}.build()\n\nprivate fun PathBuilder.commands0() {\n"
                          "    moveTo(0f, 0f)\n"),
              std::string::npos)
        << single.substr(0, 3000);
    EXPECT_NE(single.find("import androidx.compose.ui.graphics.vector.PathBuilder\n"), std::string::npos);
    std::vector<std::size_t> chunks;
    for (std::size_t at = single.find("private fun PathBuilder.commands"); at != std::string::npos;
         at = single.find("private fun PathBuilder.commands", at + 1)) {
        const std::size_t end = single.find("\n}", at);
        chunks.push_back(0);
        for (std::size_t c = single.find("\n    ", at); c < end; c = single.find("\n    ", c + 1))
            ++chunks.back();
    }
    EXPECT_EQ(chunks, (std::vector<std::size_t>{1000, 1000, 500}));
}

TEST(ComposeTarget, IconNamesAreKotlinIdentifiersDistinctAsFileNames)
{
    std::vector<CodegenJob> jobs;
    for (const char* name : {"chevron-left", "ChevronLeft", "2fa", "\xF0\x9F\x98\x80", "x\xC2\xB2", "---", "class",
                             "Color", "Icons", "tokens", "caf\xC3\xA9", "CAF\xC3\x89"})
        jobs.push_back({name, nullptr});
    const auto names = ComposeTarget::iconNames(jobs);
    EXPECT_EQ(names[0], "ChevronLeft");
    EXPECT_EQ(names[1], "ChevronLeft_2");
    EXPECT_EQ(names[2], "_2Fa");
    EXPECT_EQ(names[4], "X2");
    std::set<std::string> folded;
    for (const auto& n : names) {
        EXPECT_FALSE(ComposeTarget::kotlinReserved().count(n)) << n;
        EXPECT_TRUE(n != "Color" && n != "Icons" && n != "Tokens") << n;
        EXPECT_TRUE(folded.insert(Identifier::foldedKey(n)).second) << "repeated " << n;
        EXPECT_TRUE(std::regex_match(n, std::regex("[A-Za-z_\x80-\xFF][A-Za-z0-9_\x80-\xFF]*"))) << n;
    }
    CodegenOptions options;
    options.emitBarrel = true;
    const auto outputs = ComposeTarget().emit(jobs, options);
    std::set<std::string> paths;
    for (const auto& o : outputs)
        EXPECT_TRUE(paths.insert(Identifier::foldedKey(o.relativePath)).second) << o.relativePath;
}

// ---- SwiftUI path ------------------------------------------------------------------------------

TEST(SwiftUIPathTarget, PathCallsReadBackToTheWalkersShapesForEverySharedIcon)
{
    const std::map<std::string, PathCommand::Kind> calls{{"move", PathCommand::Kind::moveTo},
                                                         {"addLine", PathCommand::Kind::lineTo},
                                                         {"addCurve", PathCommand::Kind::curveTo},
                                                         {"addQuadCurve", PathCommand::Kind::quadTo},
                                                         {"closeSubpath", PathCommand::Kind::close}};
    // The end point is written first: to, control1, control2 / to, control.
    const std::map<PathCommand::Kind, std::array<int, 6>> order{{PathCommand::Kind::curveTo, {2, 3, 4, 5, 0, 1}},
                                                                {PathCommand::Kind::quadTo, {2, 3, 0, 1, 4, 5}}};
    expectPathCallsReadBack(SwiftUIPathTarget(), " = Path()", calls, order);
}

std::string swiftOf(const std::string& svg, CodegenColorMode mode = CodegenColorMode::frozen, CodegenTokenMap map = {})
{
    return emitOne(SwiftUIPathTarget(), "icon", svg, mode, std::move(map)).at(0).contents;
}

TEST(SwiftUIPathTarget, EdgeCases)
{
    const TextCase cases[] = {
        {"no view box", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1'/></svg>", CodegenColorMode::frozen,
         {}, {"size: CGFloat = 24", "let viewBoxW: CGFloat = 24\n"}, {"translateBy"}},
        {"frozen red", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red'/></svg>",
         CodegenColorMode::frozen, {},
         {"context.fill(p0, with: .color(Color(red: 1.0000, green: 0.0000, blue: 0.0000)), style: FillStyle())"}, {}},
        {"half-opaque red",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' fill-opacity='.5'/></svg>",
         CodegenColorMode::frozen, {}, {".color(Color(red: 1.0000, green: 0.0000, blue: 0.0000).opacity(0.500))"}, {}},
        {"single tint", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' stroke='#00f'/></svg>",
         CodegenColorMode::singleTint, {},
         {"public init(tint: Color = Color.primary, size: CGFloat = 24)", ".fill(p0, with: .color(tint)",
          ".stroke(p0, with: .color(tint)"},
         {"Color(red"}},
        {"stop alpha times paint alpha",
         "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='g'><stop offset='0' stop-color='#000' "
         "stop-opacity='.5'/></linearGradient></defs><path d='M0 0H4V4Z' fill='url(#g)' fill-opacity='.5'/></svg>",
         CodegenColorMode::frozen, {}, {".opacity(0.250), location: 0)"}, {}},
        {"dash array", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-dasharray='4 2'/></svg>",
         CodegenColorMode::frozen, {}, {"miterLimit: 4, dash: [4, 2])"}, {}},
        {"dash none", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-dasharray='none'/></svg>",
         CodegenColorMode::frozen, {}, {"miterLimit: 4)"}, {"dash"}},
        // The phase is the offset within one pattern: SVG counts a negative offset back from
        // the pattern's end.
        {"dash offset back from the end",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-dasharray='4 2' "
         "stroke-dashoffset='-5'/></svg>",
         CodegenColorMode::frozen, {}, {"miterLimit: 4, dash: [4, 2], dashPhase: 1)"}, {}},
        {"dash offset past the pattern",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-dasharray='3' "
         "stroke-dashoffset='14.5'/></svg>",
         CodegenColorMode::frozen, {}, {"dash: [3, 3], dashPhase: 2.500)"}, {}},
        {"dash offset of a whole pattern",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000' stroke-dasharray='4 2' "
         "stroke-dashoffset='12'/></svg>",
         CodegenColorMode::frozen, {}, {"dash: [4, 2])"}, {"dashPhase"}},
        {"token names become Swift names",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' stroke='#00f'/></svg>",
         CodegenColorMode::tokenBound, {{"#ff0000", "size"}, {"#0000ff", "brand accent"}},
         {"    public var size_: Color\n    public var brandAccent: Color\n    public var size: CGFloat\n",
          "public init(size_: Color = Color(red: 1.0000, green: 0.0000, blue: 0.0000), brandAccent: Color = ",
          "with: .color(size_)", "with: .color(brandAccent)", "        self.size_ = size_\n"},
         {}},
        {"two shapes", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1'/><path d='M0 0L2 2'/></svg>",
         CodegenColorMode::frozen, {}, {"\n\n            var p0 = Path()\n", "\n\n            var p1 = Path()\n"}, {}},
    };
    expectTexts(cases, swiftOf);
}

TEST(SwiftUIPathTarget, ViewAndFactoryNames)
{
    std::vector<CodegenJob> jobs;
    for (const char* name : {"any", "self", "class", "Color", "Path", "\xF0\x9F\x98\x80", "x\xC2\xB2", "---",
                             "\xC3\x89" "clair", "\xC3\xA9" "clair"})
        jobs.push_back({name, nullptr});
    const auto names = SwiftUIPathTarget::viewNames(jobs);
    EXPECT_EQ(names[0], "Any_");
    EXPECT_EQ(names[1], "Self_");
    EXPECT_EQ(names[2], "Class");
    EXPECT_EQ(names[3], "Color_");
    EXPECT_EQ(names[4], "Path_");
    EXPECT_EQ(names[6], "X2");
    std::set<std::string> folded;
    for (const auto& n : names)
        EXPECT_TRUE(folded.insert(Identifier::foldedKey(n)).second) << "repeated " << n;
    CodegenOptions options;
    options.emitBarrel = true;
    const auto outputs = SwiftUIPathTarget().emit(jobs, options);
    ASSERT_EQ(outputs.back().relativePath, "swiftui-path/Icons.swift");
    EXPECT_NE(outputs.back().contents.find("    public static func class_() -> Class { .init() }\n"), std::string::npos)
        << outputs.back().contents;
    EXPECT_NE(outputs.back().contents.find("public static func \xC3\xA9" "clair() -> \xC3\x89" "clair"),
              std::string::npos)
        << outputs.back().contents;
}

// ---- Flutter -----------------------------------------------------------------------------------

TEST(FlutterTarget, PathCallsReadBackToTheWalkersShapesForEverySharedIcon)
{
    const std::map<std::string, PathCommand::Kind> calls{{"moveTo", PathCommand::Kind::moveTo},
                                                         {"lineTo", PathCommand::Kind::lineTo},
                                                         {"cubicTo", PathCommand::Kind::curveTo},
                                                         {"quadraticBezierTo", PathCommand::Kind::quadTo},
                                                         {"close", PathCommand::Kind::close}};
    expectPathCallsReadBack(FlutterTarget(), " = Path();", calls);
}

std::string dartOf(const std::string& svg, CodegenColorMode mode = CodegenColorMode::frozen, CodegenTokenMap map = {})
{
    return emitOne(FlutterTarget(), "glyph", svg, mode, std::move(map)).at(0).contents;
}

TEST(FlutterTarget, EdgeCases)
{
    const TextCase cases[] = {
        {"no view box", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1'/></svg>", CodegenColorMode::frozen,
         {}, {"this.size = 24", "canvas.scale(size.width / 24, size.height / 24);\n\n"}, {"translate"}},
        {"offset view box", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-2 -2 28 28'><path d='M0 0L1 1'/></svg>",
         CodegenColorMode::frozen, {}, {"this.size = 28", "    canvas.translate(2, 2);\n"}, {}},
        {"frozen painter has no fields", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red'/></svg>",
         CodegenColorMode::frozen, {},
         {"  final double size;\n\n", "painter: _GlyphPainter(),", "extends CustomPainter {\n\n\n  _GlyphPainter();\n",
          "old) =>\n      false;\n}"},
         {"tint"}},
        {"token-bound without a used token is like frozen",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red'/></svg>", CodegenColorMode::tokenBound,
         {{"#0000ff", "brand"}}, {"  _GlyphPainter();\n", "      false;"}, {"brand"}},
        {"one field per token, first colour wins",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' stroke='#00f'/></svg>",
         CodegenColorMode::tokenBound, {{"#ff0000", "brand"}, {"#0000ff", "brand"}},
         {"this.brand = const Color(0xFFFF0000)});", "  _GlyphPainter({required this.brand});\n",
          "      old.brand != brand;"},
         {"0xFF0000FF"}},
        {"awkward token names become Dart fields",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' stroke='#00f'/></svg>",
         CodegenColorMode::tokenBound, {{"#ff0000", "2nd color"}, {"#0000ff", "size"}},
         {"  final Color color2NdColor;\n  final Color size_;\n", "old.color2NdColor != color2NdColor || old.size_ != size_"},
         {}},
        {"half-opaque red", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='red' fill-opacity='.5'/></svg>",
         CodegenColorMode::frozen, {},
         {"canvas.drawPath(p0, Paint()..color = const Color(0xFFFF0000).withOpacity(0.500)..style = PaintingStyle.fill);"},
         {}},
        {"default miter limit", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' stroke='#000'/></svg>",
         CodegenColorMode::frozen, {}, {"..strokeCap = StrokeCap.butt..strokeJoin = StrokeJoin.miter);"},
         {"strokeMiterLimit"}},
        {"stop opacity and paint opacity reach the stops",
         "<svg xmlns='http://www.w3.org/2000/svg'><linearGradient id='g'><stop offset='0' stop-color='#ff8000'/>"
         "<stop offset='1' stop-color='#0000ff' stop-opacity='.5'/></linearGradient>"
         "<path d='M0 0H9V9z' fill='url(#g)' fill-opacity='.5'/></svg>",
         CodegenColorMode::frozen, {},
         {"[Color.fromARGB(128, 255, 128, 0), Color.fromARGB(64, 0, 0, 255)], [0, 1])"}, {"withOpacity"}},
        {"opaque stops stay literals",
         "<svg xmlns='http://www.w3.org/2000/svg'><radialGradient id='g'><stop offset='0' stop-color='#ff8000'/>"
         "<stop offset='1' stop-color='#0000ff' stop-opacity='2'/></radialGradient>"
         "<path d='M0 0H9V9z' fill='none' stroke='url(#g)'/></svg>",
         CodegenColorMode::frozen, {}, {"[const Color(0xFFFF8000), const Color(0xFF0000FF)], [0, 1])"},
         {"fromARGB"}},
        {"current colour outside single tint is black",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1' fill='currentColor'/></svg>",
         CodegenColorMode::frozen, {}, {"Paint()..color = const Color(0xFF000000)"}, {"tint"}},
    };
    expectTexts(cases, dartOf);
}

TEST(FlutterTarget, FileAndClassNames)
{
    std::vector<CodegenJob> jobs;
    for (const char* name : {"my icon", "My-Icon", "2fa", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "Function", "class",
                             "icons", "Color", "---", "\xE5\x9B\xBE"})
        jobs.push_back({name, nullptr});
    const auto files = FlutterTarget::fileNames(jobs);
    const auto classes = FlutterTarget::classNames(jobs);
    EXPECT_EQ(files[0], "my_icon");
    EXPECT_EQ(files[1], "my_icon_2");
    EXPECT_EQ(classes[0], "MyIcon");
    EXPECT_EQ(classes[1], "MyIcon_2");
    EXPECT_EQ(classes[2], "Icon2Fa");
    EXPECT_EQ(classes[3], "Cafe");
    EXPECT_EQ(classes[5], "Function_");
    EXPECT_EQ(classes[8], "Color_");
    std::set<std::string> seenFiles, seenClasses;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(std::regex_match(files[i], std::regex("[a-z0-9_]+"))) << files[i];
        EXPECT_NE(files[i], "icons");
        EXPECT_TRUE(std::regex_match(classes[i], std::regex("[A-Za-z][A-Za-z0-9_]*"))) << classes[i];
        EXPECT_TRUE(seenFiles.insert(files[i]).second) << files[i];
        EXPECT_TRUE(seenClasses.insert(Identifier::foldedKey(classes[i])).second) << classes[i];
    }
    CodegenOptions options;
    options.emitBarrel = true;
    EXPECT_TRUE(FlutterTarget().emit({}, options).empty());
    const auto one = FlutterTarget().emit({jobs[0]}, options);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].relativePath, "flutter/icons.dart");
    EXPECT_EQ(one[1].contents, "// @generated by Norv \xE2\x80\x94 do not edit\nexport 'my_icon.dart';");
}

// ---- SwiftUI asset catalog ---------------------------------------------------------------------

TEST(SwiftUIAssetTarget, CatalogFolderIsOneSafePathComponent)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Icons.xcassets", "Icons.xcassets"},     {"My Icons.xcassets", "My Icons.xcassets"},
        {"../../etc", ".._.._etc"},               {"/abs/Icons.xcassets", "_abs_Icons.xcassets"},
        {"a\\b", "a_b"},                          {"..", "Icons.xcassets"},
        {".", "Icons.xcassets"},                  {"", "Icons.xcassets"},
        {"x\ny", "x_y"},                          {"Ic\xC3\xB4nes.xcassets", "Ic\xC3\xB4nes.xcassets"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(SwiftUIAssetTarget::catalogFolder(given), expected) << given;
        CodegenOptions options;
        options.assetCatalogName = given;
        options.emitBarrel = true;
        for (const auto& o : SwiftUIAssetTarget().emit({{"a/../b", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")}},
                                                       options)) {
            const fs::path path(o.relativePath);
            EXPECT_FALSE(path.is_absolute()) << o.relativePath;
            for (const auto& part : path)
                EXPECT_TRUE(part != ".." && part != ".") << o.relativePath;
        }
    }
    // Nothing is written outside the chosen folder, even through the engine.
    test::TempDir dir;
    CodegenOptions options;
    options.assetCatalogName = "../escape";
    CodegenEngine().run({{"icon", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")}},
                        {CodegenTargetKind::swiftUIAsset}, options, dir.path() / "out", std::nullopt, false);
    EXPECT_FALSE(fs::exists(dir.path() / "escape"));
    EXPECT_TRUE(fs::exists(dir.path() / "out" / ".._escape" / "Contents.json"));
}

TEST(SwiftUIAssetTarget, ContentsFilesParseWithTheExactKeys)
{
    CodegenOptions options;
    options.assetCatalogName = "Icons.xcassets";
    for (const auto mode : allCodegenColorModes()) {
        options.colorMode = mode;
        const auto outputs = SwiftUIAssetTarget().emit({{"say \"hi\"", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")}},
                                                       options);
        ASSERT_EQ(outputs.size(), 3u);
        const auto catalog = nlohmann::json::parse(outputs[0].contents);
        EXPECT_EQ(catalog, nlohmann::json::parse(R"({"info":{"version":1,"author":"norv"}})"));
        const auto set = nlohmann::json::parse(outputs[1].contents);
        std::set<std::string> keys, propertyKeys, imageKeys;
        for (const auto& [k, v] : set.items())
            keys.insert(k);
        for (const auto& [k, v] : set.at("properties").items())
            propertyKeys.insert(k);
        for (const auto& [k, v] : set.at("images").at(0).items())
            imageKeys.insert(k);
        EXPECT_EQ(keys, (std::set<std::string>{"images", "info", "properties"}));
        EXPECT_EQ(imageKeys, (std::set<std::string>{"filename", "idiom"}));
        if (mode == CodegenColorMode::singleTint)
            EXPECT_EQ(propertyKeys, (std::set<std::string>{"template-rendering-intent", "preserves-vector-representation"}));
        else
            EXPECT_EQ(propertyKeys, (std::set<std::string>{"preserves-vector-representation"}));
        const std::string svgName = set.at("images").at(0).at("filename").get<std::string>();
        EXPECT_EQ(outputs[2].relativePath, "Icons.xcassets/say-hi.imageset/" + svgName);
        EXPECT_FALSE(outputs[0].isGenerated);
        EXPECT_FALSE(outputs[1].isGenerated);
        EXPECT_FALSE(outputs[2].isGenerated);
    }
}

TEST(SwiftUIAssetTarget, EdgeCases)
{
    CodegenOptions options;
    options.assetCatalogName = "Custom.xcassets";
    options.emitBarrel = true;
    const auto withDecl = SwiftUIAssetTarget().emit(
        {{"class", parse("<?xml version=\"1.0\"?>\n<svg xmlns='http://www.w3.org/2000/svg'/>")},
         {"Arrow Left", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")},
         {"arrow_left", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")}},
        options);
    ASSERT_EQ(withDecl.size(), 8u);
    EXPECT_EQ(withDecl[2].relativePath, "Custom.xcassets/class.imageset/class.svg");
    // The marker comes first, the declaration with its "?>" gone: a "?>" in an attribute
    // value is no place for it.
    EXPECT_EQ(withDecl[2].contents.rfind("<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<svg", 0), 0u)
        << withDecl[2].contents;
    const auto quirky = SwiftUIAssetTarget().emit({{"q", parse("<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0h1v1z' "
                                                                "class='a?>b'/></svg>")}},
                                                  options);
    EXPECT_TRUE(test::xmlTree(quirky[2].contents)) << quirky[2].contents;
    EXPECT_EQ(withDecl[4].contents.rfind("<!-- @generated by Norv \xE2\x80\x94 do not edit -->\n<svg", 0), 0u)
        << withDecl[4].contents;
    EXPECT_EQ(withDecl[3].relativePath, "Custom.xcassets/arrow-left.imageset/Contents.json");
    EXPECT_EQ(withDecl[5].relativePath, "Custom.xcassets/arrow-left_2.imageset/Contents.json");
    const std::string& swift = withDecl[7].contents;
    EXPECT_EQ(withDecl[7].relativePath, "swiftui/Image+Icons.swift");
    EXPECT_NE(swift.find("        static let class_ = Image(\"class\", bundle: .module)\n"), std::string::npos) << swift;
    EXPECT_NE(swift.find("        static let arrowLeft = Image(\"arrow-left\", bundle: .module)\n"), std::string::npos);
    EXPECT_NE(swift.find("        static let arrowLeft_2 = Image(\"arrow-left_2\", bundle: .module)\n"), std::string::npos);

    const auto empty = SwiftUIAssetTarget().emit({}, options);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_NE(empty[1].contents.find("    enum Icons {\n\n    }\n}"), std::string::npos) << empty[1].contents;
}

// ---- SF Symbols ----------------------------------------------------------------------------------

TEST(SFSymbolTarget, ShapesThatPaintNothingAreLeftOut)
{
    const struct {
        const char* name;
        const char* shape;
    } invisible[] = {
        {"no fill, no stroke", "<rect width='24' height='24' fill='none' stroke='none'/>"},
        {"no fill, stroke without width", "<rect width='24' height='24' fill='none' stroke='#000' stroke-width='0'/>"},
        {"transparent fill, no stroke", "<rect width='24' height='24' fill='#000' fill-opacity='0'/>"},
        {"hidden by the group's opacity", "<g opacity='0'><rect width='24' height='24' stroke='#000'/></g>"},
    };
    for (const auto& c : invisible) {
        const auto outputs = SFSymbolTarget().emit(
            {{"icon", parse(std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>") + c.shape +
                            "<path d='M4 4h8' fill='none' stroke='currentColor'/></svg>")}},
            {});
        // The stroked line alone, as the outline of the area its stroke covers.
        const std::string& svg = outputs.at(0).contents;
        EXPECT_NE(svg.find("      <path d=\"M4,3.500 L12,3.500 L12,4.500 L4,4.500 Z\"/>\n    </g>"), std::string::npos)
            << c.name << "\n" << svg;
        std::size_t paths = 0;
        for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
            ++paths;
        EXPECT_EQ(paths, 3u) << c.name << "\n" << svg;
    }
}

TEST(SFSymbolTarget, EdgeCases)
{
    const auto outputs = SFSymbolTarget().emit(
        {{"chevron_left", parse("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                "<path d='M1 1h2' fill='#f00' stroke='url(#g)' stroke-width='3'/>"
                                "<rect x='2' y='2' width='4' height='4' fill='#123456'/></svg>")},
         {"Chevron Left", parse("<svg xmlns='http://www.w3.org/2000/svg' viewBox='-2 -2 28 28'/>")},
         {"---", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")},
         {"CHEVRON-LEFT-2", parse("<svg xmlns='http://www.w3.org/2000/svg'/>")}},
        {});
    ASSERT_EQ(outputs.size(), 8u);
    EXPECT_EQ(outputs[0].relativePath, "sfsymbols/chevron-left.symbolset/chevron-left.svg");
    EXPECT_EQ(outputs[1].relativePath, "sfsymbols/chevron-left.symbolset/Contents.json");
    EXPECT_EQ(outputs[2].relativePath, "sfsymbols/chevron-left_2.symbolset/chevron-left_2.svg");
    EXPECT_EQ(outputs[4].relativePath, "sfsymbols/_.symbolset/_.svg");
    // Distinct on case-insensitive file systems too.
    std::set<std::string> folded;
    for (const auto& o : outputs)
        EXPECT_TRUE(folded.insert(Identifier::foldedKey(o.relativePath)).second) << o.relativePath;

    const std::string& first = outputs[0].contents;
    // Each shape a path of its own; the line's stroke names no gradient, so it draws nothing.
    const std::string path = "      <path d=\"M1,1 L3,1\"/>\n      <path d=\"M2,2 L6,2 L6,6 L2,6 Z\"/>\n";
    std::size_t count = 0;
    for (std::size_t at = first.find(path); at != std::string::npos; at = first.find(path, at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << first;
    EXPECT_NE(first.find("<text x=\"0\" y=\"-4\" font-size=\"2\" fill=\"#888\">Norv custom symbol: chevron-left</text>"),
              std::string::npos);
    for (const char* absent : {"#ff0000", "#123456", "stroke", "url("})
        EXPECT_EQ(first.find(absent), std::string::npos) << absent;
    EXPECT_NE(outputs[2].contents.find("viewBox=\"-2 -2 28 28\""), std::string::npos);
    EXPECT_NE(outputs[2].contents.find("<text x=\"-2\" y=\"-6\""), std::string::npos);
    EXPECT_NE(outputs[4].contents.find("viewBox=\"0 0 24 24\""), std::string::npos);

    test::TempDir dir;
    for (std::size_t i = 0; i < outputs.size(); i += 2) {
        EXPECT_FALSE(outputs[i].isGenerated);
        const auto json = nlohmann::json::parse(outputs[i + 1].contents);
        EXPECT_EQ(json.at("symbols").at(0).at("filename").get<std::string>(),
                  fs::path(outputs[i].relativePath).filename().string());
        const auto file = dir.path() / ("s" + std::to_string(i) + ".svg");
        std::ofstream(file, std::ios::binary) << outputs[i].contents;
        const auto xml = test::runCommand("xmllint --noout " + test::shellQuote(file.string()));
        EXPECT_EQ(xml.status, 0) << xml.output;
    }
}

// A dash offset with a unit or a percentage is a length the walk resolves into user units
// (a percentage of the viewport's normalised diagonal, em of the default font size), as a
// browser does: every target that draws dashes places them and loses nothing.
TEST(NativeTargets, DashOffsetsWithUnitsArePlaced)
{
    const struct {
        const char* offset;
        bool lost;
    } offsets[] = {{"3", false}, {"-7.5", false}, {"0px", false}, {"2px", false}, {"10%", false}, {"1em", false}};
    for (const auto kind : {CodegenTargetKind::androidVD, CodegenTargetKind::compose, CodegenTargetKind::flutter,
                            CodegenTargetKind::swiftUIPath, CodegenTargetKind::sfSymbol}) {
        for (const auto& c : offsets) {
            const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='M2 12H22' "
                                    "stroke='#000' stroke-dasharray='4 2' stroke-dashoffset='" +
                                    std::string(c.offset) + "'/></svg>";
            const std::vector<CodegenJob> jobs{{"icon", std::make_shared<SVGDocument>(SVGParser().parse(svg))}};
            std::vector<CodegenWarning> warnings;
            makeCodegenTarget(kind)->emitWithWarnings(jobs, CodegenOptions{}, warnings);
            const bool named = std::any_of(warnings.begin(), warnings.end(), [](const CodegenWarning& w) {
                return w.kind == CodegenWarning::Kind::strokeDashes && w.icon == "icon";
            });
            EXPECT_EQ(named, c.lost) << rawValue(kind) << " offset " << c.offset;
        }
    }
}

// ---- Drawables rendered back -------------------------------------------------------------------

// Token-bound icons, read with their Tokens object, convert back to exactly what the frozen
// icons do: the same paints, current colour included.
TEST(ComposeTarget, TokenBoundIconsDrawLikeFrozenOnes)
{
    const auto jobs = test::nativeRenderJobs();
    CodegenOptions bound;
    bound.colorMode = CodegenColorMode::tokenBound;
    bound.tokenMap = test::awkwardTokenMap();
    const auto frozenOutputs = ComposeTarget().emit(jobs, CodegenOptions{});
    const auto boundOutputs = ComposeTarget().emit(jobs, bound);
    ASSERT_EQ(boundOutputs.back().relativePath, "compose/Tokens.kt");
    test::TempDir dir;
    std::ofstream(dir.path() / "Tokens.kt", std::ios::binary) << boundOutputs.back().contents;
    std::string frozenArgs, boundArgs;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto n = std::to_string(i);
        std::ofstream(dir.path() / ("f" + n + ".kt"), std::ios::binary) << frozenOutputs[i].contents;
        std::ofstream(dir.path() / ("b" + n + ".kt"), std::ios::binary) << boundOutputs[i].contents;
        for (const char* kind : {"f", "b"})
            (*kind == 'f' ? frozenArgs : boundArgs) += " " + test::shellQuote((dir.path() / (kind + n + ".kt")).string()) +
                                                       " " + test::shellQuote((dir.path() / (kind + n + ".svg")).string());
    }
    const std::string tool =
        test::shellQuote(test::python()) + " " +
        test::shellQuote((fs::path(NORV_CODEGEN_TEST_DIR) / "tools" / "compose_to_svg.py").string());
    const auto frozen = test::runCommand(tool + frozenArgs);
    ASSERT_EQ(frozen.status, 0) << frozen.output.substr(0, 4000);
    const auto converted =
        test::runCommand(tool + " --tokens " + test::shellQuote((dir.path() / "Tokens.kt").string()) + boundArgs);
    ASSERT_EQ(converted.status, 0) << converted.output.substr(0, 4000);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto n = std::to_string(i);
        EXPECT_EQ(test::readFile(dir.path() / ("b" + n + ".svg")), test::readFile(dir.path() / ("f" + n + ".svg")))
            << jobs[i].basename << " draws otherwise when bound to tokens";
    }
}

} // namespace
} // namespace norv
