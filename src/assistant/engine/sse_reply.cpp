/*
 * Rebuilds one chat reply from the lines of a server-sent event stream. consume() takes a line at
 * a time, emits an event for each new piece and gathers text, tool calls and usage;
 * applyFragment() joins the pieces of a call by index. finish() turns the gathered state into a
 * response, and reset() must come before the assembler is used for another reply.
 */
#include "assistant/engine/sse_reply.h"

namespace norv {

std::int64_t integerOr(const AIJSON* value, std::int64_t fallback)
{
    if (!value)
        return fallback;
    return value->intValue().value_or(fallback);
}

// Returns false only for the end marker. Blank lines, other fields and unusable payloads return
// true, so one bad line does not end the reply.
bool AISSEReplyAssembler::consume(std::string_view line, const Emit& emit)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    constexpr std::string_view kData = "data:";
    // substr shortens the count at the end of the line, so a line under five characters simply
    // compares unequal.
    if (line.substr(0, kData.size()) != kData)
        return true;
    std::string_view payload = line.substr(kData.size());
    if (!payload.empty() && payload.front() == ' ')
        payload.remove_prefix(1);
    if (payload == "[DONE]")
        return false;
    AIJSON chunk;
    try {
        chunk = AIJSON::decode(payload);
    } catch (const AIJSONError&) {
        return true;
    }
    if (chunk.kind() != AIJSON::Kind::object)
        return true;
    if (const AIJSON::Array* choices = chunk["choices"] ? chunk["choices"]->arrayPtr() : nullptr) {
        for (const AIJSON& choice : *choices) {
            const AIJSON* delta = choice["delta"];
            if (!delta || delta->kind() != AIJSON::Kind::object)
                continue;
            if (const AIJSON* content = (*delta)["content"]; content && content->stringPtr() && !content->stringPtr()->empty()) {
                text_ += *content->stringPtr();
                emit(AIStreamEvents::ContentDelta{*content->stringPtr()});
            }
            if (const AIJSON* calls = (*delta)["tool_calls"]; calls && calls->arrayPtr())
                for (const AIJSON& fragment : *calls->arrayPtr())
                    if (fragment.kind() == AIJSON::Kind::object)
                        applyFragment(fragment, emit);
        }
    }
    // Handled apart from the choices, so a chunk that carries only usage still counts. A later
    // report replaces the earlier one instead of adding to it.
    if (const AIJSON* usage = chunk["usage"]; usage && usage->kind() == AIJSON::Kind::object) {
        const AIJSON* prompt = (*usage)["prompt_tokens"];
        const AIJSON* completion = (*usage)["completion_tokens"];
        usage_ = AIUsage{integerOr(prompt, 0), integerOr(completion, 0)};
    }
    return true;
}

void AISSEReplyAssembler::applyFragment(const AIJSON& fragment, const Emit& emit)
{
    // A fragment without an index belongs to call 0.
    const std::int64_t index = integerOr(fragment["index"], 0);
    const AIJSON* function = fragment["function"];
    if (function && function->kind() != AIJSON::Kind::object)
        function = nullptr;
    // A call opens with the first fragment that has an id and a known tool name; later ones need
    // only the index. An unknown name opens nothing, so its arguments are dropped below.
    if (!calls_.count(index)) {
        const AIJSON* id = fragment["id"];
        if (id && id->stringPtr() && function) {
            const AIJSON* name = (*function)["name"];
            const auto tool = name && name->stringPtr() ? toolNameFromWire(*name->stringPtr()) : std::nullopt;
            if (tool) {
                calls_.emplace(index, PendingCall{*id->stringPtr(), *tool, {}});
                emit(AIStreamEvents::ToolCallStart{index, *id->stringPtr(), *tool});
            }
        }
    }
    if (!function)
        return;
    const AIJSON* arguments = (*function)["arguments"];
    if (!arguments || !arguments->stringPtr() || arguments->stringPtr()->empty())
        return;
    const auto it = calls_.find(index);
    if (it == calls_.end())
        return;
    // Pieces are joined as raw text because one alone need not be valid JSON: {"a" followed by :1}
    // becomes {"a":1}.
    it->second.arguments += *arguments->stringPtr();
    emit(AIStreamEvents::ToolCallArgsDelta{index, *arguments->stringPtr()});
}

// Leaves the gathered state untouched. Empty text and an empty call list stay unset in the
// message, not present but empty.
AIResponse AISSEReplyAssembler::finish() const
{
    AIMessage message{AIRole::assistant};
    if (!text_.empty())
        message.content = text_;
    if (!calls_.empty()) {
        std::vector<AIToolCall> calls;
        for (const auto& [index, call] : calls_)
            calls.push_back(AIToolCall{call.id, call.name, call.arguments});
        message.toolCalls = std::move(calls);
    }
    return AIResponse{std::move(message), usage_};
}

void AISSEReplyAssembler::reset()
{
    // Old state would leak into the next reply: text would be appended to, and a reused index
    // would extend the old call instead of opening a new one.
    text_.clear();
    calls_.clear();
    usage_.reset();
}

} // namespace norv
