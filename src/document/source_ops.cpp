#include "source_ops.h"
#include "xml_text.h"

#include "svg_dimensions.h"
#include "svg_parser.h"     // isValidUtf8
#include "svg_serializer.h" // XMLEscape

#include <cstring>
#include <vector>

namespace norv::SVGSourceOps {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// What may follow an element name in a start tag.
bool endsTagName(char c)
{
    return isXmlSpace(c) || c == '/' || c == '>';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool nameAt(std::string_view text, std::size_t at, std::string_view name, bool ignoreCase = false)
{
    if (at > text.size() || text.size() - at < name.size())
        return false;
    if (!ignoreCase)
        return text.compare(at, name.size(), name) == 0;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (asciiLower(text[at + k]) != asciiLower(name[k]))
            return false;
    return true;
}

// Walks the markup of one text, recognising the constructs the element scanner skips and
// finding the closing ">" of start tags with quotes respected.
class MarkupScanner {
public:
    explicit MarkupScanner(std::string_view text) : text_(text) {}

    // If a comment, CDATA section, processing instruction or document type starts at the
    // "<" at i, the index just after it (or npos when it is unterminated); else i itself.
    std::size_t skipNonElement(std::size_t i) const
    {
        std::string_view t = text_;
        if (nameAt(t, i, "<!--"))
            return after(t.find("-->", i + 4), 3);
        if (nameAt(t, i, "<![CDATA[") && t.size() > i + 9)
            return after(t.find("]]>", i + 9), 3);
        if (nameAt(t, i, "<?"))
            return after(t.find("?>", i + 2), 2);
        if (nameAt(t, i, "<!DOCTYPE"))
            return skipDoctype(i + 9);
        return i;
    }

    // Whether a start tag of name begins at the "<" at i.
    bool startTagAt(std::size_t i, std::string_view name) const
    {
        std::size_t end = i + 1 + name.size();
        return nameAt(text_, i + 1, name) && end < text_.size() && endsTagName(text_[end]);
    }

    // The closing ">" of a tag whose name ends at from: the first ">" outside quoted
    // stretches (a quote is closed only by the same quote character); npos when none.
    //
    // A failed search runs to the end of the text. To keep malformed input from turning the
    // walk quadratic, every (position, quote state) a failed search passed through is
    // remembered: any later search that reaches one of them fails the same way.
    std::size_t findTagClose(std::size_t from)
    {
        int state = 0; // 0 outside quotes, 1 inside "...", 2 inside '...'
        std::size_t i = from;
        const bool memo = !dead_.empty();
        for (; i < text_.size(); ++i) {
            if (memo && (dead_[i] & (1u << state)))
                break;
            char c = text_[i];
            if (state == 0) {
                if (c == '>')
                    return i;
                if (c == '"')
                    state = 1;
                else if (c == '\'')
                    state = 2;
            } else if ((state == 1 && c == '"') || (state == 2 && c == '\'')) {
                state = 0;
            }
        }
        markDead(from, i);
        return npos;
    }

private:
    static std::size_t after(std::size_t found, std::size_t length)
    {
        return found == npos ? npos : found + length;
    }

    // From just after "<!DOCTYPE": quoted literals, an internal subset in brackets (with its
    // own comments, processing instructions and literals), then the closing ">".
    std::size_t skipDoctype(std::size_t i) const
    {
        std::string_view t = text_;
        bool inSubset = false;
        while (i < t.size()) {
            char c = t[i];
            if (c == '"' || c == '\'') {
                std::size_t close = t.find(c, i + 1);
                if (close == npos)
                    return npos;
                i = close + 1;
            } else if (inSubset && nameAt(t, i, "<!--")) {
                i = after(t.find("-->", i + 4), 3);
                if (i == npos)
                    return npos;
            } else if (inSubset && nameAt(t, i, "<?")) {
                i = after(t.find("?>", i + 2), 2);
                if (i == npos)
                    return npos;
            } else if (c == '[' && !inSubset) {
                inSubset = true;
                ++i;
            } else if (c == ']' && inSubset) {
                inSubset = false;
                ++i;
            } else if (c == '>' && !inSubset) {
                return i + 1;
            } else {
                ++i;
            }
        }
        return npos;
    }

    void markDead(std::size_t from, std::size_t stop)
    {
        if (dead_.empty())
            dead_.assign(text_.size(), 0);
        int state = 0;
        for (std::size_t i = from; i < stop; ++i) {
            dead_[i] |= static_cast<std::uint8_t>(1u << state);
            char c = text_[i];
            if (state == 0) {
                if (c == '"')
                    state = 1;
                else if (c == '\'')
                    state = 2;
            } else if ((state == 1 && c == '"') || (state == 2 && c == '\'')) {
                state = 0;
            }
        }
    }

    std::string_view text_;
    std::vector<std::uint8_t> dead_;
};

// The start tag of the element: [begin, close] with close the index of its ">".
struct TagSpan {
    std::size_t begin = 0;
    std::size_t close = 0;
};

std::optional<TagSpan> findStartTag(MarkupScanner& scanner, std::string_view name, std::int64_t occurrence,
                                    std::string_view text)
{
    if (occurrence < 1 || !isValidName(name))
        return std::nullopt;
    std::int64_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const void* hit = std::memchr(text.data() + i, '<', text.size() - i);
        if (!hit)
            return std::nullopt;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        std::size_t next = scanner.skipNonElement(i);
        if (next == npos)
            return std::nullopt; // unterminated: nothing after it can be found
        if (next != i) {
            i = next;
            continue;
        }
        if (scanner.startTagAt(i, name)) {
            std::size_t close = scanner.findTagClose(i + 1 + name.size());
            if (close != npos) {
                if (++count == occurrence)
                    return TagSpan{i, close};
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
    return std::nullopt;
}

bool selfClosing(std::string_view text, const TagSpan& tag)
{
    return tag.close > tag.begin && text[tag.close - 1] == '/';
}

// An element with its own end tag: start tag, the "<" of the end tag and its ">".
struct ElementSpan {
    TagSpan start;
    std::size_t endTagBegin = 0;
    std::size_t endTagClose = 0;
};

// The matching end tag of a start tag that is not self-closing.
std::optional<ElementSpan> findElement(MarkupScanner& scanner, std::string_view name, const TagSpan& start,
                                       std::string_view text)
{
    std::size_t depth = 1;
    std::size_t i = start.close + 1;
    while (i < text.size()) {
        const void* hit = std::memchr(text.data() + i, '<', text.size() - i);
        if (!hit)
            return std::nullopt;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        std::size_t next = scanner.skipNonElement(i);
        if (next == npos)
            return std::nullopt;
        if (next != i) {
            i = next;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '/' && nameAt(text, i + 2, name)) {
            std::size_t end = i + 2 + name.size();
            if (end < text.size() && (isXmlSpace(text[end]) || text[end] == '>')) {
                std::size_t close = text.find('>', end);
                if (close == npos)
                    return std::nullopt;
                if (--depth == 0)
                    return ElementSpan{start, i, close};
                i = close + 1;
                continue;
            }
        } else if (scanner.startTagAt(i, name)) {
            std::size_t close = scanner.findTagClose(i + 1 + name.size());
            if (close != npos) {
                if (!selfClosing(text, TagSpan{i, close}))
                    ++depth;
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
    return std::nullopt;
}

// Where one attribute stands in a tag: [begin, end) from the whitespace before its name to
// after its closing quote; the value between valueBegin and valueEnd.
struct AttrSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// The first whitespace + name + "=" + quoted value in the tag that does not lie inside
// another quoted value. Whitespace around "=" is allowed; a name is matched only where it
// is followed by whitespace or "=", so "x" never matches "x1" and "stroke" never matches
// "stroke-width", and only after whitespace, so "x" never matches "dx".
std::optional<AttrSpan> findAttribute(std::string_view tag, std::string_view attr, bool ignoreCase)
{
    char quote = 0;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        char c = tag[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (!isXmlSpace(c) || !nameAt(tag, i + 1, attr, ignoreCase))
            continue;
        std::size_t j = i + 1 + attr.size();
        while (j < tag.size() && isXmlSpace(tag[j]))
            ++j;
        if (j >= tag.size() || tag[j] != '=')
            continue;
        ++j;
        while (j < tag.size() && isXmlSpace(tag[j]))
            ++j;
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\''))
            continue;
        std::size_t close = tag.find(tag[j], j + 1);
        if (close == npos)
            continue;
        return AttrSpan{i, close + 1, j + 1, close};
    }
    return std::nullopt;
}

std::optional<std::string_view> extractQuotedAttr(std::string_view tag, std::string_view attr)
{
    if (auto span = findAttribute(tag, attr, /*ignoreCase=*/true))
        return tag.substr(span->valueBegin, span->valueEnd - span->valueBegin);
    return std::nullopt;
}

// Whether XML can hold the value at all: well-formed UTF-8 without the control characters
// (other than tab, LF and CR) and the two non-characters that XML 1.0 excludes.
bool isXmlText(std::string_view value)
{
    if (!isValidUtf8(value))
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xEF && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(value[i + 2]) & 0xFE) == 0xBE)
            return false; // U+FFFE, U+FFFF
    }
    return true;
}

bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

} // namespace

bool isValidName(std::string_view name)
{
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char ch : name.substr(1)) {
        auto c = static_cast<unsigned char>(ch);
        if (!isNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<SourceRange> startTagRange(std::string_view name, std::int64_t occurrence, std::string_view text)
{
    MarkupScanner scanner(text);
    auto tag = findStartTag(scanner, name, occurrence, text);
    if (!tag)
        return std::nullopt;
    return SourceRange{tag->begin, tag->close + 1 - tag->begin};
}

std::string updateAttribute(std::string_view tag, std::string_view attr, std::optional<std::string_view> value)
{
    const bool setting = value && !value->empty();
    if (!isValidName(attr) || (setting && !isXmlText(*value)))
        return std::string(tag);
    std::string replacement;
    if (setting) {
        replacement.reserve(attr.size() + value->size() + 4);
        replacement.push_back(' ');
        replacement.append(attr);
        replacement.append("=\"");
        XMLEscape::appendAttribute(replacement, *value);
        replacement.push_back('"');
    }
    std::string out;
    if (auto span = findAttribute(tag, attr, /*ignoreCase=*/false)) {
        out.reserve(tag.size() + replacement.size());
        out.append(tag.substr(0, span->begin));
        out.append(replacement);
        out.append(tag.substr(span->end));
        return out;
    }
    if (!setting)
        return std::string(tag);
    std::size_t at = tag.empty() ? 0 : tag.size() - 1;
    if (tag.size() >= 2 && tag[tag.size() - 2] == '/')
        at = tag.size() - 2;
    out.reserve(tag.size() + replacement.size());
    out.append(tag.substr(0, at));
    out.append(replacement);
    out.append(tag.substr(at));
    return out;
}

std::string setAttribute(std::string_view text, SourceRange tagRange, std::string_view attr,
                         std::optional<std::string_view> value)
{
    const bool inside = tagRange.location < text.size() && tagRange.length >= 2 &&
                        tagRange.length <= text.size() - tagRange.location;
    if (!inside || text[tagRange.location] != '<' || text[tagRange.end() - 1] != '>' || !isValidName(attr))
        return std::string(text);
    std::string tag = updateAttribute(text.substr(tagRange.location, tagRange.length), attr, value);
    std::string out;
    out.reserve(text.size() - tagRange.length + tag.size());
    out.append(text.substr(0, tagRange.location));
    out.append(tag);
    out.append(text.substr(tagRange.end()));
    return out;
}

std::optional<SourceRange> elementRange(std::string_view name, std::int64_t occurrence, std::string_view text)
{
    MarkupScanner scanner(text);
    auto tag = findStartTag(scanner, name, occurrence, text);
    if (!tag)
        return std::nullopt;
    if (selfClosing(text, *tag))
        return SourceRange{tag->begin, tag->close + 1 - tag->begin};
    auto element = findElement(scanner, name, *tag, text);
    if (!element)
        return std::nullopt;
    return SourceRange{tag->begin, element->endTagClose + 1 - tag->begin};
}

std::optional<SourceRange> innerRange(std::string_view name, std::int64_t occurrence, std::string_view text)
{
    MarkupScanner scanner(text);
    auto tag = findStartTag(scanner, name, occurrence, text);
    if (!tag || selfClosing(text, *tag))
        return std::nullopt;
    auto element = findElement(scanner, name, *tag, text);
    if (!element)
        return std::nullopt;
    return SourceRange{tag->close + 1, element->endTagBegin - (tag->close + 1)};
}

std::optional<std::string> getInner(std::string_view name, std::int64_t occurrence, std::string_view text)
{
    auto range = innerRange(name, occurrence, text);
    if (!range)
        return std::nullopt;
    return std::string(text.substr(range->location, range->length));
}

std::optional<std::string> setInner(std::string_view name, std::int64_t occurrence, std::string_view text,
                                    std::string_view newInner)
{
    auto range = innerRange(name, occurrence, text);
    if (!range)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() - range->length + newInner.size());
    out.append(text.substr(0, range->location));
    out.append(newInner);
    out.append(text.substr(range->end()));
    return out;
}

std::optional<std::string> removeElement(std::string_view name, std::int64_t occurrence, std::string_view text)
{
    auto range = elementRange(name, occurrence, text);
    if (!range)
        return std::nullopt;
    std::size_t end = range->end();
    std::size_t j = end;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
        ++j;
    if (j < text.size() && text[j] == '\n')
        end = j + 1;
    else if (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n')
        end = j + 2;
    std::string out;
    out.reserve(text.size() - (end - range->location));
    out.append(text.substr(0, range->location));
    out.append(text.substr(end));
    return out;
}

RootDimensions rootDimensions(std::string_view text)
{
    RootDimensions result;
    auto range = startTagRange("svg", 1, text);
    if (!range)
        return result;
    std::string_view tag = text.substr(range->location, range->length);
    if (auto raw = extractQuotedAttr(tag, "viewBox"))
        result.viewBox = SVGDimensions::parseViewBox(*raw);
    auto width = extractQuotedAttr(tag, "width");
    auto height = extractQuotedAttr(tag, "height");
    if (width && height) {
        auto w = SVGDimensions::parseLength(*width);
        auto h = SVGDimensions::parseLength(*height);
        if (w && h)
            result.size = SVGSize{*w, *h};
    }
    return result;
}

} // namespace norv::SVGSourceOps
