/*
 * Runs CurlHTTPTransport against an in-process loopback server whose handler scripts the reply,
 * down to chunk boundaries, pauses and dropped connections. The tests cover both paths: send,
 * which returns a whole reply or throws, and streamLines, whose errors surface when next() is
 * called. The last tests need no server: they check the defaults of the AIHTTPTransport base class
 * and feed AILineSplitter directly. Several tests depend on timing, with the server's pause set
 * well above the client's timeout or cancel delay.
 */
#include "assistant/engine/ai_client.h"
#include "assistant/engine/http_transport.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using test::Connection;
using test::LoopbackServer;
using test::ReceivedRequest;

// Collects lines up to the normal end of the stream; an error from next() goes on to the caller
// and the lines are dropped.
std::vector<std::string> drain(AILineStream& stream)
{
    std::vector<std::string> lines;
    while (auto line = stream.next())
        lines.push_back(*line);
    return lines;
}

// The fixed headers and body are what the first test expects the server to receive, so change them
// together.
AIHTTPRequest post(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    AIHTTPRequest r;
    r.url = url;
    r.method = "POST";
    r.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer k"}};
    r.body = "{\"x\":1}";
    r.timeout = timeout;
    return r;
}

TEST(CurlHTTPTransportTest, SendReturnsAnyStatusWithItsBody)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) { c.respond(404, "not here"); });
    CurlHTTPTransport transport;
    const AIHTTPResponse r = transport.send(post(server.url("/v1/chat/completions")));
    // An error status is an ordinary return value for send, whereas streamLines turns it into an
    // exception.
    EXPECT_EQ(r.statusCode, 404);
    EXPECT_EQ(r.body, "not here");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer k");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, "{\"x\":1}");
}

TEST(CurlHTTPTransportTest, RedirectsAreNotFollowed)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        // Points at another port, so following it would produce something other than the 307
        // expected below.
        c.respond(307, "", "Location: http://127.0.0.1:1/elsewhere\r\n");
    });
    CurlHTTPTransport transport;
    EXPECT_EQ(transport.send(post(server.url("/a"))).statusCode, 307);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CurlHTTPTransportTest, StreamsLinesAcrossChunksAndTerminators)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        c.startChunked(200);
        // The line "data: two" is cut in the middle here, so its start must be held back until the
        // next chunk arrives.
        c.chunk("data: one\r\n\r\nda");
        Connection::pause(30);
        c.chunk("ta: two\n");
        // A lone CR ends a line too. The CR after y is the first half of a CRLF whose LF comes in
        // the next chunk, and the pair must not yield an extra empty line.
        c.chunk("x\ry\r");
        Connection::pause(30);
        // "last" has no terminator and is handed out when the body ends.
        c.chunk("\nlast");
        c.endChunks();
    });
    CurlHTTPTransport transport;
    auto stream = transport.streamLines(post(server.url()));
    EXPECT_EQ(drain(stream), (std::vector<std::string>{"data: one", "", "data: two", "x", "y", "last"}));
}

TEST(CurlHTTPTransportTest, EmptySuccessBodyEndsWithoutLines)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) { c.respond(200, ""); });
    CurlHTTPTransport transport;
    auto stream = transport.streamLines(post(server.url()));
    EXPECT_TRUE(drain(stream).empty());
}

struct ErrorBodyCase {
    int status;
    std::string body;
    std::string expectedBody;
};

// An error body is gathered line by line, each line ending in a plain LF whatever ended it before,
// and gathering stops once the text exceeds 2000 bytes. Since whole lines are kept, the 5000-byte
// line survives uncut.
TEST(CurlHTTPTransportTest, ErrorStatusEndsWithFirstLinesOfBody)
{
    const std::string longLine(5000, 'e');
    std::string manyLines;
    for (int i = 0; i < 400; ++i)
        manyLines += "line " + std::to_string(i) + "\n";
    std::string capped;
    for (int i = 0; capped.size() <= 2000; ++i)
        capped += "line " + std::to_string(i) + "\n";
    const ErrorBodyCase cases[] = {
        {503, "a\nb\r\nc", "a\nb\nc\n"},
        {500, longLine, longLine + "\n"},
        {429, manyLines, capped},
        {404, "", ""},
    };
    for (const auto& tc : cases) {
        LoopbackServer server([&](const ReceivedRequest&, Connection& c) { c.respond(tc.status, tc.body); });
        CurlHTTPTransport transport;
        auto stream = transport.streamLines(post(server.url()));
        try {
            // The error must come out of drain itself, as the body lines of a failed reply are
            // carried by the exception.
            drain(stream);
            ADD_FAILURE() << "no error for " << tc.status;
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.kind(), AIClientError::Kind::httpStatus);
            EXPECT_EQ(e.statusCode(), tc.status);
            EXPECT_EQ(e.text(), tc.expectedBody) << tc.status;
        }
    }
}

TEST(CurlHTTPTransportTest, DroppedConnectionIsANetworkError)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        // Promises 100 bytes but delivers 14, so the end of the connection cannot be taken for the
        // end of the body.
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ndata: partial\n");
    });
    CurlHTTPTransport transport;
    try {
        transport.send(post(server.url()));
        ADD_FAILURE() << "no error";
    } catch (const AINetworkError& e) {
        EXPECT_EQ(e.code(), AINetworkError::Code::connectionLost);
    }
    auto stream = transport.streamLines(post(server.url()));
    // The complete line that arrived before the loss is still delivered; the error follows on the
    // next read.
    EXPECT_EQ(stream.next(), "data: partial");
    EXPECT_THROW(stream.next(), AINetworkError);
}

TEST(CurlHTTPTransportTest, SilentServerTimesOut)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        c.startChunked(200);
        c.chunk("data: first\n");
        Connection::pause(1500);
    });
    CurlHTTPTransport transport;
    // The 300 ms limit runs out inside the server's 1500 ms pause, after the first line has been
    // delivered.
    auto stream = transport.streamLines(post(server.url(), std::chrono::milliseconds(300)));
    EXPECT_EQ(stream.next(), "data: first");
    try {
        stream.next();
        ADD_FAILURE() << "no error";
    } catch (const AINetworkError& e) {
        EXPECT_EQ(e.code(), AINetworkError::Code::timedOut);
        EXPECT_EQ(e.description(), "The request timed out.");
    }
}

// A stream of short lines that never ends is capped like a whole reply: past the cap the
// stream fails, after handing out only what arrived below it.
TEST(CurlHTTPTransportTest, AStreamLargerThanTheReplyCapFails)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        c.startChunked(200);
        const std::string line = "data: " + std::string(1018, 'x') + "\n"; // 1 KiB a line
        std::string piece;
        for (int i = 0; i < 1024; ++i)
            piece += line; // 1 MiB a chunk
        // Continues until more than one piece beyond the cap has been sent, so the client is
        // certain to cross it.
        for (std::size_t sent = 0; sent <= CurlHTTPTransport::kMaxBodyBytes + piece.size(); sent += piece.size())
            c.chunk(piece);
        c.endChunks();
    });
    CurlHTTPTransport transport;
    // The longer timeout leaves room for a transfer of this size, so that the cap ends the stream
    // and not the clock.
    auto stream = transport.streamLines(post(server.url(), std::chrono::seconds(30)));
    std::size_t bytes = 0;
    try {
        while (auto line = stream.next())
            bytes += line->size() + 1;
        FAIL() << "the stream ended normally after " << bytes << " bytes";
    } catch (const AINetworkError& e) {
        EXPECT_EQ(e.code(), AINetworkError::Code::tooLarge);
        EXPECT_EQ(e.description(), "The server sent a response that is too large.");
    }
    EXPECT_LE(bytes, CurlHTTPTransport::kMaxBodyBytes);
}

TEST(CurlHTTPTransportTest, ConsumerCancelsAStalledStream)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) {
        c.startChunked(200);
        c.chunk("data: first\n");
        Connection::pause(1500);
    });
    CurlHTTPTransport transport;
    auto stream = transport.streamLines(post(server.url()));
    EXPECT_EQ(stream.next(), "data: first");
    std::stop_source stop;
    // The delay lets the main thread reach the blocking next() first. The thread is declared after
    // stop, so it is joined before stop is destroyed.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    EXPECT_THROW(stream.next(stop.get_token()), AIStreamCancelled);
    // Cancelling finishes the stream for good: a later read without a token reports the end and
    // does not wait for more data.
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(CurlHTTPTransportTest, SendHonoursItsStopToken)
{
    LoopbackServer server([](const ReceivedRequest&, Connection&) { Connection::pause(1500); });
    CurlHTTPTransport transport;
    std::stop_source stop;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    try {
        transport.send(post(server.url()), stop.get_token());
        ADD_FAILURE() << "no error";
    } catch (const AINetworkError& e) {
        // Cancelling send gives a network error with its own code, not the AIStreamCancelled that
        // a stream throws.
        EXPECT_EQ(e.code(), AINetworkError::Code::cancelled);
    }
}

TEST(CurlHTTPTransportTest, OnlyHTTPAndHTTPSAreSpoken)
{
    CurlHTTPTransport transport;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
        try {
            transport.send(post(url));
            ADD_FAILURE() << url;
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.description(), "Network error: response was not HTTP") << url;
        }
        // Creating the stream does not throw even for a refused URL; the error waits for the first
        // next().
        auto stream = transport.streamLines(post(url));
        EXPECT_THROW(stream.next(), AIClientError) << url;
    }
}

TEST(CurlHTTPTransportTest, AReplyThatIsNotHTTP)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& c) { c.write("hello there\n"); });
    CurlHTTPTransport transport;
    try {
        transport.send(post(server.url()));
        ADD_FAILURE() << "no error";
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.description(), "Network error: response was not HTTP");
    } catch (const AINetworkError& e) {
        ADD_FAILURE() << e.description();
    }
}

TEST(CurlHTTPTransportTest, RefusedConnection)
{
    int port;
    {
        LoopbackServer server([](const ReceivedRequest&, Connection&) {});
        port = server.port();
    }
    CurlHTTPTransport transport;
    try {
        transport.send(post("http://127.0.0.1:" + std::to_string(port) + "/"));
        ADD_FAILURE() << "no error";
    } catch (const AINetworkError& e) {
        EXPECT_EQ(e.code(), AINetworkError::Code::cannotConnect);
    }
}

// Overrides send alone, so that streamLines and supportsStreaming run as the base class defines
// them.
class SendOnlyTransport : public AIHTTPTransport {
public:
    AIHTTPResponse send(const AIHTTPRequest&, std::stop_token) override { return {200, "{}"}; }
};

TEST(AIHTTPTransportTest, DefaultStreamingRefuses)
{
    SendOnlyTransport t;
    EXPECT_FALSE(t.supportsStreaming());
    auto stream = t.streamLines(AIHTTPRequest{});
    try {
        stream.next();
        ADD_FAILURE() << "no error";
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.description(), "Network error: transport does not support streaming");
    }
}

TEST(AILineSplitterTest, TerminatorsSplitAcrossFeeds)
{
    AILineSplitter s;
    std::vector<std::string> out;
    auto emit = [&](std::string l) { out.push_back(std::move(l)); };
    s.feed("a\r", emit);
    // The leading LF completes the CRLF begun in the previous feed and adds no empty line. The CR
    // after b is followed by c, so there it ends the line by itself.
    s.feed("\nb\r", emit);
    s.feed("c\n\n", emit);
    s.feed("tail", emit);
    // Without finish the unterminated "tail" would never be emitted.
    s.finish(emit);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c", "", "tail"}));
}

} // namespace
} // namespace norv
