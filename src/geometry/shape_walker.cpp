// The shape walk: from a parsed document to drawable shapes.
#include "geometry/shape_walker.h"
#include "base/text_trim.h"

#include "geometry/shape_synthesizer.h"
#include "document/canon_hex.h"
#include "document/svg_document.h"

#include <cmath>
#include <memory>
#include <set>

namespace norv::ShapeWalker {

namespace {

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A whole text as a number; infinities are refused along with every non-number.
std::optional<double> number(std::string_view text)
{
    auto v = parseCNumber(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// Pre-order over a const tree without recursion.
template <typename Fn>
void forEachElement(const SVGElement& root, Fn&& fn)
{
    std::vector<const SVGElement*> stack{&root};
    while (!stack.empty()) {
        const SVGElement* e = stack.back();
        stack.pop_back();
        fn(*e);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back(child);
    }
}

// ---- gradients ----

using GradientElements = std::unordered_map<std::string, const SVGElement*>;

std::optional<std::string> hrefedID(const SVGElement& e)
{
    const std::string* href = e.findAttr("xlink:href");
    if (!href)
        href = e.findAttr("href");
    if (!href)
        return std::nullopt;
    std::string_view t = trimSpacesTabs(*href);
    if (t.empty() || t.front() != '#')
        return std::nullopt;
    return std::string(t.substr(1));
}

const SVGElement* referenced(const SVGElement& e, const GradientElements& map)
{
    auto id = hrefedID(e);
    if (!id)
        return nullptr;
    auto it = map.find(*id);
    return it == map.end() ? nullptr : it->second;
}

std::vector<GradientStop> readDirectStops(const SVGElement& e)
{
    std::vector<GradientStop> out;
    for (const SVGNode& n : e.children) {
        const SVGElement* stop = n.asElement();
        if (!stop || stop->name != "stop")
            continue;
        GradientStop s;
        const std::string* offsetAttr = stop->findAttr("offset");
        std::string_view offset = trimSpacesTabs(offsetAttr ? std::string_view(*offsetAttr) : "0");
        std::optional<double> value;
        if (!offset.empty() && offset.back() == '%')
            if (auto v = number(offset.substr(0, offset.size() - 1)))
                value = *v / 100;
        if (!value)
            value = number(offset);
        s.offset = value.value_or(0);

        const std::string* style = stop->findAttr("style");
        std::optional<std::string> color;
        if (const std::string* c = stop->findAttr("stop-color"))
            color = *c;
        else
            color = styleProp(style, "stop-color");
        s.hex = CanonHex::canonical(color.value_or("#000000")).value_or("#000000");

        if (const std::string* op = stop->findAttr("stop-opacity"))
            s.opacity = number(*op).value_or(1);
        else if (auto sp = styleProp(style, "stop-opacity"))
            s.opacity = number(*sp).value_or(1);
        out.push_back(std::move(s));
    }
    return out;
}

// Reference chains may loop: each gradient is looked at once.
std::vector<GradientStop> readStops(const SVGElement& e, const GradientElements& map)
{
    std::set<const SVGElement*> seen;
    for (const SVGElement* g = &e; g && seen.insert(g).second; g = referenced(*g, map)) {
        auto stops = readDirectStops(*g);
        if (!stops.empty())
            return stops;
    }
    return {};
}

Affine2D readGradientTransform(const SVGElement& e, const GradientElements& map)
{
    std::set<const SVGElement*> seen;
    for (const SVGElement* g = &e; g && seen.insert(g).second; g = referenced(*g, map)) {
        const std::string* t = g->findAttr("gradientTransform");
        if (t && !t->empty())
            return TransformParser::parse(*t);
    }
    return Affine2D::identity();
}

std::optional<double> coordinate(const SVGElement* e, std::string_view name)
{
    if (!e)
        return std::nullopt;
    const std::string* text = e->findAttr(name);
    if (!text)
        return std::nullopt;
    std::string_view t = *text;
    if (!t.empty() && t.back() == '%') {
        if (auto v = number(t.substr(0, t.size() - 1)))
            return *v / 100;
        return std::nullopt;
    }
    return number(t);
}

double coordinate(const SVGElement& e, const SVGElement* ref, std::string_view name, double fallback)
{
    if (auto v = coordinate(&e, name))
        return *v;
    if (auto v = coordinate(ref, name))
        return *v;
    return fallback;
}

bool inUserSpace(const SVGElement& e, const SVGElement* ref)
{
    const std::string* units = e.findAttr("gradientUnits");
    if (!units && ref)
        units = ref->findAttr("gradientUnits");
    return units && *units == "userSpaceOnUse";
}

// ---- paints and styles ----

// The text with its last UTF-8 character removed.
std::string_view dropLastCharacter(std::string_view s)
{
    if (s.empty())
        return s;
    std::size_t n = s.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

struct WorkItem {
    const SVGElement* element;
    std::shared_ptr<const InheritedStyle> style;
    Affine2D transform;
    int useDepth;
};

bool isSkipped(const std::string& name)
{
    static const std::set<std::string, std::less<>> names = {
        "defs", "clipPath", "mask", "symbol", "linearGradient", "radialGradient",
        "filter", "style", "title", "desc", "metadata"};
    return names.contains(name);
}

InheritedStyle computeStyle(const SVGElement& e, const InheritedStyle& inherited,
                            const GradientRegistry& gradients, const CSSStylesheet& stylesheet)
{
    InheritedStyle s = inherited;
    const auto css = stylesheet.declarations(e);
    const std::string* style = e.findAttr("style");
    auto paint = [&](std::string_view name, const Paint& from) {
        std::optional<std::string> styleValue = styleProp(style, name);
        if (!styleValue)
            if (auto it = css.find(std::string(name)); it != css.end())
                styleValue = it->second;
        return resolvePaint(e.findAttr(name), styleValue ? &*styleValue : nullptr, from, gradients);
    };
    s.fill = paint("fill", inherited.fill);
    s.stroke = paint("stroke", inherited.stroke);
    if (auto v = pickNumber(e, "stroke-width", css))
        s.strokeWidth = *v;
    if (auto v = pickNumber(e, "fill-opacity", css))
        s.fillOpacity = *v;
    if (auto v = pickNumber(e, "stroke-opacity", css))
        s.strokeOpacity = *v;
    if (auto v = pickNumber(e, "opacity", css))
        s.groupOpacity *= *v;
    if (auto v = pickString(e, "fill-rule", css))
        s.fillRule = lowered(*v) == "evenodd" ? FillRule::evenOdd : FillRule::nonZero;
    if (auto v = pickString(e, "stroke-linecap", css)) {
        const std::string k = lowered(*v);
        if (k == "butt" || k == "round" || k == "square")
            s.strokeLineCap = *lineCapFromRaw(k);
    }
    if (auto v = pickString(e, "stroke-linejoin", css)) {
        const std::string k = lowered(*v);
        if (k == "miter" || k == "round" || k == "bevel")
            s.strokeLineJoin = *lineJoinFromRaw(k);
    }
    if (auto v = pickNumber(e, "stroke-miterlimit", css))
        s.strokeMiterLimit = *v;
    if (auto v = pickString(e, "stroke-dasharray", css); v && !v->empty()) {
        if (lowered(*v) == "none")
            s.strokeDashArray.reset();
        else
            s.strokeDashArray = *v;
    }
    return s;
}

std::size_t commandCount(const std::vector<DrawableShape>& shapes)
{
    std::size_t n = 0;
    for (const auto& s : shapes)
        n += s.commands.size();
    return n;
}

} // namespace

std::optional<std::string> styleProp(const std::string* style, std::string_view name)
{
    if (!style)
        return std::nullopt;
    std::string_view s = *style;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t semi = s.find(';', start);
        if (semi == std::string_view::npos)
            semi = s.size();
        std::string_view piece = s.substr(start, semi - start);
        start = semi + 1;
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (lowered(trimSpacesTabs(piece.substr(0, colon))) == name)
            return std::string(trimSpacesTabs(piece.substr(colon + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> pickString(const SVGElement& e, std::string_view name,
                                      const std::map<std::string, std::string>& css)
{
    if (const std::string* a = e.findAttr(name))
        return *a;
    if (auto v = styleProp(e.findAttr("style"), name))
        return v;
    if (auto it = css.find(std::string(name)); it != css.end())
        return it->second;
    return std::nullopt;
}

std::optional<double> pickNumber(const SVGElement& e, std::string_view name,
                                 const std::map<std::string, std::string>& css)
{
    auto text = pickString(e, name, css);
    if (!text)
        return std::nullopt;
    return number(trimSpacesTabs(*text));
}

Paint resolvePaint(const std::string* attrValue, const std::string* styleValue,
                   const Paint& inherited, const GradientRegistry& gradients)
{
    for (const std::string* candidate : {styleValue, attrValue}) {
        if (!candidate)
            continue;
        std::string_view t = trimSpacesTabs(*candidate);
        if (t.empty())
            continue;
        const std::string low = lowered(t);
        if (low == "none" || low == "transparent")
            return Paint::none();
        if (low == "currentcolor")
            return Paint::currentColor();
        if (low.starts_with("url(")) {
            std::string_view id = dropLastCharacter(t.substr(4));
            while (!id.empty() && (id.front() == '"' || id.front() == '\'' || id.front() == ' '))
                id.remove_prefix(1);
            while (!id.empty() && (id.back() == '"' || id.back() == '\'' || id.back() == ' '))
                id.remove_suffix(1);
            if (!id.empty() && id.front() == '#')
                id.remove_prefix(1);
            const std::string key(id);
            if (auto it = gradients.linear.find(key); it != gradients.linear.end())
                return Paint::linearGradient(it->second);
            if (auto it = gradients.radial.find(key); it != gradients.radial.end())
                return Paint::radialGradient(it->second);
            return Paint::none();
        }
        if (auto hex = CanonHex::canonical(t))
            return Paint::solid(*hex);
    }
    return inherited;
}

GradientRegistry collectGradients(const SVGElement& root)
{
    GradientElements map;
    forEachElement(root, [&](const SVGElement& e) {
        if (e.name != "linearGradient" && e.name != "radialGradient")
            return;
        if (const std::string* id = e.findAttr("id"))
            map[*id] = &e;
    });
    GradientRegistry registry;
    for (const auto& [id, e] : map) {
        const SVGElement* ref = referenced(*e, map);
        auto stops = readStops(*e, map);
        const Affine2D transform = readGradientTransform(*e, map);
        const bool userSpace = inUserSpace(*e, ref);
        if (e->name == "linearGradient") {
            registry.linear[id] = LinearGradient{coordinate(*e, ref, "x1", 0), coordinate(*e, ref, "y1", 0),
                                                 coordinate(*e, ref, "x2", 1), coordinate(*e, ref, "y2", 0),
                                                 std::move(stops), userSpace, transform};
        } else {
            const double cx = coordinate(*e, ref, "cx", 0.5), cy = coordinate(*e, ref, "cy", 0.5);
            registry.radial[id] = RadialGradient{cx,
                                                 cy,
                                                 coordinate(*e, ref, "r", 0.5),
                                                 coordinate(e, "fx").value_or(cx),
                                                 coordinate(e, "fy").value_or(cy),
                                                 std::move(stops),
                                                 userSpace,
                                                 transform};
        }
    }
    return registry;
}

Referenceables collectReferenceables(const SVGElement& root)
{
    Referenceables map;
    forEachElement(root, [&](const SVGElement& e) {
        if (const std::string* id = e.findAttr("id"))
            map[*id] = &e;
    });
    return map;
}

void walk(const SVGElement& element, const InheritedStyle& inherited,
          const Affine2D& inheritedTransform, const GradientRegistry& gradients,
          const Referenceables& referenceables, const CSSStylesheet& stylesheet,
          std::vector<DrawableShape>& into, int useDepth)
{
    // An explicit stack: use expansions can nest sixteen whole document depths deep.
    std::vector<WorkItem> stack;
    stack.push_back({&element, std::make_shared<const InheritedStyle>(inherited), inheritedTransform,
                     useDepth});
    std::size_t visits = 0;
    std::size_t commands = commandCount(into);
    auto pushChildren = [&stack](const SVGElement& parent, const std::shared_ptr<const InheritedStyle>& style,
                                 const Affine2D& transform, int depth) {
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back({child, style, transform, depth});
    };

    while (!stack.empty()) {
        WorkItem item = std::move(stack.back());
        stack.pop_back();
        if (++visits > kMaxVisitedElements || commands > kMaxOutputCommands)
            return;
        const SVGElement& e = *item.element;
        auto style = std::make_shared<const InheritedStyle>(
            computeStyle(e, *item.style, gradients, stylesheet));
        Affine2D transform = item.transform;
        if (const std::string* t = e.findAttr("transform"); t && !t->empty())
            transform = transform.concat(TransformParser::parse(*t));

        if (e.name == "g" || e.name == "svg") {
            pushChildren(e, style, transform, item.useDepth);
        } else if (e.name == "use") {
            if (item.useDepth > 15)
                continue;
            const std::string* href = e.findAttr("href");
            if (!href)
                href = e.findAttr("xlink:href");
            if (!href)
                continue;
            std::string_view ref = trimSpacesTabs(*href);
            if (ref.empty() || ref.front() != '#')
                continue;
            auto it = referenceables.find(std::string(ref.substr(1)));
            if (it == referenceables.end())
                continue;
            auto attrNumber = [&](std::string_view name) {
                const std::string* v = e.findAttr(name);
                return v ? number(*v).value_or(0) : 0.0;
            };
            const Affine2D moved = transform.concat(Affine2D::translate(attrNumber("x"), attrNumber("y")));
            const SVGElement& target = *it->second;
            if (target.name == "symbol")
                pushChildren(target, style, moved, item.useDepth + 1);
            else
                stack.push_back({&target, style, moved, item.useDepth + 1});
        } else if (isSkipped(e.name)) {
            continue;
        } else {
            if (auto outline = ShapeSynthesizer::commands(e); outline && !outline->empty()) {
                if (!transform.isIdentity())
                    *outline = transform.apply(*outline);
                commands += outline->size();
                into.push_back(DrawableShape{std::move(*outline), style->fill, style->stroke,
                                             style->strokeWidth, style->fillOpacity * style->groupOpacity,
                                             style->strokeOpacity * style->groupOpacity, style->fillRule,
                                             style->strokeLineCap, style->strokeLineJoin,
                                             style->strokeMiterLimit, style->strokeDashArray});
            }
            pushChildren(e, style, transform, item.useDepth);
        }
    }
}

std::vector<DrawableShape> shapes(const SVGDocument& document)
{
    std::vector<DrawableShape> out;
    if (!document.root)
        return out;
    const GradientRegistry gradients = collectGradients(*document.root);
    const Referenceables referenceables = collectReferenceables(*document.root);
    const CSSStylesheet stylesheet = CSSStylesheet::gather(*document.root);
    walk(*document.root, InheritedStyle{}, Affine2D::identity(), gradients, referenceables,
         stylesheet, out, 0);
    return out;
}

} // namespace norv::ShapeWalker
