/*
 * Turns an SVG document and its palette into short texts for a model, and maps the ids in the
 * outline back to elements. Two pieces are shared. The grapheme walk measures and cuts attribute
 * values, and the pre-order walk serves both the outline and the id map, which is why an id
 * printed in one finds the same element in the other as long as the tree is unchanged between the
 * calls. Palette rows are sorted first and then given roles. The only state kept between calls is
 * a break iterator per thread and a constant name set.
 */
#include "assistant/engine/summaries.h"
#include "base/decimal_text.h"
#include "base/text_trim.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_set>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace norv {

namespace AIText {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// One character break iterator per thread: opening one loads rule data.
UBreakIterator* characterBreaks()
{
    // The result of the first call on a thread is kept until that thread ends, a failed open
    // included: the null pointer is stored, the open is not tried again there, and walkClusters
    // uses its fallback for each later text.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            it = nullptr;
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(it);
    }();
    return iterator.get();
}

// Byte offset after the first `limit` clusters, or npos when the text has no more than
// `limit`; `count` receives the clusters walked.
std::size_t walkClusters(std::string_view text, std::size_t limit, std::size_t& count)
{
    count = 0;
    if (text.empty())
        return std::string_view::npos;
    UBreakIterator* it = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    // Opening the text as UTF-8 makes the iterator report byte offsets, so a boundary can be used
    // directly to cut the string_view.
    UText* ut = it ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr;
    if (ut)
        ubrk_setUText(it, ut, &status);
    if (!it || !ut || U_FAILURE(status)) {
        // No ICU data: fall back to code points, still a bounded walk.
        if (ut)
            utext_close(ut);
        // Counts the bytes that start a code point and skips continuation bytes (10xxxxxx). The
        // two bytes C3 A9 count once, but a letter followed by a combining accent counts twice
        // here, where ICU would see one cluster.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            if (count == limit)
                return i;
            ++count;
        }
        return std::string_view::npos;
    }
    std::size_t result = std::string_view::npos;
    int32_t pos = ubrk_first(it);
    for (int32_t next = ubrk_next(it); next != UBRK_DONE; next = ubrk_next(it)) {
        // The limit is tested only when a further cluster exists, so text of exactly `limit`
        // clusters yields npos. For "abc" and limit 2, the boundaries 1 and 2 raise the count to
        // 2, then boundary 3 finds the limit reached and the result is pos, 2.
        if (count == limit) {
            result = static_cast<std::size_t>(pos);
            break;
        }
        ++count;
        pos = next;
    }
    // Detach the iterator from the text before it goes away.
    UErrorCode ignored = U_ZERO_ERROR;
    ubrk_setText(it, nullptr, 0, &ignored);
    utext_close(ut);
    return result;
}

} // namespace

std::size_t graphemeCount(std::string_view text)
{
    std::size_t count = 0;
    // The largest size_t serves as a limit that is never reached, so the walk runs to the end of
    // the text.
    walkClusters(text, static_cast<std::size_t>(-1), count);
    return count;
}

// The result is a view into `text`, so it must not outlive the bytes it was given.
std::string_view graphemePrefix(std::string_view text, std::size_t limit)
{
    std::size_t count = 0;
    std::size_t end = walkClusters(text, limit, count);
    return end == std::string_view::npos ? text : text.substr(0, end);
}

} // namespace AIText

namespace {

struct HSB {
    double hue = 0, saturation = 0, brightness = 0;
};

// Hue, saturation and brightness of "#rgb" or "#rrggbb" (blanks around, "#" optional);
// all zero for anything else.
HSB parseHSB(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::string digits;
    if (text.size() == 3) {
        // Each digit of the short form is doubled, so "f80" becomes "ff8800" and both forms share
        // the code below.
        for (char c : text) {
            digits += c;
            digits += c;
        }
    } else if (text.size() == 6) {
        digits = std::string(text);
    } else {
        return {};
    }
    double channel[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hexDigitValue(digits[2 * i]), lo = hexDigitValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        channel[i] = (hi * 16 + lo) / 255.0;
    }
    const double r = channel[0], g = channel[1], b = channel[2];
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
    HSB hsb;
    hsb.brightness = maxC;
    hsb.saturation = maxC == 0 ? 0 : (maxC - minC) / maxC;
    // Grey has no hue and would divide by zero, so it keeps hue 0. Otherwise the largest channel
    // picks the sector: "#ff8800" has red on top, giving 60 * (0.533 - 0) / 1, about 32 degrees.
    // With red on top and more blue than green the value is negative and is turned by 360.
    if (maxC != minC) {
        const double d = maxC - minC;
        double h;
        if (maxC == r)
            h = 60 * (g - b) / d;
        else if (maxC == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
        if (h < 0)
            h += 360;
        hsb.hue = h;
    }
    return hsb;
}

} // namespace

namespace PaletteRoleHeuristic {

std::string_view rawValue(Role role)
{
    switch (role) {
    case Role::dominant: return "dominant";
    case Role::accent: return "accent";
    case Role::neutral: return "neutral";
    }
    return "neutral";
}

// Compares against rawValue itself, so the two directions cannot drift apart. A new role must also
// be added to this list.
std::optional<Role> roleFromRawValue(std::string_view text)
{
    for (Role role : {Role::dominant, Role::accent, Role::neutral})
        if (rawValue(role) == text)
            return role;
    return std::nullopt;
}

std::vector<Role> assign(const std::vector<AIPaletteEntry>& entries)
{
    std::vector<Role> roles;
    if (entries.empty())
        return roles;
    std::size_t dominant = 0;
    // The strict comparison keeps the earliest entry when counts are equal.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].count > entries[dominant].count)
            dominant = i;
    roles.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == dominant) {
            roles.push_back(Role::dominant);
            continue;
        }
        const HSB hsb = parseHSB(entries[i].sourceHex);
        // Very bright colours get a wider neutral range. "#cce0ff" has saturation 0.2 at
        // brightness 1 and is neutral, while "#8080a0" has the same saturation at brightness 0.63
        // and is an accent. An unreadable hex parses as all zero and so ends up neutral.
        const bool neutral = hsb.saturation < 0.12 || (hsb.brightness > 0.88 && hsb.saturation < 0.22);
        roles.push_back(neutral ? Role::neutral : Role::accent);
    }
    return roles;
}

} // namespace PaletteRoleHeuristic

namespace AIPaletteFormatter {

std::string summarize(const std::vector<AIPaletteEntry>& entries)
{
    if (entries.empty())
        return "(palette empty)";
    std::vector<AIPaletteEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AIPaletteEntry& a, const AIPaletteEntry& b) { return a.count > b.count; });
    // Roles are assigned after sorting so that roles[i] belongs to sorted[i]. The first row then
    // has the highest count and is the dominant one.
    const auto roles = PaletteRoleHeuristic::assign(sorted);
    std::string out;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const AIPaletteEntry& e = sorted[i];
        if (i > 0)
            out += '\n';
        out += e.sourceHex;
        if (e.currentTargetHex)
            out += " \u2192 " + *e.currentTargetHex;
        if (e.tokenName)
            out += " [" + *e.tokenName + "]";
        out += " \u00B7 " + decimalText(e.count) + " uses \u00B7 ";
        out += PaletteRoleHeuristic::rawValue(roles[i]);
    }
    return out;
}

} // namespace AIPaletteFormatter

namespace AITreeSummarizer {

namespace {

// The views point at string literals, which live as long as the program, so the set owns no text.
const std::unordered_set<std::string_view>& priorityAttrs()
{
    static const std::unordered_set<std::string_view> names = {
        "id", "class", "fill", "stroke", "stroke-width", "x", "y", "width",
        "height", "cx", "cy", "r", "rx", "ry", "viewBox", "transform"};
    return names;
}

// Values of d and points can be huge, so only their length is given. Whatever the source order,
// shown values come first, then lengths, then the number of remaining attributes: d="M0 0"
// fill="red" data-a="1" becomes fill="red" d.len=4 +1 attrs.
std::string formatAttributes(const SVGElement& element, std::size_t maxAttrLength)
{
    std::string shown, lengths;
    std::size_t others = 0;
    for (const SVGAttribute& a : element.attributes) {
        if (a.name == "d" || a.name == "points") {
            lengths += " " + a.name + ".len=" + decimalText(static_cast<std::int64_t>(AIText::graphemeCount(a.value)));
        } else if (priorityAttrs().count(a.name)) {
            const std::size_t limit = a.name == "viewBox" ? 64 : maxAttrLength;
            std::string_view cut = AIText::graphemePrefix(a.value, limit);
            shown += " " + a.name + "=\"";
            shown += cut;
            // `cut` is a prefix of the value, so a smaller byte size means something was removed.
            // The ellipsis comes on top of the limit.
            if (cut.size() < a.value.size())
                shown += "\u2026";
            shown += '"';
        } else {
            ++others;
        }
    }
    std::string out = shown + lengths;
    if (others > 0)
        out += " +" + decimalText(static_cast<std::int64_t>(others)) + " attrs";
    return out;
}

// Calls visit(element, depth) for every element under root in pre-order, without
// recursion: documents grown by tools are not bound by the parser's depth limit.
template <typename Visit>
void preorder(const SVGElementPtr& root, Visit&& visit)
{
    if (!root)
        return;
    // A frame is an element already visited plus the index of its next child to look at. Frames
    // hold plain pointers, so `visit` must not change the tree during the walk.
    struct Frame {
        const SVGElement* element;
        std::size_t next;
    };
    visit(root, 0);
    std::vector<Frame> stack{{root.get(), 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& children = top.element->children;
        while (top.next < children.size() && children[top.next].kind != SVGNode::Kind::element)
            ++top.next;
        if (top.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may reallocate the stack and leave `top`
        // dangling. `child` refers into the element's own list and is not affected.
        const SVGElementPtr& child = children[top.next++].element;
        if (!child)
            continue;
        // Before the push the stack holds just the ancestors of the child, so its size is the
        // depth: 1 for children of the root.
        const std::size_t depth = stack.size();
        visit(child, depth);
        stack.push_back({child.get(), 0});
    }
}

} // namespace

AITreeSummary promptOutline(const std::optional<SVGDocument>& document)
{
    if (!document || !document->root)
        return AITreeSummary{"(no document loaded)", 0, 0};
    return summarize(*document, 200, 64);
}

AITreeSummary summarize(const SVGDocument& document, std::size_t maxNodes, std::size_t maxAttrLength)
{
    AITreeSummary summary;
    std::string text;
    std::size_t listed = 0, unlisted = 0;
    // `listed` is both the number of lines so far and the next id, since elements are listed
    // without gaps until the limit. With maxNodes 200 and 203 elements the lines run from n0 to
    // n199, the tail says +3, nodeCount is 203 and truncatedTail is 3.
    preorder(document.root, [&](const SVGElementPtr& element, std::size_t depth) {
        // Past the limit every element is only counted, which equals counting the
        // subtree of the first unlisted element and of each later one.
        if (listed >= maxNodes) {
            ++unlisted;
            return;
        }
        if (listed > 0)
            text += '\n';
        text.append(2 * depth, ' ');
        text += "n" + decimalText(static_cast<std::int64_t>(listed)) + " <" + element->name;
        text += formatAttributes(*element, maxAttrLength);
        text += '>';
        ++listed;
    });
    if (unlisted > 0) {
        if (!text.empty())
            text += '\n';
        text += "  \u2026 +" + decimalText(static_cast<std::int64_t>(unlisted)) + " more nodes (use a tool call to drill in)";
    }
    summary.text = std::move(text);
    summary.nodeCount = static_cast<std::int64_t>(listed + unlisted);
    summary.truncatedTail = static_cast<std::int64_t>(unlisted);
    return summary;
}

std::unordered_map<std::string, SVGElementPtr> indexMap(const SVGDocument& document)
{
    std::unordered_map<std::string, SVGElementPtr> map;
    std::int64_t counter = 0;
    // Must number elements exactly as summarize does, through the same walk. Numbering restarts at
    // each call, so adding or removing an element can shift the ids of those after it, and a map
    // built earlier no longer matches a new outline.
    preorder(document.root, [&](const SVGElementPtr& element, std::size_t) {
        map.emplace("n" + decimalText(counter++), element);
    });
    return map;
}

} // namespace AITreeSummarizer

} // namespace norv
