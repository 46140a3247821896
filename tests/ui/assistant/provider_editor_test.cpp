// The provider form: preset application, save rules and the built provider; and its fields.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ui/assistant/provider_editor.h"

namespace norv {
namespace {

QString presetEndpoint(const char* id)
{
    return QString::fromStdString(AIProviderPresets::find(id)->endpoint);
}

TEST(ProviderEditorStateTest, PresetsFillOnlyEmptyFieldsAndAlwaysReplaceTheModel)
{
    AIProviderEditorState state;
    EXPECT_EQ(state.selectedPresetID(), QStringLiteral("openai-compatible"));
    EXPECT_TRUE(state.name().isEmpty() && state.endpoint().isEmpty() && state.modelID().isEmpty());

    state.setSelectedPresetID(QStringLiteral("openai"));
    state.applyPresetToEmptyFields();
    EXPECT_EQ(state.name(), QStringLiteral("OpenAI"));
    EXPECT_EQ(state.endpoint(), presetEndpoint("openai"));
    state.setModelID(QStringLiteral("gpt-4.1"));
    state.setApiKey(QStringLiteral("sk-keep"));
    state.setSelectedPresetID(QStringLiteral("groq"));
    state.applyPresetToEmptyFields();
    EXPECT_EQ(state.name(), QStringLiteral("OpenAI"));
    EXPECT_EQ(state.endpoint(), presetEndpoint("openai"));
    EXPECT_TRUE(state.modelID().isEmpty());
    EXPECT_EQ(state.apiKey(), QStringLiteral("sk-keep"));

    state.resetToInitialPreset();
    EXPECT_EQ(state.name(), QStringLiteral("OpenAI-compatible"));
    EXPECT_TRUE(state.apiKey().isEmpty());
    state.setSelectedPresetID(QStringLiteral("openrouter"));
    state.applyPresetToEmptyFields();
    EXPECT_EQ(state.name(), QStringLiteral("OpenAI-compatible"));
    EXPECT_EQ(state.endpoint(), presetEndpoint("openrouter"));

    state.setSelectedPresetID(QStringLiteral("apple-foundation"));
    state.applyPresetToEmptyFields();
    EXPECT_EQ(state.modelID(), QStringLiteral("Apple Intelligence (on-device)"));
    state.setSelectedPresetID(QStringLiteral("no-such-preset"));
    EXPECT_EQ(state.preset().id, "openai-compatible");
}

TEST(ProviderEditorStateTest, SaveRules)
{
    struct Case {
        const char* name;
        const char* preset;
        QString providerName, endpoint, model, key;
        bool canSave;
    };
    const QString https = QStringLiteral("https://api.example.com/v1");
    const std::vector<Case> cases = {
        {"complete", "openai", "OpenAI", https, "gpt-4.1", "sk-1", true},
        {"blank name", "openai", "   ", https, "gpt-4.1", "sk-1", false},
        {"blank model", "openai", "OpenAI", https, " \t", "sk-1", false},
        {"no endpoint", "openai", "OpenAI", "", "gpt-4.1", "sk-1", false},
        {"key of only spaces", "openai", "OpenAI", https, "gpt-4.1", "   ", false},
        {"on-device needs no endpoint or key", "apple-foundation", "Mine", "", "Apple Intelligence (on-device)", "", true},
        {"on-device with only a blank name", "apple-foundation", "  ", "", "Apple Intelligence (on-device)", "", false},
        {"plain http to another computer", "openai-compatible", "LAN", "http://192.168.1.5:8080/v1", "m", "k", false},
        {"plain http to this computer", "ollama", "Ollama", "http://127.0.0.1:11434/v1", "llama3.2", "k", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIProviderEditorState state;
        state.setSelectedPresetID(QString::fromUtf8(c.preset));
        state.setName(c.providerName);
        state.setEndpoint(c.endpoint);
        state.setModelID(c.model);
        state.setApiKey(c.key);
        EXPECT_EQ(state.canSave(), c.canSave);
    }
}

TEST(ProviderEditorStateTest, BuildProviderTrimsBlanksAndMakesAFreshIdentityEachTime)
{
    AIProviderEditorState state;
    state.setSelectedPresetID(QStringLiteral("anthropic-oai"));
    state.setName(QStringLiteral("  Claude \t"));
    state.setEndpoint(QStringLiteral(" https://api.example.com/v1 "));
    state.setModelID(QStringLiteral(" claude-sonnet-4-6 "));
    state.setApiKey(QStringLiteral("sk-never-in-provider"));
    const AIProvider a = state.buildProvider();
    const AIProvider b = state.buildProvider();
    EXPECT_EQ(a.name, "Claude");
    EXPECT_EQ(a.endpoint, "https://api.example.com/v1");
    EXPECT_EQ(a.model, "claude-sonnet-4-6");
    EXPECT_EQ(a.kind, AIProviderKind::openAICompat);
    EXPECT_TRUE(a.keychainAccount.starts_with("ai."));
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.keychainAccount, b.keychainAccount);
    EXPECT_EQ(nlohmann::json(providerToJSON(a)).dump().find("sk-never"), std::string::npos);
}

TEST(ProviderEditorFieldsTest, PickingAPresetAppliesItAndShowsOnlyTheFieldsItNeeds)
{
    AIProviderEditorState state;
    AIProviderEditorFields fields(state);
    fields.show();
    auto pick = [&](const char* id) {
        const int index = fields.presetPicker()->findData(QString::fromUtf8(id));
        fields.presetPicker()->setCurrentIndex(index);
        emit fields.presetPicker()->activated(index);
    };
    EXPECT_EQ(fields.presetPicker()->count(), 8);
    EXPECT_TRUE(fields.modelField()->isVisible()); // the generic preset suggests nothing

    pick("openai");
    EXPECT_EQ(fields.nameField()->text(), QStringLiteral("OpenAI"));
    EXPECT_TRUE(fields.modelPicker()->isVisible());
    EXPECT_FALSE(fields.modelField()->isVisible());
    EXPECT_EQ(fields.modelPicker()->itemText(0), QStringLiteral("Pick a model\u2026"));
    EXPECT_EQ(fields.modelPicker()->count(), 4);

    pick("apple-foundation");
    EXPECT_FALSE(fields.endpointField()->isVisible());
    EXPECT_FALSE(fields.apiKeyField()->isVisible());
    EXPECT_EQ(fields.modelPicker()->count(), 1);
    EXPECT_EQ(state.modelID(), QStringLiteral("Apple Intelligence (on-device)"));

    pick("openai-compatible");
    QTest::keyClicks(fields.endpointField(), QStringLiteral("x"));
    fields.endpointField()->clear();
    state.setEndpoint(QStringLiteral("http://example.com/v1"));
    EXPECT_TRUE(fields.endpointProblemLabel()->isVisible());
    EXPECT_TRUE(fields.endpointProblemLabel()->text().startsWith(QStringLiteral("Plain http:// endpoints are refused")));
    QTest::keyClicks(fields.apiKeyField(), QStringLiteral("sk-typed"));
    EXPECT_EQ(state.apiKey(), QStringLiteral("sk-typed"));
    EXPECT_EQ(fields.apiKeyField()->echoMode(), QLineEdit::Password);
}

} // namespace
} // namespace norv
