#pragma once
// Where a configured provider becomes a chat client, and the stand-by clients of the provider
// kinds that this seam does not serve.
#include "assistant/engine/ai_client.h"
#include "assistant/engine/http_transport.h"
#include "assistant/engine/providers.h"

#include <memory>

namespace norv {

// Answers every call with unsupportedProviderKind: the native Anthropic protocol is not built.
class AnthropicNativeClient : public AIClient {
public:
    AIResponse send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token = {}) override;
    AIEventStream stream(const std::vector<AIMessage>&, const std::vector<AITool>&) override;
};

// Answers every call with unsupportedProviderKind naming the kind it was made for.
class UnsupportedKindClient : public AIClient {
public:
    explicit UnsupportedKindClient(AIProviderKind kind) : kind_(kind) {}
    AIProviderKind kind() const { return kind_; }
    AIResponse send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token = {}) override;
    AIEventStream stream(const std::vector<AIMessage>&, const std::vector<AITool>&) override;

private:
    AIProviderKind kind_;
};

namespace AIClientFactory {
// A new client for the provider's kind; never fails (an empty key is reported by the client).
std::shared_ptr<AIClient> make(const AIProvider& provider, const std::string& apiKey,
                               std::shared_ptr<AIHTTPTransport> transport);
} // namespace AIClientFactory

} // namespace norv
