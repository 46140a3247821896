#pragma once
// The two texts through which a model sees the document: a palette table with colour
// roles and an element outline with node ids ("n" + pre-order position, root "n0"), plus
// the index map that resolves those ids for the editing tools. Pure functions.
#include "document/svg_document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norv {

// One palette row handed to an assistant run.
struct AIPaletteEntry {
    std::string sourceHex;                       // canonical "#rrggbb"; identifies the row
    std::optional<std::string> currentTargetHex; // the colour it is mapped to now
    std::optional<std::string> tokenName;        // its semantic label
    std::int64_t count = 0;                      // uses in the document

    bool operator==(const AIPaletteEntry&) const = default;
};

namespace PaletteRoleHeuristic {
enum class Role { dominant, accent, neutral };
// "dominant", "accent" or "neutral".
std::string_view rawValue(Role role);
// The role with exactly that raw value, or nullopt.
std::optional<Role> roleFromRawValue(std::string_view text);
// One role per entry, in the given order: the first entry of the highest count is
// dominant, the others neutral or accent by saturation and brightness.
std::vector<Role> assign(const std::vector<AIPaletteEntry>& entries);
} // namespace PaletteRoleHeuristic

namespace AIPaletteFormatter {
// One line per row, most used first (stable), with target, label, count and role;
// "(palette empty)" for no rows.
std::string summarize(const std::vector<AIPaletteEntry>& entries);
} // namespace AIPaletteFormatter

struct AITreeSummary {
    std::string text;               // outline lines joined with "\n"
    std::int64_t nodeCount = 0;     // every element, listed or not
    std::int64_t truncatedTail = 0; // elements past the listing limit
};

namespace AITreeSummarizer {
// Outline of the first maxNodes elements in document order, long values cut to
// maxAttrLength characters (viewBox always to 64); later elements are only counted.
AITreeSummary summarize(const SVGDocument& document, std::size_t maxNodes, std::size_t maxAttrLength);
// Node id to element for every element of the document, without limit.
std::unordered_map<std::string, SVGElementPtr> indexMap(const SVGDocument& document);
// The outline a model prompt carries: 200 elements, values cut to 64 characters;
// "(no document loaded)" and no nodes when there is no document or it has no root.
AITreeSummary promptOutline(const std::optional<SVGDocument>& document);
} // namespace AITreeSummarizer

namespace AIText {
// User-perceived characters (grapheme clusters) of UTF-8 text; invalid bytes count one each.
std::size_t graphemeCount(std::string_view text);
// The text cut after its first `limit` grapheme clusters (the whole text when shorter).
std::string_view graphemePrefix(std::string_view text, std::size_t limit);
} // namespace AIText

} // namespace norv
