// The assistant run end to end at the coordinator: submit checks, a real HTTP exchange with a
// chat server on 127.0.0.1, the transcript, statistics, the conversation file and cancellation.
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gmock/gmock.h>

#include "assistant/engine/ai_client.h"
#include "assistant/engine/conversation_store.h"
#include "assistant/engine/http_transport.h"
#include "assistant_fixture.h"
#include "document/svg_parser.h"

namespace norv {
namespace {

using test::ScriptedChatServer;
namespace SSE = test::SSE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Two shapes with two fills give two palette entries. The tool calls below reach the rect, the
// first child, as "n1"; the circle is the second child.
const QString kDoc = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                                    R"(<rect width="8" height="8" fill="#ff0000"/><circle r="2" fill="#00ff00"/></svg>)");

// Makes addProvider() public for the set-up lambdas of the refusal cases. They run inside the
// class that TEST_F derives from this one, where C++ allows no protected access through a
// CoordinatorRunTest reference.
class CoordinatorRunTest : public test::AssistantFixture {
public:
    using AssistantFixture::addProvider;
};

TEST_F(CoordinatorRunTest, RefusalsAppendTheirEntryAndKeepThePrompt)
{
    struct Case {
        const char* name;
        std::function<void(CoordinatorRunTest&)> setUp;
        QString prompt;
        QStringList expected; // transcript after one submit
    };
    const QString prompt = QStringLiteral("make it warmer");
    // The blank prompt comes with a usable provider, so only the prompt can stop it, and it adds
    // no entry at all. The last case builds its expected text from a different cleartext host,
    // which works as long as the message does not name the host.
    const std::vector<Case> cases = {
        {"blank prompt", [](CoordinatorRunTest& t) { t.addProvider("https://api.example.com/v1"); },
         QStringLiteral("  \n\t \n"), {}},
        {"no provider", [](CoordinatorRunTest&) {}, prompt, {QStringLiteral("ai: ") + AITexts::kNoProvider}},
        {"no key", [](CoordinatorRunTest& t) { t.addProvider("https://api.example.com/v1", QString()); }, prompt,
         {QStringLiteral("ai: ") + AITexts::kNoKey}},
        {"cleartext endpoint of another computer",
         [](CoordinatorRunTest& t) { t.addProvider("http://api.example.com/v1"); }, prompt,
         {QStringLiteral("ai: ") + AITexts::kErrorPrefix + *endpointProblem(AIProviderKind::openAICompat,
                                                                             QStringLiteral("http://x.example/"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        // The list and the active id outlive the model, so without these two removals the "no
        // provider" case would start with the provider of the case before it.
        defaults->remove(AIProviderPersistence::kProvidersKey);
        defaults->remove(AIProviderPersistence::kActiveIDKey);
        assistantModelWith(kDoc);
        c.setUp(*this);
        ai().setPrompt(c.prompt);
        ai().submit();
        EXPECT_FALSE(ai().isRunning());
        EXPECT_EQ(transcriptTexts(), c.expected);
        // A refused prompt stays as it was typed, blanks and line breaks included, so the user can
        // correct it and submit again.
        EXPECT_EQ(ai().prompt(), c.prompt);
    }
    // The exact texts users read.
    EXPECT_EQ(AITexts::kNoProvider, QStringLiteral("No AI provider configured. Open Settings \u2192 AI to add one."));
    EXPECT_EQ(AITexts::kNoKey, QStringLiteral("Active provider has no API key set. Open Settings \u2192 AI."));
}

TEST_F(CoordinatorRunTest, SubmitWithoutModelLinkOrWhileRunningDoesNothing)
{
    assistantModelWith(kDoc);
    ScriptedChatServer server({[](test::Connection& c) {
        c.startChunked(200);
        c.chunk(SSE::content("slow"));
        // Holds the reply open between its first piece and its end, so that the second submit()
        // falls within the first run.
        test::Connection::pause(400);
        c.chunk(SSE::done);
        c.endChunks();
    }});
    addProvider(server.baseURL());
    ai().setPrompt(QStringLiteral("first"));
    ai().submit();
    ASSERT_TRUE(ai().isRunning());
    ai().setPrompt(QStringLiteral("second"));
    ai().submit();
    // The piece that may have arrived by now is live text only. A reply enters the transcript when
    // it is complete.
    EXPECT_EQ(transcriptTexts(), QStringList{QStringLiteral("user: first")});
    EXPECT_EQ(ai().prompt(), QStringLiteral("second"));
    ASSERT_TRUE(test::waitUntil([this] { return !ai().isRunning(); }, 20000));

    // Cleared only after the first run has ended, so that a running state seen below could come
    // only from this submit().
    ai().app = nullptr;
    ai().submit();
    EXPECT_FALSE(ai().isRunning());
}

TEST_F(CoordinatorRunTest, PlainReplyIsOneEntryThenNoChangesAndOnlyPromptAndNoChangesAreRecorded)
{
    assistantModelWith(kDoc);
    ScriptedChatServer server({ScriptedChatServer::stream(
        {SSE::content("Hello"), SSE::content(" there.  "), SSE::usage(10, 5), SSE::done})});
    addProvider(server.baseURL());

    ASSERT_TRUE(submitAndWait(QStringLiteral("  say hi \n")));

    // The prompt is trimmed, and so is the reply: "Hello" and " there.  " join to "Hello there.".
    // The last entry is added because the run left the document as it was.
    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: say hi"), QStringLiteral("ai: Hello there."),
                                               QStringLiteral("ai: (no changes)")));
    ASSERT_TRUE(ai().lastStats());
    // The usage of 10 and 5 tokens adds up to 15, and one request makes one round.
    EXPECT_EQ(statisticsLine(*ai().lastStats()), QStringLiteral("rounds 1 \u00B7 tool calls 0 \u00B7 tokens 15"));
    EXPECT_TRUE(ai().prompt().isEmpty());
    EXPECT_TRUE(ai().liveAssistantText().isEmpty());
    EXPECT_EQ(model->loadedSVG(), kDoc);
    EXPECT_EQ(model->undoManager().count(), 0);

    // The request went to the endpoint with the key in its header only.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test-123");
    EXPECT_THAT(requests[0].body, HasSubstr("say hi"));

    // The conversation is written in the background, so loading the file before the store is idle
    // could find it incomplete.
    ai().waitForStoreIdle();
    const auto stored = ConversationStore::load(supportFolder.toStdString());
    // Three transcript entries but two stored messages: the streamed reply "Hello there." is shown
    // and not recorded.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].role, PersistedMessage::Role::user);
    EXPECT_EQ(stored[0].text, "say hi");
    EXPECT_EQ(stored[1].text, "(no changes)");
}

TEST_F(CoordinatorRunTest, ToolRoundsEditTheDocumentAsOneUndoStepAndCountRoundsCallsAndTokens)
{
    assistantModelWith(kDoc);
    // The script holds one reply per request. The first asks for three tools, so the run sends a
    // second request, and the reply without tool calls ends it.
    ScriptedChatServer server({
        ScriptedChatServer::stream({
            SSE::toolCall(0, "c1", "recolor_palette",
                          {{"mappings", {{{"source_hex", "#00ff00"}, {"target_hex", "#0000ff"}}}}}),
            SSE::toolCall(1, "c2", "set_attributes", {{"node_id", "n1"}, {"attributes", {{"fill", "#123456"}}}}),
            SSE::toolCall(2, "c3", "respond_text", {{"text", "Recoloured the square."}}),
            SSE::usage(1000, 100),
            SSE::done,
        }),
        ScriptedChatServer::stream({SSE::content("All set."), SSE::usage(200, 200), SSE::done}),
    });
    addProvider(server.baseURL());
    std::vector<QString> toolStatuses;
    QObject::connect(&ai(), &AICoordinator::liveToolStatusChanged, [&] {
        // The signal is also sent when the status is cleared. Those changes carry no text and are
        // left out of the list.
        if (ai().liveToolStatus())
            toolStatuses.push_back(*ai().liveToolStatus());
    });

    ASSERT_TRUE(submitAndWait(QStringLiteral("recolour it")));

    // The text of the closing round comes first, then the respond_text message, although that tool
    // was called a round earlier. There is no "(no changes)" entry, since the document was edited.
    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: recolour it"), QStringLiteral("ai: All set."),
                                               QStringLiteral("ai: Recoloured the square.")));
    // Both replies report usage: 1000 + 100 + 200 + 200 = 1500 tokens. The three calls came in one
    // reply, so they count as one round, and the closing reply is the second.
    EXPECT_EQ(statisticsLine(*ai().lastStats()), QStringLiteral("rounds 2 \u00B7 tool calls 3 \u00B7 tokens 1500"));
    EXPECT_THAT(toolStatuses, ElementsAre(QStringLiteral("calling recolor_palette\u2026"),
                                          QStringLiteral("calling set_attributes\u2026"),
                                          QStringLiteral("calling respond_text\u2026")));
    ASSERT_TRUE(model->loadedSVG());
    EXPECT_THAT(model->loadedSVG()->toStdString(), HasSubstr("#123456"));
    // The palette entry comes from recolor_palette and the word "document" from set_attributes.
    // The toast of the large-document test, which has no recolouring call, names the document
    // alone.
    EXPECT_EQ(model->toast(), QStringLiteral("AI \u00B7 1 palette entry \u00B7 document"));

    // One step, named "AI Edit", brings back the text exactly as it was.
    ASSERT_EQ(model->undoManager().count(), 1);
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("AI Edit"));
    model->undoManager().undo();
    settle();
    EXPECT_EQ(model->loadedSVG(), kDoc);
}

TEST_F(CoordinatorRunTest, OnALargeDocumentTheTurnIsMadeOnTheWorkerAfterTheEditsAskedForBeforeIt)
{
    // Every text of more than 64 characters counts as large here.
    test::TestModel& m = makeAssistantModel(64);
    // Both conditions are needed, because document work can be pending while no background work is
    // running yet.
    auto idle = [&m] { return !m.isDocumentWorkPending() && !m.isBackgroundWorkRunning(); };
    m.ingest(kDoc, QStringLiteral("doc.svg"));
    ASSERT_TRUE(test::waitUntil(idle, 20000));
    // (Idle means the worker's results are in: the palette is there to be mapped.)
    ASSERT_EQ(m.entries().size(), 2u);
    // A mapping: the texts before and after the turn are the mapped ones, made by reading the text.
    m.setTarget(QStringLiteral("#00ff00"), QStringLiteral("#0000aa"));
    ASSERT_EQ(m.mappedCount(), 1);
    // The remap is asked for on the next turn of the event loop and made on the worker: until
    // then the model is idle with the old tree, so the wait is for the mapped tree itself.
    const auto mappedTree = [&m] {
        // Checks the number of children before at(1), so the predicate can be polled while the
        // tree is missing or not yet rebuilt.
        return m.treeRoot() && m.treeRoot()->children.size() == 2 &&
               m.treeRoot()->children.at(1).attributes().at("fill") == "#0000aa";
    };
    ASSERT_TRUE(test::waitUntil([&] { return idle() && mappedTree(); }, 20000)) << "the tree of the mapped text";
    settle();
    m.markCleanAndClearRecovery();
    // Drops the steps made during set-up, so the count of 2 checked later covers only the radius
    // edit and the assistant's turn.
    m.undoManager().clear();
    ScriptedChatServer server({
        ScriptedChatServer::stream({
            SSE::toolCall(0, "c1", "set_attributes", {{"node_id", "n1"}, {"attributes", {{"fill", "#123456"}}}}),
            SSE::done,
        }),
        ScriptedChatServer::stream({SSE::content("Done."), SSE::done}),
    });
    addProvider(server.baseURL());
    // Taken after the set-up, so a later difference can come only from the run and its undo steps.
    // The counter belongs to the calling thread, here the GUI thread, and reads on the worker
    // leave it alone.
    const std::size_t reads = SVGParser::textsReadOnThisThread();
    bool madeOnTheWorker = false;
    // Looks at the model at the very moment the run ends. If the new text were made on the GUI
    // thread, #123456 would already be in the document and no work would be pending.
    QObject::connect(&ai(), &AICoordinator::isRunningChanged, [&] {
        if (!ai().isRunning())
            madeOnTheWorker = m.isDocumentWorkPending() && m.loadedSVG() != std::nullopt &&
                              !m.loadedSVG()->contains(QStringLiteral("#123456"));
    });

    ai().setPrompt(QStringLiteral("recolour the square"));
    ai().submit();
    // Asked for while the run goes: made first, then replaced by the turn's text.
    m.selectTreeNode(SVGSourceNode("circle", {}, 1, {}, 0, 0));
    // The circle gets the radius 3 while the run is going. The turn started from the text before
    // this edit, so its result replaces the edit, which remains reachable as an undo step.
    m.setSelectedAttribute(QStringLiteral("r"), QStringLiteral("3"));
    ASSERT_TRUE(test::waitUntil([&] { return !ai().isRunning() && idle(); }, 20000));
    settle();

    EXPECT_TRUE(madeOnTheWorker) << "the turn was handed to the model's worker";
    EXPECT_EQ(SVGParser::textsReadOnThisThread(), reads) << "the GUI thread read no text";
    ASSERT_TRUE(m.loadedSVG());
    EXPECT_THAT(m.loadedSVG()->toStdString(), HasSubstr(R"(fill="#123456")"));
    EXPECT_THAT(m.loadedSVG()->toStdString(), Not(HasSubstr(R"(r="3")")));
    EXPECT_EQ(m.toast(), QStringLiteral("AI \u00B7 document"));
    ASSERT_TRUE(m.treeRoot());
    EXPECT_EQ(m.treeRoot()->children.at(0).attributes().at("fill"), "#123456");
    // The turn changed the rect only. The circle's colour here comes from the palette mapping,
    // which has to be applied again to the text the turn produced.
    EXPECT_EQ(m.treeRoot()->children.at(1).attributes().at("fill"), "#0000aa") << "the tree of the mapped text";
    // The radius edit is the first step and the assistant's turn the second, so the two come off
    // in the opposite order below.
    ASSERT_EQ(m.undoManager().count(), 2);
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("AI Edit"));

    // Undone on the worker too, step by step back to the text the run started from.
    m.undo();
    ASSERT_TRUE(test::waitUntil(idle, 20000));
    settle();
    ASSERT_TRUE(m.loadedSVG());
    EXPECT_THAT(m.loadedSVG()->toStdString(), HasSubstr(R"(r="3")"));
    EXPECT_THAT(m.loadedSVG()->toStdString(), Not(HasSubstr("#123456")));
    m.undo();
    ASSERT_TRUE(test::waitUntil(idle, 20000));
    settle();
    // kDoc has the circle in #00ff00, although the mapping to #0000aa was set before the run: the
    // loaded text is kept without the mapping, and the tree shows it applied.
    EXPECT_EQ(m.loadedSVG(), kDoc);
    ASSERT_TRUE(m.treeRoot());
    EXPECT_EQ(m.treeRoot()->children.at(0).attributes().at("fill"), "#ff0000");
    // The undo steps rebuilt their trees without a read on the GUI thread either.
    EXPECT_EQ(SVGParser::textsReadOnThisThread(), reads);
}

TEST_F(CoordinatorRunTest, AFailedRequestEndsWithTheErrorLineAndNoNoChangesEntry)
{
    assistantModelWith(kDoc);
    ScriptedChatServer server({[](test::Connection& c) { c.respond(500, "upstream exploded"); }});
    addProvider(server.baseURL());

    ASSERT_TRUE(submitAndWait(QStringLiteral("anything")));

    // Built from the client's own error description, so the test follows a change of that wording.
    // Only the prefix is checked literally.
    const QString expected = AITexts::kErrorPrefix +
                             QString::fromStdString(AIClientError::httpStatus(500, "upstream exploded").description()).trimmed();
    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: anything"), QStringLiteral("ai: ") + expected));
    EXPECT_TRUE(expected.startsWith(QStringLiteral("\u26A0\uFE0F ")));
    // The round is counted although its request failed.
    EXPECT_EQ(ai().lastStats()->rounds, 1);
    EXPECT_EQ(model->loadedSVG(), kDoc);
}

TEST_F(CoordinatorRunTest, ACancelledRunNeverReachesTheNextRunNorTheDocument)
{
    assistantModelWith(kDoc);
    std::atomic<bool> release{false};
    ScriptedChatServer server({
        // The old run: some text, then (after it was cancelled) a recolouring tool call.
        [&release](test::Connection& c) {
            c.startChunked(200);
            c.chunk(SSE::content("OLD-RUN-TEXT"));
            // Waits for `release`, but at most 200 × 10 ms, about two seconds, so the handler ends
            // by itself if the test stops early.
            for (int i = 0; i < 200 && !release; ++i)
                test::Connection::pause(10);
            // If this late call were still carried out, the rect would turn #abcdef and an undo
            // step would appear. The checks at the end look for both.
            c.chunk(SSE::toolCall(0, "x", "set_attributes", {{"node_id", "n1"}, {"attributes", {{"fill", "#abcdef"}}}}));
            c.chunk(SSE::done);
            c.endChunks();
        },
        ScriptedChatServer::stream({SSE::content("new reply"), SSE::usage(3, 4), SSE::done}),
    });
    addProvider(server.baseURL());
    QStringList liveTexts;
    QObject::connect(&ai(), &AICoordinator::liveAssistantTextChanged, [&] { liveTexts << ai().liveAssistantText(); });

    ai().setPrompt(QStringLiteral("old"));
    ai().submit();
    // Cancelling makes sense only once the old reply is under way, so the test waits for its text
    // to show.
    ASSERT_TRUE(test::waitUntil([this] { return ai().liveAssistantText() == QStringLiteral("OLD-RUN-TEXT"); }));
    ai().cancel();
    EXPECT_FALSE(ai().isRunning());
    EXPECT_TRUE(ai().liveAssistantText().isEmpty());
    // Forgets what the old run published before it was cancelled. From here on any text containing
    // "OLD" is a leak into the new run.
    liveTexts.clear();

    ai().setPrompt(QStringLiteral("new"));
    ai().submit();
    // Set only after the new run has begun, so the old server reply continues while another run is
    // active.
    release = true;
    ASSERT_TRUE(test::waitUntil([this] { return !ai().isRunning(); }, 20000));
    // Let anything the old run still posts arrive.
    test::waitUntil([] { return false; }, 300);
    settle();

    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: old"), QStringLiteral("user: new"),
                                               QStringLiteral("ai: new reply"), QStringLiteral("ai: (no changes)")));
    for (const QString& text : liveTexts)
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("OLD")));
    // Only the new run is counted: 3 + 4 tokens, one round, and no call from the old reply.
    EXPECT_EQ(statisticsLine(*ai().lastStats()), QStringLiteral("rounds 1 \u00B7 tool calls 0 \u00B7 tokens 7"));
    EXPECT_EQ(model->loadedSVG(), kDoc);
    EXPECT_EQ(model->undoManager().count(), 0);
}

TEST_F(CoordinatorRunTest, EarlierEntriesIncludingRefusalsAreThePriorContext)
{
    assistantModelWith(kDoc);
    ScriptedChatServer server({ScriptedChatServer::stream({SSE::content("ok"), SSE::done})});
    const AIProvider provider = addProvider(server.baseURL(), QString());
    ai().setPrompt(QStringLiteral("first try"));
    ai().submit(); // refused: no key
    ai().updateProvider(provider, QStringLiteral("sk-now"));

    ASSERT_TRUE(submitAndWait(QStringLiteral("first try")));

    const auto requests = server.requests();
    // The refused submit sent nothing, so the single request belongs to the second try.
    ASSERT_EQ(requests.size(), 1u);
    const auto body = nlohmann::json::parse(requests[0].body);
    // System messages are left out, so the comparison covers only the conversation and does not
    // depend on the wording of the instructions.
    std::vector<std::pair<std::string, std::string>> messages;
    for (const auto& m : body["messages"])
        if (m["role"] != "system")
            messages.emplace_back(m["role"].get<std::string>(), m["content"].get<std::string>());
    // A refusal adds only its own entry, so it is the whole earlier conversation here.
    EXPECT_THAT(messages, ElementsAre(std::pair<std::string, std::string>{"assistant", AITexts::kNoKey.toStdString()},
                                      std::pair<std::string, std::string>{"user", "first try"}));
}

TEST_F(CoordinatorRunTest, TheOnDeviceProviderNeedsNoKeyAndEndsWithTheUnavailableReason)
{
    assistantModelWith(kDoc);
    // The endpoint is empty and the key passed below is too, yet the run starts. For this kind
    // neither is a reason to refuse.
    AIProvider onDevice{AIProviderID::random(), "On device", AIProviderKind::foundationModels, "",
                        AITexts::kOnDeviceName.toStdString(), AITexts::kOnDeviceAccount.toStdString()};
    ai().addProvider(onDevice, QString());

    ASSERT_TRUE(submitAndWait(QStringLiteral("hello")));

    EXPECT_THAT(transcriptTexts(),
                ElementsAre(QStringLiteral("user: hello"),
                            QStringLiteral("ai: \u26A0\uFE0F Apple Foundation Models unavailable: no on-device language "
                                           "model is installed on this system")));
    // The run ends before its first round, so the statistics equal a fresh value.
    EXPECT_EQ(*ai().lastStats(), AISessionStats{});
}

TEST_F(CoordinatorRunTest, TheStoredConversationIsLoadedAtStartAndClearedOnRequest)
{
    // Written before the model is made, because the coordinator loads the stored conversation when
    // it starts.
    ConversationStore::append(supportFolder.toStdString(),
                              {PersistedMessage(PersistedMessage::Role::user, "earlier"),
                               PersistedMessage(PersistedMessage::Role::assistant, "answer")});
    makeAssistantModel();
    // The stored messages arrive after construction, so the transcript has to be waited for.
    ASSERT_TRUE(test::waitUntil([this] { return ai().transcript().size() == 2; }));
    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: earlier"), QStringLiteral("ai: answer")));

    ai().clearConversation();
    EXPECT_TRUE(ai().transcript().empty());
    // The transcript is emptied at once but the file later, so the store has to be idle before it
    // is read.
    ai().waitForStoreIdle();
    EXPECT_TRUE(ConversationStore::load(supportFolder.toStdString()).empty());
}

} // namespace
} // namespace norv

namespace norv {
namespace {

TEST_F(CoordinatorRunTest, ClosingTheModelDuringARunStopsAndJoinsItsWorker)
{
    assistantModelWith(kDoc);
    // Both flags are declared before the server whose handler refers to them, so they are
    // destroyed after it.
    std::atomic<bool> release{false};
    std::atomic<bool> handlerDone{false};
    ScriptedChatServer server({[&](test::Connection& c) {
        c.startChunked(200);
        c.chunk(SSE::content("working"));
        // Holds the reply open for up to 1000 × 10 ms, about ten seconds. If closing the model had
        // to wait for the server, `handlerDone` would be true by the time it is checked.
        for (int i = 0; i < 1000 && !release; ++i)
            test::Connection::pause(10);
        handlerDone = true;
    }});
    addProvider(server.baseURL());
    ai().setPrompt(QStringLiteral("long"));
    ai().submit();
    ASSERT_TRUE(test::waitUntil([this] { return !ai().liveAssistantText().isEmpty(); }));

    model.reset(); // stops the run and waits for its thread
    EXPECT_FALSE(handlerDone); // it did not wait for the server to finish its reply
    // Lets the handler leave its loop now instead of using up the rest of its ten seconds.
    release = true;
}

} // namespace
} // namespace norv

namespace norv {
namespace {

// Thousands of pieces arriving at once publish the live text a few times, not once a piece,
// and the last publication before the reply ends carries every piece.
TEST_F(CoordinatorRunTest, AStreamOfManyPiecesPublishesTheLiveTextAFewTimesASecond)
{
    assistantModelWith(kDoc);
    constexpr int kPieces = 3000;
    std::string pieces;
    QString whole;
    for (int i = 0; i < kPieces; ++i) {
        // The pieces are numbered, so a lost, repeated or reordered one would make the text differ
        // from `whole`.
        const std::string piece = "w" + std::to_string(i) + " ";
        pieces += SSE::content(piece);
        whole += QString::fromStdString(piece);
    }
    ScriptedChatServer server({[&pieces](test::Connection& c) {
        c.startChunked(200);
        c.chunk(pieces);
        // Waits two publishing intervals and a little more before the end mark, so a timed
        // publication with all the pieces falls due while the reply is still open.
        test::Connection::pause(2 * AICoordinator::kLiveTextIntervalMs + 200);
        c.chunk(SSE::done);
        c.endChunks();
    }});
    addProvider(server.baseURL());
    QStringList published;
    QObject::connect(&ai(), &AICoordinator::liveAssistantTextChanged, [&] { published << ai().liveAssistantText(); });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(submitAndWait(QStringLiteral("talk")));
    // Measured over the whole run, because the limit grows with it. A run of 3.5 intervals may
    // publish 3 + 4 = 7 times, against 3000 pieces received.
    const qint64 elapsed = clock.elapsed();

    // Bounded by the run's time (once per interval, plus the first piece and the clearings).
    EXPECT_LE(published.size(), elapsed / AICoordinator::kLiveTextIntervalMs + 4) << "over " << elapsed << " ms";
    // Every piece ends in a space, so the live text does too, while the finished entry below is
    // trimmed.
    EXPECT_TRUE(published.contains(whole.trimmed() + QStringLiteral(" ")) || published.contains(whole));
    EXPECT_THAT(transcriptTexts(), ElementsAre(QStringLiteral("user: talk"), QStringLiteral("ai: ") + whole.trimmed(),
                                               QStringLiteral("ai: ") + AITexts::kNoChanges));
}

// A reply that passes the size cap ends the run as soon as the cap is reached (the server
// still holds the connection open, its reply unfinished), with the transport's error as the
// run's last line and no partial reply kept.
TEST_F(CoordinatorRunTest, AReplyOverTheSizeCapEndsTheRunWithAnError)
{
    assistantModelWith(kDoc);
    std::atomic<bool> released{false};
    // A failed ASSERT returns from the test at once. Setting the flag in a destructor frees the
    // handler on that path as well.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    };
    ScriptedChatServer server({[&released](test::Connection& c) {
        c.startChunked(200);
        std::string piece;
        // 256 pieces of 4000 characters make 1,024,000 characters of text, and the framing of each
        // piece comes on top.
        for (int i = 0; i < 256; ++i)
            piece += SSE::content(std::string(4000, 'x')); // about 1 MiB a chunk
        // Sends several chunks more than the cap allows, so the limit is passed by a clear margin
        // and not just touched.
        for (std::size_t sent = 0; sent <= CurlHTTPTransport::kMaxBodyBytes + 8 * piece.size(); sent += piece.size())
            c.chunk(piece);
        // The reply never ends while the test watches (a minute at most).
        for (int waited = 0; !released && waited < 60000; waited += 10)
            test::Connection::pause(10);
        c.chunk(SSE::done);
        c.endChunks();
    }});
    const Release release{released}; // before the server is joined, however the test ends
    addProvider(server.baseURL());
    ASSERT_TRUE(submitAndWait(QStringLiteral("talk")));
    // Still false, so the server had not finished its reply when the run ended. It was the size
    // that stopped the run.
    EXPECT_FALSE(released);
    // Just two entries: the text received before the cap is dropped, and no "(no changes)" line
    // follows the error.
    EXPECT_THAT(transcriptTexts(),
                ElementsAre(QStringLiteral("user: talk"), QStringLiteral("ai: ") + AITexts::kErrorPrefix +
                                                              QStringLiteral("The server sent a response that is too large.")));
    EXPECT_TRUE(ai().liveAssistantText().isEmpty());
}

} // namespace
} // namespace norv
