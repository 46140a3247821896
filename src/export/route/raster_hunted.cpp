#include "export/route/raster_hunted.h"

#include "base/text_trim.h"
#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_curve_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norv {

std::optional<std::string> flatteningTransform(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    if (!m)
        return std::nullopt;
    const auto& [a, b, c, d, e, f] = *m;
    const double size = a * a + b * b + c * c + d * d;
    if (std::abs(a * d - b * c) <= 1e-12 * std::max(1.0, size))
        return std::string("a transform that flattens what it holds");
    return std::nullopt;
}

std::optional<std::string> effectOnBoxOfNoArea(const SVGElement& element, const ElementLookup& lookup,
                                               std::string_view property, const SVGElement* target)
{
    if (property == "clip-path") {
        if (!target || cssTrim(target->attr("clipPathUnits").value_or("")) != "objectBoundingBox")
            return std::nullopt;
    } else if (property != "mask" && property != "filter") {
        return std::nullopt;
    }
    const std::optional<Extents> extents = elementExtents(element, lookup, 0);
    if (!extents)
        return std::nullopt;
    const Extent& box = extents->outer;
    // (Or almost none: a thousandth of a unit across.)
    if (box.empty || !(box.width() >= 1e-3) || !(box.height() >= 1e-3))
        return "a " + std::string(property) + " on something whose bounding box has no area";
    // A clip path in the box of a group whose content a transform turns: the engines bound
    // the turned content otherwise (the router's own bounds part).
    const Extent& inner = extents->inner;
    const bool bounded = element.name == "g" &&
        (inner.empty || std::abs(box.x0 - inner.x0) > 1e-9 || std::abs(box.y0 - inner.y0) > 1e-9 ||
         std::abs(box.x1 - inner.x1) > 1e-9 || std::abs(box.y1 - inner.y1) > 1e-9);
    if (property == "clip-path" && bounded)
        return std::string("a clip path in the box of a group the engines bound otherwise");
    // So does a mask whose content is measured in that box (found by the differential hunt;
    // a region alone in the box's shares, and content turned a quarter round, draw alike).
    const double hair = 1e-6 * std::max({1.0, box.width(), box.height()});
    const bool boundedWell = !inner.empty && std::abs(box.x0 - inner.x0) <= hair && std::abs(box.y0 - inner.y0) <= hair &&
                             std::abs(box.x1 - inner.x1) <= hair && std::abs(box.y1 - inner.y1) <= hair;
    if (property == "mask" && bounded && !boundedWell && target &&
        cssTrim(target->attr("maskContentUnits").value_or("")) == "objectBoundingBox")
        return std::string("a mask measured in the box of a group the engines bound otherwise");
    return std::nullopt;
}

std::optional<std::string> patternTooLarge(const std::vector<const SVGElement*>& chain, const SVGElement& element,
                                           const ElementLookup& lookup, double stretch)
{
    const auto first = [&](const char* name) -> std::optional<std::string> {
        for (const SVGElement* at : chain)
            if (const std::optional<std::string> v = at->attr(name))
                return v;
        return std::nullopt;
    };
    // Shares and fractions of the box for bounding-box units (the default).
    double boxWidth = 1, boxHeight = 1;
    if (cssTrim(first("patternUnits").value_or("")) != "userSpaceOnUse") {
        const std::optional<Extents> extents = elementExtents(element, lookup, 0);
        if (!extents || extents->outer.empty)
            return std::nullopt;
        boxWidth = extents->outer.width();
        boxHeight = extents->outer.height();
    }
    double reach = 0;
    for (const auto& [name, scale] : {std::pair<const char*, double>{"x", boxWidth}, {"width", boxWidth},
                                      {"y", boxHeight}, {"height", boxHeight}}) {
        const std::optional<std::string> text = first(name);
        const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
        if (!length)
            continue;
        const double share = length->unit == "%" ? length->number / 100 : length->number;
        reach = std::max(reach, std::abs(share) * scale);
    }
    if (const std::optional<std::string> transform = first("patternTransform"))
        if (const std::optional<std::array<double, 6>> m = transformMatrix(*transform))
            stretch *= std::max({std::abs((*m)[0]) + std::abs((*m)[2]), std::abs((*m)[1]) + std::abs((*m)[3]), 1.0});
    if (!(reach * stretch <= kLargestPatternReach))
        return std::string("a pattern tile larger than a drawing");
    return std::nullopt;
}

std::optional<std::string> paintTransformShrinks(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    if (!m)
        return std::nullopt;
    const auto& [a, b, c, d, e, f] = *m;
    // The smallest singular value of [[a c] [b d]].
    const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const double least = std::sqrt(std::max(0.0, (t - std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2));
    // (One that flattens it wholly is judged with the gradient's other problems.)
    if (least > 0 && least < 1e-3)
        return std::string("a gradient or pattern transform that shrinks it to almost nothing");
    return std::nullopt;
}

bool mirrors(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    return m && (*m)[0] * (*m)[3] - (*m)[1] * (*m)[2] < 0;
}

namespace {

// The overflow an element gives itself: its style attribute's (the important one, else the
// last) over its presentation attribute, lower-cased and trimmed.
std::optional<std::string> ownOverflow(const SVGElement& element)
{
    std::optional<std::string> value;
    bool important = false;
    if (const std::optional<std::string> style = element.attr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (!d.malformed && asciiLowered(cssTrim(d.name)) == "overflow" && (d.important || !important)) {
                value = std::string(d.value);
                important = d.important;
            }
    if (!value)
        value = element.attr("overflow");
    if (!value)
        return std::nullopt;
    return asciiLowered(cssTrim(*value));
}

} // namespace

std::optional<std::string> elementOnItsOwn(const SVGElement& element, std::string_view name)
{
    if (name == "svg") {
        for (const char* side : {"width", "height"})
            if (const std::optional<std::string> text = element.attr(side))
                if (const std::optional<Length> length = readLength(*text); length && std::abs(length->number) < 1e-3)
                    return std::string("a viewport of no size");
    }
    // A marker of no size that lets its content overflow: the engines part on whether
    // that content is drawn.
    if (const std::optional<std::string> overflow = ownOverflow(element);
        name == "marker" && overflow && (*overflow == "visible" || *overflow == "auto"))
        for (const char* side : {"markerWidth", "markerHeight"})
            if (const std::optional<std::string> text = element.attr(side))
                if (const std::optional<Length> length = readLength(*text); length && std::abs(length->number) < 1e-3)
                    return std::string("a marker of no size");
    // A view box stretched unevenly into its viewport (preserveAspectRatio="none"): the
    // engines stroke and join under an uneven scale otherwise.
    if (name == "svg" && cssTrim(element.attr("preserveAspectRatio").value_or("")).substr(0, 4) == "none") {
        const std::optional<std::string> box = element.attr("viewBox");
        const std::optional<Length> width = readLength(element.attr("width").value_or("")),
                                    height = readLength(element.attr("height").value_or(""));
        double numbers[4] = {0, 0, 0, 0};
        int read = 0;
        if (box) {
            std::string spaced(*box);
            std::replace(spaced.begin(), spaced.end(), ',', ' ');
            for (std::size_t i = 0; i < spaced.size() && read < 4;) {
                const std::size_t end = std::min(spaced.find(' ', i), spaced.size());
                if (const std::optional<Length> n = readLength(std::string_view(spaced).substr(i, end - i)))
                    numbers[read++] = n->number;
                i = end + 1;
            }
        }
        if (read == 4 && width && height && numbers[2] > 0 && numbers[3] > 0 && width->unit == height->unit &&
            height->number > 0 && std::abs(numbers[2] / numbers[3] - width->number / height->number) > 1e-9)
            return std::string("a view box stretched unevenly into its viewport");
    }
    // A gradient measured in the bounding box (or whose units a template may set) with a
    // length given in a unit: the engines read such a length otherwise as a share of the box.
    if ((name == "linearGradient" || name == "radialGradient") &&
        cssTrim(element.attr("gradientUnits").value_or("")) != "userSpaceOnUse")
        for (const char* attr : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy", "fr"})
            if (const std::optional<std::string> text = element.attr(attr))
                if (const std::optional<Length> length = readLength(*text);
                    length && !length->unit.empty() && length->unit != "%")
                    return std::string("a gradient in the bounding box's shares given with a unit");
    // A pattern's view box of almost no size (a side under a thousandth of a unit): the
    // canvas draws nothing of the tile, librsvg stretches its content over it.
    if (name == "pattern")
        if (const std::optional<std::string> box = element.attr("viewBox")) {
            const std::vector<double> n = parseNumberList(*box);
            if (n.size() == 4 && ((n[2] > 0 && n[2] < 1e-3) || (n[3] > 0 && n[3] < 1e-3)))
                return std::string("a pattern view box of almost no size");
        }
    // A viewport sized one way (the other side 100 %): its edges cut otherwise.
    if (name == "svg" && element.hasAttr("width") != element.hasAttr("height"))
        return std::string("a viewport sized one way");
    if (name == "rect" || name == "ellipse" || name == "circle")
        for (const char* side : {"width", "height", "rx", "ry", "r"})
            if (const std::optional<std::string> text = element.attr(side))
                if (const std::optional<Length> length = readLength(*text); length && length->number > 0 && length->number < 1e-3)
                    return std::string("a shape almost without width or height");
    if ((name == "linearGradient" || name == "radialGradient") &&
        (element.attr("spreadMethod").value_or("") == "repeat" || element.attr("spreadMethod").value_or("") == "reflect")) {
        // Its stops' offsets as both engines clamp them: each at least the one before.
        double first = 0, last = 0, previous = 0;
        int stops = 0;
        for (const SVGNode& child : element.children) {
            const SVGElement* stop = child.asElement();
            if (!stop || stop->name != "stop")
                continue;
            const std::optional<std::string> text = stop->attr("offset");
            const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
            double offset = length ? (length->unit == "%" ? length->number / 100 : length->number) : 0;
            offset = std::max(previous, std::clamp(offset, 0.0, 1.0));
            if (stops++ == 0)
                first = offset;
            last = previous = offset;
        }
        if (stops > 1 && last - first <= 1e-6)
            return std::string("a repeated gradient whose stops stand at one offset");
        if (stops > 1 && (first > 0 || last < 1))
            return std::string("a repeated gradient whose stops do not span its vector");
    }
    if (name == "mask" && cssTrim(element.attr("maskUnits").value_or("")) != "userSpaceOnUse")
        for (const char* side : {"x", "y", "width", "height"})
            if (element.hasAttr(side))
                return std::string("a mask region given in shares of the bounding box");
    if (name == "pattern" && element.hasAttr("viewBox") &&
        cssTrim(element.attr("patternUnits").value_or("")) != "userSpaceOnUse")
        return std::string("a pattern with a view box whose tile is measured in the bounding box");
    return std::nullopt;
}

std::optional<std::string> propertyOutOfPlace(std::string_view element, std::string_view property)
{
    if (property == "inline-size" &&
        (element == "rect" || element == "image" || element == "svg" || element == "use" || element == "symbol"))
        return std::string("inline-size on something with a width");
    return std::nullopt;
}

std::optional<std::string> filterOnArcs(const SVGElement& element, const SVGElement& filter, bool roomProven)
{
    if (cssTrim(filter.attr("filterUnits").value_or("")) == "userSpaceOnUse")
        return std::nullopt;
    const std::optional<std::string> d = element.attr("d");
    if (!d || d->find_first_of("Aa") == std::string::npos)
        return std::nullopt;
    // (A flood, noise, light or transfer paints the region itself: its size shows.)
    const bool onlyMoves = std::all_of(filter.children.begin(), filter.children.end(), [](const SVGNode& node) {
        const SVGElement* e = node.asElement();
        const std::string_view kind = e ? localName(e->name) : std::string_view();
        return !e || kind == "feGaussianBlur" || kind == "feOffset" || kind == "feMerge";
    });
    if (roomProven && onlyMoves)
        return std::nullopt;
    return std::string("a filter measured in the box of an arc");
}

namespace {

// Whether the element's drawing, widened by its stroke and `spread`, reaches the edge of
// the root's user box, or cannot be told (a box unknown, or the element stretched).
bool reachesTheRootsEdge(const SVGElement& element, const ElementLookup& lookup, double strokeWidth, double spread,
                         double stretch, double shrink, double rootWidth, double rootHeight)
{
    if (!(rootWidth > 0 && rootHeight > 0) || stretch != 1 || shrink != 1)
        return true;
    const std::optional<Extents> extents = elementExtents(element, lookup, strokeWidth);
    if (!extents || extents->outer.empty)
        return true;
    const double reach = spread + extents->strokeReach;
    const Extent& box = extents->outer;
    return box.x0 - reach <= 0 || box.y0 - reach <= 0 || box.x1 + reach >= rootWidth || box.y1 + reach >= rootHeight;
}

} // namespace

std::optional<std::string> cssBlurAtTheEdge(const SVGElement& element, const ElementLookup& lookup,
                                            std::string_view functions, double strokeWidth, double stretch,
                                            double shrink, double rootWidth, double rootHeight)
{
    // The widest spread: three deviations of a blur; a shadow's larger offset and three
    // deviations of its blur.
    double spread = 0;
    bool any = false;
    for (const std::string_view name : {"blur(", "drop-shadow("}) {
        for (std::size_t at = functions.find(name); at != std::string_view::npos; at = functions.find(name, at + 1)) {
            any = true;
            const std::size_t close = functions.find(')', at);
            const std::string_view inside =
                functions.substr(at + name.size(), close == std::string_view::npos ? 0 : close - at - name.size());
            std::vector<double> lengths;
            for (std::size_t i = 0; i < inside.size();) {
                const std::size_t end = std::min(inside.find(' ', i), inside.size());
                if (const std::optional<Length> l = readLength(inside.substr(i, end - i)))
                    lengths.push_back(std::abs(l->number));
                i = end + 1;
            }
            if (name == "blur(")
                spread += lengths.empty() ? 0 : 3 * lengths[0];
            else
                spread += (lengths.size() > 1 ? std::max(lengths[0], lengths[1]) : 0) +
                          (lengths.size() > 2 ? 3 * lengths[2] : 0);
        }
    }
    if (!any)
        return std::nullopt;
    // A box thinner than the stroke drawn on it and than the blur's spread (a line along
    // an axis, almost): the engines bound the blurred region otherwise.
    if (const std::optional<Extents> extents = elementExtents(element, lookup, 0); extents && !extents->outer.empty) {
        const double thinnest = std::min(extents->outer.width(), extents->outer.height());
        if (thinnest < strokeWidth && thinnest < spread)
            return std::string("a CSS blur or shadow on a stroke wider than its box");
    }
    if (!reachesTheRootsEdge(element, lookup, strokeWidth, spread, stretch, shrink, rootWidth, rootHeight))
        return std::nullopt;
    return std::string("a CSS blur or shadow that reaches the root's edge");
}

std::optional<std::string> filterShiftAtTheEdge(const SVGElement& element, const ElementLookup& lookup,
                                                const SVGElement& filter, double strokeWidth, double stretch,
                                                double shrink, const std::array<double, 6>* placed,
                                                double rootWidth, double rootHeight)
{
    // The widest shift each way.
    double right = 0, left = 0, down = 0, up = 0;
    for (const SVGNode& child : filter.children) {
        const SVGElement* primitive = child.asElement();
        if (!primitive || primitive->name != "feOffset")
            continue;
        const auto shift = [&](const char* axis) {
            const std::optional<std::string> text = primitive->attr(axis);
            const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
            return length ? length->number : 0.0;
        };
        const double dx = shift("dx"), dy = shift("dy");
        right = std::max(right, dx);
        left = std::max(left, -dx);
        down = std::max(down, dy);
        up = std::max(up, -dy);
    }
    if (right == 0 && left == 0 && down == 0 && up == 0)
        return std::nullopt;
    const std::string why = "a filter offset that moves the root's edge into view";
    if (!(rootWidth > 0 && rootHeight > 0) || stretch != 1 || shrink != 1 || !placed)
        return why;
    const std::optional<Extents> extents = elementExtents(element, lookup, strokeWidth);
    if (!extents || extents->outer.empty)
        return why;
    // Where the drawing meets the root's box: the shift moves that edge by a share of a pixel,
    // on the side it brings into view and along the others. (Found by the differential hunt:
    // measured where the drawing stands, not where the transforms above it had left it.)
    Extent box;
    const Extent& own = extents->outer;
    const std::array<double, 6>& m = *placed;
    for (const double x : {own.x0, own.x1})
        for (const double y : {own.y0, own.y1})
            box.add(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
    const double reach = extents->strokeReach;
    if (box.x0 - reach <= 0 || box.x1 + reach >= rootWidth || box.y0 - reach <= 0 || box.y1 + reach >= rootHeight)
        return why;
    return std::nullopt;
}

std::optional<std::string> stretchingTransform(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    if (!m)
        return std::nullopt;
    const auto& [a, b, c, d, e, f] = *m;
    if (!(std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d) <= 1e4))
        return std::string("a transform that stretches by more than ten thousand times");
    return std::nullopt;
}

namespace {

// Whether anything in the subtree is set to be drawn without antialiasing.
bool drawnCrisp(const SVGElement& element)
{
    for (const SVGAttribute& attribute : element.attributes)
        if ((attribute.name == "shape-rendering" || attribute.name == "style") &&
            (attribute.value.find("crispEdges") != std::string::npos ||
             attribute.value.find("optimizeSpeed") != std::string::npos))
            return true;
    for (const SVGNode& child : element.children)
        if (const SVGElement* e = child.asElement(); e && drawnCrisp(*e))
            return true;
    return false;
}

// Whether anything in the subtree is given a stroke.
bool stroked(const SVGElement& element)
{
    for (const SVGAttribute& attribute : element.attributes)
        if ((attribute.name == "stroke" && cssTrim(attribute.value) != "none") ||
            (attribute.name == "style" && attribute.value.find("stroke") != std::string::npos))
            return true;
    for (const SVGNode& child : element.children)
        if (const SVGElement* e = child.asElement(); e && stroked(*e))
            return true;
    return false;
}

} // namespace

std::optional<std::string> patternTurned(const std::vector<const SVGElement*>& chain, bool turnedAbove, bool rootSized)
{
    if (!rootSized)
        return std::string("a pattern in a root without a size");
    if (turnedAbove)
        return std::string("a pattern on something turned");
    for (const SVGElement* at : chain) {
        if (at->children.empty())
            continue;
        // The tile's content, from the first of the chain that has any.
        if (drawnCrisp(*at))
            return std::string("a pattern whose tile is drawn without antialiasing");
        break;
    }
    // Strokes measured in the bounding box: a width in shares of it.
    const SVGElement* content = nullptr;
    for (const SVGElement* at : chain)
        if (!at->children.empty()) {
            content = at;
            break;
        }
    for (const SVGElement* at : chain)
        if (const std::optional<std::string> units = at->attr("patternContentUnits")) {
            if (cssTrim(*units) == "objectBoundingBox" && content && stroked(*content))
                return std::string("a pattern whose strokes are measured in the bounding box");
            break;
        }
    for (const SVGElement* at : chain)
        if (const std::optional<std::string> transform = at->attr("patternTransform")) {
            const std::optional<std::array<double, 6>> m = transformMatrix(*transform);
            // A rotation with a uniform scale (mirrored or not) is drawn alike; a skew or a
            // scale that differs by axis on top of a turn is not.
            const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); };
            if (!m)
                return std::string("a pattern skewed by its transform");
            const auto& [a, b, c, d, e, f] = *m;
            const bool turns = !near(b, 0) || !near(c, 0);
            const bool conformal = (near(a, d) && near(b, -c)) || (near(a, -d) && near(b, c));
            if (turns && !conformal)
                return std::string("a pattern skewed by its transform");
            return std::nullopt;
        }
    return std::nullopt;
}

std::optional<std::string> dashesUnderAPixel(std::string_view dashes, double stretch, double rootSide)
{
    const double least = rootSide > 0 ? rootSide / 128 : 0.1;
    std::string spaced(dashes);
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    for (std::size_t i = 0; i < spaced.size();) {
        const std::size_t end = std::min(spaced.find(' ', i), spaced.size());
        if (const std::optional<Length> l = readLength(std::string_view(spaced).substr(i, end - i)))
            if ((l->unit.empty() || l->unit == "px") && l->number > 0 && l->number * stretch < least)
                return std::string("dashes under a pixel");
        i = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> filterOnHidden(const SVGElement& element)
{
    for (const SVGAttribute& attribute : element.attributes)
        if ((attribute.name == "visibility" || attribute.name == "style") &&
            (attribute.value.find("hidden") != std::string::npos || attribute.value.find("collapse") != std::string::npos))
            return std::string("a filter on something hidden by its visibility");
    return std::nullopt;
}

std::optional<std::string> diagonalGradientTurned(const SVGElement& gradient)
{
    if (gradient.name != "linearGradient")
        return std::nullopt;
    const auto at = [&](const char* name, double fallback) {
        const std::optional<std::string> text = gradient.attr(name);
        const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
        return length ? (length->unit == "%" ? length->number / 100 : length->number) : fallback;
    };
    if (at("x1", 0) != at("x2", 1) && at("y1", 0) != at("y2", 0))
        return std::string("a diagonal linear gradient in the bounding box of something turned");
    return std::nullopt;
}

std::optional<std::string> maskMeasuredOtherwise(const SVGElement& mask, bool turned)
{
    if (cssTrim(mask.attr("maskContentUnits").value_or("")) == "objectBoundingBox" && stroked(mask))
        return std::string("a mask whose strokes are measured in the bounding box");
    if (turned && cssTrim(mask.attr("maskContentUnits").value_or("")) == "objectBoundingBox")
        return std::string("a mask whose content is measured in the box of something turned");
    if (cssTrim(mask.attr("maskUnits").value_or("")) == "userSpaceOnUse")
        for (const char* side : {"x", "y", "width", "height"}) {
            const std::optional<std::string> text = mask.attr(side);
            const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
            if (!length || length->unit == "%")
                return std::string("a mask region in user units left to shares of the viewport");
        }
    return std::nullopt;
}

namespace {

// Whether some curve of an element's outline (its start, control points and end) passes `test`.
template <class Test>
bool anyCurve(const SVGElement& path, Test&& test)
{
    const auto outline = strokeOutline(path);
    if (!outline)
        return false;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (!piece.straight && piece.curve != std::array<double, 8>{} && test(piece.curve))
                return true;
    return false;
}

} // namespace

bool filledLoopOfNoWidth(const SVGElement& path, double least)
{
    return anyCurve(path, [&](const std::array<double, 8>& c) {
        if (c[0] != c[6] || c[1] != c[7])
            return false;
        const double near = std::hypot(c[2] - c[0], c[3] - c[1]), far = std::hypot(c[4] - c[0], c[5] - c[1]);
        const double reach = std::max(near, far);
        if (!(reach > 0) || reach <= least)
            return false;
        // The line from the start to the farther control point, and the other's distance.
        const double fx = (far > near ? c[4] : c[2]) - c[0], fy = (far > near ? c[5] : c[3]) - c[1];
        const double ox = (far > near ? c[2] : c[4]) - c[0], oy = (far > near ? c[3] : c[5]) - c[1];
        return std::abs(fx * oy - fy * ox) / reach <= reach / 100;
    });
}

bool filledCubicDrawnBack(const SVGElement& path, double least, bool turned)
{
    return anyCurve(path, [&](const std::array<double, 8>& c) {
        const double dx = c[6] - c[0], dy = c[7] - c[1], length = std::hypot(dx, dy);
        if (!(length > least))
            return false;
        // Along an axis both fill nothing (unless a transform turns it off the axis).
        if (!turned && ((c[0] == c[2] && c[2] == c[4] && c[4] == c[6]) || (c[1] == c[3] && c[3] == c[5] && c[5] == c[7])))
            return false;
        const auto off = [&](double x, double y) { return std::abs(dx * (y - c[1]) - dy * (x - c[0])) / length; };
        const auto along = [&](double x, double y) { return (dx * (x - c[0]) + dy * (y - c[1])) / length; };
        return off(c[2], c[3]) <= length / 50 && off(c[4], c[5]) <= length / 50 && along(c[2], c[3]) > along(c[4], c[5]);
    });
}

bool filledSideAlongEdge(const SVGElement& element, const ElementLookup& lookup, const Extent& clip)
{
    const std::optional<Extents> extents = elementExtents(element, lookup, 0);
    const auto outline = strokeOutline(element);
    if (!extents || extents->inner.empty || clip.empty || !outline)
        return false;
    // Its box: the points on it (an arc's along it too) and the control points of its curves
    // (an arc's loose bound would reach back over the edge it stands on).
    Extent o = extents->inner;
    for (const Subpath& subpath : *outline)
        for (const OutlinePiece& piece : subpath.pieces)
            if (!piece.straight && piece.curve != std::array<double, 8>{})
                for (std::size_t k = 2; k < 6; k += 2)
                    o.add(piece.curve[k], piece.curve[k + 1]);
    const double slack = 1e-9 * std::max(clip.width(), clip.height());
    if (!(o.x0 >= clip.x1 - slack || o.x1 <= clip.x0 + slack || o.y0 >= clip.y1 - slack || o.y1 <= clip.y0 + slack))
        return false;
    // A straight side on one of the rectangle's edges, overlapping it by some length.
    const auto along = [&](double x0, double y0, double x1, double y1) {
        const auto overlaps = [](double a0, double a1, double b0, double b1) {
            return std::min(std::max(a0, a1), b1) - std::max(std::min(a0, a1), b0) > 0;
        };
        if (std::abs(y0 - y1) <= slack && (std::abs(y0 - clip.y0) <= slack || std::abs(y0 - clip.y1) <= slack))
            return overlaps(x0, x1, clip.x0, clip.x1);
        if (std::abs(x0 - x1) <= slack && (std::abs(x0 - clip.x0) <= slack || std::abs(x0 - clip.x1) <= slack))
            return overlaps(y0, y1, clip.y0, clip.y1);
        return false;
    };
    // A curve leaving an end along the edge (its control point there on the edge's line) and
    // flat beside it (its other control point off the line by at most kHugShare of the
    // first's reach along it) hugs the edge as a side does: a loop of a cubic a tenth of a
    // unit wide along a 4-unit edge scaled 2 parts at 256 px, 1.2 units wide at 1,024 px;
    // 2 units wide, and a circle touching the edge, alike up to 1,024 px.
    constexpr double kHugShare = 0.3;
    const auto hugs = [&](const std::array<double, 8>& c, int end, int near, int other) {
        if (!along(c[end], c[end + 1], c[near], c[near + 1]))
            return false;
        const bool level = std::abs(c[end + 1] - c[near + 1]) <= slack;
        const double reach = level ? std::abs(c[near] - c[end]) : std::abs(c[near + 1] - c[end + 1]);
        const double off = level ? std::abs(c[other + 1] - c[end + 1]) : std::abs(c[other] - c[end]);
        return off <= reach * kHugShare;
    };
    for (const Subpath& subpath : *outline) {
        for (const OutlinePiece& piece : subpath.pieces) {
            if (piece.straight && along(piece.x0, piece.y0, piece.x1, piece.y1))
                return true;
            if (!piece.straight && piece.curve != std::array<double, 8>{} &&
                (hugs(piece.curve, 0, 2, 4) || hugs(piece.curve, 6, 4, 2)))
                return true;
        }
        if (!subpath.pieces.empty() && along(subpath.pieces.back().x1, subpath.pieces.back().y1,
                                             subpath.pieces.front().x0, subpath.pieces.front().y0))
            return true;
    }
    return false;
}

bool lineOfNoLength(const SVGElement& line)
{
    const auto at = [&](const char* name) -> std::optional<Length> {
        const std::optional<std::string> text = line.attr(name);
        return text ? readLength(*text) : std::optional<Length>(Length{});
    };
    const std::optional<Length> x1 = at("x1"), y1 = at("y1"), x2 = at("x2"), y2 = at("y2");
    const auto same = [](const std::optional<Length>& a, const std::optional<Length>& b) {
        return a && b && a->number == b->number && (a->unit == b->unit || a->number == 0);
    };
    return same(x1, x2) && same(y1, y2);
}

namespace {

// A mitred join's tip: where it lies, and the unit directions of its two sides from it.
struct MitreTip {
    double x = 0, y = 0;
    double side1X = 0, side1Y = 0, side2X = 0, side2Y = 0;
};

// The tips of an outline's joins mitred within `limit` under a stroke `width` wide (joins
// beside an arc, whose directions are not told, aside).
std::vector<MitreTip> mitreTips(const std::vector<Subpath>& outline, double width, double limit)
{
    std::vector<MitreTip> tips;
    for (const Subpath& s : outline) {
        std::vector<const OutlinePiece*> pieces;
        for (const OutlinePiece& p : s.pieces)
            if (p.length > 0 || !p.straight)
                pieces.push_back(&p);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            if (last && !s.closed)
                break;
            const OutlinePiece& in = *pieces[i];
            const OutlinePiece& out = *pieces[last ? 0 : i + 1];
            const double inLength = std::hypot(in.endX, in.endY), outLength = std::hypot(out.startX, out.startY);
            if (!(inLength > 0) || !(outLength > 0))
                continue;
            const double ux = in.endX / inLength, uy = in.endY / inLength;
            const double vx = out.startX / outLength, vy = out.startY / outLength;
            // The corner's angle between the two pieces, and its miter's ratio to the width.
            const double half = std::acos(std::clamp(-(ux * vx + uy * vy), -1.0, 1.0)) / 2;
            const double outwardLength = std::hypot(ux - vx, uy - vy);
            if (!(std::sin(half) > 0) || !(outwardLength > 1e-9) || 1 / std::sin(half) > limit)
                continue;
            const double reach = width / 2 / std::sin(half);
            tips.push_back({in.x1 + (ux - vx) / outwardLength * reach, in.y1 + (uy - vy) / outwardLength * reach, -ux,
                            -uy, vx, vy});
        }
    }
    return tips;
}

constexpr const char* kBoundOtherwise = "a mask region in the shares of a box the engines bound otherwise";

} // namespace

MaskCut maskRegionCuts(const SVGElement& element, const ElementLookup& lookup, const SVGElement& mask,
                       double strokeWidth, const std::optional<std::array<double, 6>>& toPixels, double miterLimit,
                       bool squareCaps)
{
    const bool user = cssTrim(mask.attr("maskUnits").value_or("")) == "userSpaceOnUse";
    std::optional<Extents> fill = elementExtents(element, lookup, 0);
    std::optional<Extents> drawn = elementExtents(element, lookup, strokeWidth);
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    // A shape's box along its curves, which the engines measure: a hair turning a curve's
    // end, or its bulge, carries its control points past it (found by the differential hunt:
    // 1022-1405, 1207-624, 1235-1837, 1467-567).
    if (!user && fill && drawn && outline)
        if (const std::optional<Extent> exact = outlineBox(*outline)) {
            fill->outer = fill->inner = *exact;
            drawn->outer = drawn->inner = *exact;
        }
    // A region in user units cuts where the mask's content reaches, whatever is drawn.
    const double far = std::numeric_limits<double>::max() / 4;
    if (user && (!fill || !drawn)) {
        drawn = fill = Extents{};
        drawn->outer = fill->outer = fill->inner = {-far, -far, far, far, false};
    }
    if (!fill || !drawn || fill->outer.empty || drawn->outer.empty)
        return {};
    // A region in the box's shares is only as sure as the box: where the router only bounds
    // it (a group holding something turned, which the engines bound otherwise), the region is
    // measured on the box the geometry surely reaches, below both engines' boxes.
    const bool sure = user || (!fill->inner.empty && std::abs(fill->outer.x0 - fill->inner.x0) <= 1e-9 &&
                               std::abs(fill->outer.y0 - fill->inner.y0) <= 1e-9 &&
                               std::abs(fill->outer.x1 - fill->inner.x1) <= 1e-9 &&
                               std::abs(fill->outer.y1 - fill->inner.y1) <= 1e-9);
    // (Nothing surely reached, a stroke may pass any region.)
    if (!sure && fill->inner.empty)
        return drawn->strokeReach > 0 ? MaskCut{kBoundOtherwise, 0} : MaskCut{};
    const Extent& box = sure ? fill->outer : fill->inner;
    // One side of the region: where it starts (`origin` of the box, `span` its size) or how far it spans.
    const auto side = [&](const char* name, double fallback, double origin, double span) -> std::optional<double> {
        const std::optional<std::string> text = mask.attr(name);
        const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
        if (!text)
            return user ? std::nullopt : std::optional<double>(origin + fallback * span);
        if (!length || (user && !length->unit.empty() && length->unit != "px"))
            return {};
        if (user)
            return length->number;
        return origin + (length->unit == "%" ? length->number / 100 : length->number) * span;
    };
    const std::optional<double> x = side("x", -0.1, box.x0, box.width()), y = side("y", -0.1, box.y0, box.height()),
                                w = side("width", 1.2, 0, box.width()), h = side("height", 1.2, 0, box.height());
    if (!x || !y || !w || !h)
        return {};
    // (A region on a larger box holds the one on a smaller box only when it holds the box.)
    if (!sure && (*x > box.x0 || *y > box.y0 || *x + *w < box.x1 || *y + *h < box.y1))
        return {};
    // What is drawn and what the mask shows: both reach past a cut that shows.
    Extent shown = drawn->outer;
    const double reach = drawn->strokeReach;
    shown = {shown.x0 - reach, shown.y0 - reach, shown.x1 + reach, shown.y1 + reach, false};
    // A square cap's corners reach past half the width where its end is turned off the axes
    // (found by the differential hunt: 1707-962).
    if (squareCaps && outline && strokeWidth > 0)
        for (const Subpath& s : *outline) {
            if (s.closed || s.pieces.empty())
                continue;
            const OutlinePiece& first = s.pieces.front();
            const OutlinePiece& last = s.pieces.back();
            for (const auto& [px, py, dx, dy] : {std::array<double, 4>{first.x0, first.y0, -first.startX, -first.startY},
                                                 std::array<double, 4>{last.x1, last.y1, last.endX, last.endY}}) {
                const double length = std::hypot(dx, dy), half = strokeWidth / 2;
                if (!(length > 0)) { // (an arc's end: its direction not told)
                    shown.add(px - half * std::sqrt(2.0), py - half * std::sqrt(2.0));
                    shown.add(px + half * std::sqrt(2.0), py + half * std::sqrt(2.0));
                    continue;
                }
                const double ux = dx / length * half, uy = dy / length * half;
                shown.add(px + ux - uy, py + uy + ux);
                shown.add(px + ux + uy, py + uy - ux);
            }
        }
    std::optional<Extents> content;
    if (cssTrim(mask.attr("maskContentUnits").value_or("")) != "objectBoundingBox")
        content = contentExtents(mask, lookup, 0);
    if (content && content->outer.empty)
        content.reset();
    if (content) {
        const Extent& c = content->outer;
        const double r = content->strokeReach;
        shown = {std::max(shown.x0, c.x0 - r), std::max(shown.y0, c.y0 - r), std::min(shown.x1, c.x1 + r),
                 std::min(shown.y1, c.y1 + r), false};
    }
    if (!(shown.x0 < shown.x1) || !(shown.y0 < shown.y1) || shown.x0 <= -far || shown.x1 >= far)
        return {};
    // A cut shows from half a pixel deep, unless it falls on a pixel's edge (`axis` 0 for x).
    // A region in the box's shares cuts only the stroke: cutting less than half its reach
    // (a round cap's tip, as design tools leave it), it shows once the cut is half a pixel
    // deep (seen from 0.53 px; alike at 0.13 px).
    const bool upright = toPixels && (*toPixels)[1] == 0 && (*toPixels)[2] == 0;
    const double pixel = toPixels ? 1 / std::sqrt(std::abs((*toPixels)[0] * (*toPixels)[3] - (*toPixels)[1] * (*toPixels)[2])) : 0;
    // Found by the differential hunt (1704-2863): on a box only bounded, what is drawn and
    // shown past the region on the box surely reached is cut by one engine or cut otherwise
    // by each (librsvg bounds a turned line wider than the page).
    if (!sure) {
        // (A fill lies inside the true box, which each engine's box holds.)
        if (!(drawn->strokeReach > 0))
            return {};
        const double depth = std::max({*x - shown.x0, *y - shown.y0, shown.x1 - (*x + *w), shown.y1 - (*y + *h)});
        if (depth > pixel / 2)
            return {kBoundOtherwise, 0};
        return {};
    }
    const double tip = user ? 0.0 : drawn->strokeReach / 2;
    MaskCut out;
    // (`before`: the region lies before `at`. A region in the box's shares cuts away all that
    // lies past its side, however little it keeps: around a box a hair tall, a sliver of the
    // stroke across it.)
    const auto cut = [&](double at, double from, double to, int axis, bool before) {
        const double depth = user ? std::min(at - from, to - at) : std::min(before ? to - at : at - from, to - from);
        if (!(depth > 0))
            return;
        if (upright) {
            const double p = at * (*toPixels)[axis == 0 ? 0 : 3] + (*toPixels)[axis == 0 ? 4 : 5];
            if (std::abs(p - std::round(p)) <= 1e-6 * std::max(1.0, std::abs(p)))
                return;
        }
        if (depth > std::max(pixel / 2, tip))
            out.reason = "a mask region that cuts what it masks";
        else if (tip > 0 && depth > 1e-9)
            out.partingScale = out.partingScale > 0 ? std::min(out.partingScale, 0.5 / depth) : 0.5 / depth;
    };
    if (*y < shown.y1 && *y + *h > shown.y0) {
        cut(*x, shown.x0, shown.x1, 0, false);
        cut(*x + *w, shown.x0, shown.x1, 0, true);
    }
    if (*x < shown.x1 && *x + *w > shown.x0) {
        cut(*y, shown.y0, shown.y1, 1, false);
        cut(*y + *h, shown.y0, shown.y1, 1, true);
    }
    // A mitred join's tip past the region where the mask shows: the piece cut off, a triangle
    // between the region's edge and the tip, parts once it spans kMaskCutMitrePixels.
    if (outline && miterLimit > 0 && strokeWidth > 0) {
        const auto noteCut = [&](const MitreTip& tip, double depth, double inwardX, double inwardY) {
            const double along1 = tip.side1X * inwardX + tip.side1Y * inwardY;
            const double along2 = tip.side2X * inwardX + tip.side2Y * inwardY;
            if (!(along1 > 1e-9) || !(along2 > 1e-9)) {
                out.reason = "a mask region that cuts what it masks"; // a side that does not come back
                return;
            }
            const double s1 = depth / along1, s2 = depth / along2;
            const double area = s1 * s2 * std::abs(tip.side1X * tip.side2Y - tip.side1Y * tip.side2X) / 2;
            const double scale = std::sqrt(kMaskCutMitrePixels / area);
            out.partingScale = out.partingScale > 0 ? std::min(out.partingScale, scale) : scale;
        };
        const double reachOfContent = content ? content->strokeReach : 0;
        for (const MitreTip& tip : mitreTips(*outline, strokeWidth, miterLimit)) {
            if (content && (tip.x < content->outer.x0 - reachOfContent || tip.x > content->outer.x1 + reachOfContent ||
                            tip.y < content->outer.y0 - reachOfContent || tip.y > content->outer.y1 + reachOfContent))
                continue; // (the mask shows nothing there)
            if (tip.x < *x)
                noteCut(tip, *x - tip.x, 1, 0);
            if (tip.x > *x + *w)
                noteCut(tip, tip.x - (*x + *w), -1, 0);
            if (tip.y < *y)
                noteCut(tip, *y - tip.y, 0, 1);
            if (tip.y > *y + *h)
                noteCut(tip, tip.y - (*y + *h), 0, -1);
        }
    }
    return out;
}

std::optional<std::string> filledRegionOnUnsureBox(const SVGElement& element, const ElementLookup& lookup,
                                                   const SVGElement& filter)
{
    if (cssTrim(filter.attr("filterUnits").value_or("")) == "userSpaceOnUse")
        return std::nullopt;
    const auto number = [](const SVGElement& e, const char* name) {
        const std::optional<std::string> text = e.attr(name);
        const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
        return length ? length->number : 0.0;
    };
    bool fills = false;
    for (const SVGNode& child : filter.children) {
        const SVGElement* p = child.asElement();
        if (!p)
            continue;
        if (p->name == "feFlood" || p->name == "feTurbulence" || p->name == "feDiffuseLighting")
            fills = true;
        if (p->name == "feComposite" && number(*p, "k4") != 0)
            fills = true;
        if (p->name == "feColorMatrix" || p->name == "feComponentTransfer")
            fills = true; // an alpha offset, intercept or table may raise nothing to something
    }
    if (!fills)
        return std::nullopt;
    // Noise that fills the region, shifted: the region's edge moves by a share of a pixel,
    // drawn hard by one engine and soft by the other. (A shadow's flood is cut by the
    // shifted alpha, and shows no such edge.)
    bool noise = false, shifted = false;
    for (const SVGNode& child : filter.children)
        if (const SVGElement* p = child.asElement()) {
            noise = noise || p->name == "feTurbulence";
            shifted = shifted || p->name == "feOffset";
        }
    if (noise && shifted)
        return std::string("a filter that fills its region and shifts it");
    const std::optional<Extents> extents = elementExtents(element, lookup, 0);
    if (!extents || extents->outer.empty || extents->inner.empty ||
        std::abs(extents->outer.x0 - extents->inner.x0) > 1e-9 || std::abs(extents->outer.y0 - extents->inner.y0) > 1e-9 ||
        std::abs(extents->outer.x1 - extents->inner.x1) > 1e-9 || std::abs(extents->outer.y1 - extents->inner.y1) > 1e-9)
        return std::string("a filter that fills its region on something whose box is not sure");
    return std::nullopt;
}

std::optional<std::string> shapeBeyondReach(const SVGElement& element, std::string_view name, double stretch,
                                            double rootSide)
{
    if (name != "rect" && name != "ellipse" && name != "circle" && name != "line")
        return std::nullopt;
    const double reach = std::max(1e4, rootSide > 0 ? 100 * rootSide : 0.0);
    for (const char* attr : {"x", "y", "width", "height", "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2", "y2"})
        if (const std::optional<std::string> text = element.attr(attr))
            if (const std::optional<Length> length = readLength(*text); length && !(std::abs(length->number) * stretch <= reach))
                return std::string("a shape that reaches beyond ten thousand units");
    return std::nullopt;
}

bool skews(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    if (!m)
        return false;
    const auto& [a, b, c, d, e, f] = *m;
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}); };
    const bool turns = !near(b, 0) || !near(c, 0);
    const bool conformal = (near(a, d) && near(b, -c)) || (near(a, -d) && near(b, c));
    return turns && !conformal;
}

bool hasSharpCorner(const SVGElement& element)
{
    const bool closed = element.name == "polygon";
    if (!closed && element.name != "polyline")
        return false;
    std::string spaced = element.attr("points").value_or("");
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::vector<std::array<double, 2>> points;
    double pending = 0;
    bool half = false;
    for (std::size_t i = 0; i < spaced.size();) {
        const std::size_t end = std::min(spaced.find(' ', i), spaced.size());
        if (end > i) {
            const std::optional<Length> n = readLength(std::string_view(spaced).substr(i, end - i));
            if (!n || !n->unit.empty())
                return true;
            if (half)
                points.push_back({pending, n->number});
            pending = n->number;
            half = !half;
        }
        i = end + 1;
    }
    // Drop repeated points: a segment of no length has no direction.
    std::vector<std::array<double, 2>> corners;
    for (const auto& p : points)
        if (corners.empty() || p != corners.back())
            corners.push_back(p);
    if (closed && corners.size() > 1 && corners.front() == corners.back())
        corners.pop_back();
    const std::size_t n = corners.size();
    if (n < 3)
        return false;
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        const auto& a = corners[(i + n - 1) % n];
        const auto& b = corners[i];
        const auto& c = corners[(i + 1) % n];
        const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - b[0], vy = c[1] - b[1];
        // The angle at b between the two segments: sharp when the path almost turns back.
        const double cosine = -(ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
        if (!(cosine <= 0.5))
            return true;
    }
    return false;
}

std::optional<std::string> autoRadiusInContent(const SVGElement& element, std::string_view name, bool inContent)
{
    if (inContent && name == "ellipse" && element.hasAttr("rx") != element.hasAttr("ry"))
        return std::string("an ellipse with an auto radius in a clip path or pattern");
    return std::nullopt;
}

} // namespace norv
