/*
 * Holds the pieces shared by clients and transports: counting and cutting text by grapheme
 * cluster, the wording of errors, and the default streaming behaviour. An error builds its
 * description once, on construction, cutting a long HTTP body with the same cluster code. A client
 * that only implements send() still gets a stream, which runs send() to its end and replays the
 * reply as events.
 */
#include "assistant/engine/ai_client.h"
#include "assistant/engine/http_transport.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace norv {

namespace {

// Byte offset after the first `count` grapheme clusters, or npos when the text is shorter.
std::size_t clusterBoundary(const std::string& utf8, std::size_t count, std::size_t* total)
{
    UErrorCode status = U_ZERO_ERROR;
    // Iterating over UTF-8 directly makes the iterator's positions byte offsets into `utf8`, so
    // they can be passed to substr unchanged.
    UText* ut = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        utext_close(ut);
        // Without ICU data fall back to code points; still never cuts inside a character.
        std::size_t n = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            // Continuation bytes (10xxxxxx) are skipped, so the two bytes C3 A9 count as one.
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                if (n == count && !total)
                    return i;
                ++n;
            }
        }
        if (total)
            *total = n;
        return std::string::npos;
    }
    it->setText(ut, status);
    std::size_t n = 0;
    std::size_t result = std::string::npos;
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        ++n;
        if (n == count && result == std::string::npos) {
            result = static_cast<std::size_t>(pos);
            // Without `total` the scan can stop at the boundary; with it, the rest must still be
            // counted.
            if (!total)
                break;
        }
    }
    utext_close(ut);
    if (total)
        *total = n;
    return result;
}

std::string describe(AIClientError::Kind kind, const std::string& text, long status)
{
    using Kind = AIClientError::Kind;
    switch (kind) {
    case Kind::unsupportedProviderKind:
        return "Provider kind `" + text + "` is not implemented yet.";
    case Kind::transport:
        return "Network error: " + text;
    case Kind::httpStatus: {
        bool cut = false;
        std::string body = firstCharacters(text, 200, &cut);
        if (cut)
            body += "\xE2\x80\xA6";
        return "HTTP " + std::to_string(status) + ": " + body;
    }
    case Kind::decode:
        return "Decode error: " + text;
    case Kind::missingKey:
        return "No API key configured for the active provider.";
    }
    return {};
}

} // namespace

std::string firstCharacters(const std::string& utf8, std::size_t count, bool* wasCut)
{
    std::size_t total = 0;
    const std::size_t end = clusterBoundary(utf8, count, &total);
    const bool cut = total > count;
    if (wasCut)
        *wasCut = cut;
    return cut ? utf8.substr(0, end) : utf8;
}

std::size_t characterCount(const std::string& utf8)
{
    std::size_t total = 0;
    // A count of 0 matches no cluster, as n is at least 1 when compared; only the total is used.
    clusterBoundary(utf8, 0, &total);
    return total;
}

// `text` has been moved from by the time describe runs, so it reads text_. This relies on
// description_ being declared after the other members.
AIClientError::AIClientError(Kind kind, std::string text, long status)
    : kind_(kind), text_(std::move(text)), status_(status), description_(describe(kind_, text_, status_))
{
}

AIEventStream AIClient::stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools)
{
    // The vectors are copied into the stream, so only the client itself has to outlive it.
    return AISynthesizedStream::make(messages, tools,
                                     [this](const std::vector<AIMessage>& m, const std::vector<AITool>& t, std::stop_token s) {
                                         return send(m, t, s);
                                     });
}

AIEventStream AISynthesizedStream::make(std::vector<AIMessage> messages, std::vector<AITool> tools, SendFunction send)
{
    return AIEventStream::start([messages = std::move(messages), tools = std::move(tools),
                                 send = std::move(send)](AIEventStream::Sink& sink) {
        AIResponse reply = send(messages, tools, sink.stopToken());
        if (reply.message.content)
            sink.yield(AIStreamEvents::ContentDelta{*reply.message.content});
        if (reply.message.toolCalls) {
            // Each call's arguments arrive whole in one delta; two calls give start 0, args 0,
            // start 1, args 1.
            std::int64_t index = 0;
            for (const AIToolCall& call : *reply.message.toolCalls) {
                sink.yield(AIStreamEvents::ToolCallStart{index, call.id, call.name});
                sink.yield(AIStreamEvents::ToolCallArgsDelta{index, call.arguments});
                ++index;
            }
        }
        // Must stay last, since it moves `reply` away after the events above have copied from it.
        sink.yield(AIStreamEvents::Finished{std::move(reply)});
    });
}

// Fallback for transports without streaming: the request is ignored and the error travels in the
// returned stream instead of being thrown here.
AILineStream AIHTTPTransport::streamLines(const AIHTTPRequest&)
{
    return AILineStream::failed(std::make_exception_ptr(AIClientError::transport("transport does not support streaming")));
}

} // namespace norv
