#pragma once
// OpenAICompatClient: the Chat Completions client for every OpenAI-compatible provider, over
// any AIHTTPTransport. Whole replies through send(), server-sent-event streams with
// rate-limit retries through stream().
//
// The API key is sent only in the request headers, only to the provider's endpoint, and never
// over unencrypted HTTP to a host other than this machine.
#include "assistant/engine/ai_client.h"
#include "assistant/engine/http_transport.h"
#include "assistant/engine/providers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace norv {

class OpenAICompatClient : public AIClient {
public:
    // Waits `duration` unless stopped first; false when stopped. Tests pass their own clock.
    using Sleeper = std::function<bool(std::chrono::nanoseconds, std::stop_token)>;

    // The request time-out of both paths.
    static constexpr std::chrono::seconds kRequestTimeout{60};

    OpenAICompatClient(AIProvider provider, std::string apiKey, std::shared_ptr<AIHTTPTransport> transport,
                       Sleeper sleeper = {});

    // One whole reply; no retries. Throws AIClientError, AINetworkError or AIJSONError.
    AIResponse send(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools,
                    std::stop_token stop = {}) override;
    // A streamed reply (or the replay of send() when the transport cannot stream).
    AIEventStream stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools) override;

    const AIProvider& provider() const { return config_->provider; }

    // The endpoint with one trailing "/" removed and "/chat/completions" appended; a
    // never-resolving placeholder when that is no URL.
    std::string endpointURL() const;
    // The compact JSON body with sorted keys; throws AIJSONError when it cannot be written.
    std::string buildBody(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools, bool stream) const;
    // One message as the wire object.
    static AIJSON encodeMessage(const AIMessage& message);
    // A whole reply body; throws AIClientError decode.
    static AIResponse decodeResponse(std::string_view body);

    // The placeholder URL used for an endpoint that does not parse.
    static constexpr const char* kPlaceholderURL = "https://endpoint.invalid/chat/completions";

private:
    struct Config {
        AIProvider provider;
        std::string apiKey;
        std::shared_ptr<AIHTTPTransport> transport;
        Sleeper sleeper;
    };
    static AIResponse sendWith(const Config& config, const std::vector<AIMessage>& messages,
                               const std::vector<AITool>& tools, std::stop_token stop);
    static std::string endpointFor(const AIProvider& provider);
    static std::string bodyFor(const AIProvider& provider, const std::vector<AIMessage>& messages,
                               const std::vector<AITool>& tools, bool stream);
    static AIHTTPRequest makeRequest(const Config& config, std::string body, bool stream);
    std::shared_ptr<const Config> config_;
};

// True for hosts of this machine: "localhost" (and names under it), 127.0.0.0/8 and ::1.
bool isLoopbackURL(std::string_view url);

} // namespace norv
