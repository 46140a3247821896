#include "codegen/svg_sanitizer.h"

#include "codegen/codegen_format.h"
#include "codegen/url_references.h"
#include "document/svg_parser.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace norv::SVGSanitizer {

namespace {

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without white space and control characters, ASCII letters lower-cased: the form
// in which a browser still recognises a scheme or a CSS function.
std::string compactLower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f)
            out += lowerASCII(c);
    return out;
}

bool holdsText(std::string_view element)
{
    return element == "text" || element == "tspan" || element == "textPath" || element == "title" ||
           element == "desc" || element == "style";
}

// Elements an HTML parser reads as HTML inside SVG: their content can only be text.
bool holdsTextOnly(std::string_view element) { return element == "title" || element == "desc"; }

// SVG elements that run, load or navigate; any other SVG element left out just draws nothing.
bool isLive(std::string_view element)
{
    return element == "script" || element == "handler" || element == "foreignObject" || element == "cursor" ||
           element == "color-profile" || element == "font-face-uri" || element == "discard";
}

// Prefix to namespace URI bindings in scope, innermost last.
class Scope {
public:
    Scope()
    {
        bindings_.emplace_back("xml", std::string(kXMLNamespace));
        // A document that declares no default namespace is SVG to every reader of ours.
        bindings_.emplace_back("", std::string(kSVGNamespace));
    }
    std::size_t mark() const { return bindings_.size(); }
    void reset(std::size_t mark) { bindings_.resize(mark); }
    // The doctype's namespace declarations by default, for elements that do not write them.
    void setDoctype(const std::optional<std::string>& doctype)
    {
        if (doctype && doctypeDeclaresAttributes(*doctype))
            doctype_ = *doctype;
    }
    void declare(const SVGElement& element)
    {
        if (!doctype_.empty()) {
            auto it = doctypeDeclarations_.find(element.name);
            if (it == doctypeDeclarations_.end())
                it = doctypeDeclarations_.emplace(element.name, doctypeDefaults(doctype_, element.name)).first;
            for (const auto& a : it->second)
                if (!element.findAttr(a.name))
                    bind(a);
        }
        for (const auto& a : element.attributes)
            bind(a);
    }
    std::optional<std::string_view> uri(std::string_view prefix) const
    {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->first == prefix)
                return std::string_view(it->second);
        return std::nullopt;
    }

private:
    void bind(const SVGAttribute& a)
    {
        if (a.name == "xmlns")
            bindings_.emplace_back("", a.value);
        else if (a.name.rfind("xmlns:", 0) == 0 && a.name != "xmlns:xml")
            bindings_.emplace_back(a.name.substr(6), a.value);
    }

    std::vector<std::pair<std::string, std::string>> bindings_;
    std::string doctype_;
    std::map<std::string, std::vector<SVGAttribute>, std::less<>> doctypeDeclarations_;
};

std::pair<std::string_view, std::string_view> split(std::string_view qualified)
{
    const auto colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {{}, qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// The attribute's name as the output writes it once its namespace is resolved, empty when
// the namespace is none the output uses.
std::string resolvedName(std::string_view qualified, const Scope& scope)
{
    const auto [prefix, local] = split(qualified);
    if (prefix.empty())
        return std::string(qualified);
    if (local.empty() || local.find(':') != std::string_view::npos)
        return {};
    const auto uri = scope.uri(prefix);
    if (!uri)
        return {};
    if (*uri == kXLinkNamespace)
        return "xlink:" + std::string(local);
    if (*uri == kXMLNamespace)
        return "xml:" + std::string(local);
    return {};
}

bool isLinkAttribute(std::string_view name) { return name == "href" || name == "xlink:href"; }

// Whether the text names no way of fetching: no word of one (@import, image-set(), image(),
// src(), expression(), bindings, behaviors, any CSS escape that could spell them), and every
// "url(" (white space and controls left out, as the loosest reader would) followed by "#".
// The precise reading is cssURLs(); this one is kept as a net under it.
bool namesNoFetch(std::string_view text)
{
    const std::string compact = compactLower(text);
    for (std::string_view word : {"@import", "image-set(", "image(", "expression(", "binding", "behavior",
                                  "src(", "\\"})
        if (compact.find(word) != std::string::npos)
            return false;
    for (std::size_t at = compact.find("url("); at != std::string::npos; at = compact.find("url(", at + 4)) {
        std::size_t target = at + 4;
        if (target < compact.size() && (compact[target] == '"' || compact[target] == '\''))
            ++target;
        if (target >= compact.size() || compact[target] != '#')
            return false;
    }
    return true;
}

bool isEmbeddedRaster(std::string_view url)
{
    static const char* const rasters[] = {"data:image/png", "data:image/jpeg", "data:image/jpg", "data:image/gif",
                                          "data:image/webp"};
    const std::string lower = asciiLowered(url.substr(0, 16));
    for (const char* r : rasters) {
        const std::string_view prefix(r);
        if (lower.rfind(prefix, 0) == 0 && lower.size() > prefix.size() &&
            (lower[prefix.size()] == ';' || lower[prefix.size()] == ','))
            return true;
    }
    return false;
}

// The link the output writes, as the page's URL parser reads it: a fragment of the icon
// where the element names one, or an embedded raster on an image; nullopt when it goes.
// Written so, no reader that tells a fragment by its first character reads it otherwise.
std::optional<std::string> keptLink(std::string_view element, std::string_view value)
{
    std::string url = URLReferences::urlParserInput(value);
    if (!url.empty() && url.front() == '#')
        return URLReferences::linkReferences(element) ? std::optional(std::move(url)) : std::nullopt;
    if ((element == "image" || element == "feImage") && isEmbeddedRaster(url))
        return url;
    return std::nullopt;
}

// The attribute's value as the output writes it, nullopt when it goes. `property` is the
// CSS property its value is read as (the attribute's own name, or the one an animation sets).
std::optional<std::string> keptValue(std::string_view element, std::string_view name, std::string_view value,
                                     std::string_view property)
{
    if (holdsScriptURL(value))
        return std::nullopt;
    // A link is no CSS: the URL parser alone says what it names.
    if (isLinkAttribute(name))
        return keptLink(element, value);
    if (!fetchesNothing(value, URLReferences::CSSText::value, property))
        return std::nullopt;
    return std::string(value);
}

struct Sanitizer {
    Scope scope;
    bool usesXLink = false;
    std::map<std::pair<CodegenLoss::Reason, std::string>, std::size_t> removed;
    std::vector<std::pair<CodegenLoss::Reason, std::string>> order;

    void lose(CodegenLoss::Reason reason, std::string what)
    {
        auto key = std::make_pair(reason, std::move(what));
        if (removed[key]++ == 0)
            order.push_back(std::move(key));
    }

    // A style attribute with the declarations the allow-list keeps, in order; empty when none.
    std::string style(std::string_view element, std::string_view text)
    {
        std::string out;
        bool droppedAny = false;
        for (const StyleDeclaration& d : styleDeclarations(text)) {
            if (!d.hasColon) {
                droppedAny = droppedAny || !d.trimmedText.empty();
                continue;
            }
            const std::string property = asciiLowered(d.property);
            const std::string_view value = d.value;
            // Custom properties carry the theme's values; they are checked like any value.
            const bool custom = property.rfind("--", 0) == 0;
            if (value.empty()) {
                droppedAny = true;
                continue;
            }
            if (holdsScriptURL(value) || !fetchesNothing(value, URLReferences::CSSText::value, property)) {
                droppedAny = true;
                lose(CodegenLoss::Reason::unsafe, property);
                continue;
            }
            if (property == "style" || property == "id" || property == "class" ||
                (!custom && !allowsAttribute(element, property))) {
                droppedAny = true;
                lose(CodegenLoss::Reason::notDrawn, property);
                continue;
            }
            if (!out.empty())
                out += ';';
            out += std::string(d.trimmedText);
        }
        // A style the allow-list keeps whole stays as written. The kept declarations are
        // judged again as a page reads them joined (a quote or comment may span the ";").
        std::string kept = droppedAny ? out : std::string(text);
        if (!fetchesNothing(kept, URLReferences::CSSText::declarations)) {
            lose(CodegenLoss::Reason::unsafe, "style");
            return {};
        }
        return kept;
    }

    void attributes(const SVGElement& in, const std::string& element, std::vector<SVGAttribute>& out)
    {
        // What an animation's values are read as: the property it sets.
        const std::string animated = isAnimation(element) ? in.attr("attributeName").value_or(std::string()) : std::string();
        std::set<std::string> folded; // aria-* and data-* names met, kept or not
        for (const auto& a : in.attributes) {
            if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0)
                continue;
            std::string name = resolvedName(a.name, scope);
            if (name.empty()) {
                // Editor data of another namespace (inkscape:label…), by its prefix.
                lose(CodegenLoss::Reason::notDrawn, std::string(split(a.name).first) + ":*");
                continue;
            }
            const std::string lower = asciiLowered(name);
            if (lower.rfind("on", 0) == 0) {
                lose(CodegenLoss::Reason::unsafe, lower);
                continue;
            }
            // An HTML parser folds these names to lower case and keeps the first of names
            // that then coincide (the parser keeps them in source order); XML keeps them apart.
            if (lower.rfind("aria-", 0) == 0 || lower.rfind("data-", 0) == 0) {
                if (!folded.insert(lower).second) {
                    lose(CodegenLoss::Reason::unsupported, name);
                    continue;
                }
                name = lower;
            }
            const bool value = name == "from" || name == "to" || name == "by" || name == "values";
            std::optional<std::string> kept(a.value);
            if (name != "style")
                kept = keptValue(element, name, a.value, isAnimation(element) && value ? animated : name);
            if (!kept) {
                lose(CodegenLoss::Reason::unsafe, name);
                continue;
            }
            if (!allowsAttribute(element, name)) {
                lose(name == "xml:base" ? CodegenLoss::Reason::unsafe : CodegenLoss::Reason::notDrawn, name);
                continue;
            }
            if (name == "style") {
                std::string kept = style(element, a.value);
                if (!kept.empty())
                    out.push_back({name, std::move(kept)});
                continue;
            }
            usesXLink = usesXLink || name.rfind("xlink:", 0) == 0;
            out.push_back({std::move(name), std::move(*kept)});
        }
    }

    // Whether an animation element changes only what the allow-list lets a document say.
    bool animatesInertly(const SVGElement& in) const
    {
        for (const auto& a : in.attributes)
            if (a.name == "attributeName") {
                const auto [prefix, local] = split(a.value);
                return prefix.empty() && allowsAnimatedAttribute(local);
            }
        // animateMotion moves its element; the others need a name.
        return false;
    }

    // Appends what the node becomes to `out`, the children of an element named `parent`.
    void node(const SVGNode& n, const std::string& parent, std::vector<SVGNode>& out)
    {
        switch (n.kind) {
        case SVGNode::Kind::text:
        case SVGNode::Kind::cdata:
            if (!holdsText(parent))
                return;
            // (A style sheet is judged whole by element(), as its reader joins it.)
            if (parent != "style" && holdsScriptURL(n.text)) {
                lose(CodegenLoss::Reason::unsafe, "text");
                return;
            }
            // Text, never a CDATA section: an HTML parser reads those otherwise.
            if (!out.empty() && out.back().kind == SVGNode::Kind::text)
                out.back().text += n.text;
            else
                out.push_back(SVGNode::makeText(n.text));
            return;
        case SVGNode::Kind::comment:
            lose(CodegenLoss::Reason::notDrawn, "comment");
            return;
        case SVGNode::Kind::pi:
            if (n.text == "xml-stylesheet")
                lose(CodegenLoss::Reason::unsafe, "xml-stylesheet");
            else
                lose(CodegenLoss::Reason::notDrawn, "processing instruction");
            return;
        case SVGNode::Kind::element:
            break;
        }
        if (!n.element)
            return;
        const SVGElement& e = *n.element;
        const std::size_t mark = scope.mark();
        scope.declare(e);
        const auto [prefix, local] = split(e.name);
        const auto uri = scope.uri(prefix);
        const bool svg = uri && *uri == kSVGNamespace && !local.empty() && local.find(':') == std::string_view::npos;
        if (!svg) {
            // Markup of another language: HTML runs; anything else is data.
            const bool html = uri && *uri == "http://www.w3.org/1999/xhtml";
            lose(html ? CodegenLoss::Reason::unsafe : CodegenLoss::Reason::notDrawn,
                 html ? std::string(local) : e.name);
        } else if (holdsTextOnly(parent)) {
            lose(CodegenLoss::Reason::notDrawn, std::string(local));
        } else if (local == "a") {
            // A link goes, its drawing stays.
            lose(CodegenLoss::Reason::unsafe, "link");
            for (const auto& child : e.children)
                node(child, parent, out);
        } else if (!allowsElement(local) || (isAnimation(local) && local != "animateMotion" && !animatesInertly(e))) {
            lose(isLive(local) || isAnimation(local) ? CodegenLoss::Reason::unsafe : CodegenLoss::Reason::notDrawn,
                 std::string(local));
        } else {
            out.push_back(SVGNode::makeElement(element(e, std::string(local))));
        }
        scope.reset(mark);
    }

    SVGElementPtr element(const SVGElement& in, const std::string& local)
    {
        // Made at their final size: growing the lists one copy at a time took a sixth of
        // the preview of a million small elements.
        std::vector<SVGAttribute> attrs;
        attrs.reserve(in.attributes.size());
        attributes(in, local, attrs);
        auto out = SVGElement::make(local, std::move(attrs));
        if (local == "style")
            styleSheet(in, *out);
        else {
            out->children.reserve(in.children.size());
            for (const auto& child : in.children)
                node(child, local, out->children);
        }
        return out;
    }

    // A style element's sheet as a browser reads it: the text of its text children joined,
    // whatever stood between them (comments, instructions, elements, CDATA bounds) gone. It
    // is judged in that form, the form the output writes: "ur<!---->l(" is "url(" there.
    void styleSheet(const SVGElement& in, SVGElement& out)
    {
        std::string sheet;
        for (const auto& child : in.children) {
            switch (child.kind) {
            case SVGNode::Kind::text:
            case SVGNode::Kind::cdata:
                sheet += child.text;
                break;
            case SVGNode::Kind::element:
                if (child.element)
                    lose(CodegenLoss::Reason::notDrawn, std::string(split(child.element->name).second));
                break;
            default:
                // Comments and instructions go, named as everywhere else.
                node(child, "style", out.children);
            }
        }
        if (sheet.empty())
            return;
        // A sheet that could fetch or run anything goes whole: CSS has too many ways of
        // naming a resource to mend one.
        if (holdsScriptURL(sheet) || !fetchesNothing(sheet, URLReferences::CSSText::sheet)) {
            lose(CodegenLoss::Reason::unsafe, "style sheet");
            return;
        }
        out.children.push_back(SVGNode::makeText(std::move(sheet)));
    }
};

} // namespace

bool holdsScriptURL(std::string_view text)
{
    const std::string compact = compactLower(text);
    for (std::string_view scheme : {"javascript:", "vbscript:", "livescript:", "data:text/html",
                                    "data:application/xhtml"})
        if (compact.find(scheme) != std::string::npos)
            return true;
    return false;
}

bool fetchesNothing(std::string_view css, URLReferences::CSSText text, std::string_view property)
{
    if (!namesNoFetch(css))
        return false;
    for (const auto& url : URLReferences::cssURLs(css, text, property))
        if (url.target.empty() || url.target.front() != '#' || !URLReferences::cssReferences(url.property))
            return false;
    return true;
}

SVGDocument sanitized(const SVGDocument& document, std::vector<CodegenLoss>* removed)
{
    SVGDocument out;
    Sanitizer s;
    s.scope.setDoctype(document.doctype);
    std::vector<SVGNode> dropped;
    for (const auto& n : document.prolog)
        s.node(n, {}, dropped);
    SVGElementPtr root;
    if (document.root) {
        s.scope.declare(*document.root);
        const auto [prefix, local] = split(document.root->name);
        const auto uri = s.scope.uri(prefix);
        if (uri && *uri == kSVGNamespace && local == "svg")
            root = s.element(*document.root, "svg");
        else if (uri && *uri == "http://www.w3.org/1999/xhtml")
            s.lose(CodegenLoss::Reason::unsafe, std::string(local));
        else
            s.lose(CodegenLoss::Reason::notDrawn, document.root->name);
    }
    if (!root)
        root = SVGElement::make("svg");
    // The namespaces the kept names rely on, declared first as an SVG file writes them.
    std::vector<SVGAttribute> declarations{{"xmlns", std::string(kSVGNamespace)}};
    if (s.usesXLink)
        declarations.push_back({"xmlns:xlink", std::string(kXLinkNamespace)});
    root->attributes.insert(root->attributes.begin(), declarations.begin(), declarations.end());
    out.root = std::move(root);
    for (const auto& n : document.epilog)
        s.node(n, {}, dropped);
    if (removed)
        for (const auto& key : s.order)
            removed->push_back({key.second, s.removed.at(key), key.first});
    return out;
}

std::shared_ptr<const SanitizedCopy> copyOf(const CodegenJob& job)
{
    if (job.sanitized)
        return job.sanitized;
    auto copy = std::make_shared<SanitizedCopy>();
    if (job.document)
        copy->document = sanitized(*job.document, &copy->removed);
    return copy;
}

namespace {

// A node whose element, if any, is a deep copy of the original's.
SVGNode duplicated(const SVGNode& node)
{
    SVGNode out{node.kind, node.text, node.data, nullptr};
    if (node.element) {
        const SVGElement& in = *node.element;
        std::vector<SVGNode> children;
        children.reserve(in.children.size());
        for (const SVGNode& child : in.children)
            children.push_back(duplicated(child));
        out.element = SVGElement::make(in.name, in.attributes, std::move(children));
    }
    return out;
}

std::vector<SVGNode> duplicated(const std::vector<SVGNode>& nodes)
{
    std::vector<SVGNode> out;
    out.reserve(nodes.size());
    for (const SVGNode& node : nodes)
        out.push_back(duplicated(node));
    return out;
}

} // namespace

SVGDocument ownCopy(const CodegenJob& job, std::vector<CodegenLoss>* removed)
{
    if (!job.sanitized)
        return job.document ? sanitized(*job.document, removed) : SVGDocument{};
    const SanitizedCopy& shared = *job.sanitized;
    if (removed)
        removed->insert(removed->end(), shared.removed.begin(), shared.removed.end());
    SVGDocument out;
    out.xmlDeclaration = shared.document.xmlDeclaration;
    out.doctype = shared.document.doctype;
    out.prolog = duplicated(shared.document.prolog);
    if (shared.document.root)
        out.root = duplicated(SVGNode::makeElement(shared.document.root)).element;
    out.epilog = duplicated(shared.document.epilog);
    return out;
}

} // namespace norv::SVGSanitizer
