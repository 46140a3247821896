/*
 * Checks how AIToolDispatcher turns tool calls with JSON arguments into result texts, recorded
 * palette changes and an edited SVG copy. makeDispatcher builds a dispatcher from a parsed
 * document, or from none, plus a two-colour palette and a batch flag; call wraps a tool name and
 * argument text, and one dispatches a single call and checks the shape of its result. The tests
 * then read what the dispatcher has gathered: mutations, narratives, flags and finalSVG. That
 * state carries over between dispatch calls on the same object, so a test that needs an untouched
 * tree builds a new dispatcher.
 */
#include "assistant/engine/dispatcher.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <nlohmann/json.hpp>

namespace norv {
namespace {

// The bare text before the rect takes no id: elements alone are numbered, in document order. Tests
// address nodes by these ids and compare serialized output character for character, so changing
// this string means changing both.
const char* kDoc = R"(<svg viewBox="0 0 24 24">text<rect fill="#ff0000"/><g><circle r="2"/><path d="M0 0"/></g></svg>)";
// n0 svg, n1 rect, n2 g, n3 circle, n4 path

std::vector<AIPaletteEntry> palette()
{
    // Sources are held as lowercase #rrggbb, the form in which mutations are recorded. A source
    // hex that matches neither entry counts as unknown.
    return {{"#ff0000", std::nullopt, std::nullopt, 3}, {"#00ff00", std::nullopt, std::nullopt, 1}};
}

AIToolDispatcher makeDispatcher(bool batch = false, const char* svg = kDoc)
{
    // Stays empty when svg is null, which gives a dispatcher with no document loaded.
    std::optional<SVGDocument> doc;
    if (svg)
        doc = SVGParser().parse(svg);
    return AIToolDispatcher(std::move(doc), palette(), batch);
}

AIToolCall call(AIToolName name, std::string args, std::string id = "c1")
{
    return {std::move(id), name, std::move(args)};
}

// Dispatches a single call under the default id c1 and checks what must hold whichever tool runs:
// one result, the same id back, and ok being false exactly when the summary starts with "error: ".
AIToolResult one(AIToolDispatcher& d, AIToolName name, std::string args)
{
    auto results = d.dispatch({call(name, std::move(args))});
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].callID, "c1");
    EXPECT_EQ(results[0].ok, results[0].summary.rfind("error: ", 0) != 0) << results[0].summary;
    return results[0];
}

struct Case {
    AIToolName tool;
    const char* args;
    bool batch;
    // False builds the dispatcher without a document, to show which tools and checks need one.
    bool hasDocument;
    const char* summary; // exact, or a prefix when it ends with "*"
};

// Hex matching ignores case and expands short forms, so #F00 finds the palette's #ff0000. An
// unknown source is merely listed as skipped if another mapping applied, but is an error if none
// did. The size in "replaced document" counts UTF-8 bytes: <svg> is 5, the é is 2 and </svg> is 6,
// which makes 13.
TEST(ToolDispatcher, ResultTextsAndChecksInOrder)
{
    using T = AIToolName;
    // Several rows break two rules at once to pin which check answers first. In batch mode a
    // missing node_id is reported before the batch refusal, and removing n0 is refused as the root
    // while n3 gets the batch refusal. With no document, remove_node with {} reports the document,
    // not the missing id. Reordering checks in the dispatcher changes these texts.
    const Case cases[] = {
        {T::setAttributes, "", false, true, "error: Argument JSON did not parse: *"},
        {T::setAttributes, "{\"node_id\":", false, true, "error: Argument JSON did not parse: *"},
        {T::recolorPalette, "[1,2]", false, true, "error: missing or empty `mappings` array"},
        {T::recolorPalette, R"({"mappings":[]})", false, true, "error: missing or empty `mappings` array"},
        {T::recolorPalette, R"({"mappings":[3]})", false, true, "error: mapping missing `source_hex`"},
        {T::recolorPalette, R"({"mappings":[{"source_hex":"#F00","target_hex":"#0000FF"},{"source_hex":"#ABCDEF"}]})", true, false,
         "applied 1 recolor mapping(s) (skipped unknown: #abcdef)"},
        {T::recolorPalette, R"({"mappings":[{"source_hex":"#123"},{"source_hex":"Blue"}]})", false, true,
         "error: no mappings applied \u2014 unknown source hexes: #123, blue"},
        {T::setAttributes, R"({"node_id":"n1","attributes":{}})", false, false, "error: no document loaded"},
        {T::setAttributes, R"({"attributes":{}})", true, true, "error: missing `node_id`"},
        {T::setAttributes, R"({"node_id":"N1","attributes":{}})", false, true, "error: unknown node_id `N1`"},
        {T::setAttributes, R"({"node_id":" n1","attributes":{}})", false, true, "error: unknown node_id ` n1`"},
        {T::setAttributes, R"({"node_id":"n1","attributes":[]})", false, true, "error: missing `attributes` object"},
        {T::setAttributes, R"({"node_id":"n1","attributes":{}})", true, true, "error: set_attributes is not allowed in batch mode"},
        {T::setAttributes, R"({"node_id":"n1","attributes":{"fill":5}})", false, true,
         "error: attribute `fill` value must be a string or null, got non-string"},
        {T::setAttributes, R"({"node_id":"n1","attributes":{"x\" onload=\"y":"1"}})", false, true,
         "error: attribute name `x\" onload=\"y` is not a valid XML name"},
        {T::setAttributes, R"({"node_id":"n1","attributes":{"fill":"a\u0001b"}})", false, true,
         "error: attribute `fill` value contains a character XML does not allow"},
        {T::addNode, R"({"parent_id":"n2","kind":"path","attributes":{"d":"M0 0\uffff"}})", false, true,
         "error: attribute `d` value contains a character XML does not allow"},
        {T::setAttributes, R"({"node_id":"n0","attributes":{"width":"10","fill":null}})", false, true,
         "set 2 attribute(s) on `svg` (n0)"},
        {T::addNode, R"({"parent_id":"n9","kind":"rect","attributes":{}})", false, true, "error: unknown parent_id `n9`"},
        {T::addNode, R"({"parent_id":"n2","kind":"","attributes":{}})", false, true, "error: missing `kind`"},
        {T::addNode, R"({"parent_id":"n2","kind":"rect"})", false, true, "error: missing `attributes` object"},
        {T::addNode, R"({"parent_id":"n2","kind":"rect","attributes":{}})", true, true, "error: add_node is not allowed in batch mode"},
        {T::addNode, R"({"parent_id":"n2","kind":"rect","attributes":{"x":null}})", false, true, "error: attribute `x` must be a string"},
        {T::addNode, R"({"parent_id":"n2","kind":"re ct","attributes":{}})", false, true,
         "error: kind `re ct` is not a valid XML element name"},
        {T::addNode, R"({"parent_id":"n2","kind":"rect","attributes":{"x":"1"}})", false, true, "added `rect` under `g` (n2)"},
        {T::removeNode, R"({"node_id":"n0"})", true, true, "error: refusing to remove the root element"},
        {T::removeNode, R"({"node_id":"n3"})", true, true, "error: remove_node is not allowed in batch mode"},
        {T::removeNode, R"({"node_id":"n2"})", false, true, "removed `g` (n2)"},
        {T::removeNode, "{}", false, false, "error: no document loaded"},
        {T::applyFullSVG, R"({"svg_text":""})", false, true, "error: missing `svg_text`"},
        {T::applyFullSVG, R"({"svg_text":"<svg/>"})", true, true, "error: apply_svg_patch_full is not allowed in batch mode"},
        {T::applyFullSVG, R"({"svg_text":"<svg><g></svg>"})", false, true, "error: SVG did not parse: [*"},
        {T::applyFullSVG, R"({"svg_text":"<svg>\u00e9</svg>"})", false, false, "replaced document (13 bytes)"},
        {T::respondText, R"({"text":""})", false, true, "error: missing `text`"},
        {T::respondText, R"({"text":"Done."})", true, false, "noted"},
    };
    for (const Case& c : cases) {
        // A fresh dispatcher per row keeps an accepted edit, such as removing n2, from changing
        // the ids and tree that later rows rely on.
        auto d = makeDispatcher(c.batch, c.hasDocument ? kDoc : nullptr);
        auto r = one(d, c.tool, c.args);
        std::string expected = c.summary;
        // The star marks rows whose tail is the parser's own message; it is cut off and the rest
        // must match from position 0.
        if (expected.back() == '*')
            EXPECT_EQ(r.summary.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << c.args << " → " << r.summary;
        else
            EXPECT_EQ(r.summary, expected) << c.args;
    }
}

TEST(ToolDispatcher, RecolorRecordsMutationsAndKeepsThoseBeforeAFailure)
{
    // Batch mode is on here, and recoloring still works in it, unlike the tools that edit the
    // tree.
    auto d = makeDispatcher(true);
    auto r = one(d, AIToolName::recolorPalette,
                 R"({"mappings":[{"source_hex":"#FF0000","target_hex":null,"token_name":"Brand Red"},
                                 {"source_hex":"#0f0","target_hex":"blue"},
                                 {"source_hex":"#00ff00","target_hex":"nope"}]})");
    // The third mapping fails the whole call, although the two before it stay recorded.
    EXPECT_EQ(r.summary, "error: target_hex `nope` is not a valid #rrggbb");
    // The values are stored normalized: #0f0 becomes #00ff00 and the colour name blue becomes
    // #0000ff. A null target is kept as empty beside its token name.
    const std::vector<PaletteMutation> expected = {{"#ff0000", std::nullopt, "Brand Red"}, {"#00ff00", "#0000ff", std::nullopt}};
    EXPECT_EQ(d.paletteMutations(), expected);
    // Palette changes alone never produce a document.
    EXPECT_FALSE(d.astMutated());
    // Empty even though a document is loaded, because finalSVG depends on a changed or replaced
    // tree.
    EXPECT_EQ(d.finalSVG(), std::nullopt);
}

TEST(ToolDispatcher, SetAttributesCountsRemovalsAndFailsWithoutChanging)
{
    auto d = makeDispatcher();
    // The rect has no stroke, yet the null still counts as one attribute set and marks the tree as
    // mutated. The count follows the entries in the call, not their effect.
    EXPECT_EQ(one(d, AIToolName::setAttributes, R"({"node_id":"n1","attributes":{"stroke":null}})").summary,
              "set 1 attribute(s) on `rect` (n1)");
    EXPECT_TRUE(d.astMutated());
    auto e = makeDispatcher();
    // The entry a is valid and b is not. Values must be checked before the first one is written,
    // or a would be left behind by a failed call.
    EXPECT_FALSE(one(e, AIToolName::setAttributes, R"({"node_id":"n1","attributes":{"a":"1","b":true}})").ok);
    EXPECT_FALSE(e.astMutated());
    EXPECT_EQ(SVGSerializer::serialize(*e.document()), SVGSerializer::serialize(SVGParser().parse(kDoc)));
    // An empty object is fine and raises nothing.
    auto f = makeDispatcher();
    EXPECT_EQ(one(f, AIToolName::setAttributes, R"({"node_id":"n1","attributes":{}})").summary, "set 0 attribute(s) on `rect` (n1)");
    EXPECT_FALSE(f.astMutated());
}

TEST(ToolDispatcher, IdsStayBoundWithinOneBatch)
{
    auto d = makeDispatcher();
    // Ids are bound once for the whole batch. Removing the circle n3 therefore does not shift the
    // path, which is still n4 in the second call.
    auto results = d.dispatch({
        call(AIToolName::removeNode, R"({"node_id":"n3"})", "a"),
        call(AIToolName::setAttributes, R"({"node_id":"n4","attributes":{"fill":"#00f"}})", "b"),
        call(AIToolName::removeNode, R"({"node_id":"n3"})", "c"),
    });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].summary, "removed `circle` (n3)");
    EXPECT_EQ(results[1].summary, "set 1 attribute(s) on `path` (n4)");
    // The id n3 is still known in this batch, but its node has left the tree, so the error differs
    // from the one for an unknown id.
    EXPECT_EQ(results[2].summary, "error: node `n3` is not reachable from the document root");
    EXPECT_EQ(results[2].callID, "c");
    EXPECT_EQ(d.finalSVG(), R"(<svg viewBox="0 0 24 24">text<rect fill="#ff0000"/><g><path d="M0 0" fill="#00f"/></g></svg>)");
    // The next batch numbers the changed copy afresh: the path is now n3.
    EXPECT_EQ(one(d, AIToolName::removeNode, R"({"node_id":"n3"})").summary, "removed `path` (n3)");
}

TEST(ToolDispatcher, ReplacementWinsOverEditsOfTheOldTree)
{
    auto d = makeDispatcher();
    // The new tree has just two elements, n0 and n1, so adding under n2 can succeed only if ids
    // still point into the old tree after the replacement.
    auto results = d.dispatch({
        call(AIToolName::applyFullSVG, R"({"svg_text":"<svg><circle/></svg>"})"),
        call(AIToolName::setAttributes, R"({"node_id":"n1","attributes":{"fill":"red"}})"),
        call(AIToolName::addNode, R"({"parent_id":"n2","kind":"rect","attributes":{}})"),
    });
    EXPECT_TRUE(results[1].ok);
    EXPECT_TRUE(results[2].ok);
    EXPECT_TRUE(d.documentReplaced());
    // The edits that reported success do not show up here: the circle has no fill and there is no
    // added rect.
    EXPECT_EQ(d.finalSVG(), "<svg><circle/></svg>");
}

TEST(ToolDispatcher, AddedElementsStayWithinTheParserDepth)
{
    std::string svg;
    // A single chain of nested g elements makes the id number equal the depth below the root, so
    // the deepest element is n999 when the limit is 1000.
    for (std::size_t i = 0; i < kMaxElementDepth; ++i)
        svg += "<g>";
    for (std::size_t i = 0; i < kMaxElementDepth; ++i)
        svg += "</g>";
    auto d = makeDispatcher(false, svg.c_str());
    const std::string deepest = "n" + std::to_string(kMaxElementDepth - 1);
    auto r = one(d, AIToolName::addNode, R"({"parent_id":")" + deepest + R"(","kind":"rect","attributes":{}})");
    EXPECT_EQ(r.summary, "error: cannot nest deeper than 1000 elements");
    // A child of n5 sits at level 7, far below the limit, so depth is judged by the parent's
    // position and not by how deep the document already is.
    EXPECT_TRUE(one(d, AIToolName::addNode, R"({"parent_id":"n5","kind":"rect","attributes":{}})").ok);
    // Whatever the tools did, the result reads back.
    EXPECT_NO_THROW(SVGParser().parse(*d.finalSVG()));
}

TEST(ToolDispatcher, HostileArgumentsBecomeErrors)
{
    auto d = makeDispatcher();
    // Nesting this deep would exhaust the stack of a parser that recurses without a limit; it has
    // to come back as an ordinary error result.
    const std::string deep = "{\"text\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(one(d, AIToolName::respondText, deep).ok);
    // One byte over the limit. Its content is only spaces, but the expected message is about size,
    // so the size check comes before parsing.
    const std::string huge(AIToolDispatcher::kMaxArgumentBytes + 1, ' ');
    EXPECT_EQ(one(d, AIToolName::respondText, huge).summary.rfind("error: arguments too large", 0), 0u);
    std::string many = R"({"mappings":[)";
    for (int i = 0; i < 2000; ++i)
        many += std::string(i ? "," : "") + R"({"source_hex":"#ff0000"})";
    many += "]}";
    // The source is a known colour in each mapping, so the count alone causes the refusal, and it
    // must happen before the first mutation is recorded.
    EXPECT_EQ(one(d, AIToolName::recolorPalette, many).summary, "error: too many mappings (2000, limit 1024)");
    // The byte 0xff cannot occur in UTF-8, so this is not valid JSON text.
    EXPECT_FALSE(one(d, AIToolName::respondText, "\"\xff\"").ok);
    EXPECT_TRUE(d.paletteMutations().empty());
    EXPECT_TRUE(d.narratives().empty());
}

TEST(ToolDispatcher, EveryAcceptedEditReadsBack)
{
    // Values with markup characters, line breaks and non-ASCII text are escaped, never
    // parsed as markup; the copy stays a well-formed document.
    auto d = makeDispatcher();
    // The names with a colon show that prefixed XML names are accepted. The value </svg> would
    // close the root early if it were written unescaped.
    auto results = d.dispatch({
        call(AIToolName::setAttributes, R"({"node_id":"n1","attributes":{"title":"a\"b<c>&d \u00e9"}})"),
        call(AIToolName::addNode, R"({"parent_id":"n0","kind":"svg:text","attributes":{"xlink:href":"#x","data-x":"</svg>"}})"),
    });
    EXPECT_TRUE(results[0].ok && results[1].ok);
    SVGDocument back = SVGParser().parse(*d.finalSVG());
    // Index 0 is the rect, as childElements leaves out the text before it; the added element is
    // appended last, hence back() below.
    EXPECT_EQ(back.root->childElements()[0]->attr("title"), "a\"b<c>&d \u00e9");
    EXPECT_EQ(back.root->childElements().back()->attr("data-x"), "</svg>");
}

TEST(ToolDispatcher, NumbersInResultsIgnoreTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    // 5 + 1234 + 6 = 1245 bytes. A size above 999 is needed, since German formatting would group
    // it as 1.245.
    std::string svg = "<svg>" + std::string(1234, ' ') + "</svg>";
    auto d = makeDispatcher();
    auto r = one(d, AIToolName::applyFullSVG, nlohmann::json({{"svg_text", svg}}).dump());
    // Restored before the check so that the locale does not leak into later tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(r.summary, "replaced document (1245 bytes)");
}

TEST(ToolDispatcher, OutcomeCarriesStateAndSerializedCopy)
{
    auto d = makeDispatcher();
    // The narrative from the tool call comes first and the appended one follows, so the order of
    // arrival is kept.
    d.dispatch({call(AIToolName::respondText, R"({"text":"one"})"), call(AIToolName::removeNode, R"({"node_id":"n1"})")});
    d.appendNarrative("final");
    AISessionStats stats;
    stats.rounds = 2;
    // The stats and error text are handed in by the caller and passed through, while the
    // narratives and SVG come from the dispatcher.
    auto outcome = d.makeOutcome(stats, "boom");
    EXPECT_EQ(outcome.narratives, (std::vector<std::string>{"one", "final"}));
    EXPECT_EQ(outcome.finalSVG, R"(<svg viewBox="0 0 24 24">text<g><circle r="2"/><path d="M0 0"/></g></svg>)");
    EXPECT_EQ(outcome.stats.rounds, 2);
    EXPECT_EQ(outcome.lastError, "boom");
}

} // namespace
} // namespace norv
