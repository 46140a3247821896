/*
 * Gathers the accessibility attributes and the title and desc texts of an icon's root, and tallies
 * those found deeper or already dropped by the allow-list. Both iconAccessibility overloads return
 * an empty result without a root; otherwise they get an allow-list copy, made on the spot for a
 * document or through copyOf for a job, and pass it to one reader. That reader filters the copy's
 * losses, reads the root, then walks the elements below it, with addLoss merging repeats.
 */
#include "codegen/targets/accessibility.h"

#include "codegen/attribute_families.h"
#include "codegen/codegen_format.h"
#include "codegen/svg_sanitizer.h"

#include <algorithm>

namespace norv::WebSupport {

namespace {

// The families of the attribute table a drawn component carries on its root (ids and
// custom properties go into the drawing).
bool isAccessibilityAttribute(std::string_view name)
{
    const auto family = AttributeFamilies::ofAttribute(name);
    return family && *family != AttributeFamilies::Family::id;
}

bool isTextElement(std::string_view name) { return name == "title" || name == "desc"; }

// Joins the element's direct text and CDATA children before trimming, so space between pieces
// stays and a blank element gives an empty string, which callers take as no text.
std::string textOf(const SVGElement& e)
{
    std::string text;
    for (const auto& child : e.children)
        if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
            text += child.text;
    return std::string(trimXmlSpace(text));
}

} // namespace

int IconAccessibility::textWithId(std::string_view id) const
{
    // Texts without an id are passed over, so an empty id finds nothing; of equal ids the first
    // wins.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].id.empty() && texts[i].id == id)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> idList(std::string_view value)
{
    std::vector<std::string> ids;
    for (const std::string_view id : xmlSpaceWords(value))
        ids.emplace_back(id);
    return ids;
}

void addLoss(std::vector<CodegenLoss>& losses, std::string what, CodegenLoss::Reason reason, std::size_t count)
{
    // Name and reason must both match: the same name lost for another reason gets its own entry.
    auto it = std::find_if(losses.begin(), losses.end(),
                           [&](const CodegenLoss& l) { return l.reason == reason && l.what == what; });
    if (it != losses.end())
        it->count += count;
    else
        losses.push_back({std::move(what), count, reason});
}

namespace {

// Needs a copy whose document has a root, which is dereferenced unchecked.
IconAccessibility readAccessibility(const SanitizedCopy& copy)
{
    IconAccessibility out;
    for (const auto& loss : copy.removed)
        if (loss.what == "text" || isAccessibilityAttribute(loss.what))
            out.removed.push_back(loss);
    const SVGElement& root = *copy.document.root;
    for (const auto& a : root.attributes)
        if (isAccessibilityAttribute(a.name))
            out.root.push_back(a);
    for (const auto& child : root.children)
        if (const SVGElement* e = child.asElement(); e && isTextElement(e->name))
            if (std::string text = textOf(*e); !text.empty())
                out.texts.push_back({e->name, std::move(text), e->attr("id").value_or(std::string())});
    // Below the root, in document order.
    std::vector<std::pair<const SVGElement*, bool>> stack;
    // Pushed last to first so that the stack pops in document order, which sets the order of
    // entries in `inner`.
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
        if (const SVGElement* e = it->asElement())
            stack.push_back({e, true});
    while (!stack.empty()) {
        // Copied, not bound by reference, because pop_back destroys the entry.
        const auto [e, rootChild] = stack.back();
        stack.pop_back();
        if (isTextElement(e->name)) {
            // Root children are already in `texts`: a root title plus two filled titles inside
            // groups gives one text and a title loss with count 2.
            if (!rootChild && !textOf(*e).empty())
                addLoss(out.inner, e->name, CodegenLoss::Reason::unsupported);
            continue;
        }
        for (const auto& a : e->attributes)
            if (isAccessibilityAttribute(a.name))
                addLoss(out.inner, a.name, CodegenLoss::Reason::unsupported);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back({child, false});
    }
    return out;
}

} // namespace

IconAccessibility iconAccessibility(const SVGDocument& document)
{
    if (!document.root)
        return {};
    SanitizedCopy copy;
    copy.document = SVGSanitizer::sanitized(document, &copy.removed);
    return readAccessibility(copy);
}

IconAccessibility iconAccessibility(const CodegenJob& job)
{
    if (!job.document || !job.document->root)
        return {};
    return readAccessibility(*SVGSanitizer::copyOf(job));
}

} // namespace norv::WebSupport
