#pragma once
// The model seam of the assistant engine (AIClient), the error type of every client and
// transport (AIClientError) and the replay of a whole reply as a stream (AISynthesizedStream).
//
// Every error that a client or transport raises derives from std::exception and its what()
// is the one-line description the user reads: AIClientError, AINetworkError, AIJSONError,
// AIStreamCancelled.
#include "assistant/engine/messages.h"
#include "assistant/engine/stream.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>
#include "base/error_text.h"

namespace norv {

class AIClientError : public std::exception, public DescribedError {
public:
    enum class Kind { unsupportedProviderKind, transport, httpStatus, decode, missingKey };

    static AIClientError unsupportedProviderKind(std::string text) { return {Kind::unsupportedProviderKind, std::move(text), 0}; }
    static AIClientError transport(std::string text) { return {Kind::transport, std::move(text), 0}; }
    static AIClientError httpStatus(long status, std::string body) { return {Kind::httpStatus, std::move(body), status}; }
    static AIClientError decode(std::string text) { return {Kind::decode, std::move(text), 0}; }
    static AIClientError missingKey() { return {Kind::missingKey, {}, 0}; }

    Kind kind() const { return kind_; }
    // The text payload (the body for httpStatus).
    const std::string& text() const { return text_; }
    long statusCode() const { return status_; }
    // The one-line text the user reads; an HTTP body is cut to 200 characters and "…".
    const std::string& description() const { return description_; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    AIClientError(Kind kind, std::string text, long status);
    Kind kind_;
    std::string text_;
    long status_;
    std::string description_;
};

// The first `count` user-perceived characters of UTF-8 text, or the whole text if shorter.
std::string firstCharacters(const std::string& utf8, std::size_t count, bool* wasCut = nullptr);
// Number of user-perceived characters (grapheme clusters) of UTF-8 text.
std::size_t characterCount(const std::string& utf8);

using AIEventStream = AIAsyncStream<AIStreamEvent>;

class AIClient {
public:
    virtual ~AIClient() = default;
    // One whole reply to the conversation; throws on failure.
    virtual AIResponse send(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools,
                            std::stop_token stop = {}) = 0;
    // Reply events, started at once; by default the replay of send(), which then calls this
    // client, so the client must outlive the stream (the clients of this engine override it
    // with streams that hold no reference to the client).
    virtual AIEventStream stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools);
};

namespace AISynthesizedStream {
using SendFunction = std::function<AIResponse(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token)>;
// Awaits `send` on the stream's own thread and replays its reply as content, tool-call start
// and argument events, then finished; a failing send fails the stream with nothing before.
AIEventStream make(std::vector<AIMessage> messages, std::vector<AITool> tools, SendFunction send);
} // namespace AISynthesizedStream

} // namespace norv
