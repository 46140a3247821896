#include "svg_parser.h"
#include "xml_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <expat.h>

namespace norv {

SVGParseError::SVGParseError(int l, int c, std::string m)
    : line(l), column(c), message(std::move(m)), what_(description())
{
}

std::string SVGParseError::description() const
{
    return "[" + std::to_string(line) + ":" + std::to_string(column) + "] " + message;
}

const std::vector<std::string_view>& SVGParser::preferredNames()
{
    static const std::vector<std::string_view> names = {
        "id", "class", "xmlns", "xmlns:xlink", "viewBox", "width", "height", "x", "y",
        "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2", "y2", "d", "points", "fill",
        "stroke", "stroke-width", "transform", "style"};
    return names;
}

namespace {

// Preferred names by rank, then the rest in byte order (UTF-8 byte order is code-point order).
bool attrNameLess(std::string_view a, std::string_view b)
{
    int ra = preferredRank<SVGParser>(a);
    int rb = preferredRank<SVGParser>(b);
    if (ra >= 0 || rb >= 0) {
        if (ra < 0)
            return false;
        if (rb < 0)
            return true;
        return ra < rb;
    }
    return a < b;
}

} // namespace

std::vector<std::string> SVGParser::orderedAttrNames(const std::map<std::string, std::string>& attributes)
{
    std::vector<std::string> names;
    names.reserve(attributes.size());
    for (const auto& [k, v] : attributes)
        names.push_back(k);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return attrNameLess(a, b); });
    return names;
}

void SVGParser::orderAttributes(std::vector<SVGAttribute>& attributes)
{
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const SVGAttribute& a, const SVGAttribute& b) { return attrNameLess(a.name, b.name); });
}

namespace {

constexpr auto npos = std::string_view::npos;

// Just past the doctype that starts at `at` ("<!DOCTYPE"): quoted literals, then an optional
// internal subset in brackets (with its own literals, comments and processing instructions),
// then the closing ">"; npos when unterminated.
std::size_t doctypeEnd(std::string_view text, std::size_t at)
{
    bool inSubset = false;
    std::size_t i = at + 9;
    while (i < text.size()) {
        const char c = text[i];
        std::size_t next = i + 1;
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            next = close == npos ? npos : close + 1;
        } else if (inSubset && text.substr(i, 4) == "<!--") {
            const std::size_t close = text.find("-->", i + 4);
            next = close == npos ? npos : close + 3;
        } else if (inSubset && text.substr(i, 2) == "<?") {
            const std::size_t close = text.find("?>", i + 2);
            next = close == npos ? npos : close + 2;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
        } else if (c == ']' && inSubset) {
            inSubset = false;
        } else if (c == '>' && !inSubset) {
            return i + 1;
        }
        if (next == npos)
            return npos;
        i = next;
    }
    return npos;
}

struct PrologPieces {
    std::pair<std::size_t, std::size_t> declaration{0, 0};
    std::pair<std::size_t, std::size_t> doctype{0, 0};
    // Where an XML declaration stands anywhere but first (a second one, or one after white
    // space or a comment), or npos.
    std::size_t misplacedDeclaration = npos;
};

// Whether the instruction at the start of piece has the target "xml" itself (not
// "xml-stylesheet"): an XML declaration, well-formed or not.
bool isDeclarationTarget(std::string_view piece)
{
    return piece.starts_with("<?xml") && piece.size() > 5 && (isXmlSpace(piece[5]) || piece[5] == '?');
}

// The declaration and the doctype of the prolog: the stretch before the root element made of
// white space, comments, processing instructions and the doctype (after a byte order mark).
// The same text in a comment, in an instruction, or anywhere from the first other markup on
// (the root, a CDATA section, stray text) is content, never a prolog piece.
PrologPieces prologPieces(std::string_view text)
{
    PrologPieces found;
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t i = start;
    while (true) {
        while (i < text.size() && isXmlSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '<')
            return found;
        const std::string_view rest = text.substr(i);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            const std::size_t close = text.find("-->", i + 4);
            if (close == npos)
                return found;
            end = close + 3;
        } else if (rest.starts_with("<?")) {
            const std::size_t close = text.find("?>", i + 2);
            if (close == npos)
                return found;
            end = close + 2;
            // A browser reads a declaration only as the text's first characters.
            if (i != start && found.misplacedDeclaration == npos && isDeclarationTarget(rest))
                found.misplacedDeclaration = i;
            // <\?xml[^?]*\?> : a target that begins with "xml" and no other "?" before the end.
            if (found.declaration.second == 0 && rest.starts_with("<?xml") && text.find('?', i + 5) == close)
                found.declaration = {i, end - i};
        } else if (rest.starts_with("<!DOCTYPE") && found.doctype.second == 0) {
            end = doctypeEnd(text, i);
            if (end == npos)
                return found;
            found.doctype = {i, end - i};
        } else {
            return found;
        }
        i = end;
    }
}

// Whether a lifted "<?xml" piece may go out as the document's declaration: an instruction of
// another target ("xml-stylesheet") as it stands, the declaration itself only when well
// formed (version, then optional encoding and standalone). Cut out unchecked,
// "<?xml ><img onerror=…>?>" would go out first in every written copy.
bool liftable(std::string_view piece)
{
    std::size_t i = 5; // after "<?xml"
    if (i < piece.size() && !isXmlSpace(piece[i]) && piece[i] != '?')
        return true; // another target
    const auto spaces = [&] {
        const std::size_t from = i;
        while (i < piece.size() && isXmlSpace(piece[i]))
            ++i;
        return i > from;
    };
    const auto word = [&](std::string_view w) {
        if (piece.substr(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    };
    // S? "=" S? and a quoted value whose characters pass `valid`, checked as a whole by `whole`.
    const auto assignment = [&](auto valid, auto whole) {
        spaces();
        if (!word("="))
            return false;
        spaces();
        if (i >= piece.size() || (piece[i] != '"' && piece[i] != '\''))
            return false;
        const std::size_t close = piece.find(piece[i], i + 1);
        if (close == npos)
            return false;
        const std::string_view value = piece.substr(i + 1, close - i - 1);
        i = close + 1;
        return std::all_of(value.begin(), value.end(), valid) && whole(value);
    };
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!spaces() || !word("version") || !assignment([](char) { return true; }, isXMLOneVersion))
        return false;
    // Each optional part is tried from the white space before it; a miss leaves i there.
    const auto optionalPart = [&](std::string_view name, auto valid, auto whole) {
        const std::size_t from = i;
        if (spaces() && word(name)) {
            if (!assignment(valid, whole))
                return false;
        } else {
            i = from;
        }
        return true;
    };
    if (!optionalPart("encoding", [&](char c) { return isAlpha(c) || isDigit(c) || c == '.' || c == '_' || c == '-'; },
                      [&](std::string_view v) { return !v.empty() && isAlpha(v[0]); }))
        return false;
    if (!optionalPart("standalone", [](char) { return true; },
                      [](std::string_view v) { return v == "yes" || v == "no"; }))
        return false;
    spaces();
    return piece.substr(i) == "?>";
}

// The refusal of the declaration at `at`, placed as the XML reader places its errors: lines
// from 1, columns in characters from 1, a byte order mark not counted.
SVGParseError malformedDeclaration(std::string_view text, std::size_t at)
{
    const std::string_view before = text.substr(0, at);
    const std::size_t lineEnd = before.rfind('\n');
    std::size_t from = lineEnd == npos ? 0 : lineEnd + 1;
    if (from == 0 && before.starts_with("\xEF\xBB\xBF"))
        from = 3;
    const auto characters = std::count_if(before.begin() + static_cast<std::ptrdiff_t>(from), before.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return SVGParseError(static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1,
                         static_cast<int>(characters) + 1, "XML declaration not well-formed");
}

} // namespace

std::pair<std::size_t, std::size_t> findXmlDeclaration(std::string_view text)
{
    return prologPieces(text).declaration;
}

std::pair<std::size_t, std::size_t> findDoctype(std::string_view text)
{
    return prologPieces(text).doctype;
}

bool doctypeHasInternalSubset(std::string_view doctype)
{
    for (std::size_t i = 0; i < doctype.size(); ++i) {
        const char c = doctype[i];
        if (c == '[')
            return true;
        if (c == '"' || c == '\'') {
            i = doctype.find(c, i + 1);
            if (i == std::string_view::npos)
                return false;
        }
    }
    return false;
}

bool doctypeDeclaresAttributes(std::string_view doctype)
{
    bool inSubset = false;
    for (std::size_t i = 0; i < doctype.size(); ++i) {
        const std::string_view rest = doctype.substr(i);
        const char c = doctype[i];
        // The last character of a literal, comment or instruction starting here.
        std::size_t last = npos;
        if (c == '"' || c == '\'') {
            last = doctype.find(c, i + 1);
        } else if (inSubset && rest.starts_with("<!--")) {
            if (const std::size_t close = doctype.find("-->", i + 4); close != npos)
                last = close + 2;
        } else if (inSubset && rest.starts_with("<?")) {
            if (const std::size_t close = doctype.find("?>", i + 2); close != npos)
                last = close + 1;
        } else if (inSubset && rest.starts_with("<!ATTLIST")) {
            return true;
        } else {
            inSubset = c == '[' || (inSubset && c != ']');
            continue;
        }
        if (last == npos)
            return false;
        i = last;
    }
    return false;
}

std::string xmlErrorMessage(int code, std::string_view readerText)
{
    switch (static_cast<XML_Error>(code)) {
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        return "entity expansion too large (possible entity bomb): " + std::string(readerText);
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
        return "external entities are not read: " + std::string(readerText);
    default:
        return std::string(readerText);
    }
}

bool isXMLOneVersion(std::string_view version)
{
    return version.size() > 2 && version.starts_with("1.") &&
           std::all_of(version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

namespace {

// Turns expat's events into whole nodes for a sink: text gathered into one piece per node
// (text before the root dropped), CDATA gathered, a doctype's subset skipped, nesting
// bounded. One instance per parse.
struct EventReader {
    XML_Parser xml = nullptr;
    SVGParseSink* sink = nullptr;
    std::size_t depth = 0;
    bool rootSeen = false;
    std::string pendingText;
    bool inCData = false;
    bool inDoctype = false;
    std::string cdata;
    std::vector<SVGParseError> errors;
    struct Ranked {
        int rank;
        int index;
    };
    std::vector<Ranked> order;
    std::vector<SVGAttribute> attributes;

    // Names equal but for ASCII case, which an HTML reader folds into one and takes the
    // first of, stand together in source order where the first of them by code point would
    // stand; every other name keeps its place. (The attribute indexes are in source order.)
    static void keepFoldedNamesInSourceOrder(std::vector<Ranked>& order, const XML_Char** atts)
    {
        const auto rest = std::find_if(order.begin(), order.end(), [](const Ranked& r) { return r.rank < 0; });
        const auto first = static_cast<std::size_t>(rest - order.begin());
        std::vector<std::pair<std::string, std::size_t>> folded; // (name in lower case, place in order)
        for (std::size_t k = first; k < order.size(); ++k) {
            std::string name(atts[order[k].index]);
            for (char& c : name)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            folded.emplace_back(std::move(name), k);
        }
        std::sort(folded.begin(), folded.end());
        bool any = false;
        std::vector<std::size_t> leader(order.size());
        for (std::size_t i = 0; i < folded.size(); ++i) {
            const bool same = i > 0 && folded[i].first == folded[i - 1].first;
            any = any || same;
            leader[folded[i].second] = same ? leader[folded[i - 1].second] : folded[i].second;
        }
        if (!any)
            return;
        std::vector<std::pair<std::pair<std::size_t, int>, Ranked>> keyed;
        for (std::size_t k = first; k < order.size(); ++k)
            keyed.push_back({{leader[k], order[k].index}, order[k]});
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = first; k < order.size(); ++k)
            order[k] = keyed[k - first].second;
    }

    void flushText()
    {
        if (pendingText.empty())
            return;
        // Text before the root is dropped.
        if (depth > 0 || rootSeen)
            sink->text(pendingText);
        pendingText.clear();
    }

    void fail(std::string message)
    {
        errors.emplace_back(static_cast<int>(XML_GetCurrentLineNumber(xml)),
                            static_cast<int>(XML_GetCurrentColumnNumber(xml)) + 1, std::move(message));
        XML_StopParser(xml, XML_FALSE);
    }

    // Undeclared entity next to an external subset: the text would silently lose it.
    static void onSkippedEntity(void* ud, const XML_Char* name, int /*isParameter*/)
    {
        static_cast<EventReader*>(ud)->fail(std::string("undefined entity \"") + name + "\"");
    }

    static void onStart(void* ud, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<EventReader*>(ud);
        if (self->depth >= kMaxElementDepth) {
            self->fail("element nesting deeper than " + std::to_string(kMaxElementDepth) + " levels");
            return;
        }
        self->flushText();
        // Rank each name once, then sort the small index list.
        // Only what the start tag writes: expat adds the defaults an internal subset declares
        // after them, which stay declarations (kept with the doctype, dropped with it).
        const int specified = XML_GetSpecifiedAttributeCount(self->xml);
        auto& order = self->order;
        order.clear();
        for (int i = 0; i < specified && atts[i]; i += 2)
            order.push_back({preferredRank<SVGParser>(atts[i]), i});
        std::sort(order.begin(), order.end(), [atts](const Ranked& a, const Ranked& b) {
            if (a.rank != b.rank)
                return static_cast<unsigned>(a.rank) < static_cast<unsigned>(b.rank); // -1 last
            return a.rank >= 0 ? false : std::strcmp(atts[a.index], atts[b.index]) < 0;
        });
        keepFoldedNamesInSourceOrder(order, atts);
        auto& attributes = self->attributes;
        attributes.clear();
        attributes.reserve(order.size());
        for (const Ranked& r : order)
            attributes.push_back({atts[r.index], atts[r.index + 1]});
        self->rootSeen = true;
        ++self->depth;
        self->sink->startElement(name, attributes);
    }

    static void onEnd(void* ud, const XML_Char*)
    {
        auto* self = static_cast<EventReader*>(ud);
        self->flushText();
        if (self->depth > 0) {
            --self->depth;
            self->sink->endElement();
        }
    }

    static void onChars(void* ud, const XML_Char* s, int len)
    {
        auto* self = static_cast<EventReader*>(ud);
        if (self->inCData)
            self->cdata.append(s, static_cast<std::size_t>(len));
        else
            self->pendingText.append(s, static_cast<std::size_t>(len));
    }

    // The doctype is kept verbatim: comments and instructions inside its subset are not nodes.
    static void onDoctypeStart(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<EventReader*>(ud)->inDoctype = true;
    }
    static void onDoctypeEnd(void* ud) { static_cast<EventReader*>(ud)->inDoctype = false; }

    static void onComment(void* ud, const XML_Char* data)
    {
        auto* self = static_cast<EventReader*>(ud);
        if (self->inDoctype)
            return;
        self->flushText();
        self->sink->comment(data);
    }

    static void onCDataStart(void* ud)
    {
        auto* self = static_cast<EventReader*>(ud);
        self->flushText();
        self->inCData = true;
        self->cdata.clear();
    }

    static void onCDataEnd(void* ud)
    {
        auto* self = static_cast<EventReader*>(ud);
        self->inCData = false;
        self->sink->cdata(self->cdata);
        self->cdata.clear();
    }

    static void onPI(void* ud, const XML_Char* target, const XML_Char* data)
    {
        auto* self = static_cast<EventReader*>(ud);
        if (self->inDoctype)
            return;
        self->flushText();
        self->sink->processingInstruction(target, data ? data : "");
    }
};

// Builds the tree from a reader's nodes.
struct TreeSink final : SVGParseSink {
    SVGDocument document;
    std::vector<SVGElement*> stack;

    void attach(SVGNode node)
    {
        if (!stack.empty())
            stack.back()->children.push_back(std::move(node));
        else if (document.root)
            document.epilog.push_back(std::move(node));
        else
            document.prolog.push_back(std::move(node));
    }

    void prologue(const std::optional<std::string>& xmlDeclaration, const std::optional<std::string>& doctype) override
    {
        document.xmlDeclaration = xmlDeclaration;
        document.doctype = doctype;
    }

    void startElement(std::string_view name, std::vector<SVGAttribute>& attributes) override
    {
        auto element = std::make_shared<SVGElement>(std::string(name), std::move(attributes));
        SVGElement* raw = element.get();
        if (stack.empty() && !document.root)
            document.root = std::move(element);
        else
            attach(SVGNode::makeElement(std::move(element)));
        stack.push_back(raw);
    }

    void endElement() override { stack.pop_back(); }
    void text(std::string_view text) override { attach(SVGNode::makeText(std::string(text))); }
    void cdata(std::string_view text) override { attach(SVGNode::makeCData(std::string(text))); }
    void comment(std::string_view text) override { attach(SVGNode::makeComment(std::string(text))); }
    void processingInstruction(std::string_view target, std::string_view data) override
    {
        attach(SVGNode::makePI(std::string(target), std::string(data)));
    }
};

int XMLCALL refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    return XML_STATUS_ERROR;
}

} // namespace

namespace {
thread_local std::size_t textsRead = 0;
} // namespace

std::size_t SVGParser::textsReadOnThisThread()
{
    return textsRead;
}

void SVGParser::stream(std::string_view svg, SVGParseSink& sink)
{
    ++textsRead;
    // The reader sees the text without the declaration and a plain doctype. Both are cut at
    // '<' and '>', so the pieces are fed as they stand and the text is not copied (unless a
    // declaration stands after the start, where the doctype search must see the joined text).
    std::optional<std::string> xmlDeclaration;
    std::optional<std::string> doctype;
    std::string joined;
    std::string_view rest = svg;
    const PrologPieces prolog = prologPieces(svg);
    if (prolog.misplacedDeclaration != npos)
        throw malformedDeclaration(svg, prolog.misplacedDeclaration);
    if (auto [at, len] = prolog.declaration; len > 0) {
        if (!liftable(svg.substr(at, len)))
            throw malformedDeclaration(svg, at);
        xmlDeclaration = std::string(svg.substr(at, len));
        if (at == 0) {
            rest = svg.substr(len);
        } else {
            joined.reserve(svg.size() - len);
            joined.append(svg.substr(0, at)).append(svg.substr(at + len));
            rest = joined;
        }
    }
    std::vector<std::string_view> pieces{rest};
    if (auto [at, len] = findDoctype(rest); len > 0) {
        doctype = std::string(rest.substr(at, len));
        // An internal subset may declare entities the document uses, so the reader needs
        // it; a plain doctype is cut out.
        if (!doctypeHasInternalSubset(*doctype))
            pieces = {rest.substr(0, at), rest.substr(at + len)};
    }
    for (std::string_view piece : pieces)
        if (!isValidUtf8(piece))
            throw SVGParseError(0, 0, "input not utf-8");

    // Namespace processing off: qualified names and xmlns declarations arrive as written.
    // Internal general entities are expanded; an external one is refused by the handler
    // below, so nothing outside the text is ever read. expat's entity-amplification limits
    // stay at their defaults.
    std::unique_ptr<XML_ParserStruct, ExpatDeleter> xml(XML_ParserCreate("UTF-8"));
    if (!xml)
        throw SVGParseError(0, 0, "out of memory");
    EventReader b;
    b.xml = xml.get();
    b.sink = &sink;
    XML_SetUserData(xml.get(), &b);
    XML_SetElementHandler(xml.get(), &EventReader::onStart, &EventReader::onEnd);
    XML_SetCharacterDataHandler(xml.get(), &EventReader::onChars);
    XML_SetCommentHandler(xml.get(), &EventReader::onComment);
    XML_SetCdataSectionHandler(xml.get(), &EventReader::onCDataStart, &EventReader::onCDataEnd);
    XML_SetProcessingInstructionHandler(xml.get(), &EventReader::onPI);
    XML_SetDoctypeDeclHandler(xml.get(), &EventReader::onDoctypeStart, &EventReader::onDoctypeEnd);
    XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(xml.get(), &refuseExternalEntity);
    XML_SetSkippedEntityHandler(xml.get(), &EventReader::onSkippedEntity);
    sink.prologue(xmlDeclaration, doctype);

    // Feed in slices: expat takes an int length. The last slice is marked final (an empty
    // text is fed once, empty and final).
    constexpr std::size_t kSlice = std::size_t{1} << 24;
    std::vector<std::string_view> slices;
    for (std::string_view piece : pieces)
        for (std::size_t offset = 0; offset < piece.size(); offset += kSlice)
            slices.push_back(piece.substr(offset, kSlice));
    if (slices.empty())
        slices.push_back(std::string_view(""));
    bool ok = true;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const bool last = i + 1 == slices.size();
        if (XML_Parse(xml.get(), slices[i].data(), static_cast<int>(slices[i].size()), last) != XML_STATUS_OK) {
            ok = false;
            break;
        }
    }

    if (!ok) {
        if (b.errors.empty()) {
            XML_Error code = XML_GetErrorCode(xml.get());
            b.errors.emplace_back(static_cast<int>(XML_GetCurrentLineNumber(xml.get())),
                                  static_cast<int>(XML_GetCurrentColumnNumber(xml.get())) + 1,
                                  xmlErrorMessage(code, XML_ErrorString(code)));
        }
        throw b.errors.front();
    }
    if (!b.rootSeen)
        throw SVGParseError(0, 0, "no root element found");
}

SVGDocument SVGParser::parse(std::string_view svg)
{
    TreeSink sink;
    stream(svg, sink);
    return std::move(sink.document);
}

std::vector<SVGAttribute> doctypeDefaults(std::string_view doctype, std::string_view element)
{
    // The reader's own reading: the doctype with one such element after it, the attributes
    // it adds past the ones the start tag writes.
    struct Found {
        std::vector<SVGAttribute> defaults;
        bool seen = false;
        XML_Parser xml = nullptr;
    } found;
    std::unique_ptr<XML_ParserStruct, ExpatDeleter> xml(XML_ParserCreate("UTF-8"));
    if (!xml || element.empty())
        return {};
    found.xml = xml.get();
    XML_SetUserData(xml.get(), &found);
    XML_SetStartElementHandler(xml.get(), [](void* ud, const XML_Char*, const XML_Char** atts) {
        auto* f = static_cast<Found*>(ud);
        if (std::exchange(f->seen, true))
            return;
        const int specified = XML_GetSpecifiedAttributeCount(f->xml);
        int i = 0;
        while (atts[i])
            i += 2;
        for (int k = specified; k < i; k += 2)
            f->defaults.push_back({atts[k], atts[k + 1]});
    });
    XML_SetParamEntityParsing(xml.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(xml.get(), &refuseExternalEntity);
    const std::string text = std::string(doctype) + "<" + std::string(element) + "/>";
    if (!isValidUtf8(text) || XML_Parse(xml.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK)
        return {};
    return found.defaults;
}

} // namespace norv
