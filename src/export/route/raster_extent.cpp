#include "export/route/raster_extent.h"

#include "document/path_rounding.h"
#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_dashes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace norv {

void Extent::add(double x, double y)
{
    if (empty) {
        x0 = x1 = x;
        y0 = y1 = y;
        empty = false;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

void Extent::add(const Extent& other)
{
    if (other.empty)
        return;
    add(other.x0, other.y0);
    add(other.x1, other.y1);
}

namespace {

// Reads path data the router has admitted: commands and numbers, arc flags packed or not.
class PathReader {
public:
    explicit PathReader(std::string_view d) : d_(d) {}

    bool atCommand()
    {
        skip();
        return i_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[i_]));
    }
    bool atEnd()
    {
        skip();
        return i_ >= d_.size();
    }
    char command() { return d_[i_++]; }
    double number()
    {
        skip();
        std::size_t k = i_;
        if (k < d_.size() && (d_[k] == '+' || d_[k] == '-'))
            ++k;
        while (k < d_.size() && std::isdigit(static_cast<unsigned char>(d_[k])))
            ++k;
        if (k < d_.size() && d_[k] == '.') {
            ++k;
            while (k < d_.size() && std::isdigit(static_cast<unsigned char>(d_[k])))
                ++k;
        }
        if (k < d_.size() && (d_[k] == 'e' || d_[k] == 'E')) {
            ++k;
            if (k < d_.size() && (d_[k] == '+' || d_[k] == '-'))
                ++k;
            while (k < d_.size() && std::isdigit(static_cast<unsigned char>(d_[k])))
                ++k;
        }
        const double n = cssNumber(d_.substr(i_, k - i_)).value_or(0);
        i_ = std::max(k, i_ + 1);
        return n;
    }
    double flag()
    {
        skip();
        return i_ < d_.size() ? d_[i_++] - '0' : 0;
    }

private:
    void skip()
    {
        while (i_ < d_.size() && (cssSpace(d_[i_]) || d_[i_] == ','))
            ++i_;
    }
    std::string_view d_;
    std::size_t i_ = 0;
};

// One segment of admitted path data in absolute coordinates.
struct PathSegment {
    char command = 0;                    // upper case: M, L, H, V, T, C, S, Q, A or Z
    double fromX = 0, fromY = 0;         // where it starts
    double x = 0, y = 0;                 // where it ends (a close: where its subpath began)
    int controls = 0;                    // the control points written: 2 for C, 1 for S and Q
    std::array<double, 4> control{};     // x y of each
    double rx = 0, ry = 0;               // an arc's radii, as written
    double angle = 0;                    // an arc's turn, in degrees
    bool large = false, sweep = false;   // an arc's flags
    bool relative = false;               // written in lower case: its numbers from `from`
};

// Calls visit(segment) for each segment of admitted path data in order, until it returns
// false. False when visit stopped or at a command that is no path command.
template <class Visit>
bool forEachSegment(std::string_view d, Visit&& visit)
{
    PathReader read(d);
    double x = 0, y = 0, startX = 0, startY = 0;
    char command = 0;
    while (!read.atEnd()) {
        if (read.atCommand()) {
            command = read.command();
            // A command without its numbers ends the data: neither engine reads past it.
            if (command != 'Z' && command != 'z' && (read.atEnd() || read.atCommand()))
                return true;
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const double ox = relative ? x : 0, oy = relative ? y : 0;
        PathSegment s;
        s.command = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        s.relative = relative;
        s.fromX = s.x = x;
        s.fromY = s.y = y;
        switch (s.command) {
        case 'M':
            s.x = startX = ox + read.number();
            s.y = startY = oy + read.number();
            command = relative ? 'l' : 'L';
            break;
        case 'L':
        case 'T':
            s.x = ox + read.number();
            s.y = oy + read.number();
            break;
        case 'H':
            s.x = ox + read.number();
            break;
        case 'V':
            s.y = oy + read.number();
            break;
        case 'C':
        case 'S':
        case 'Q':
            s.controls = s.command == 'C' ? 2 : 1;
            for (int k = 0; k < s.controls; ++k) {
                s.control[2 * k] = ox + read.number();
                s.control[2 * k + 1] = oy + read.number();
            }
            s.x = ox + read.number();
            s.y = oy + read.number();
            break;
        case 'A':
            s.rx = read.number();
            s.ry = read.number();
            s.angle = read.number();
            s.large = read.flag() != 0;
            s.sweep = read.flag() != 0;
            s.x = ox + read.number();
            s.y = oy + read.number();
            break;
        case 'Z':
            s.x = startX;
            s.y = startY;
            break;
        default:
            return false;
        }
        x = s.x;
        y = s.y;
        if (!visit(s))
            return false;
        // A close takes no numbers: what follows it that is no command is an error, where
        // both engines stop drawing (and a close read again would never move on).
        if (s.command == 'Z' && !read.atEnd() && !read.atCommand())
            return true;
    }
    return true;
}

// Calls at(x, y) for points along an arc, as both engines draw it (its ellipse from the
// ends, radii grown to reach them where they fall short), ends excluded, and adds its
// ellipse's box to `bounds`; neither for an arc drawn as a line or not at all (false).
template <class At>
bool alongArc(const PathSegment& s, Extent& bounds, At&& at)
{
    if (s.x == s.fromX && s.y == s.fromY)
        return false;
    const ArcEllipse e = arcEllipse(s.fromX, s.fromY, s.rx, s.ry, s.angle, s.large, s.sweep, s.x, s.y);
    if (e.line)
        return false;
    const double rx = e.rx, ry = e.ry, c = e.cos, n = e.sin, cx = e.cx, cy = e.cy, start = e.start, sweep = e.sweep;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(start) || !std::isfinite(sweep))
        return false;
    constexpr int kSteps = 32; // the box of these points is within 0.5 % of the arc's
    for (int i = 1; i < kSteps; ++i) {
        const double t = start + sweep * i / kSteps, ex = rx * std::cos(t), ey = ry * std::sin(t);
        at(c * ex - n * ey + cx, n * ex + c * ey + cy);
    }
    // (With a margin for the curves an engine draws the arc as, up to 0.03 % of a radius
    // off it, and for rounding.)
    const double margin = 1e-3 * (rx + ry) + 1e-9 * (std::abs(cx) + std::abs(cy));
    const double w = std::hypot(rx * c, ry * n) + margin, h = std::hypot(rx * n, ry * c) + margin;
    bounds.add(cx - w, cy - h);
    bounds.add(cx + w, cy + h);
    return true;
}

// A path's points: those on the path (inner, arcs' points along them too) and the control
// points and arc bulges (outer).
Extents pathExtents(std::string_view d)
{
    Extents out;
    const auto on = [&](double px, double py) {
        out.inner.add(px, py);
        out.outer.add(px, py);
    };
    // The last curve's last control point: S and T mirror it into a control point they do
    // not write, which bounds the curve as a written one does.
    double lastX = 0, lastY = 0;
    char last = 0;
    const bool read = forEachSegment(d, [&](const PathSegment& s) {
        const char previous = last;
        last = s.command;
        if (s.command == 'Z')
            return true;
        if ((s.command == 'S' && (previous == 'C' || previous == 'S')) ||
            (s.command == 'T' && (previous == 'Q' || previous == 'T')))
            out.outer.add(2 * s.fromX - lastX, 2 * s.fromY - lastY);
        if (s.command == 'T') {
            const bool mirrored = previous == 'Q' || previous == 'T';
            lastX = mirrored ? 2 * s.fromX - lastX : s.fromX;
            lastY = mirrored ? 2 * s.fromY - lastY : s.fromY;
        } else if (s.controls > 0) {
            lastX = s.control[2 * (s.controls - 1)];
            lastY = s.control[2 * (s.controls - 1) + 1];
        }
        if (s.command == 'A' && !alongArc(s, out.outer, on)) {
            // The arc stays within its ellipse, which passes through both ends: no farther
            // from either end than the ellipse's (or, when the radii are scaled up to the
            // chord, the chord's) length.
            const double reach = std::max({std::abs(s.rx), std::abs(s.ry), std::hypot(s.x - s.fromX, s.y - s.fromY)}) * 2;
            out.outer.add(s.fromX - reach, s.fromY - reach);
            out.outer.add(s.fromX + reach, s.fromY + reach);
        }
        for (int k = 0; k < s.controls; ++k)
            out.outer.add(s.control[2 * k], s.control[2 * k + 1]);
        on(s.x, s.y);
        return true;
    });
    return read ? out : Extents{};
}

} // namespace

// The box of a path's points placed by `m` (a b c d e f): its ends, control points and the
// points along its arcs (with a margin for those between them), each placed; tighter than its
// box placed when `m` turns it. Nothing for S and T (their mirrored control points) or data
// that does not read.
std::optional<Extent> placedPathPoints(std::string_view d, const std::array<double, 6>& m)
{
    Extent out;
    const double scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
    const auto add = [&](double x, double y, double r) {
        const double u = m[0] * x + m[2] * y + m[4], v = m[1] * x + m[3] * y + m[5];
        out.add(u - r, v - r);
        out.add(u + r, v + r);
    };
    bool plain = true;
    const bool read = forEachSegment(d, [&](const PathSegment& s) {
        if (s.command == 'S' || s.command == 'T')
            plain = false;
        add(s.x, s.y, 0);
        for (int k = 0; k < s.controls; ++k)
            add(s.control[2 * k], s.control[2 * k + 1], 0);
        if (s.command == 'A') {
            // (The points along it are within 0.5 % of its ellipse's size of the arc.)
            Extent ellipse;
            std::vector<std::array<double, 2>> along;
            if (alongArc(s, ellipse, [&](double x, double y) { along.push_back({x, y}); }))
                for (const auto& [x, y] : along)
                    add(x, y, 0.01 * std::max(ellipse.width(), ellipse.height()) * scale);
        }
        return plain;
    });
    return read && plain ? std::optional<Extent>(out) : std::nullopt;
}

namespace {

std::optional<std::array<double, 6>> matrixOf(std::string_view list)
{
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};
    const bool plain = forEachTransformFunction(list, [&m](std::string_view name, std::string_view arguments) {
        const std::vector<double> n = parseNumberList(arguments);
        std::array<double, 6> t{1, 0, 0, 1, 0, 0};
        constexpr double kDegrees = 3.14159265358979323846 / 180;
        if (name == "matrix" && n.size() == 6) {
            t = {n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (name == "translate" && !n.empty()) {
            t[4] = n[0];
            t[5] = n.size() > 1 ? n[1] : 0;
        } else if (name == "scale" && !n.empty()) {
            t[0] = n[0];
            t[3] = n.size() > 1 ? n[1] : n[0];
        } else if (name == "rotate" && !n.empty()) {
            const double a = n[0] * kDegrees, cx = n.size() == 3 ? n[1] : 0, cy = n.size() == 3 ? n[2] : 0;
            t = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
            t[4] = cx - t[0] * cx - t[2] * cy;
            t[5] = cy - t[1] * cx - t[3] * cy;
        } else if (name == "skewX" && n.size() == 1) {
            t[2] = std::tan(n[0] * kDegrees);
        } else if (name == "skewY" && n.size() == 1) {
            t[1] = std::tan(n[0] * kDegrees);
        } else {
            return false;
        }
        m = compose(m, t);
        return true;
    });
    if (!plain)
        return std::nullopt;
    return m;
}

// The extents of a child as its parent sees them: under the child's transform. The outer
// box maps corner by corner; the inner one only under a transform that keeps axes (a
// box's corners are not points of the geometry, so a turn could grow it past the truth).
std::optional<Extents> underTransform(const Extents& e, const SVGElement& child)
{
    const std::string* transform = child.findAttr("transform");
    if (!transform)
        return e;
    const std::optional<std::array<double, 6>> m = matrixOf(*transform);
    if (!m)
        return std::nullopt;
    const auto& t = *m;
    const auto map = [&](const Extent& box, Extent& into) {
        if (box.empty)
            return;
        for (const double x : {box.x0, box.x1})
            for (const double y : {box.y0, box.y1})
                into.add(t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]);
    };
    Extents out;
    map(e.outer, out.outer);
    // (A quarter turn keeps them too: its cosine, computed, is a hair off zero.)
    const double size = std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) + std::abs(t[3]);
    if ((t[1] == 0 && t[2] == 0) || (std::abs(t[0]) <= 1e-12 * size && std::abs(t[3]) <= 1e-12 * size))
        map(e.inner, out.inner);
    // A stroke's reach scales with the transform, at most by its largest stretch.
    out.strokeReach = e.strokeReach * (std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) + std::abs(t[3]));
    return out;
}

// The value an element gives a property, by attribute or in its style attribute (the
// latter wins).
std::optional<std::string> ownProperty(const SVGElement& e, std::string_view name)
{
    std::optional<std::string> value;
    if (const std::string* a = e.findAttr(std::string(name)))
        value = std::string(cssTrim(*a));
    if (const std::string* style = e.findAttr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (d.name == name)
                value = std::string(d.value);
    return value;
}

// The stroke width an element draws with, given its parent's (0: no stroke); nothing when
// it cannot be told.
std::optional<double> strokeOf(const SVGElement& e, double inherited, double& inheritedWidth)
{
    const std::optional<std::string> stroke = ownProperty(e, "stroke");
    const std::optional<std::string> width = ownProperty(e, "stroke-width");
    if (width) {
        // (In user units or an absolute unit: a cap in millimetres reaches as far.)
        const std::optional<Length> l = readLength(cssTrim(*width));
        if (!l || !(userUnitsPer(l->unit) > 0) || l->number < 0)
            return std::nullopt;
        inheritedWidth = l->number * userUnitsPer(l->unit);
    }
    if (stroke)
        return *stroke == "none" ? 0 : inheritedWidth;
    return inherited > 0 ? inheritedWidth : 0;
}

bool hidden(const SVGElement& e)
{
    if (e.attr("display").value_or("") == "none")
        return true;
    const std::string* style = e.findAttr("style");
    if (!style)
        return false;
    for (const CSSDeclaration& d : cssDeclarations(*style))
        if (d.name == "display" && d.value == "none")
            return true;
    return false;
}

// (`markersAside`: the geometry alone, what markers draw on it not counted.)
std::optional<Extents> extentsOf(const SVGElement& element, const ElementLookup& lookup, double stroke,
                                 double width, int depth, bool markersAside = false)
{
    if (depth > 64)
        return std::nullopt;
    const std::string_view name = localName(element.name);
    for (const char* marker : {"marker", "marker-start", "marker-mid", "marker-end"})
        if (const std::optional<std::string> m = ownProperty(element, marker); m && *m != "none" && !markersAside)
            return std::nullopt;
    const std::optional<double> drawn = strokeOf(element, stroke, width);
    if (!drawn)
        return std::nullopt;
    stroke = *drawn;
    Extents out;
    out.strokeReach = stroke / 2;
    const auto box = [&](double x, double y, double w, double h) {
        out.outer.add(x, y);
        out.outer.add(x + w, y + h);
        out.inner = out.outer;
    };
    if (name == "rect" || name == "image") {
        const auto x = userUnits(element, "x", 0), y = userUnits(element, "y", 0);
        const auto w = userUnits(element, "width", -1), h = userUnits(element, "height", -1);
        if (!x || !y || !w || !h || *w < 0 || *h < 0)
            return std::nullopt;
        box(*x, *y, *w, *h);
        return out;
    }
    if (name == "circle" || name == "ellipse") {
        const auto cx = userUnits(element, "cx", 0), cy = userUnits(element, "cy", 0);
        const auto rx = userUnits(element, name == "circle" ? "r" : "rx", -1);
        const auto ry = name == "circle" ? rx : userUnits(element, "ry", rx.value_or(-1));
        if (!cx || !cy || !rx || !ry || *rx < 0 || *ry < 0)
            return std::nullopt;
        box(*cx - *rx, *cy - *ry, 2 * *rx, 2 * *ry);
        return out;
    }
    if (name == "line") {
        const auto x1 = userUnits(element, "x1", 0), y1 = userUnits(element, "y1", 0);
        const auto x2 = userUnits(element, "x2", 0), y2 = userUnits(element, "y2", 0);
        if (!x1 || !y1 || !x2 || !y2)
            return std::nullopt;
        out.outer.add(*x1, *y1);
        out.outer.add(*x2, *y2);
        out.inner = out.outer;
        return out;
    }
    if (name == "polyline" || name == "polygon") {
        const std::vector<double> n = parseNumberList(element.attr("points").value_or(""));
        for (std::size_t k = 0; k + 1 < n.size(); k += 2)
            out.outer.add(n[k], n[k + 1]);
        out.inner = out.outer;
        return out;
    }
    if (name == "path") {
        Extents path = pathExtents(element.attr("d").value_or(""));
        path.strokeReach = out.strokeReach;
        return path;
    }
    if (name == "g" || name == "a" || name == "switch" || name == "symbol" || name == "marker" || name == "mask") {
        for (const SVGNode& node : element.children) {
            const SVGElement* child = node.asElement();
            if (!child || hidden(*child))
                continue;
            const std::string_view kind = localName(child->name);
            if (kind == "title" || kind == "desc" || kind == "metadata" || kind == "style" || kind == "defs" ||
                kind == "linearGradient" || kind == "radialGradient" || kind == "pattern" || kind == "clipPath" ||
                kind == "mask" || kind == "marker" || kind == "filter" || kind == "symbol")
                continue;
            const std::optional<Extents> inside = extentsOf(*child, lookup, stroke, width, depth + 1);
            if (!inside)
                return std::nullopt;
            const std::optional<Extents> seen = underTransform(*inside, *child);
            if (!seen)
                return std::nullopt;
            out.outer.add(seen->outer);
            out.inner.add(seen->inner);
            out.strokeReach = std::max(out.strokeReach, seen->strokeReach);
        }
        return out;
    }
    if (name == "use") {
        const std::optional<std::string_view> id = hrefTarget(element);
        const SVGElement* target = id ? lookup(*id) : nullptr;
        if (!target || localName(target->name) == "symbol" || localName(target->name) == "svg")
            return std::nullopt;
        const std::optional<Extents> inside = extentsOf(*target, lookup, stroke, width, depth + 1);
        if (!inside)
            return std::nullopt;
        std::optional<Extents> seen = underTransform(*inside, *target);
        const auto x = userUnits(element, "x", 0), y = userUnits(element, "y", 0);
        if (!seen || !x || !y)
            return std::nullopt;
        for (Extent* e : {&seen->outer, &seen->inner})
            if (!e->empty) {
                e->x0 += *x;
                e->x1 += *x;
                e->y0 += *y;
                e->y1 += *y;
            }
        return seen;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> userUnits(const SVGElement& e, const char* name, std::optional<double> fallback)
{
    const std::string* text = e.findAttr(name);
    if (!text)
        return fallback;
    const std::optional<Length> length = readLength(*text);
    if (!length || (!length->unit.empty() && length->unit != "px"))
        return std::nullopt;
    return length->number;
}

std::optional<std::string_view> hrefTarget(const SVGElement& element)
{
    const std::string* href = element.findAttr("href");
    if (!href)
        href = element.findAttr("xlink:href");
    if (!href)
        return std::nullopt;
    const std::string_view t = cssTrim(*href);
    if (t.size() < 2 || t.front() != '#')
        return std::nullopt;
    return t.substr(1);
}

bool hasSubpathOfNoLength(std::string_view d)
{
    bool open = false, moved = false, found = false;
    const bool read = forEachSegment(d, [&](const PathSegment& s) {
        if (s.command == 'M' || s.command == 'Z') {
            if (open && !moved) {
                found = true;
                return false;
            }
            open = s.command == 'M';
            moved = false;
            return true;
        }
        if (!open) { // a segment after a close starts a subpath where the last one began
            open = true;
            moved = false;
        }
        for (int k = 0; k < s.controls; ++k)
            moved = moved || s.control[2 * k] != s.fromX || s.control[2 * k + 1] != s.fromY;
        moved = moved || s.x != s.fromX || s.y != s.fromY;
        return true;
    });
    return found || (read && open && !moved);
}

std::optional<Extents> elementExtents(const SVGElement& element, const ElementLookup& lookup, double strokeWidth)
{
    // (A symbol's or marker's content is measured in a viewport of its own.)
    if (localName(element.name) == "symbol" || localName(element.name) == "marker")
        return std::nullopt;
    return extentsOf(element, lookup, strokeWidth, strokeWidth > 0 ? strokeWidth : 1, 0);
}

std::optional<Extents> shapeExtents(const SVGElement& shape, const ElementLookup& lookup)
{
    const std::string_view name = localName(shape.name);
    if (name != "path" && name != "rect" && name != "circle" && name != "ellipse" && name != "line" &&
        name != "polyline" && name != "polygon")
        return std::nullopt;
    return extentsOf(shape, lookup, 0, 1, 0, true);
}

std::optional<Extents> contentExtents(const SVGElement& container, const ElementLookup& lookup, double strokeWidth,
                                      std::optional<double> inheritedWidth)
{
    const std::string_view name = localName(container.name);
    if (name != "symbol" && name != "marker" && name != "mask")
        return std::nullopt;
    return extentsOf(container, lookup, strokeWidth, inheritedWidth.value_or(strokeWidth > 0 ? strokeWidth : 1), 0);
}

std::array<double, 6> compose(const std::array<double, 6>& c, const std::array<double, 6>& m)
{
    return {c[0] * m[0] + c[2] * m[1], c[1] * m[0] + c[3] * m[1], c[0] * m[2] + c[2] * m[3],
            c[1] * m[2] + c[3] * m[3], c[0] * m[4] + c[2] * m[5] + c[4], c[1] * m[4] + c[3] * m[5] + c[5]};
}

std::optional<std::array<double, 6>> transformMatrix(std::string_view list)
{
    return matrixOf(list);
}

bool hasSegmentOfNoLength(std::string_view d)
{
    bool found = false;
    forEachSegment(d, [&](const PathSegment& s) {
        if (s.command == 'M')
            return true;
        bool moved = s.x != s.fromX || s.y != s.fromY;
        for (int k = 0; k < s.controls; ++k)
            moved = moved || s.control[2 * k] != s.fromX || s.control[2 * k + 1] != s.fromY;
        found = !moved;
        return !found;
    });
    return found;
}

namespace {

// The angle in degrees between two directions (0 when either has no length).
double turnBetween(double ax, double ay, double bx, double by)
{
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return 0;
    const double turn = std::abs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
    return turn * 180 / 3.14159265358979323846;
}

// How an end of a curve set by a hair parts: at every size, or from the number of pixels its
// stroke spans (0: it does not).
struct Parting {
    bool always = false;
    double fromPixels = 0;
};

// Beyond an end turned within a hair of it, where the engines part from the narrower strokes,
// the wider band parts only from strokes of this many pixels (measured parting from 21 px,
// alike at 16 px; the hunt's 1027-1660, an end turned square under a 10.7-px stroke, and
// 1031-209, turned 130° under 13.4 px, parted below; from 10 px no real file moves at any
// size, from 8 px the flag sm would leave at 1,600 px where it is drawn alike; the others
// from 10.7 px, alike at 5.3 px).
constexpr double kTurnedEndStrokePixels = 10;
// A capped end under a stroke under 7 % of its curve, turned 140° and more, or 120-140°,
// parts from this many pixels of stroke (below kCurveEndStrokePixels: parting at 6 px).
constexpr double kThinTurnedBackStrokePixels = 5.5, kThinTurnedStrokePixels = 7.5;
// A capped end turned within a hair parts under a stroke this share of its curve's span
// (the hunt's finds from 0.098; the wider tier asks a seventh of any other end)...
constexpr double kCappedEndStrokeShare = 0.09;
// ...and any end under one from 0.12, once the stroke spans this many pixels.
constexpr double kWideEndStrokePixels = 24;
// A bit of a curve far shorter than the width turns its end otherwise only from strokes of
// this many pixels (elementary's audio-headset's, alone: alike under 27 px, parting from
// 40 px; the file alike at 16 to 24 px).
constexpr double kBitOfACurveStrokePixels = 24;
// A round-capped end turned 120° and more (115° allowing for rounding) by a hair between a
// hundredth and a twentieth of its curve under a stroke 0.2 to 0.7 of it parts from this many
// pixels of stroke (the hunt's 1903-1994, turned 143° by 1.45 % under 0.43: unlike at 64 px,
// an 8-px stroke; of 20 such ends, hairs of 1 to 4.3 %, strokes of 0.22 to 0.58, drawn at 32
// to 512 px, those visibly unlike from 5.3 px of stroke, none under, alike at 4 px). Turned
// this far back or more the cap covers the turn (the flag lb's round-capped ends turned 159°
// and 165° by hairs of 1.2 % and 3.4 % under strokes of 0.38 and 0.34 of their curves: alike
// up to a 19-px stroke).
constexpr double kRoundCappedTurnedEndStrokePixels = 5, kRoundCappedTurnedBack = 150;
// A dashed butt- or square-capped end turned 15° and more by a hair within a fiftieth of its
// curve parts from this many pixels of stroke (the hunt's 1901-34, turned 33°: unlike at a
// 32-px stroke, alike at 16 px; turned 20° and 33° by hairs of 0.2 to 2 %, unlike from 24 px,
// alike at 16; turned 10°, alike up to 64 px; undashed or capped round, alike).
constexpr double kDashedTurnedEndStrokePixels = 20;
// A quadratic's end of that band, turned 130° and more or less (as first measured).
constexpr double kQuadraticEndStrokePixels[2] = {8, 16};
// A joined end under a stroke over this share of its curve, whose neighbour leaves along
// the curve (within kFollowingJoinTurn of the way it arrives, and no farther from it than
// from the hair), turns by a hair from this many pixels of stroke (below).
constexpr double kWideJoinedEndShare = 0.3, kFollowingJoinTurn = 60, kFollowingJoinStrokePixels = 16;
// A hook (a capped end under a stroke far wider than its curve) turned this many degrees and
// more parts once its stroke is some pixels wide (below): from 30 px turned 34° and more,
// from this many pixels turned less.
constexpr double kHookTurn = 28, kShallowHookStrokePixels = 100;

// One end of a cubic whose direction a control point `hair` away sets, turned `turn`
// degrees from the way the curve arrives: where the engines part (tools/hair_band.cpp, both
// engines drawing at 64 and 256 px; the bounds hold a margin over what was seen to part).
// `span`: the distance between the curve's ends.
// `following`: a joined end whose neighbour leaves along the curve rather than the hair.
Parting cubicEndParts(double hair, double turn, double span, bool capped, const StrokeEnds& stroke,
                      bool following = false)
{
    const double w = stroke.width;
    if (!(hair > 0))
        return {};
    const bool round = capped ? stroke.roundCaps : stroke.roundJoins;
    // A control point all but on its end (under a five-hundredth of the width), not rounded:
    // any sharp turn; but a bit of a curve far shorter than the width, as editors leave one
    // at a path's start (0.0014 unit under a 1-unit stroke in elementary's audio-headset),
    // turns the end alike until the stroke is some pixels wide (alike under strokes of 27 px,
    // parting from 40 px).
    if (!round && hair <= w / 500 && turn >= 55 && span <= w / 100)
        return {false, kBitOfACurveStrokePixels};
    if (!round && hair <= w / 500 && turn >= 55 && w >= span * 0.12)
        return {true};
    // An end turned back and capped, at any distance under the width (a round cap only
    // where it turns all the way back).
    if (capped && turn >= (round ? 170 : 150) && hair <= w * 0.7 && w >= span * (round ? 0.25 : 0.2))
        return {true};
    // Otherwise a hair is short beside its own curve (a curve shorter than its hair, as
    // editors leave a bit of a curve, is stroked alike).
    if (hair <= span / 10) {
        // A joined end under a stroke wide for its curve whose neighbour leaves along the
        // curve, the hair a wobble of the way it runs, is stroked alike under strokes of some
        // pixels: 64 such ends in one picture (strokes of 0.5 and 2.5 times their curve,
        // turned 60-120° by a hair of 3 % of it, the neighbour along the curve or halfway to
        // the hair) drawn alike under strokes of 2 to 16 px, one alone up to 36 px. A neighbour
        // at a corner or along the hair parts (64 ends from 2 to 8 px; one alone from 8 px):
        // at every size, below.
        if (following && !capped && !round && turn >= 55 && hair <= w / 10 && w > span * kWideJoinedEndShare)
            return {false, kFollowingJoinStrokePixels};
        if (capped ? (round ? turn >= 170 && hair <= w * 0.7 && w >= span * 0.25
                            : turn >= 110 && hair <= w * 0.7 && w >= span * 0.2)
                   : (round ? turn >= 170 && hair <= w / 100 && w >= span * 0.4
                            : turn >= 55 && hair <= w / 10 && w >= span * 0.12))
            return {true};
    }
    // Under a stroke some pixels wide the band widens; a stroke thin for its curve is
    // stroked alike at any size (measured up to a stroke under half its curve's span: one
    // far wider, as editors leave over a bit of a curve, covers the end alike).
    // A capped end under a stroke thin for its curve (under a tenth of it) turns otherwise
    // once the stroke is wide in pixels (the hunt's 1104-174, 1120-1339 and 1204-2896: strokes
    // of 2 to 6 % of their curve, unlike at 256 px; 1121-2414 turned back 175° under 9.1 px).
    // Of 900 such ends under 7 % drawn at 16 to 512 px, those turned 60° and more within a
    // tenth of their curve parted from 10.7 px and none under but for two turned back (175°)
    // under 5.3 px; turned 30°, from 21 px. Under 7 to 10 %, where the band's tiers below
    // leave such ends, bending curves under 7.1 % turned 120° parted from 10.7 px, turned
    // 90° from 21 px (a curve under 7.5 % turned 91° alike at 21 px, unlike at 43 px), turned
    // 60° from 43 px (alike at 21 px).
    // Under 7 %, measured again between those sizes (three curves, hairs of a tenth of a unit,
    // strokes of 5 to 9 px): turned 140-150° parted from 6 px (the hunt's 1743-415, turned
    // 149.9° under 5.995 px), turned 120-145° from 7.5 px, alike under them.
    Parting thin;
    if (capped && !round && turn >= 60 && hair <= span / 10) {
        if (w < span * 0.07)
            return {false, turn >= 140 ? kThinTurnedBackStrokePixels
                                       : turn >= 120 ? kThinTurnedStrokePixels : kTurnedEndStrokePixels};
        if (w < span * 0.1)
            thin = {false, turn >= 150 ? kCurveEndStrokePixels : turn >= 120 ? kTurnedEndStrokePixels : turn >= 80 ? 20 : 40};
    }
    if (w < span * 0.07)
        return {};
    // Dashed, a capped end's dash turns with the hair.
    if (stroke.dashed && capped && !round && turn >= 15 && hair <= span / 50 && w >= span * 0.1)
        return {false, kDashedTurnedEndStrokePixels};
    // A round cap hides a turn by a hair over a hundredth of the curve only under a thin
    // stroke, or where it turns back further.
    if (capped && round && turn >= 115 && turn < kRoundCappedTurnedBack && hair > span / 100 && hair <= span / 20 &&
        w >= span * 0.2 && w <= span * 0.7)
        return {false, kRoundCappedTurnedEndStrokePixels};
    // A hook: a capped end of a short curve under a stroke far wider than it (the hunt's
    // 1205-1750, 1206-961 and 1134-972: turned 90-120° by a hair of a tenth of their curve,
    // strokes 1.3 to 3.3 times it, unlike at 64 and 256 px). Of 480 hooks drawn at 16 to
    // 256 px (curves of 0.5 to 2 units, strokes of 1 to 4, hairs of 0.01 and 0.1), those
    // turned 60° and more parted from 8 px of stroke and none under; turned 48° and 54°,
    // from 32 px; turned 30° to 42°, none up to 256 px. But hooks like the hunt's 1063-142 (a
    // curve of 2.3 units under a 3-unit stroke) turned 36-42° parted from 32 px of stroke,
    // turned 30° from 128 px, alike at 32 px (12 such hooks drawn at 16 to 1,024 px; 20°
    // parted at 128 px by a hair of 0.03 unit but not 0.1: left).
    if (w > span * 0.7) {
        if (!capped || round || turn < kHookTurn || hair > span / 4)
            return {};
        return {false, turn >= 60 ? kCurveEndStrokePixels : turn >= 34 ? 30 : kShallowHookStrokePixels};
    }
    // (A round cap or join hides a turn but where the hair is very short or the stroke very
    // wide.)
    const bool hidden = round && hair > span / 100;
    // Turned back on itself: a cusp up to a third of the curve from its end.
    if (turn >= 160 && hair <= span * 0.35 && (!hidden || w >= span * 0.4))
        return {false, kCurveEndStrokePixels};
    // A control point all but on its end: the engines take its direction otherwise.
    if ((!round && turn >= 55 && hair <= span / 10000) || (!round && turn >= 3 && hair <= span / 5000 && w >= span * 0.25))
        return {false, kCurveEndStrokePixels};
    const bool turned =
        (turn >= 130 && hair <= span / 10 && hair <= w / 2 && !hidden) ||
        // A sharp turn under a wider stroke, and a joined end's turn under a pointed join.
        (turn >= 40 && hair <= span / 20 && w >= span * 0.14 && !hidden) ||
        (!capped && !round && turn >= 40 && hair <= span / 10 && w >= span * 0.14) ||
        // A capped end under a stroke from a tenth of its curve (the hunt's 1067-14: 0.098,
        // unlike at 256 px, an 11-px stroke; 1023-1911 and 1017-914: 0.136 and 0.130).
        (capped && !round && turn >= 40 && hair <= span / 20 && w >= span * kCappedEndStrokeShare);
    if (!turned) {
        // A joined end so turned under a stroke from an eighth of its curve parts only once
        // the stroke is wider still (the flag lb: a round join turned 85° within a 250th of
        // the curve under 0.127 of it, alike up to a 19-px stroke, unlike from 26 px; the
        // same under a round cap, the hunt's 1023-1911 capped round, is alike at 80 px).
        if (!capped && turn >= 40 && hair <= span / 20 && w >= span * 0.12 && !hidden)
            return {false, kWideEndStrokePixels};
        return thin;
    }
    // Within a hundredth of the width (or turned back: from 140°, seen parting at 142° under
    // a stroke of 10.7 px), from the narrower strokes.
    // (A capped end turned square or more within a tenth of the width turns the end's face
    // with it: the hunt's 1066-662, under an eighth of its curve, unlike from a 4-px stroke
    // on a picture it half fills, by 34 pixels at 8 px.)
    const bool squared = capped && !round && turn >= 85 && hair <= w / 10;
    return {false, hair <= w / 100 || turn >= 140 || squared ? kCurveEndStrokePixels : kTurnedEndStrokePixels};
}

} // namespace

CurveEnds judgeCurveEnds(std::string_view d, const StrokeEnds& stroke)
{
    CurveEnds out;
    // The segments of the subpath being read, and whether a close ended it.
    std::vector<PathSegment> subpath;
    bool closed = false;
    // The way the subpath runs as it leaves the point its k-th segment starts at (past its
    // last segment: the close), and as it arrives there; 0 0 where unknown.
    // (A smooth cubic's first control point and an arc's way are not told: unknown.)
    const auto startWay = [](const PathSegment& t) -> std::array<double, 2> {
        if (t.command == 'S' || t.command == 'A')
            return {};
        for (int c = 0; c < t.controls; ++c)
            if (t.control[2 * c] != t.fromX || t.control[2 * c + 1] != t.fromY)
                return {t.control[2 * c] - t.fromX, t.control[2 * c + 1] - t.fromY};
        return {t.x - t.fromX, t.y - t.fromY};
    };
    const auto endWay = [](const PathSegment& t) -> std::array<double, 2> {
        if (t.command == 'A')
            return {};
        for (int c = t.controls - 1; c >= 0; --c)
            if (t.control[2 * c] != t.x || t.control[2 * c + 1] != t.y)
                return {t.x - t.control[2 * c], t.y - t.control[2 * c + 1]};
        return {t.x - t.fromX, t.y - t.fromY};
    };
    // The close's way from the last segment's end back to the start; 0 0 where they meet.
    const auto closeWay = [&]() -> std::array<double, 2> {
        return {subpath.front().fromX - subpath.back().x, subpath.front().fromY - subpath.back().y};
    };
    const auto leaving = [&](std::size_t k) -> std::array<double, 2> {
        if (k < subpath.size())
            return startWay(subpath[k]);
        const std::array<double, 2> close = closeWay();
        return close[0] != 0 || close[1] != 0 ? close : startWay(subpath.front());
    };
    const auto arriving = [&](std::size_t k) -> std::array<double, 2> {
        if (k > 0)
            return endWay(subpath[k - 1]);
        const std::array<double, 2> close = closeWay();
        return close[0] != 0 || close[1] != 0 ? close : endWay(subpath.back());
    };
    // A subpath all of whose segments come back to where they start, with a curve among
    // them that goes out: the canvas strokes its loop, librsvg (almost) nothing.
    const auto judgeSubpath = [&] {
        bool returning = !subpath.empty(), loops = false;
        for (std::size_t k = 0; k < subpath.size(); ++k) {
            const PathSegment& s = subpath[k];
            if (s.x != s.fromX || s.y != s.fromY)
                returning = false;
            else
                for (int c = 0; c < s.controls; ++c)
                    loops = loops || s.control[2 * c] != s.fromX || s.control[2 * c + 1] != s.fromY;
            if ((s.command != 'C' && s.command != 'S' && s.command != 'Q') || s.controls == 0)
                continue;
            // An end of an open subpath is capped; any other is joined.
            const bool startCapped = k == 0 && !closed, endCapped = k + 1 == subpath.size() && !closed;
            const double firstX = s.command == 'S' ? s.fromX : s.control[0];
            const double firstY = s.command == 'S' ? s.fromY : s.control[1];
            const double lastX = s.control[2 * (s.controls - 1)], lastY = s.control[2 * (s.controls - 1) + 1];
            // (A control point on its end but for the rounding of relative numbers counts as on it.)
            const auto hairOf = [](double x, double y, double cx, double cy) {
                const double hair = std::hypot(x - cx, y - cy);
                return hair <= 1e-6 * (1 + std::abs(x) + std::abs(y)) ? 0 : hair;
            };
            const double endHair = hairOf(s.x, s.y, lastX, lastY);
            const double startHair = s.command == 'S' ? 0 : hairOf(s.fromX, s.fromY, firstX, firstY);
            const double span = std::hypot(s.x - s.fromX, s.y - s.fromY);
            if (s.command == 'Q') {
                const double endTurn = turnBetween(s.x - lastX, s.y - lastY, lastX - s.fromX, lastY - s.fromY);
                const double startTurn = turnBetween(firstX - s.fromX, firstY - s.fromY, s.x - firstX, s.y - firstY);
                for (const auto& [hair, turn] : {std::pair{startHair, startTurn}, std::pair{endHair, endTurn}}) {
                    // (A control point a tenth of its curve away or more sets no end by a hair.)
                    if (!(hair > 0) || hair > span / 10)
                        continue;
                    // A stroke wide for its curve turning back within the hair: at every size.
                    if (hair <= stroke.width / 3 && turn >= 120 && stroke.width >= span * 0.2)
                        out.unsure = true;
                    // Under a stroke some pixels wide, a hair short beside its width (a
                    // thirtieth: seen parting at a fortieth; within a quarter of it where the
                    // end turns a right angle or more).
                    else if (hair <= stroke.width / 30 || (turn >= 80 && hair <= stroke.width / 4))
                        out.noteParting(stroke.width, turn >= 130 ? kQuadraticEndStrokePixels[0] : kQuadraticEndStrokePixels[1]);
                    // Below some pixels when it turns, a twentieth of that when it does not:
                    // noted as the hair that parts at kQuadraticHairPixels.
                    const double parting = turn >= 40 ? hair : hair * 20;
                    out.quadraticHair = out.quadraticHair > 0 ? std::min(out.quadraticHair, parting) : parting;
                }
                continue;
            }
            // The way a cubic arrives at its end (from the control point before the last, or
            // its start) and leaves its start.
            const double beforeX = s.controls == 2 && (s.control[0] != lastX || s.control[1] != lastY) ? s.control[0] : s.fromX;
            const double beforeY = s.controls == 2 && (s.control[0] != lastX || s.control[1] != lastY) ? s.control[1] : s.fromY;
            const double endTurn = turnBetween(s.x - lastX, s.y - lastY, lastX - beforeX, lastY - beforeY);
            const auto note = [&out, &stroke](Parting parting) {
                out.unsure = out.unsure || parting.always;
                if (parting.fromPixels > 0)
                    out.noteParting(stroke.width, parting.fromPixels);
            };
            // Whether the neighbour joined at an end leaves along the curve (`along`, the way it
            // runs past the hair) rather than along the hair.
            const auto following = [](std::array<double, 2> neighbour, double alongX, double alongY, double hairX,
                                      double hairY) {
                if (neighbour[0] == 0 && neighbour[1] == 0)
                    return false;
                const double turnAlong = turnBetween(alongX, alongY, neighbour[0], neighbour[1]);
                return turnAlong <= kFollowingJoinTurn &&
                       turnAlong <= turnBetween(hairX, hairY, neighbour[0], neighbour[1]) + 1e-9;
            };
            const std::array<double, 2> next = endCapped ? std::array<double, 2>{} : leaving(k + 1);
            note(cubicEndParts(endHair, endTurn, span, endCapped, stroke,
                               following(next, lastX - beforeX, lastY - beforeY, s.x - lastX, s.y - lastY)));
            if (s.command == 'C') {
                const bool same = s.control[2] == firstX && s.control[3] == firstY;
                const double afterX = same ? s.x : s.control[2], afterY = same ? s.y : s.control[3];
                const double startTurn = turnBetween(firstX - s.fromX, firstY - s.fromY, afterX - firstX, afterY - firstY);
                // (The neighbour before, run backwards.)
                std::array<double, 2> before = startCapped ? std::array<double, 2>{} : arriving(k);
                before = {-before[0], -before[1]};
                note(cubicEndParts(startHair, startTurn, span, startCapped, stroke,
                                   following(before, firstX - afterX, firstY - afterY, s.fromX - firstX, s.fromY - firstY)));
            }
        }
        out.unsure = out.unsure || (returning && loops);
        subpath.clear();
        closed = false;
    };
    // The last segment's command and its quadratic's control point (a smooth quadratic's mirror).
    char previous = 0;
    double quadraticX = 0, quadraticY = 0;
    forEachSegment(d, [&](const PathSegment& s) {
        if (s.command == 'M') {
            previous = 'M';
            judgeSubpath();
            return true;
        }
        if (s.command == 'Z') {
            previous = 'Z';
            closed = true;
            // (What follows a close starts a new subpath where this one began.)
            judgeSubpath();
            return true;
        }
        // A smooth quadratic is judged as the quadratic it draws: its control point mirrors the
        // last one through its start (found by the differential hunt: a hair before a
        // quadratic's end turns the smooth one after it at its start).
        PathSegment read = s;
        if (s.command == 'T') {
            const bool mirrored = previous == 'Q' || previous == 'T';
            read.command = 'Q';
            read.controls = 1;
            read.control[0] = mirrored ? 2 * s.fromX - quadraticX : s.fromX;
            read.control[1] = mirrored ? 2 * s.fromY - quadraticY : s.fromY;
        }
        previous = s.command;
        quadraticX = read.control[0];
        quadraticY = read.control[1];
        subpath.push_back(read);
        return true;
    });
    judgeSubpath();
    return out;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

OutlinePiece straightPiece(double x0, double y0, double x1, double y1)
{
    OutlinePiece p{x0, y0, x1, y1};
    p.startX = p.endX = x1 - x0;
    p.startY = p.endY = y1 - y0;
    p.length = std::hypot(x1 - x0, y1 - y0);
    return p;
}

// A cubic Bézier (quadratics raised to one) measured along 64 chords.
OutlinePiece curvePiece(const std::array<double, 8>& c)
{
    OutlinePiece p{c[0], c[1], c[6], c[7]};
    p.straight = false;
    p.curve = c;
    const auto at = [&](double t, int k) {
        const double u = 1 - t;
        return u * u * u * c[k] + 3 * u * u * t * c[k + 2] + 3 * u * t * t * c[k + 4] + t * t * t * c[k + 6];
    };
    double px = c[0], py = c[1];
    for (int i = 1; i <= 64; ++i) {
        const double x = at(i / 64.0, 0), y = at(i / 64.0, 1);
        p.length += std::hypot(x - px, y - py);
        px = x;
        py = y;
    }
    // The direction at each end: towards the first control point that is elsewhere.
    for (int k = 2; k <= 6; k += 2)
        if (c[k] != c[0] || c[k + 1] != c[1]) {
            p.startX = c[k] - c[0];
            p.startY = c[k + 1] - c[1];
            break;
        }
    for (int k = 4; k >= 0; k -= 2)
        if (c[k] != c[6] || c[k + 1] != c[7]) {
            p.endX = c[6] - c[k];
            p.endY = c[7] - c[k + 1];
            break;
        }
    return p;
}

// An ellipse as the engines outline it: four quarter arcs from its rightmost point, turning
// clockwise on the screen (a circle is one ellipse).
std::vector<Subpath> ellipseOutline(double cx, double cy, double rx, double ry)
{
    Subpath s;
    s.closed = true;
    for (int q = 0; q < 4; ++q) {
        const double a0 = q * kPi / 2, a1 = (q + 1) * kPi / 2;
        OutlinePiece p{cx + rx * std::cos(a0), cy + ry * std::sin(a0), cx + rx * std::cos(a1), cy + ry * std::sin(a1)};
        p.straight = false;
        p.startX = -rx * std::sin(a0);
        p.startY = ry * std::cos(a0);
        p.endX = -rx * std::sin(a1);
        p.endY = ry * std::cos(a1);
        p.length = 0;
        for (int i = 0; i < 64; ++i) {
            const double t0 = a0 + (a1 - a0) * i / 64, t1 = a0 + (a1 - a0) * (i + 1) / 64;
            p.length += std::hypot(rx * (std::cos(t1) - std::cos(t0)), ry * (std::sin(t1) - std::sin(t0)));
        }
        s.pieces.push_back(p);
    }
    return {s};
}

} // namespace

std::optional<std::vector<Subpath>> strokeOutline(const SVGElement& element)
{
    const std::string_view name = localName(element.name);
    const auto length = [&](const char* attr, double fallback) { return userUnits(element, attr, fallback); };
    if (name == "rect") {
        const auto x = length("x", 0), y = length("y", 0), w = length("width", 0), h = length("height", 0);
        const auto rx = length("rx", 0), ry = length("ry", 0);
        if (!x || !y || !w || !h || !rx || !ry || !(*w > 0) || !(*h > 0))
            return std::nullopt;
        if (*rx > 0 || *ry > 0)
            return std::nullopt; // (rounded corners are not outlined here)
        Subpath s;
        s.closed = true;
        const double x0 = *x, y0 = *y, x1 = *x + *w, y1 = *y + *h;
        s.pieces = {straightPiece(x0, y0, x1, y0), straightPiece(x1, y0, x1, y1), straightPiece(x1, y1, x0, y1),
                    straightPiece(x0, y1, x0, y0)};
        return std::vector<Subpath>{s};
    }
    if (name == "line") {
        const auto x1 = length("x1", 0), y1 = length("y1", 0), x2 = length("x2", 0), y2 = length("y2", 0);
        if (!x1 || !y1 || !x2 || !y2)
            return std::nullopt;
        return std::vector<Subpath>{Subpath{{straightPiece(*x1, *y1, *x2, *y2)}, false}};
    }
    if (name == "circle" || name == "ellipse") {
        const auto cx = length("cx", 0), cy = length("cy", 0);
        const auto rx = name == "circle" ? length("r", 0) : length("rx", -1);
        const auto ry = name == "circle" ? length("r", 0) : length("ry", -1);
        if (!cx || !cy || !rx || !ry)
            return std::nullopt;
        const double a = *rx < 0 ? *ry : *rx, b = *ry < 0 ? *rx : *ry;
        if (!(a > 0) || !(b > 0))
            return std::nullopt;
        return ellipseOutline(*cx, *cy, a, b);
    }
    if (name == "polyline" || name == "polygon") {
        const std::vector<double> n = parseNumberList(element.attr("points").value_or(""));
        if (n.size() < 4 || n.size() % 2)
            return std::nullopt;
        Subpath s;
        s.closed = name == "polygon";
        for (std::size_t k = 2; k + 1 < n.size(); k += 2)
            s.pieces.push_back(straightPiece(n[k - 2], n[k - 1], n[k], n[k + 1]));
        if (s.closed) {
            s.pieces.push_back(straightPiece(n[n.size() - 2], n[n.size() - 1], n[0], n[1]));
            s.pageCloseX = static_cast<double>(static_cast<float>(n[0])) - static_cast<float>(n[n.size() - 2]);
            s.pageCloseY = static_cast<double>(static_cast<float>(n[1])) - static_cast<float>(n[n.size() - 1]);
        }
        return std::vector<Subpath>{s};
    }
    if (name != "path")
        return std::nullopt;
    std::vector<Subpath> out;
    double lastControlX = 0, lastControlY = 0;
    char last = 0;
    // Where the page's reader is: it reads numbers in single precision and adds relative
    // ones to that, so a subpath that closes exactly may end a hair from its start there
    // (and one a millionth off may close exactly).
    float pageX = 0, pageY = 0, pageStartX = 0, pageStartY = 0;
    const auto pageMove = [&](const PathSegment& seg) {
        const auto at = [&](float from, double written, double to) {
            return seg.relative ? from + static_cast<float>(to - written) : static_cast<float>(to);
        };
        if (seg.command != 'V')
            pageX = at(pageX, seg.fromX, seg.x);
        if (seg.command != 'H')
            pageY = at(pageY, seg.fromY, seg.y);
    };
    const bool read = forEachSegment(element.attr("d").value_or(""), [&](const PathSegment& seg) {
        if (seg.command == 'M') {
            out.push_back({});
            last = 'M';
            pageMove(seg);
            pageStartX = pageX;
            pageStartY = pageY;
            return true;
        }
        if (seg.command == 'Z') {
            if (!out.empty() && !out.back().closed) {
                out.back().pageCloseX = static_cast<double>(pageStartX) - pageX;
                out.back().pageCloseY = static_cast<double>(pageStartY) - pageY;
            }
            pageX = pageStartX;
            pageY = pageStartY;
        } else {
            pageMove(seg);
        }
        if (out.empty() || out.back().closed)
            out.push_back({}); // a segment after a close starts where the last subpath began
        Subpath& s = out.back();
        OutlinePiece p;
        switch (seg.command) {
        case 'C':
            p = curvePiece({seg.fromX, seg.fromY, seg.control[0], seg.control[1], seg.control[2], seg.control[3], seg.x,
                            seg.y});
            lastControlX = seg.control[2];
            lastControlY = seg.control[3];
            break;
        case 'S': {
            // The first control point mirrors the last curve's second one.
            const double cx = last == 'C' || last == 'S' ? 2 * seg.fromX - lastControlX : seg.fromX;
            const double cy = last == 'C' || last == 'S' ? 2 * seg.fromY - lastControlY : seg.fromY;
            p = curvePiece({seg.fromX, seg.fromY, cx, cy, seg.control[0], seg.control[1], seg.x, seg.y});
            lastControlX = seg.control[0];
            lastControlY = seg.control[1];
            break;
        }
        case 'Q':
        case 'T': {
            const double qx = seg.command == 'Q' ? seg.control[0]
                              : last == 'Q' || last == 'T' ? 2 * seg.fromX - lastControlX
                                                           : seg.fromX;
            const double qy = seg.command == 'Q' ? seg.control[1]
                              : last == 'Q' || last == 'T' ? 2 * seg.fromY - lastControlY
                                                           : seg.fromY;
            p = curvePiece({seg.fromX, seg.fromY, seg.fromX + 2 * (qx - seg.fromX) / 3, seg.fromY + 2 * (qy - seg.fromY) / 3,
                            seg.x + 2 * (qx - seg.x) / 3, seg.y + 2 * (qy - seg.y) / 3, seg.x, seg.y});
            p.quadratic = true;
            lastControlX = qx;
            lastControlY = qy;
            break;
        }
        case 'A':
            // The direction at an arc's ends is not told here; its length only bounded.
            p = straightPiece(seg.fromX, seg.fromY, seg.x, seg.y);
            p.straight = false;
            p.startX = p.startY = p.endX = p.endY = 0;
            {
                Extent ignored;
                alongArc(seg, ignored, [&p](double x, double y) { p.arcPoints.push_back({x, y}); });
            }
            break;
        default: // L, H, V, Z
            p = straightPiece(seg.fromX, seg.fromY, seg.x, seg.y);
        }
        last = seg.command;
        s.pieces.push_back(p);
        if (seg.command == 'Z')
            s.closed = true;
        return true;
    });
    if (!read)
        return std::nullopt;
    return out;
}

std::optional<std::array<double, 2>> segmentCrossing(const std::array<double, 2>& a, const std::array<double, 2>& b,
                                                     const std::array<double, 2>& c, const std::array<double, 2>& d)
{
    const double rx = b[0] - a[0], ry = b[1] - a[1], sx = d[0] - c[0], sy = d[1] - c[1];
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return std::nullopt;
    const double t = ((c[0] - a[0]) * sy - (c[1] - a[1]) * sx) / denominator;
    const double u = ((c[0] - a[0]) * ry - (c[1] - a[1]) * rx) / denominator;
    if (!(t > 0 && t < 1 && u > 0 && u < 1))
        return std::nullopt;
    return std::array<double, 2>{a[0] + t * rx, a[1] + t * ry};
}

std::optional<FilledPolygon> filledPolygon(const Subpath& subpath)
{
    if (subpath.pieces.empty())
        return std::nullopt;
    FilledPolygon polygon;
    for (const OutlinePiece& piece : subpath.pieces) {
        if (!piece.straight)
            return std::nullopt;
        polygon.corners.push_back({piece.x0, piece.y0});
    }
    polygon.corners.push_back({subpath.pieces.back().x1, subpath.pieces.back().y1});
    for (std::size_t i = 0; i < polygon.corners.size(); ++i) {
        const auto& a = polygon.corners[i];
        const auto& b = polygon.corners[(i + 1) % polygon.corners.size()];
        polygon.twiceArea += a[0] * b[1] - b[0] * a[1];
    }
    return polygon;
}

std::optional<OutlineMeasure> measureOutline(const SVGElement& element)
{
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    OutlineMeasure out;
    for (const Subpath& s : *outline) {
        double twice = 0, length = 0, closing = 0;
        for (const OutlinePiece& p : s.pieces) {
            twice += p.x0 * p.y1 - p.x1 * p.y0;
            length += p.length;
        }
        if (!s.pieces.empty()) {
            const OutlinePiece &first = s.pieces.front(), &last = s.pieces.back();
            twice += last.x1 * first.y0 - first.x0 * last.y1;
            if (!s.closed)
                closing = std::hypot(first.x0 - last.x1, first.y0 - last.y1);
        }
        out.length += length;
        out.closingSides += closing;
        out.area += std::abs(twice) / 2;
        if (length + closing > 0)
            out.thinnestSubpath = std::min(out.thinnestSubpath, std::abs(twice) / (length + closing));
    }
    return out;
}

double twiceAreaAlongCurves(const Subpath& subpath)
{
    if (subpath.pieces.empty())
        return 0;
    const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    double area = 0;
    for (const OutlinePiece& piece : subpath.pieces) {
        const auto& k = piece.curve;
        const bool cubic = !piece.straight && k[0] == piece.x0 && k[1] == piece.y0 && k[6] == piece.x1 && k[7] == piece.y1;
        area += cubic ? (6 * cross(k[0], k[1], k[2], k[3]) + 3 * cross(k[0], k[1], k[4], k[5]) +
                         cross(k[0], k[1], k[6], k[7]) + 3 * cross(k[2], k[3], k[4], k[5]) +
                         3 * cross(k[2], k[3], k[6], k[7]) + 6 * cross(k[4], k[5], k[6], k[7])) / 10
                      : piece.x0 * piece.y1 - piece.x1 * piece.y0;
    }
    const OutlinePiece &first = subpath.pieces.front(), &last = subpath.pieces.back();
    return area + last.x1 * first.y0 - first.x0 * last.y1;
}

} // namespace norv
