/*
 * Checks the parsed document model: how sizes are read from the root's attributes, and how
 * elements are edited, walked and compared. The size tests parse a single svg tag and read the
 * view box, the declared size, and the resolved box that falls back from the first to the second.
 * The element tests use parsed or hand-built trees, where a node owns its children and attributes
 * stay in an ordered list that may hold duplicates.
 */
#include "document/svg_document.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace norv;

namespace {

// Pastes the attributes into a lone self-closing svg tag, so a case only has to spell out what it
// is about.
SVGDocument parseRoot(const std::string& rootAttrs)
{
    return SVGParser().parse("<svg " + rootAttrs + "/>");
}

} // namespace

TEST(SVGDocumentViewBox, ReadsFourPositiveNumbersInAnySeparatorStyle)
{
    struct Case {
        const char* attrs;
        std::optional<SVGViewBox> expected;
    };
    // A word that is not a number is skipped, so "0 0 abc 24 24" still has its four numbers.
    // Exactly four must remain, with width and height above zero; "1e1" reads as 10, while inf and
    // hexadecimal do not count as numbers.
    const Case cases[] = {
        {R"(viewBox="0 0 24 24")", SVGViewBox{0, 0, 24, 24}},
        {R"(viewBox="0,0,24,24")", SVGViewBox{0, 0, 24, 24}},
        {R"(viewBox="0, 0, 24, 24")", SVGViewBox{0, 0, 24, 24}},
        {"viewBox=\"0\n0\n24\n24\"", SVGViewBox{0, 0, 24, 24}},
        {R"(viewBox="-5 -5 10 10")", SVGViewBox{-5, -5, 10, 10}},
        {R"(viewBox="0 0 abc 24 24")", SVGViewBox{0, 0, 24, 24}},
        {R"(viewBox="0 0 1e1 .5")", SVGViewBox{0, 0, 10, 0.5}},
        {R"(viewBox="0 0 0 24")", std::nullopt},
        {R"(viewBox="0 0 24 -1")", std::nullopt},
        {R"(viewBox="0 0 24")", std::nullopt},
        {R"(viewBox="0 0 24 24 1")", std::nullopt},
        {R"(viewBox="0 0 inf 24")", std::nullopt},
        {R"(viewBox="0 0 0x10 24")", std::nullopt},
        {R"(width="24")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        EXPECT_EQ(parseRoot(c.attrs).viewBox(), c.expected);
    }
}

TEST(SVGDocumentDeclaredSize, ReadsPlainNumbersIgnoringPxAndPt)
{
    struct Case {
        const char* attrs;
        std::optional<SVGSize> expected;
    };
    // Both sides must be present and positive. Surrounding blanks and a px or pt suffix are
    // dropped without converting units, so "12pt" gives 12, but other units such as % and em give
    // no size.
    const Case cases[] = {
        {R"(width="24px" height="24")", SVGSize{24, 24}},
        {R"(width=" 12pt	" height="8")", SVGSize{12, 8}},
        {R"(width="12ptpx" height="8")", SVGSize{12, 8}}, // "px" then "pt" come off
        {R"(width="10.5" height="+3")", SVGSize{10.5, 3}},
        {R"(width="50%" height="24")", std::nullopt},
        {R"(width="2em" height="24")", std::nullopt},
        {R"(width="0" height="24")", std::nullopt},
        {R"(width="24")", std::nullopt},
        {R"(width="" height="24")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        EXPECT_EQ(parseRoot(c.attrs).declaredSize(), c.expected);
    }
}

TEST(SVGDocumentResolvedViewBox, FallsBackToDeclaredSize)
{
    EXPECT_EQ(parseRoot(R"(width="48" height="32")").resolvedViewBox(), (SVGViewBox{0, 0, 48, 32}));
    // A view box with zero width counts as missing, so the declared size is used with its origin
    // at 0, 0.
    EXPECT_EQ(parseRoot(R"(viewBox="0 0 0 1" width="48" height="32")").resolvedViewBox(),
              (SVGViewBox{0, 0, 48, 32}));
    EXPECT_EQ(parseRoot(R"(viewBox="1 2 3 4" width="48" height="32")").resolvedViewBox(),
              (SVGViewBox{1, 2, 3, 4}));
    EXPECT_EQ(parseRoot("").resolvedViewBox(), std::nullopt);
}

TEST(SVGDocumentNumbers, IgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied before the locale changes, because a later setlocale call may overwrite the string
    // that the pointer refers to.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    // German uses a comma as the decimal sign, so a parser that followed the locale would get both
    // of these wrong.
    EXPECT_EQ(parseCNumber("1.5"), 1.5);
    EXPECT_EQ(parseCNumber("1,5"), std::nullopt);
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECT, which carry on after a failure, so this line is still reached.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SVGElementAttributes, SetReplaceAppendRemove)
{
    auto e = SVGElement::make("path", {{"id", "a"}, {"fill", "red"}, {"d", "M0 0"}});
    // Replacing keeps the attribute's place in the list, a new name goes to the end, and nullopt
    // removes the attribute.
    e->setAttr("fill", "blue");
    EXPECT_EQ(e->attributes, (std::vector<SVGAttribute>{{"id", "a"}, {"fill", "blue"}, {"d", "M0 0"}}));
    e->setAttr("stroke", "black");
    EXPECT_EQ(e->attributes.back(), (SVGAttribute{"stroke", "black"}));
    e->setAttr("fill", std::nullopt);
    EXPECT_FALSE(e->hasAttr("fill"));
    EXPECT_EQ(e->attributes.size(), 3u);
}

TEST(SVGElementAttributes, DuplicatesFirstWinsRemoveTakesAll)
{
    auto e = SVGElement::make("g", {{"x", "1"}, {"y", "2"}, {"x", "3"}});
    EXPECT_EQ(e->attr("x"), "1");
    // Only the first x changes, from 1 to 9; the later x keeps its 3 until removeAttr takes both.
    e->setAttr("x", "9");
    EXPECT_EQ(e->attributes, (std::vector<SVGAttribute>{{"x", "9"}, {"y", "2"}, {"x", "3"}}));
    e->removeAttr("x");
    EXPECT_EQ(e->attributes, (std::vector<SVGAttribute>{{"y", "2"}}));
}

TEST(SVGElementWalk, VisitsParentsFirstAndFollowsChangesMadeByBody)
{
    auto doc = SVGParser().parse("<svg><g id='a'><path id='b'/></g><g id='c'><rect id='d'/></g></svg>");
    std::vector<std::string> seen;
    // The children are read after the body has run on their parent, so edits made there count: the
    // circle added to a is visited after path b, and rect d is gone before the walk gets to it.
    doc.root->walkElements([&](SVGElement& e) {
        seen.push_back(e.name + (e.hasAttr("id") ? "#" + *e.attr("id") : ""));
        if (e.attr("id") == "c")
            e.children.clear(); // its rect must not be visited
        if (e.attr("id") == "a")
            e.appendChild(SVGNode::makeElement(SVGElement::make("circle")));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"svg", "g#a", "path#b", "circle", "g#c"}));
}

TEST(SVGElementEquality, StructuralAndOrderSensitive)
{
    const char* text = R"(<svg viewBox="0 0 1 1"><g fill="red"><!--c--><path d="M0 0"/>t</g></svg>)";
    auto a = SVGParser().parse(text);
    auto b = SVGParser().parse(text);
    // Two parses give separate trees, so the equality below has to come from content and not from
    // a shared pointer.
    EXPECT_NE(a.root.get(), b.root.get());
    EXPECT_TRUE(*a.root == *b.root);
    auto g = b.root->childElements()[0];
    g->attributes.push_back({"stroke", "blue"});
    EXPECT_FALSE(*a.root == *b.root);
    // Undoes the first change, so the next mismatch can only come from the replaced comment.
    g->attributes.pop_back();
    g->children[0] = SVGNode::makeComment("other");
    EXPECT_FALSE(*a.root == *b.root);
}

TEST(SVGElementEquality, AttributeOrderMatters)
{
    auto a = SVGElement::make("p", {{"a", "1"}, {"b", "2"}});
    auto b = SVGElement::make("p", {{"b", "2"}, {"a", "1"}});
    EXPECT_FALSE(*a == *b);
}

TEST(SVGElementDepth, HandBuiltDeepTreesWalkCompareAndDieWithoutRecursion)
{
    constexpr int depth = 200000;
    auto build = [] {
        auto root = SVGElement::make("svg");
        SVGElement* tip = root.get();
        for (int i = 0; i < depth; ++i) {
            auto child = SVGElement::make("g");
            SVGElement* next = child.get();
            // The move hands ownership to the parent but leaves the element where it is, so the
            // raw pointer next stays valid as the new tip.
            tip->appendChild(SVGNode::makeElement(std::move(child)));
            tip = next;
        }
        return root;
    };
    auto a = build();
    auto b = build();
    int visited = 0;
    a->walkElements([&](SVGElement&) { ++visited; });
    // The extra one is the svg root above the 200000 g elements.
    EXPECT_EQ(visited, depth + 1);
    EXPECT_TRUE(*a == *b);
    // Destroying the trees is part of the test: a destructor that recursed once per level could
    // exhaust the stack at this depth.
    a.reset();
    b.reset();
}
