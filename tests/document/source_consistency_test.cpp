// Properties that must hold on every real icon: the source tree, the source edits, the
// root dimensions and the palette scanner agree with each other and with the parser.
#include "document/canon_hex.h"
#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"
#include "document/svg_parser.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace norv;

namespace {

void forEachNode(const SVGSourceNode& root, const std::function<void(const SVGSourceNode&)>& body)
{
    // The node comes before its children, so the walk follows the order of the start tags in the
    // text. The tests that sample 25 nodes per icon therefore take the first 25 in that order.
    body(root);
    for (const auto& c : root.children)
        forEachNode(c, body);
}

std::size_t countNodes(const SVGSourceNode& root)
{
    // The node passed in counts itself, so a leaf gives 1 and subtracting a subtree's count takes
    // its top element off as well.
    std::size_t n = 0;
    forEachNode(root, [&](const SVGSourceNode&) { ++n; });
    return n;
}

// Same names and attributes all the way down (occurrences and positions may differ).
bool sameShape(const SVGSourceNode& a, const SVGSourceNode& b)
{
    if (a.name() != b.name() || a.attributes() != b.attributes() || a.children.size() != b.children.size())
        return false;
    // Children are compared by position, so their order matters. The size check above keeps the
    // index valid in b.
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!sameShape(a.children[i], b.children[i]))
            return false;
    return true;
}

// Expat's 1-based line and column (in characters) of a byte offset.
std::pair<std::int64_t, std::int64_t> lineColumn(std::string_view text, std::size_t offset)
{
    std::int64_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    std::int64_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return {line, column};
}

class RealIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        icons_ = test::sharedIcons();
        // A skip raised in SetUp keeps the test body from running, so the bodies can take icons_
        // as not empty.
        if (icons_.empty())
            GTEST_SKIP() << "no shared icons";
    }
    std::vector<std::filesystem::path> icons_;
};

} // namespace

TEST_F(RealIcons, TreeNumberingEqualsTheStartTagScanner)
{
    for (const auto& path : icons_) {
        SCOPED_TRACE(path.string());
        const std::string text = test::readFile(path);
        SVGTreeResult tree = SVGTreeBuilder().build(text);
        ASSERT_TRUE(tree.errors.empty()) << tree.errors[0].description();
        ASSERT_TRUE(tree.root);
        std::map<std::string, std::int64_t> highest;
        // The highest occurrence seen under each name is kept for the check after the walk. An
        // ASSERT inside the lambda leaves only that call: the test is marked failed, but the walk
        // goes on to the next node.
        forEachNode(*tree.root, [&](const SVGSourceNode& node) {
            highest[node.name()] = std::max(highest[node.name()], node.occurrence);
            auto range = SVGSourceOps::startTagRange(node.name(), node.occurrence, text);
            ASSERT_TRUE(range) << node.id();
            // The scanner's tag is the one expat reported for this node.
            EXPECT_EQ(lineColumn(text, range->location), std::make_pair(node.parserLine, node.parserColumn))
                << node.id();
        });
        // And the scanner finds no further tag of any name.
        for (const auto& [name, count] : highest)
            EXPECT_FALSE(SVGSourceOps::startTagRange(name, count + 1, text)) << name;
    }
}

TEST_F(RealIcons, SettingThenRemovingAnAttributeRestoresTheText)
{
    // Both kinds of quote, "&" and "<" are in the value, so it comes back intact only if it is
    // escaped on writing and decoded on parsing.
    const std::string value = R"(a "quoted" & <odd> 'value')";
    for (const auto& path : icons_) {
        SCOPED_TRACE(path.string());
        const std::string text = test::readFile(path);
        SVGTreeResult tree = SVGTreeBuilder().build(text);
        ASSERT_TRUE(tree.root);
        // Declared per icon, so each icon gets its own 25 reparsed edits. The byte comparisons
        // still run for every node.
        std::size_t checkedByParse = 0;
        forEachNode(*tree.root, [&](const SVGSourceNode& node) {
            auto range = SVGSourceOps::startTagRange(node.name(), node.occurrence, text);
            ASSERT_TRUE(range) << node.id();
            std::string edited = SVGSourceOps::setAttribute(text, *range, "data-norv-probe", value);
            ASSERT_NE(edited, text);
            // Every byte outside the tag is untouched.
            EXPECT_EQ(edited.compare(0, range->location, text, 0, range->location), 0);
            // The tag grows by the edit, so the text after it is compared from the end. With 100
            // bytes and a tag ending at 40, the tail is 60; if the edit makes 130 bytes, the
            // comparison starts at 70.
            const std::size_t tail = text.size() - range->end();
            EXPECT_EQ(edited.compare(edited.size() - tail, tail, text, range->end(), tail), 0);
            // The edited text still parses and carries exactly the value (a sample per icon,
            // since each check rebuilds the whole tree).
            if (checkedByParse++ < 25) {
                SVGTreeResult again = SVGTreeBuilder().build(edited);
                ASSERT_TRUE(again.errors.empty()) << node.id();
                bool found = false;
                forEachNode(*again.root, [&](const SVGSourceNode& n) {
                    if (n.id() == node.id()) {
                        found = true;
                        EXPECT_EQ(n.attributes().at("data-norv-probe"), value);
                        // One attribute more than before shows that the quotes in the value did
                        // not break out into further attributes.
                        EXPECT_EQ(n.attributes().size(), node.attributes().size() + 1);
                    }
                });
                EXPECT_TRUE(found) << node.id();
            }
            // The range is looked up again because the tag is longer now and the old range would
            // end inside it.
            auto rangeAfter = SVGSourceOps::startTagRange(node.name(), node.occurrence, edited);
            ASSERT_TRUE(rangeAfter) << node.id();
            // Removal takes the one space that adding put before the attribute, so the text
            // returns byte for byte. This relies on no icon already having an attribute of this
            // name.
            EXPECT_EQ(SVGSourceOps::setAttribute(edited, *rangeAfter, "data-norv-probe", std::nullopt), text)
                << node.id();
        });
    }
}

TEST_F(RealIcons, ElementRangesMatchTheTree)
{
    for (const auto& path : icons_) {
        SCOPED_TRACE(path.string());
        const std::string text = test::readFile(path);
        SVGTreeResult tree = SVGTreeBuilder().build(text);
        ASSERT_TRUE(tree.root);
        // Counted once per icon, as the full size from which each removal below is subtracted.
        const std::size_t total = countNodes(*tree.root);
        std::size_t removalsChecked = 0;
        forEachNode(*tree.root, [&](const SVGSourceNode& node) {
            auto range = SVGSourceOps::elementRange(node.name(), node.occurrence, text);
            ASSERT_TRUE(range) << node.id();
            // The stretch is the element: on its own it builds to the same subtree.
            SVGTreeResult fragment = SVGTreeBuilder().build(std::string_view(text).substr(range->location, range->length));
            ASSERT_TRUE(fragment.root) << node.id();
            EXPECT_TRUE(fragment.errors.empty()) << node.id();
            // Only names, attributes and nesting are compared: in the fragment occurrences are
            // numbered afresh, so a third "g" of the icon can be the first there.
            EXPECT_TRUE(sameShape(*fragment.root, node)) << node.id();

            // Replacing the inner text with itself changes nothing.
            if (auto inner = SVGSourceOps::getInner(node.name(), node.occurrence, text)) {
                EXPECT_EQ(SVGSourceOps::setInner(node.name(), node.occurrence, text, *inner), text) << node.id();
            } else {
                EXPECT_TRUE(node.children.empty()) << node.id(); // only self-closing tags lack one
            }

            // Removing the element removes exactly its subtree (a sample per icon).
            if (node.id() != tree.root->id() && removalsChecked++ < 25) {
                auto removed = SVGSourceOps::removeElement(node.name(), node.occurrence, text);
                ASSERT_TRUE(removed) << node.id();
                SVGTreeResult after = SVGTreeBuilder().build(*removed);
                ASSERT_TRUE(after.root) << node.id();
                EXPECT_TRUE(after.errors.empty()) << node.id();
                // In a tree of 10 nodes, removing an element with two descendants must leave 7.
                EXPECT_EQ(countNodes(*after.root), total - countNodes(node)) << node.id();
            }
        });
    }
}

TEST_F(RealIcons, PaletteColoursAreCanonicalAndCoverTheAttributes)
{
    for (const auto& path : icons_) {
        SCOPED_TRACE(path.string());
        const std::string text = test::readFile(path);
        std::vector<PaletteRaw> palette = SVGPaletteScanner::scan(text);
        std::set<std::string> colours;
        std::int64_t uses = 0;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const PaletteRaw& p = palette[i];
            // A canonical colour must map to itself. The call gives an optional, so a palette
            // colour it rejects fails here too.
            EXPECT_EQ(CanonHex::canonical(p.color), p.color);
            // The insert reports false for a colour already in the set, so each colour may have
            // only one palette entry, with its uses added up there.
            EXPECT_TRUE(colours.insert(p.color).second) << p.color;
            EXPECT_EQ(p.count, p.fill + p.stroke + p.stop + p.other);
            EXPECT_EQ(p.other, 0);
            EXPECT_GT(p.count, 0);
            if (i > 0) {
                // Strictly rising: entries are sorted by first appearance, and no two share a
                // position.
                EXPECT_LT(palette[i - 1].firstOrder, p.firstOrder);
            }
            uses += p.count;
        }
        if (!palette.empty()) {
            EXPECT_EQ(palette.front().firstOrder, 0);
        }

        // Every colour attribute of the parsed tree is in the palette (the scanner may see
        // more: comments and text are scanned too).
        SVGTreeResult tree = SVGTreeBuilder().build(text);
        ASSERT_TRUE(tree.root);
        std::int64_t attributeUses = 0;
        forEachNode(*tree.root, [&](const SVGSourceNode& node) {
            for (const char* name : {"fill", "stroke", "stop-color"}) {
                auto it = node.attributes().find(name);
                if (it == node.attributes().end())
                    continue;
                // Values with no canonical colour are skipped, as the palette is not expected to
                // list them.
                if (auto c = CanonHex::canonical(it->second)) {
                    ++attributeUses;
                    EXPECT_TRUE(colours.count(*c)) << node.id() << " " << name << "=" << it->second;
                }
            }
        });
        // The lookup above shows only that a colour is listed, not how often. The totals add that:
        // two attributes of one colour need a count of at least 2.
        EXPECT_GE(uses, attributeUses);
    }
}

TEST_F(RealIcons, RootDimensionsAgreeWithTheParsedDocument)
{
    for (const auto& path : icons_) {
        SCOPED_TRACE(path.string());
        const std::string text = test::readFile(path);
        RootDimensions dims = SVGSourceOps::rootDimensions(text);
        SVGDocument doc = SVGParser().parse(text);
        // The document model keeps only positive boxes and sizes.
        std::optional<SVGViewBox> box = dims.viewBox;
        // The scanner reports sizes as written, so width="0" height="-3" gives a size of 0 by -3,
        // which is cleared here to match the model. Written as a negation, the test also clears
        // NaN.
        if (box && !(box->width > 0 && box->height > 0))
            box.reset();
        std::optional<SVGSize> size = dims.size;
        if (size && !(size->width > 0 && size->height > 0))
            size.reset();
        // Both sides are optionals: two empty ones are equal, and a box found by only one reader
        // fails.
        EXPECT_EQ(box, doc.viewBox());
        EXPECT_EQ(size, doc.declaredSize());
    }
}
