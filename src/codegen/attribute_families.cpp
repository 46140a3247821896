/*
 * Decides, for each codegen target, what becomes of an icon's descriptive attributes, and collects
 * what is lost where a target keeps none of them. The fixed table in keeping answers by target and
 * family, separately for the root and the elements below it. The engine asks runNamesLosses
 * whether a target needs its losses named for it and, if so, takes them from unkeptLosses, which
 * walks the document and classifies attributes through ofAttribute. There is no shared mutable
 * state, so the engine can run the walk for several icons in parallel.
 */
#include "codegen/attribute_families.h"

#include "codegen/codegen_format.h"
#include "codegen/targets/accessibility.h"

namespace norv::AttributeFamilies {

namespace {

// The prefix must already be lower case, as only the text is folded. A text shorter than the
// prefix never matches.
bool startsNoCase(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && unicodeLower(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

} // namespace

// The size is fixed by hand: a new family needs a larger array and an entry here, since a list
// left short still compiles and fills the gap with role, the zero value.
const std::array<Family, 10>& all()
{
    static constexpr std::array<Family, 10> families{Family::role,     Family::aria,      Family::title,
                                                     Family::desc,     Family::data,      Family::tabindex,
                                                     Family::lang,     Family::focusable, Family::customProperty,
                                                     Family::id};
    return families;
}

std::string_view name(Family family)
{
    switch (family) {
    case Family::role: return "role";
    case Family::aria: return "aria-*";
    case Family::title: return "title";
    case Family::desc: return "desc";
    case Family::data: return "data-*";
    case Family::tabindex: return "tabindex";
    case Family::lang: return "lang";
    case Family::focusable: return "focusable";
    case Family::customProperty: return "custom property";
    case Family::id: return "id";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new family has no case.
    return {};
}

std::optional<Family> ofAttribute(std::string_view attribute)
{
    // Exact comparison: "role" matches, "Role" falls through to nullopt. Only the two prefix
    // families ignore case.
    if (attribute == "role")
        return Family::role;
    if (startsNoCase(attribute, "aria-"))
        return Family::aria;
    if (startsNoCase(attribute, "data-"))
        return Family::data;
    if (attribute == "tabindex")
        return Family::tabindex;
    if (attribute == "lang" || attribute == "xml:lang")
        return Family::lang;
    if (attribute == "focusable")
        return Family::focusable;
    if (attribute == "id")
        return Family::id;
    return std::nullopt;
}

Entry keeping(CodegenTargetKind target, Family family)
{
    constexpr Entry kept{Keeping::kept, Keeping::kept};
    constexpr Entry resolved{Keeping::resolved, Keeping::resolved};
    constexpr Entry named{Keeping::named, Keeping::named};
    // Kept on the root element, named as lost on any element below it.
    constexpr Entry rootOnly{Keeping::kept, Keeping::named};
    // focusable is no SVG attribute a page reads (the sanitiser names it where the document
    // is written out); the drawn targets hold no ids and no CSS of the source.
    switch (target) {
    case CodegenTargetKind::cssVarSVG:
    case CodegenTargetKind::reactTSX:
        return family == Family::focusable ? named : kept;
    case CodegenTargetKind::swiftUIAsset:
        // Its renderer reads no CSS variables: they are resolved into the copy.
        return family == Family::focusable ? named : family == Family::customProperty ? resolved : kept;
    case CodegenTargetKind::vueSFC:
        // Flattened shapes: the root's element carries what the icon says; nothing below it.
        switch (family) {
        case Family::focusable: return named;
        case Family::customProperty:
        case Family::id: return resolved;
        default: return rootOnly;
        }
    case CodegenTargetKind::reactNative:
        // A native view takes a role, a label (aria-label, or the title) and a hidden flag.
        switch (family) {
        case Family::role:
        case Family::aria:
        case Family::title: return rootOnly;
        case Family::customProperty:
        case Family::id: return resolved;
        default: return named;
        }
    case CodegenTargetKind::flutter:
    case CodegenTargetKind::swiftUIPath:
    case CodegenTargetKind::sfSymbol:
    case CodegenTargetKind::compose:
    case CodegenTargetKind::androidVD:
        // For compose, say, an id is resolved and a role is named, on the root and below alike.
        return family == Family::customProperty || family == Family::id ? resolved : named;
    case CodegenTargetKind::dtcgTokens:
        return {Keeping::noIcon, Keeping::noIcon};
    }
    return named;
}

// These are the kinds that share the resolved-or-named row in keeping, so a change to one list
// belongs in the other too.
bool runNamesLosses(CodegenTargetKind target)
{
    switch (target) {
    case CodegenTargetKind::flutter:
    case CodegenTargetKind::swiftUIPath:
    case CodegenTargetKind::sfSymbol:
    case CodegenTargetKind::compose:
    case CodegenTargetKind::androidVD:
        return true;
    default:
        return false;
    }
}

std::vector<CodegenLoss> unkeptLosses(const SVGDocument& document)
{
    std::vector<CodegenLoss> out;
    if (!document.root)
        return out;
    // An explicit stack instead of recursion, so deep nesting does not use up the call stack. It
    // holds plain pointers into the document, which keeps ownership.
    std::vector<const SVGElement*> stack{document.root.get()};
    while (!stack.empty()) {
        const SVGElement& e = *stack.back();
        stack.pop_back();
        if (e.name == "title" || e.name == "desc") {
            std::string text;
            // Only direct text and CDATA children count, joined first, so a title of nothing but
            // white space is no loss.
            for (const auto& child : e.children)
                if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                    text += child.text;
            if (!trimXmlSpace(text).empty())
                WebSupport::addLoss(out, e.name, CodegenLoss::Reason::unsupported);
            continue;
        }
        for (const auto& a : e.attributes) {
            const auto family = ofAttribute(a.name);
            // Ids are skipped because the targets this serves resolve them into the drawing.
            if (!family || *family == Family::id)
                continue;
            // Folding makes ARIA-Label and aria-label one name in the losses.
            const bool folded = *family == Family::aria || *family == Family::data;
            WebSupport::addLoss(out, folded ? unicodeLower(a.name) : a.name, CodegenLoss::Reason::unsupported);
        }
        // Pushed last to first, so the first child is popped next and losses come in document
        // order.
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    return out;
}

} // namespace norv::AttributeFamilies
