#pragma once
// Colour runs of SVG source text: tags, attribute names, quoted attribute values, comments
// and tag brackets, found by three fixed patterns over the whole text (tags and comments
// may cross lines). Pure and thread-safe, so large texts can be scanned on a worker.
#include <QStringView>

#include <cstdint>
#include <stop_token>
#include <vector>

namespace norv {

enum class HighlightRole : std::uint8_t { plain, tag, attrName, attrValue, comment, punct };

// One coloured run in UTF-16 offsets.
struct HighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    HighlightRole role = HighlightRole::plain;
    qsizetype end() const { return start + length; }
    bool operator==(const HighlightSpan&) const = default;
};

// Short name of a role, for diagnostics and tests ("tag", "attrName", …).
const char* roleName(HighlightRole role);

// The coloured runs of `text`, sorted by start and never overlapping; plain text has no run.
// Comments win over everything inside them. Returns what it found so far when `stop` is
// requested (the caller drops that result).
std::vector<HighlightSpan> highlightSpans(QStringView text, std::stop_token stop = {});

// Moves the runs to follow an edit that replaced `removed` characters at `position` with
// `added` ones: runs after the edit shift, runs cut by it shrink, runs inside it go.
void shiftSpans(std::vector<HighlightSpan>& spans, qsizetype position, qsizetype removed, qsizetype added);

// Index of the first run that ends after `position` (spans.size() when none).
std::size_t firstSpanEndingAfter(const std::vector<HighlightSpan>& spans, qsizetype position);

} // namespace norv
