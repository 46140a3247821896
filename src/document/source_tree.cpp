#include "source_tree.h"

#include "svg_document.h" // kMaxElementDepth
#include "svg_parser.h"   // isValidUtf8

#include <algorithm>
#include <array>
#include <expat.h>
#include <memory>
#include <unordered_map>
#include <utility>

namespace norv {

std::string SVGSourceParseError::description() const
{
    return "[" + std::to_string(line) + ":" + std::to_string(column) + "] " + message;
}

std::string sourceNodeID(std::string_view name, std::int64_t occurrence)
{
    std::string id;
    id.reserve(name.size() + 8);
    id.append(name);
    id.push_back('#');
    id.append(std::to_string(occurrence));
    return id;
}

SVGSourceNode::SVGSourceNode(std::string name_, std::map<std::string, std::string> attributes_,
                             std::vector<std::string> attributeOrder_, std::int64_t occurrence_,
                             std::vector<SVGSourceNode> children_, std::int64_t parserLine_,
                             std::int64_t parserColumn_)
    : id(sourceNodeID(name_, occurrence_)), name(std::move(name_)), attributes(std::move(attributes_)),
      attributeOrder(std::move(attributeOrder_)), occurrence(occurrence_), children(std::move(children_)),
      parserLine(parserLine_), parserColumn(parserColumn_)
{
}

std::string SVGSourceNode::displayLabel() const
{
    if (auto it = attributes.find("id"); it != attributes.end() && !it->second.empty())
        return name + "#" + it->second;
    if (auto it = attributes.find("class"); it != attributes.end() && !it->second.empty())
        return name + "." + it->second;
    return name;
}

const std::vector<std::string_view>& SVGTreeBuilder::preferredNames()
{
    static const std::vector<std::string_view> names = {
        "id", "class", "viewBox", "width", "height", "x", "y", "cx", "cy", "r", "rx",
        "ry", "x1", "y1", "x2", "y2", "d", "points", "fill", "stroke", "stroke-width"};
    return names;
}

namespace {

// Index of the name among the preferred names, or -1. Runs for every attribute of every
// element, so it compares against the few preferred names with the same first byte only.
int preferredRank(std::string_view name)
{
    static const auto buckets = [] {
        std::array<std::vector<int>, 128> b;
        const auto& names = SVGTreeBuilder::preferredNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            b[static_cast<unsigned char>(names[i][0])].push_back(static_cast<int>(i));
        return b;
    }();
    if (name.empty() || static_cast<unsigned char>(name[0]) >= 128)
        return -1;
    const auto& names = SVGTreeBuilder::preferredNames();
    for (int i : buckets[static_cast<unsigned char>(name[0])])
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

} // namespace

std::vector<std::string> SVGTreeBuilder::displayOrder(const std::map<std::string, std::string>& attributes)
{
    constexpr std::size_t kPreferred = 21;
    std::array<const std::string*, kPreferred> preferred{};
    std::vector<std::string> order;
    order.reserve(attributes.size());
    // std::map iterates in byte order, which is the order wanted for the rest.
    std::vector<const std::string*> rest;
    rest.reserve(attributes.size());
    for (const auto& [name, value] : attributes) {
        int rank = preferredRank(name);
        if (rank >= 0)
            preferred[static_cast<std::size_t>(rank)] = &name;
        else
            rest.push_back(&name);
    }
    for (const std::string* name : preferred)
        if (name)
            order.push_back(*name);
    for (const std::string* name : rest)
        order.push_back(*name);
    return order;
}

namespace {

struct Frame {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::vector<std::string> order;
    std::int64_t occurrence = 0;
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::vector<SVGSourceNode> children;
};

// Expat's handlers for one build.
struct BuildState {
    XML_Parser xml = nullptr;
    std::vector<Frame> stack;
    std::unordered_map<std::string, std::int64_t> occurrenceCounts;
    std::optional<SVGSourceNode> rootNode;
    std::vector<SVGSourceParseError> errors;

    std::int64_t line() const { return static_cast<std::int64_t>(XML_GetCurrentLineNumber(xml)); }
    std::int64_t column() const { return static_cast<std::int64_t>(XML_GetCurrentColumnNumber(xml)) + 1; }

    // Undeclared entity next to an external subset: the tree would silently lose it.
    static void onSkippedEntity(void* ud, const XML_Char* name, int /*isParameter*/)
    {
        auto* self = static_cast<BuildState*>(ud);
        self->errors.push_back({self->line(), self->column(), std::string("undefined entity \"") + name + "\""});
        XML_StopParser(self->xml, XML_FALSE);
    }

    static int XMLCALL refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }

    static void onStart(void* ud, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<BuildState*>(ud);
        if (self->stack.size() >= kMaxElementDepth) {
            self->errors.push_back({self->line(), self->column(),
                                    "element nesting deeper than " + std::to_string(kMaxElementDepth) +
                                        " levels"});
            XML_StopParser(self->xml, XML_FALSE);
            return;
        }
        Frame frame;
        frame.name = name;
        frame.occurrence = ++self->occurrenceCounts[frame.name];
        for (const XML_Char** a = atts; a[0]; a += 2)
            frame.attrs.emplace(a[0], a[1]); // expat rejects duplicate attributes
        frame.order = SVGTreeBuilder::displayOrder(frame.attrs);
        frame.line = self->line();
        frame.column = self->column();
        self->stack.push_back(std::move(frame));
    }

    static void onEnd(void* ud, const XML_Char*)
    {
        auto* self = static_cast<BuildState*>(ud);
        if (self->stack.empty())
            return;
        Frame frame = std::move(self->stack.back());
        self->stack.pop_back();
        SVGSourceNode node(std::move(frame.name), std::move(frame.attrs), std::move(frame.order),
                           frame.occurrence, std::move(frame.children), frame.line, frame.column);
        if (self->stack.empty())
            self->rootNode = std::move(node);
        else
            self->stack.back().children.push_back(std::move(node));
    }
};

struct ExpatDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

} // namespace

SVGTreeResult SVGTreeBuilder::build(std::string_view svg)
{
    SVGTreeResult result;
    if (!isValidUtf8(svg)) {
        result.errors.push_back({0, 0, "not utf-8"});
        return result;
    }
    // The encoding argument overrides any encoding the declaration names: the text is UTF-8.
    std::unique_ptr<XML_ParserStruct, ExpatDeleter> xml(XML_ParserCreate("UTF-8"));
    if (!xml) {
        result.errors.push_back({0, 0, "out of memory"});
        return result;
    }
    BuildState state;
    state.xml = xml.get();
    XML_SetUserData(xml.get(), &state);
    XML_SetElementHandler(xml.get(), &BuildState::onStart, &BuildState::onEnd);
    // No namespace processing (names arrive as written). Internal entities are expanded;
    // external ones are refused, so nothing outside the text is ever read.
    XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(xml.get(), &BuildState::refuseExternalEntity);
    XML_SetSkippedEntityHandler(xml.get(), &BuildState::onSkippedEntity);

    // Fed in slices because expat takes an int length.
    constexpr std::size_t kSlice = std::size_t{1} << 24;
    std::size_t offset = 0;
    bool ok = true;
    do {
        std::size_t n = std::min(kSlice, svg.size() - offset);
        bool last = offset + n == svg.size();
        if (XML_Parse(xml.get(), svg.data() + offset, static_cast<int>(n), last) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        offset += n;
    } while (offset < svg.size());

    // An abort is our own depth limit, already recorded.
    if (!ok && XML_GetErrorCode(xml.get()) != XML_ERROR_ABORTED)
        state.errors.push_back({state.line(), state.column(),
                                xmlErrorMessage(XML_GetErrorCode(xml.get()), XML_ErrorString(XML_GetErrorCode(xml.get())))});

    result.root = std::move(state.rootNode);
    result.errors = std::move(state.errors);
    return result;
}

} // namespace norv

namespace {
void hashMix(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
} // namespace

std::size_t std::hash<norv::SVGSourceParseError>::operator()(const norv::SVGSourceParseError& e) const noexcept
{
    std::size_t seed = std::hash<std::string>()(e.message);
    hashMix(seed, std::hash<std::int64_t>()(e.line));
    hashMix(seed, std::hash<std::int64_t>()(e.column));
    return seed;
}

std::size_t std::hash<norv::SVGSourceNode>::operator()(const norv::SVGSourceNode& node) const noexcept
{
    std::hash<std::string> h;
    std::size_t seed = h(node.id);
    hashMix(seed, h(node.name));
    for (const auto& [name, value] : node.attributes) {
        hashMix(seed, h(name));
        hashMix(seed, h(value));
    }
    for (const auto& name : node.attributeOrder)
        hashMix(seed, h(name));
    hashMix(seed, std::hash<std::int64_t>()(node.occurrence));
    hashMix(seed, std::hash<std::int64_t>()(node.parserLine));
    hashMix(seed, std::hash<std::int64_t>()(node.parserColumn));
    for (const auto& child : node.children) // depth is bounded by kMaxElementDepth
        hashMix(seed, (*this)(child));
    return seed;
}
