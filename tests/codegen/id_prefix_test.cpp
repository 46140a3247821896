// An instance's idPrefix: any string, one rule in every component target, two different
// prefixes never the same ids, and every id and reference valid. The components are
// rendered by their frameworks with pairs of prefixes and placed side by side in one page.
#include "web_toolchain_support.h"

#include "render_compare.h"
#include "test_data.h"

#include "codegen/codegen_engine.h"
#include "codegen/id_prefix.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <random>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

// The code points of a prefix read back from its id part, written independently of the
// encoder: nullopt when the part is not one the rule can give.
std::optional<std::u32string> decoded(const std::string& part)
{
    std::u32string out;
    for (std::size_t i = 0; i < part.size();) {
        const char c = part[i];
        // Upper-case letters are escaped: a page without a doctype matches id selectors
        // without case.
        const bool letter = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0)) {
            out += static_cast<char32_t>(c);
            ++i;
            continue;
        }
        if (c != '_')
            return std::nullopt;
        const std::size_t end = part.find('_', i + 1);
        if (end == std::string::npos || end == i + 1 || end - i - 1 > 6)
            return std::nullopt;
        const std::string hex = part.substr(i + 1, end - i - 1);
        if (hex.find_first_not_of("0123456789abcdef") != std::string::npos || (hex.size() > 1 && hex[0] == '0'))
            return std::nullopt;
        const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
        // What the rule keeps as itself is never escaped.
        if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9' && !out.empty()))
            return std::nullopt;
        out += cp;
        i = end + 1;
    }
    return out;
}

std::u32string codePoints(const std::string& utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

bool validIdPart(const std::string& part)
{
    static const std::regex ident("[a-z_][a-z0-9_]*");
    return std::regex_match(part, ident);
}

// Pairs of prefixes a page could give two instances; many differ only in characters an id
// cannot hold as they are.
const std::pair<std::string, std::string> kPrefixPairs[] = {
    {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE4\xB8\xAD\xE5\x9B\xBD"}, // 日本, 中国
    {"\xC3\xA4", "\xC3\xB6"},                                 // ä, ö
    {"a b", "a_b"},
    {"(x)", "[x]"},
    {"a)", "a("},
    {"a-b", "a_2d_b"},
    {"x", "x "},
    {"1", "_31_"},
    {"", ":R0:"},
    {"", "x"},
    {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x83"}, // 🙂, 🙃
    {"sidebar-back", "sidebar back"},
    // Id selectors match without case in a page without a doctype.
    {"Nav", "nav"},
    {"aB", "Ab"},
    {"X1", "x1"},
};

TEST(IdPrefix, DifferentPrefixesGiveDifferentValidIdParts)
{
    std::vector<std::string> fixed;
    for (const auto& [a, b] : kPrefixPairs) {
        fixed.push_back(a);
        fixed.push_back(b);
    }
    for (const char* more : {"_", "__", "_5f_", "-", "--", ")", "url(#x)", "a\"b", "a'b", "<b>", "\t"})
        fixed.emplace_back(more);
    // A seeded generator over the characters that matter, judged by the decoder above.
    std::mt19937 random(61);
    const std::vector<std::string> alphabet{"a", "A", "z", "Z", "0", "9", "_", "-", " ", ")", "(", "#", "x", "5", "f", "F",
                                            "\xC3\xA4", "\xE6\x97\xA5", "\xF0\x9F\x99\x82"};
    std::vector<std::string> all = fixed;
    for (int n = 0; n < 4000; ++n) {
        std::string s;
        for (int k = std::uniform_int_distribution<int>(1, 6)(random); k > 0; --k)
            s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        all.push_back(s);
    }
    std::map<std::string, std::string> byPart;
    for (const auto& prefix : all) {
        const std::string part = IdPrefix::encoded(prefix);
        // An empty prefix is none: the instance takes its automatic part.
        EXPECT_TRUE(prefix.empty() || validIdPart(part)) << "'" << prefix << "' gives '" << part << "'";
        const auto back = decoded(part);
        ASSERT_TRUE(back) << "'" << prefix << "' gives '" << part << "', which the rule cannot give";
        EXPECT_EQ(*back, codePoints(prefix)) << "'" << prefix << "' gives '" << part << "'";
        // Distinct even compared without case, as a page in quirks mode compares id selectors.
        std::string folded = part;
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [it, fresh] = byPart.emplace(folded, prefix);
        EXPECT_TRUE(fresh || it->second == prefix)
            << "'" << prefix << "' and '" << it->second << "' both give " << part << " without case";
        // Never the part of an instance without a prefix.
        EXPECT_NE(part.rfind("__", 0), 0u) << prefix;
    }
    EXPECT_EQ(IdPrefix::encoded("sidebar-back"), "sidebar_2d_back");
    EXPECT_EQ(IdPrefix::encoded("a b"), "a_20_b");
    EXPECT_EQ(IdPrefix::encoded("1a"), "_31_a");
    EXPECT_EQ(IdPrefix::encoded("\xC3\xA4"), "_e4_");
    EXPECT_EQ(IdPrefix::encoded("\xF0\x9F\x99\x82"), "_1f642_");
    EXPECT_EQ(IdPrefix::encoded(""), "");
    EXPECT_EQ(IdPrefix::encoded("Nav"), "_4e_av");
    EXPECT_EQ(IdPrefix::automatic(":R0:"), "__3a__52_0_3a_");
}

// The statements every component declares uid with, run by node over the fixed and
// generated prefixes: the same parts as the rule here, so every target follows one rule.
TEST(IdPrefix, TheComponentsCodeFollowsTheRule)
{
    if (test::runCommand("command -v node").status != 0)
        GTEST_SKIP() << "node is not installed";
    std::vector<std::string> prefixes;
    for (const auto& [a, b] : kPrefixPairs)
        for (const auto& p : {a, b})
            prefixes.push_back(p);
    std::mt19937 random(6161);
    const std::vector<std::string> alphabet{"a", "Z", "0", "_", "-", " ", ")", "\"", "\xC3\xA4", "\xE6\x97\xA5",
                                            "\xF0\x9F\x99\x82", "\x7F", "\t"};
    for (int n = 0; n < 500; ++n) {
        std::string s;
        for (int k = std::uniform_int_distribution<int>(1, 5)(random); k > 0; --k)
            s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        prefixes.push_back(s);
    }
    // The TypeScript without its two type annotations is JavaScript.
    std::string code = IdPrefix::tsDeclarations("");
    code = std::regex_replace(code, std::regex(R"(\(text: string\))"), "(text)");
    code = std::regex_replace(code, std::regex(R"(\)!\.)"), ").");
    code += "return uid;\n";
    test::TempDir scratch;
    const fs::path script = scratch.path() / "parts.js";
    std::ofstream(script, std::ios::binary)
        << "const prefixes = " << nlohmann::json(prefixes).dump() << ";\n"
        << "const parts = prefixes.map((idPrefix) => { const autoId = \":R1:\";\n" << code << "});\n"
        << "console.log(JSON.stringify(parts));\n";
    const auto r = test::runCommand("node " + test::shellQuote(script.string()) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto parts = nlohmann::json::parse(r.output);
    ASSERT_EQ(parts.size(), prefixes.size());
    for (std::size_t i = 0; i < prefixes.size(); ++i)
        EXPECT_EQ(parts[i].get<std::string>(),
                  prefixes[i].empty() ? IdPrefix::automatic(":R1:") : IdPrefix::encoded(prefixes[i]))
            << "'" << prefixes[i] << "'";
}

// Two icons a design tool exported with the same ids (a gradient, a title), each in its own
// colours.
const char* const kTwins[] = {
    R"~(<svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg" role="img" aria-labelledby="t"><title id="t">First</title><rect x="2" y="2" width="20" height="20" rx="4" fill="url(#g)"/><defs><linearGradient id="g" x1="2" y1="2" x2="22" y2="22" gradientUnits="userSpaceOnUse"><stop stop-color="#FF5722"/><stop offset="1" stop-color="#FFC107"/></linearGradient></defs></svg>)~",
    R"~(<svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg" role="img" aria-labelledby="t"><title id="t">Second</title><circle cx="12" cy="12" r="10" fill="url(#g)"/><defs><linearGradient id="g" x1="12" y1="2" x2="12" y2="22" gradientUnits="userSpaceOnUse"><stop stop-color="#3F51B5"/><stop offset="1" stop-color="#00BCD4"/></linearGradient></defs></svg>)~",
};

// The ids an instance's markup defines, and the ids it names (url(#…), "#…" links, id lists).
struct IdUse {
    std::set<std::string> defined;
    std::set<std::string> named;
};

IdUse idUse(const std::string& markup)
{
    IdUse use;
    static const std::regex id(R"re(\sid="([^"]*)")re");
    static const std::regex url(R"re(url\(\s*['"]?#([^)'"\s]*))re");
    static const std::regex link(R"re(href="#([^"]*)")re");
    static const std::regex list(R"re(aria-(?:labelledby|describedby)="([^"]*)")re");
    for (std::sregex_iterator it(markup.begin(), markup.end(), id), end; it != end; ++it)
        EXPECT_TRUE(use.defined.insert((*it)[1].str()).second) << "id " << (*it)[1] << " twice in\n" << markup;
    for (const auto* re : {&url, &link})
        for (std::sregex_iterator it(markup.begin(), markup.end(), *re), end; it != end; ++it)
            use.named.insert((*it)[1].str());
    for (std::sregex_iterator it(markup.begin(), markup.end(), list), end; it != end; ++it) {
        std::istringstream words((*it)[1].str());
        for (std::string w; words >> w;)
            use.named.insert(w);
    }
    return use;
}

TEST(IdPrefix, InstancesWithAnyTwoPrefixesShareNoIdAndDrawAsAlone)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const std::vector<CodegenJob> jobs{{"first", std::make_shared<SVGDocument>(SVGParser().parse(kTwins[0]))},
                                       {"second", std::make_shared<SVGDocument>(SVGParser().parse(kTwins[1]))}};
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    CodegenEngine::write(CodegenEngine()
                             .preview(jobs, {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative,
                                             CodegenTargetKind::vueSFC},
                                      CodegenOptions{}, std::nullopt, false)
                             .outputs,
                         bundle);
    std::vector<std::string> prefixes;
    for (const auto& [a, b] : kPrefixPairs)
        for (const auto& p : {a, b})
            if (std::find(prefixes.begin(), prefixes.end(), p) == prefixes.end())
                prefixes.push_back(p);
    // Every component rendered alone with each prefix (an empty one as no prefix at all), in
    // one toolchain run per framework.
    nlohmann::json propsList = nlohmann::json::array();
    for (const auto& prefix : prefixes) {
        nlohmann::json props{{"size", 48}};
        if (!prefix.empty())
            props["idPrefix"] = prefix;
        propsList.push_back(props);
    }
    for (const char* framework : {"react", "react-native", "vue"}) {
        std::map<std::string, std::map<std::string, std::string>> markup; // prefix → component → markup
        const fs::path out = scratch.path() / framework;
        const auto r = test::renderComponentsWithEachProps(*toolchain, bundle, framework, out, propsList.dump());
        ASSERT_EQ(r.status, 0) << framework << ": " << r.output.substr(0, 4000);
        for (std::size_t i = 0; i < prefixes.size(); ++i)
            for (const char* name : {"First", "Second"})
                markup[prefixes[i]][name] = test::readFile(out / std::to_string(i) / (std::string(name) + ".svg"));
        for (const auto& [a, b] : kPrefixPairs) {
            const std::string& first = markup[a]["First"];
            const std::string& second = markup[b]["Second"];
            const std::string label = std::string(framework) + " with '" + a + "' and '" + b + "'";
            const IdUse one = idUse(first), two = idUse(second);
            ASSERT_FALSE(one.defined.empty()) << first;
            for (const auto& id : one.defined) {
                EXPECT_FALSE(two.defined.count(id)) << label << ": both define " << id;
                EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z_][A-Za-z0-9_-]*"))) << label << ": id " << id;
            }
            for (const auto& [use, text] : {std::pair{&one, &first}, std::pair{&two, &second}})
                for (const auto& name : use->named)
                    EXPECT_TRUE(use->defined.count(name)) << label << ": " << name << " names no id of its own in\n" << *text;

            // Side by side in one document, ids resolve across the whole of it as in a page:
            // each icon draws exactly as it does alone.
            const std::string page = "<svg xmlns=\"http://www.w3.org/2000/svg\">" + first + second + "</svg>";
            SVGDocument together = SVGParser().parse(page);
            int slot = 0;
            for (const auto& child : together.root->children)
                if (SVGElement* icon = child.asElement())
                    icon->setAttr("x", std::to_string(48 * slot++));
            ASSERT_EQ(slot, 2) << page;
            for (int i = 0; i < 2; ++i) {
                together.root->setAttr("viewBox", std::to_string(48 * i) + " 0 48 48");
                const auto drawn = test::renderWithRsvg(SVGSerializer::serialize(together), 48);
                const std::string alone = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">" +
                                          (i ? second : first) + "</svg>";
                const auto expected = test::renderWithRsvg(alone, 48);
                ASSERT_TRUE(drawn && expected) << page;
                EXPECT_EQ(test::pixelsOff(*expected, *drawn), 0u) << label << ": icon " << i << " draws otherwise in\n" << page;
            }
        }
    }
}

} // namespace
} // namespace norv
