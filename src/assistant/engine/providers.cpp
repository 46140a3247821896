/*
 * Translates provider kinds and records to and from their stored text, holds the table of built-in
 * presets and hashes both structures. A list is written record by record through providerToJSON
 * and read back through providerFromJSON, which yields a complete provider or nothing; one
 * unreadable record rejects the list. Both directions meet in the raw kind text, so changing that
 * text makes records already stored unreadable. The preset lookups point into one static table.
 */
#include "assistant/engine/providers.h"
#include "base/text_trim.h"

#include <nlohmann/json.hpp>

#include <random>

namespace norv {

std::string_view providerKindRawValue(AIProviderKind kind)
{
    // Each enumerator returns from the switch, so the empty text below is reached only by a value
    // cast from outside the enumeration.
    switch (kind) {
    case AIProviderKind::openAICompat: return "openAICompat";
    case AIProviderKind::anthropicNative: return "anthropicNative";
    case AIProviderKind::foundationModels: return "foundationModels";
    }
    return {};
}

std::optional<AIProviderKind> providerKindFromRaw(std::string_view raw)
{
    // Searches the raw texts instead of keeping a second table, so a kind missing from
    // kAllAIProviderKinds could be written but not read back. The match is exact: "openaicompat"
    // gives nothing.
    for (AIProviderKind k : kAllAIProviderKinds)
        if (providerKindRawValue(k) == raw)
            return k;
    return std::nullopt;
}

std::string_view providerKindDisplayName(AIProviderKind kind)
{
    switch (kind) {
    case AIProviderKind::openAICompat: return "OpenAI-compatible";
    case AIProviderKind::anthropicNative: return "Anthropic (native)";
    case AIProviderKind::foundationModels: return "Apple Foundation Models";
    }
    return {};
}

bool providerKindIsLocal(AIProviderKind kind) { return kind == AIProviderKind::foundationModels; }

std::string AIProvider::makeKeychainAccount() { return "ai." + AIProviderID::random().string(); }

nlohmann::json providerToJSON(const AIProvider& p)
{
    return {{"id", p.id.string()},     {"name", p.name},   {"kind", std::string(providerKindRawValue(p.kind))},
            {"endpoint", p.endpoint},  {"model", p.model}, {"keychainAccount", p.keychainAccount}};
}

std::optional<AIProvider> providerFromJSON(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    // A missing key and a value that is not a string both come back as nothing, so get() is never
    // asked for the wrong type. An empty string counts as present.
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = record.find(key);
        if (it == record.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    const auto id = text("id"), name = text("name"), kind = text("kind"), endpoint = text("endpoint"),
               model = text("model"), account = text("keychainAccount");
    if (!id || !name || !kind || !endpoint || !model || !account)
        return std::nullopt;
    const auto uuid = AIProviderID::parse(*id);
    const auto parsedKind = providerKindFromRaw(*kind);
    if (!uuid || !parsedKind)
        return std::nullopt;
    return AIProvider{*uuid, *name, *parsedKind, *endpoint, *model, *account};
}

std::string encodeProviderList(const std::vector<AIProvider>& providers)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : providers)
        list.push_back(providerToJSON(p));
    // The replace handler turns invalid UTF-8 in a field into U+FFFD; with the default handler
    // dump() would throw. Indent -1 keeps the text on one line.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<AIProvider>> decodeProviderList(std::string_view jsonText)
{
    // With exceptions off, malformed text parses to a discarded value, which is not an array, so
    // it leaves through the same return as valid JSON of another kind.
    nlohmann::json list = nlohmann::json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    std::vector<AIProvider> out;
    for (const auto& record : list) {
        auto p = providerFromJSON(record);
        // Not skipped, so a caller never takes a shortened list for the full one. The text "[]"
        // still succeeds with an empty vector, distinct from nothing.
        if (!p)
            return std::nullopt;
        out.push_back(std::move(*p));
    }
    return out;
}

namespace AIProviderPresets {

const std::vector<AIProviderPreset>& all()
{
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out below stay valid.
    static const std::vector<AIProviderPreset> presets{
        {"openai-compatible", "OpenAI-compatible", AIProviderKind::openAICompat, "", {}},
        {"openai", "OpenAI", AIProviderKind::openAICompat, "https://api.openai.com/v1", {"gpt-4.1", "gpt-4.1-mini", "gpt-4o"}},
        {"anthropic-oai", "Anthropic (OpenAI-compat)", AIProviderKind::openAICompat, "https://api.anthropic.com/v1",
         {"claude-sonnet-4-6", "claude-opus-4-7", "claude-haiku-4-5"}},
        {"openrouter", "OpenRouter", AIProviderKind::openAICompat, "https://openrouter.ai/api/v1",
         {"anthropic/claude-sonnet-4-6", "openai/gpt-4.1", "google/gemini-2.5-pro"}},
        {"groq", "Groq", AIProviderKind::openAICompat, "https://api.groq.com/openai/v1",
         {"llama-3.3-70b-versatile", "qwen-2.5-coder-32b"}},
        {"ollama", "Ollama (local)", AIProviderKind::openAICompat, "http://127.0.0.1:11434/v1", {"llama3.2", "qwen2.5-coder"}},
        {"apple-foundation", "Apple Foundation Models (on-device, macOS 26+)", AIProviderKind::foundationModels, "",
         {"Apple Intelligence (on-device)"}},
        {"anthropic-native", "Anthropic (native, v2)", AIProviderKind::anthropicNative, "https://api.anthropic.com/v1",
         {"claude-sonnet-4-6"}},
    };
    return presets;
}

// Depends on the generic preset staying first in the table.
const AIProviderPreset& openAICompatible() { return all().front(); }

const AIProviderPreset* find(std::string_view id)
{
    for (const auto& p : all())
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace AIProviderPresets

} // namespace norv

namespace {

// The shifted seed makes the result depend on order, so two fields with swapped values normally
// hash differently. Zero mixed into zero gives the constant, not zero.
std::size_t mix(std::size_t seed, std::size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

} // namespace

// Covers the same six fields that operator== compares, so equal providers hash equally. A field
// taken out of the comparison must be taken out here too.
std::size_t std::hash<norv::AIProvider>::operator()(const norv::AIProvider& p) const noexcept
{
    const std::hash<std::string> text;
    std::size_t h = std::hash<norv::AIProviderID>{}(p.id);
    for (const std::string* s : {&p.name, &p.endpoint, &p.model, &p.keychainAccount})
        h = mix(h, text(*s));
    return mix(h, static_cast<std::size_t>(p.kind));
}

std::size_t std::hash<norv::AIProviderPreset>::operator()(const norv::AIProviderPreset& p) const noexcept
{
    const std::hash<std::string> text;
    std::size_t h = mix(mix(text(p.id), text(p.displayName)), text(p.endpoint));
    // Folded in list order, matching the vector comparison in operator==: the same models in
    // another order make a different preset.
    for (const auto& m : p.suggestedModels)
        h = mix(h, text(m));
    return mix(h, static_cast<std::size_t>(p.kind));
}
