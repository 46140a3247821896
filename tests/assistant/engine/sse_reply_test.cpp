/*
 * Feeds scripted server-sent-event lines to the streaming chat client and checks both the events
 * it emits and the reply it assembles from them. Most tests go through run(), which queues one
 * script per request on a fake transport, replaces real sleeping with a recorder, and collects
 * events until the stream ends or throws. A script pairs its lines with an exception pointer: null
 * means a normal end, anything else is the failure that follows the lines. finishedOf() then takes
 * the assembled reply from the last event. The last two tests use the curl transport against a
 * loopback server instead.
 */
#include "assistant/engine/chat_client.h"
#include "assistant/engine/sse_reply.h"
#include "fake_transport.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using namespace AIStreamEvents;
using test::collectEvents;
using test::FakeTransport;

// The default endpoint goes only with the fake transport; the loopback tests pass the server's own
// URL, once with a trailing slash and once without.
AIProvider provider(std::string endpoint = "https://api.example.test/v1")
{
    return AIProvider{AIProviderID{}, "P", AIProviderKind::openAICompat, std::move(endpoint), "m", "ai.a"};
}

// Shared between a test and the sleeper, so the waits can still be read after run() has destroyed
// its client.
struct Recorded {
    std::vector<std::chrono::nanoseconds> waits;
};

// Notes the requested wait and returns at once, so even a 24 hour wait costs the test no time. The
// lambda holds its own shared pointer, which keeps the record alive as long as the client keeps
// the sleeper. Returning true lets the client go on to its next attempt.
OpenAICompatClient::Sleeper recordingSleeper(std::shared_ptr<Recorded> rec)
{
    return [rec](std::chrono::nanoseconds d, std::stop_token) {
        rec->waits.push_back(d);
        return true;
    };
}

// Scripts are queued in order, so a retry test supplies one for each attempt. An error is rethrown
// unless the caller passes a place for it; an unexpected failure therefore fails the test instead
// of passing for a short reply. With a place given, the events that came before the failure are
// still returned.
std::vector<AIStreamEvent> run(std::vector<FakeTransport::StreamScript> scripts, std::shared_ptr<Recorded> rec = nullptr,
                               std::shared_ptr<FakeTransport>* out = nullptr, std::exception_ptr* error = nullptr)
{
    auto transport = std::make_shared<FakeTransport>(true);
    for (auto& s : scripts)
        transport->queueStream(std::move(s));
    if (!rec)
        rec = std::make_shared<Recorded>();
    OpenAICompatClient client(provider(), "k", transport, recordingSleeper(rec));
    auto stream = client.stream({AIMessage{AIRole::user, "hi"}}, {});
    std::vector<AIStreamEvent> events;
    try {
        // An empty optional marks the end of the stream and stops the loop.
        while (auto e = stream.next())
            events.push_back(*e);
    } catch (...) {
        if (!error)
            throw;
        *error = std::current_exception();
    }
    if (out)
        *out = transport;
    return events;
}

// If the last event is something other than Finished, std::get throws and the calling test fails,
// so this also checks that the stream was properly closed.
AIResponse finishedOf(const std::vector<AIStreamEvent>& events)
{
    EXPECT_FALSE(events.empty());
    return std::get<Finished>(events.back()).response;
}

// The piece goes into the JSON unescaped, so it must not hold quotes or backslashes.
std::string content(const std::string& piece) { return R"(data: {"choices":[{"delta":{"content":")" + piece + R"("}}]})"; }

// The reply is the same whether a [DONE] line arrives or the lines simply run out. Content after
// [DONE] must add nothing, so both rounds give two deltas and the finishing event.
TEST(StreamedReplyTest, ContentPiecesWithOrWithoutDone)
{
    for (bool done : {true, false}) {
        std::vector<std::string> lines{content("Hel"), "", content("lo")};
        if (done)
            lines.insert(lines.end(), {"data: [DONE]", content("ignored")});
        const auto events = run({{lines, nullptr}});
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0], AIStreamEvent(ContentDelta{"Hel"}));
        EXPECT_EQ(events[1], AIStreamEvent(ContentDelta{"lo"}));
        EXPECT_EQ(finishedOf(events).message, (AIMessage{AIRole::assistant, "Hello"}));
    }
}

// Three of the eleven lines carry text, which makes three deltas and the finishing event. A
// missing space after the colon and blanks around a line are accepted. Broken JSON, a top-level
// array, the other event-stream fields, empty content and choices of the wrong type are passed
// over with neither an event nor an error.
TEST(StreamedReplyTest, LineFormsAndJunkAreTolerated)
{
    const auto events = run({{{
                                  R"(data:{"choices":[{"delta":{"content":"a"}}]})",
                                  " \t" + content("b") + " \t",
                                  "data: {broken",
                                  "data: [1,2]",
                                  ": comment",
                                  "event: message",
                                  "id: 7",
                                  "retry: 100",
                                  R"(data: {"choices":[{"delta":{"content":"","role":"assistant"}}]})",
                                  R"(data: {"choices":"no"})",
                                  content("c"),
                              },
                              nullptr}});
    EXPECT_EQ(finishedOf(events).message.content, "abc");
    EXPECT_EQ(events.size(), 4u);
}

TEST(StreamedReplyTest, ToolCallsAssembledByIndex)
{
    // Fragments of several calls arrive mixed, and the index alone decides which call a fragment
    // joins. Index 1 is opened by its first fragment, so the later id "zz" and name add_node are
    // ignored while the arguments are still appended. Index 2 never gets a name and index 3 names
    // a tool outside the catalogue; neither opens a call, and their arguments are dropped,
    // including the later fragment for index 3.
    const auto events = run({{{
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1,"id":"b","function":{"name":"respond_text","arguments":"{\"te"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a","function":{"name":"remove_node"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1,"id":"zz","function":{"name":"add_node","arguments":"xt\":1}"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"{}"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":2,"function":{"arguments":"lost"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"id":"x","function":{"name":"rm_rf","arguments":"dropped"}}]}}]})",
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"function":{"arguments":"also dropped"}}]}}]})",
                                  "data: [DONE]",
                              },
                              nullptr}});
    // Events keep the order of arrival, so call 1 starts before call 0. The fragment that opens
    // call 0 has no arguments and gives a start event only.
    const std::vector<AIStreamEvent> expected{
        ToolCallStart{1, "b", AIToolName::respondText}, ToolCallArgsDelta{1, "{\"te"},
        ToolCallStart{0, "a", AIToolName::removeNode},  ToolCallArgsDelta{1, "xt\":1}"},
        ToolCallArgsDelta{0, "{}"},
    };
    ASSERT_EQ(events.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), events.begin()));
    const AIResponse r = finishedOf(events);
    // No text arrived, so content is absent rather than an empty string.
    EXPECT_FALSE(r.message.content);
    // The finished reply lists the calls by index, not by start: "a" at 0 comes before "b" at 1.
    // The pieces {"te and xt":1} join to {"text":1}.
    EXPECT_EQ(*r.message.toolCalls, (std::vector<AIToolCall>{{"a", AIToolName::removeNode, "{}"},
                                                             {"b", AIToolName::respondText, "{\"text\":1}"}}));
}

// An id that is present but empty is enough to open a call. Tool names are matched with their
// case, so Respond_Text is unknown, leaving only the finishing event and an absent call list.
TEST(StreamedReplyTest, FragmentWithoutIndexIsIndexZeroAndUnknownToolsCreateNothing)
{
    const auto events = run({{{
                                  R"(data: {"choices":[{"delta":{"tool_calls":[{"id":"","function":{"name":"respond_text","arguments":"{}"}}]}}]})",
                              },
                              nullptr}});
    EXPECT_EQ(events.front(), AIStreamEvent(ToolCallStart{0, "", AIToolName::respondText}));
    EXPECT_EQ(finishedOf(events).message.toolCalls->at(0).arguments, "{}");

    const auto unknown = run({{{R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"q","function":{"name":"Respond_Text","arguments":"{}"}}]}}]})"},
                               nullptr}});
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_FALSE(finishedOf(unknown).message.toolCalls);
}

TEST(StreamedReplyTest, UsageKeepsTheLastObject)
{
    // The closing null does not wipe the earlier object, so 10 and 5 survive.
    const auto events = run({{{
                                  content("x"),
                                  R"(data: {"choices":[],"usage":{"prompt_tokens":10,"completion_tokens":5}})",
                                  R"(data: {"choices":[],"usage":null})",
                              },
                              nullptr}});
    EXPECT_EQ(finishedOf(events).usage, (AIUsage{10, 5}));
    // A usage object counts even when its numbers are unusable: the string "7" and the missing
    // completion count both become 0. Without such an object the field stays absent, as the next
    // case shows.
    const auto partial = run({{{R"(data: {"usage":{"prompt_tokens":"7"}})"}, nullptr}});
    EXPECT_EQ(finishedOf(partial).usage, (AIUsage{0, 0}));
    const auto none = run({{{content("y")}, nullptr}});
    EXPECT_FALSE(finishedOf(none).usage);
}

// The body matters because the client looks for its retry hint there.
std::exception_ptr rateLimited(std::string body) { return std::make_exception_ptr(AIClientError::httpStatus(429, std::move(body))); }

TEST(StreamedReplyTest, RateLimitRetriesWithHintsAndDefaults)
{
    auto rec = std::make_shared<Recorded>();
    std::shared_ptr<FakeTransport> transport;
    // Text from the failed first attempt has already gone out as an event and cannot be taken
    // back, but the finished reply is built from the last attempt alone, giving "ok" and not "lost
    // textok".
    const auto events = run({{{content("lost text")}, rateLimited(R"({"retry_after":2.7})")},
                             {{}, rateLimited("not json")},
                             {{content("ok"), R"(data: {"usage":{"prompt_tokens":1,"completion_tokens":1}})"}, nullptr}},
                            rec, &transport);
    EXPECT_EQ(transport->requests().size(), 3u);
    // A retry repeats the request unchanged; neither the lost text nor the notices enter the
    // conversation that is sent.
    EXPECT_EQ(transport->requests()[0].body, transport->requests()[2].body);
    ASSERT_EQ(rec->waits.size(), 2u);
    // The hint of 2.7 seconds is waited in full, while the notice shows it cut to whole seconds,
    // 2. The second body has no readable hint, so the default for a second failure applies, 4
    // seconds; after a first failure it is 1.
    EXPECT_EQ(rec->waits[0], std::chrono::nanoseconds(2700000000));
    EXPECT_EQ(rec->waits[1], std::chrono::seconds(4));
    const std::vector<AIStreamEvent> expectedStart{
        ContentDelta{"lost text"}, ContentDelta{"[rate limited \xE2\x80\x94 retrying in 2s\xE2\x80\xA6]"},
        ContentDelta{"[rate limited \xE2\x80\x94 retrying in 4s\xE2\x80\xA6]"}, ContentDelta{"ok"}};
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), events.begin()));
    EXPECT_EQ(finishedOf(events).message.content, "ok");
}

// A numeric retry_after wins even when negative: -3 becomes a wait of zero and the 9 beside it is
// not consulted. A string is no number, so the other spelling is tried next, then the default of
// one second. A hint inside an array is not found. A huge value such as 1e300, which would not fit
// in nanoseconds, is held to 24 hours.
TEST(StreamedReplyTest, HintForms)
{
    struct Case {
        std::string body;
        std::chrono::nanoseconds wait;
    };
    const Case cases[] = {
        {R"({"retryAfter":0.5})", std::chrono::milliseconds(500)},
        {R"({"retry_after":-3,"retryAfter":9})", std::chrono::nanoseconds(0)},
        {R"({"retry_after":"5"})", std::chrono::seconds(1)},
        {R"({"retry_after":"5","retryAfter":3})", std::chrono::seconds(3)},
        {R"([{"retry_after":5}])", std::chrono::seconds(1)},
        {R"({"retry_after":1e300})", std::chrono::hours(24)},
    };
    for (const auto& c : cases) {
        auto rec = std::make_shared<Recorded>();
        // The second script is empty and ends normally, so each case waits exactly once.
        run({{{}, rateLimited(c.body)}, {{}, nullptr}}, rec);
        ASSERT_EQ(rec->waits.size(), 1u) << c.body;
        EXPECT_EQ(rec->waits[0], c.wait) << c.body;
    }
}

TEST(StreamedReplyTest, ThirdRateLimitEndsTheStream)
{
    auto rec = std::make_shared<Recorded>();
    std::shared_ptr<FakeTransport> transport;
    std::exception_ptr error;
    // The fourth script would succeed; it is there to show that no fourth request is made. The
    // empty bodies give the default waits of 1 and 4 seconds, and the last failure brings an error
    // instead of another notice.
    const auto events = run({{{}, rateLimited("")}, {{}, rateLimited("")}, {{}, rateLimited("")}, {{}, nullptr}}, rec,
                            &transport, &error);
    EXPECT_EQ(transport->requests().size(), 3u);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], AIStreamEvent(ContentDelta{"[rate limited \xE2\x80\x94 retrying in 1s\xE2\x80\xA6]"}));
    EXPECT_EQ(events[1], AIStreamEvent(ContentDelta{"[rate limited \xE2\x80\x94 retrying in 4s\xE2\x80\xA6]"}));
    try {
        std::rethrow_exception(error);
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.description(), "HTTP 429: rate limited after 3 attempts");
    }
}

// A 503 is not retried: the text received so far stays, and the error keeps its body down to the
// trailing newline. A network error likewise keeps its own type.
TEST(StreamedReplyTest, OtherFailuresPassThroughUnchanged)
{
    std::exception_ptr error;
    const auto events = run({{{content("partial")}, std::make_exception_ptr(AIClientError::httpStatus(503, "busy\n"))}},
                            nullptr, nullptr, &error);
    ASSERT_EQ(events.size(), 1u); // no finished event after a failure
    try {
        std::rethrow_exception(error);
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.description(), "HTTP 503: busy\n");
    }
    std::exception_ptr network;
    run({{{}, std::make_exception_ptr(AINetworkError(AINetworkError::Code::connectionLost, "lost"))}}, nullptr, nullptr, &network);
    EXPECT_THROW(std::rethrow_exception(network), AINetworkError);
}

TEST(StreamedReplyTest, CancellingDuringTheWaitEndsPromptly)
{
    auto transport = std::make_shared<FakeTransport>(true);
    transport->queueStream({{}, rateLimited(R"({"retry_after":600})")});
    OpenAICompatClient client(provider(), "k", transport); // the real sleeper
    auto stream = client.stream({}, {});
    // The notice reaches the caller without the ten minutes having to pass. After the cancel the
    // stream ends with an empty optional, not an error, and the second request is never sent.
    EXPECT_TRUE(std::holds_alternative<ContentDelta>(*stream.next()));
    stream.cancel(); // must not wait ten minutes
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_EQ(transport->requests().size(), 1u);
}

// The whole path over a real socket: the libcurl transport against a loopback server.
TEST(StreamedReplyTest, OverLoopbackHTTPWithRateLimit)
{
    // The first request is refused and each later one gets the stream.
    std::atomic<int> served{0};
    test::LoopbackServer server([&](const test::ReceivedRequest&, test::Connection& c) {
        if (served++ == 0) {
            // Body and header disagree on purpose. The notice expected below says 0s, from 0.05
            // cut to whole seconds, so the body's hint wins over the header's 1.
            c.respond(429, R"({"retry_after":0.05})", "Retry-After: 1\r\n");
            return;
        }
        c.startChunked(200);
        c.chunk(content("Hi") + "\n\n");
        test::Connection::pause(20);
        c.chunk(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"t1","function":{"name":"respond_text","arguments":"{\"text\":"}}]}}]})"
                "\n\n");
        // One chunk carries the last argument piece, the usage and the end mark, so the client has
        // to split by lines and not by chunks.
        c.chunk(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"\"ok\"}"}}]}}]})"
                "\n\ndata: {\"choices\":[],\"usage\":{\"prompt_tokens\":9,\"completion_tokens\":4}}\n\ndata: [DONE]\n\n");
        c.endChunks();
    });
    // The endpoint ends in a slash, yet the target checked below has no doubled slash.
    OpenAICompatClient client(provider(server.url("/v1/")), "sk-loop", std::make_shared<CurlHTTPTransport>());
    auto stream = client.stream({AIMessage{AIRole::user, "hi"}}, {});
    const auto events = collectEvents(stream);
    ASSERT_EQ(events.size(), 6u); // notice, text, call start, two argument pieces, finished
    EXPECT_EQ(events[0], AIStreamEvent(ContentDelta{"[rate limited \xE2\x80\x94 retrying in 0s\xE2\x80\xA6]"}));
    EXPECT_EQ(events[1], AIStreamEvent(ContentDelta{"Hi"}));
    const AIResponse r = finishedOf(events);
    EXPECT_EQ(r.message.content, "Hi");
    EXPECT_EQ(*r.message.toolCalls, (std::vector<AIToolCall>{{"t1", AIToolName::respondText, "{\"text\":\"ok\"}"}}));
    EXPECT_EQ(r.usage, (AIUsage{9, 4}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The refused attempt and its retry must both send the key in the header and keep it out of
    // the target.
    for (const auto& q : requests) {
        EXPECT_EQ(q.target, "/v1/chat/completions");
        EXPECT_EQ(q.header("Authorization"), "Bearer sk-loop");
        EXPECT_EQ(q.header("Accept"), "text/event-stream");
        EXPECT_EQ(q.target.find("sk-loop"), std::string::npos);
    }
}

// Goes through send(), the call without streaming. Broken JSON is an error here, whereas a broken
// line inside a stream is skipped.
TEST(StreamedReplyTest, MalformedWholeReplyOverLoopback)
{
    test::LoopbackServer server([](const test::ReceivedRequest&, test::Connection& c) { c.respond(200, "{\"choices\": [1,"); });
    OpenAICompatClient client(provider(server.url("/v1")), "k", std::make_shared<CurlHTTPTransport>());
    try {
        client.send({}, {});
        ADD_FAILURE();
    } catch (const AIClientError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the parser's own wording open.
        EXPECT_EQ(e.description().rfind("Decode error: response not JSON: ", 0), 0u) << e.description();
    }
}

} // namespace
} // namespace norv
