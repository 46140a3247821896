#include "codegen/custom_properties.h"

#include "codegen/codegen_format.h"

#include <cctype>
#include <map>
#include <memory>
#include <optional>

namespace norv::CustomProperties {

namespace {

using Definitions = std::map<std::string, std::string, std::less<>>;

// Substitutions nest at most this deep, and a value grows to at most this many bytes: a
// cycle or a definition that doubles itself at every level ends as invalid.
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxValueBytes = 1 << 16;

bool startsVar(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size())
        return false;
    return unicodeLower(text.substr(at, 4)) == "var(" &&
           (at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-' || text[at - 1] == '_'));
}

// The index of the ")" that closes the parenthesis opened just before `from`, or npos.
std::size_t closing(std::string_view text, std::size_t from)
{
    int depth = 1;
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The value with every var() substituted, nullopt when one cannot be.
std::optional<std::string> substitute(std::string_view value, const Definitions& defs, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        if (!startsVar(value, i)) {
            out += value[i++];
            continue;
        }
        const std::size_t end = closing(value, i + 4);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view inside = value.substr(i + 4, end - i - 4);
        const std::size_t comma = inside.find(',');
        const std::string_view name = trimXmlSpace(inside.substr(0, comma));
        if (name.size() < 3 || name.rfind("--", 0) != 0)
            return std::nullopt;
        std::optional<std::string> replacement;
        if (const auto it = defs.find(name); it != defs.end())
            replacement = substitute(it->second, defs, depth + 1);
        if (!replacement && comma != std::string_view::npos)
            replacement = substitute(trimXmlSpace(inside.substr(comma + 1)), defs, depth + 1);
        if (!replacement)
            return std::nullopt;
        out += *replacement;
        if (out.size() > kMaxValueBytes)
            return std::nullopt;
        i = end + 1;
    }
    return out;
}

bool holdsVar(std::string_view text)
{
    for (std::size_t at = text.find_first_of("vV"); at != std::string_view::npos; at = text.find_first_of("vV", at + 1))
        if (startsVar(text, at))
            return true;
    return false;
}

// The element's own attributes with var() resolved under `defs` (which its custom property
// declarations extend first, when it has any).
std::vector<SVGAttribute> resolvedAttributes(const SVGElement& e, std::shared_ptr<const Definitions>& defs)
{
    const std::string* style = e.findAttr("style");
    if (style) {
        std::shared_ptr<Definitions> own;
        for (const StyleDeclaration& d : styleDeclarations(*style)) {
            const std::string_view name = trimXmlSpace(d.property);
            if (!d.hasColon || name.size() < 3 || name.rfind("--", 0) != 0)
                continue;
            if (!own)
                own = std::make_shared<Definitions>(*defs);
            // A definition reads those before it; one that cannot be resolved is no definition.
            if (auto value = substitute(trimXmlSpace(d.value), *own, 0))
                (*own)[std::string(name)] = std::move(*value);
            else
                own->erase(std::string(name));
        }
        if (own)
            defs = std::move(own);
    }
    std::vector<SVGAttribute> out;
    out.reserve(e.attributes.size());
    for (const auto& a : e.attributes) {
        if (!holdsVar(a.value)) {
            out.push_back(a);
            continue;
        }
        if (a.name != "style") {
            if (auto value = substitute(a.value, *defs, 0))
                out.push_back({a.name, std::move(*value)});
            continue;
        }
        std::string kept;
        for (const StyleDeclaration& d : styleDeclarations(a.value)) {
            if (d.trimmedText.empty())
                continue;
            std::string text(d.trimmedText);
            const std::string_view name = trimXmlSpace(d.property);
            if (d.hasColon && holdsVar(d.value) && name.rfind("--", 0) != 0) {
                const auto value = substitute(trimXmlSpace(d.value), *defs, 0);
                if (!value)
                    continue;
                text = std::string(name) + ":" + *value;
            }
            kept += (kept.empty() ? "" : ";") + text;
        }
        if (!kept.empty())
            out.push_back({a.name, std::move(kept)});
    }
    return out;
}

} // namespace

bool usesVar(const SVGElement& root)
{
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        for (const auto& a : e->attributes)
            if (holdsVar(a.value))
                return true;
        for (const auto& child : e->children)
            if (const SVGElement* c = child.asElement())
                stack.push_back(c);
    }
    return false;
}

bool sheetUsesVar(const SVGElement& root)
{
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        if (e->name == "style") {
            // One sheet, read whole: a comment or CDATA may split the reference.
            std::string sheet;
            for (const auto& child : e->children)
                if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                    sheet += child.text;
            if (holdsVar(sheet))
                return true;
        }
        for (const auto& child : e->children)
            if (const SVGElement* c = child.asElement())
                stack.push_back(c);
    }
    return false;
}

SVGDocument resolved(const SVGDocument& document)
{
    if (!document.root || !usesVar(*document.root))
        return document;
    SVGDocument out = document;
    // Copied without recursion: the tree may be deep.
    struct Step {
        const SVGElement* from;
        SVGElement* to;
        std::shared_ptr<const Definitions> defs;
    };
    auto defs = std::make_shared<const Definitions>();
    out.root = SVGElement::make(document.root->name, resolvedAttributes(*document.root, defs));
    std::vector<Step> stack{{document.root.get(), out.root.get(), defs}};
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        step.to->children.reserve(step.from->children.size());
        for (const auto& child : step.from->children) {
            const SVGElement* e = child.asElement();
            if (!e) {
                step.to->children.push_back(child);
                continue;
            }
            auto childDefs = step.defs;
            auto copy = SVGElement::make(e->name, resolvedAttributes(*e, childDefs));
            SVGElement* raw = copy.get();
            step.to->children.push_back(SVGNode::makeElement(std::move(copy)));
            stack.push_back({e, raw, std::move(childDefs)});
        }
    }
    return out;
}

} // namespace norv::CustomProperties
