#pragma once
// A model over the fakes with an in-memory keychain, plus a chat server on 127.0.0.1 that
// answers each request with the next scripted reply (server-sent events, as the hosted
// services stream them).
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "feature_fixture.h"
#include "keychain_fake.h"
#include "loopback_server.h"
#include "model/ai_coordinator.h"

namespace norv::test {

// One streamed reply's pieces.
namespace SSE {
inline std::string data(const nlohmann::json& chunk) { return "data: " + chunk.dump() + "\n\n"; }
inline std::string content(const std::string& text)
{
    return data({{"choices", {{{"delta", {{"content", text}}}}}}});
}
inline std::string toolCall(int index, const std::string& id, const std::string& name, const nlohmann::json& arguments)
{
    return data({{"choices",
                  {{{"delta",
                     {{"tool_calls",
                       {{{"index", index}, {"id", id}, {"type", "function"},
                         {"function", {{"name", name}, {"arguments", arguments.dump()}}}}}}}}}}}});
}
inline std::string usage(int prompt, int completion)
{
    return data({{"choices", nlohmann::json::array()}, {"usage", {{"prompt_tokens", prompt}, {"completion_tokens", completion}}}});
}
inline const std::string done = "data: [DONE]\n\n";
} // namespace SSE

// Answers the n-th request with the n-th reply; a request past the script gets a 500.
class ScriptedChatServer {
public:
    using Reply = std::function<void(Connection&)>;

    explicit ScriptedChatServer(std::vector<Reply> replies)
        : replies_(std::move(replies)), server_([this](const ReceivedRequest&, Connection& c) {
              const std::size_t index = next_++;
              if (index < replies_.size())
                  replies_[index](c);
              else
                  c.respond(500, "unexpected request");
          })
    {
    }

    // A whole streamed reply made of the given pieces.
    static Reply stream(std::vector<std::string> pieces)
    {
        return [pieces = std::move(pieces)](Connection& c) {
            c.startChunked(200);
            for (const std::string& piece : pieces)
                c.chunk(piece);
            c.endChunks();
        };
    }

    std::string baseURL() const { return server_.url("/v1"); }
    std::vector<ReceivedRequest> requests() const { return server_.requests(); }

private:
    std::vector<Reply> replies_;
    std::atomic<std::size_t> next_{0};
    LoopbackServer server_;
};

class AssistantFixture : public FeatureFixture {
protected:
    InMemoryKeychain keychain;

    ~AssistantFixture() override { model.reset(); }

    // largeTextChars: from which size a text is edited on the model's worker (the default's
    // when none is given).
    TestModel& makeAssistantModel(std::optional<qsizetype> largeTextChars = std::nullopt)
    {
        AppModelEnvironment environment = fakeEnvironment();
        if (largeTextChars)
            environment.largeTextChars = *largeTextChars;
        environment.makeThumbnailCanvas = [this](const QRect&) { return std::make_unique<FakeRasterCanvas>(thumbnails); };
        environment.keychain = &keychain;
        model = std::make_unique<TestModel>(std::move(environment));
        model->setPrompts(prompts);
        return *model;
    }

    TestModel& assistantModelWith(const QString& doc)
    {
        TestModel& m = makeAssistantModel();
        m.ingest(doc, QStringLiteral("doc.svg"));
        m.markCleanAndClearRecovery();
        settle();
        m.undoManager().clear();
        return m;
    }

    AICoordinator& ai() { return model->ai(); }

    // An OpenAI-compatible provider at `endpoint` with its key stored, made active.
    AIProvider addProvider(const std::string& endpoint, const QString& key = QStringLiteral("sk-test-123"))
    {
        AIProvider provider{AIProviderID::random(), "Local", AIProviderKind::openAICompat, endpoint, "test-model",
                            AIProvider::makeKeychainAccount()};
        ai().addProvider(provider, key);
        ai().setActiveProviderID(provider.id);
        return provider;
    }

    // Submits `prompt` and waits until the run has ended and the model has settled.
    bool submitAndWait(const QString& prompt)
    {
        ai().setPrompt(prompt);
        ai().submit();
        const bool ended = waitUntil([this] { return !ai().isRunning(); }, kLastResortMs);
        settle();
        return ended;
    }

    QStringList transcriptTexts()
    {
        QStringList texts;
        for (const AITranscriptEntry& entry : ai().transcript())
            texts << (entry.role == AITranscriptEntry::Role::user ? QStringLiteral("user: ") : QStringLiteral("ai: ")) +
                         entry.text;
        return texts;
    }
};

} // namespace norv::test
