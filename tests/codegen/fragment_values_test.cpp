// Links and url() values on the URL parser's turning points (tests/support/fragment_values.h)
// through the code targets, judged independently: node's WHATWG URL parser says what each
// link resolves to, and the fetch judge (parse5, css-tree's tokenizer, the URL parser) reads
// every web output as a page does and must find no request, the page itself included, and a
// reference wherever the source held one every reader takes for a fragment.
// The series is seed 66; NORV_FRAGMENT_SEEDS (comma-separated) and NORV_FRAGMENT_COUNT hunt
// other series by hand.
#include "codegen/codegen_engine.h"
#include "codegen/svg_sanitizer.h"
#include "codegen/url_references.h"
#include "document/svg_parser.h"

#include "fragment_values.h"
#include "test_data.h"
#include "web_toolchain_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace norv {
namespace {

std::vector<test::FragmentCase> seriesCases(std::uint32_t count)
{
    std::vector<std::uint32_t> seeds{66};
    if (const char* given = std::getenv("NORV_FRAGMENT_SEEDS")) {
        seeds.clear();
        std::istringstream list(given);
        for (std::string seed; std::getline(list, seed, ',');)
            seeds.push_back(static_cast<std::uint32_t>(std::stoul(seed)));
    }
    if (const char* n = std::getenv("NORV_FRAGMENT_COUNT"))
        count = static_cast<std::uint32_t>(std::stoul(n));
    std::vector<test::FragmentCase> cases;
    for (const auto seed : seeds) {
        auto more = test::fragmentCases(seed, count);
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

// The element of the document that holds the link, and the link's attribute name.
std::pair<const SVGElement*, std::string> linkOf(const SVGElement& root)
{
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        for (const char* name : {"href", "xlink:href"})
            if (e->findAttr(name))
                return {e, name};
        for (const auto& child : e->children)
            if (const SVGElement* c = child.asElement())
                stack.push_back(c);
    }
    return {nullptr, {}};
}

const SVGElement* elementNamed(const SVGElement& root, const std::string& name, const std::optional<std::string>& id)
{
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (e->name == name && e->attr("id") == id)
            return e;
        for (const auto& child : e->children)
            if (const SVGElement* c = child.asElement())
                stack.push_back(c);
    }
    return nullptr;
}

// What node's URL parser makes of each value against a page address: the address, and
// whether it is the page itself with a fragment.
std::vector<std::pair<std::string, bool>> resolvedByNode(const std::vector<std::string>& values, std::string& why)
{
    test::TempDir scratch;
    const fs::path input = scratch.path() / "values.json";
    const fs::path script = scratch.path() / "resolve.js";
    std::ofstream(input, std::ios::binary) << nlohmann::json(values).dump();
    std::ofstream(script, std::ios::binary)
        << "const page = 'http://host.test/dir/page.html';\n"
           "const values = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
           "console.log(JSON.stringify(values.map((v) => { try { const u = new URL(v, page);\n"
           "  return [u.href, u.hash !== '' && u.href.slice(0, u.href.length - u.hash.length) === page]; }\n"
           "  catch (e) { return ['(none)', false]; } })));\n";
    const auto r = test::runCommand("node " + test::shellQuote(script.string()) + " " + test::shellQuote(input.string()));
    std::vector<std::pair<std::string, bool>> out;
    if (r.status != 0) {
        why = r.output;
        return out;
    }
    for (const auto& item : nlohmann::json::parse(r.output))
        out.emplace_back(item[0].get<std::string>(), item[1].get<bool>());
    return out;
}

// Every link the copy keeps is one the URL parser reads as a fragment of the page, on an
// element that names one, and it resolves as the source's did; every such link is kept.
TEST(FragmentValues, LinksAreKeptExactlyWhereTheURLParserReadsAFragment)
{
    if (test::runCommand("command -v node").status != 0)
        GTEST_SKIP() << "node is not installed";
    struct Link {
        const test::FragmentCase* c;
        std::string element;
        std::optional<std::string> id;
        std::string attribute;
        std::string value;
        std::optional<std::string> kept;
    };
    const auto cases = seriesCases(1500);
    std::vector<Link> links;
    std::vector<std::string> values;
    for (const auto& c : cases) {
        if (!c.link)
            continue;
        const SVGDocument source = SVGParser().parse(c.svg);
        const auto [element, attribute] = linkOf(*source.root);
        ASSERT_TRUE(element) << c.label;
        Link link{&c, element->name, element->attr("id"), attribute, *element->findAttr(attribute), std::nullopt};
        const SVGDocument copy = SVGSanitizer::sanitized(source);
        if (const SVGElement* out = elementNamed(*copy.root, link.element, link.id))
            link.kept = out->attr(attribute);
        values.push_back(link.value);
        if (link.kept)
            values.push_back(*link.kept);
        links.push_back(std::move(link));
    }
    ASSERT_GT(links.size(), 100u);
    std::string why;
    const auto resolved = resolvedByNode(values, why);
    ASSERT_EQ(resolved.size(), values.size()) << why;
    std::size_t next = 0, kept = 0;
    for (const auto& link : links) {
        const auto& [href, fragment] = resolved[next++];
        const bool expected = fragment && URLReferences::linkReferences(link.element);
        const std::string where = link.c->label + " (" + link.element + " " + link.attribute + " resolves to " + href + ")";
        EXPECT_EQ(link.kept.has_value(), expected) << where << ":\n" << link.c->svg;
        if (!link.kept)
            continue;
        ++kept;
        EXPECT_EQ(resolved[next++].first, href) << where << ": the copy writes " << *link.kept;
        EXPECT_EQ(link.kept->front(), '#') << where;
    }
    EXPECT_GT(kept, links.size() / 10);
}

// Every web output of every case, rendered by its framework where it is a component: the
// judge finds no request in any, and a reference in the CSS-variable SVG wherever the source
// held one every reader takes for a fragment. The judge must see a request in every source
// whose place fetches, and none in a plain "#a" where the place references.
TEST(FragmentValues, NoWebOutputRequestsAnythingAndReferencesStay)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const auto cases = seriesCases(300);
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        jobs.push_back({"value " + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(cases[i].svg))});
    const auto& kinds = allCodegenTargetKinds();
    const auto outputs =
        CodegenEngine().preview(jobs, {kinds.begin(), kinds.end()}, CodegenOptions{}, std::nullopt, false).outputs;
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    const fs::path sources = scratch.path() / "sources";
    fs::create_directories(sources);
    for (std::size_t i = 0; i < cases.size(); ++i)
        std::ofstream(sources / (std::to_string(i) + ".svg"), std::ios::binary) << cases[i].svg;
    std::vector<CodegenOutput> others;
    const auto files = test::writeWebPages(*toolchain, scratch.path(), outputs, others, why);
    ASSERT_FALSE(files.empty()) << why;
    // The other targets draw shapes: no address of any kind.
    for (const auto& out : others)
        EXPECT_EQ(out.contents.find("url("), std::string::npos) << out.relativePath << ":\n" << out.contents;
    const auto judged = test::fetchJudge(*toolchain,
                                         {sources, bundle, scratch.path() / "rendered-react",
                                          scratch.path() / "rendered-react-native", scratch.path() / "rendered-vue"},
                                         why);
    ASSERT_FALSE(judged.empty()) << why;
    std::size_t liveSources = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto found = judged.find(sources / (std::to_string(i) + ".svg"));
        ASSERT_NE(found, judged.end()) << "the judge did not read source " << i;
        liveSources += !found->second.fetches.empty();
        if (cases[i].fetchingPlace)
            EXPECT_FALSE(found->second.fetches.empty()) << "the judge sees no request in " << cases[i].label << ":\n"
                                                        << cases[i].svg;
        if (cases[i].plain && !cases[i].fetchingPlace)
            EXPECT_TRUE(found->second.fetches.empty()) << "the judge sees a request in " << cases[i].label << ":\n"
                                                       << cases[i].svg;
    }
    for (const auto& [file, page] : files) {
        ASSERT_LT(page.job, cases.size()) << page.relativePath;
        const auto& [job, target, path] = page;
        const auto found = judged.find(file);
        ASSERT_NE(found, judged.end()) << "the judge did not read " << file;
        const std::string where = cases[job].label + " → " + fs::relative(file, scratch.path()).string();
        for (const auto& f : found->second.fetches)
            ADD_FAILURE() << where << " requests " << f << ":\n" << test::readFile(file) << "\nfrom\n" << cases[job].svg;
        if (target == "svg" && cases[job].keepable)
            EXPECT_FALSE(found->second.references.empty()) << where << " names no element:\n" << test::readFile(file)
                                                           << "\nfrom\n" << cases[job].svg;
    }
    EXPECT_GT(liveSources, cases.size() / 3);
}

} // namespace
} // namespace norv
