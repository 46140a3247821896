#pragma once
// The HTTP seam of the assistant's clients, and its production form over libcurl.
#include "assistant/engine/stream.h"

#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>
#include "base/error_text.h"

namespace norv {

struct AIHTTPRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers; // sent in this order
    std::string body;
    // Longest wait for the connection or for the next bytes of the response.
    std::chrono::milliseconds timeout{60000};
};

struct AIHTTPResponse {
    long statusCode = 0;
    std::string body;
};

// A failure of the network layer itself (not an HTTP status): connection, time-out,
// cancellation. Its description reaches the user unchanged.
class AINetworkError : public std::runtime_error, public DescribedError {
public:
    enum class Code { cancelled, timedOut, cannotFindHost, cannotConnect, connectionLost, secureConnectionFailed, tooLarge, other };
    AINetworkError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}
    Code code() const { return code_; }
    // One line, e.g. "The request timed out.".
    std::string description() const { return what(); }
    std::string userText() const override { return description(); }

private:
    Code code_;
};

using AILineStream = AIAsyncStream<std::string>;

class AIHTTPTransport {
public:
    virtual ~AIHTTPTransport() = default;
    // One whole exchange: the body and status, whatever the status; throws AINetworkError
    // (or AIClientError) for failures below HTTP.
    virtual AIHTTPResponse send(const AIHTTPRequest& request, std::stop_token stop = {}) = 0;
    // The body's lines as they arrive (2xx only); a non-2xx status ends the stream with
    // AIClientError httpStatus carrying the first lines of the body. Default: no streaming.
    virtual AILineStream streamLines(const AIHTTPRequest& request);
    // True when streamLines really streams.
    virtual bool supportsStreaming() const { return false; }
};

// Production transport over libcurl: HTTP and HTTPS only, TLS peers always verified, no
// redirects followed (the request goes only where it was addressed), idle time-out as given.
class CurlHTTPTransport : public AIHTTPTransport {
public:
    // Largest response body, whole or streamed; a larger one fails with tooLarge.
    static constexpr std::size_t kMaxBodyBytes = 32 * 1024 * 1024;
    // Longest line of a streamed body; a longer one fails with tooLarge.
    static constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

    AIHTTPResponse send(const AIHTTPRequest& request, std::stop_token stop = {}) override;
    AILineStream streamLines(const AIHTTPRequest& request) override;
    bool supportsStreaming() const override { return true; }
};

// Splits bytes into lines at "\n", "\r\n" or "\r", keeping a partial line across chunks.
class AILineSplitter {
public:
    // Feeds bytes; `emit` is called for each completed line (without its terminator).
    template <class Emit>
    void feed(std::string_view bytes, Emit&& emit)
    {
        for (char c : bytes) {
            if (afterCR_) {
                afterCR_ = false;
                if (c == '\n')
                    continue;
            }
            if (c == '\n' || c == '\r') {
                afterCR_ = c == '\r';
                emit(std::exchange(pending_, std::string()));
            } else {
                pending_.push_back(c);
            }
        }
    }
    // The unterminated last line, if any.
    template <class Emit>
    void finish(Emit&& emit)
    {
        if (!pending_.empty())
            emit(std::exchange(pending_, std::string()));
    }
    std::size_t pendingSize() const { return pending_.size(); }

private:
    std::string pending_;
    bool afterCR_ = false;
};

} // namespace norv
