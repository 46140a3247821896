// The coordinator's providers: the stored list and active id, API keys only in the secret
// store, the usable-provider checks and the data-notice flag.
#include <QFile>

#include <gmock/gmock.h>

#include "assistant/engine/on_device_session.h"
#include "assistant_fixture.h"

namespace norv {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Gives the tests providers that differ only in what they pass in, plus the raw bytes of the
// preferences file. The stored defaults and the fake keychain outlive `model`, so model.reset()
// followed by makeAssistantModel() acts as a restart on the same stored state. Tests that plant
// stored values do it between those two calls, while no coordinator is alive.
class CoordinatorProvidersTest : public test::AssistantFixture {
protected:
    // Every call draws a new random id, so two calls with the same name still give different
    // providers. Keep the returned value when a later step needs its id or its keychain account.
    static AIProvider provider(const std::string& name, const std::string& model = "m1",
                               AIProviderKind kind = AIProviderKind::openAICompat)
    {
        return AIProvider{AIProviderID::random(), name, kind, "https://api.example.com/v1", model,
                          AIProvider::makeKeychainAccount()};
    }

    QByteArray preferencesFileBytes() const
    {
        // Read from disk rather than through `defaults`, so that a check covers what was really
        // written. A file that cannot be opened gives empty bytes.
        QFile file(test::qpath(dir.path() / "config" / "Norv.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The first half checks what the coordinator writes, the second what it accepts from another
// writer. The model is dropped in between, so the second coordinator has only the stored list to
// go by.
TEST_F(CoordinatorProvidersTest, TheListIsStoredAsCompactJSONWithUpperCaseIDsAndReadBackInAnyKeyOrder)
{
    makeAssistantModel();
    const AIProvider a = provider("Alpha");
    const AIProvider b = provider("Beta", "m2");
    ai().addProvider(a, QStringLiteral("sk-a"));
    ai().addProvider(b, QStringLiteral("sk-b"));
    EXPECT_EQ(ai().activeProviderID(), a.id); // the first one added became active; the second did not take over

    const auto bytes = defaults->data(AIProviderPersistence::kProvidersKey);
    ASSERT_TRUE(bytes);
    const auto json = nlohmann::json::parse(bytes->toStdString());
    ASSERT_EQ(json.size(), 2u);
    // One record holds id, name, kind, endpoint, model and keychainAccount. A field added to the
    // record changes this count and also concerns lists that are already stored.
    EXPECT_EQ(json[0].size(), 6u);
    EXPECT_EQ(json[0]["id"], a.id.string());
    // The id is random, so its letter case is checked by comparing it with its own upper-case
    // form.
    EXPECT_EQ(QString::fromStdString(a.id.string()), QString::fromStdString(a.id.string()).toUpper());
    EXPECT_EQ(json[0]["kind"], "openAICompat");
    EXPECT_EQ(json[1]["keychainAccount"], b.keychainAccount);
    EXPECT_THAT(bytes->toStdString(), Not(HasSubstr("\n")));
    EXPECT_EQ(defaults->string(AIProviderPersistence::kActiveIDKey), QString::fromStdString(a.id.string()));
    // Keys never reach the preferences.
    EXPECT_THAT(preferencesFileBytes().toStdString(), Not(HasSubstr("sk-a")));

    // Another writer's list: keys in another order, a lower-case id, stored as text.
    model.reset();
    // The list spells the id in lower case while the active id is set in upper case. They match
    // only if ids are compared as parsed values and not as text.
    const std::string text =
        R"([{"model":"llama3.2","keychainAccount":"ai.X","endpoint":"http://127.0.0.1:11434/v1","kind":"openAICompat",)"
        R"("name":"Local","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}])";
    // Stored as a string here, whereas the coordinator's own list was read back as bytes above, so
    // loading has to take both forms.
    defaults->set(AIProviderPersistence::kProvidersKey, QString::fromStdString(text));
    defaults->set(AIProviderPersistence::kActiveIDKey, QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    makeAssistantModel();
    ASSERT_EQ(ai().providers().size(), 1u);
    EXPECT_EQ(ai().providers()[0].name, "Local");
    EXPECT_EQ(ai().providers()[0].id.string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(ai().activeProviderID(), ai().providers()[0].id);
    EXPECT_TRUE(ai().isConfigured());
}

TEST_F(CoordinatorProvidersTest, UnreadableListsReadAsNoProvidersAndAStaleActiveIDFallsBackToTheFirst)
{
    struct Case {
        const char* name;
        QVariant stored;
        std::size_t expected;
    };
    // The second and third records carry all six fields, so what they test is the one bad value
    // and not a missing key. The last value is not parseable at all.
    const std::vector<Case> cases = {
        {"missing key in a record", QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"n"}])"), 0},
        {"unknown kind", QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"n","kind":"x",)"
                                    R"("endpoint":"","model":"m","keychainAccount":"a"}])"), 0},
        {"malformed id", QByteArray(R"([{"id":"nope","name":"n","kind":"openAICompat","endpoint":"","model":"m",)"
                                    R"("keychainAccount":"a"}])"), 0},
        {"not JSON", QByteArray("{"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        // Replaced while no model exists, so the next coordinator has to read this value itself.
        defaults->set(AIProviderPersistence::kProvidersKey, c.stored);
        makeAssistantModel();
        EXPECT_EQ(ai().providers().size(), c.expected);
        EXPECT_FALSE(ai().isConfigured());
    }

    model.reset();
    makeAssistantModel();
    // The last case left a broken list behind, so this model starts with no providers and "One"
    // becomes the first entry.
    ai().addProvider(provider("One"), QStringLiteral("k"));
    ai().addProvider(provider("Two"), QStringLiteral("k"));
    model.reset();
    // A new random id matches neither stored provider, as if the active one had been removed
    // elsewhere. The choice must then fall on "One", the first in the list, and not on nothing.
    defaults->set(AIProviderPersistence::kActiveIDKey, QString::fromStdString(AIProviderID::random().string()));
    makeAssistantModel();
    EXPECT_EQ(ai().activeProvider()->name, "One");
}

// The key argument of updateProvider() has three meanings, tried here in turn: a text stores the
// key, std::nullopt leaves the stored one alone, and an empty string deletes it.
TEST_F(CoordinatorProvidersTest, KeysAreStoredUpdatedKeptOrDeletedOnlyInTheSecretStore)
{
    makeAssistantModel();
    const AIProvider p = provider("P");
    const QString account = QString::fromStdString(p.keychainAccount);
    ai().addProvider(p, QString());
    EXPECT_FALSE(keychain.items.contains(account)); // an empty key stores nothing
    EXPECT_TRUE(ai().isConfigured());              // the model is set; the key is checked on verify
    // The answer of isConfigured() changes from true to false across this call, because it is here
    // that the missing key is noticed.
    ai().verifyKeychain();
    EXPECT_FALSE(ai().isConfigured());

    ai().updateProvider(p, QStringLiteral("sk-1"));
    EXPECT_EQ(keychain.items.value(account), QStringLiteral("sk-1"));
    ai().verifyKeychain();
    EXPECT_TRUE(ai().isConfigured());
    ai().updateProvider(p, std::nullopt);
    EXPECT_EQ(keychain.items.value(account), QStringLiteral("sk-1"));
    ai().updateProvider(p, QString());
    EXPECT_FALSE(keychain.items.contains(account));

    // A key is stored again first, since the step before removed it. Otherwise the check after
    // deleteProvider() would hold with nothing to delete.
    ai().updateProvider(p, QStringLiteral("sk-2"));
    ai().deleteProvider(p.id);
    EXPECT_FALSE(keychain.items.contains(account));
    EXPECT_TRUE(ai().providers().empty());
    EXPECT_FALSE(ai().activeProviderID());
    EXPECT_FALSE(ai().isConfigured());
}

TEST_F(CoordinatorProvidersTest, DeletingTheActiveProviderActivatesTheFirstRemaining)
{
    makeAssistantModel();
    // Three providers with the middle one deleted tell "first remaining" from "next in the list":
    // from A, B, C without B the choice must be A, not C.
    const AIProvider a = provider("A"), b = provider("B"), c = provider("C");
    for (const AIProvider& p : {a, b, c})
        ai().addProvider(p, QStringLiteral("k"));
    // Adding A made it active, so B has to be chosen explicitly. Without this the deletion would
    // leave A active anyway and prove nothing.
    ai().setActiveProviderID(b.id);
    ai().deleteProvider(b.id);
    EXPECT_EQ(ai().activeProviderID(), a.id);
    ai().deleteProvider(AIProviderID::random()); // unknown id: still saved, nothing else
    EXPECT_EQ(ai().providers().size(), 2u);
}

TEST_F(CoordinatorProvidersTest, AModelOfOnlySpacesIsUnusableButSurroundingSpacesAreFine)
{
    makeAssistantModel();
    ai().addProvider(provider("A", "   "), QStringLiteral("k"));
    EXPECT_FALSE(ai().isConfigured());
    // The lambda copies the stored provider and changes only its model, so the id and the account
    // stay the same and the update reaches the existing entry.
    ai().updateProvider([&] {
        AIProvider p = ai().providers()[0];
        p.model = "  gpt  ";
        return p;
    }(), std::nullopt);
    EXPECT_TRUE(ai().isConfigured());
}

// A secret store that is not there: reads give nothing, writes fail, and it says why.
class MissingSecretService final : public KeychainStore {
public:
    std::optional<QString> getString(const QString&) override { return std::nullopt; }
    void setString(const QString&, const QString&) override
    {
        // The exception comes out of the store on every write, so addProvider() and
        // updateProvider() have to cope with it themselves.
        throw KeychainError{5, QStringLiteral("No keychain service available")};
    }
    // False reports a failed delete, which is what leads to the log lines checked in the test
    // below.
    bool deleteItem(const QString&) override { return false; }
    std::optional<QString> unavailableReason() override { return QStringLiteral("No keychain service available"); }
};

TEST_F(CoordinatorProvidersTest, WithoutASecretServiceTheWindowIsToldAndKeysAreNeverWrittenElsewhere)
{
    MissingSecretService missing;
    AppModelEnvironment environment = fakeEnvironment();
    // Replaces the keychain of the environment before the model is built. The model then works
    // with a pointer to a local of this test, which sets the order of the clean-up at the end.
    environment.keychain = &missing;
    model = std::make_unique<test::TestModel>(std::move(environment));

    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture `logged`. The
    // static pointer gives it a way to the list.
    static QStringList* sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        *sink << text;
    });
    const AIProvider p = provider("Hosted");
    ai().addProvider(p, QStringLiteral("sk-secret-value"));
    ai().updateProvider(p, QString()); // a failed delete is logged by account only
    ai().deleteProvider(p.id);
    // Put back before the checks, so that later messages do not enter the list and the handler
    // cannot use it after it is gone.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(ai().secretStoreProblem());
    EXPECT_THAT(ai().secretStoreProblem()->toStdString(), HasSubstr("secret store"));
    EXPECT_THAT(preferencesFileBytes().toStdString(), Not(HasSubstr("sk-secret-value")));
    // An empty list would let the loop below pass without checking a line, so the test stops here
    // in that case.
    ASSERT_FALSE(logged.isEmpty());
    for (const QString& line : logged) {
        // Each captured line must be a delete report, so a message about the failed write would
        // fail the test as well.
        EXPECT_TRUE(line.startsWith(QStringLiteral("[Norv] Keychain.delete failed for account ")));
        EXPECT_THAT(line.toStdString(), Not(HasSubstr("sk-secret")));
    }

    ai().addProvider(provider("Again"), QString());
    ai().verifyKeychain();
    ASSERT_TRUE(ai().secretStoreProblem());
    EXPECT_THAT(ai().secretStoreProblem()->toStdString(), HasSubstr("No keychain service available"));
    EXPECT_THAT(ai().secretStoreProblem()->toStdString(), HasSubstr("never in plain text"));
    EXPECT_FALSE(ai().isConfigured());
    // The model must go before `missing`, which ends with this function, while `model` belongs to
    // the fixture and would live longer.
    model.reset();
}

TEST_F(CoordinatorProvidersTest, TheDataNoticeFlagIsStoredAtOnce)
{
    makeAssistantModel();
    EXPECT_FALSE(ai().privacyAcknowledged());
    ai().acknowledgePrivacy();
    // Read through reopened defaults while the model is still alive, so the flag cannot be waiting
    // for a save at shutdown.
    EXPECT_EQ(reopenDefaults()->boolean(AIProviderPersistence::kPrivacyKey), true);
    ai().setPrivacyAcknowledged(false);
    EXPECT_EQ(reopenDefaults()->boolean(AIProviderPersistence::kPrivacyKey), false);
    // Left at true because a fresh start reads false. Only then does the check after the restart
    // show that the stored value was loaded.
    ai().setPrivacyAcknowledged(true);
    model.reset();
    makeAssistantModel();
    EXPECT_TRUE(ai().privacyAcknowledged());
}

TEST(EndpointProblemTest, PlainHTTPIsRefusedExceptToThisComputer)
{
    struct Case {
        const char* endpoint;
        AIProviderKind kind;
        bool refused;
    };
    // The scheme counts in any letter case and after leading blanks. The host must be this
    // computer as a whole: a loopback address that only begins a longer name is refused, and so is
    // "localhost" before an @, where it is the user part and the host follows. The on-device kind
    // is not refused for its endpoint.
    const std::vector<Case> cases = {
        {"https://api.openai.com/v1", AIProviderKind::openAICompat, false},
        {"http://api.example.com/v1", AIProviderKind::openAICompat, true},
        {"HTTP://api.example.com/v1", AIProviderKind::openAICompat, true},
        {"  http://10.0.0.2:11434/v1", AIProviderKind::openAICompat, true},
        {"http://localhost:11434/v1", AIProviderKind::openAICompat, false},
        {"http://127.0.0.1:11434/v1", AIProviderKind::openAICompat, false},
        {"http://[::1]:8080/v1", AIProviderKind::openAICompat, false},
        {"http://127.0.0.1.evil.example/v1", AIProviderKind::openAICompat, true},
        {"http://localhost@evil.example/v1", AIProviderKind::openAICompat, true},
        {"http://api.example.com/v1", AIProviderKind::anthropicNative, true},
        {"http://api.example.com/v1", AIProviderKind::foundationModels, false},
        {"", AIProviderKind::openAICompat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        EXPECT_EQ(endpointProblem(c.kind, QString::fromUtf8(c.endpoint)).has_value(), c.refused);
    }
}

} // namespace
} // namespace norv

namespace norv {
namespace {

// An on-device runtime that reports itself available (none exists on Linux).
class AvailableOnDeviceModel final : public OnDeviceLanguageModel {
public:
    OnDeviceAvailability availability() const override { return {true, {}}; }
    std::string respond(const std::string&, const std::vector<OnDeviceTool>& tools, const std::string&,
                        std::stop_token) override
    {
        // Takes the last tool as the one that shows a reply, so this relies on the list not being
        // empty and on that tool coming last.
        tools.back().call(AIJSON::object({{"text", AIJSON::string("Hello from the device.")}}));
        return "Reply.";
    }
};

TEST_F(CoordinatorProvidersTest, AnAvailableOnDeviceModelIsSelectedWhenNothingIsConfigured)
{
    AppModelEnvironment environment = fakeEnvironment();
    environment.keychain = &keychain;
    environment.onDeviceModel = std::make_shared<AvailableOnDeviceModel>();
    model = std::make_unique<test::TestModel>(std::move(environment));
    EXPECT_FALSE(ai().isConfigured());
    // The model is picked in this call: isConfigured() is false just before it, and afterwards the
    // list holds one provider.
    ai().verifyKeychain();
    ASSERT_EQ(ai().providers().size(), 1u);
    EXPECT_EQ(ai().providers()[0].name, "Apple Intelligence (on-device)");
    EXPECT_EQ(ai().providers()[0].keychainAccount, "ai.foundationmodels.ondevice");
    EXPECT_TRUE(ai().onDeviceFMAutoSelected());
    EXPECT_TRUE(ai().isConfigured());
    EXPECT_TRUE(keychain.items.isEmpty());
    // Reopened defaults show that the picked provider was saved and is not just held in memory.
    EXPECT_EQ(AIProviderPersistence::loadProviders(*reopenDefaults()).size(), 1u);

    // The run needs no key and shows the device's reply, then its reply tool's text.
    ai().setPrompt(QStringLiteral("hi"));
    ai().submit();
    ASSERT_TRUE(test::waitUntil([this] { return !ai().isRunning(); }, test::kLastResortMs));
    // The entries are the prompt, the string returned by respond(), and the text given to the
    // reply tool, in that order although the tool was called before respond() returned.
    ASSERT_EQ(ai().transcript().size(), 3u);
    EXPECT_EQ(ai().transcript()[1].text, QStringLiteral("Reply."));
    EXPECT_EQ(ai().transcript()[2].text, QStringLiteral("Hello from the device."));

    // With a provider of the user's own, nothing is replaced.
    ai().verifyKeychain();
    EXPECT_EQ(ai().providers().size(), 1u);
    model.reset();
}

} // namespace
} // namespace norv
