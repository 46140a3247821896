/*
 * Turns SVG text into sorted colour runs that do not overlap, and keeps such a list in step with
 * edits. highlightSpans collects tag and attribute runs in one pass and comments in a second, then
 * merges the two lists. shiftSpans adjusts an existing list from the edit's numbers alone, without
 * reading the text. It finds its starting point with firstSpanEndingAfter, a binary search that
 * relies on the runs being sorted and free of overlaps.
 */
#include "ui/source_editor/svg_highlight_spans.h"

#include <QRegularExpression>

#include <algorithm>

namespace norv {

namespace {

// The patterns are compiled once per process; a QRegularExpression is safe to share between
// threads for matching. Unicode properties make \w and \s Unicode classes.
const QRegularExpression& tagRx()
{
    // The name must start with a letter or underscore right after the bracket or slash, so
    // comments and the XML declaration do not match. The middle group is lazy, which leaves the
    // slash of a self-closing tag to the last group.
    static const QRegularExpression rx(QStringLiteral(R"((</?)([A-Za-z_][\w:.-]*)([\s\S]*?)(/?>))"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression& attrRx()
{
    static const QRegularExpression rx(QStringLiteral(R"(([A-Za-z_][\w:.-]*)\s*=\s*("[^"]*"|'[^']*'))"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression& commentRx()
{
    static const QRegularExpression rx(QStringLiteral(R"(<!--[\s\S]*?-->)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

void push(std::vector<HighlightSpan>& out, qsizetype start, qsizetype length, HighlightRole role)
{
    // Callers may pass lengths of zero or less. The merge in highlightSpans does so when a comment
    // starts at or before the run it covers.
    if (length > 0)
        out.push_back({start, length, role});
}

} // namespace

const char* roleName(HighlightRole role)
{
    switch (role) {
    case HighlightRole::plain: return "plain";
    case HighlightRole::tag: return "tag";
    case HighlightRole::attrName: return "attrName";
    case HighlightRole::attrValue: return "attrValue";
    case HighlightRole::comment: return "comment";
    case HighlightRole::punct: return "punct";
    }
    return "?";
}

std::vector<HighlightSpan> highlightSpans(QStringView text, std::stop_token stop)
{
    std::vector<HighlightSpan> tags;
    auto tagMatches = tagRx().globalMatch(text);
    while (tagMatches.hasNext()) {
        if (stop.stop_requested())
            return tags;
        const QRegularExpressionMatch tag = tagMatches.next();
        push(tags, tag.capturedStart(1), tag.capturedLength(1), HighlightRole::punct);
        push(tags, tag.capturedStart(2), tag.capturedLength(2), HighlightRole::tag);
        const qsizetype innerStart = tag.capturedStart(3);
        const qsizetype innerLength = tag.capturedLength(3);
        if (innerLength > 0) {
            // Matches count from the start of the slice, so innerStart is added back. In a rect
            // tag at offset 0 innerStart is 5, and an x after one space is matched at 1 and stored
            // at 6.
            auto attrMatches = attrRx().globalMatch(text.sliced(innerStart, innerLength));
            while (attrMatches.hasNext()) {
                const QRegularExpressionMatch attr = attrMatches.next();
                push(tags, innerStart + attr.capturedStart(1), attr.capturedLength(1), HighlightRole::attrName);
                push(tags, innerStart + attr.capturedStart(2), attr.capturedLength(2), HighlightRole::attrValue);
            }
        }
        push(tags, tag.capturedStart(4), tag.capturedLength(4), HighlightRole::punct);
    }

    std::vector<HighlightSpan> comments;
    auto commentMatches = commentRx().globalMatch(text);
    while (commentMatches.hasNext()) {
        if (stop.stop_requested())
            return tags;
        const QRegularExpressionMatch comment = commentMatches.next();
        push(comments, comment.capturedStart(0), comment.capturedLength(0), HighlightRole::comment);
    }
    if (comments.empty())
        return tags;

    // Both lists are sorted and free of overlaps within themselves; comments cut the tag
    // runs they cover.
    std::vector<HighlightSpan> merged;
    merged.reserve(tags.size() + comments.size());
    std::size_t c = 0;
    for (HighlightSpan span : tags) {
        // A tag run from 10 to 30 with a comment from 15 to 20 becomes 10 to 15, the comment, then
        // 20 to 30. A comment is pushed only once a run, or the rest of one, starts at or past its
        // end, so one comment can cut several runs.
        while (span.length > 0) {
            while (c < comments.size() && comments[c].end() <= span.start)
                merged.push_back(comments[c++]);
            if (c == comments.size() || comments[c].start >= span.end()) {
                merged.push_back(span);
                break;
            }
            // The next comment overlaps this run: keep what lies before it, continue after it.
            push(merged, span.start, comments[c].start - span.start, span.role);
            const qsizetype resume = comments[c].end();
            // The length comes first because end() still needs the old start.
            span.length = std::max<qsizetype>(0, span.end() - resume);
            span.start = resume;
        }
    }
    // Comments that follow or cover the last run have not been pushed yet.
    while (c < comments.size())
        merged.push_back(comments[c++]);
    return merged;
}

void shiftSpans(std::vector<HighlightSpan>& spans, qsizetype position, qsizetype removed, qsizetype added)
{
    const qsizetype editEnd = position + removed;
    const qsizetype delta = added - removed;
    // Runs ending at or before the edit stay; only the few runs the edit touches are rebuilt,
    // the rest shift in place.
    const std::size_t first = firstSpanEndingAfter(spans, position);
    std::size_t consumed = first;
    // For an insertion editEnd equals position, so a run starting exactly there is not consumed
    // and only shifts.
    while (consumed < spans.size() && spans[consumed].start < editEnd)
        ++consumed;
    // [first, consumed) are the runs the replaced range touches (for an insertion: the run
    // it lands inside).
    std::vector<HighlightSpan> rebuilt;
    bool addedGiven = false;
    for (std::size_t i = first; i < consumed; ++i) {
        const HighlightSpan span = spans[i];
        const qsizetype before = std::max<qsizetype>(0, std::min(span.end(), position) - span.start);
        const qsizetype after = std::max<qsizetype>(0, span.end() - std::max(span.start, editEnd));
        // Typed text takes the colour of the run it was typed into.
        const bool takesAdded = !addedGiven && span.start < position;
        addedGiven = addedGiven || takesAdded;
        // Typing 3 characters at 5 into a run from 2 to 10 gives before 3 and after 5, so the run
        // becomes 2 to 13.
        if (takesAdded) {
            push(rebuilt, span.start, before + added + after, span.role);
        } else {
            push(rebuilt, span.start, before, span.role);
            push(rebuilt, std::max(span.start, editEnd) + delta, after, span.role);
        }
    }
    for (std::size_t i = consumed; i < spans.size(); ++i)
        spans[i].start += delta;
    // Follows the shift loop because that loop indexes the old list, and the rebuilt runs already
    // have their new offsets.
    spans.erase(spans.begin() + qsizetype(first), spans.begin() + qsizetype(consumed));
    spans.insert(spans.begin() + qsizetype(first), rebuilt.begin(), rebuilt.end());
}

// With runs from 0 to 4 and 4 to 10, position 4 gives index 1, since a run ending exactly at the
// position is passed over.
std::size_t firstSpanEndingAfter(const std::vector<HighlightSpan>& spans, qsizetype position)
{
    auto it = std::partition_point(spans.begin(), spans.end(),
                                   [position](const HighlightSpan& span) { return span.end() <= position; });
    return std::size_t(it - spans.begin());
}

} // namespace norv
