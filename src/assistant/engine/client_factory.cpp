/*
 * Chooses the chat client for a provider's kind and implements the two clients that can only
 * answer with an error. Each of them builds its error in one helper, so send() and stream() report
 * the same failure: the first throws it, the second wraps it in a replay.
 */
#include "assistant/engine/client_factory.h"
#include "assistant/engine/chat_client.h"

namespace norv {

namespace {

// The replay of a send that always fails, holding only the error (never the client).
AIEventStream failingReplay(const AIClientError& error, std::vector<AIMessage> messages, std::vector<AITool> tools)
{
    return AISynthesizedStream::make(std::move(messages), std::move(tools),
                                     [error](const auto&, const auto&, std::stop_token) -> AIResponse { throw error; });
}

AIClientError anthropicNativeError()
{
    return AIClientError::unsupportedProviderKind(
        "anthropicNative \xE2\x80\x94 use the Anthropic OpenAI-compat endpoint or OpenRouter for now");
}

AIClientError unsupportedKindError(AIProviderKind kind)
{
    // The text starts with the kind's raw value, so the message shows which setting led here.
    return AIClientError::unsupportedProviderKind(
        std::string(providerKindRawValue(kind)) +
        " is dispatched outside the AIClient protocol; route via the matching session type.");
}

} // namespace

AIResponse AnthropicNativeClient::send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token)
{
    throw anthropicNativeError();
}

AIEventStream AnthropicNativeClient::stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools)
{
    return failingReplay(anthropicNativeError(), messages, tools);
}

AIResponse UnsupportedKindClient::send(const std::vector<AIMessage>&, const std::vector<AITool>&, std::stop_token)
{
    throw unsupportedKindError(kind_);
}

AIEventStream UnsupportedKindClient::stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools)
{
    return failingReplay(unsupportedKindError(kind_), messages, tools);
}

std::shared_ptr<AIClient> AIClientFactory::make(const AIProvider& provider, const std::string& apiKey,
                                                std::shared_ptr<AIHTTPTransport> transport)
{
    switch (provider.kind) {
    case AIProviderKind::openAICompat:
        // The client takes provider and key by value, so it does not depend on the caller's
        // objects afterwards.
        return std::make_shared<OpenAICompatClient>(provider, apiKey, std::move(transport));
    case AIProviderKind::anthropicNative:
        // Key and transport go unused for this kind, since no request is ever made.
        return std::make_shared<AnthropicNativeClient>();
    case AIProviderKind::foundationModels:
        break;
    }
    // Reached by foundationModels and by any value without a case above, so the factory never
    // returns null.
    return std::make_shared<UnsupportedKindClient>(provider.kind);
}

} // namespace norv
