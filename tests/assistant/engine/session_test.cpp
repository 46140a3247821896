/*
 * Runs AISession against in-process clients that stream prepared events, so the loop is tested
 * without a network. runSession() builds a FakeClient from a list of scripts, performs one run and
 * returns the outcome, the progress events and the client with the conversations it was sent; the
 * tests compare these views with each other. Each request uses up one script, so the list decides
 * what happens in each round. A separate client that never completes its reply covers stopping a
 * run.
 */
#include "assistant/engine/session.h"
#include "assistant/engine/tools.h"
#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace norv {
namespace {

using namespace AIStreamEvents;
namespace P = AISessionProgressEvents;

// A scripted model: each request takes the next script, whose events are streamed in
// order; a script may end without `finished` or fail with an error.
struct Script {
    std::vector<AIStreamEvent> events;
    // Thrown after all events have been streamed, so a script can deliver part of a reply and then
    // fail.
    std::optional<AIClientError> failure;
};

class FakeClient : public AIClient {
public:
    explicit FakeClient(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}

    // The session is expected to use streaming only; a call to this method would surface as a
    // transport error.
    AIResponse send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token) override
    {
        throw AIClientError::transport("not used");
    }

    AIEventStream stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools) override
    {
        // Stored before anything can fail, so the number of entries equals the number of requests,
        // including those that get an error.
        requests.push_back(messages);
        // Checked on every request, so the full catalog has to be offered in batch mode too.
        EXPECT_EQ(tools, AIToolCatalog::all());
        // More rounds than scripts end in an error stream that the session reports, not in an
        // access past the end of the list.
        if (next_ >= scripts_.size())
            return AIEventStream::failed(std::make_exception_ptr(AIClientError::transport("no more replies")));
        Script script = scripts_[next_++];
        // Captures the script by value, because the stream may still be producing after this
        // function has returned.
        return AIEventStream::start([script](AIEventStream::Sink& sink) {
            for (const auto& e : script.events)
                sink.yield(e);
            if (script.failure)
                throw *script.failure;
        });
    }

    std::vector<std::vector<AIMessage>> requests;

private:
    std::vector<Script> scripts_;
    std::size_t next_ = 0;
};

AIToolCall toolCall(AIToolName name, std::string args, std::string id = "call")
{
    return {std::move(id), name, std::move(args)};
}

// A reply asking for the given calls, with start events for each.
Script toolReply(std::vector<AIToolCall> calls, std::optional<AIUsage> usage = AIUsage{10, 5})
{
    Script s;
    // The position in the list serves as the stream index, so each call gets its own start event.
    for (std::size_t i = 0; i < calls.size(); ++i)
        s.events.push_back(ToolCallStart{static_cast<std::int64_t>(i), calls[i].id, calls[i].name});
    // The finished message carries the complete calls with their arguments; the start events hold
    // only index, id and name.
    AIResponse r{AIMessage{AIRole::assistant, std::nullopt, calls}, usage};
    s.events.push_back(Finished{r});
    return s;
}

// The text is sent twice, as a delta and in the finished message, so a session that reported both
// would show it double. Passing no usage models a reply without token counts.
Script textReply(std::string text, std::optional<AIUsage> usage = AIUsage{10, 5})
{
    Script s;
    s.events.push_back(ContentDelta{text});
    s.events.push_back(Finished{AIResponse{AIMessage{AIRole::assistant, text}, usage}});
    return s;
}

// Numbered in document order: n0 is the svg, n1 the rect and n2 the circle.
const char* kDoc = R"(<svg viewBox="0 0 24 24"><rect fill="#ff0000"/><circle fill="#00ff00"/></svg>)";

struct Run {
    AISessionOutcome outcome;
    std::vector<AISessionProgress> progress;
    std::shared_ptr<FakeClient> client;
};

// A null svg gives a session without a document. Without a callback the session gets an empty
// function, which changes where the final text ends up.
Run runSession(std::vector<Script> scripts, AISessionLimits limits = {}, bool withCallback = true,
               std::vector<AIMessage> prior = {}, const char* svg = kDoc, bool batch = false)
{
    Run run;
    run.client = std::make_shared<FakeClient>(std::move(scripts));
    std::optional<SVGDocument> doc;
    if (svg)
        doc = SVGParser().parse(svg);
    AISession session(run.client, std::move(doc), {{"#ff0000", std::nullopt, std::nullopt, 1}}, batch, limits);
    AISession::ProgressCallback cb;
    // Refers to the local run, which is sound because session.run() has finished before run is
    // returned.
    if (withCallback)
        cb = [&run](const AISessionProgress& p) { run.progress.push_back(p); };
    run.outcome = session.run("make it blue", prior, cb);
    return run;
}

TEST(SessionLoop, CharacterBudget)
{
    // These cases hold back a fifth of the tokens, for example 4001 of 20005, and count four
    // characters for each token left. At 3000 a fifth would be 600 and the budget positive, so the
    // negative result shows that the reserve has a lower bound.
    EXPECT_EQ(AISession::characterBudget(60000), (60000 - 12000) * 4);
    EXPECT_EQ(AISession::characterBudget(20000), (20000 - 4000) * 4);
    EXPECT_EQ(AISession::characterBudget(20005), (20005 - 4001) * 4);
    EXPECT_EQ(AISession::characterBudget(25000), (25000 - 5000) * 4);
    EXPECT_LT(AISession::characterBudget(3000), 0);
}

TEST(SessionLoop, EarlierConversationStopsAtTheFirstMessageThatDoesNotFit)
{
    const std::int64_t budget = AISession::characterBudget(20000);
    // The budget is 64000 characters, of which 10 are already used. Going back from the newest
    // message, the 50 characters fit and the 64000 do not. The oldest message would fit again but
    // is dropped too, so the kept part has no gap.
    std::vector<AIMessage> prior = {
        {AIRole::user, std::string(100, 'a')},
        {AIRole::assistant, std::string(static_cast<std::size_t>(budget), 'b')},
        {AIRole::user, std::string(50, 'c')},
    };
    auto kept = AISession::fittingContext(prior, 20000, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], prior[2]);
    // The budget is negative here, so not even the shortest message is kept.
    EXPECT_TRUE(AISession::fittingContext(prior, 3000, 0).empty());
    // Characters, not bytes: 50 "é" fit where 100 bytes are counted as 50.
    std::vector<AIMessage> accented = {{AIRole::user, std::string(50 * 2, 'x')}, {AIRole::user, [] {
                                            std::string s;
                                            // Each "é" takes two bytes in UTF-8, so the string has
                                            // 100 bytes but 50 characters.
                                            for (int i = 0; i < 50; ++i)
                                                s += "\u00e9";
                                            return s;
                                        }()}};
    // Leaves room for 100 characters: the accented message takes 50, and the older one with 100 no
    // longer fits into the rest.
    EXPECT_EQ(AISession::fittingContext(accented, 20000, budget - 100).size(), 1u);
}

TEST(SessionLoop, InstructionsWithoutDocumentOrPalette)
{
    AISession session(std::make_shared<FakeClient>(std::vector<Script>{}), std::nullopt, {}, false, {});
    const std::string text = session.systemPrompt();
    EXPECT_EQ(text.rfind("You are Norv, an assistant inside an SVG-editing app.", 0), 0u);
    const std::string tail = "Single-document mode \u2014 every tool acts on the active SVG.\n\n--- Palette ---\n(palette empty)"
                             "\n\n--- Tree (0 elements, node_ids stable for this turn) ---\n(no document loaded)";
    // Keeps the subtraction in the next line from wrapping around when the text is shorter than
    // the tail.
    ASSERT_GE(text.size(), tail.size());
    // Comparing the end of the text also shows that nothing follows the tree section.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    AISession batch(std::make_shared<FakeClient>(std::vector<Script>{}), SVGParser().parse(kDoc), {}, true, {});
    const std::string b = batch.systemPrompt();
    EXPECT_NE(b.find("\n\nBATCH MODE is active across many SVG files."), std::string::npos);
    // The count of three includes the root, and children are indented by two spaces below their
    // parent.
    EXPECT_NE(b.find("--- Tree (3 elements, node_ids stable for this turn) ---\nn0 <svg viewBox=\"0 0 24 24\">\n  n1 <rect fill=\"#ff0000\">"),
              std::string::npos);
}

TEST(SessionLoop, ToolRoundThenTextReply)
{
    std::vector<AIMessage> prior = {{AIRole::user, "earlier"}, {AIRole::assistant, "sure"}};
    auto run = runSession({toolReply({toolCall(AIToolName::removeNode, R"({"node_id":"n2"})", "x1"),
                                      toolCall(AIToolName::recolorPalette, R"({"mappings":[{"source_hex":"#ff0000","target_hex":"#0000ff"}]})", "x2")}),
                           textReply("Done")},
                          {}, true, prior);
    const auto& o = run.outcome;
    EXPECT_EQ(o.lastError, std::nullopt);
    EXPECT_EQ(o.stats.rounds, 2);
    EXPECT_EQ(o.stats.toolCalls, 2);
    // Two replies with the default usage of 10 and 5 tokens add up to 20 and 10.
    EXPECT_EQ(o.stats.promptTokens, 20);
    EXPECT_EQ(o.stats.completionTokens, 10);
    // The circle is gone but the red fill stays: a recolor is returned as a palette mutation and
    // is not written into the SVG.
    EXPECT_EQ(o.finalSVG, R"(<svg viewBox="0 0 24 24"><rect fill="#ff0000"/></svg>)");
    ASSERT_EQ(o.paletteMutations.size(), 1u);
    EXPECT_TRUE(o.narratives.empty()); // with a callback the final text arrives only as progress

    // Conversation: system, prior, user; then the reply and one tool message per result.
    ASSERT_EQ(run.client->requests.size(), 2u);
    const auto& first = run.client->requests[0];
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].role, AIRole::system);
    EXPECT_EQ(first[1], prior[0]);
    EXPECT_EQ(first[2], prior[1]);
    EXPECT_EQ(first[3], (AIMessage{AIRole::user, "make it blue"}));
    const auto& second = run.client->requests[1];
    // The four messages of the first request, the assistant's reply and one result for each of its
    // two calls.
    ASSERT_EQ(second.size(), 7u);
    EXPECT_EQ(second[4].toolCalls->size(), 2u);
    EXPECT_EQ(second[5], (AIMessage{AIRole::tool, "removed `circle` (n2)", std::nullopt, "x1"}));
    // The id ties a result to its call, so the results must keep the ids that the reply gave.
    EXPECT_EQ(second[6].toolCallID, "x2");
    EXPECT_EQ(second[0], first[0]); // instructions unchanged

    // Both starts come while the reply is streaming. The results follow together in one event
    // after both calls have run, and only then does the round end.
    const std::vector<AISessionProgress> expected = {
        P::ToolCallStart{AIToolName::removeNode},
        P::ToolCallStart{AIToolName::recolorPalette},
        P::Dispatched{{{"x1", true, "removed `circle` (n2)"}, {"x2", true, "applied 1 recolor mapping(s)"}}},
        P::RoundFinished{0},
        P::ContentDelta{"Done"},
        P::RoundFinished{1},
    };
    EXPECT_EQ(run.progress, expected);
}

TEST(SessionLoop, FinalTextBecomesANarrativeWithoutCallback)
{
    auto run = runSession({textReply("Here you go")}, {}, false);
    EXPECT_EQ(run.outcome.narratives, std::vector<std::string>{"Here you go"});
    EXPECT_EQ(run.outcome.finalSVG, std::nullopt);
    EXPECT_EQ(run.outcome.stats.rounds, 1);
}

TEST(SessionLoop, TokenBudgetIsInclusive)
{
    // 50000 + 10001 is one token over the limit. The budget is checked before the calls run, so
    // the round counts but the removal does not happen.
    auto over = runSession({toolReply({toolCall(AIToolName::removeNode, R"({"node_id":"n1"})")}, AIUsage{50000, 10001})});
    EXPECT_EQ(over.outcome.lastError, "Token budget exceeded (60001 > 60000)");
    EXPECT_EQ(over.outcome.stats.rounds, 1);
    EXPECT_EQ(over.outcome.stats.toolCalls, 0);
    EXPECT_EQ(over.outcome.finalSVG, std::nullopt);
    // Only the streamed start was reported: no dispatch, no end of round.
    EXPECT_EQ(over.progress, std::vector<AISessionProgress>{P::ToolCallStart{AIToolName::removeNode}});

    // Exactly 60000 is still allowed. The second reply reports no usage, so the total stays at the
    // limit and the run can finish.
    auto exact = runSession({toolReply({toolCall(AIToolName::removeNode, R"({"node_id":"n1"})")}, AIUsage{50000, 10000}),
                             textReply("ok", std::nullopt)});
    EXPECT_EQ(exact.outcome.lastError, std::nullopt);
    EXPECT_EQ(exact.outcome.stats.rounds, 2);
    EXPECT_TRUE(exact.outcome.finalSVG.has_value());

    // Hostile counts saturate rather than wrap around below the budget.
    auto huge = runSession({toolReply({}, AIUsage{std::numeric_limits<std::int64_t>::max(), 5})});
    EXPECT_TRUE(huge.outcome.lastError.has_value());
}

TEST(SessionLoop, RoundLimit)
{
    // A limit of zero rounds ends the run before the first request, and this is not an error.
    auto none = runSession({textReply("x")}, {0, 60000});
    EXPECT_TRUE(none.client->requests.empty());
    EXPECT_EQ(none.outcome.stats, AISessionStats{});
    EXPECT_EQ(none.outcome.lastError, std::nullopt);
    EXPECT_EQ(none.outcome.finalSVG, std::nullopt);

    std::vector<Script> six;
    // Seven replies for a limit of six: the spare one shows that the limit ends the run and not a
    // lack of scripts.
    for (int i = 0; i < 7; ++i)
        six.push_back(toolReply({toolCall(AIToolName::respondText, R"({"text":"r)" + std::to_string(i) + "\"}")}));
    auto run = runSession(six, {6, 60000});
    EXPECT_EQ(run.client->requests.size(), 6u);
    EXPECT_EQ(run.outcome.stats.rounds, 6);
    // Reaching the round limit is a normal end, even though the model was still asking for tools.
    EXPECT_EQ(run.outcome.lastError, std::nullopt);
    EXPECT_EQ(run.outcome.narratives.size(), 6u); // the sixth round's calls ran too
    EXPECT_EQ(run.progress.back(), AISessionProgress{P::RoundFinished{5}});
}

TEST(SessionLoop, StreamEdgesAndFailures)
{
    // A repeated start of one index is announced once; argument pieces are ignored.
    Script repeated = toolReply({toolCall(AIToolName::respondText, R"({"text":"a"})")});
    // Both events go in right after the original start and use the same index 0, so they belong to
    // the call already announced.
    repeated.events.insert(repeated.events.begin() + 1, ToolCallStart{0, "call", AIToolName::respondText});
    repeated.events.insert(repeated.events.begin() + 2, ToolCallArgsDelta{0, "{"});
    auto run = runSession({repeated, textReply("")});
    EXPECT_EQ(std::count(run.progress.begin(), run.progress.end(), AISessionProgress{P::ToolCallStart{AIToolName::respondText}}), 1);

    // A stream that ends without its reply.
    Script cut;
    cut.events.push_back(ContentDelta{"partial"});
    auto ended = runSession({cut});
    EXPECT_EQ(ended.outcome.lastError, "Network error: stream ended without a .finished event");
    // The round counts from the moment it is requested, even though its reply never became
    // complete.
    EXPECT_EQ(ended.outcome.stats.rounds, 1);

    // A second-round failure keeps the first round's edit.
    Script failing;
    // This script has no events, so the second request fails before any of its reply arrives.
    failing.failure = AIClientError::httpStatus(500, "oops");
    auto failed = runSession({toolReply({toolCall(AIToolName::removeNode, R"({"node_id":"n1"})")}), failing});
    EXPECT_EQ(failed.outcome.lastError, "HTTP 500: oops");
    EXPECT_EQ(failed.outcome.stats.rounds, 2);
    EXPECT_EQ(failed.outcome.stats.toolCalls, 1);
    // Only the first reply delivered a usage, so the failed round adds nothing to the tokens
    // although it is counted as a round.
    EXPECT_EQ(failed.outcome.stats.promptTokens, 10);
    EXPECT_EQ(failed.outcome.finalSVG, R"(<svg viewBox="0 0 24 24"><circle fill="#00ff00"/></svg>)");
}

TEST(SessionLoop, BatchModeOffersAllToolsButRefusesStructuralOnes)
{
    auto run = runSession({toolReply({toolCall(AIToolName::removeNode, R"({"node_id":"n1"})"),
                                      toolCall(AIToolName::recolorPalette, R"({"mappings":[{"source_hex":"#f00"}]})")}),
                           textReply("done")},
                          {}, true, {}, kDoc, true);
    EXPECT_EQ(run.outcome.finalSVG, std::nullopt);
    // The recolor is allowed in batch mode. It names the color as #f00, while the palette has
    // #ff0000, and gives no target.
    EXPECT_EQ(run.outcome.paletteMutations.size(), 1u);
    // The second request holds system, user, assistant and then the results, so index 3 is the
    // answer to the refused removal.
    EXPECT_EQ(*run.client->requests[1][3].content, "error: remove_node is not allowed in batch mode");
}

TEST(SessionLoop, DocumentHoldsTheEditedCopyAfterwards)
{
    auto client = std::make_shared<FakeClient>(std::vector<Script>{
        toolReply({toolCall(AIToolName::applyFullSVG, R"({"svg_text":"<svg><g/></svg>"})")}), textReply("ok")});
    // Starts without a document, so the SVG supplied by the tool call becomes the session's
    // document.
    AISession session(client, std::nullopt, {}, false, {});
    auto outcome = session.run("draw", {});
    EXPECT_EQ(outcome.finalSVG, "<svg><g/></svg>");
    ASSERT_TRUE(session.document().has_value());
    // Looks at the session's own copy and not at the returned text: the new root has the single g
    // as its child.
    EXPECT_EQ(session.document()->root->childElements().size(), 1u);
}

} // namespace
} // namespace norv

namespace norv {
namespace {

// A model that never finishes its reply until the run is stopped.
class StallingClient : public AIClient {
public:
    AIResponse send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token) override
    {
        throw AIClientError::transport("not used");
    }
    AIEventStream stream(const std::vector<AIMessage>&, const std::vector<AITool>&) override
    {
        // Yields one delta and then waits in steps of 50 ms. Once stopped, it ends without a
        // finished event, so the session never gets a complete reply.
        return AIEventStream::start([](AIEventStream::Sink& sink) {
            sink.yield(AIStreamEvents::ContentDelta{"thinking"});
            while (!sink.stopToken().stop_requested())
                sleepUnlessStopped(std::chrono::milliseconds(50), sink.stopToken());
        });
    }
};

TEST(SessionLoop, StopEndsTheRunWithAnError)
{
    AISession session(std::make_shared<StallingClient>(), SVGParser().parse("<svg/>"), {}, false, {});
    std::stop_source source;
    // The delay gives the run time to get into the stream before the stop arrives. The thread is
    // declared after source and so is joined before source is destroyed.
    std::jthread stopper([&source] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        source.request_stop();
    });
    // Blocks on the test's own thread until the other thread requests the stop; if the token did
    // not reach the stream, this call would not return.
    auto outcome = session.run("hi", {}, {}, source.get_token());
    EXPECT_TRUE(outcome.lastError.has_value());
    // The interrupted round is counted, as in the other runs whose stream fails.
    EXPECT_EQ(outcome.stats.rounds, 1);
    EXPECT_EQ(outcome.finalSVG, std::nullopt);
}

} // namespace
} // namespace norv
