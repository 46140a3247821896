// What a page would have to draw: elements with every use expanded, path data, and the
// refusal line for documents no page can draw.
#include "document/display_budget.h"
#include "document/svg_parser.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stop_token>
#include <string>
#include <vector>

using namespace norv;

namespace {

// Both namespaces are bound here, so a test body can write href or xlink:href without declaring
// anything.
const std::string kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)";

std::string svg(const std::string& body)
{
    return kOpen + body + "</svg>";
}

// A use bomb: each level holds `fan` uses of the level below, `levels` deep.
std::string useBomb(int levels, int fan)
{
    // The text grows with levels times fan, but the drawn copies of l0 grow as fan to the power of
    // levels: two levels of three uses hold six uses in the text and draw l0 nine times through
    // the last use.
    std::string body = R"(<defs><path id="l0" d="M0 0h1v1z"/>)";
    for (int level = 1; level <= levels; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < fan; ++i)
            body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        body += "</g>";
    }
    // The levels sit in defs; this use outside it is what draws the top one.
    body += "</defs><use href=\"#l" + std::to_string(levels) + "\"/>";
    return svg(body);
}

} // namespace

TEST(DisplayBudget, CountsElementsAndPathDataWithEveryUseExpanded)
{
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t elements;
        std::uint64_t pathBytes;
        bool cycle = false; // a use leads back into an element that holds it
    };
    // A use counts as one element plus a full copy of its target, and the target also counts where
    // it stands. In "nested uses multiply" that is svg 1, path 1, the group with two uses and two
    // copies 5, and three outer uses of 1 + 5 each, 25 in all. Path data is the length of d or
    // points in bytes, again once per copy: "M0 0h4" is 6 and "0,0 1,1 2,0" is 11.
    const Case cases[] = {
        {"plain", svg(R"(<g><path d="M0 0h4"/><polygon points="0,0 1,1 2,0"/></g>)"), 4, 6 + 11},
        {"use copies its target", svg(R"(<path id="p" d="M0 0h4"/><use href="#p"/><use xlink:href="#p"/>)"), 6, 18},
        {"use of a group copies the subtree", svg(R"(<g id="g"><path d="M1"/><path d="M2"/></g><use href="#g"/>)"), 8, 8},
        {"nested uses multiply", svg(R"(<path id="a" d="M0"/><g id="b"><use href="#a"/><use href="#a"/></g>)"
                                     R"(<use href="#b"/><use href="#b"/><use href="#b"/>)"),
         1 + 1 + 5 + 3 * 6, 2 * (1 + 2 + 6)},
        {"href wins over xlink:href", svg(R"(<path id="a" d="M0"/><g id="b"><path d="M1"/><path d="M2"/></g>)"
                                          R"(<use href="#a" xlink:href="#b"/>)"),
         1 + 1 + 3 + 2, 2 * 4},
        {"prefixed use", R"(<s:svg xmlns:s="http://www.w3.org/2000/svg"><s:path id="a" d="M0"/><s:use href="#a"/></s:svg>)",
         4, 4},
        {"a use of itself adds nothing", svg(R"(<g id="a"><use href="#a"/><path d="M0"/></g>)"), 4, 2, true},
        // Counted once around the cycle: a page draws less, never more.
        {"a cycle of uses ends", svg(R"(<g id="a"><use href="#b"/></g><g id="b"><use href="#a"/></g>)"), 7, 0, true},
        {"a use of a later element is no cycle", svg(R"(<use href="#b"/><g id="b"><path d="M0"/></g><use href="#b"/>)"), 9, 6},
        {"unknown and outside references are not expanded",
         svg(R"(<path id="a" d="M0"/><use href="#nothing"/><use href="other.svg#a"/><use href="a"/>)"), 5, 2},
        {"the first of two equal ids is the target", svg(R"(<path id="a" d="M1"/><g id="a"><path/><path/></g><use href="#a"/>)"),
         7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayBudget budget = measureDisplayBudget(c.text);
        EXPECT_EQ(budget.elements, c.elements);
        EXPECT_EQ(budget.pathDataBytes, c.pathBytes);
        EXPECT_EQ(budget.useCycle, c.cycle);
        // A cycle is reported on its own and is no reason to refuse: the cyclic cases fit as well.
        EXPECT_TRUE(budget.fits());
        EXPECT_FALSE(budget.readError);
        EXPECT_EQ(budget.description(), "");
        // The document already read counts alike.
        const DisplayBudget read = measureDisplayBudget(*SVGParser().parse(c.text).root);
        EXPECT_EQ(read.elements, c.elements);
        EXPECT_EQ(read.pathDataBytes, c.pathBytes);
        EXPECT_EQ(read.useCycle, c.cycle);
        EXPECT_TRUE(read.fits());
    }
}

// A document already read (the tree a text was read into) is judged as its text is: the same
// counts, refusals and words, over bombs, limits that stop the keeping of elements, entities
// expanded into path data and references, and the shared icons.
TEST(DisplayBudget, ADocumentAlreadyReadIsJudgedAsItsText)
{
    struct Case {
        const char* name;
        std::string text;
        DisplayLimits limits;
    };
    // The braces after a text are the limits, elements first and then bytes of path data; empty
    // braces take the defaults. With {100, 20} the path of 10 bytes is drawn three times, and 30
    // bytes are over the limit although the elements are not.
    std::vector<Case> cases = {
        {"use bomb", useBomb(9, 10), {}},
        {"saturating use bomb", useBomb(30, 10), {}},
        {"more elements than are kept", useBomb(2, 3), {3, 1000}},
        {"more path data than allowed", svg(R"(<path id="p" d="M0 0h40v40"/><use href="#p"/><use href="#p"/>)"), {100, 20}},
        {"entities in path data and references",
         R"(<!DOCTYPE svg [<!ENTITY d "M0 0h4v4h-4z"><!ENTITY r "#p">]>)" +
             svg(R"(<path id="p" d="&d;&d;"/><use href="&r;"/><use xlink:href="&r;"/>)"),
         {}},
        {"text, comments and instructions between elements",
         svg(R"(<!-- <path d="M0"/> --><g>text<![CDATA[<path d="M0"/>]]><?pi <path d="M0"/>?><path d="M1 1"/></g>)"), {}},
        {"a reference by an unknown prefix and an empty href",
         svg(R"(<path id="p" d="M0"/><use foo:href="#p" xmlns:foo="urn:x"/><use href="" xlink:href="#p"/>)"), {}},
    };
    const auto& icons = test::sharedIconTexts();
    // Every seventh icon is taken as a sample; with no shared icons the loop adds nothing and the
    // written cases still run.
    for (std::size_t i = 0; i < icons.size(); i += 7)
        cases.push_back({"a shared icon", icons[i], {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayBudget text = measureDisplayBudget(c.text, c.limits);
        // This ends the test on a text that cannot be read, since the parser below throws on one
        // and has no tree to give.
        ASSERT_FALSE(text.readError);
        // The parsed document is a temporary that lives until the end of this statement, long
        // enough for its root to be measured.
        const DisplayBudget read = measureDisplayBudget(*SVGParser().parse(c.text).root, c.limits);
        EXPECT_EQ(read.elements, text.elements);
        EXPECT_EQ(read.pathDataBytes, text.pathDataBytes);
        EXPECT_EQ(read.useCycle, text.useCycle);
        EXPECT_EQ(read.refusal, text.refusal);
        EXPECT_EQ(read.description(), text.description());
        EXPECT_FALSE(read.readError);
    }
}

TEST(DisplayBudget, ASmallUseBombIsRefusedWithItsCount)
{
    const std::string bomb = useBomb(9, 10);
    ASSERT_LT(bomb.size(), 2200u);
    const DisplayBudget budget = measureDisplayBudget(bomb);
    // Nine levels of ten uses draw the path at the bottom 10^9 times through the last use alone,
    // from a text of about two kilobytes.
    ASSERT_FALSE(budget.fits());
    EXPECT_EQ(budget.refusal, DisplayRefusal::tooManyElements);
    EXPECT_GT(budget.elements, 1'000'000'000u);
    EXPECT_EQ(budget.description(), "too large to display: " + std::to_string(budget.elements) +
                                        " elements (the canvas draws at most 200000)");

    // Deeper still: the count saturates instead of wrapping around.
    const DisplayBudget deeper = measureDisplayBudget(useBomb(30, 10));
    // Thirty levels would need more than 10^30 elements, while 64 bits end near 1.8 * 10^19. The
    // wording changes to "more than" because the number is then only a lower bound.
    EXPECT_EQ(deeper.refusal, DisplayRefusal::tooManyElements);
    // rfind with position 0 matches only at the start, so this checks the beginning of the line
    // and leaves the number open.
    EXPECT_EQ(deeper.description().rfind("too large to display: more than ", 0), 0u) << deeper.description();
}

TEST(DisplayBudget, LimitsAreInclusiveAndPathDataCountsPerCopy)
{
    // 1 svg + 1 path + 999 uses; 100 bytes of path data drawn 1000 times.
    std::string body = "<path id=\"p\" d=\"M0 0" + std::string(96, ' ') + "\"/>";
    for (int i = 0; i < 999; ++i)
        body += "<use href=\"#p\"/>";
    const std::string text = svg(body);
    const DisplayBudget exact = measureDisplayBudget(text);
    // Each use adds itself and one copy of the path: 1 + 1 + 1998 = 2000.
    EXPECT_EQ(exact.elements, 1 + 1 + 999 * 2u);
    // The blanks in d count too: "M0 0" and 96 spaces make 100 bytes, drawn once in place and 999
    // times by the uses.
    EXPECT_EQ(exact.pathDataBytes, 100'000u);

    // A document exactly at both limits still fits; the next two checks lower one limit at a time,
    // so the refusal shows which of them was passed.
    EXPECT_TRUE(measureDisplayBudget(text, {exact.elements, exact.pathDataBytes}).fits());
    const DisplayBudget fewer = measureDisplayBudget(text, {exact.elements - 1, exact.pathDataBytes});
    EXPECT_EQ(fewer.refusal, DisplayRefusal::tooManyElements);
    const DisplayBudget less = measureDisplayBudget(text, {exact.elements, 65'536});
    EXPECT_EQ(less.refusal, DisplayRefusal::tooMuchPathData);
    // Sizes are told in units of 1024 bytes and rounded: 100000 / 1024 is about 97.7 and reads 98,
    // and 65536 is exactly 64.
    EXPECT_EQ(less.description(),
              "too large to display: 2000 elements with 98 KB of path data (the canvas draws at most 64 KB)");
    // A limit of 0 is a real limit that refuses any path data, not a way to switch the check off.
    const DisplayBudget big = measureDisplayBudget(text, {exact.elements, 0});
    EXPECT_EQ(big.description(), "too large to display: 2000 elements with 98 KB of path data (the canvas draws at most 0 KB)");
}

TEST(DisplayBudget, AnEntityBombIsRefusedAndBrokenTextCountsWhatWasRead)
{
    std::string laughs = "<!DOCTYPE svg [<!ENTITY l0 \"lol\">";
    // Each entity holds ten references to the one before, so l12 stands for 10^12 copies of "lol"
    // in a short text.
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    // The reference in the text element is what sets the expansion off; the entities are otherwise
    // only declared.
    laughs += "]>" + svg("<text>&l12;</text>");
    const DisplayBudget bomb = measureDisplayBudget(laughs);
    EXPECT_EQ(bomb.refusal, DisplayRefusal::entityBomb);
    EXPECT_EQ(bomb.description(), "too large to display: its entities expand too far (possible entity bomb)");

    // Entities that expand into elements are counted as elements.
    const std::string entities = "<!DOCTYPE svg [<!ENTITY two \"<path d='M0'/><path d='M1'/>\">]>" +
                                 svg("&two;&two;&two;");
    // The svg element and three expansions of two paths each make 7.
    EXPECT_EQ(measureDisplayBudget(entities).elements, 7u);

    const DisplayBudget broken = measureDisplayBudget(svg("<g><path d=\"M0\"/><g>"));
    // The text ends with two groups still open. The error is reported beside the counts made so
    // far: svg, g, path and g.
    ASSERT_TRUE(broken.readError.has_value());
    EXPECT_EQ(broken.elements, 4u);
    // fits() speaks of size only, so a caller that needs a readable document has to look at
    // readError as well.
    EXPECT_TRUE(broken.fits());
    // The bomb is complete before the broken tail, and its refusal stands although the text does
    // not read to the end.
    const DisplayBudget brokenBomb = measureDisplayBudget(useBomb(8, 10) + "<oops");
    EXPECT_EQ(brokenBomb.refusal, DisplayRefusal::tooManyElements);
}

TEST(DisplayBudget, ALargeDocumentIsRefusedWithoutKeepingEveryElement)
{
    // About 50 MB of small paths.
    std::string text = kOpen;
    const std::string path = R"(<path fill="#336699" d="M10.5 20.25l3.125-4.5h7.75l3.125 4.5z"/>)";
    // Reserving the full size first spares the string from growing and copying itself again and
    // again.
    text.reserve(50u << 20);
    std::uint64_t count = 0;
    // One path takes 64 bytes, so the loop writes roughly 819000 of them, about four times the
    // limit of 200000.
    while (text.size() < (50u << 20)) {
        text += path;
        ++count;
    }
    text += "</svg>";
    const DisplayBudget budget = measureDisplayBudget(text);
    EXPECT_EQ(budget.refusal, DisplayRefusal::tooManyElements);
    // The count goes on past the limit and stays exact; the one added is the svg element.
    EXPECT_EQ(budget.elements, count + 1);
    EXPECT_EQ(budget.description(), "too large to display: " + std::to_string(count + 1) +
                                        " elements (the canvas draws at most 200000)");
}

TEST(DisplayBudget, AStopRequestEndsTheCountUnjudged)
{
    std::stop_source source;
    // The stop is requested before the measuring begins, so the result does not hang on timing.
    source.request_stop();
    std::string body;
    for (int i = 0; i < 10000; ++i)
        body += "<g/>";
    const DisplayBudget budget = measureDisplayBudget(svg(body), {}, source.get_token());
    // The 10001 elements are far below the default limit, so it is the stop and not the size that
    // keeps fits() from being true.
    EXPECT_TRUE(budget.stopped);
    EXPECT_FALSE(budget.fits());
    // A stopped count neither fits nor is refused. Code that reads a false fits() as a refusal
    // would misjudge it, so stopped has to be looked at too.
    EXPECT_FALSE(budget.refusal);
}

TEST(DisplayBudget, EverySharedIconFitsWellWithinTheLimits)
{
    const auto& texts = test::sharedIconTexts();
    if (texts.empty())
        GTEST_SKIP() << "shared icons are not present";
    std::uint64_t mostElements = 0, mostPath = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DisplayBudget budget = measureDisplayBudget(texts[i]);
        // The names and the texts of the shared icons run in parallel, so one index serves both.
        EXPECT_TRUE(budget.fits()) << test::sharedIcons()[i] << ": " << budget.description();
        EXPECT_FALSE(budget.readError) << test::sharedIcons()[i];
        mostElements = std::max(mostElements, budget.elements);
        mostPath = std::max(mostPath, budget.pathDataBytes);
    }
    // Ordinary icons are orders of magnitude below what is refused.
    EXPECT_LT(mostElements * 100, DisplayLimits{}.maxElements);
    // Scaling the measured value up avoids an integer division of the limit. For the elements
    // above, a limit of 200000 means that the largest icon must stay below 2000.
    EXPECT_LT(mostPath * 100, DisplayLimits{}.maxPathDataBytes);
}

TEST(DisplayBudget, NumbersIgnoreTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Nothing has changed when this call fails, so the skip leaves no locale behind.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    // defs and every level in the tree (2 + 1 + 21 + … + 2222221), then one more copy of the top.
    const DisplayBudget budget = measureDisplayBudget(useBomb(6, 10));
    std::setlocale(LC_ALL, saved.c_str());
    // A level is its group plus ten uses with a copy each, 1 + 10 * (1 + the level below): 1, 21,
    // 221 and so on up to 2222221. With svg and defs these add up to 2469129, and the last use
    // with its copy brings 2222222 more. The number is written without grouping marks.
    EXPECT_EQ(budget.description(), "too large to display: 4691351 elements (the canvas draws at most 200000)");
}
