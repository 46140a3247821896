// The shape walk: from a parsed document to drawable shapes.
#include "geometry/shape_walker.h"
#include "geometry/css_text.h"
#include "base/text_trim.h"

#include "geometry/css_color.h"
#include "geometry/dash_pattern.h"
#include "geometry/shape_synthesizer.h"
#include "geometry/style_cascade.h"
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

using CSSText::lowered;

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

// ---- paints and styles ----

struct WorkItem {
    const SVGElement* element;
    std::shared_ptr<const InheritedStyle> style;
    Affine2D transform;
    int useDepth;
};

bool isSkipped(std::string_view name)
{
    static const std::set<std::string, std::less<>> names = {
        "defs", "clipPath", "mask", "symbol", "linearGradient", "radialGradient",
        "filter", "style", "title", "desc", "metadata"};
    return names.contains(name);
}

using CSSText::isSpace;
using CSSText::trimmed;

// A length in user units: a number, with a unit or without; a percentage of `percentBase`
// (the viewport's normalised diagonal, which a stroke's percentages refer to).
std::optional<double> lengthOf(std::string_view text, double percentBase)
{
    const auto l = DashPattern::length(text);
    if (!l || !std::isfinite(l->value))
        return std::nullopt;
    const std::string unit = lowered(l->unit);
    if (unit == "%")
        return l->value / 100 * percentBase;
    // A font size of 16 for em and rem, as a page without fonts of its own has.
    static constexpr std::pair<std::string_view, double> units[] = {
        {"", 1}, {"px", 1}, {"pt", 4.0 / 3}, {"pc", 16}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4},
        {"q", 96 / 101.6}, {"em", 16}, {"rem", 16}, {"ex", 8}};
    for (const auto& [name, factor] : units)
        if (unit == name)
            return l->value * factor;
    return std::nullopt;
}

// The lengths of a dash array (commas and white space between them, or a sign or a second
// point starting the next number), in user units; nullopt when it is none of those.
std::optional<std::vector<double>> dashLengths(std::string_view text, double percentBase)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (isSpace(text[i]) || text[i] == ','))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != ',')
            ++i;
        if (i == start)
            continue;
        const std::string_view piece = text.substr(start, i - start);
        if (auto v = lengthOf(piece, percentBase)) {
            out.push_back(*v);
        } else {
            const std::vector<double> glued = parseNumberList(piece);
            if (glued.size() < 2)
                return std::nullopt;
            out.insert(out.end(), glued.begin(), glued.end());
        }
    }
    if (out.empty() || std::any_of(out.begin(), out.end(), [](double v) { return !std::isfinite(v) || v < 0; }))
        return std::nullopt;
    return out;
}

// A paint value as written: a colour, currentColor, none, or a reference with the colour it
// falls back on when it refers to no paint.
struct PaintValue {
    enum class Kind : unsigned char { none, currentColor, color, url };
    Kind kind = Kind::none;
    CSSColor color;
    std::string id;                         // of a url, without its "#"
    std::optional<Kind> fallback;           // of a url
    CSSColor fallbackColor;
};

std::optional<PaintValue> simplePaint(std::string_view text)
{
    const std::string low = lowered(trimmed(text));
    PaintValue p;
    if (low == "none" || low == "context-fill" || low == "context-stroke")
        return p;
    if (low == "currentcolor") {
        p.kind = PaintValue::Kind::currentColor;
        return p;
    }
    if (auto c = parseCSSColor(text)) {
        p.kind = c->alpha > 0 ? PaintValue::Kind::color : PaintValue::Kind::none;
        p.color = *c;
        return p;
    }
    return std::nullopt;
}

std::optional<PaintValue> paintValue(std::string_view text)
{
    text = trimmed(text);
    if (lowered(text.substr(0, 4)) != "url(")
        return simplePaint(text);
    // url( … ) with its reference quoted or not, then a fallback or nothing.
    std::size_t close = std::string_view::npos;
    char quote = 0;
    for (std::size_t i = 4; i < text.size(); ++i) {
        if (quote) {
            if (text[i] == quote)
                quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == ')') {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view ref = trimmed(text.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
        ref = ref.substr(1, ref.size() - 2);
    PaintValue p;
    p.kind = PaintValue::Kind::url;
    // A reference to another file refers to no paint here.
    if (!ref.empty() && ref.front() == '#')
        p.id = std::string(ref.substr(1));
    const std::string_view rest = trimmed(text.substr(close + 1));
    if (!rest.empty()) {
        const auto fallback = simplePaint(rest);
        if (!fallback)
            return std::nullopt;
        p.fallback = fallback->kind;
        p.fallbackColor = fallback->color;
    }
    return p;
}

bool anyValue(std::string_view) { return true; }
bool validPaint(std::string_view v) { return paintValue(v).has_value(); }
bool validWidth(std::string_view v)
{
    const auto l = lengthOf(v, 1);
    return l && *l >= 0;
}
bool validLength(std::string_view v) { return lengthOf(v, 1).has_value(); }
bool validOpacity(std::string_view v)
{
    v = trimmed(v);
    if (!v.empty() && v.back() == '%')
        v.remove_suffix(1);
    const auto n = parseCNumber(v);
    return n && std::isfinite(*n);
}
bool oneOf(std::string_view v, std::initializer_list<std::string_view> words)
{
    const std::string k = lowered(trimmed(v));
    return std::find(words.begin(), words.end(), k) != words.end();
}
bool validFillRule(std::string_view v) { return oneOf(v, {"nonzero", "evenodd"}); }
bool validCap(std::string_view v) { return oneOf(v, {"butt", "round", "square"}); }
bool validJoin(std::string_view v) { return oneOf(v, {"miter", "round", "bevel"}); }
bool validMiterLimit(std::string_view v)
{
    const auto n = parseCNumber(trimmed(v));
    return n && std::isfinite(*n) && *n >= 1;
}
bool validDashArray(std::string_view v) { return oneOf(v, {"none"}) || dashLengths(v, 1).has_value(); }
bool validVisibility(std::string_view v) { return oneOf(v, {"visible", "hidden", "collapse"}); }
bool validColor(std::string_view v) { return oneOf(v, {"currentcolor"}) || parseCSSColor(v).has_value(); }
// normal, or fill, stroke and markers each at most once.
std::optional<bool> strokeBeforeFill(std::string_view v)
{
    const std::string k = lowered(trimmed(v));
    if (k == "normal")
        return false;
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < k.size()) {
        while (i < k.size() && isSpace(k[i]))
            ++i;
        const std::size_t start = i;
        while (i < k.size() && !isSpace(k[i]))
            ++i;
        if (i > start)
            words.push_back(k.substr(start, i - start));
    }
    if (words.empty() || words.size() > 3)
        return std::nullopt;
    for (std::size_t a = 0; a < words.size(); ++a) {
        if (words[a] != "fill" && words[a] != "stroke" && words[a] != "markers")
            return std::nullopt;
        for (std::size_t b = 0; b < a; ++b)
            if (words[a] == words[b])
                return std::nullopt;
    }
    // Those left out follow in their usual order: fill, stroke, markers.
    const auto at = [&](const char* w) {
        const auto it = std::find(words.begin(), words.end(), w);
        return it == words.end() ? 10 + (std::string_view(w) == "stroke" ? 1 : 0) : it - words.begin();
    };
    return at("stroke") < at("fill");
}
bool validPaintOrder(std::string_view v) { return strokeBeforeFill(v).has_value(); }

// The properties the walk reads; the cascade gives each element's value of each once.
enum Prop : unsigned char {
    pFill, pStroke, pStrokeWidth, pFillOpacity, pStrokeOpacity, pOpacity, pFillRule, pLineCap, pLineJoin,
    pMiterLimit, pDashArray, pDashOffset, pVisibility, pDisplay, pClipPath, pMask, pFilter, pColor, pPaintOrder,
    kPropCount
};
constexpr std::array<std::string_view, kPropCount> kPropNames = {
    "fill", "stroke", "stroke-width", "fill-opacity", "stroke-opacity", "opacity", "fill-rule", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray", "stroke-dashoffset", "visibility", "display",
    "clip-path", "mask", "filter", "color", "paint-order"};
constexpr std::array<StyleCascade::Validator, kPropCount> kValidators = {
    validPaint, validPaint, validWidth, validOpacity, validOpacity, validOpacity, validFillRule, validCap,
    validJoin, validMiterLimit, validDashArray, validLength, validVisibility, anyValue, anyValue, anyValue,
    anyValue, validColor, validPaintOrder};

// What one element declares: the value of each property the cascade lets win.
struct Declared {
    std::array<std::optional<std::string>, kPropCount> value{};
    bool any = false; // false: the element inherits its parent's style unchanged
};

Declared declared(const SVGElement& e, const StyleCascade& cascade)
{
    Declared d;
    cascade.declared(e, kPropNames, kValidators, d.value);
    d.any = std::any_of(d.value.begin(), d.value.end(), [](const auto& v) { return v.has_value(); });
    return d;
}

// A CSS-wide keyword of a declared value, lower-cased; empty for any other value.
std::string wideKeyword(const std::string& value)
{
    const std::string k = lowered(trimmed(value));
    return k == "inherit" || k == "initial" || k == "unset" || k == "revert" ? k : std::string();
}

// Opacity values are clamped to [0, 1], as renderers do; a percentage is a fraction.
std::optional<double> opacityOf(std::string_view v)
{
    v = trimmed(v);
    const bool percent = !v.empty() && v.back() == '%';
    if (percent)
        v.remove_suffix(1);
    auto n = number(v);
    if (!n)
        return n;
    return std::clamp(percent ? *n / 100 : *n, 0.0, 1.0);
}

std::string shortest(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// The paint a value gives with its colour's alpha; inherited values stay with the parent's.
void setPaint(Paint& paint, double& alpha, const PaintValue& v, const GradientRegistry& gradients)
{
    const auto simple = [&](PaintValue::Kind kind, const CSSColor& color) {
        alpha = 1;
        if (kind == PaintValue::Kind::color) {
            paint = Paint::solid(color.hex);
            alpha = color.alpha;
        } else {
            paint = kind == PaintValue::Kind::currentColor ? Paint::currentColor() : Paint::none();
        }
    };
    if (v.kind != PaintValue::Kind::url) {
        simple(v.kind, v.color);
        return;
    }
    if (auto it = gradients.linear.find(v.id); !v.id.empty() && it != gradients.linear.end()) {
        paint = Paint::linearGradient(it->second);
        alpha = 1;
    } else if (auto r = gradients.radial.find(v.id); !v.id.empty() && r != gradients.radial.end()) {
        paint = Paint::radialGradient(r->second);
        alpha = 1;
    } else {
        // No paint by that id: the fallback, else nothing.
        simple(v.fallback.value_or(PaintValue::Kind::none), v.fallbackColor);
    }
}

InheritedStyle computeStyle(const Declared& d, const InheritedStyle& parent, const GradientRegistry& gradients,
                            double percentBase)
{
    InheritedStyle s = parent;
    const InheritedStyle initial;
    // What a CSS-wide keyword leaves: the parent's value for inherited properties (all the
    // walk keeps here but opacity), the initial one otherwise.
    const auto keyword = [&](std::size_t k) -> std::string {
        return d.value[k] ? wideKeyword(*d.value[k]) : std::string();
    };
    const auto reset = [&](std::size_t k, bool inherited) {
        const std::string w = keyword(k);
        return w == "initial" || ((w == "unset" || w == "revert") && !inherited);
    };
    for (const std::size_t k : {std::size_t{pFill}, std::size_t{pStroke}}) {
        Paint& paint = k == pFill ? s.fill : s.stroke;
        double& alpha = k == pFill ? s.fillAlpha : s.strokeAlpha;
        if (!d.value[k] || !keyword(k).empty()) {
            if (reset(k, true) && d.value[k])
                paint = k == pFill ? initial.fill : initial.stroke, alpha = 1;
            continue;
        }
        if (auto v = paintValue(*d.value[k]))
            setPaint(paint, alpha, *v, gradients);
    }
    // The declared value, unless a CSS-wide keyword (handled by reset(), or inherit: kept).
    const auto value = [&](std::size_t k) -> const std::string* {
        return d.value[k] && keyword(k).empty() ? &*d.value[k] : nullptr;
    };
    if (reset(pStrokeWidth, true))
        s.strokeWidth = initial.strokeWidth;
    else if (const std::string* v = value(pStrokeWidth))
        if (auto w = lengthOf(*v, percentBase))
            s.strokeWidth = *w;
    if (reset(pFillOpacity, true))
        s.fillOpacity = 1;
    else if (const std::string* v = value(pFillOpacity))
        s.fillOpacity = opacityOf(*v).value_or(s.fillOpacity);
    if (reset(pStrokeOpacity, true))
        s.strokeOpacity = 1;
    else if (const std::string* v = value(pStrokeOpacity))
        s.strokeOpacity = opacityOf(*v).value_or(s.strokeOpacity);
    if (const std::string* v = value(pOpacity))
        s.groupOpacity *= opacityOf(*v).value_or(1);
    if (reset(pFillRule, true))
        s.fillRule = FillRule::nonZero;
    else if (const std::string* v = value(pFillRule))
        s.fillRule = lowered(trimmed(*v)) == "evenodd" ? FillRule::evenOdd : FillRule::nonZero;
    if (reset(pLineCap, true))
        s.strokeLineCap = LineCap::butt;
    else if (const std::string* v = value(pLineCap))
        s.strokeLineCap = *lineCapFromRaw(lowered(trimmed(*v)));
    if (reset(pLineJoin, true))
        s.strokeLineJoin = LineJoin::miter;
    else if (const std::string* v = value(pLineJoin))
        s.strokeLineJoin = *lineJoinFromRaw(lowered(trimmed(*v)));
    if (reset(pMiterLimit, true))
        s.strokeMiterLimit = 4;
    else if (const std::string* v = value(pMiterLimit))
        s.strokeMiterLimit = number(trimmed(*v)).value_or(s.strokeMiterLimit);
    if (reset(pDashArray, true)) {
        s.strokeDashArray.reset();
    } else if (const std::string* v = value(pDashArray)) {
        if (lowered(trimmed(*v)) == "none") {
            s.strokeDashArray.reset();
        } else if (auto lengths = dashLengths(*v, percentBase)) {
            // Written in user units: units and percentages resolved here.
            std::string text;
            for (double l : *lengths)
                text += (text.empty() ? "" : " ") + shortest(l);
            s.strokeDashArray = std::move(text);
        }
    }
    if (reset(pDashOffset, true))
        s.strokeDashOffset.reset();
    else if (const std::string* v = value(pDashOffset))
        if (auto l = lengthOf(*v, percentBase))
            s.strokeDashOffset = shortest(*l);
    if (reset(pVisibility, true)) {
        s.visible = true;
    } else if (const std::string* v = value(pVisibility)) {
        const std::string k = lowered(trimmed(*v));
        s.visible = k == "visible";
    }
    if (reset(pColor, true)) {
        s.color.reset();
    } else if (const std::string* v = value(pColor)) {
        // color: currentColor is the parent's colour.
        if (auto c = parseCSSColor(*v))
            s.color = *c;
    }
    if (reset(pPaintOrder, true))
        s.strokeFirst = false;
    else if (const std::string* v = value(pPaintOrder))
        s.strokeFirst = strokeBeforeFill(*v).value_or(s.strokeFirst);
    return s;
}

// Stop offsets as a renderer reads them: within 0...1 and never below the one before.
std::vector<GradientStop> orderedStops(std::vector<GradientStop> stops)
{
    double floor = 0;
    for (GradientStop& s : stops) {
        s.offset = std::clamp(std::isfinite(s.offset) ? s.offset : 0.0, floor, 1.0);
        floor = s.offset;
    }
    return stops;
}

// The stops of `periods` spreads of the gradient from period `first` on, mirrored in every
// other one (reflect) or not (repeat), as offsets of the whole run.
std::vector<GradientStop> unrolledStops(const std::vector<GradientStop>& stops, GradientSpread spread, long first,
                                        long periods)
{
    std::vector<GradientStop> out;
    for (long j = first; j < first + periods; ++j) {
        const bool mirrored = spread == GradientSpread::reflect && (j % 2 != 0);
        for (std::size_t k = 0; k < stops.size(); ++k) {
            GradientStop s = stops[mirrored ? stops.size() - 1 - k : k];
            const double local = mirrored ? 1 - s.offset : s.offset;
            s.offset = (static_cast<double>(j - first) + local) / static_cast<double>(periods);
            out.push_back(std::move(s));
        }
    }
    return out;
}

// A gradient paint in root user space that reflects or repeats, written with pad only: its
// vector (or radius) stretched over the whole painted area, `box` in root units, with its
// stops again in each period. Past 64 periods, or where the geometry does not allow it, it
// stays as it is (drawn padded).
void unrollSpread(Paint& paint, const PathBoundingBox& box)
{
    constexpr long kMaxPeriods = 64;
    const bool linear = paint.kind == Paint::Kind::linearGradient;
    if (!linear && paint.kind != Paint::Kind::radialGradient)
        return;
    GradientSpread& spread = linear ? paint.linear.spread : paint.radial.spread;
    const bool inUser = linear ? paint.linear.inUserSpace : paint.radial.inUserSpace;
    const Affine2D& t = linear ? paint.linear.gradientTransform : paint.radial.gradientTransform;
    const GradientSpread kind = spread;
    spread = GradientSpread::pad;
    const double det = t.a * t.d - t.b * t.c;
    if (kind == GradientSpread::pad || !inUser || det == 0 || !std::isfinite(det))
        return;
    // The box's corners in the gradient's own coordinates.
    const Affine2D inverse{t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.f - t.d * t.e) / det,
                           (t.b * t.e - t.a * t.f) / det};
    std::array<std::pair<double, double>, 4> corners = {
        inverse.apply(box.minX, box.minY), inverse.apply(box.maxX, box.minY), inverse.apply(box.maxX, box.maxY),
        inverse.apply(box.minX, box.maxY)};
    auto& stops = linear ? paint.linear.stops : paint.radial.stops;
    if (stops.empty())
        return;
    stops = orderedStops(std::move(stops));
    if (linear) {
        LinearGradient& g = paint.linear;
        const double dx = g.x2 - g.x1, dy = g.y2 - g.y1, length = dx * dx + dy * dy;
        if (!(length > 0))
            return;
        double lo = 0, hi = 1;
        for (const auto& [x, y] : corners) {
            const double along = ((x - g.x1) * dx + (y - g.y1) * dy) / length;
            lo = std::min(lo, along), hi = std::max(hi, along);
        }
        const double first = std::floor(lo), last = std::ceil(hi);
        if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMaxPeriods)
            return;
        const long from = static_cast<long>(first), periods = static_cast<long>(last - first);
        if (from == 0 && periods == 1)
            return;
        stops = unrolledStops(stops, kind, from, periods);
        const double x1 = g.x1, y1 = g.y1;
        g.x1 = x1 + first * dx, g.y1 = y1 + first * dy;
        g.x2 = x1 + last * dx, g.y2 = y1 + last * dy;
        return;
    }
    RadialGradient& g = paint.radial;
    // Circle t (t ≥ 0) has its centre at f + t·(c − f) and radius t·r; with the focus inside
    // the end circle they nest, and the farthest parameter over the box is at a corner.
    const double ex = g.cx - g.fx, ey = g.cy - g.fy;
    const double a = ex * ex + ey * ey - g.r * g.r;
    if (!(a < 0))
        return;
    double most = 1;
    for (const auto& [x, y] : corners) {
        const double wx = x - g.fx, wy = y - g.fy;
        const double we = wx * ex + wy * ey, ww = wx * wx + wy * wy;
        // (e·e − r²)t² − 2(w·e)t + w·w = 0, its positive root.
        const double root = (we - std::sqrt(we * we - a * ww)) / a;
        if (std::isfinite(root))
            most = std::max(most, root);
    }
    const double last = std::ceil(most);
    if (!std::isfinite(last) || last > kMaxPeriods || last <= 1)
        return;
    stops = unrolledStops(stops, kind, 0, static_cast<long>(last));
    g.cx = g.fx + last * ex, g.cy = g.fy + last * ey;
    g.r *= last;
}

// The paint as a shape draws it: currentColor in the element's own colour where the
// document gives one (the host's colour otherwise), with that colour's alpha.
Paint usedPaint(const Paint& paint, double& alpha, const InheritedStyle& style)
{
    if (paint.kind != Paint::Kind::currentColor || !style.color)
        return paint;
    alpha *= style.color->alpha;
    return alpha > 0 ? Paint::solid(style.color->hex) : Paint::none();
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

// The colour currentColor takes on an element: its own `color` or the nearest ancestor's in
// the document; none where the document sets none (the host's colour).
std::optional<CSSColor> documentColor(const SVGElement& e, const StyleCascade& cascade)
{
    for (const SVGElement* at = &e; at; at = cascade.parent(*at)) {
        const auto v = cascade.declared(*at, "color", validColor);
        if (!v)
            continue;
        const std::string k = lowered(trimmed(*v));
        if (k == "initial" || k == "revert")
            return std::nullopt;
        if (k == "inherit" || k == "unset" || k == "currentcolor")
            continue;
        return parseCSSColor(*v);
    }
    return std::nullopt;
}

// The stop colour of a stop: the winning declaration (inherit takes the parent's), black by
// default and for the host's colour.
CSSColor stopColor(const SVGElement& stop, const StyleCascade& cascade)
{
    for (const SVGElement* at = &stop; at; at = cascade.parent(*at)) {
        const auto v = cascade.declared(*at, "stop-color", validColor);
        if (!v)
            break; // not declared: stop-color is not inherited
        const std::string k = lowered(trimmed(*v));
        if (k == "inherit")
            continue;
        if (k == "currentcolor")
            return documentColor(*at, cascade).value_or(CSSColor{"#000000", 1});
        return parseCSSColor(*v).value_or(CSSColor{"#000000", 1});
    }
    return {"#000000", 1};
}

std::vector<GradientStop> readDirectStops(const SVGElement& e, const StyleCascade& cascade)
{
    std::vector<GradientStop> out;
    for (const SVGNode& n : e.children) {
        const SVGElement* stop = n.asElement();
        if (!stop || cascade.svgName(*stop) != "stop")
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
        const CSSColor color = stopColor(*stop, cascade);
        s.hex = color.hex;
        double opacity = 1;
        if (const auto v = cascade.declared(*stop, "stop-opacity", validOpacity); v && wideKeyword(*v).empty())
            opacity = opacityOf(*v).value_or(1);
        s.opacity = opacity * color.alpha;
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

bool hasStops(const SVGElement& e, const StyleCascade& cascade)
{
    for (const SVGNode& n : e.children)
        if (const SVGElement* child = n.asElement(); child && cascade.svgName(*child) == "stop")
            return true;
    return false;
}

bool hasSpread(const SVGElement& e) { return e.findAttr("spreadMethod") != nullptr; }

bool hasGradientTransform(const SVGElement& e)
{
    const std::string* t = e.findAttr("gradientTransform");
    return t && !t->empty();
}

// A gradient's coordinate; a percentage is of `whole` (1 for the box's units, a viewport's
// side or normalised diagonal in user space).
std::optional<double> coordinate(const SVGElement* e, std::string_view name, double whole)
{
    if (!e)
        return std::nullopt;
    const std::string* text = e->findAttr(name);
    if (!text)
        return std::nullopt;
    std::string_view t = *text;
    if (!t.empty() && t.back() == '%') {
        if (auto v = number(t.substr(0, t.size() - 1)))
            return *v / 100 * whole;
        return std::nullopt;
    }
    return number(t);
}

// The same, else the referenced gradient's, else `fallback` (a share of `whole`).
double coordinate(const SVGElement& e, const SVGElement* ref, std::string_view name, double fallback, double whole)
{
    if (auto v = coordinate(&e, name, whole))
        return *v;
    if (auto v = coordinate(ref, name, whole))
        return *v;
    return fallback * whole;
}

bool inUserSpace(const SVGElement& e, const SVGElement* ref)
{
    const std::string* units = e.findAttr("gradientUnits");
    if (!units && ref)
        units = ref->findAttr("gradientUnits");
    return units && *units == "userSpaceOnUse";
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

// Whether the outline is one closed subpath of four straight sides along the axes, turning
// at each corner: a rectangle as a browser's rasteriser recognises it (a repeated point or a
// side back to the start before the close does not count).
bool isAxisRectangle(const std::vector<PathCommand>& commands)
{
    if (commands.size() < 4 || commands.front().kind != PathCommand::Kind::moveTo ||
        commands.back().kind != PathCommand::Kind::close)
        return false;
    std::vector<std::pair<double, double>> corners;
    for (std::size_t k = 0; k + 1 < commands.size(); ++k) {
        const PathCommand& c = commands[k];
        if (k > 0 && c.kind != PathCommand::Kind::lineTo)
            return false;
        const std::pair<double, double> p{c.v[0], c.v[1]};
        if (corners.empty() || corners.back() != p)
            corners.push_back(p);
    }
    if (corners.size() == 5 && corners.back() == corners.front())
        corners.pop_back();
    if (corners.size() != 4)
        return false;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& [x0, y0] = corners[k];
        const auto& [x1, y1] = corners[(k + 1) % 4];
        const bool horizontal = y0 == y1, vertical = x0 == x1;
        // Sides alternate: even ones one way, odd ones the other.
        const bool firstHorizontal = corners[0].second == corners[1].second;
        if (horizontal == vertical || horizontal != ((k % 2 == 0) == firstHorizontal))
            return false;
    }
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

// The map of a rectangle's own axes onto root space, in root units (`scale` is the
// transform's geometric mean scale): see DrawableShape::rectangleAxes. The identity where the
// transform only moves, mirrors and scales evenly, which leaves it a rectangle along the axes.
Affine2D rectangleAxes(const Affine2D& t, double scale)
{
    const bool even = t.b == 0 && t.c == 0 && std::fabs(t.a) == std::fabs(t.d);
    if (even || !(scale > 0) || !std::isfinite(scale))
        return {};
    return {t.a / scale, t.b / scale, t.c / scale, t.d / scale, 0, 0};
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
    return d.value[pDisplay] && lowered(trimmed(*d.value[pDisplay])) == "none";
}

// Counts a clip path, mask or filter the element carries (the value none carries none).
void noteEffects(const Declared& d, std::array<std::size_t, 3>& counts)
{
    static constexpr std::array<Prop, 3> props{pClipPath, pMask, pFilter};
    for (std::size_t k = 0; k < props.size(); ++k)
        if (const auto& v = d.value[props[k]]) {
            const std::string value = lowered(trimmed(*v));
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
    if (const auto& v = d.value[pVisibility]) {
        const std::string k = lowered(trimmed(*v));
        if (k == "hidden" || k == "collapse")
            return false;
        if (k == "visible" || k == "initial" || k == "revert")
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
    ExpansionCounter(const Referenceables& referenceables, const StyleCascade& cascade,
                     std::unordered_map<const SVGElement*, Declared>& declaredCache)
        : referenceables_(referenceables), cascade_(cascade), declared_(declaredCache)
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
            it = declared_.emplace(&e, declared(e, cascade_)).first;
        return it->second;
    }

    std::size_t outlineSize(const SVGElement& e)
    {
        auto it = outlines_.find(&e);
        if (it == outlines_.end()) {
            const auto outline = ShapeSynthesizer::commands(e, cascade_.svgName(e));
            it = outlines_.emplace(&e, outline ? outline->size() : 0).first;
        }
        return it->second;
    }

    // One element's own visit and shape, and the nodes the walk goes on to from it.
    Frame open(const Node& n)
    {
        Frame frame{n, {}, 0, {1, 0, 0}};
        const SVGElement& e = *n.element;
        const std::string_view name = cascade_.svgName(e);
        if (name.empty())
            return frame;
        const Declared& d = declaredOf(e);
        if (isHidden(d))
            return frame;
        const bool visible = visibleBelow(d, n.visible);
        auto children = [&](const SVGElement& parent, int depth) {
            for (const SVGNode& child : parent.children)
                if (const SVGElement* element = child.asElement())
                    frame.children.push_back({element, depth, visible});
        };
        if (name == "g" || name == "svg") {
            children(e, n.depth);
        } else if (name == "use") {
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
            if (cascade_.svgName(*it->second) == "symbol")
                children(*it->second, n.depth + 1);
            else
                frame.children.push_back({it->second, n.depth + 1, visible});
        } else if (!isSkipped(name)) {
            if (visible)
                if (const std::size_t size = outlineSize(e); size > 0)
                    frame.total.shapes = 1, frame.total.commands = static_cast<double>(size);
            children(e, n.depth);
        }
        return frame;
    }

    const Referenceables& referenceables_;
    const StyleCascade& cascade_;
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

namespace {

// The root's viewport, which percentages in user space refer to: its view box, else its
// width and height, else a page's default 300 × 150.
struct Viewport {
    double width = 300, height = 150;
    // What a percentage of a length neither across nor down (a radius, a stroke) is of.
    double diagonal() const { return std::sqrt((width * width + height * height) / 2); }
};

Viewport viewportOf(const SVGElement& root)
{
    Viewport v;
    if (const std::string* box = root.findAttr("viewBox"))
        if (const auto n = parseNumberList(*box); n.size() == 4 && n[2] > 0 && n[3] > 0)
            return {n[2], n[3]};
    if (const std::string* width = root.findAttr("width"))
        if (auto w = parsePlainLength(*width); w && *w > 0)
            v.width = *w;
    if (const std::string* height = root.findAttr("height"))
        if (auto h = parsePlainLength(*height); h && *h > 0)
            v.height = *h;
    return v;
}

GradientRegistry gradientsOf(const SVGElement& root, const StyleCascade& cascade)
{
    const Viewport viewport = viewportOf(root);
    GradientElements map;
    forEachElement(root, [&](const SVGElement& e) {
        const std::string_view name = cascade.svgName(e);
        if (name != "linearGradient" && name != "radialGradient")
            return;
        if (const std::string* id = e.findAttr("id"))
            map[*id] = &e;
    });
    const auto stopsFrom = firstAlongChains(map, [&](const SVGElement& e) { return hasStops(e, cascade); });
    const auto transformFrom = firstAlongChains(map, hasGradientTransform);
    const auto spreadFrom = firstAlongChains(map, hasSpread);
    std::unordered_map<const SVGElement*, std::vector<GradientStop>> stopsOf;
    GradientRegistry registry;
    std::size_t heldStops = 0;
    for (const auto& [id, e] : map) {
        const SVGElement* ref = referenced(*e, map);
        std::vector<GradientStop> stops;
        if (const SVGElement* from = stopsFrom.at(e)) {
            auto it = stopsOf.find(from);
            if (it == stopsOf.end())
                it = stopsOf.emplace(from, readDirectStops(*from, cascade)).first;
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
        GradientSpread spread = GradientSpread::pad;
        if (const SVGElement* at = spreadFrom.at(e)) {
            const std::string method(trimSpacesTabs(*at->findAttr("spreadMethod")));
            spread = method == "reflect" ? GradientSpread::reflect
                     : method == "repeat" ? GradientSpread::repeat
                                          : GradientSpread::pad;
        }
        // In user space a percentage is of the viewport: its width across, its height down,
        // its normalised diagonal for a radius.
        const double across = userSpace ? viewport.width : 1, down = userSpace ? viewport.height : 1;
        const double diagonal = userSpace ? viewport.diagonal() : 1;
        if (cascade.svgName(*e) == "linearGradient") {
            registry.linear[id] =
                LinearGradient{coordinate(*e, ref, "x1", 0, across), coordinate(*e, ref, "y1", 0, down),
                               coordinate(*e, ref, "x2", 1, across), coordinate(*e, ref, "y2", 0, down),
                               std::move(stops),
                               userSpace,
                               transform,
                               spread};
        } else {
            const double cx = coordinate(*e, ref, "cx", 0.5, across), cy = coordinate(*e, ref, "cy", 0.5, down);
            // The focus is inherited as the centre is; unset along the reference, it is the centre.
            const auto focus = [ref, at = e](std::string_view name, double whole) {
                auto v = coordinate(at, name, whole);
                return v ? v : coordinate(ref, name, whole);
            };
            registry.radial[id] = RadialGradient{cx,
                                                 cy,
                                                 coordinate(*e, ref, "r", 0.5, diagonal),
                                                 focus("fx", across).value_or(cx),
                                                 focus("fy", down).value_or(cy),
                                                 std::move(stops),
                                                 userSpace,
                                                 transform,
                                                 spread};
        }
    }
    return registry;
}


void countWarning(std::vector<WalkWarning>& warnings, WalkWarning::Kind kind, std::size_t elements,
                  const std::string& element = {})
{
    auto it = std::find_if(warnings.begin(), warnings.end(),
                           [&](const WalkWarning& w) { return w.kind == kind && w.element == element; });
    if (it != warnings.end())
        it->elements += elements;
    else
        warnings.push_back({kind, elements, element});
}

void walkWith(const SVGElement& element, const InheritedStyle& inherited, const Affine2D& inheritedTransform,
              const GradientRegistry& gradients, const Referenceables& referenceables, const StyleCascade& cascade,
              std::vector<DrawableShape>& into, int useDepth, std::vector<WalkWarning>* warnings)
{
    std::array<std::size_t, 3> effects{};
    std::vector<std::pair<std::string, std::size_t>> foreign;
    struct Report {
        std::vector<WalkWarning>* warnings;
        std::array<std::size_t, 3>& effects;
        std::vector<std::pair<std::string, std::size_t>>& foreign;
        ~Report()
        {
            if (!warnings)
                return;
            for (std::size_t k = 0; k < effects.size(); ++k)
                if (effects[k] != 0)
                    countWarning(*warnings, static_cast<WalkWarning::Kind>(k), effects[k]);
            for (const auto& [name, count] : foreign)
                countWarning(*warnings, WalkWarning::Kind::foreignElement, count, name);
            std::stable_sort(warnings->begin(), warnings->end(),
                             [](const WalkWarning& a, const WalkWarning& b) { return a.kind < b.kind; });
        }
    } report{warnings, effects, foreign};
    const double percentBase = viewportOf(element).diagonal();
    // Elements with an opacity below 1, and the areas painted under each: where two overlap,
    // the shapes (each with the opacity folded in) draw otherwise than the element's layer.
    struct Layer {
        int parent;
        std::vector<PathBoundingBox> painted;
        bool overlaps = false;
    };
    std::vector<Layer> layers;
    struct LayerReport {
        std::vector<WalkWarning>* warnings;
        const std::vector<Layer>& layers;
        ~LayerReport()
        {
            const auto n = static_cast<std::size_t>(
                std::count_if(layers.begin(), layers.end(), [](const Layer& l) { return l.overlaps; }));
            if (warnings && n > 0) {
                countWarning(*warnings, WalkWarning::Kind::translucentGroup, n);
                std::stable_sort(warnings->begin(), warnings->end(),
                                 [](const WalkWarning& a, const WalkWarning& b) { return a.kind < b.kind; });
            }
        }
    };
    const auto paintedUnder = [&](int layer, const PathBoundingBox& box) {
        for (; layer >= 0; layer = layers[static_cast<std::size_t>(layer)].parent) {
            Layer& l = layers[static_cast<std::size_t>(layer)];
            if (l.overlaps)
                continue;
            for (const PathBoundingBox& other : l.painted)
                if (box.minX < other.maxX && other.minX < box.maxX && box.minY < other.maxY && other.minY < box.maxY) {
                    l.overlaps = true;
                    break;
                }
            // A layer of very many shapes counts as overlapping rather than being compared
            // pair by pair.
            if (l.painted.size() >= 256)
                l.overlaps = true;
            l.painted.push_back(box);
        }
    };
    const LayerReport layerReport{warnings, layers};
    // An explicit stack: use expansions can nest sixteen whole document depths deep.
    std::vector<WorkItem> stack;
    stack.push_back({&element, std::make_shared<const InheritedStyle>(inherited), inheritedTransform,
                     useDepth});
    std::size_t visits = 0;
    std::size_t commands = commandCount(into);
    // Elements reached through use are visited once per reference: what they declare is
    // read once and kept. Elements of the tree itself are visited once and not kept.
    std::unordered_map<const SVGElement*, Declared> reused;
    // Only uses multiply the work: a drawing that would pass a limit through them is refused
    // by counting, before the walk expands anything (the count keeps what it read).
    if (containsUse(element))
        refuseOversized(ExpansionCounter(referenceables, cascade, reused).count(element, useDepth, inherited.visible),
                        into.size(), commands);
    auto pushChildren = [&stack](const SVGElement& parent, const std::shared_ptr<const InheritedStyle>& style,
                                 const Affine2D& transform, int depth) {
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
            if (const SVGElement* child = it->asElement())
                stack.push_back({child, style, transform, depth});
    };
    bool ownRectangle = false; // of the element being emitted, in its own space
    const auto emit = [&](std::vector<PathCommand> outline, Paint fill, Paint stroke, double fillAlpha,
                          double strokeAlpha, const InheritedStyle& style, const Affine2D& transform,
                          const std::optional<std::string>& dashes, const std::optional<std::string>& dashOffset,
                          double scale) {
        if (into.size() >= kMaxShapes)
            throw WalkError(WalkError::Kind::tooManyShapes);
        commands += stopCount(fill) + stopCount(stroke);
        if (commands > kMaxOutputCommands)
            throw WalkError(WalkError::Kind::tooManyCommands);
        DrawableShape shape{std::move(outline), std::move(fill), std::move(stroke), style.strokeWidth * scale,
                            style.fillOpacity * fillAlpha * style.groupOpacity,
                            style.strokeOpacity * strokeAlpha * style.groupOpacity, style.fillRule,
                            style.strokeLineCap, style.strokeLineJoin, style.strokeMiterLimit, dashes, dashOffset};
        makeFinite(shape);
        shape.unevenStrokeScale = scalesUnevenly(transform);
        shape.rectangle = dashes && ownRectangle;
        if (shape.rectangle)
            shape.rectangleAxes = rectangleAxes(transform, scale);
        into.push_back(std::move(shape));
    };

    while (!stack.empty()) {
        WorkItem item = std::move(stack.back());
        stack.pop_back();
        if (++visits > kMaxVisitedElements)
            throw WalkError(WalkError::Kind::tooManyElements);
        const SVGElement& e = *item.element;
        const std::string_view name = cascade.svgName(e);
        if (name.empty()) {
            // Another namespace's element: a browser draws neither it nor anything in it.
            auto it = std::find_if(foreign.begin(), foreign.end(), [&](const auto& f) { return f.first == e.name; });
            if (it == foreign.end())
                foreign.emplace_back(e.name, 1);
            else
                ++it->second;
            continue;
        }
        const Declared* d = nullptr;
        Declared own;
        if (auto it = reused.find(&e); it != reused.end()) {
            d = &it->second;
        } else if (item.useDepth > 0) {
            d = &reused.emplace(&e, declared(e, cascade)).first->second;
        } else {
            own = declared(e, cascade);
            d = &own;
        }
        if (isHidden(*d))
            continue;
        std::shared_ptr<const InheritedStyle> style =
            d->any ? std::make_shared<const InheritedStyle>(computeStyle(*d, *item.style, gradients, percentBase))
                   : item.style;
        if (const auto& o = d->value[pOpacity]; o && opacityOf(*o).value_or(1) < 1) {
            auto own = std::make_shared<InheritedStyle>(*style);
            own->layer = static_cast<int>(layers.size());
            layers.push_back({style->layer, {}, false});
            style = std::move(own);
        }
        Affine2D transform = item.transform;
        if (const std::string* t = e.findAttr("transform"); t && !t->empty())
            transform = transform.concat(TransformParser::parse(*t));

        if (!isSkipped(name))
            noteEffects(*d, effects);
        if (name == "g" || name == "svg") {
            pushChildren(e, style, transform, item.useDepth);
        } else if (name == "use") {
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
            auto attrNumber = [&](std::string_view attr) {
                const std::string* v = e.findAttr(attr);
                return v ? number(*v).value_or(0) : 0.0;
            };
            const Affine2D moved = transform.concat(Affine2D::translate(attrNumber("x"), attrNumber("y")));
            const SVGElement& target = *it->second;
            if (cascade.svgName(target) == "symbol")
                pushChildren(target, style, moved, item.useDepth + 1);
            else
                stack.push_back({&target, style, moved, item.useDepth + 1});
        } else if (isSkipped(name)) {
            continue;
        } else {
            std::optional<std::vector<PathCommand>> outline;
            if (style->visible)
                // A path past what the walk may still take is refused below: read no more of it.
                outline = ShapeSynthesizer::commands(e, name, kMaxOutputCommands - commands);
            if (outline && !outline->empty()) {
                // Reading an outline is work whether or not it ends up drawn: it counts.
                commands += outline->size();
                if (commands > kMaxOutputCommands)
                    throw WalkError(WalkError::Kind::tooManyCommands);
                double fillAlpha = style->fillAlpha, strokeAlpha = style->strokeAlpha;
                Paint fill = inRootSpace(usedPaint(style->fill, fillAlpha, *style), transform, *outline);
                Paint stroke = inRootSpace(usedPaint(style->stroke, strokeAlpha, *style), transform, *outline);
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
                ownRectangle = dashes && isAxisRectangle(*outline);
                if (!transform.isIdentity())
                    *outline = transform.apply(*outline);
                // An outline out of a double's range draws nothing anyone can see.
                if (isFinite(*outline)) {
                    // Gradients that reflect or repeat, written out over what they paint.
                    if (const auto box = tightBounds(*outline)) {
                        unrollSpread(fill, *box);
                        const double grow =
                            style->strokeWidth * scale * std::max(1.0, style->strokeMiterLimit) / 2;
                        const PathBoundingBox wide{box->minX - grow, box->minY - grow, box->maxX + grow,
                                                   box->maxY + grow};
                        unrollSpread(stroke, wide);
                        if (style->layer >= 0) {
                            if (fill.kind != Paint::Kind::none)
                                paintedUnder(style->layer, *box);
                            if (stroke.kind != Paint::Kind::none && style->strokeWidth > 0)
                                paintedUnder(style->layer, wide);
                        }
                    }
                    // paint-order with the stroke first: the stroke's shape, then the fill's.
                    if (style->strokeFirst && fill.kind != Paint::Kind::none && stroke.kind != Paint::Kind::none) {
                        emit(*outline, Paint::none(), std::move(stroke), fillAlpha, strokeAlpha, *style, transform,
                             dashes, dashOffset, scale);
                        emit(std::move(*outline), std::move(fill), Paint::none(), fillAlpha, strokeAlpha, *style,
                             transform, dashes, dashOffset, scale);
                    } else {
                        emit(std::move(*outline), std::move(fill), std::move(stroke), fillAlpha, strokeAlpha, *style,
                             transform, dashes, dashOffset, scale);
                    }
                }
            }
            pushChildren(e, style, transform, item.useDepth);
        }
    }
}

} // namespace

GradientRegistry collectGradients(const SVGElement& root)
{
    const StyleCascade cascade(root);
    return gradientsOf(root, cascade);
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
          const Referenceables& referenceables, const CSSStylesheet&,
          std::vector<DrawableShape>& into, int useDepth, std::vector<WalkWarning>* warnings)
{
    // The element stands for its document: the cascade reads the sheets below it.
    const StyleCascade cascade(element);
    walkWith(element, inherited, inheritedTransform, gradients, referenceables, cascade, into, useDepth, warnings);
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
    const StyleCascade cascade(*document.root, document.doctype);
    const GradientRegistry gradients = gradientsOf(*document.root, cascade);
    const Referenceables referenceables = collectReferenceables(*document.root);
    walkWith(*document.root, InheritedStyle{}, Affine2D::identity(), gradients, referenceables, cascade, out.shapes, 0,
             &out.warnings);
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
    if (kind == Kind::translucentGroup)
        return std::to_string(elements) + (elements == 1 ? " translucent group is" : " translucent groups are") +
               " drawn shape by shape";
    if (kind == Kind::foreignElement)
        return std::to_string(elements) + " " + element + (elements == 1 ? " element is" : " elements are") +
               " of another namespace and not drawn";
    static constexpr std::array<std::string_view, 3> one{"clip path", "mask", "filter"};
    static constexpr std::array<std::string_view, 3> many{"clip paths", "masks", "filters"};
    const auto k = static_cast<std::size_t>(kind);
    return std::to_string(elements) + " " + std::string(elements == 1 ? one[k] : many[k]) +
           (elements == 1 ? " is" : " are") + " not drawn";
}

} // namespace norv::ShapeWalker
