/*
 * Checks the short texts that describe a drawing to the assistant: a palette list with a role for
 * each colour, and an indented outline of the SVG tree. Palette rows are sorted by use, the top
 * one becomes dominant, and the others are judged by their colour. The outline and the index map
 * number elements in the same depth-first order, so an id read in the outline finds its element in
 * the map. Long values are cut by grapheme clusters, whose counting the last test pins down.
 */
#include "assistant/engine/summaries.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace norv {
namespace {

using Role = PaletteRoleHeuristic::Role;

TEST(PaletteSummary, EmptyAndSingleRow)
{
    EXPECT_EQ(AIPaletteFormatter::summarize({}), "(palette empty)");
    // A lone grey row is still dominant.
    EXPECT_EQ(AIPaletteFormatter::summarize({{"#808080", std::nullopt, std::nullopt, 3}}),
              "#808080 \u00B7 3 uses \u00B7 dominant");
}

// The two rows with 9 uses keep their input order, so green comes first and is dominant while
// blue, with the same count, is not. The arrow and the bracketed name appear only for the row that
// has them.
TEST(PaletteSummary, StableSortByCountAndFirstMaxIsDominant)
{
    std::vector<AIPaletteEntry> rows = {
        {"#ff0000", std::nullopt, std::nullopt, 5},
        {"#00ff00", "#112233", "brand", 9},
        {"#0000ff", std::nullopt, std::nullopt, 9},
    };
    EXPECT_EQ(AIPaletteFormatter::summarize(rows),
              "#00ff00 \u2192 #112233 [brand] \u00B7 9 uses \u00B7 dominant\n"
              "#0000ff \u00B7 9 uses \u00B7 accent\n"
              "#ff0000 \u00B7 5 uses \u00B7 accent");
}

TEST(PaletteSummary, RolesBySaturationAndBrightness)
{
    // Surrounding blanks and the three-digit form are accepted, so " #f00 " is an accent. Text
    // that is no colour, or has five digits, falls back to neutral.
    struct Case {
        const char* hex;
        Role role;
    };
    // #f2d9d9: brightness 0.95, saturation ~0.10 → neutral; #ccadad: b 0.8, s ~0.15 → neutral
    // by low saturation; #f3cccc: b 0.953, s 0.16 → neutral (pale); #cca3a3: b 0.8, s 0.2 → accent.
    const Case cases[] = {
        {"#ffffff", Role::neutral}, {"#777777", Role::neutral}, {"#f3cccc", Role::neutral},
        {"#cca3a3", Role::accent},  {"#ff0000", Role::accent},  {"not-a-colour", Role::neutral},
        {" #f00 ", Role::accent},   {"#12345", Role::neutral},
    };
    for (const Case& c : cases) {
        // Black with 100 uses takes the dominant role, which leaves the second row to be judged by
        // its colour alone.
        std::vector<AIPaletteEntry> rows = {{"#000000", std::nullopt, std::nullopt, 100}, {c.hex, std::nullopt, std::nullopt, 1}};
        auto roles = PaletteRoleHeuristic::assign(rows);
        ASSERT_EQ(roles.size(), 2u);
        EXPECT_EQ(roles[0], Role::dominant);
        EXPECT_EQ(roles[1], c.role) << c.hex;
    }
    EXPECT_EQ(PaletteRoleHeuristic::roleFromRawValue("accent"), Role::accent);
    // Role names are matched with their case; a mismatch gives no role rather than a default.
    EXPECT_EQ(PaletteRoleHeuristic::roleFromRawValue("Accent"), std::nullopt);
}

SVGDocument parse(const std::string& text)
{
    return SVGParser().parse(text);
}

TEST(TreeSummary, LineFormatAndAttributeOrder)
{
    // The text inside the group gets neither a line nor a number. Path data is shown by its
    // length, 10 for "M0 0L10 10", and stroke-linecap appears only in the count of further
    // attributes.
    auto doc = parse(R"(<svg viewBox="0 0 24 24"><g>text<path d="M0 0L10 10" fill="#fff" stroke-linecap="round"/></g><rect/></svg>)");
    auto s = AITreeSummarizer::summarize(doc, 200, 64);
    EXPECT_EQ(s.text,
              "n0 <svg viewBox=\"0 0 24 24\">\n"
              "  n1 <g>\n"
              "    n2 <path fill=\"#fff\" d.len=10 +1 attrs>\n"
              "  n3 <rect>");
    EXPECT_EQ(s.nodeCount, 4);
    EXPECT_EQ(s.truncatedTail, 0);
}

TEST(TreeSummary, TruncatesListingAndCountsTail)
{
    std::string svg = "<svg>";
    for (int i = 0; i < 249; ++i)
        svg += i % 2 ? "<g><circle r=\"1\"/></g>" : "<rect/>";
    svg.resize(svg.size()); // 249 children, some with a child each
    svg += "</svg>";
    auto doc = parse(svg);
    // Even steps add a rect and odd ones a group with a circle: 1 + 125 + 2 * 124 = 374 elements,
    // which leaves 174 for the tail. The map has no limit, so it supplies the full count.
    const auto total = static_cast<std::int64_t>(AITreeSummarizer::indexMap(doc).size());
    auto s = AITreeSummarizer::summarize(doc, 200, 64);
    EXPECT_EQ(s.nodeCount, total);
    EXPECT_EQ(s.truncatedTail, total - 200);
    const auto lines = std::count(s.text.begin(), s.text.end(), '\n') + 1;
    // 200 element lines and the tail line.
    EXPECT_EQ(lines, 201);
    EXPECT_NE(s.text.find("\n  \u2026 +" + std::to_string(total - 200) + " more nodes (use a tool call to drill in)"),
              std::string::npos);

    // With a limit of zero the tail line stands alone, with no line break before it.
    auto none = AITreeSummarizer::summarize(doc, 0, 64);
    EXPECT_EQ(none.text, "  \u2026 +" + std::to_string(total) + " more nodes (use a tool call to drill in)");
}

TEST(TreeSummary, CutsLongValuesByCharacters)
{
    const std::string viewBox(70, '1');
    const std::string cls = "\u00e9\u00e9\u00e9\u00e9"; // four characters, eight bytes
    // Built by hand: the outline follows the element's own attribute order.
    SVGDocument doc;
    doc.root = SVGElement::make("svg", {{"viewBox", viewBox}, {"class", cls}, {"id", "e\u0301abcdef"}});
    auto s = AITreeSummarizer::summarize(doc, 10, 4);
    // viewBox ignores the smaller limit and uses 64; the class fits exactly; the id is cut
    // after four clusters, the combining accent staying with its letter.
    EXPECT_EQ(s.text, "n0 <svg viewBox=\"" + viewBox.substr(0, 64) + "\u2026\" class=\"" + cls + "\" id=\"e\u0301abc\u2026\">");
    // Raising the limit to 100 does not help viewBox, which is still cut at 64 of its 70
    // characters.
    auto wide = AITreeSummarizer::summarize(doc, 10, 100);
    EXPECT_NE(wide.text.find(viewBox.substr(0, 64) + "\u2026"), std::string::npos);
}

TEST(TreeSummary, IndexMapMatchesOutlineNumberingWithoutLimit)
{
    // Text and comments use up no number, and children come before the next sibling, so the circle
    // is n3 and the last path n4.
    auto doc = parse("<svg>hello<rect/><g><circle/></g><!-- c --><path/></svg>");
    auto map = AITreeSummarizer::indexMap(doc);
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map.at("n0"), doc.root);
    EXPECT_EQ(map.at("n1")->name, "rect");
    EXPECT_EQ(map.at("n2")->name, "g");
    EXPECT_EQ(map.at("n3")->name, "circle");
    EXPECT_EQ(map.at("n4")->name, "path");
}

TEST(TreeSummary, DeepTreesDoNotRecurse)
{
    // Deeper than the parser allows, as repeated tool edits could make it.
    auto root = SVGElement::make("svg");
    SVGElement* tip = root.get();
    for (int i = 0; i < 200000; ++i) {
        auto g = SVGElement::make("g");
        // The raw pointer is taken before the move, after which the parent owns the element.
        SVGElement* next = g.get();
        tip->appendChild(SVGNode::makeElement(std::move(g)));
        tip = next;
    }
    SVGDocument doc;
    doc.root = root;
    // Only three lines are printed, but all 200000 groups and the root are still counted. One
    // function call per level could exhaust the thread's stack at this depth.
    auto s = AITreeSummarizer::summarize(doc, 3, 64);
    EXPECT_EQ(s.nodeCount, 200001);
    EXPECT_EQ(AITreeSummarizer::indexMap(doc).size(), 200001u);
}

TEST(GraphemeText, CountsClustersNotBytes)
{
    EXPECT_EQ(AIText::graphemeCount(""), 0u);
    EXPECT_EQ(AIText::graphemeCount("abc"), 3u);
    EXPECT_EQ(AIText::graphemeCount("e\u0301"), 1u);
    // Three emoji linked by zero-width joiners form a single cluster.
    EXPECT_EQ(AIText::graphemeCount("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1u);
    EXPECT_EQ(AIText::graphemePrefix("ab\u00e9cd", 3), "ab\u00e9");
    EXPECT_EQ(AIText::graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(AIText::graphemePrefix("ab", 0), "");
    // Bytes that are not valid UTF-8 count one each, making four here. The literal is split so
    // that the b is not read as another digit of the hex escape.
    EXPECT_EQ(AIText::graphemeCount(std::string("a\xff\xfe" "b")), 4u);
}

} // namespace
} // namespace norv
