#include "document/display_budget.h"
#include "base/decimal_text.h"
#include "document/xml_text.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norv {

namespace {

// Counts stop growing here: a use bomb expands past any integer.
constexpr std::uint64_t kCountCap = 1'000'000'000'000'000ull;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b)
{
    return b >= kCountCap - std::min(a, kCountCap) ? kCountCap : a + b;
}

std::string countText(std::uint64_t value)
{
    return value >= kCountCap ? "more than " + decimalText(kCountCap) : decimalText(value);
}

// A size in whole KB below a megabyte, else whole MB; rounded up.
std::string dataSize(std::uint64_t bytes)
{
    if (bytes < (1u << 20))
        return decimalText((bytes + 1023) >> 10) + " KB";
    return countText((std::min(bytes, kCountCap) + (1u << 20) - 1) >> 20) + " MB";
}

// What the element tree costs to draw: one element and its own path data.
struct Cost {
    std::uint64_t elements = 0;
    std::uint64_t pathBytes = 0;
    void operator+=(const Cost& other)
    {
        elements = add(elements, other.elements);
        pathBytes = add(pathBytes, other.pathBytes);
    }
};

struct Node {
    std::uint32_t end = 0;      // index after the last element of its subtree
    std::uint32_t target = kNone; // the element a use refers to
    std::uint64_t pathBytes = 0;
};

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct Counter {
    XML_Parser xml = nullptr;
    std::stop_token stop;
    std::uint64_t maxStored = 0;
    // Elements in document order with their subtrees; kept only up to maxStored (beyond
    // that the document is refused whatever its uses expand to).
    std::vector<Node> nodes;
    std::vector<std::uint32_t> open;
    std::vector<std::pair<std::uint32_t, std::string>> useRefs;
    std::unordered_map<std::string, std::uint32_t> ids;
    std::uint64_t rawElements = 0;
    std::uint64_t rawPathBytes = 0;
    bool overflowed = false;
    bool stopped = false;

    static void onStart(void* ud, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<Counter*>(ud);
        ++self->rawElements;
        if ((self->rawElements & 4095u) == 0 && self->stop.stop_requested()) {
            self->stopped = true;
            XML_StopParser(self->xml, XML_FALSE);
            return;
        }
        std::uint64_t path = 0;
        const XML_Char* id = nullptr;
        const XML_Char* href = nullptr;
        const XML_Char* xlinkHref = nullptr;
        for (const XML_Char** a = atts; a[0]; a += 2) {
            const std::string_view attr = a[0];
            if (attr == "d" || attr == "points")
                path += std::char_traits<char>::length(a[1]);
            else if (attr == "id")
                id = a[1];
            else if (attr == "href")
                href = a[1];
            else if (localName(attr) == "href" && attr.size() > 5)
                xlinkHref = a[1];
        }
        self->rawPathBytes = add(self->rawPathBytes, path);
        if (self->overflowed || self->nodes.size() >= self->maxStored) {
            self->overflowed = true;
            self->open.push_back(kNone);
            return;
        }
        const auto index = static_cast<std::uint32_t>(self->nodes.size());
        self->nodes.push_back({index + 1, kNone, path});
        self->open.push_back(index);
        if (id)
            self->ids.try_emplace(id, index);
        const XML_Char* ref = href ? href : xlinkHref;
        if (ref && ref[0] == '#' && localName(name) == "use")
            self->useRefs.emplace_back(index, ref + 1);
    }

    static void onEnd(void* ud, const XML_Char*)
    {
        auto* self = static_cast<Counter*>(ud);
        if (self->open.empty())
            return;
        const std::uint32_t index = self->open.back();
        self->open.pop_back();
        if (index != kNone)
            self->nodes[index].end = static_cast<std::uint32_t>(self->nodes.size());
    }

    static int XMLCALL refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }

    static void onSkippedEntity(void*, const XML_Char*, int) {}
};

// The cost of drawing the tree from element 0, each use with a copy of its target. Every
// element and every reference is visited once (results are kept), so this is linear. A
// reference that leads back into an element still being counted is a cycle, which a page
// does not draw: it adds nothing.
Cost expandedCost(const std::vector<Node>& nodes, bool& cycle)
{
    if (nodes.empty())
        return {};
    enum : std::uint8_t { unseen, busy, done };
    std::vector<std::uint8_t> mark(nodes.size(), unseen);
    std::vector<Cost> total(nodes.size());
    struct Frame {
        std::uint32_t node;
        std::uint32_t cursor;
        bool targetSeen;
    };
    std::vector<Frame> stack;
    auto enter = [&](std::uint32_t n) {
        mark[n] = busy;
        total[n] = {1, nodes[n].pathBytes};
        stack.push_back({n, n + 1, false});
    };
    enter(0);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::uint32_t n = f.node;
        std::uint32_t next = kNone;
        if (f.cursor < nodes[n].end) {
            next = f.cursor;
            f.cursor = nodes[next].end;
        } else if (!f.targetSeen) {
            f.targetSeen = true;
            next = nodes[n].target;
            if (next == kNone)
                continue;
        } else {
            mark[n] = done;
            stack.pop_back();
            if (!stack.empty())
                total[stack.back().node] += total[n];
            continue;
        }
        if (mark[next] == done)
            total[n] += total[next];
        else if (mark[next] == unseen)
            enter(next);
        else
            cycle = true;
    }
    return total[0];
}

} // namespace

std::string DisplayBudget::description() const
{
    if (!refusal)
        return {};
    switch (*refusal) {
    case DisplayRefusal::tooManyElements:
        return "too large to display: " + countText(elements) + " elements (the canvas draws at most " +
               decimalText(limits.maxElements) + ")";
    case DisplayRefusal::tooMuchPathData:
        return "too large to display: " + countText(elements) + " elements with " + dataSize(pathDataBytes) +
               " of path data (the canvas draws at most " + dataSize(limits.maxPathDataBytes) + ")";
    case DisplayRefusal::entityBomb:
        return "too large to display: its entities expand too far (possible entity bomb)";
    }
    return {};
}

DisplayBudget measureDisplayBudget(std::string_view svg, const DisplayLimits& limits, std::stop_token stop)
{
    DisplayBudget out;
    out.limits = limits;
    std::unique_ptr<XML_ParserStruct, ExpatDeleter> xml(XML_ParserCreate("UTF-8"));
    if (!xml) {
        out.readError = "out of memory";
        return out;
    }
    Counter counter;
    counter.xml = xml.get();
    counter.stop = stop;
    counter.maxStored = std::min<std::uint64_t>(limits.maxElements, kNone - 1);
    XML_SetUserData(xml.get(), &counter);
    XML_SetElementHandler(xml.get(), &Counter::onStart, &Counter::onEnd);
    // The same reading rules as the document parser: internal entities expanded within
    // expat's amplification limits, external ones never read.
    XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(xml.get(), &Counter::refuseExternalEntity);
    XML_SetSkippedEntityHandler(xml.get(), &Counter::onSkippedEntity);

    constexpr std::size_t kSlice = std::size_t{1} << 24;
    std::size_t offset = 0;
    do {
        const std::size_t n = std::min(kSlice, svg.size() - offset);
        const bool last = offset + n == svg.size();
        if (XML_Parse(xml.get(), svg.data() + offset, static_cast<int>(n), last) != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(xml.get());
            if (counter.stopped) {
                out.stopped = true;
                return out;
            }
            if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
                out.refusal = DisplayRefusal::entityBomb;
            out.readError = XML_ErrorString(code);
            break;
        }
        offset += n;
    } while (offset < svg.size());

    // Elements left open by a read error end where the reading stopped.
    for (const std::uint32_t index : counter.open)
        if (index != kNone)
            counter.nodes[index].end = static_cast<std::uint32_t>(counter.nodes.size());
    counter.open.clear();
    if (counter.overflowed) {
        out.elements = counter.rawElements;
        out.pathDataBytes = counter.rawPathBytes;
    } else {
        for (auto& [use, id] : counter.useRefs)
            if (const auto it = counter.ids.find(id); it != counter.ids.end())
                counter.nodes[use].target = it->second;
        const Cost cost = expandedCost(counter.nodes, out.useCycle);
        out.elements = cost.elements;
        out.pathDataBytes = cost.pathBytes;
    }
    if (!out.refusal) {
        if (out.elements > limits.maxElements)
            out.refusal = DisplayRefusal::tooManyElements;
        else if (out.pathDataBytes > limits.maxPathDataBytes)
            out.refusal = DisplayRefusal::tooMuchPathData;
    }
    return out;
}

} // namespace norv
