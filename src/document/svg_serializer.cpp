/*
 * Turns a document tree into XML text by appending to one string. serialize writes the
 * declaration, doctype, prolog, root and epilog in that order; writeLeaf handles nodes without
 * children, and writeElement walks nested elements with its own stack. Text and attribute values
 * pass through XMLEscape on the way, while CDATA, comments and instructions are copied as stored.
 * The options add line breaks and indentation or widen the set of escaped characters.
 */
#include "svg_serializer.h"

#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norv {

const SVGSerializerOptions& SVGSerializerOptions::defaults()
{
    static const SVGSerializerOptions o{false, "  ", false};
    return o;
}

const SVGSerializerOptions& SVGSerializerOptions::prettyPrinted()
{
    static const SVGSerializerOptions o{true, "  ", false};
    return o;
}

namespace XMLEscape {

namespace {

// Where the next of the Escaped bytes of s at or after `from` is, or s.size().
// Sixteen bytes a step where the machine allows: most values have nothing to escape.
template <char... Escaped>
std::size_t nextEscape(std::string_view s, std::size_t from)
{
    std::size_t i = from;
#if defined(__SSE2__)
    // Runs only while 16 whole bytes remain, so the load never reads past the end of s; the byte
    // loop below finishes the rest.
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(here, _mm_set1_epi8(Escaped)))), ...);
        // Bit k of the mask is set when byte k matched, so the lowest set bit is the first hit: a
        // mask of 0b101000 gives i + 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < s.size(); ++i)
        if (((s[i] == Escaped) || ...))
            return i;
    return s.size();
}

// Copies s onto out, replacing each of the Escaped characters by its text from escapeOf.
template <char... Escaped, typename EscapeOf>
void appendEscaped(std::string& out, std::string_view s, EscapeOf escapeOf)
{
    out.reserve(out.size() + s.size());
    // Start of the stretch not yet copied. For "a<b" in text, the loop appends "a" and "&lt;" and
    // sets run to 2; the append after the loop adds "b". Every escaped character is ASCII, so a
    // multi-byte UTF-8 sequence is never split.
    std::size_t run = 0;
    for (std::size_t i = nextEscape<Escaped...>(s, 0); i < s.size(); i = nextEscape<Escaped...>(s, i + 1)) {
        out.append(s.substr(run, i - run));
        out.append(escapeOf(s[i]));
        run = i + 1;
    }
    out.append(s.substr(run));
}

} // namespace

void appendAttribute(std::string& out, std::string_view s)
{
    appendEscaped<'&', '"', '<', '\t', '\n', '\r'>(out, s, [](char c) {
        switch (c) {
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '<': return "&lt;";
        // Written raw, these come back from the next parse as spaces (attribute value
        // normalisation), so they travel as character references.
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        // Stands for '\r', the one listed character without a case. A character added to the
        // template list needs its own case, or it would come out as this reference.
        default: return "&#13;";
        }
    });
}

void appendText(std::string& out, std::string_view s)
{
    // '>' is included because "]]>" may not appear literally in XML character data.
    appendEscaped<'&', '<', '>'>(out, s, [](char c) {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        default: return "&gt;";
        }
    });
}

void appendAttributeAll(std::string& out, std::string_view s)
{
    appendEscaped<'&', '"', '\'', '<', '>', '\t', '\n', '\r'>(out, s, [](char c) {
        switch (c) {
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        default: return "&#13;";
        }
    });
}

void appendTextAll(std::string& out, std::string_view s)
{
    appendEscaped<'&', '<', '>', '"', '\''>(out, s, [](char c) {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return "&#39;";
        }
    });
}

std::string attribute(std::string_view s)
{
    std::string out;
    appendAttribute(out, s);
    return out;
}

std::string text(std::string_view s)
{
    std::string out;
    appendText(out, s);
    return out;
}

} // namespace XMLEscape

namespace {

void appendIndent(std::string& out, int depth, const SVGSerializerOptions& o)
{
    for (int i = 0; i < depth; ++i)
        out += o.indent;
}

// Looks at direct children only. In pretty mode an element holding just text or CDATA stays on one
// line, since a break or indent there would become part of its content.
bool hasStructuralChild(const SVGElement& e)
{
    for (const auto& c : e.children)
        if (c.kind != SVGNode::Kind::text && c.kind != SVGNode::Kind::cdata)
            return true;
    return false;
}

void writeEndTag(const SVGElement& e, std::string& out, int depth, const SVGSerializerOptions& o)
{
    // Same test as in writeElement's open: the end tag is indented only where a line break
    // followed the start tag.
    if (o.pretty && hasStructuralChild(e))
        appendIndent(out, depth, o);
    out += "</";
    out += e.name;
    out += '>';
    if (o.pretty)
        out += '\n';
}

// Writes a non-element node; returns false for element nodes (the caller descends).
bool writeLeaf(const SVGNode& n, std::string& out, int depth, const SVGSerializerOptions& o)
{
    switch (n.kind) {
    case SVGNode::Kind::element:
        return false;
    case SVGNode::Kind::text:
        if (o.escapeAllDelimiters)
            XMLEscape::appendTextAll(out, n.text);
        else
            XMLEscape::appendText(out, n.text);
        break;
    // No escaping here: a reader does not resolve references inside CDATA, so "&amp;" would come
    // back as five characters.
    case SVGNode::Kind::cdata:
        out += "<![CDATA[";
        out += n.text;
        out += "]]>";
        break;
    case SVGNode::Kind::comment:
        if (o.pretty)
            appendIndent(out, depth, o);
        out += "<!--";
        out += n.text;
        out += "-->";
        if (o.pretty)
            out += '\n';
        break;
    case SVGNode::Kind::pi:
        if (o.pretty)
            appendIndent(out, depth, o);
        // For an instruction, text holds the target and data what follows it; the space is written
        // only when there is data.
        out += "<?";
        out += n.text;
        if (!n.data.empty()) {
            out += ' ';
            out += n.data;
        }
        out += "?>";
        if (o.pretty)
            out += '\n';
        break;
    }
    return true;
}

} // namespace

// Stops before the closing '>' or "/>", because a streaming caller such as MappedWriter does not
// yet know whether a child follows. Attributes are written in the order given.
void SVGSerializer::writeOpenTag(std::string_view name, const std::vector<SVGAttribute>& attributes, std::string& out)
{
    out += '<';
    out += name;
    for (const auto& a : attributes) {
        out += ' ';
        out += a.name;
        out += "=\"";
        XMLEscape::appendAttribute(out, a.value);
        out += '"';
    }
}

void SVGSerializer::writeElement(const SVGElement& element, std::string& out, int depth,
                                 const SVGSerializerOptions& o)
{
    // Explicit stack instead of recursion: hand-built trees may be arbitrarily deep.
    struct Frame {
        const SVGElement* element;
        int depth;
        // Index of the next child to write. The frame only borrows its element, so the tree must
        // stay unchanged during the walk.
        std::size_t next;
    };
    std::vector<Frame> stack;

    // Writes the start tag and pushes a frame only for an element with children; a childless one
    // is finished here as "/>" and never reaches the stack.
    auto open = [&](const SVGElement& e, int d) {
        if (o.pretty)
            appendIndent(out, d, o);
        if (o.escapeAllDelimiters) {
            out += '<';
            out += e.name;
            for (const auto& a : e.attributes) {
                out += ' ';
                out += a.name;
                out += "=\"";
                XMLEscape::appendAttributeAll(out, a.value);
                out += '"';
            }
        } else {
            writeOpenTag(e.name, e.attributes, out);
        }
        if (e.children.empty()) {
            out += "/>";
            if (o.pretty)
                out += '\n';
            return;
        }
        out += '>';
        if (o.pretty && hasStructuralChild(e))
            out += '\n';
        stack.push_back({&e, d, 0});
    };

    open(element, depth);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.element->children.size()) {
            writeEndTag(*f.element, out, f.depth, o);
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is opened, because push_back may reallocate the
        // stack and leave f dangling; childDepth is computed early for the same reason. On return
        // to this frame the walk resumes at the following child.
        const SVGNode& child = f.element->children[f.next++];
        int childDepth = f.depth + 1;
        // An element node whose pointer is null writes nothing and is passed over.
        if (!writeLeaf(child, out, childDepth, o) && child.element)
            open(*child.element, childDepth); // may invalidate f
    }
}

std::string SVGSerializer::serialize(const SVGDocument& doc, const SVGSerializerOptions& o)
{
    std::string out;
    if (doc.xmlDeclaration) {
        out += *doc.xmlDeclaration;
        if (o.pretty)
            out += '\n';
    }
    if (doc.doctype) {
        out += *doc.doctype;
        if (o.pretty)
            out += '\n';
    }
    for (const auto& n : doc.prolog)
        if (!writeLeaf(n, out, 0, o) && n.element)
            writeElement(*n.element, out, 0, o);
    // A document without a root is accepted: what surrounds the root is still written, and an
    // empty document gives an empty string.
    if (doc.root)
        writeElement(*doc.root, out, 0, o);
    for (const auto& n : doc.epilog)
        if (!writeLeaf(n, out, 0, o) && n.element)
            writeElement(*n.element, out, 0, o);
    return out;
}

} // namespace norv
