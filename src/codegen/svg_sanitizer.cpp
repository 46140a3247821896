#include "codegen/svg_sanitizer.h"

#include "codegen/codegen_format.h"
#include "document/svg_schema.h"

#include <algorithm>
#include <map>
#include <set>
#include <optional>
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

bool contains(const std::vector<std::string>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool holdsText(std::string_view element)
{
    return element == "text" || element == "tspan" || element == "title" || element == "desc" || element == "style";
}

// Containers whose drawing stays when they go: their children take their place.
bool isTransparent(std::string_view element) { return element == "a" || element == "switch"; }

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
    void declare(const SVGElement& element)
    {
        for (const auto& a : element.attributes) {
            if (a.name == "xmlns")
                bindings_.emplace_back("", a.value);
            else if (a.name.rfind("xmlns:", 0) == 0 && a.name != "xmlns:xml")
                bindings_.emplace_back(a.name.substr(6), a.value);
        }
    }
    std::optional<std::string_view> uri(std::string_view prefix) const
    {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->first == prefix)
                return std::string_view(it->second);
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::string, std::string>> bindings_;
};

std::pair<std::string_view, std::string_view> split(std::string_view qualified)
{
    const auto colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {{}, qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// The SVG local name of an element, nullopt when it is in another namespace.
std::optional<std::string> svgLocalName(const SVGElement& element, const Scope& scope)
{
    const auto [prefix, local] = split(element.name);
    const auto uri = scope.uri(prefix);
    if (!uri || *uri != kSVGNamespace || local.empty() || local.find(':') != std::string_view::npos)
        return std::nullopt;
    return std::string(local);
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

// A link the output keeps: a fragment of the icon, or an embedded raster on <image>.
bool keepsLink(std::string_view element, std::string_view value)
{
    const std::string compact = compactLower(value);
    if (!compact.empty() && compact.front() == '#')
        return true;
    if (element != "image" || compact.rfind("data:image/", 0) != 0)
        return false;
    static const char* const rasters[] = {"data:image/png", "data:image/jpeg", "data:image/jpg", "data:image/gif",
                                          "data:image/webp"};
    for (const char* r : rasters) {
        const std::string_view prefix(r);
        if (compact.rfind(prefix, 0) == 0 && compact.size() > prefix.size() &&
            (compact[prefix.size()] == ';' || compact[prefix.size()] == ','))
            return true;
    }
    return false;
}

bool keepsValue(std::string_view element, std::string_view name, std::string_view value)
{
    if (holdsScriptURL(value) || !fetchesNothing(value))
        return false;
    return !isLinkAttribute(name) || keepsLink(element, value);
}

// A style attribute with the declarations the allow-list keeps, in order; empty when none.
std::string sanitizedStyle(std::string_view element, std::string_view style)
{
    std::string out;
    bool droppedAny = false;
    for (const StyleDeclaration& d : styleDeclarations(style)) {
        if (!d.hasColon) {
            droppedAny = droppedAny || !d.trimmedText.empty();
            continue;
        }
        std::string property(d.property);
        std::transform(property.begin(), property.end(), property.begin(), lowerASCII);
        const std::string_view value = d.value;
        // Custom properties carry the theme's values; they are checked like any value.
        const bool custom = property.rfind("--", 0) == 0;
        if (property == "style" || property == "id" || property == "class" || value.empty() ||
            (!custom && !allowsAttribute(element, property)) || !keepsValue(element, property, value)) {
            droppedAny = true;
            continue;
        }
        if (!out.empty())
            out += ';';
        out += std::string(d.trimmedText);
    }
    // A style the allow-list keeps whole stays as written.
    return droppedAny ? out : std::string(style);
}

struct Sanitizer {
    Scope scope;
    bool usesXLink = false;

    void attributes(const SVGElement& in, const std::string& element, std::vector<SVGAttribute>& out)
    {
        for (const auto& a : in.attributes) {
            if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0)
                continue;
            const std::string name = resolvedName(a.name, scope);
            if (name.empty() || !allowsAttribute(element, name))
                continue;
            if (name == "style") {
                std::string style = sanitizedStyle(element, a.value);
                if (!style.empty())
                    out.push_back({name, std::move(style)});
                continue;
            }
            if (!keepsValue(element, name, a.value))
                continue;
            usesXLink = usesXLink || name.rfind("xlink:", 0) == 0;
            out.push_back({name, a.value});
        }
    }

    // Appends what the node becomes to `out`, the children of an element named `parent`.
    void node(const SVGNode& n, const std::string& parent, std::vector<SVGNode>& out)
    {
        switch (n.kind) {
        case SVGNode::Kind::text:
        case SVGNode::Kind::cdata:
            // A style sheet that could fetch or run anything goes whole: CSS has too many
            // ways of naming a resource to mend one.
            if (holdsText(parent) && !holdsScriptURL(n.text) && (parent != "style" || fetchesNothing(n.text)))
                out.push_back(n);
            return;
        case SVGNode::Kind::comment:
            // XML keeps "--" out of a comment, so none can end early in a page either.
            if (!holdsScriptURL(n.text))
                out.push_back(n);
            return;
        case SVGNode::Kind::pi:
            return;
        case SVGNode::Kind::element:
            break;
        }
        if (!n.element)
            return;
        const std::size_t mark = scope.mark();
        scope.declare(*n.element);
        if (const auto local = svgLocalName(*n.element, scope)) {
            if (contains(SVGSchema::elements(), *local)) {
                out.push_back(SVGNode::makeElement(element(*n.element, *local)));
            } else if (isTransparent(*local)) {
                for (const auto& child : n.element->children)
                    node(child, parent, out);
            }
        }
        scope.reset(mark);
    }

    SVGElementPtr element(const SVGElement& in, const std::string& local)
    {
        std::vector<SVGAttribute> attrs;
        attributes(in, local, attrs);
        auto out = SVGElement::make(local, std::move(attrs));
        for (const auto& child : in.children)
            node(child, local, out->children);
        return out;
    }
};

} // namespace

const std::vector<std::string>& presentationAttrs()
{
    static const std::vector<std::string> names = {
        "clip-rule", "fill-rule", "color", "stop-color", "stop-opacity", "stroke-dashoffset", "paint-order",
        "vector-effect", "shape-rendering", "color-interpolation", "color-interpolation-filters", "flood-color",
        "flood-opacity", "lighting-color", "marker-start", "marker-mid", "marker-end", "font-family", "font-size",
        "font-weight", "font-style", "font-variant", "font-stretch", "text-anchor", "dominant-baseline",
        "alignment-baseline", "baseline-shift", "letter-spacing", "word-spacing", "text-decoration",
        "writing-mode", "overflow", "image-rendering", "text-rendering", "mix-blend-mode", "isolation",
        "transform-origin", "mask-type", "xml:space"};
    return names;
}

bool allowsAttribute(std::string_view element, std::string_view name)
{
    using NameSet = std::set<std::string, std::less<>>;
    static const auto table = [] {
        std::map<std::string, NameSet, std::less<>> out;
        for (const auto& e : SVGSchema::elements()) {
            const auto own = SVGSchema::attrs(e);
            NameSet names(own.begin(), own.end());
            names.insert(presentationAttrs().begin(), presentationAttrs().end());
            // The output declares its own namespaces.
            names.erase("xmlns");
            names.erase("xmlns:xlink");
            out.emplace(e, std::move(names));
        }
        return out;
    }();
    const auto it = table.find(element);
    // XLink's href stands wherever a plain href does (gradients name their templates so too).
    return it != table.end() && (it->second.count(name) > 0 || (name == "xlink:href" && it->second.count("href") > 0));
}

bool holdsScriptURL(std::string_view text)
{
    const std::string compact = compactLower(text);
    for (std::string_view scheme : {"javascript:", "vbscript:", "livescript:", "data:text/html",
                                    "data:application/xhtml"})
        if (compact.find(scheme) != std::string::npos)
            return true;
    return false;
}

bool fetchesNothing(std::string_view text)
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

SVGDocument sanitized(const SVGDocument& document)
{
    SVGDocument out;
    // Only a true declaration ("<?xml" and a space): the reader also hands over an
    // "<?xml-stylesheet?>" instruction that stands first, which would fetch a style sheet.
    const auto& declaration = document.xmlDeclaration;
    if (declaration && declaration->size() > 5 && declaration->rfind("<?xml", 0) == 0 &&
        std::string_view(" \t\r\n").find((*declaration)[5]) != std::string_view::npos)
        out.xmlDeclaration = declaration;
    Sanitizer s;
    for (const auto& n : document.prolog)
        s.node(n, {}, out.prolog);
    SVGElementPtr root;
    if (document.root) {
        s.scope.declare(*document.root);
        if (svgLocalName(*document.root, s.scope) == std::optional<std::string>("svg"))
            root = s.element(*document.root, "svg");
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
        s.node(n, {}, out.epilog);
    return out;
}

} // namespace norv::SVGSanitizer
