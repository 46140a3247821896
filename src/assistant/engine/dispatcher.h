#pragma once
// Carries out the tool calls of one assistant run on the run's own copy of the document
// and collects palette changes and replies. Arguments come from a remote model: every one
// is checked, every size is bounded, and anything wrong becomes an "error: " result the
// model can read; no call throws, and no tool reaches the file system or the network.
#include "assistant/engine/messages.h"
#include "assistant/engine/summaries.h"
#include "document/svg_document.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norv {

// One palette change asked for by the assistant.
struct PaletteMutation {
    std::string sourceHex;                // one of the run's palette rows
    std::optional<std::string> targetHex; // canonical "#rrggbb"; none clears the row's target
    std::optional<std::string> tokenName; // as the model gave it; none when it gave none

    bool operator==(const PaletteMutation&) const = default;
};

// The result of one assistant run.
struct AISessionOutcome {
    std::optional<std::string> finalSVG; // present only when a tool changed or replaced the copy
    std::vector<PaletteMutation> paletteMutations;
    std::vector<std::string> narratives;
    AISessionStats stats;
    std::optional<std::string> lastError; // why the run ended early

    bool operator==(const AISessionOutcome&) const = default;
};

class AIToolDispatcher {
public:
    // Largest arguments text read from one call; svg_text for a whole icon fits easily.
    static constexpr std::size_t kMaxArgumentBytes = 8u << 20;
    // Most mappings of one recolor_palette call and attributes of one element edit.
    static constexpr std::size_t kMaxMappings = 1024;
    static constexpr std::size_t kMaxAttributes = 256;

    AIToolDispatcher(std::optional<SVGDocument> document, std::vector<AIPaletteEntry> palette, bool batchMode);

    // Executes the calls in order, one result per call with its id; node ids resolve
    // against the document as it stood when this batch began.
    std::vector<AIToolResult> dispatch(const std::vector<AIToolCall>& calls);

    const std::optional<SVGDocument>& document() const { return document_; }
    std::optional<SVGDocument> takeDocument() { return std::move(document_); }
    const std::vector<PaletteMutation>& paletteMutations() const { return paletteMutations_; }
    const std::vector<std::string>& narratives() const { return narratives_; }
    bool documentReplaced() const { return documentReplaced_; }
    bool astMutated() const { return astMutated_; }
    bool batchMode() const { return batchMode_; }

    // Adds a reply text after those of respond_text (the final reply of a run without a
    // progress callback).
    void appendNarrative(std::string text) { narratives_.push_back(std::move(text)); }
    // The serialized copy (compact) when a tool changed or replaced it, else none.
    std::optional<std::string> finalSVG() const;
    // The outcome of a run from this dispatcher's state and the session's counters.
    AISessionOutcome makeOutcome(const AISessionStats& stats, std::optional<std::string> lastError) const;

private:
    using IndexMap = std::unordered_map<std::string, SVGElementPtr>;

    AIToolResult execute(const AIToolCall& call, const IndexMap& indexMap);
    std::string runRecolor(const AIJSON& args, bool& ok);
    std::string runSetAttributes(const AIJSON& args, const IndexMap& indexMap, bool& ok);
    std::string runAddNode(const AIJSON& args, const IndexMap& indexMap, bool& ok);
    std::string runRemoveNode(const AIJSON& args, const IndexMap& indexMap, bool& ok);
    std::string runApplyFull(const AIJSON& args, bool& ok);
    std::string runRespond(const AIJSON& args, bool& ok);

    std::optional<SVGDocument> document_;
    std::vector<AIPaletteEntry> palette_;
    bool batchMode_ = false;
    std::vector<PaletteMutation> paletteMutations_;
    std::vector<std::string> narratives_;
    bool documentReplaced_ = false;
    bool astMutated_ = false;
};

} // namespace norv
