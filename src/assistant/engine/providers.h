#pragma once
// Providers: configured ways of reaching a language model, their stored JSON form, and the
// built-in presets the provider form starts from.
#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/uuid.h"

namespace norv {

enum class AIProviderKind { openAICompat, anthropicNative, foundationModels };

inline constexpr std::array<AIProviderKind, 3> kAllAIProviderKinds{
    AIProviderKind::openAICompat, AIProviderKind::anthropicNative, AIProviderKind::foundationModels};

// "openAICompat", "anthropicNative" or "foundationModels" (also the kind's id).
std::string_view providerKindRawValue(AIProviderKind kind);
// The kind with exactly this raw text, else nothing.
std::optional<AIProviderKind> providerKindFromRaw(std::string_view raw);
// "OpenAI-compatible", "Anthropic (native)" or "Apple Foundation Models".
std::string_view providerKindDisplayName(AIProviderKind kind);
// True only for the on-device kind, which needs neither endpoint nor key.
bool providerKindIsLocal(AIProviderKind kind);

// A provider's identity: a 128-bit UUID.
using AIProviderID = Uuid;

struct AIProvider {
    AIProviderID id;
    std::string name;
    AIProviderKind kind = AIProviderKind::openAICompat;
    std::string endpoint; // base URL without "/chat/completions"
    std::string model;
    std::string keychainAccount;

    // "ai." followed by a new UUID: a fresh Keychain account name on every call.
    static std::string makeKeychainAccount();
    friend bool operator==(const AIProvider&, const AIProvider&) = default;
};

// The stored form: an object with exactly the six text keys.
nlohmann::json providerToJSON(const AIProvider& provider);
// A stored record; nothing when a key is missing, mistyped, or the id or kind is unreadable.
std::optional<AIProvider> providerFromJSON(const nlohmann::json& record);
// The stored list as JSON text (an array of records).
std::string encodeProviderList(const std::vector<AIProvider>& providers);
// The stored list; nothing when the text or any record is unreadable.
std::optional<std::vector<AIProvider>> decodeProviderList(std::string_view jsonText);

struct AIProviderPreset {
    std::string id;
    std::string displayName;
    AIProviderKind kind = AIProviderKind::openAICompat;
    std::string endpoint; // empty when the user must enter one or none is needed
    std::vector<std::string> suggestedModels;
    friend bool operator==(const AIProviderPreset&, const AIProviderPreset&) = default;
};

namespace AIProviderPresets {
// The generic preset the provider form starts from ("openai-compatible").
const AIProviderPreset& openAICompatible();
// The eight built-in presets, in the order of the form's picker.
const std::vector<AIProviderPreset>& all();
// The preset with this id, else nothing.
const AIProviderPreset* find(std::string_view id);
} // namespace AIProviderPresets

} // namespace norv

template <> struct std::hash<norv::AIProvider> {
    std::size_t operator()(const norv::AIProvider& p) const noexcept;
};
template <> struct std::hash<norv::AIProviderPreset> {
    std::size_t operator()(const norv::AIProviderPreset& p) const noexcept;
};
