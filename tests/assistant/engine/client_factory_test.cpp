/*
 * Checks which client the factory builds for each provider kind and how that client reports that
 * it cannot work. Building succeeds even with an empty key or a kind that is not served; the error
 * comes from send() or from the first next() of a stream. In these cases the fake transport must
 * end up with no recorded request.
 */
#include "assistant/engine/chat_client.h"
#include "assistant/engine/client_factory.h"
#include "fake_transport.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

AIProvider provider(AIProviderKind kind)
{
    return AIProvider{AIProviderID{}, "P", kind, "https://api.example.test/v1", "m", "ai.a"};
}

TEST(AIClientFactoryTest, OpenAICompatWithEmptyKeyFailsOnFirstUse)
{
    auto transport = std::make_shared<test::FakeTransport>(true);
    auto client = AIClientFactory::make(provider(AIProviderKind::openAICompat), "", transport);
    // Asserted rather than expected, because the pointer is used right after.
    ASSERT_NE(dynamic_cast<OpenAICompatClient*>(client.get()), nullptr);
    try {
        client->send({}, {});
        ADD_FAILURE();
    } catch (const AIClientError& e) {
        EXPECT_EQ(e.kind(), AIClientError::Kind::missingKey);
    }
    // Getting the stream must not throw, so this call stands outside the check.
    auto stream = client->stream({}, {});
    EXPECT_THROW(stream.next(), AIClientError);
    EXPECT_TRUE(transport->requests().empty());
}

TEST(AIClientFactoryTest, StandByClientsFailWithFixedTexts)
{
    struct Case {
        AIProviderKind kind;
        std::string description;
    };
    // The text between the backticks is the whole reason handed to the error, which adds the words
    // around it. The escaped bytes are a dash in UTF-8.
    const Case cases[] = {
        {AIProviderKind::anthropicNative,
         "Provider kind `anthropicNative \xE2\x80\x94 use the Anthropic OpenAI-compat endpoint or OpenRouter for now` is not implemented yet."},
        {AIProviderKind::foundationModels,
         "Provider kind `foundationModels is dispatched outside the AIClient protocol; route via the matching session type.` is not implemented yet."},
    };
    for (const auto& c : cases) {
        auto transport = std::make_shared<test::FakeTransport>(true);
        std::shared_ptr<AIClient> client = AIClientFactory::make(provider(c.kind), "key", transport);
        try {
            client->send({}, {});
            ADD_FAILURE();
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.kind(), AIClientError::Kind::unsupportedProviderKind);
            EXPECT_EQ(e.description(), c.description);
        }
        auto stream = client->stream({AIMessage{AIRole::user, "x"}}, {});
        client.reset(); // the stream does not depend on the client
        try {
            stream.next();
            ADD_FAILURE() << "an event came before the error";
        } catch (const AIClientError& e) {
            EXPECT_EQ(e.description(), c.description);
        }
        EXPECT_TRUE(transport->requests().empty());
    }
    // Built directly, the class reports the kind it was given, even one for which the factory
    // makes another client.
    EXPECT_EQ(UnsupportedKindClient(AIProviderKind::openAICompat).kind(), AIProviderKind::openAICompat);
}

} // namespace
} // namespace norv
