/*
 * Checks the provider records: the raw names of their kinds, their keychain account names, their
 * JSON form and the built-in presets. The record tests start from sample() and change one field at
 * a time, so that a field left out of comparison, hashing or decoding shows up on its own.
 * Decoding a list is expected to be all or nothing.
 */
#include "assistant/engine/providers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace norv {
namespace {

AIProvider sample()
{
    return AIProvider{*AIProviderID::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3301"), "Work", AIProviderKind::openAICompat,
                      "https://api.example.test/v1", "gpt-4.1", "ai.0000"};
}

TEST(AIProviderKindTest, RawValuesNamesAndLocality)
{
    EXPECT_EQ(providerKindFromRaw("foundationModels"), AIProviderKind::foundationModels);
    // Near misses: matching is exact and case-sensitive, and a preset id such as "ollama" is not a
    // kind.
    for (const char* bad : {"ollama", "openai", "OpenAICompat", ""})
        EXPECT_FALSE(providerKindFromRaw(bad)) << bad;
    EXPECT_EQ(providerKindDisplayName(AIProviderKind::anthropicNative), "Anthropic (native)");
    EXPECT_TRUE(providerKindIsLocal(AIProviderKind::foundationModels));
    EXPECT_FALSE(providerKindIsLocal(AIProviderKind::openAICompat));
}

TEST(AIProviderTest, KeychainAccountsAreFreshUUIDs)
{
    const std::string a = AIProvider::makeKeychainAccount();
    const std::string b = AIProvider::makeKeychainAccount();
    EXPECT_NE(a, b);
    for (const auto& s : {a, b}) {
        EXPECT_EQ(s.rfind("ai.", 0), 0u);
        // Three characters of prefix and the 36 of a UUID in text form make 39.
        EXPECT_EQ(s.size(), 39u);
        EXPECT_TRUE(AIProviderID::parse(s.substr(3)));
    }
}

TEST(AIProviderTest, JSONRoundTripAndEquality)
{
    const AIProvider p = sample();
    // The same record twice, with one id: the list keeps duplicates and does not merge them.
    const auto list = decodeProviderList(encodeProviderList({p, p}));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<AIProvider>{p, p}));
    const nlohmann::json j = providerToJSON(p);
    EXPECT_EQ(j.size(), 6u);
    EXPECT_EQ(j["kind"], "openAICompat");

    // One copy for each of the six fields that the JSON object holds.
    std::vector<AIProvider> changed(6, p);
    changed[0].id = AIProviderID::random();
    changed[1].name = "Home";
    changed[2].kind = AIProviderKind::anthropicNative;
    changed[3].endpoint += "/";
    changed[4].model = "gpt-4o";
    changed[5].keychainAccount = "ai.1";
    const std::hash<AIProvider> hash;
    EXPECT_EQ(hash(p), hash(sample()));
    for (const auto& c : changed) {
        EXPECT_NE(c, p);
        // Different values may share a hash in general; expecting a difference here shows that
        // each field feeds into it.
        EXPECT_NE(hash(c), hash(p));
    }
}

TEST(AIProviderTest, OneUnreadableRecordSpoilsTheList)
{
    const AIProvider p = sample();
    // Every broken record is placed behind a good one, so a decoder that merely skipped bad
    // entries would return a list and fail the test.
    std::vector<nlohmann::json> bad(6, providerToJSON(p));
    bad[0]["kind"] = "ollama";
    bad[1].erase("model");
    bad[2]["id"] = "not-a-uuid";
    bad[3]["name"] = 7;
    bad[4]["endpoint"] = nullptr;
    bad[5] = "a string";
    for (const auto& record : bad) {
        nlohmann::json list = nlohmann::json::array({providerToJSON(p), record});
        EXPECT_FALSE(decodeProviderList(list.dump())) << record.dump();
    }
    EXPECT_FALSE(decodeProviderList("{not json"));
    EXPECT_FALSE(decodeProviderList("{}"));
    // An empty array is a valid list with no providers, unlike the object above.
    EXPECT_EQ(decodeProviderList("[]")->size(), 0u);
}

TEST(AIProviderPresetsTest, EightPresetsInPickerOrder)
{
    const auto& all = AIProviderPresets::all();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all.front(), AIProviderPresets::openAICompatible());
    const std::vector<std::string> ids{"openai-compatible", "openai", "anthropic-oai", "openrouter",
                                       "groq", "ollama", "apple-foundation", "anthropic-native"};
    // Compares position by position, so reordering the presets fails as well as renaming one.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(all[i].id, ids[i]);
    EXPECT_EQ(AIProviderPresets::find("anthropic-native")->endpoint, AIProviderPresets::find("anthropic-oai")->endpoint);
    EXPECT_EQ(AIProviderPresets::find("apple-foundation")->kind, AIProviderKind::foundationModels);
    EXPECT_EQ(AIProviderPresets::find("ollama")->endpoint.rfind("http://127.0.0.1:11434/v1", 0), 0u);
    for (const char* id : {"openai", "anthropic-oai", "openrouter", "groq"})
        EXPECT_EQ(AIProviderPresets::find(id)->endpoint.rfind("https://", 0), 0u) << id;
    // find() returns a pointer, and an unknown id gives null.
    EXPECT_EQ(AIProviderPresets::find("nope"), nullptr);
}

} // namespace
} // namespace norv
