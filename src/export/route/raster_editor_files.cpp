/*
 * Finds groups and paths clipped by their own outline and rewrites those clips as masks in the SVG
 * text. One recursive pass first collects ids, simple clip paths and clipped elements, because a
 * reference may name a clip path that comes later. ownClipMasks then matches them up and measures
 * the outlines, and masksWritten edits the parsed tree and serializes it. The records hold bare
 * pointers into that tree, so it must outlive them.
 */
#include "export/route/raster_editor_files.h"

#include "document/svg_document.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_structures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>

namespace norv {
namespace {

// Writes the shortest text that reads back as the same double, with a point whatever the locale.
// Such a text needs at most 24 characters, so the buffer suffices.
std::string number(double v)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The value of `name` as the element gives it: its style's declaration, else its attribute.
std::optional<std::string_view> given(const SVGElement& e, std::string_view name)
{
    // The style is read after the attribute and overwrites it, and a later declaration of the same
    // name overwrites an earlier one.
    std::optional<std::string_view> value;
    if (const std::string* attribute = e.findAttr(name))
        value = cssTrim(*attribute);
    if (const std::string* style = e.findAttr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (d.name == name)
                value = d.value;
    return value;
}

// Whether the element says something that changes what a clip path's path clips, or where
// a mask would: how it is shown, turned, clipped, masked, filtered or antialiased.
bool changesTheClip(const SVGElement& e)
{
    // Being stated is enough, whatever the value: display="inline" counts as well. That turns some
    // harmless clips away but spares judging values.
    for (const char* name : {"display", "visibility", "clip-path", "mask", "filter", "shape-rendering", "transform"})
        if (given(e, name))
            return true;
    return false;
}

// The id a url(#id) reference names.
std::optional<std::string_view> referenced(std::string_view value)
{
    value = cssTrim(value);
    // Seven characters is the shortest reference with an id, url(#a), from which substr(5, 1)
    // takes the a. A quoted form fails the prefix test and names nothing.
    if (value.size() < 7 || value.substr(0, 5) != "url(#" || value.back() != ')')
        return std::nullopt;
    return cssTrim(value.substr(5, value.size() - 6));
}

struct Found {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, const SVGElement*, std::less<>> ids;
    bool repeated = false, sheet = false;
    // Each clip path's one path drawn plainly, with its clip rule (given or inherited).
    std::map<const SVGElement*, bool> plainClips;
    std::vector<const SVGElement*> clipped; // elements with a clip-path attribute
};

// The rule and the crispness are passed by value, so what an element sets reaches its descendants
// but not its siblings.
void gather(const SVGElement& e, bool evenOdd, bool crisp, Found& found)
{
    if (const std::string* id = e.findAttr("id"))
        if (!found.ids.emplace(*id, &e).second)
            found.repeated = true;
    const std::string_view kind = localName(e.name);
    if (kind == "style")
        found.sheet = true;
    if (const std::optional<std::string_view> rule = given(e, "clip-rule"))
        evenOdd = *rule == "evenodd";
    if (const std::optional<std::string_view> rendering = given(e, "shape-rendering"))
        crisp = *rendering != "auto";
    if (e.hasAttr("clip-path"))
        found.clipped.push_back(&e);
    if (kind == "clipPath" && !crisp && !changesTheClip(e)) {
        const SVGElement* only = nullptr;
        int count = 0;
        // Only elements count, so white space around the path does no harm, while a title beside
        // it makes two children and rules the clip path out.
        for (const SVGNode& node : e.children)
            if (const SVGElement* child = node.asElement()) {
                only = child;
                ++count;
            }
        if (count == 1 && localName(only->name) == "path" && !changesTheClip(*only)) {
            bool plain = true;
            bool rule = evenOdd;
            if (const std::optional<std::string_view> own = given(*only, "clip-rule"))
                rule = *own == "evenodd";
            if (const std::optional<std::string_view> rendering = given(*only, "shape-rendering"))
                plain = *rendering == "auto";
            // An allow-list: an attribute not named here, such as class, disqualifies the path.
            // Fill and stroke may stay because a clip uses the geometry and ignores the paint.
            for (const SVGAttribute& a : only->attributes) {
                const std::string_view name = a.name;
                plain = plain && (name == "d" || name == "id" || name == "style" || name == "clip-rule" ||
                                  name.find(':') != std::string_view::npos || name.substr(0, 4) == "fill" ||
                                  name.substr(0, 6) == "stroke");
            }
            if (plain)
                found.plainClips.emplace(&e, rule);
        }
    }
    for (const SVGNode& node : e.children)
        if (const SVGElement* child = node.asElement())
            gather(*child, evenOdd, crisp, found);
}

// The box a path's outline lies in: each straight piece by its ends, each curve within half
// its length of its chord's middle.
std::optional<std::array<double, 4>> outlineBox(const SVGElement& path)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(path);
    if (!outline)
        return std::nullopt;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const auto take = [&](double x, double y, double r) {
        x0 = std::min(x0, x - r);
        y0 = std::min(y0, y - r);
        x1 = std::max(x1, x + r);
        y1 = std::max(y1, y + r);
    };
    for (const Subpath& s : *outline)
        for (const OutlinePiece& p : s.pieces) {
            take(p.x0, p.y0, 0);
            take(p.x1, p.y1, 0);
            // The distances from a point on the curve to its two ends add up to at most the
            // length, so the point is within half of it of the middle. Ends (0,0) and (10,0) with
            // length 14 give x from -2 to 12 and y from -7 to 7, so the box may be larger than the
            // outline.
            if (!p.straight)
                take((p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2, p.length / 2);
        }
    // An outline without pieces leaves the infinities in place and ends here, as does a level or
    // upright line, whose box has no area.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || x1 <= x0 || y1 <= y0)
        return std::nullopt;
    return std::array<double, 4>{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

std::vector<OwnClipMask> ownClipMasks(const SVGElement& root)
{
    Found found;
    gather(root, false, false, found);
    std::vector<OwnClipMask> masks;
    if (found.repeated || found.sheet)
        return masks;
    for (const SVGElement* e : found.clipped) {
        const std::string_view kind = localName(e->name);
        // An element that already has a mask is passed over, since it would have to give that mask
        // up for the new one.
        if ((kind != "g" && kind != "path") || given(*e, "mask"))
            continue;
        // A clip-path in the style overrides the attribute, and removing the attribute later would
        // leave it clipping beside the mask.
        if (const std::string* style = e->findAttr("style")) {
            const std::vector<CSSDeclaration> declared = cssDeclarations(*style);
            if (std::any_of(declared.begin(), declared.end(), [](const CSSDeclaration& d) { return d.name == "clip-path"; }))
                continue;
        }
        const std::optional<std::string_view> id = referenced(*e->findAttr("clip-path"));
        const auto target = id ? found.ids.find(*id) : found.ids.end();
        if (target == found.ids.end())
            continue;
        const auto plain = found.plainClips.find(target->second);
        if (plain == found.plainClips.end() || !clippedByItsOwnOutline(*e, *target->second, nullptr, nullptr))
            continue;
        // Membership in plainClips guarantees exactly one child element, so the pointer is set
        // after the loop.
        const SVGElement* path = nullptr;
        for (const SVGNode& node : target->second->children)
            if (const SVGElement* child = node.asElement())
                path = child;
        const std::optional<std::array<double, 4>> box = outlineBox(*path);
        if (!box)
            continue;
        masks.push_back({e, target->second, plain->second, (*box)[0], (*box)[1], (*box)[2], (*box)[3]});
    }
    return masks;
}

namespace {

std::string masksWritten(std::string_view svg)
{
    SVGDocument document;
    try {
        document = SVGParser().parse(svg);
    } catch (const SVGParseError&) {
        return {};
    }
    if (!document.root)
        return {};
    // Gathered before the tree is edited, so the search never meets the masks added below.
    const std::vector<OwnClipMask> masks = ownClipMasks(*document.root);
    if (masks.empty())
        return {};
    std::set<std::string> taken;
    document.root->walkElements([&taken](SVGElement& e) {
        if (const std::string* id = e.findAttr("id"))
            taken.insert(*id);
    });
    // One mask per clip path, after everything the root holds.
    std::map<const SVGElement*, std::string> written;
    for (const OwnClipMask& m : masks) {
        // A clip path met for the first time gets an empty id here, which marks its mask as still
        // to be written. Later elements with the same clip path reuse the id.
        std::string& id = written[m.clipPath];
        if (id.empty()) {
            const std::string base = "norv-outline-" + *m.clipPath->findAttr("id");
            id = base;
            // For a clip path with id a, norv-outline-a is tried first, then norv-outline-a-2,
            // then norv-outline-a-3, until one is free.
            for (int n = 2; taken.count(id); ++n)
                id = base + "-" + std::to_string(n);
            taken.insert(id);
            const std::string& name = m.clipPath->name;
            // Keeps the namespace prefix of the clip path: svg:clipPath has 12 characters and its
            // local name 8, which leaves svg: for the new elements.
            const std::string prefix = name.substr(0, name.size() - localName(name).size());
            // The region leaves the outline's own size around it: its edge cuts nothing drawn.
            const double margin = std::max(m.width, m.height);
            const SVGElement* path = nullptr;
            for (const SVGNode& node : m.clipPath->children)
                if (const SVGElement* child = node.asElement())
                    path = child;
            // The paint is spelled out because the mask hangs under the root and would inherit a
            // fill-opacity, stroke or visibility set there. The clip rule becomes the fill rule,
            // since the outline is now painted.
            SVGElementPtr fill = SVGElement::make(
                prefix + "path", {{"d", *path->findAttr("d")}, {"fill", "#ffffff"}, {"fill-opacity", "1"},
                                  {"fill-rule", m.evenOdd ? "evenodd" : "nonzero"}, {"stroke", "none"},
                                  {"visibility", "visible"}});
            // Both units are the user space of the masked element, in which the box was measured.
            // A box at 0,0 of 10 by 4 has a margin of 10, so the region starts at -10,-10 and is
            // 30 by 24.
            SVGElementPtr mask = SVGElement::make(
                prefix + "mask", {{"id", id}, {"maskUnits", "userSpaceOnUse"}, {"maskContentUnits", "userSpaceOnUse"},
                                  {"x", number(m.x - margin)}, {"y", number(m.y - margin)},
                                  {"width", number(m.width + 2 * margin)}, {"height", number(m.height + 2 * margin)}});
            mask->appendChild(SVGNode::makeElement(std::move(fill)));
            document.root->appendChild(SVGNode::makeElement(std::move(mask)));
        }
        // The records are const because the search takes a const root; the tree itself belongs to
        // this function and may be changed.
        auto* element = const_cast<SVGElement*>(m.element);
        // The clip has to go when the mask comes, or the edges would be cut by both.
        element->removeAttr("clip-path");
        element->setAttr("mask", "url(#" + id + ")");
    }
    return SVGSerializer::serialize(document);
}

} // namespace

// Parse errors are already answered inside; this catches what else may be thrown, such as a failed
// allocation, and gives the same empty result.
std::string ownClipsAsMasks(std::string_view svg)
{
    try {
        return masksWritten(svg);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace norv
