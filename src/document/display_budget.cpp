#include "document/display_budget.h"
#include "base/decimal_text.h"
#include "document/svg_document.h"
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

    // One element's start, its attributes handed to `attributes` one by one as (name, value):
    // counted, and kept while there is room.
    template <class Attributes>
    void start(std::string_view name, const Attributes& attributes)
    {
        ++rawElements;
        std::uint64_t path = 0;
        std::string_view id, href, xlinkHref;
        bool hasID = false, hasHref = false, hasXlinkHref = false;
        attributes([&](std::string_view attr, std::string_view value) {
            if (attr == "d" || attr == "points") {
                path += value.size();
            } else if (attr == "id") {
                id = value;
                hasID = true;
            } else if (attr == "href") {
                href = value;
                hasHref = true;
            } else if (localName(attr) == "href" && attr.size() > 5) {
                xlinkHref = value;
                hasXlinkHref = true;
            }
        });
        rawPathBytes = add(rawPathBytes, path);
        if (overflowed || nodes.size() >= maxStored) {
            overflowed = true;
            open.push_back(kNone);
            return;
        }
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({index + 1, kNone, path});
        open.push_back(index);
        if (hasID)
            ids.try_emplace(std::string(id), index);
        const std::string_view ref = hasHref ? href : xlinkHref;
        if ((hasHref || hasXlinkHref) && !ref.empty() && ref[0] == '#' && localName(name) == "use")
            useRefs.emplace_back(index, std::string(ref.substr(1)));
    }

    void end()
    {
        if (open.empty())
            return;
        const std::uint32_t index = open.back();
        open.pop_back();
        if (index != kNone)
            nodes[index].end = static_cast<std::uint32_t>(nodes.size());
    }

    static void onStart(void* ud, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<Counter*>(ud);
        if (((self->rawElements + 1) & 4095u) == 0 && self->stop.stop_requested()) {
            ++self->rawElements;
            self->stopped = true;
            XML_StopParser(self->xml, XML_FALSE);
            return;
        }
        self->start(name, [atts](const auto& each) {
            for (const XML_Char** a = atts; a[0]; a += 2)
                each(std::string_view(a[0]), std::string_view(a[1]));
        });
    }

    static void onEnd(void* ud, const XML_Char*) { static_cast<Counter*>(ud)->end(); }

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

// The counts of what the counter met, judged against out.limits (no refusal is replaced).
void settle(Counter& counter, DisplayBudget& out)
{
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
        if (out.elements > out.limits.maxElements)
            out.refusal = DisplayRefusal::tooManyElements;
        else if (out.pathDataBytes > out.limits.maxPathDataBytes)
            out.refusal = DisplayRefusal::tooMuchPathData;
    }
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

    settle(counter, out);
    return out;
}

DisplayBudget measureDisplayBudget(const SVGElement& root, const DisplayLimits& limits)
{
    DisplayBudget out;
    out.limits = limits;
    Counter counter;
    counter.maxStored = std::min<std::uint64_t>(limits.maxElements, kNone - 1);
    // Depth first in document order, as a reader meets the start and end tags; without
    // recursion, as a tree can be as deep as the parser allows.
    struct Open {
        const SVGElement* element;
        std::size_t next; // the child to look at next
    };
    std::vector<Open> path;
    const auto enter = [&](const SVGElement& element) {
        counter.start(element.name, [&element](const auto& each) {
            for (const SVGAttribute& attribute : element.attributes)
                each(std::string_view(attribute.name), std::string_view(attribute.value));
        });
        path.push_back({&element, 0});
    };
    enter(root);
    while (!path.empty()) {
        Open& at = path.back();
        const std::vector<SVGNode>& children = at.element->children;
        while (at.next < children.size() && !children[at.next].asElement())
            ++at.next;
        if (at.next == children.size()) {
            counter.end();
            path.pop_back();
            continue;
        }
        enter(*children[at.next++].asElement());
    }
    settle(counter, out);
    return out;
}

} // namespace norv
