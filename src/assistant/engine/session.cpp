/*
 * Drives one request through rounds with a chat client. run() builds the instructions, lends the
 * document to a dispatcher, then repeats: stream a reply, count its tokens, run its tool calls and
 * send the results back, until a reply has no calls, an error occurs or a limit is reached. The
 * instructions read the session's document, so they must be built before it moves into the
 * dispatcher; it returns only at the end of the run. Failures inside the rounds become the
 * outcome's error text.
 */
#include "assistant/engine/session.h"
#include "base/decimal_text.h"

#include "assistant/engine/tools.h"

#include <charconv>
#include <limits>
#include <unordered_set>

namespace norv {

namespace {

// Token counts come from a remote reply: sums saturate instead of wrapping.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t out;
    // Addition overflows only when both operands have the same sign, so the sign of b alone picks
    // the limit: the maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::int64_t saturatingMul(std::int64_t a, std::int64_t b)
{
    std::int64_t out;
    // A product with a zero factor cannot overflow, so here both signs are real, and differing
    // signs mean the true product lies below the minimum.
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return out;
}

std::int64_t characters(const std::string& text)
{
    return static_cast<std::int64_t>(AIText::graphemeCount(text));
}

void report(const AISession::ProgressCallback& onProgress, AISessionProgress event)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onProgress)
        onProgress(event);
}

} // namespace

// The client must not be null: collectStreamedResponse calls through it unchecked.
AISession::AISession(std::shared_ptr<AIClient> client, std::optional<SVGDocument> document,
                     std::vector<AIPaletteEntry> palette, bool batchMode, AISessionLimits limits)
    : client_(std::move(client)), limits_(limits), batchMode_(batchMode), palette_(std::move(palette)),
      document_(std::move(document))
{
}

std::string AISession::systemPrompt() const
{
    std::string text =
        "You are Norv, an assistant inside an SVG-editing app. Your job is to carry out the user's intent by emitting "
        "one or more tool calls. Always prefer the most specific tool \u2014 recolor_palette for color changes, "
        "set_attributes for tweaks to existing elements, add_node/remove_node for topology. Reach for "
        "apply_svg_patch_full only when granular edits would be impractical (e.g. the user is asking for a whole new "
        "icon).\n\nAfter mutating, use respond_text to briefly confirm what you changed. If the request is ambiguous, "
        "ask via respond_text instead of guessing.\n\n";
    text += batchMode_ ? "BATCH MODE is active across many SVG files. Palette recolor applies to every file in the batch. "
                         "Structural tools (set_attributes, add_node, remove_node, apply_svg_patch_full) are disabled."
                       : "Single-document mode \u2014 every tool acts on the active SVG.";
    text += "\n\n--- Palette ---\n";
    text += AIPaletteFormatter::summarize(palette_);
    // Count and outline come from one summary, so the heading agrees with the text below it.
    const AITreeSummary summary = AITreeSummarizer::promptOutline(document_);
    const std::int64_t count = summary.nodeCount;
    const std::string& outline = summary.text;
    text += "\n\n--- Tree (" + decimalText(count) + " elements, node_ids stable for this turn) ---\n";
    text += outline;
    return text;
}

std::int64_t AISession::characterBudget(std::int64_t maxTotalTokens)
{
    // Integer division makes 20005 the first budget whose fifth exceeds 4000. A budget of 60000
    // reserves 12000 and leaves 48000 * 4 = 192000 characters; one of 3000 gives -1000 * 4 =
    // -4000, which lets no history in.
    const std::int64_t reserve = maxTotalTokens < 20005 ? 4000 : maxTotalTokens / 5;
    return saturatingMul(saturatingAdd(maxTotalTokens, -reserve), 4);
}

std::vector<AIMessage> AISession::fittingContext(const std::vector<AIMessage>& priorContext, std::int64_t maxTotalTokens,
                                                 std::int64_t usedCharacters)
{
    const std::int64_t budget = characterBudget(maxTotalTokens);
    std::int64_t sum = usedCharacters;
    std::size_t keepFrom = priorContext.size();
    // Walks back from the newest message and stops at the first that does not fit, so the kept
    // part has no gaps. With a budget of 100, 40 used and messages of 10, 50 and 30, oldest first,
    // the sum goes to 70, then 120: only the last is kept, though the first would fit. A message
    // without content costs nothing.
    while (keepFrom > 0) {
        const AIMessage& message = priorContext[keepFrom - 1];
        sum = saturatingAdd(sum, message.content ? characters(*message.content) : 0);
        if (sum > budget)
            break;
        --keepFrom;
    }
    return {priorContext.begin() + static_cast<std::ptrdiff_t>(keepFrom), priorContext.end()};
}

AIResponse AISession::collectStreamedResponse(const std::vector<AIMessage>& messages, const ProgressCallback& onProgress,
                                              std::stop_token stop)
{
    AIEventStream stream = client_->stream(messages, AIToolCatalog::all());
    std::unordered_set<std::int64_t> announced;
    // Events of other types, such as argument fragments, match no branch and are passed over; the
    // complete arguments arrive with the finished response.
    while (auto event = stream.next(stop)) {
        if (auto* delta = std::get_if<AIStreamEvents::ContentDelta>(&*event)) {
            report(onProgress, AISessionProgressEvents::ContentDelta{delta->text});
        } else if (auto* start = std::get_if<AIStreamEvents::ToolCallStart>(&*event)) {
            // Repeated starts for the same index are reported once.
            if (announced.insert(start->index).second)
                report(onProgress, AISessionProgressEvents::ToolCallStart{start->name});
        } else if (auto* finished = std::get_if<AIStreamEvents::Finished>(&*event)) {
            // Leaving the loop drops the stream, which stops whatever still feeds it.
            return std::move(finished->response);
        }
    }
    // A stream that runs dry early is a failed request, so run() does not mistake the partial text
    // for an answer.
    throw AIClientError::transport("stream ended without a .finished event");
}

AISessionOutcome AISession::run(const std::string& userPrompt, const std::vector<AIMessage>& priorContext,
                                const ProgressCallback& onProgress, std::stop_token stop)
{
    AISessionStats stats;
    std::optional<std::string> lastError;
    // Built before any tool runs and sent unchanged in every round.
    std::string instructions;
    try {
        instructions = systemPrompt();
    } catch (const std::exception& e) {
        // Held back rather than returned, because the dispatcher must exist to make an outcome; it
        // is thrown again inside the next try.
        lastError = e.what();
    }
    AIToolDispatcher dispatcher(std::move(document_), palette_, batchMode_);
    // A moved-from optional still claims to hold a value, so it is emptied explicitly.
    document_.reset();

    try {
        if (lastError)
            throw std::runtime_error(*lastError);
        std::vector<AIMessage> messages;
        messages.push_back({AIRole::system, instructions});
        // Instructions and prompt are charged first and sent regardless; only the history is cut
        // to fit.
        const std::int64_t used = saturatingAdd(characters(instructions), characters(userPrompt));
        for (AIMessage& kept : fittingContext(priorContext, limits_.maxTotalTokens, used))
            messages.push_back(std::move(kept));
        messages.push_back({AIRole::user, userPrompt});

        for (std::int64_t index = 0; index < limits_.maxRounds; ++index) {
            AIResponse response;
            try {
                response = collectStreamedResponse(messages, onProgress, stop);
            } catch (const AIClientError& e) {
                // Caught ahead of std::exception so that the client's own description is used. The
                // failed round still counts.
                lastError = e.description();
                stats.rounds = index + 1;
                break;
            } catch (const std::exception& e) {
                lastError = e.what();
                stats.rounds = index + 1;
                break;
            }

            if (response.usage) {
                stats.promptTokens = saturatingAdd(stats.promptTokens, response.usage->promptTokens);
                stats.completionTokens = saturatingAdd(stats.completionTokens, response.usage->completionTokens);
                const std::int64_t total = saturatingAdd(stats.promptTokens, stats.completionTokens);
                // Checked before dispatching, so the tool calls of the reply that breaks the
                // budget are not run. With a limit of 60000, a total of exactly 60000 goes on and
                // 60001 stops. A reply without usage skips the check.
                if (total > limits_.maxTotalTokens) {
                    lastError = "Token budget exceeded (" + decimalText(total) + " > " + decimalText(limits_.maxTotalTokens) + ")";
                    stats.rounds = index + 1;
                    break;
                }
            }

            // The assistant message must precede the tool results, which refer to its calls by id.
            messages.push_back(response.message);
            const auto& calls = response.message.toolCalls;
            if (calls && !calls->empty()) {
                stats.toolCalls = saturatingAdd(stats.toolCalls, static_cast<std::int64_t>(calls->size()));
                std::vector<AIToolResult> results = dispatcher.dispatch(*calls);
                // Reported before the loop below moves the summaries and call ids out of the
                // results.
                report(onProgress, AISessionProgressEvents::Dispatched{results});
                report(onProgress, AISessionProgressEvents::RoundFinished{index});
                for (AIToolResult& result : results)
                    messages.push_back({AIRole::tool, std::move(result.summary), std::nullopt, std::move(result.callID)});
                // The last permitted round still runs its tools, but ends without an error and
                // without another request in which the model could read the results.
                if (index + 1 == limits_.maxRounds) {
                    stats.rounds = limits_.maxRounds;
                    break;
                }
                continue;
            }
            // A listener already received the text as content deltas; without one, the final text
            // goes into the dispatcher's narrative.
            if (onProgress)
                report(onProgress, AISessionProgressEvents::RoundFinished{index});
            else if (response.message.content && !response.message.content->empty())
                dispatcher.appendNarrative(*response.message.content);
            stats.rounds = index + 1;
            break;
        }
    } catch (const std::exception& e) {
        // A failing progress callback or allocation: the run still returns what it has.
        lastError = e.what();
    }

    AISessionOutcome outcome = dispatcher.makeOutcome(stats, std::move(lastError));
    // Taken back after the outcome is made, so document() shows the result of the run.
    document_ = dispatcher.takeDocument();
    return outcome;
}

} // namespace norv
