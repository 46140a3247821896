/*
 * Works out which declared value wins on an element of an SVG tree. Construction gathers the
 * sheet, builds a matcher over it and walks the tree once, recording parent, namespace verdict and
 * local name under each element's address. A query then offers candidates from attributes,
 * matching rules and the style attribute, each with a rank, and keeps the highest one that passes
 * its validator. The node map holds pointers and views into the tree, so the tree must stay alive
 * and unmoved while the cascade is in use.
 */
#include "geometry/style_cascade.h"
#include "geometry/css_text.h"

#include "document/svg_document.h"
#include "document/svg_parser.h"

#include <array>
#include <map>
#include <tuple>
#include <unordered_map>

namespace norv {

namespace {

constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";

using CSSText::lowered;

// The result is a view into the argument, so the text behind it must outlive it; all-blank text
// gives an empty view.
std::string_view trimmed(std::string_view s)
{
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!s.empty() && white(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && white(s.back()))
        s.remove_suffix(1);
    return s;
}

// Values every property takes.
bool isWideKeyword(std::string_view value)
{
    // Lowered first, so INHERIT matches too; the cascade accepts these words without asking the
    // property's validator.
    const std::string k = lowered(trimmed(value));
    return k == "inherit" || k == "initial" || k == "unset" || k == "revert";
}

// Prefix to namespace bindings of one element, over its parent's.
struct Bindings {
    std::shared_ptr<const Bindings> parent;
    std::vector<std::pair<std::string, std::string>> own;

    // Searches the nearest element first, and within one the last binding first, so an inner xmlns
    // hides an outer one. The view points into the chain and holds only while the chain does.
    std::optional<std::string_view> uri(std::string_view prefix) const
    {
        for (const Bindings* b = this; b; b = b->parent.get())
            for (auto it = b->own.rbegin(); it != b->own.rend(); ++it)
                if (it->first == prefix)
                    return std::string_view(it->second);
        return std::nullopt;
    }
};

// Where a declaration stands in the cascade: importance and origin, specificity, order.
using Rank = std::tuple<int, CSSStylesheet::Specificity, std::size_t, std::size_t>;

} // namespace

struct StyleCascade::Impl {
    CSSStylesheet sheet;
    std::unique_ptr<CSSMatcher> matcher;
    std::optional<std::string> doctype;
    struct Node {
        const SVGElement* parent = nullptr;
        bool svg = true;
        std::string_view local;
    };
    std::unordered_map<const SVGElement*, Node> nodes;
    // Filled on demand by const queries, one entry per element name. A map keeps its entries in
    // place as it grows, so references handed out by defaultsOf stay valid.
    mutable std::map<std::string, std::vector<SVGAttribute>, std::less<>> defaults; // by element name

    const std::vector<SVGAttribute>& defaultsOf(const std::string& element) const
    {
        static const std::vector<SVGAttribute> none;
        if (!doctype)
            return none;
        auto it = defaults.find(element);
        if (it == defaults.end())
            it = defaults.emplace(element, doctypeDefaults(*doctype, element)).first;
        return it->second;
    }

    const std::string* attribute(const SVGElement& e, std::string_view name) const
    {
        if (const std::string* v = e.findAttr(name))
            return v;
        for (const SVGAttribute& a : defaultsOf(e.name))
            if (a.name == name)
                return &a.value;
        return nullptr;
    }

    // Walks with its own stack instead of recursion, so deep nesting does not use up the call
    // stack. Each item carries the scope and the foreign flag it inherits.
    void index(const SVGElement& root)
    {
        struct Item {
            const SVGElement* element;
            const SVGElement* parent;
            std::shared_ptr<const Bindings> scope;
            bool foreignAbove;
        };
        auto top = std::make_shared<Bindings>();
        // The empty prefix starts out bound to SVG, so a root without any xmlns still counts as
        // SVG, while xmlns="" rebinds it to an empty name and does not.
        top->own = {{"xml", "http://www.w3.org/XML/1998/namespace"}, {"", std::string(kSVGNamespace)}};
        std::vector<Item> stack{{&root, nullptr, top, false}};
        while (!stack.empty()) {
            const Item item = std::move(stack.back());
            stack.pop_back();
            const SVGElement& e = *item.element;
            auto scope = item.scope;
            std::vector<std::pair<std::string, std::string>> declared;
            const auto bind = [&](const SVGAttribute& a) {
                if (a.name == "xmlns")
                    declared.emplace_back("", a.value);
                else if (a.name.rfind("xmlns:", 0) == 0)
                    declared.emplace_back(a.name.substr(6), a.value);
            };
            for (const SVGAttribute& a : defaultsOf(e.name))
                if (!e.findAttr(a.name))
                    bind(a);
            for (const SVGAttribute& a : e.attributes)
                bind(a);
            if (!declared.empty()) {
                auto b = std::make_shared<Bindings>();
                b->parent = scope;
                b->own = std::move(declared);
                scope = b;
            }
            const std::string_view name = e.name;
            const auto colon = name.find(':');
            const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
            const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
            const auto uri = scope->uri(prefix);
            // For svg:rect the prefix is svg and the local name rect; a:b:c leaves b:c, whose
            // second colon rules it out. A false verdict goes down to the children as
            // foreignAbove, so an svg element nested in foreign content stays foreign.
            const bool svg = !item.foreignAbove && uri && *uri == kSVGNamespace && !local.empty() &&
                             local.find(':') == std::string_view::npos;
            nodes[&e] = {item.parent, svg, local};
            for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
                if (const SVGElement* child = it->asElement())
                    stack.push_back({child, &e, scope, !svg});
        }
    }
};

StyleCascade::StyleCascade(const SVGElement& root, std::optional<std::string> doctype) : impl_(std::make_unique<Impl>())
{
    // Order matters: the matcher is built over the filled sheet, and index reads the doctype for
    // default xmlns declarations.
    impl_->sheet = CSSStylesheet::gather(root);
    impl_->matcher = std::make_unique<CSSMatcher>(impl_->sheet, root);
    if (doctype && doctypeDeclaresAttributes(*doctype))
        impl_->doctype = std::move(doctype);
    impl_->index(root);
}

StyleCascade::~StyleCascade() = default;

bool StyleCascade::hasRules() const { return !impl_->sheet.rules.empty(); }

std::string_view StyleCascade::svgName(const SVGElement& element) const
{
    auto it = impl_->nodes.find(&element);
    if (it == impl_->nodes.end())
        return element.name;
    return it->second.svg ? it->second.local : std::string_view();
}

const SVGElement* StyleCascade::parent(const SVGElement& element) const
{
    auto it = impl_->nodes.find(&element);
    return it == impl_->nodes.end() ? nullptr : it->second.parent;
}

std::optional<std::string> StyleCascade::declared(const SVGElement& element, std::string_view property,
                                                  Validator valid) const
{
    std::optional<std::string> value;
    const std::array<std::string_view, 1> names{property};
    const std::array<Validator, 1> validators{valid};
    declared(element, names, validators, std::span<std::optional<std::string>>(&value, 1));
    return value;
}

// valid and values need at least as many places as names. values[k] is written only when a
// declaration is accepted, so a caller that wants nullopt for undeclared properties must pass
// empty ones.
void StyleCascade::declared(const SVGElement& e, std::span<const std::string_view> names,
                            std::span<const Validator> valid, std::span<std::optional<std::string>> values) const
{
    std::vector<Rank> best(names.size());
    std::vector<bool> found(names.size(), false);
    const auto indexOf = [&](std::string_view property) -> std::size_t {
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == property)
                return k;
        return names.size();
    };
    // An equal rank replaces the earlier value. The value is checked before the rank is stored, so
    // a refused one leaves the previous winner standing: with fill="red" and a rule whose fill is
    // refused, red remains.
    const auto offer = [&](std::size_t k, std::string_view value, const Rank& rank) {
        if (k >= names.size() || (found[k] && rank < best[k]))
            return;
        value = trimmed(value);
        if (value.empty() || (valid[k] && !isWideKeyword(value) && !valid[k](value)))
            return;
        best[k] = rank;
        found[k] = true;
        values[k] = std::string(value);
    };
    // Presentation attributes: below every rule.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (const std::string* v = impl_->attribute(e, names[k]))
            offer(k, *v, Rank{0, {}, 0, 0});
    impl_->matcher->forEachMatch(e, [&](const CSSMatcher::Match& m) {
        const std::size_t k = indexOf(m.declaration->property);
        if (k == names.size())
            return;
        const auto& rule = impl_->sheet.rules[m.order].declarations;
        // The declaration points into this rule's own vector, so the difference is its position
        // there and orders repeated properties within one rule.
        const std::size_t at = static_cast<std::size_t>(m.declaration - rule.data());
        // First number: 0 attribute, 1 rule, 2 style attribute, 3 important rule, 4 important
        // style. An important rule (3) thus beats a plain style declaration (2) whatever the
        // specificity.
        offer(k, m.declaration->value, Rank{m.declaration->important ? 3 : 1, m.specificity, m.order, at});
    });
    if (const std::string* style = e.findAttr("style")) {
        const auto declarations = CSSStylesheet::parseDeclarations(*style);
        for (std::size_t at = 0; at < declarations.size(); ++at)
            offer(indexOf(declarations[at].property), declarations[at].value,
                  Rank{declarations[at].important ? 4 : 2, {}, 0, at});
    }
}

} // namespace norv
