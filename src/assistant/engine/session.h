#pragma once
// One request of the user carried out against a chat model over HTTP: instructions with
// the palette and element outline, as much earlier conversation as fits, then rounds of
// streamed replies whose tool calls edit the run's own copy of the document, within a
// round limit and a token budget. run() never throws: every problem ends in the outcome.
#include "assistant/engine/ai_client.h"
#include "assistant/engine/dispatcher.h"
#include "assistant/engine/messages.h"
#include "assistant/engine/summaries.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace norv {

struct AISessionLimits {
    std::int64_t maxRounds = 6;          // model calls of one run, not negative
    std::int64_t maxTotalTokens = 60000; // prompt plus completion tokens over all replies

    bool operator==(const AISessionLimits&) const = default;
};

class AISession {
public:
    using Progress = AISessionProgress;
    // Called on the running thread, in event order; must not block.
    using ProgressCallback = std::function<void(const AISessionProgress&)>;

    // The document is this run's own tree (nothing else may hold it); none when nothing is loaded.
    AISession(std::shared_ptr<AIClient> client, std::optional<SVGDocument> document,
              std::vector<AIPaletteEntry> palette, bool batchMode, AISessionLimits limits);

    // Runs the request once; `priorContext` is the earlier conversation, oldest first. A
    // stop request ends the run like a failed request (the outcome names it).
    AISessionOutcome run(const std::string& userPrompt, const std::vector<AIMessage>& priorContext,
                         const ProgressCallback& onProgress = {}, std::stop_token stop = {});

    // The instructions text: persona, mode, palette table and element outline.
    std::string systemPrompt() const;
    // The earlier messages that fit the character budget, newest kept first, in their order.
    static std::vector<AIMessage> fittingContext(const std::vector<AIMessage>& priorContext, std::int64_t maxTotalTokens,
                                                 std::int64_t usedCharacters);
    // Characters of earlier conversation allowed for a token budget (4 characters a token,
    // less a reserve of a fifth of the budget, at least 4000 tokens); may be negative.
    static std::int64_t characterBudget(std::int64_t maxTotalTokens);

    // After run(): the dispatcher's document, edited or replaced.
    const std::optional<SVGDocument>& document() const { return document_; }
    const AISessionLimits& limits() const { return limits_; }
    bool batchMode() const { return batchMode_; }

private:
    AIResponse collectStreamedResponse(const std::vector<AIMessage>& messages, const ProgressCallback& onProgress,
                                       std::stop_token stop);

    std::shared_ptr<AIClient> client_;
    AISessionLimits limits_;
    bool batchMode_ = false;
    std::vector<AIPaletteEntry> palette_;
    std::optional<SVGDocument> document_;
};

} // namespace norv
