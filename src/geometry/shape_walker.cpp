// The shape walk: from a parsed document to drawable shapes.
#include "geometry/shape_walker.h"
#include "base/text_trim.h"

#include "geometry/color_keywords.h"
#include "geometry/dash_pattern.h"
#include "geometry/shape_synthesizer.h"
#include "document/canon_hex.h"
#include "document/svg_document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>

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

// Calls visit(name, value), both trimmed, for each "name: value" declaration of a style
// attribute in order, until visit returns true.
template <typename Visit>
void forEachDeclaration(std::string_view s, Visit&& visit)
{
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t semi = s.find(';', start);
        if (semi == std::string_view::npos)
            semi = s.size();
        const std::string_view piece = s.substr(start, semi - start);
        start = semi + 1;
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (visit(trimSpacesTabs(piece.substr(0, colon)), trimSpacesTabs(piece.substr(colon + 1))))
            return;
    }
}

// A colour as renderers read it: the canonical forms, else any SVG colour keyword.
std::optional<std::string> paintColor(std::string_view text)
{
    if (auto hex = CanonHex::canonical(text))
        return hex;
    return svgColorKeyword(trimSpacesTabs(text));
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
        s.hex = paintColor(color.value_or("#000000")).value_or("#000000");

        if (const std::string* op = stop->findAttr("stop-opacity"))
            s.opacity = number(*op).value_or(1);
        else if (auto sp = styleProp(style, "stop-opacity"))
            s.opacity = number(*sp).value_or(1);
        out.push_back(std::move(s));
    }
    return out;
}

// For every gradient, the first one along its reference chain (itself included) that
// `has` what is looked for, or none. Chains may loop and may be long: each gradient is
// looked at once over all of them, and every gradient on a walked part of a chain gets its
// answer at once.
template <typename Has>
std::unordered_map<const SVGElement*, const SVGElement*> firstAlongChains(const GradientElements& map, Has&& has)
{
    std::unordered_map<const SVGElement*, const SVGElement*> answer;
    std::vector<const SVGElement*> path;
    std::unordered_set<const SVGElement*> onPath;
    for (const auto& [id, start] : map) {
        path.clear();
        onPath.clear();
        const SVGElement* found = nullptr;
        for (const SVGElement* g = start; g; g = referenced(*g, map)) {
            if (auto it = answer.find(g); it != answer.end()) {
                found = it->second;
                break;
            }
            if (!onPath.insert(g).second)
                break; // a loop without an answer
            path.push_back(g);
            if (has(*g)) {
                found = g;
                break;
            }
        }
        for (const SVGElement* g : path)
            answer.emplace(g, found);
    }
    return answer;
}

bool hasStops(const SVGElement& e)
{
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement(); child && child->name == "stop")
            return true;
    return false;
}

bool hasGradientTransform(const SVGElement& e)
{
    const std::string* t = e.findAttr("gradientTransform");
    return t && !t->empty();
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

// The properties the walk reads; their values come from an attribute, the style attribute
// or the style sheet, looked up once per element.
enum Prop : unsigned char {
    pFill, pStroke, pStrokeWidth, pFillOpacity, pStrokeOpacity, pOpacity, pFillRule, pLineCap, pLineJoin,
    pMiterLimit, pDashArray, pDashOffset, pVisibility, pDisplay, pClipPath, pMask, pFilter, kPropCount
};
constexpr std::array<std::string_view, kPropCount> kPropNames = {
    "fill", "stroke", "stroke-width", "fill-opacity", "stroke-opacity", "opacity", "fill-rule", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray", "stroke-dashoffset", "visibility", "display",
    "clip-path", "mask", "filter"};

int propIndex(std::string_view loweredName)
{
    for (std::size_t k = 0; k < kPropNames.size(); ++k)
        if (kPropNames[k] == loweredName)
            return static_cast<int>(k);
    return -1;
}

// A value that may be absent: a null data pointer means absent (values from strings never
// have one, even when empty).
using Value = std::string_view;
bool present(Value v) { return v.data() != nullptr; }

// The style sheet indexed by selector: for each tag, id and class, the last rule's value of
// each property the walk reads. Matching an element then costs its own classes, not the
// sheet's length, and the last applying rule still wins.
class StyleIndex {
public:
    explicit StyleIndex(const CSSStylesheet& sheet)
    {
        std::vector<std::pair<int, std::string_view>> wanted;
        for (std::size_t r = 0; r < sheet.rules.size(); ++r) {
            const auto& rule = sheet.rules[r];
            wanted.clear();
            for (const auto& [property, value] : rule.declarations)
                if (int k = propIndex(property); k >= 0)
                    wanted.emplace_back(k, value);
            if (wanted.empty())
                continue;
            for (const auto& sel : rule.selectors) {
                auto& map = sel.kind == CSSStylesheet::Rule::Selector::Kind::tag ? byTag_
                            : sel.kind == CSSStylesheet::Rule::Selector::Kind::id ? byId_
                                                                                   : byClass_;
                Entries& entries = map[sel.text];
                for (const auto& [k, value] : wanted) {
                    auto it = std::find_if(entries.begin(), entries.end(),
                                           [k = k](const Entry& e) { return e.prop == k; });
                    if (it == entries.end())
                        entries.push_back({k, r, value});
                    else
                        it->rule = r, it->value = value;
                }
            }
            empty_ = false;
        }
    }

    // The sheet's value of each property for the element (absent where no rule sets it).
    void match(const SVGElement& e, std::array<Value, kPropCount>& out) const
    {
        if (empty_)
            return;
        std::array<std::size_t, kPropCount> winner{};
        auto take = [&](const std::unordered_map<std::string, Entries>& map, std::string_view key) {
            if (map.empty())
                return;
            auto it = map.find(std::string(key));
            if (it == map.end())
                return;
            for (const Entry& entry : it->second)
                if (!present(out[entry.prop]) || entry.rule >= winner[entry.prop])
                    out[entry.prop] = entry.value, winner[entry.prop] = entry.rule;
        };
        take(byTag_, lowered(e.name));
        if (const std::string* id = e.findAttr("id"))
            take(byId_, *id);
        if (const std::string* cls = e.findAttr("class"); cls && !byClass_.empty())
            CSSStylesheet::forEachClass(*cls, [&](std::string_view name) { take(byClass_, name); });
    }

private:
    struct Entry {
        int prop;
        std::size_t rule;
        std::string_view value;
    };
    using Entries = std::vector<Entry>;
    std::unordered_map<std::string, Entries> byTag_, byId_, byClass_;
    bool empty_ = true;
};

// What one element declares: the value each property takes from its attribute, else its
// style attribute, else the style sheet; paints also keep the style (or sheet) value apart,
// since for them it wins over the attribute.
struct Declared {
    std::array<Value, kPropCount> picked{};
    Value fillStyle, strokeStyle;
    bool any = false; // false: the element inherits its parent's style unchanged
};

Declared declared(const SVGElement& e, const StyleIndex& index)
{
    std::array<Value, kPropCount> style{};
    if (const std::string* text = e.findAttr("style")) {
        // The first declaration of a property counts.
        forEachDeclaration(*text, [&](std::string_view name, std::string_view value) {
            if (name.size() <= 17)
                if (int k = propIndex(lowered(name)); k >= 0 && !present(style[static_cast<std::size_t>(k)]))
                    style[static_cast<std::size_t>(k)] = value;
            return false;
        });
    }
    std::array<Value, kPropCount> css{};
    index.match(e, css);
    Declared d;
    for (std::size_t k = 0; k < kPropCount; ++k) {
        if (const std::string* a = e.findAttr(kPropNames[k]))
            d.picked[k] = *a;
        else if (k != pFill && k != pStroke) // paints keep the attribute alone here
            d.picked[k] = present(style[k]) ? style[k] : css[k];
    }
    d.fillStyle = present(style[pFill]) ? style[pFill] : css[pFill];
    d.strokeStyle = present(style[pStroke]) ? style[pStroke] : css[pStroke];
    d.any = present(d.fillStyle) || present(d.strokeStyle) ||
            std::any_of(d.picked.begin(), d.picked.end(), [](Value v) { return present(v); });
    return d;
}

std::optional<double> numberOf(Value v)
{
    if (!present(v))
        return std::nullopt;
    return number(trimSpacesTabs(v));
}

// Opacity values are clamped to [0, 1], as renderers do.
std::optional<double> opacityOf(Value v)
{
    auto n = numberOf(v);
    if (!n)
        return n;
    return std::clamp(*n, 0.0, 1.0);
}

Paint paintOf(Value attr, Value style, const Paint& inherited, const GradientRegistry& gradients);

InheritedStyle computeStyle(const Declared& d, const InheritedStyle& inherited, const GradientRegistry& gradients)
{
    InheritedStyle s = inherited;
    s.fill = paintOf(d.picked[pFill], d.fillStyle, inherited.fill, gradients);
    s.stroke = paintOf(d.picked[pStroke], d.strokeStyle, inherited.stroke, gradients);
    if (auto v = numberOf(d.picked[pStrokeWidth]))
        s.strokeWidth = *v;
    if (auto v = opacityOf(d.picked[pFillOpacity]))
        s.fillOpacity = *v;
    if (auto v = opacityOf(d.picked[pStrokeOpacity]))
        s.strokeOpacity = *v;
    if (auto v = opacityOf(d.picked[pOpacity]))
        s.groupOpacity *= *v;
    if (Value v = d.picked[pFillRule]; present(v))
        s.fillRule = lowered(v) == "evenodd" ? FillRule::evenOdd : FillRule::nonZero;
    if (Value v = d.picked[pLineCap]; present(v)) {
        const std::string k = lowered(v);
        if (k == "butt" || k == "round" || k == "square")
            s.strokeLineCap = *lineCapFromRaw(k);
    }
    if (Value v = d.picked[pLineJoin]; present(v)) {
        const std::string k = lowered(v);
        if (k == "miter" || k == "round" || k == "bevel")
            s.strokeLineJoin = *lineJoinFromRaw(k);
    }
    if (auto v = numberOf(d.picked[pMiterLimit]))
        s.strokeMiterLimit = *v;
    if (Value v = d.picked[pDashArray]; present(v) && !v.empty()) {
        if (lowered(v) == "none")
            s.strokeDashArray.reset();
        else
            s.strokeDashArray = std::string(v);
    }
    // A value that is no length is ignored, as a renderer ignores an invalid declaration.
    if (Value v = d.picked[pDashOffset]; present(v) && DashPattern::length(v))
        s.strokeDashOffset = std::string(trimSpacesTabs(v));
    if (Value v = d.picked[pVisibility]; present(v)) {
        const std::string k = lowered(trimSpacesTabs(v));
        if (k == "hidden" || k == "collapse")
            s.visible = false;
        else if (k == "visible")
            s.visible = true;
    }
    return s;
}

std::string shortest(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// A dash pattern with every length multiplied by `factor`; as written when a length
// has a unit or a percentage (those are not scaled here); none when a length overflows.
std::optional<std::string> scaledDashArray(const std::string& text, double factor)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        std::size_t end = text.find_first_of(" ,\t\n\r", i);
        if (end == std::string::npos)
            end = text.size();
        auto v = number(std::string_view(text).substr(i, end - i));
        if (!v)
            return text;
        if (!std::isfinite(*v * factor))
            return std::nullopt;
        out += (out.empty() ? "" : " ") + shortest(*v * factor);
        i = end;
    }
    return out;
}

bool isFinite(const std::vector<PathCommand>& commands)
{
    for (const auto& c : commands)
        for (int i = 0; i < c.valueCount(); ++i)
            if (!std::isfinite(c.v[static_cast<std::size_t>(i)]))
                return false;
    return true;
}

bool isFinite(const Affine2D& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.e) && std::isfinite(t.f);
}

// A gradient whose geometry overflowed is drawn as its first stop's colour.
void makeFinite(Paint& paint)
{
    auto solidOf = [](const std::vector<GradientStop>& stops) {
        return stops.empty() ? Paint::none() : Paint::solid(stops.front().hex);
    };
    if (paint.kind == Paint::Kind::linearGradient) {
        const auto& g = paint.linear;
        if (!std::isfinite(g.x1) || !std::isfinite(g.y1) || !std::isfinite(g.x2) || !std::isfinite(g.y2) ||
            !isFinite(g.gradientTransform))
            paint = solidOf(g.stops);
    } else if (paint.kind == Paint::Kind::radialGradient) {
        const auto& g = paint.radial;
        if (!std::isfinite(g.cx) || !std::isfinite(g.cy) || !std::isfinite(g.r) || !std::isfinite(g.fx) ||
            !std::isfinite(g.fy) || !isFinite(g.gradientTransform))
            paint = solidOf(g.stops);
    }
}

// Every number of a shape finite: a stroke whose width overflowed is not drawn. Outlines
// are checked before (a shape without a finite outline is left out).
void makeFinite(DrawableShape& shape)
{
    if (!std::isfinite(shape.strokeWidth)) {
        shape.stroke = Paint::none();
        shape.strokeWidth = 1;
    }
    if (!std::isfinite(shape.strokeMiterLimit))
        shape.strokeMiterLimit = 4;
    makeFinite(shape.fill);
    makeFinite(shape.stroke);
}

// The tight box of an outline: end points and the extremes of every curve.
std::optional<PathBoundingBox> tightBounds(const std::vector<PathCommand>& commands)
{
    bool any = false;
    PathBoundingBox box;
    auto add = [&](double x, double y) {
        if (!any) {
            box = {x, y, x, y};
            any = true;
        }
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    };
    double cx = 0, cy = 0, sx = 0, sy = 0;
    for (const PathCommand& c : commands) {
        const auto& v = c.v;
        switch (c.kind) {
        case PathCommand::Kind::moveTo:
            cx = sx = v[0], cy = sy = v[1];
            add(cx, cy);
            break;
        case PathCommand::Kind::lineTo:
            cx = v[0], cy = v[1];
            add(cx, cy);
            break;
        case PathCommand::Kind::close:
            cx = sx, cy = sy;
            break;
        case PathCommand::Kind::quadTo:
        case PathCommand::Kind::curveTo: {
            // As a cubic: a quadratic's controls are two thirds of the way to its control.
            std::array<double, 8> p;
            if (c.kind == PathCommand::Kind::quadTo)
                p = {cx, cy, cx + 2.0 / 3 * (v[0] - cx), cy + 2.0 / 3 * (v[1] - cy), v[2] + 2.0 / 3 * (v[0] - v[2]),
                     v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]};
            else
                p = {cx, cy, v[0], v[1], v[2], v[3], v[4], v[5]};
            auto at = [&](double t, int axis) {
                const double u = 1 - t;
                return u * u * u * p[axis] + 3 * u * u * t * p[2 + axis] + 3 * u * t * t * p[4 + axis] +
                       t * t * t * p[6 + axis];
            };
            std::vector<double> ts{0, 1};
            for (int axis = 0; axis < 2; ++axis) {
                // Roots of the derivative: a t^2 + b t + c.
                const double a = -p[axis] + 3 * p[2 + axis] - 3 * p[4 + axis] + p[6 + axis];
                const double b = 2 * (p[axis] - 2 * p[2 + axis] + p[4 + axis]);
                const double k = p[2 + axis] - p[axis];
                if (std::fabs(a) < 1e-12) {
                    if (std::fabs(b) > 1e-12)
                        ts.push_back(-k / b);
                } else if (double disc = b * b - 4 * a * k; disc >= 0) {
                    ts.push_back((-b + std::sqrt(disc)) / (2 * a));
                    ts.push_back((-b - std::sqrt(disc)) / (2 * a));
                }
            }
            for (double t : ts)
                if (t >= 0 && t <= 1)
                    add(at(t, 0), at(t, 1));
            cx = p[6], cy = p[7];
            break;
        }
        }
    }
    if (!any)
        return std::nullopt;
    return box;
}

// Whether the map stretches some directions more than others (a non-uniform scale, a
// skew): a stroke drawn through it is not one width.
bool scalesUnevenly(const Affine2D& t)
{
    const double xx = t.a * t.a + t.b * t.b, yy = t.c * t.c + t.d * t.d, xy = t.a * t.c + t.b * t.d;
    const double tolerance = 1e-6 * std::max(xx, yy);
    return std::abs(xx - yy) > tolerance || std::abs(xy) > tolerance;
}

// The paint as drawn on an outline mapped by `transform` into root space: a gradient's
// bounding box (of the element's own outline) and the element's transform are folded
// into its gradient transform, so it is in root user space like the outline.
Paint inRootSpace(const Paint& paint, const Affine2D& transform, const std::vector<PathCommand>& localOutline)
{
    if (paint.kind != Paint::Kind::linearGradient && paint.kind != Paint::Kind::radialGradient)
        return paint;
    Paint out = paint;
    bool& userSpace = out.kind == Paint::Kind::linearGradient ? out.linear.inUserSpace : out.radial.inUserSpace;
    Affine2D& gradientTransform =
        out.kind == Paint::Kind::linearGradient ? out.linear.gradientTransform : out.radial.gradientTransform;
    if (!userSpace) {
        auto box = tightBounds(localOutline);
        // A box without area paints nothing through bounding-box units; left as it is.
        if (!box || box->width() <= 0 || box->height() <= 0)
            return paint;
        gradientTransform = Affine2D{box->width(), 0, 0, box->height(), box->minX, box->minY}.concat(gradientTransform);
        userSpace = true;
    }
    gradientTransform = transform.concat(gradientTransform);
    return out;
}

bool isHidden(const Declared& d)
{
    return present(d.picked[pDisplay]) && lowered(trimSpacesTabs(d.picked[pDisplay])) == "none";
}

// Counts a clip path, mask or filter the element carries (the value none carries none).
void noteEffects(const Declared& d, std::array<std::size_t, 3>& counts)
{
    static constexpr std::array<Prop, 3> props{pClipPath, pMask, pFilter};
    for (std::size_t k = 0; k < props.size(); ++k)
        if (Value v = d.picked[props[k]]; present(v)) {
            const std::string value = lowered(trimSpacesTabs(v));
            if (!value.empty() && value != "none")
                ++counts[k];
        }
}

std::size_t stopCount(const Paint& paint)
{
    return paint.kind == Paint::Kind::linearGradient   ? paint.linear.stops.size()
           : paint.kind == Paint::Kind::radialGradient ? paint.radial.stops.size()
                                                       : 0;
}

// The output a walk counts against its limit: path commands and gradient stops.
std::size_t commandCount(const std::vector<DrawableShape>& shapes)
{
    std::size_t n = 0;
    for (const auto& s : shapes)
        n += s.commands.size() + stopCount(s.fill) + stopCount(s.stroke);
    return n;
}

// Whether the walk's visibility stays on below an element that declares `d`.
bool visibleBelow(const Declared& d, bool inherited)
{
    if (Value v = d.picked[pVisibility]; present(v)) {
        const std::string k = lowered(trimSpacesTabs(v));
        if (k == "hidden" || k == "collapse")
            return false;
        if (k == "visible")
            return true;
    }
    return inherited;
}

bool containsUse(const SVGElement& root)
{
    bool found = false;
    forEachElement(root, [&](const SVGElement& e) { found = found || e.name == "use"; });
    return found;
}

// What a walk would do, counted before anything is expanded: the elements it visits
// (exact), the shapes it draws and their path commands (at most; outlines that overflow or
// lie under a hidden ancestor shown again are counted as drawn). Counts are reals, so a use
// bomb's astronomic totals neither overflow nor need saturating.
struct Expansion {
    double elements = 0;
    double shapes = 0;
    double commands = 0;

    Expansion& operator+=(const Expansion& o)
    {
        elements += o.elements, shapes += o.shapes, commands += o.commands;
        return *this;
    }
};

// Counts the walk from `root` without expanding it: every (element, use depth, visibility)
// reached through a use is counted once and its total reused wherever it is reached again,
// so the work is bounded by the document's elements times the seventeen use depths, however
// far the uses multiply. Declarations read on the way are kept in `declaredCache` for the walk.
class ExpansionCounter {
public:
    ExpansionCounter(const Referenceables& referenceables, const StyleIndex& index,
                     std::unordered_map<const SVGElement*, Declared>& declaredCache)
        : referenceables_(referenceables), index_(index), declared_(declaredCache)
    {
    }

    Expansion count(const SVGElement& root, int useDepth, bool visible)
    {
        std::vector<Frame> stack;
        stack.push_back(open({&root, useDepth, visible}));
        Expansion result;
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.children.size()) {
                const Node child = top.children[top.next++];
                if (const Expansion* known = memo(child))
                    top.total += *known;
                else
                    stack.push_back(open(child));
                continue;
            }
            const Frame done = std::move(stack.back());
            stack.pop_back();
            if (done.node.depth > 0)
                memo_.emplace(key(done.node), done.total);
            if (stack.empty())
                result = done.total;
            else
                stack.back().total += done.total;
        }
        return result;
    }

private:
    struct Node {
        const SVGElement* element;
        int depth;
        bool visible;
    };
    // A node being counted: its own visit and shape, what it goes on to, and the sum so far.
    struct Frame {
        Node node;
        std::vector<Node> children;
        std::size_t next = 0;
        Expansion total;
    };

    static std::pair<const SVGElement*, int> key(const Node& n) { return {n.element, n.depth * 2 + n.visible}; }

    struct KeyHash {
        std::size_t operator()(const std::pair<const SVGElement*, int>& k) const
        {
            return std::hash<const void*>()(k.first) * 31 + static_cast<std::size_t>(k.second);
        }
    };

    // Elements of the tree itself are reached once; only those reached through a use repeat.
    const Expansion* memo(const Node& n) const
    {
        if (n.depth == 0)
            return nullptr;
        auto it = memo_.find(key(n));
        return it == memo_.end() ? nullptr : &it->second;
    }

    const Declared& declaredOf(const SVGElement& e)
    {
        auto it = declared_.find(&e);
        if (it == declared_.end())
            it = declared_.emplace(&e, declared(e, index_)).first;
        return it->second;
    }

    std::size_t outlineSize(const SVGElement& e)
    {
        auto it = outlines_.find(&e);
        if (it == outlines_.end()) {
            const auto outline = ShapeSynthesizer::commands(e);
            it = outlines_.emplace(&e, outline ? outline->size() : 0).first;
        }
        return it->second;
    }

    // One element's own visit and shape, and the nodes the walk goes on to from it.
    Frame open(const Node& n)
    {
        Frame frame{n, {}, 0, {1, 0, 0}};
        const SVGElement& e = *n.element;
        const Declared& d = declaredOf(e);
        if (isHidden(d))
            return frame;
        const bool visible = visibleBelow(d, n.visible);
        auto children = [&](const SVGElement& parent, int depth) {
            for (const SVGNode& child : parent.children)
                if (const SVGElement* element = child.asElement())
                    frame.children.push_back({element, depth, visible});
        };
        if (e.name == "g" || e.name == "svg") {
            children(e, n.depth);
        } else if (e.name == "use") {
            if (n.depth > 15)
                return frame;
            const std::string* href = e.findAttr("href");
            if (!href)
                href = e.findAttr("xlink:href");
            if (!href)
                return frame;
            const std::string_view ref = trimSpacesTabs(*href);
            if (ref.empty() || ref.front() != '#')
                return frame;
            auto it = referenceables_.find(std::string(ref.substr(1)));
            if (it == referenceables_.end())
                return frame;
            if (it->second->name == "symbol")
                children(*it->second, n.depth + 1);
            else
                frame.children.push_back({it->second, n.depth + 1, visible});
        } else if (!isSkipped(e.name)) {
            if (visible)
                if (const std::size_t size = outlineSize(e); size > 0)
                    frame.total.shapes = 1, frame.total.commands = static_cast<double>(size);
            children(e, n.depth);
        }
        return frame;
    }

    const Referenceables& referenceables_;
    const StyleIndex& index_;
    std::unordered_map<const SVGElement*, Declared>& declared_;
    std::unordered_map<const SVGElement*, std::size_t> outlines_;
    std::unordered_map<std::pair<const SVGElement*, int>, Expansion, KeyHash> memo_;
};

// Throws the error of the limit a walk of that expansion would pass first: with its totals
// spread evenly along the walk, the one passed by the largest factor.
void refuseOversized(const Expansion& expansion, std::size_t shapesBefore, std::size_t commandsBefore)
{
    struct Limit {
        double total;
        double limit;
        WalkError::Kind kind;
    };
    const std::array<Limit, 3> limits{{
        {expansion.elements, kMaxVisitedElements, WalkError::Kind::tooManyElements},
        {static_cast<double>(shapesBefore) + expansion.shapes, kMaxShapes, WalkError::Kind::tooManyShapes},
        {static_cast<double>(commandsBefore) + expansion.commands, kMaxOutputCommands,
         WalkError::Kind::tooManyCommands},
    }};
    const Limit* first = nullptr;
    for (const Limit& l : limits)
        if (l.total > l.limit && (!first || l.total / l.limit > first->total / first->limit))
            first = &l;
    if (first)
        throw WalkError(first->kind);
}

Paint paintOf(Value attrValue, Value styleValue, const Paint& inherited, const GradientRegistry& gradients)
{
    for (Value candidate : {styleValue, attrValue}) {
        if (!present(candidate))
            continue;
        std::string_view t = trimSpacesTabs(candidate);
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
        if (auto hex = paintColor(t))
            return Paint::solid(*hex);
    }
    return inherited;
}


} // namespace

std::optional<std::string> styleProp(const std::string* style, std::string_view name)
{
    if (!style)
        return std::nullopt;
    std::optional<std::string> found;
    forEachDeclaration(*style, [&](std::string_view declared, std::string_view value) {
        if (lowered(declared) != name)
            return false;
        found = std::string(value);
        return true;
    });
    return found;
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
    return paintOf(attrValue ? Value(*attrValue) : Value(), styleValue ? Value(*styleValue) : Value(), inherited,
                   gradients);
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
    const auto stopsFrom = firstAlongChains(map, hasStops);
    const auto transformFrom = firstAlongChains(map, hasGradientTransform);
    std::unordered_map<const SVGElement*, std::vector<GradientStop>> stopsOf;
    GradientRegistry registry;
    std::size_t heldStops = 0;
    for (const auto& [id, e] : map) {
        const SVGElement* ref = referenced(*e, map);
        std::vector<GradientStop> stops;
        if (const SVGElement* from = stopsFrom.at(e)) {
            auto it = stopsOf.find(from);
            if (it == stopsOf.end())
                it = stopsOf.emplace(from, readDirectStops(*from)).first;
            stops = it->second;
        }
        // Gradients carry their stops by value: many gradients sharing a long list of stops
        // must not multiply it without bound.
        heldStops += stops.size();
        if (heldStops > kMaxOutputCommands)
            throw WalkError(WalkError::Kind::tooManyCommands);
        const SVGElement* transformAt = transformFrom.at(e);
        const Affine2D transform =
            transformAt ? TransformParser::parse(*transformAt->findAttr("gradientTransform")) : Affine2D::identity();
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
    walk(element, inherited, inheritedTransform, gradients, referenceables, stylesheet, into, useDepth, nullptr);
}

void walk(const SVGElement& element, const InheritedStyle& inherited,
          const Affine2D& inheritedTransform, const GradientRegistry& gradients,
          const Referenceables& referenceables, const CSSStylesheet& stylesheet,
          std::vector<DrawableShape>& into, int useDepth, std::vector<WalkWarning>* warnings)
{
    std::array<std::size_t, 3> effects{};
    struct Report {
        std::vector<WalkWarning>* warnings;
        std::array<std::size_t, 3>& effects;
        ~Report()
        {
            if (!warnings)
                return;
            for (std::size_t k = 0; k < effects.size(); ++k) {
                if (effects[k] == 0)
                    continue;
                const auto kind = static_cast<WalkWarning::Kind>(k);
                auto it = std::find_if(warnings->begin(), warnings->end(),
                                       [&](const WalkWarning& w) { return w.kind == kind; });
                if (it != warnings->end())
                    it->elements += effects[k];
                else
                    warnings->push_back({kind, effects[k]});
            }
            std::sort(warnings->begin(), warnings->end(),
                      [](const WalkWarning& a, const WalkWarning& b) { return a.kind < b.kind; });
        }
    } report{warnings, effects};
    // An explicit stack: use expansions can nest sixteen whole document depths deep.
    std::vector<WorkItem> stack;
    stack.push_back({&element, std::make_shared<const InheritedStyle>(inherited), inheritedTransform,
                     useDepth});
    std::size_t visits = 0;
    std::size_t commands = commandCount(into);
    const StyleIndex index(stylesheet);
    // Elements reached through use are visited once per reference: what they declare is
    // read once and kept. Elements of the tree itself are visited once and not kept.
    std::unordered_map<const SVGElement*, Declared> reused;
    // Only uses multiply the work: a drawing that would pass a limit through them is refused
    // by counting, before the walk expands anything (the count keeps what it read).
    if (containsUse(element))
        refuseOversized(ExpansionCounter(referenceables, index, reused).count(element, useDepth, inherited.visible),
                        into.size(), commands);
    auto pushChildren = [&stack](const SVGElement& parent, const std::shared_ptr<const InheritedStyle>& style,
                                 const Affine2D& transform, int depth) {
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back({child, style, transform, depth});
    };

    while (!stack.empty()) {
        WorkItem item = std::move(stack.back());
        stack.pop_back();
        if (++visits > kMaxVisitedElements)
            throw WalkError(WalkError::Kind::tooManyElements);
        const SVGElement& e = *item.element;
        const Declared* d = nullptr;
        Declared own;
        if (auto it = reused.find(&e); it != reused.end()) {
            d = &it->second;
        } else if (item.useDepth > 0) {
            d = &reused.emplace(&e, declared(e, index)).first->second;
        } else {
            own = declared(e, index);
            d = &own;
        }
        if (isHidden(*d))
            continue;
        std::shared_ptr<const InheritedStyle> style =
            d->any ? std::make_shared<const InheritedStyle>(computeStyle(*d, *item.style, gradients)) : item.style;
        Affine2D transform = item.transform;
        if (const std::string* t = e.findAttr("transform"); t && !t->empty())
            transform = transform.concat(TransformParser::parse(*t));

        if (!isSkipped(e.name))
            noteEffects(*d, effects);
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
            std::optional<std::vector<PathCommand>> outline;
            if (style->visible)
                outline = ShapeSynthesizer::commands(e);
            if (outline && !outline->empty()) {
                // Reading an outline is work whether or not it ends up drawn: it counts.
                commands += outline->size();
                if (commands > kMaxOutputCommands)
                    throw WalkError(WalkError::Kind::tooManyCommands);
                Paint fill = inRootSpace(style->fill, transform, *outline);
                Paint stroke = inRootSpace(style->stroke, transform, *outline);
                // Lengths of the stroke follow the outline into root units. Under a
                // non-uniform scale one width cannot: it takes the geometric mean of the
                // two scales (the square root of the area factor).
                const double scale = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
                std::optional<std::string> dashes = style->strokeDashArray;
                std::optional<std::string> dashOffset = style->strokeDashOffset;
                if (scale != 1) {
                    if (dashes)
                        dashes = scaledDashArray(*dashes, scale);
                    if (dashOffset)
                        dashOffset = scaledDashArray(*dashOffset, scale);
                }
                if (!transform.isIdentity())
                    *outline = transform.apply(*outline);
                // An outline out of a double's range draws nothing anyone can see.
                if (isFinite(*outline)) {
                    if (into.size() >= kMaxShapes)
                        throw WalkError(WalkError::Kind::tooManyShapes);
                    commands += stopCount(fill) + stopCount(stroke);
                    if (commands > kMaxOutputCommands)
                        throw WalkError(WalkError::Kind::tooManyCommands);
                    DrawableShape shape{std::move(*outline), std::move(fill), std::move(stroke),
                                        style->strokeWidth * scale, style->fillOpacity * style->groupOpacity,
                                        style->strokeOpacity * style->groupOpacity, style->fillRule,
                                        style->strokeLineCap, style->strokeLineJoin,
                                        style->strokeMiterLimit, std::move(dashes), std::move(dashOffset)};
                    makeFinite(shape);
                    shape.unevenStrokeScale = scalesUnevenly(transform);
                    into.push_back(std::move(shape));
                }
            }
            pushChildren(e, style, transform, item.useDepth);
        }
    }
}

std::vector<DrawableShape> shapes(const SVGDocument& document)
{
    return shapesWithWarnings(document).shapes;
}

WalkResult shapesWithWarnings(const SVGDocument& document)
{
    WalkResult out;
    if (!document.root)
        return out;
    const GradientRegistry gradients = collectGradients(*document.root);
    const Referenceables referenceables = collectReferenceables(*document.root);
    const CSSStylesheet stylesheet = CSSStylesheet::gather(*document.root);
    walk(*document.root, InheritedStyle{}, Affine2D::identity(), gradients, referenceables, stylesheet, out.shapes,
         0, &out.warnings);
    return out;
}

WalkError::WalkError(Kind k) : kind(k), text_(describe(k)) {}

std::string WalkError::describe(Kind k)
{
    switch (k) {
    case Kind::tooManyElements:
        return "the drawing is too complex: it expands to more than " + std::to_string(kMaxVisitedElements) +
               " elements";
    case Kind::tooManyShapes:
        return "the drawing is too complex: it has more than " + std::to_string(kMaxShapes) + " shapes";
    case Kind::tooManyCommands:
        return "the drawing is too complex: its outlines and gradients have more than " +
               std::to_string(kMaxOutputCommands) + " path commands and stops";
    }
    return "the drawing is too complex";
}

std::string WalkWarning::description() const
{
    static constexpr std::array<std::string_view, 3> one{"clip path", "mask", "filter"};
    static constexpr std::array<std::string_view, 3> many{"clip paths", "masks", "filters"};
    const auto k = static_cast<std::size_t>(kind);
    return std::to_string(elements) + " " + std::string(elements == 1 ? one[k] : many[k]) +
           (elements == 1 ? " is" : " are") + " not drawn";
}

} // namespace norv::ShapeWalker
