#include "codegen/codegen_warnings.h"

#include "base/text_trim.h"
#include "codegen/codegen_format.h"
#include "codegen/custom_properties.h"
#include "geometry/css_stylesheet.h"
#include "geometry/shape_walker.h"
#include "geometry/style_cascade.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace norv {

namespace {

// Containers whose content the walk draws only through a reference (as the walk skips them).
bool drawsOnlyByReference(std::string_view name)
{
    static const std::set<std::string, std::less<>> names{"defs",     "clipPath", "mask",  "symbol",
                                                          "linearGradient", "radialGradient", "filter", "style",
                                                          "title",    "desc",     "metadata"};
    return names.count(name) > 0;
}

} // namespace

void appendRemovals(std::vector<CodegenWarning>& warnings, CodegenTargetKind target, const std::string& icon,
                    const std::vector<CodegenLoss>& losses)
{
    for (const auto& loss : losses)
        warnings.push_back({target, icon, CodegenWarning::Kind::removed, loss});
}

std::string lossReasonText(CodegenLoss::Reason reason, std::string_view targets)
{
    switch (reason) {
    case CodegenLoss::Reason::unsupported: return "not supported by " + std::string(targets);
    case CodegenLoss::Reason::unsafe: return "unsafe in " + std::string(targets);
    case CodegenLoss::Reason::notDrawn: return "not part of the drawing, in " + std::string(targets);
    }
    return {};
}

bool drawsWalkedShapes(CodegenTargetKind kind)
{
    switch (kind) {
    case CodegenTargetKind::reactNative:
    case CodegenTargetKind::vueSFC:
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

std::vector<CodegenLoss> walkedShapeLosses(const SVGDocument& document)
{
    if (!document.root)
        return {};
    try {
        return walkedShapeLosses(document, ShapeWalker::shapesWithWarnings(document).warnings);
    } catch (const ShapeWalker::WalkError&) {
        // The icon is refused with its own error; it has no output to warn about.
        return {};
    }
}

std::vector<CodegenLoss> walkedShapeLosses(const SVGDocument& document,
                                           const std::vector<ShapeWalker::WalkWarning>& warnings)
{
    std::vector<CodegenLoss> out;
    if (!document.root)
        return out;
    static constexpr const char* kEffects[] = {"clip path", "mask", "filter"};
    for (const auto& warning : warnings) {
        if (warning.kind == ShapeWalker::WalkWarning::Kind::foreignElement)
            // Named as the web targets name it: drawn by no browser either.
            out.push_back({warning.element, warning.elements, CodegenLoss::Reason::notDrawn});
        else if (warning.kind == ShapeWalker::WalkWarning::Kind::translucentGroup)
            out.push_back({"group opacity", warning.elements, CodegenLoss::Reason::unsupported});
        else
            out.push_back({kEffects[static_cast<std::size_t>(warning.kind)], warning.elements,
                           CodegenLoss::Reason::unsupported});
    }

    const StyleCascade cascade(*document.root, document.doctype);
    std::set<std::string> patterns;
    document.root->walkElements([&](SVGElement& e) {
        if (cascade.svgName(e) == "pattern")
            if (const std::string* id = e.findAttr("id"))
                patterns.insert(*id);
    });
    std::map<std::string, std::size_t> counts;
    // The walk's own order: containers it skips are not entered.
    std::vector<const SVGElement*> stack{document.root.get()};
    while (!stack.empty()) {
        const SVGElement& e = *stack.back();
        stack.pop_back();
        const std::string_view name = cascade.svgName(e);
        // Drawn only through a reference, or not at all (another namespace's).
        if (name.empty() || drawsOnlyByReference(name))
            continue;
        const auto property = [&](std::string_view property) {
            return cascade.declared(e, property).value_or(std::string());
        };
        if (name == "text")
            ++counts["text"];
        else if (name == "image")
            ++counts["image"];
        else if (name == "animate" || name == "animateTransform" || name == "animateMotion" || name == "set")
            ++counts["animation"];
        const std::string blend = unicodeLower(trimSpacesTabs(property("mix-blend-mode")));
        if (!blend.empty() && blend != "normal")
            ++counts["blend mode"];
        if (!referencedFragment(property("marker-start")).empty() || !referencedFragment(property("marker-mid")).empty() ||
            !referencedFragment(property("marker-end")).empty())
            ++counts["marker"];
        if (patterns.count(referencedFragment(property("fill"))) || patterns.count(referencedFragment(property("stroke"))))
            ++counts["pattern fill"];
        // Text is counted once, with whatever it holds.
        if (name == "text")
            continue;
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    for (const char* what : {"blend mode", "pattern fill", "marker", "text", "image", "animation"})
        if (const auto it = counts.find(what); it != counts.end())
            out.push_back({what, it->second, CodegenLoss::Reason::unsupported});
    // Custom properties of style attributes are resolved into the shapes; a sheet's follow
    // its selectors, and the walk reads its var() as no value.
    if (CustomProperties::sheetUsesVar(*document.root))
        out.push_back({"custom property in a style sheet", 1, CodegenLoss::Reason::unsupported});
    return out;
}

std::vector<std::string> describeWarnings(const std::vector<CodegenWarning>& warnings)
{
    // A line per loss (what is drawn otherwise; or, for what is removed, its reason) and set
    // of targets: what was lost, counted over the icons, and the icons.
    struct Group {
        std::vector<std::pair<std::string, std::size_t>> items; // removed things, in order of first appearance
        std::vector<std::string> icons;
    };
    // Drawing losses first, then removals by reason (unsupported, unsafe, not drawn).
    using Key = std::tuple<int, std::string, std::vector<CodegenTargetKind>>;
    const auto rank = [](const CodegenWarning& w) {
        return w.kind == CodegenWarning::Kind::removed ? 1 + static_cast<int>(w.removed.reason) : 0;
    };
    // The targets that lose each (loss, thing removed, icon), so a loss every web target
    // shares reads as one line; a thing counted once per icon whichever targets lose it.
    using Item = std::tuple<int, std::string, std::string, std::string>; // rank, loss, what, icon
    std::map<Item, std::pair<std::vector<CodegenTargetKind>, std::size_t>> byItem;
    std::vector<Item> order;
    for (const auto& w : warnings) {
        const bool removed = w.kind == CodegenWarning::Kind::removed;
        const Item item{rank(w), removed ? std::string() : w.loss(), removed ? w.removed.what : std::string(), w.icon};
        auto [it, inserted] = byItem.try_emplace(item);
        if (inserted)
            order.push_back(item);
        auto& targets = it->second.first;
        if (std::find(targets.begin(), targets.end(), w.target) == targets.end())
            targets.push_back(w.target);
        it->second.second = std::max(it->second.second, removed ? w.removed.count : std::size_t{0});
    }
    std::map<Key, Group> groups;
    std::vector<Key> groupOrder;
    for (const auto& item : order) {
        auto [targets, count] = byItem.at(item);
        std::sort(targets.begin(), targets.end());
        const Key key{std::get<0>(item), std::get<1>(item), targets};
        auto [it, inserted] = groups.try_emplace(key);
        if (inserted)
            groupOrder.push_back(key);
        Group& g = it->second;
        if (const std::string& what = std::get<2>(item); !what.empty()) {
            const auto found = std::find_if(g.items.begin(), g.items.end(), [&](const auto& p) { return p.first == what; });
            if (found == g.items.end())
                g.items.emplace_back(what, count);
            else
                found->second += count;
        }
        if (std::find(g.icons.begin(), g.icons.end(), std::get<3>(item)) == g.icons.end())
            g.icons.push_back(std::get<3>(item));
    }
    std::stable_sort(groupOrder.begin(), groupOrder.end(),
                     [](const Key& a, const Key& b) { return std::get<0>(a) < std::get<0>(b); });

    std::vector<std::string> lines;
    for (const Key& key : groupOrder) {
        const Group& g = groups.at(key);
        std::string targets;
        for (std::size_t i = 0; i < std::get<2>(key).size(); ++i)
            targets += (i ? ", " : "") + std::string(displayName(std::get<2>(key)[i]));
        std::string line;
        if (std::get<0>(key) == 0) {
            line = std::get<1>(key) + " (" + targets;
        } else {
            line = "removed: ";
            for (std::size_t i = 0; i < g.items.size(); ++i)
                line += (i ? ", " : "") + g.items[i].first + " \xC3\x97" + std::to_string(g.items[i].second);
            line += " (" + lossReasonText(static_cast<CodegenLoss::Reason>(std::get<0>(key) - 1), targets);
        }
        line += "; in ";
        constexpr std::size_t kNamed = 3;
        for (std::size_t i = 0; i < g.icons.size() && i < kNamed; ++i)
            line += (i ? ", " : "") + g.icons[i];
        if (g.icons.size() > kNamed)
            line += " and " + std::to_string(g.icons.size() - kNamed) + " more";
        lines.push_back(line + ")");
    }
    return lines;
}

} // namespace norv
