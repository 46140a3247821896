#pragma once
// Reading a streamed chat reply: server-sent-event lines in, reply events out, with the tool
// calls assembled from their fragments and the last token usage kept.
#include "assistant/engine/messages.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

class AISSEReplyAssembler {
public:
    using Emit = std::function<void(AIStreamEvent)>;

    // Applies one line of the event stream, emitting content and tool-call events; false once
    // the line is the end marker "[DONE]" (later lines must not be fed).
    bool consume(std::string_view line, const Emit& emit);
    // The whole reply from what arrived: tool calls by ascending index, empty text as absent.
    AIResponse finish() const;
    // Forgets the text, tool calls and usage (a retried request starts afresh).
    void reset();

private:
    void applyFragment(const AIJSON& fragment, const Emit& emit);

    struct PendingCall {
        std::string id;
        AIToolName name{};
        std::string arguments;
    };
    std::string text_;
    std::map<std::int64_t, PendingCall> calls_;
    std::optional<AIUsage> usage_;
};

// Number payload truncated toward zero, or `fallback` when the value is absent or no number.
std::int64_t integerOr(const AIJSON* value, std::int64_t fallback);

} // namespace norv
