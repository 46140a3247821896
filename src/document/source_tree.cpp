/*
 * Builds a tree of elements from XML text with expat, and implements the nodes and attribute views
 * that tree is made of. A build feeds the text to expat, whose start and end handlers keep a stack
 * of open elements, number them per name, and hang each finished one on its parent. Names and
 * attributes sit in one store which the nodes share by reference count, so a node holds only a
 * name id and a run of attribute records. Values that equal their written form point into the
 * source text; the rest are copied into the store. Parse problems come back as a list of errors
 * beside the root.
 */
#include "source_tree.h"
#include "xml_text.h"

#include "svg_document.h" // kMaxElementDepth
#include "svg_parser.h"   // isValidUtf8

#include <algorithm>
#include <array>
#include <expat.h>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace norv {

std::string SVGSourceParseError::description() const
{
    return "[" + std::to_string(line) + ":" + std::to_string(column) + "] " + message;
}

// The third "path" element gets "path#3". The id is unique within one build because occurrences
// are counted per name.
std::string sourceNodeID(std::string_view name, std::int64_t occurrence)
{
    std::string id;
    // Room for the "#" and up to seven digits without a second allocation.
    id.reserve(name.size() + 8);
    id.append(name);
    id.push_back('#');
    id.append(std::to_string(occurrence));
    return id;
}

// Storage shared by every node of one tree: interned names, the attribute records of all
// elements (each element's run sorted by name) and the values that are not in the text as
// written (references decoded, whitespace normalised, or no text to point into).
class SVGSourceStore {
public:
    // One attribute of one element. Name is an index into `names`; the record does not say which
    // element it belongs to, since the node keeps the start and count of its run.
    struct Attribute {
        std::uint64_t offset; // into the text, or into `owned` when kOwned is set
        std::uint32_t name;
        std::uint32_t length;
    };
    // The top bit of the offset tells the two sources apart, so real offsets must stay below 2^63.
    // With 5 bytes already in `owned`, the next record stores kOwned | 5, and masking the bit off
    // gives 5 back.
    static constexpr std::uint64_t kOwned = std::uint64_t{1} << 63;

    // Null when the caller passed only a view or the node was made by hand; every value is then in
    // `owned`. Otherwise holding it here keeps the text alive for the records that point into it.
    std::shared_ptr<const std::string> text;
    std::vector<std::string> names;
    std::vector<Attribute> attributes;
    std::string owned;

    // The view points into the store or the text and lives no longer than they do. The text is
    // dereferenced only for records without the flag, and those are written only when there is a
    // text.
    std::string_view value(const Attribute& a) const
    {
        if (a.offset & kOwned)
            return std::string_view(owned).substr(a.offset & ~kOwned, a.length);
        return std::string_view(*text).substr(a.offset, a.length);
    }
    void addOwned(std::uint32_t name, std::string_view value)
    {
        // The record must be made before the append, because the current size of `owned` is where
        // the new value will start. Offsets rather than pointers are stored, so later growth of
        // `owned` does not disturb earlier records.
        attributes.push_back({kOwned | owned.size(), name, static_cast<std::uint32_t>(value.size())});
        owned.append(value);
    }
};

namespace {

// name() returns a reference, so a node without a store needs a string that outlives the call.
const std::string& emptyName()
{
    static const std::string empty;
    return empty;
}

// Interns names for one store.
class NameTable {
public:
    explicit NameTable(SVGSourceStore& store) : store_(store) {}
    std::uint32_t intern(std::string_view name)
    {
        // The new id is the size of `names` before the insertion, which keeps ids dense from 0 and
        // equal to the index in `names`. For a known name try_emplace leaves the map as it was and
        // the old id is returned.
        auto [it, added] = index_.try_emplace(std::string(name), static_cast<std::uint32_t>(store_.names.size()));
        if (added)
            store_.names.emplace_back(name);
        return it->second;
    }

private:
    SVGSourceStore& store_;
    std::unordered_map<std::string, std::uint32_t> index_;
};

} // namespace

SVGSourceAttributes::value_type SVGSourceAttributes::const_iterator::operator*() const
{
    const SVGSourceStore::Attribute& a = store_->attributes[index_];
    return {store_->names[a.name], store_->value(a)};
}

// Binary search by bytes over the half-open range of this element's run. The indexes are positions
// in the store-wide array: a run of 3 starting at 4 searches 4 to 7 and looks at 5 first.
SVGSourceAttributes::const_iterator SVGSourceAttributes::find(std::string_view name) const
{
    if (!store_)
        return end();
    // Each element's run is sorted by name.
    std::uint32_t lo = begin_, hi = begin_ + count_;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::string& midName = store_->names[store_->attributes[mid].name];
        const int order = std::string_view(midName).compare(name);
        if (order == 0)
            return {store_.get(), mid};
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return end();
}

// Throws std::out_of_range for a missing attribute; use find when absence is expected.
std::string_view SVGSourceAttributes::at(std::string_view name) const
{
    auto it = find(name);
    if (it == end())
        throw std::out_of_range("no attribute " + std::string(name));
    return (*it).second;
}

std::map<std::string, std::string> SVGSourceAttributes::toMap() const
{
    std::map<std::string, std::string> map;
    // The run is already in the map's key order, so hinting at the end makes each insertion
    // constant time.
    for (auto [name, value] : *this)
        map.emplace_hint(map.end(), name, value);
    return map;
}

// Comparing position by position is enough because both runs are sorted and free of duplicates.
// The pairs hold text, not name ids, so attributes from different stores can be equal.
bool SVGSourceAttributes::operator==(const SVGSourceAttributes& other) const
{
    if (count_ != other.count_)
        return false;
    for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
        if (*a != *b)
            return false;
    return true;
}

// A node made by hand gets a private store without a text, so all its values are owned. The
// children keep the stores they came with.
SVGSourceNode::SVGSourceNode(std::string name, const std::map<std::string, std::string>& attributes,
                             std::int64_t occurrence_, std::vector<SVGSourceNode> children_, std::int64_t parserLine_,
                             std::int64_t parserColumn_)
    : occurrence(occurrence_), children(std::move(children_)), parserLine(parserLine_), parserColumn(parserColumn_)
{
    auto store = std::make_shared<SVGSourceStore>();
    NameTable names(*store);
    name_ = names.intern(name);
    attrCount_ = static_cast<std::uint32_t>(attributes.size());
    for (const auto& [attribute, value] : attributes) // std::map: already in byte order
        store->addOwned(names.intern(attribute), value);
    store_ = std::move(store);
}

// The reference stays valid only while some node or attribute view holds the store.
const std::string& SVGSourceNode::name() const
{
    return store_ ? store_->names[name_] : emptyName();
}

std::string SVGSourceNode::id() const
{
    return sourceNodeID(name(), occurrence);
}

std::vector<std::string> SVGSourceNode::attributeOrder() const
{
    return SVGTreeBuilder::displayOrder(attributes());
}

// A non-empty id wins over a non-empty class, and an empty one counts as absent. The class value
// is used whole: a "g" with class "a b" gives "g.a b".
std::string SVGSourceNode::displayLabel() const
{
    const SVGSourceAttributes attrs = attributes();
    if (auto it = attrs.find("id"); it != attrs.end() && !it->second.empty())
        return name() + "#" + std::string(it->second);
    if (auto it = attrs.find("class"); it != attrs.end() && !it->second.empty())
        return name() + "." + std::string(it->second);
    return name();
}

// Copies field by field so that the subtree is never duplicated. The copy shares the store, which
// therefore stays alive as a whole, text included, as long as the copy does.
SVGSourceNode SVGSourceNode::withoutChildren() const
{
    SVGSourceNode copy;
    copy.occurrence = occurrence;
    copy.parserLine = parserLine;
    copy.parserColumn = parserColumn;
    copy.store_ = store_;
    copy.name_ = name_;
    copy.attrBegin_ = attrBegin_;
    copy.attrCount_ = attrCount_;
    return copy;
}

// Names are compared as text because ids mean something only within one store. Positions count
// too, so the same element moved to another line is not equal. The recursive comparison of the
// children comes last, after the cheap ones.
bool SVGSourceNode::operator==(const SVGSourceNode& other) const
{
    return occurrence == other.occurrence && parserLine == other.parserLine && parserColumn == other.parserColumn
           && name() == other.name() && attributes() == other.attributes() && children == other.children;
}

const std::vector<std::string_view>& SVGTreeBuilder::preferredNames()
{
    static const std::vector<std::string_view> names = {
        "id", "class", "viewBox", "width", "height", "x", "y", "cx", "cy", "r", "rx",
        "ry", "x1", "y1", "x2", "y2", "d", "points", "fill", "stroke", "stroke-width"};
    return names;
}

namespace {

// Names arrive in byte order; the preferred ones move to the front in their own order.
template <class Names>
std::vector<std::string> displayOrderOf(const Names& names)
{
    // Must equal the length of preferredNames(), since ranks index the two arrays below. A name
    // added to the list needs this raised as well.
    constexpr std::size_t kPreferred = 21;
    std::array<std::string_view, kPreferred> preferred{};
    std::array<bool, kPreferred> present{};
    std::vector<std::string> order;
    order.reserve(names.size());
    std::vector<std::string_view> rest;
    rest.reserve(names.size());
    // Ranked names go into their slot and the others keep their arrival order, so no sort is
    // needed: "d", "id", "transform" comes out as "id", "d", "transform".
    for (std::string_view name : names) {
        int rank = preferredRank<SVGTreeBuilder>(name);
        if (rank >= 0) {
            preferred[static_cast<std::size_t>(rank)] = name;
            present[static_cast<std::size_t>(rank)] = true;
        } else {
            rest.push_back(name);
        }
    }
    for (std::size_t i = 0; i < kPreferred; ++i)
        if (present[i])
            order.emplace_back(preferred[i]);
    for (std::string_view name : rest)
        order.emplace_back(name);
    return order;
}

} // namespace

std::vector<std::string> SVGTreeBuilder::displayOrder(const std::map<std::string, std::string>& attributes)
{
    std::vector<std::string_view> names;
    names.reserve(attributes.size());
    for (const auto& entry : attributes)
        names.push_back(entry.first);
    return displayOrderOf(names);
}

std::vector<std::string> SVGTreeBuilder::displayOrder(const SVGSourceAttributes& attributes)
{
    std::vector<std::string_view> names;
    names.reserve(attributes.size());
    for (auto entry : attributes)
        names.push_back(entry.first);
    return displayOrderOf(names);
}

namespace {

struct Frame {
    SVGSourceNode node; // children gathered as they end
    // Kept apart from the node until the element ends, when onEnd copies it in together with the
    // store.
    std::uint32_t nameID = 0;
};

// Where each of the first `count` attribute values of a start tag is, as written (offsets
// into the tag); false when the tag does not read as expected.
bool writtenValues(std::string_view tag, const XML_Char** atts, int count,
                   std::vector<std::pair<std::size_t, std::size_t>>& spans)
{
    spans.clear();
    // Starts after the "<" and steps over the element name. In <a b = "c"> the scan then finds "b"
    // at 3, "=" at 5 and the quote at 7, and records the span (8, 1).
    std::size_t i = 1;
    while (i < tag.size() && !isXmlSpace(tag[i]) && tag[i] != '/' && tag[i] != '>')
        ++i;
    for (int k = 0; k < count; ++k) {
        while (i < tag.size() && isXmlSpace(tag[i]))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !isXmlSpace(tag[i]))
            ++i;
        // Checks that the scan is in step with expat, which lists the written attributes in tag
        // order. On a mismatch the caller copies the values instead, so giving up costs memory,
        // not correctness.
        if (tag.substr(nameStart, i - nameStart) != std::string_view(atts[2 * k]))
            return false;
        while (i < tag.size() && isXmlSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            return false;
        ++i;
        while (i < tag.size() && isXmlSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return false;
        const char quote = tag[i++];
        // The first matching quote ends the value, since XML allows that character inside only as
        // a reference.
        const std::size_t end = tag.find(quote, i);
        if (end == std::string_view::npos)
            return false;
        spans.emplace_back(i, end - i);
        i = end + 1;
    }
    return true;
}

} // namespace

// Expat's handlers for one build.
struct SourceTreeBuildState {
    XML_Parser xml = nullptr;
    // Must be declared before `names`, which binds to the store while the members are initialised
    // in order.
    std::shared_ptr<SVGSourceStore> store = std::make_shared<SVGSourceStore>();
    NameTable names{*store};
    std::vector<Frame> stack;
    // Element and attribute names share one id space, so slots of attribute names stay 0. After
    // <svg width="1"><g> the ids are 0, 1 and 2 and the counts are 1, 0, 1.
    std::vector<std::int64_t> occurrenceCounts; // by name id
    std::optional<SVGSourceNode> rootNode;
    std::vector<SVGSourceParseError> errors;
    // Scratch space reused for every start tag.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // Attribute name with its position in the tag. The names are views into expat's array and are
    // valid only during the callback that filled them.
    std::vector<std::pair<std::string_view, std::size_t>> sorted;

    std::int64_t line() const { return static_cast<std::int64_t>(XML_GetCurrentLineNumber(xml)); }
    // Expat counts columns from 0 but lines from 1; adding 1 puts both on the same base.
    std::int64_t column() const { return static_cast<std::int64_t>(XML_GetCurrentColumnNumber(xml)) + 1; }

    // Undeclared entity next to an external subset: the tree would silently lose it.
    static void onSkippedEntity(void* ud, const XML_Char* name, int /*isParameter*/)
    {
        auto* self = static_cast<SourceTreeBuildState*>(ud);
        self->errors.push_back({self->line(), self->column(), std::string("undefined entity \"") + name + "\""});
        XML_StopParser(self->xml, XML_FALSE);
    }

    static int XMLCALL refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*)
    {
        // The error status makes expat fail the parse, so a reference to an external entity ends
        // the build with an error rather than leaving a gap in the tree.
        return XML_STATUS_ERROR;
    }

    // The reader takes any version; the parser, as browsers do, XML 1 only.
    static void onXmlDecl(void* ud, const XML_Char* version, const XML_Char*, int)
    {
        auto* self = static_cast<SourceTreeBuildState*>(ud);
        if (version && isXMLOneVersion(version))
            return;
        self->errors.push_back({self->line(), self->column(), "XML declaration not well-formed"});
        XML_StopParser(self->xml, XML_FALSE);
    }

    static void onStart(void* ud, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<SourceTreeBuildState*>(ud);
        // Tested before the push, so at most kMaxElementDepth elements are open at once. The limit
        // also bounds the functions that recurse over the children, such as the hash and the
        // comparison.
        if (self->stack.size() >= kMaxElementDepth) {
            self->errors.push_back({self->line(), self->column(),
                                    "element nesting deeper than " + std::to_string(kMaxElementDepth) +
                                        " levels"});
            XML_StopParser(self->xml, XML_FALSE);
            return;
        }
        SVGSourceStore& store = *self->store;
        Frame frame;
        frame.nameID = self->names.intern(name);
        if (self->occurrenceCounts.size() <= frame.nameID)
            self->occurrenceCounts.resize(std::size_t(frame.nameID) + 1, 0);
        frame.node.occurrence = ++self->occurrenceCounts[frame.nameID];
        frame.node.parserLine = self->line();
        frame.node.parserColumn = self->column();

        // Values as written are kept as spans into the text; the tag is found where expat
        // reports it (nowhere for an element that comes from an entity's replacement text).
        // Only what the tag writes: the defaults an internal subset declares, which expat
        // adds after them, stay in the doctype.
        const int total = XML_GetSpecifiedAttributeCount(self->xml) / 2;
        std::size_t tagStart = 0;
        bool spansKnown = false;
        if (store.text && total > 0) {
            // The byte index counts from the start of the whole input, not of the current slice,
            // so it can be used directly as an offset into the text.
            const XML_Index index = XML_GetCurrentByteIndex(self->xml);
            const int count = XML_GetCurrentByteCount(self->xml);
            if (index >= 0 && count > 0 && std::size_t(index) + std::size_t(count) <= store.text->size()) {
                tagStart = std::size_t(index);
                spansKnown = writtenValues(std::string_view(*store.text).substr(tagStart, std::size_t(count)), atts,
                                           total, self->spans);
            }
        }
        // Each element's run of attributes is sorted by name (expat rejects duplicates).
        self->sorted.clear();
        // The original position travels with the name, because after sorting it is still needed to
        // reach the value in `atts` and its span.
        for (int k = 0; k < total; ++k)
            self->sorted.emplace_back(atts[2 * k], std::size_t(k));
        std::sort(self->sorted.begin(), self->sorted.end());
        frame.node.attrBegin_ = static_cast<std::uint32_t>(store.attributes.size());
        frame.node.attrCount_ = static_cast<std::uint32_t>(total);
        for (const auto& [attribute, k] : self->sorted) {
            const std::string_view value(atts[2 * k + 1]);
            const std::uint32_t nameID = self->names.intern(attribute);
            if (spansKnown && k < self->spans.size()) {
                const auto [at, length] = self->spans[k];
                const std::size_t offset = tagStart + at;
                // Only a value expat passed on unchanged may point into the text. For "x&amp;y"
                // expat delivers "x&y", the comparison fails, and the decoded form is stored as
                // owned.
                if (std::string_view(*store.text).substr(offset, length) == value) {
                    store.attributes.push_back({offset, nameID, static_cast<std::uint32_t>(length)});
                    continue;
                }
            }
            store.addOwned(nameID, value);
        }
        self->stack.push_back(std::move(frame));
    }

    // Closes the innermost open element. Its children have ended before it, so the node is
    // complete when it moves to its parent, and siblings end up in document order.
    static void onEnd(void* ud, const XML_Char*)
    {
        auto* self = static_cast<SourceTreeBuildState*>(ud);
        if (self->stack.empty())
            return;
        Frame frame = std::move(self->stack.back());
        self->stack.pop_back();
        frame.node.store_ = self->store;
        frame.node.name_ = frame.nameID;
        if (self->stack.empty())
            self->rootNode = std::move(frame.node);
        else
            self->stack.back().node.children.push_back(std::move(frame.node));
    }
};

namespace {

// When `owner` is set, `svg` must view that very string, since expat's offsets into `svg` are
// stored as offsets into it. With a null owner the result keeps no reference to the caller's text.
SVGTreeResult buildTree(std::string_view svg, std::shared_ptr<const std::string> owner)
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
    SourceTreeBuildState state;
    state.xml = xml.get();
    state.store->text = std::move(owner);
    // An estimate only: "=" in text content makes it too high, and attributes from entity
    // replacement text can make it too low, in which case the vector grows.
    if (state.store->text) // about one record per '='
        state.store->attributes.reserve(std::size_t(std::count(svg.begin(), svg.end(), '=')));
    // Expat hands this pointer to the handlers as their first argument, so `state` has to stay in
    // place until parsing is done.
    XML_SetUserData(xml.get(), &state);
    XML_SetElementHandler(xml.get(), &SourceTreeBuildState::onStart, &SourceTreeBuildState::onEnd);
    XML_SetXmlDeclHandler(xml.get(), &SourceTreeBuildState::onXmlDecl);
    // No namespace processing (names arrive as written). Internal entities are expanded;
    // external ones are refused, so nothing outside the text is ever read.
    XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(xml.get(), &SourceTreeBuildState::refuseExternalEntity);
    XML_SetSkippedEntityHandler(xml.get(), &SourceTreeBuildState::onSkippedEntity);

    // Fed in slices because expat takes an int length.
    constexpr std::size_t kSlice = std::size_t{1} << 24;
    std::size_t offset = 0;
    bool ok = true;
    // The body runs once even for empty text, so that expat gets its final call and can report the
    // missing root element. A text of 40 MiB goes in as slices of 16, 16 and 8 MiB, with `last`
    // set on the third.
    do {
        std::size_t n = std::min(kSlice, svg.size() - offset);
        bool last = offset + n == svg.size();
        // This also fails after a handler has called XML_StopParser. Each handler that does so
        // records its own error first, which is why an abort adds none below.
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

    // The nodes keep the store for as long as they live, so a large overestimate is given back
    // here.
    if (state.store->text && state.store->attributes.capacity() > state.store->attributes.size() * 2)
        state.store->attributes.shrink_to_fit();
    // Set only if the root element was closed. An error inside the root leaves it empty, while for
    // <svg/><x/> both a root and an error are returned.
    result.root = std::move(state.rootNode);
    result.errors = std::move(state.errors);
    return result;
}

} // namespace

SVGTreeResult SVGTreeBuilder::build(std::string_view svg)
{
    return buildTree(svg, nullptr);
}

// The nodes share ownership of the string and point into it, so it must not be changed while they
// exist. A null pointer is treated as empty text.
SVGTreeResult SVGTreeBuilder::build(std::shared_ptr<const std::string> svg)
{
    if (!svg)
        return buildTree(std::string_view(), nullptr);
    // Taken before the pointer is moved away; moving a shared_ptr does not relocate the string, so
    // the view stays valid.
    const std::string_view view(*svg);
    return buildTree(view, std::move(svg));
}

} // namespace norv

namespace {
// The result depends on the order of the calls, so the same values mixed in another sequence
// generally give another seed.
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

// Hashes the same fields that operator== compares, and names as text rather than ids, so equal
// nodes from different builds get equal hashes. The attributes come in sorted order, so the order
// written in the tag has no effect.
std::size_t std::hash<norv::SVGSourceNode>::operator()(const norv::SVGSourceNode& node) const noexcept
{
    std::hash<std::string_view> h;
    std::size_t seed = h(node.name());
    for (const auto& [name, value] : node.attributes()) {
        hashMix(seed, h(name));
        hashMix(seed, h(value));
    }
    hashMix(seed, std::hash<std::int64_t>()(node.occurrence));
    hashMix(seed, std::hash<std::int64_t>()(node.parserLine));
    hashMix(seed, std::hash<std::int64_t>()(node.parserColumn));
    for (const auto& child : node.children) // depth is bounded by kMaxElementDepth
        hashMix(seed, (*this)(child));
    return seed;
}
