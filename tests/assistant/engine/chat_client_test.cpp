/*
 * Drives the OpenAI-compatible client against a fake transport that hands out queued replies and
 * records requests, so no network is needed. A test queues its replies, calls send() or reads
 * stream(), and then checks the decoded result, the error or the recorded request. Encoding and
 * decoding are also tested directly through static functions, without a transport. Request bodies
 * are compared as exact strings, so a change in key order or in a default value shows up here.
 */
#include "assistant/engine/chat_client.h"
#include "fake_transport.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using test::collectEvents;
using test::FakeTransport;

AIProvider provider(std::string endpoint)
{
    return AIProvider{AIProviderID{}, "P", AIProviderKind::openAICompat, std::move(endpoint), "model-x", "ai.acct"};
}

// The flag says whether the transport can stream. Without it the client's stream() sends an
// ordinary request and replays the whole reply as events.
std::shared_ptr<FakeTransport> fake(bool streaming = false) { return std::make_shared<FakeTransport>(streaming); }

AITool tool()
{
    // "type" is given before "required" here, while the expected request body has them the other
    // way round, which shows that nested schema keys are sorted too.
    return AITool{AIToolName::respondText, "Reply.",
                  AIJSON::object({{"type", AIJSON::string("object")}, {"required", AIJSON::array({AIJSON::string("text")})}})};
}

TEST(OpenAICompatClientTest, EndpointURL)
{
    struct Case {
        std::string endpoint;
        std::string url;
    };
    // One trailing slash is dropped before "/chat/completions" is added, so of two slashes one
    // remains. An endpoint that is empty, not a URL or led by a space gives the placeholder
    // instead of an error.
    const Case cases[] = {
        {"https://api.example.test/v1", "https://api.example.test/v1/chat/completions"},
        {"https://api.example.test/v1/", "https://api.example.test/v1/chat/completions"},
        {"https://api.example.test/v1//", "https://api.example.test/v1//chat/completions"},
        {"", OpenAICompatClient::kPlaceholderURL},
        {"not a url", OpenAICompatClient::kPlaceholderURL},
        {" https://api.example.test", OpenAICompatClient::kPlaceholderURL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenAICompatClient(provider(c.endpoint), "k", fake()).endpointURL(), c.url) << c.endpoint;
}

TEST(OpenAICompatClientTest, RequestHeadersAndSortedBody)
{
    auto transport = fake();
    transport->queueResponse({200, R"({"choices":[{"message":{"role":"assistant","content":"hi"}}]})"});
    OpenAICompatClient client(provider("https://api.example.test/v1"), "sk-1", transport);
    const AIResponse r = client.send({AIMessage{AIRole::system, "rules"}, AIMessage{AIRole::user, "go"}}, {tool()});
    EXPECT_EQ(r.message.content, "hi");
    // The reply has no "usage" member, which must read as absent and not as zero tokens.
    EXPECT_FALSE(r.usage);
    const auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 1u);
    const AIHTTPRequest& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.url, "https://api.example.test/v1/chat/completions");
    EXPECT_EQ(q.timeout, std::chrono::seconds(60));
    using H = std::vector<std::pair<std::string, std::string>>;
    // Headers are compared as an ordered list, so their order counts as well as their values.
    EXPECT_EQ(q.headers, (H{{"Content-Type", "application/json"}, {"Authorization", "Bearer sk-1"}}));
    // Keys are in alphabetical order at every level, whereas messages keep the order they were
    // passed in. There is no "stream" member, since this is a plain request.
    EXPECT_EQ(q.body,
              R"({"messages":[{"content":"rules","role":"system"},{"content":"go","role":"user"}],"model":"model-x",)"
              R"("temperature":0.2,"tool_choice":"auto","tools":[{"function":{"description":"Reply.","name":"respond_text",)"
              R"("parameters":{"required":["text"],"type":"object"}},"type":"function"}]})");
    EXPECT_EQ(q.url.find("sk-1"), std::string::npos);
}

TEST(OpenAICompatClientTest, StreamingBodyAndAnthropicHeaders)
{
    auto transport = fake(true);
    // The end marker alone is enough, because this test looks at the request and not at the
    // events.
    transport->queueStream({{"data: [DONE]"}, nullptr});
    OpenAICompatClient client(provider("https://api.anthropic.com/v1"), "sk-2", transport);
    auto s = client.stream({}, {});
    // The stream is drained first, so the request has certainly been made when it is read below.
    collectEvents(s);
    const AIHTTPRequest q = transport->requests().at(0);
    using H = std::vector<std::pair<std::string, std::string>>;
    // The first two headers match the plain request above. Accept asks for server-sent events, and
    // the last two are Anthropic's own, so the key travels in two headers here.
    EXPECT_EQ(q.headers, (H{{"Content-Type", "application/json"}, {"Authorization", "Bearer sk-2"},
                            {"Accept", "text/event-stream"}, {"x-api-key", "sk-2"}, {"anthropic-version", "2023-06-01"}}));
    // An empty tool list is still written as [] together with "tool_choice". The usage option asks
    // the server to report token counts within the stream.
    EXPECT_EQ(q.body, R"({"messages":[],"model":"model-x","stream":true,"stream_options":{"include_usage":true},)"
                      R"("temperature":0.2,"tool_choice":"auto","tools":[]})");
}

TEST(OpenAICompatClientTest, MessageEncoding)
{
    AIMessage assistant{AIRole::assistant};
    assistant.toolCalls = std::vector<AIToolCall>{{"c1", AIToolName::addNode, "{\"kind\":\"rect\"}"}};
    // Arguments travel as a string that itself holds JSON, hence the escaped quotes. Absent
    // content is left out for an assistant message with tool calls, but the user message below
    // gets "" instead.
    EXPECT_EQ(OpenAICompatClient::encodeMessage(assistant).jsonString(),
              R"({"role":"assistant","tool_calls":[{"function":{"arguments":"{\"kind\":\"rect\"}","name":"add_node"},"id":"c1","type":"function"}]})");
    EXPECT_EQ(OpenAICompatClient::encodeMessage(AIMessage{AIRole::user}).jsonString(), R"({"content":"","role":"user"})");
    EXPECT_EQ(OpenAICompatClient::encodeMessage(AIMessage{AIRole::tool, "ok", std::nullopt, "c1"}).jsonString(),
              R"({"content":"ok","role":"tool","tool_call_id":"c1"})");
    AIMessage empty{AIRole::assistant, "x"};
    // An empty list of calls must encode like no list at all, without a "tool_calls" member.
    empty.toolCalls = std::vector<AIToolCall>{};
    EXPECT_EQ(OpenAICompatClient::encodeMessage(empty).jsonString(), R"({"content":"x","role":"assistant"})");
}

TEST(OpenAICompatClientTest, DecodesWholeReplies)
{
    // One reply covers several lenient cases. An unknown role becomes assistant, and null content
    // is absent. Call b lacks arguments and gets "{}", while c, with an unknown tool, and d, whose
    // function is not an object, are dropped without an error. The count 12.9 is cut to 12, and
    // the string "3" counts as 0.
    const AIResponse r = OpenAICompatClient::decodeResponse(
        R"({"choices":[{"message":{"role":"weird","content":null,"tool_calls":[)"
        R"({"id":"a","type":"function","function":{"name":"remove_node","arguments":"{\"node_id\":\"n2\"}"}},)"
        R"({"id":"b","function":{"name":"respond_text"}},)"
        R"({"id":"c","function":{"name":"unknown_tool","arguments":"{}"}},)"
        R"({"id":"d","function":"nope"}]}}],"usage":{"prompt_tokens":12.9,"completion_tokens":"3"}})");
    EXPECT_EQ(r.message.role, AIRole::assistant);
    EXPECT_FALSE(r.message.content);
    ASSERT_TRUE(r.message.toolCalls);
    EXPECT_EQ(*r.message.toolCalls, (std::vector<AIToolCall>{{"a", AIToolName::removeNode, "{\"node_id\":\"n2\"}"},
                                                             {"b", AIToolName::respondText, "{}"}}));
    EXPECT_EQ(r.usage, (AIUsage{12, 0}));

    // When every call is dropped the list is absent, not empty. Here the role is a known one and
    // is kept, and a null "usage" reads as absent.
    const AIResponse onlyUnknown = OpenAICompatClient::decodeResponse(
        R"({"choices":[{"message":{"role":"tool","tool_calls":[{"id":"c","function":{"name":"x"}}]}}],"usage":null})");
    EXPECT_FALSE(onlyUnknown.message.toolCalls);
    EXPECT_EQ(onlyUnknown.message.role, AIRole::tool);
    EXPECT_FALSE(onlyUnknown.usage);
}

TEST(OpenAICompatClientTest, DecodeErrors)
{
    struct Case {
        std::string body;
        std::string prefix;
    };
    // A missing id fails the whole reply, unlike an unknown tool name, which only drops its call.
    // An empty id counts as missing, and so does an entry that is not an object, such as 7.
    const Case cases[] = {
        {"<html>", "Decode error: response not JSON: "},
        {"{}", "Decode error: response missing `choices[0]`"},
        {R"({"choices":[]})", "Decode error: response missing `choices[0]`"},
        {R"({"choices":[{"message":"hi"}]})", "Decode error: response missing `choices[0].message`"},
        {R"({"choices":[{"message":{"tool_calls":[{"id":"","function":{"name":"respond_text"}}]}}]})",
         "Decode error: tool_call missing required `id`"},
        {R"({"choices":[{"message":{"tool_calls":[{}]}}]})", "Decode error: tool_call missing required `id`"},
        {R"({"choices":[{"message":{"tool_calls":[7]}}]})", "Decode error: tool_call missing required `id`"},
    };
    for (const auto& c : cases) {
        try {
            OpenAICompatClient::decodeResponse(c.body);
            ADD_FAILURE() << c.body;
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.kind(), AIClientError::Kind::decode);
            // Tests that the text starts with the prefix, which leaves room for further detail
            // after it, as in the "not JSON" case.
            EXPECT_EQ(e.description().rfind(c.prefix, 0), 0u) << e.description();
        }
    }
}

TEST(OpenAICompatClientTest, SendFailures)
{
    auto transport = fake();
    transport->queueResponse({429, "slow down"});
    // These two bytes are not valid UTF-8, so the error carries "<binary>" in place of the body.
    transport->queueResponse({500, std::string("\xFF\xFE", 2)});
    OpenAICompatClient client(provider("https://api.example.test/v1"), "k", transport);
    const std::pair<long, std::string> expected[] = {{429, "slow down"}, {500, "<binary>"}};
    for (const auto& [status, body] : expected) {
        try {
            client.send({}, {});
            ADD_FAILURE() << status;
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.statusCode(), status);
            EXPECT_EQ(e.text(), body);
        }
    }
    EXPECT_EQ(transport->requests().size(), 2u); // 429 is not retried on this path
    // Sharing the transport lets the final count show that a client without a key sends nothing:
    // it must still be 2. send() throws at once, while stream() returns normally and the error
    // waits for the first next().
    OpenAICompatClient keyless(provider("https://api.example.test/v1"), "", transport);
    EXPECT_THROW(keyless.send({}, {}), AIClientError);
    auto s = keyless.stream({}, {});
    try {
        s.next();
        ADD_FAILURE();
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.kind(), AIClientError::Kind::missingKey);
    }
    EXPECT_EQ(transport->requests().size(), 2u);
}

TEST(OpenAICompatClientTest, KeyNeverTravelsInClearToAnotherHost)
{
    for (const char* endpoint : {"http://api.example.test/v1", "HTTP://10.0.0.5:8080/v1", "http://127.0.0.1.evil.test/v1",
                                 "http://user@localhost.evil.test/v1"}) {
        auto transport = fake();
        OpenAICompatClient client(provider(endpoint), "secret", transport);
        try {
            client.send({}, {});
            ADD_FAILURE() << endpoint;
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.kind(), AIClientError::Kind::transport);
            EXPECT_EQ(e.description().find("secret"), std::string::npos);
        }
        // The refusal has to come before the transport is used, since a recorded request would
        // already hold the key.
        EXPECT_TRUE(transport->requests().empty()) << endpoint;
    }
    // Loopback is accepted over http as an IPv4 address, a name or a bracketed IPv6 address, with
    // a port; https is accepted for a remote host.
    for (const char* endpoint : {"http://127.0.0.1:11434/v1", "http://localhost:8080/v1", "http://[::1]:9/v1",
                                 "https://api.example.test/v1"}) {
        auto transport = fake();
        // An empty message object is still a valid reply, so a throw here would point at the
        // endpoint check.
        transport->queueResponse({200, R"({"choices":[{"message":{}}]})"});
        OpenAICompatClient client(provider(endpoint), "secret", transport);
        EXPECT_NO_THROW(client.send({}, {})) << endpoint;
    }
}

TEST(OpenAICompatClientTest, NonStreamingTransportReplaysWholeReply)
{
    auto transport = fake(false);
    transport->queueResponse({200, R"({"choices":[{"message":{"content":"whole"}}],"usage":{"prompt_tokens":1,"completion_tokens":2}})"});
    OpenAICompatClient client(provider("https://api.example.test/v1"), "k", transport);
    auto s = client.stream({}, {});
    const auto events = collectEvents(s);
    // The whole text arrives as one delta, followed by Finished, which carries the usage.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<AIStreamEvents::ContentDelta>(events[0]).text, "whole");
    EXPECT_EQ(std::get<AIStreamEvents::Finished>(events[1]).response.usage, (AIUsage{1, 2}));
    // Not a streaming request.
    EXPECT_EQ(transport->requests().at(0).body.find("\"stream\""), std::string::npos);
}

} // namespace
} // namespace norv
