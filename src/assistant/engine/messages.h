#pragma once
// The values that pass through the assistant engine: chat messages, replies with their token
// usage, streamed reply events, the counters of one run and the progress a run reports. The
// tool vocabulary they carry (tool names, calls and results) is declared here too, so that
// every part of the engine shares one definition; the tool catalogue builds on it.
#include "assistant/engine/json_value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norv {

// The six editing tools, each named on the wire by its fixed text.
enum class AIToolName { recolorPalette, setAttributes, addNode, removeNode, applyFullSVG, respondText };

inline constexpr std::array<AIToolName, 6> kAllAIToolNames{
    AIToolName::recolorPalette, AIToolName::setAttributes, AIToolName::addNode,
    AIToolName::removeNode, AIToolName::applyFullSVG, AIToolName::respondText};

// The wire name, e.g. "apply_svg_patch_full".
std::string_view toolWireName(AIToolName name);
// The tool with exactly this wire name (case-sensitive), else nothing.
std::optional<AIToolName> toolNameFromWire(std::string_view wire);

// One tool offered to a chat model.
struct AITool {
    AIToolName name{};
    std::string description;
    AIJSON parameters; // a JSON Schema object
    friend bool operator==(const AITool&, const AITool&) = default;
};

// One call the model asked for; `arguments` is the raw JSON text as the model wrote it.
struct AIToolCall {
    std::string id;
    AIToolName name{};
    std::string arguments;
    friend bool operator==(const AIToolCall&, const AIToolCall&) = default;
};

// The outcome of one call; a result with ok false has a summary beginning "error: ".
struct AIToolResult {
    std::string callID;
    bool ok = false;
    std::string summary;
    friend bool operator==(const AIToolResult&, const AIToolResult&) = default;
};

enum class AIRole { system, user, assistant, tool };

// "system", "user", "assistant" or "tool".
std::string_view roleRawValue(AIRole role);
// The role with exactly this raw text, else nothing.
std::optional<AIRole> roleFromRaw(std::string_view raw);

// One message of a conversation.
struct AIMessage {
    AIRole role = AIRole::user;
    std::optional<std::string> content = std::nullopt;
    std::optional<std::vector<AIToolCall>> toolCalls = std::nullopt;
    std::optional<std::string> toolCallID = std::nullopt;
    friend bool operator==(const AIMessage&, const AIMessage&) = default;
};

// Token counts of one reply.
struct AIUsage {
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t totalTokens() const { return promptTokens + completionTokens; }
    friend bool operator==(const AIUsage&, const AIUsage&) = default;
};

// One whole reply of a model.
struct AIResponse {
    AIMessage message;
    std::optional<AIUsage> usage = std::nullopt; // absent when the provider reported none
    friend bool operator==(const AIResponse&, const AIResponse&) = default;
};

// The counters of one run.
struct AISessionStats {
    std::int64_t rounds = 0;
    std::int64_t toolCalls = 0;
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t totalTokens() const { return promptTokens + completionTokens; }
    friend bool operator==(const AISessionStats&, const AISessionStats&) = default;
};

// One event of a streamed reply.
namespace AIStreamEvents {
struct ContentDelta {
    std::string text;
    friend bool operator==(const ContentDelta&, const ContentDelta&) = default;
};
struct ToolCallStart {
    std::int64_t index = 0;
    std::string id;
    AIToolName name{};
    friend bool operator==(const ToolCallStart&, const ToolCallStart&) = default;
};
struct ToolCallArgsDelta {
    std::int64_t index = 0;
    std::string delta;
    friend bool operator==(const ToolCallArgsDelta&, const ToolCallArgsDelta&) = default;
};
struct Finished {
    AIResponse response;
    friend bool operator==(const Finished&, const Finished&) = default;
};
} // namespace AIStreamEvents

using AIStreamEvent = std::variant<AIStreamEvents::ContentDelta, AIStreamEvents::ToolCallStart,
                                   AIStreamEvents::ToolCallArgsDelta, AIStreamEvents::Finished>;

// What a running session reports to its caller (the session type names it Progress).
namespace AISessionProgressEvents {
struct ContentDelta {
    std::string text;
    friend bool operator==(const ContentDelta&, const ContentDelta&) = default;
};
struct ToolCallStart {
    AIToolName name{};
    friend bool operator==(const ToolCallStart&, const ToolCallStart&) = default;
};
struct Dispatched {
    std::vector<AIToolResult> results;
    friend bool operator==(const Dispatched&, const Dispatched&) = default;
};
struct RoundFinished {
    std::int64_t roundIndex = 0;
    friend bool operator==(const RoundFinished&, const RoundFinished&) = default;
};
} // namespace AISessionProgressEvents

using AISessionProgress = std::variant<AISessionProgressEvents::ContentDelta, AISessionProgressEvents::ToolCallStart,
                                       AISessionProgressEvents::Dispatched, AISessionProgressEvents::RoundFinished>;

} // namespace norv
