/*
 * Pins the wording of client errors and the behaviour of two pull-style event streams. A stream is
 * read by calling next() until it returns an empty optional, which collect() does to get a list
 * that can be compared whole. The synthesized stream is fed by a lambda that returns a complete
 * reply, so the expected events follow from that reply. The asynchronous stream runs a producer
 * that has to end when its stream is destroyed.
 */
#include "assistant/engine/ai_client.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(AIClientErrorTest, Descriptions)
{
    struct Case {
        AIClientError error;
        std::string text;
    };
    const Case cases[] = {
        {AIClientError::unsupportedProviderKind("x"), "Provider kind `x` is not implemented yet."},
        {AIClientError::transport("boom"), "Network error: boom"},
        {AIClientError::httpStatus(404, ""), "HTTP 404: "},
        {AIClientError::httpStatus(500, "oops"), "HTTP 500: oops"},
        {AIClientError::decode("bad"), "Decode error: bad"},
        {AIClientError::missingKey(), "No API key configured for the active provider."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.text);
        EXPECT_STREQ(c.error.what(), c.text.c_str());
    }
}

TEST(AIClientErrorTest, HTTPBodyIsCutAt200Characters)
{
    // UTF-8 bytes of the one-character ellipsis U+2026, not three dots.
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string exact(200, 'a');
    EXPECT_EQ(AIClientError::httpStatus(500, exact).description(), "HTTP 500: " + exact);
    // With 201 characters the first 200 stay and the ellipsis stands for the rest; exactly 200, as
    // above, pass unchanged.
    EXPECT_EQ(AIClientError::httpStatus(500, exact + "b").description(), "HTTP 500: " + exact + ellipsis);
    // "e" with a combining acute accent is one character of three bytes.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "e\xCC\x81";
    EXPECT_EQ(AIClientError::httpStatus(400, accented).description(), "HTTP 400: " + accented);
    // The 200 accented letters take 600 bytes and 400 code points, so a cut counted in either unit
    // would already have shortened the text above. Only the added 201st character brings the
    // ellipsis.
    EXPECT_EQ(AIClientError::httpStatus(400, accented + "\xC3\xA9").description(), "HTTP 400: " + accented + ellipsis);
    EXPECT_EQ(characterCount(accented), 200u);
}

AIResponse twoCallReply()
{
    // Content stays unset, so the replay of this reply must hold no content event.
    AIMessage m{AIRole::assistant};
    m.toolCalls = std::vector<AIToolCall>{{"c1", AIToolName::removeNode, "{\"node_id\":\"n1\"}"},
                                          {"c2", AIToolName::respondText, ""}};
    return AIResponse{m, AIUsage{3, 4}};
}

std::vector<AIStreamEvent> collect(AIEventStream& s)
{
    std::vector<AIStreamEvent> out;
    while (auto e = s.next())
        out.push_back(*e);
    return out;
}

TEST(AISynthesizedStreamTest, ReplaysToolCallsInOrder)
{
    const AIResponse reply = twoCallReply();
    auto stream = AISynthesizedStream::make({}, {}, [&](auto&, auto&, std::stop_token) { return reply; });
    using namespace AIStreamEvents;
    // The number is the call's position in the reply. Empty arguments still give a delta, so each
    // start is followed by exactly one.
    const std::vector<AIStreamEvent> expected{
        ToolCallStart{0, "c1", AIToolName::removeNode}, ToolCallArgsDelta{0, "{\"node_id\":\"n1\"}"},
        ToolCallStart{1, "c2", AIToolName::respondText}, ToolCallArgsDelta{1, ""}, Finished{reply}};
    EXPECT_EQ(collect(stream), expected);
}

TEST(AISynthesizedStreamTest, ContentIsOneDeltaEvenWhenEmpty)
{
    // An empty text and an absent one differ: "" gives a delta and then Finished, nullopt gives
    // Finished alone.
    for (const std::optional<std::string>& content : {std::optional<std::string>("hello"), std::optional<std::string>(""),
                                                      std::optional<std::string>()}) {
        AIResponse reply{AIMessage{AIRole::assistant, content}};
        auto stream = AISynthesizedStream::make({}, {}, [&](auto&, auto&, std::stop_token) { return reply; });
        std::vector<AIStreamEvent> expected;
        if (content)
            expected.push_back(AIStreamEvents::ContentDelta{*content});
        expected.push_back(AIStreamEvents::Finished{reply});
        EXPECT_EQ(collect(stream), expected);
    }
}

TEST(AISynthesizedStreamTest, FailingSendYieldsNothingBeforeTheError)
{
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto stream = AISynthesizedStream::make({}, {}, [](auto&, auto&, std::stop_token) -> AIResponse {
        throw AIClientError::decode("nope");
    });
    try {
        stream.next();
        ADD_FAILURE() << "no error";
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.description(), "Decode error: nope");
    }
}

TEST(AIAsyncStreamTest, DroppingTheStreamStopsItsProducer)
{
    std::atomic<bool> stopped{false};
    {
        auto stream = AIAsyncStream<int>::start([&](AIAsyncStream<int>::Sink& sink) {
            // yield() turns false once the stream is gone, and the stop token cuts the sleep
            // short.
            for (int i = 0; sink.yield(i); ++i)
                if (!sleepUnlessStopped(std::chrono::milliseconds(5), sink.stopToken()))
                    break;
            stopped = true;
        });
        // Taking one value proves that the producer is running before the stream is dropped.
        EXPECT_EQ(stream.next(), 0);
    }
    // Nothing waits here, so this holds reliably only if destroying the stream waits for the
    // producer to return.
    EXPECT_TRUE(stopped);
}

} // namespace
} // namespace norv
