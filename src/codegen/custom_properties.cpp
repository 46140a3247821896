#include "codegen/custom_properties.h"

#include "codegen/codegen_format.h"

#include <cctype>
#include <map>
#include <memory>
#include <optional>

namespace norv::CustomProperties {

namespace {

// The custom properties one element defines (their text as written), and its parent's scope.
// Definitions are resolved where they are made, on use: a chain rather than a copy per
// element keeps a deep tree of definitions linear.
struct Scope {
    std::map<std::string, std::string, std::less<>> own;
    std::shared_ptr<const Scope> parent;
};

// Substitutions nest at most this deep, a value grows to at most this many bytes, and one
// document's substitutions take at most this many steps (bytes written, scopes looked
// through): a cycle, or definitions that double at every level, end as invalid.
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxValueBytes = 1 << 16;
constexpr std::size_t kMaxSteps = std::size_t{1} << 22;

struct Budget {
    std::size_t steps = kMaxSteps;
    bool spend(std::size_t n)
    {
        if (n > steps) {
            steps = 0;
            return false;
        }
        steps -= n;
        return true;
    }
};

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

// The value with every var() substituted as the scope sees it, nullopt when one cannot be.
std::optional<std::string> substitute(std::string_view value, const Scope& scope, int depth, Budget& budget)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        if (!startsVar(value, i)) {
            if (!budget.spend(1))
                return std::nullopt;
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
        // The nearest definition, resolved where it is made; one that is invalid there
        // leaves the fallback, never an outer definition.
        const Scope* where = &scope;
        const std::string* raw = nullptr;
        for (; where && !raw; where = raw ? where : where->parent.get()) {
            if (!budget.spend(1))
                return std::nullopt;
            if (const auto it = where->own.find(name); it != where->own.end())
                raw = &it->second;
        }
        std::optional<std::string> replacement;
        if (raw)
            replacement = substitute(*raw, *where, depth + 1, budget);
        if (!replacement && comma != std::string_view::npos)
            replacement = substitute(trimXmlSpace(inside.substr(comma + 1)), scope, depth + 1, budget);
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

// The element's scope (its parent's, or a new one when it defines custom properties), and
// its attributes with var() resolved in it.
std::vector<SVGAttribute> resolvedAttributes(const SVGElement& e, std::shared_ptr<const Scope>& scope, Budget& budget)
{
    if (const std::string* style = e.findAttr("style")) {
        std::shared_ptr<Scope> own;
        for (const StyleDeclaration& d : styleDeclarations(*style)) {
            const std::string_view name = trimXmlSpace(d.property);
            if (!d.hasColon || name.size() < 3 || name.rfind("--", 0) != 0)
                continue;
            if (!own)
                own = std::make_shared<Scope>(Scope{{}, scope});
            // The last declaration of a name wins.
            own->own[std::string(name)] = std::string(trimXmlSpace(d.value));
        }
        if (own)
            scope = std::move(own);
    }
    std::vector<SVGAttribute> out;
    out.reserve(e.attributes.size());
    for (const auto& a : e.attributes) {
        if (!holdsVar(a.value)) {
            out.push_back(a);
            continue;
        }
        if (a.name != "style") {
            if (auto value = substitute(a.value, *scope, 0, budget))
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
                const auto value = substitute(trimXmlSpace(d.value), *scope, 0, budget);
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
        std::shared_ptr<const Scope> scope;
    };
    Budget budget;
    auto scope = std::make_shared<const Scope>();
    out.root = SVGElement::make(document.root->name, resolvedAttributes(*document.root, scope, budget));
    std::vector<Step> stack{{document.root.get(), out.root.get(), scope}};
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
            auto childScope = step.scope;
            auto copy = SVGElement::make(e->name, resolvedAttributes(*e, childScope, budget));
            SVGElement* raw = copy.get();
            step.to->children.push_back(SVGNode::makeElement(std::move(copy)));
            stack.push_back({e, raw, std::move(childScope)});
        }
    }
    return out;
}

} // namespace norv::CustomProperties
