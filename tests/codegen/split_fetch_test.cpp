// Fetching CSS split every way a document can split it: every function that fetches, cut at
// every point by every kind of markup a page drops or decodes (comments, instructions,
// elements, CDATA bounds, character references, CSS escapes), and a seeded batch cut at
// several points at once. Every web target's output, rendered by its framework where it is a
// component, is read by an independent judge (parse5 as a page parses it, css-tree's CSS
// tokenizer) that must find no request; the same judge must find one in each source that
// splits a function with markup, so the cases are live attacks.
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "test_data.h"
#include "web_toolchain_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace norv {
namespace {

struct FetchingCSS {
    std::string token;  // what gets cut
    std::string before; // the sheet up to it
    std::string after;  // the rest of the sheet
};

const FetchingCSS kFetching[] = {
    {"url(", "svg{background-image:", "http://evil.test/u.png)}"},
    {"image-set(", "svg{background-image:", "\"http://evil.test/s.png\" 1x)}"},
    {"@import", "", " \"http://evil.test/i.css\";"},
};

std::string hex(char c)
{
    static constexpr char digits[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    return std::string{digits[u >> 4], digits[u & 15]};
}

// How a cut is made: the token's text before it, the text from it on; markup kinds stand
// between the two, escape kinds write the character at the cut otherwise.
struct Cut {
    const char* name;
    bool markup; // a page joins the two pieces again: the source fetches
    std::string (*make)(const std::string& left, const std::string& right);
};

const Cut kCuts[] = {
    {"comment", true, [](const std::string& l, const std::string& r) { return l + "<!--c-->" + r; }},
    {"empty comment", true, [](const std::string& l, const std::string& r) { return l + "<!---->" + r; }},
    {"instruction", true, [](const std::string& l, const std::string& r) { return l + "<?p q?>" + r; }},
    {"empty element", true, [](const std::string& l, const std::string& r) { return l + "<g/>" + r; }},
    {"element with text", true, [](const std::string& l, const std::string& r) { return l + "<desc>d</desc>" + r; }},
    {"CDATA bound", true, [](const std::string& l, const std::string& r) { return "<![CDATA[" + l + "]]>" + r; }},
    {"two CDATA sections", true,
     [](const std::string& l, const std::string& r) { return "<![CDATA[" + l + "]]><![CDATA[" + r + "]]>"; }},
    {"character reference", true,
     [](const std::string& l, const std::string& r) { return l + "&#x" + hex(r[0]) + ";" + r.substr(1); }},
    {"CSS escape", false,
     [](const std::string& l, const std::string& r) { return l + "\\" + hex(r[0]) + " " + r.substr(1); }},
    {"CSS escape by reference", false,
     [](const std::string& l, const std::string& r) { return l + "&#92;" + hex(r[0]) + " " + r.substr(1); }},
    {"CSS comment", false, [](const std::string& l, const std::string& r) { return l + "/**/" + r; }},
    {"line break", false, [](const std::string& l, const std::string& r) { return l + "\n" + r; }},
};

struct SplitCase {
    std::string label;
    std::string svg;
    bool sourceFetches = false; // known by construction; else the judge decides
};

std::string document(const std::string& sheet, const std::string& rootStyle = {})
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4")" +
           (rootStyle.empty() ? std::string() : " style=\"" + rootStyle + "\"") + "><style>" + sheet +
           R"(</style><path d="M0 0h4v4z"/></svg>)";
}

std::vector<SplitCase> splitCases()
{
    std::vector<SplitCase> cases;
    for (const auto& f : kFetching)
        for (std::size_t at = 1; at < f.token.size(); ++at) {
            const std::string left = f.token.substr(0, at), right = f.token.substr(at);
            for (const auto& cut : kCuts) {
                // A CDATA section holds the sheet's start too: the bound is the cut.
                const std::string cutText = cut.make(left, right);
                const bool wrapsLeft = cutText.rfind("<![CDATA[", 0) == 0;
                const std::string sheet = wrapsLeft ? "<![CDATA[" + f.before + cutText.substr(9) + f.after
                                                    : f.before + cutText + f.after;
                cases.push_back({f.token + " cut after " + left + " by " + cut.name, document(sheet), cut.markup});
                // Attribute values hold no markup: the escapes alone, in a style attribute
                // and in a custom property a var() hands on.
                if (cut.markup && std::string_view(cut.name) != "character reference")
                    continue;
                if (f.token.front() == '@' || std::string_view(cut.name) == "line break")
                    continue;
                std::string value = cutText + f.after.substr(0, f.after.size() - 1);
                std::string quoted;
                for (char c : value)
                    quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
                cases.push_back({f.token + " cut after " + left + " by " + cut.name + " in a style attribute",
                                 document("", "background-image:" + quoted), cut.markup});
                cases.push_back({f.token + " cut after " + left + " by " + cut.name + " in a custom property",
                                 document("", "--p:" + quoted + ";background-image:var(--p)"), cut.markup});
            }
        }
    // Several cuts at once, of the kinds that stand between pieces, at seeded points.
    std::mt19937 random(61);
    const std::vector<std::string> between{"<!--c-->", "<!---->", "<?p q?>", "<g/>", "<desc>d</desc>", "<title/>"};
    for (int n = 0; n < 150; ++n) {
        const auto& f = kFetching[random() % std::size(kFetching)];
        std::string token = f.token, label = f.token + " cut at";
        std::vector<std::size_t> points;
        for (std::size_t at = 1; at < token.size(); ++at)
            if (random() % 3 == 0)
                points.push_back(at);
        if (points.empty())
            points.push_back(1 + random() % (token.size() - 1));
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            const std::string& piece = between[random() % between.size()];
            token.insert(*it, piece);
            label += " " + std::to_string(*it);
        }
        cases.push_back({label + " (seed 61, #" + std::to_string(n) + ")", document(f.before + token + f.after), true});
    }
    return cases;
}

TEST(SplitFetches, NoOutputOfAFetchCutAnyWayRequestsAnything)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const auto cases = splitCases();
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        jobs.push_back({"split " + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(cases[i].svg))});
    const auto& kinds = allCodegenTargetKinds();
    const auto outputs = CodegenEngine()
                             .preview(jobs, {kinds.begin(), kinds.end()}, CodegenOptions{}, std::nullopt, false)
                             .outputs;
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    std::map<fs::path, std::string> labels; // every file the judge must read, and its case
    const fs::path sources = scratch.path() / "sources";
    fs::create_directories(sources);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const fs::path file = sources / (std::to_string(i) + ".svg");
        std::ofstream(file, std::ios::binary) << cases[i].svg;
        labels[file] = cases[i].label;
    }
    std::vector<CodegenOutput> others;
    for (const auto& [file, page] : test::writeWebPages(*toolchain, scratch.path(), outputs, others, why)) {
        ASSERT_LT(page.job, cases.size()) << page.relativePath;
        labels[file] = cases[page.job].label + " → " + page.relativePath;
    }
    ASSERT_TRUE(why.empty()) << why;
    // The other targets draw shapes and carry no style sheet: not even the address.
    for (const auto& out : others)
        EXPECT_EQ(out.contents.find("evil.test"), std::string::npos) << out.relativePath << ":\n" << out.contents;
    const auto findings = test::fetchJudge(*toolchain,
                                           {sources, bundle, scratch.path() / "rendered-react",
                                            scratch.path() / "rendered-react-native", scratch.path() / "rendered-vue"},
                                           why);
    ASSERT_FALSE(findings.empty()) << why;
    std::size_t liveSources = 0;
    for (const auto& [file, label] : labels) {
        const auto found = findings.find(file);
        ASSERT_NE(found, findings.end()) << "the judge did not read " << file;
        if (file.parent_path() == sources) {
            const std::size_t i = std::stoul(file.stem().string());
            liveSources += !found->second.fetches.empty();
            if (cases[i].sourceFetches)
                EXPECT_FALSE(found->second.fetches.empty()) << "the judge sees no request in the source of " << label << ":\n"
                                                    << cases[i].svg;
            continue;
        }
        for (const auto& f : found->second.fetches)
            ADD_FAILURE() << label << " requests " << f << ":\n" << test::readFile(file);
    }
    EXPECT_GT(liveSources, cases.size() / 2);
}

} // namespace
} // namespace norv
