/*
 * Places drag handles on basic shapes and paths and turns the movement of one handle into new
 * attribute text. A call enters through the HandleAdapter functions, which look up one shared,
 * stateless adapter by element name. Its layout reads the attributes into handle positions, and
 * its applyDrag reads the start attributes again, adds the movement and returns the changed
 * attributes by name. Polygon vertices and path points are tied to their handles by index alone,
 * so layout and applyDrag have to parse the same text in the same way. An empty result means the
 * drag changes nothing.
 */
#include "geometry/shape_adapters.h"

#include "geometry/path_data.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {
using K = HandleID::Kind;

// Whole units unless snapping is off; halves away from zero (std::round).
HandleDelta snapped(HandleDelta d, bool snap)
{
    // It is the movement that gets rounded, not the resulting coordinate: x 10.3 dragged by 2.6
    // lands on 13.3, so an off-grid shape keeps its fraction.
    return snap ? HandleDelta{std::round(d.dx), std::round(d.dy)} : d;
}

double num(const HandleAttrs& attrs, std::string_view name)
{
    return attrDouble(attrs, name, 0);
}

std::vector<HandlePoint> pointsOf(const HandleAttrs& attrs)
{
    // Without the attribute the list is empty, so layout shows no handles and a vertex drag fails
    // its range test.
    auto it = attrs.find("points");
    return it == attrs.end() ? std::vector<HandlePoint>{} : parsePoints(it->second);
}

// Up, right, down, left of a centre: the radius handles of circles and ellipses.
std::vector<HandlePosition> radiusLayout(double cx, double cy, double rx, double ry)
{
    // The centre comes last and so lies on top: at radius 0 the five handles coincide, and this is
    // the one that stays visible.
    return {
        {K::n, {cx, cy - ry}, HandleVisual::square},
        {K::e, {cx + rx, cy}, HandleVisual::square},
        {K::s, {cx, cy + ry}, HandleVisual::square},
        {K::w, {cx - rx, cy}, HandleVisual::square},
        {K::center, {cx, cy}, HandleVisual::circle},
    };
}
} // namespace

std::vector<HandlePosition> RectAdapter::layout(const HandleBoundsPayload& payload) const
{
    const auto& a = payload.attrs;
    double x = num(a, "x"), y = num(a, "y"), w = num(a, "width"), h = num(a, "height");
    double rx = num(a, "rx");
    // The radius handle follows the corners because it shares their places at the extremes: at rx
    // 0 it covers nw, at half the width it covers n. Its offset is capped at w / 2, so x 10, width
    // 40 and rx 30 put it at 30 instead of 40.
    return {
        {K::nw, {x, y}, HandleVisual::square},
        {K::n, {x + w / 2, y}, HandleVisual::square},
        {K::ne, {x + w, y}, HandleVisual::square},
        {K::e, {x + w, y + h / 2}, HandleVisual::square},
        {K::se, {x + w, y + h}, HandleVisual::square},
        {K::s, {x + w / 2, y + h}, HandleVisual::square},
        {K::sw, {x, y + h}, HandleVisual::square},
        {K::w, {x, y + h / 2}, HandleVisual::square},
        {K::rectRadius, {x + std::min(rx, w / 2), y}, HandleVisual::circle},
    };
}

HandleChanges RectAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    auto [dx, dy] = snapped(docDelta, snap);
    double x = num(startAttrs, "x"), y = num(startAttrs, "y");
    double w = num(startAttrs, "width"), h = num(startAttrs, "height");
    // A handle changes just the edges it touches. Moving the left or top edge shifts the position
    // and takes the same amount off the size, which keeps the opposite edge in place: x 10, width
    // 20 with w dragged by 5 gives x 15, width 15, and the right edge stays at 30.
    switch (handle.kind()) {
    case K::rectRadius: {
        // Horizontal movement alone sets the radius. With width 40 and rx 5, a dx of 30 gives 35,
        // cut to 20. The lower bound is applied last, so a negative width still ends at 0.
        double r = std::max(std::min(num(startAttrs, "rx") + dx, w / 2), 0.0);
        // Both radii are written, so an element that had a different ry gets equal ones from the
        // first drag on.
        return {{"rx", fmtCoord(r)}, {"ry", fmtCoord(r)}};
    }
    case K::nw: x += dx; y += dy; w -= dx; h -= dy; break;
    case K::n: y += dy; h -= dy; break;
    case K::ne: y += dy; w += dx; h -= dy; break;
    case K::e: w += dx; break;
    case K::se: w += dx; h += dy; break;
    case K::s: h += dy; break;
    case K::sw: x += dx; w -= dx; h += dy; break;
    case K::w: x += dx; w -= dx; break;
    case K::center: x += dx; y += dy; break;
    default:
        return {};
    }
    // Past the opposite edge the rectangle flips rather than taking a negative size.
    if (w < 0) {
        // At this point x is still the edge where the negative width began. With x 10 and width
        // 20, dragging e by -30 gives width -10, then x 0 and width 10: the old left edge has
        // become the right one.
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // A rectangle of zero width or height is not rendered, so both sizes get a floor. This has to
    // follow the flip, which would otherwise see negative sizes already raised. x and y are not
    // adjusted, so the added size extends to the right and down.
    double minimum = snap ? 1.0 : 0.1;
    w = std::max(w, minimum);
    h = std::max(h, minimum);
    return {{"x", fmtCoord(x)}, {"y", fmtCoord(y)}, {"width", fmtCoord(w)}, {"height", fmtCoord(h)}};
}

std::vector<HandlePosition> CircleAdapter::layout(const HandleBoundsPayload& payload) const
{
    const auto& a = payload.attrs;
    double r = num(a, "r");
    return radiusLayout(num(a, "cx"), num(a, "cy"), r, r);
}

HandleChanges CircleAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    auto [dx, dy] = snapped(docDelta, snap);
    double r = num(startAttrs, "r");
    // Unlike the rectangle, a circle does not flip: r 10 with e dragged by -15 stops at 0.
    auto radius = [](double value) { return HandleChanges{{"r", fmtCoord(std::max(value, 0.0))}}; };
    // The centre is not among the changes of a radius drag, so the shape grows on both sides: e
    // dragged by 5 widens it by 10. y runs downward, so n subtracts dy, and an upward drag of -4
    // makes the radius 4 larger.
    switch (handle.kind()) {
    case K::n: return radius(r - dy);
    case K::e: return radius(r + dx);
    case K::s: return radius(r + dy);
    case K::w: return radius(r - dx);
    case K::center:
        return {{"cx", fmtCoord(num(startAttrs, "cx") + dx)}, {"cy", fmtCoord(num(startAttrs, "cy") + dy)}};
    default:
        return {};
    }
}

std::vector<HandlePosition> EllipseAdapter::layout(const HandleBoundsPayload& payload) const
{
    const auto& a = payload.attrs;
    return radiusLayout(num(a, "cx"), num(a, "cy"), num(a, "rx"), num(a, "ry"));
}

HandleChanges EllipseAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    auto [dx, dy] = snapped(docDelta, snap);
    double rx = num(startAttrs, "rx"), ry = num(startAttrs, "ry");
    // The result names just the dragged axis; the other radius is absent from it and so is not
    // part of the change.
    auto one = [](const char* name, double value) { return HandleChanges{{name, fmtCoord(std::max(value, 0.0))}}; };
    switch (handle.kind()) {
    case K::n: return one("ry", ry - dy);
    case K::e: return one("rx", rx + dx);
    case K::s: return one("ry", ry + dy);
    case K::w: return one("rx", rx - dx);
    case K::center:
        return {{"cx", fmtCoord(num(startAttrs, "cx") + dx)}, {"cy", fmtCoord(num(startAttrs, "cy") + dy)}};
    default:
        return {};
    }
}

std::vector<HandlePosition> LineAdapter::layout(const HandleBoundsPayload& payload) const
{
    const auto& a = payload.attrs;
    return {
        {K::lineStart, {num(a, "x1"), num(a, "y1")}, HandleVisual::square},
        {K::lineEnd, {num(a, "x2"), num(a, "y2")}, HandleVisual::square},
    };
}

HandleChanges LineAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    // Plain variables: lambdas capture them on every compiler (clang before 16 cannot
    // capture structured bindings).
    const auto [sdx, sdy] = snapped(docDelta, snap);
    const double dx = sdx, dy = sdy;
    HandleChanges changes;
    // Reads from the start attributes and writes under the same names, so the two calls for the
    // center handle fill four separate keys without affecting each other.
    auto move = [&](const char* xName, const char* yName) {
        changes[xName] = fmtCoord(num(startAttrs, xName) + dx);
        changes[yName] = fmtCoord(num(startAttrs, yName) + dy);
    };
    switch (handle.kind()) {
    case K::lineStart: move("x1", "y1"); break;
    case K::lineEnd: move("x2", "y2"); break;
    case K::center: move("x1", "y1"); move("x2", "y2"); break;
    default: break;
    }
    return changes;
}

std::vector<HandlePosition> PolygonAdapter::layout(const HandleBoundsPayload& payload) const
{
    std::vector<HandlePosition> handles;
    auto points = pointsOf(payload.attrs);
    // The vertex index is the point's place in the parsed list, and applyDrag uses it to find the
    // point again.
    for (std::size_t i = 0; i < points.size(); ++i)
        handles.push_back({HandleID::vertex(static_cast<int>(i)), points[i], HandleVisual::square});
    return handles;
}

HandleChanges PolygonAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    auto [dx, dy] = snapped(docDelta, snap);
    auto points = pointsOf(startAttrs);
    if (handle.kind() == K::vertex) {
        // The index comes with the handle and need not fit the start attributes: index 3 with
        // three points changes nothing.
        int i = handle.index();
        if (i < 0 || static_cast<std::size_t>(i) >= points.size())
            return {};
        points[i].x += dx;
        points[i].y += dy;
    } else if (handle.kind() == K::center) {
        for (auto& p : points) {
            p.x += dx;
            p.y += dy;
        }
    } else {
        return {};
    }
    // The points share one attribute, so moving a single vertex rewrites the whole list.
    return {{"points", serializePoints(points)}};
}

std::vector<HandlePosition> PathAdapter::layout(const HandleBoundsPayload& payload) const
{
    auto it = payload.attrs.find("d");
    auto commands = PathParser::parse(it == payload.attrs.end() ? std::string_view() : std::string_view(it->second));
    std::vector<HandlePosition> handles;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const auto& c = commands[k];
        // The index counts commands, not handles. Close takes a number without getting a handle,
        // so "M0,0 L10,0 Z M5,5" has anchors 0, 1 and 3.
        int i = static_cast<int>(k);
        switch (c.kind) {
        case PathCommand::Kind::moveTo:
        case PathCommand::Kind::lineTo:
            handles.push_back({HandleID::pathAnchor(i), {c.v[0], c.v[1]}, HandleVisual::square});
            break;
        case PathCommand::Kind::curveTo:
            // Controls are added before their anchor, so the anchor stays on top where they
            // coincide.
            handles.push_back({HandleID::pathControl(i, 0), {c.v[0], c.v[1]}, HandleVisual::circle});
            handles.push_back({HandleID::pathControl(i, 1), {c.v[2], c.v[3]}, HandleVisual::circle});
            handles.push_back({HandleID::pathAnchor(i), {c.v[4], c.v[5]}, HandleVisual::square});
            break;
        case PathCommand::Kind::quadTo:
            handles.push_back({HandleID::pathControl(i, 0), {c.v[0], c.v[1]}, HandleVisual::circle});
            handles.push_back({HandleID::pathAnchor(i), {c.v[2], c.v[3]}, HandleVisual::square});
            break;
        case PathCommand::Kind::close:
            break;
        }
    }
    return handles;
}

HandleChanges PathAdapter::applyDrag(HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap) const
{
    // Plain variables: lambdas capture them on every compiler (clang before 16 cannot
    // capture structured bindings).
    const auto [sdx, sdy] = snapped(docDelta, snap);
    const double dx = sdx, dy = sdy;
    auto it = startAttrs.find("d");
    // Parsing the start text again yields the same command indexes layout gave out, provided the
    // text is the same.
    auto commands = PathParser::parse(it == startAttrs.end() ? std::string_view() : std::string_view(it->second));
    // Moves the point stored at payload slots (slot, slot + 1).
    auto move = [&](PathCommand& c, int slot) {
        c.v[slot] += dx;
        c.v[slot + 1] += dy;
    };
    auto inRange = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < commands.size(); };
    using PK = PathCommand::Kind;
    switch (handle.kind()) {
    case K::pathAnchor: {
        if (!inRange(handle.index()))
            return {};
        PathCommand& c = commands[handle.index()];
        // Only the end point moves; neighbouring control points stay where they are.
        if (c.kind == PK::moveTo || c.kind == PK::lineTo)
            move(c, 0);
        else if (c.kind == PK::curveTo)
            move(c, 4);
        else if (c.kind == PK::quadTo)
            move(c, 2);
        break;
    }
    case K::pathControl: {
        if (!inRange(handle.index()))
            return {};
        // A quadratic curve has one control point, whatever control number the handle carries. For
        // a cubic, 0 selects slots 0 and 1, another number slots 2 and 3. Other kinds are left
        // unmoved, though d is still written back.
        PathCommand& c = commands[handle.index()];
        if (c.kind == PK::quadTo)
            move(c, 0);
        else if (c.kind == PK::curveTo)
            move(c, handle.control() == 0 ? 0 : 2);
        break;
    }
    // Stepping up to valueCount leaves unused slots at 0, which matters because command equality
    // compares the whole payload. A quadratic curve moves slots 0 and 2, a close none.
    case K::center:
        for (auto& c : commands)
            for (int slot = 0; slot < c.valueCount(); slot += 2)
                move(c, slot);
        break;
    default:
        return {};
    }
    // The path is written anew in absolute form: relative commands in the start text come back
    // absolute, and fractions are cut to three decimals.
    return {{"d", PathSerializer::serialize(commands)}};
}

const HandleShapeAdapter* handleAdapterFor(std::string_view kind)
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // pointer but must not delete it. Sharing works because the adapters have no fields.
    static const RectAdapter rect;
    static const CircleAdapter circle;
    static const EllipseAdapter ellipse;
    static const LineAdapter line;
    static const PolygonAdapter polygon;
    static const PathAdapter path;
    if (kind == "rect")
        return &rect;
    if (kind == "circle")
        return &circle;
    if (kind == "ellipse")
        return &ellipse;
    if (kind == "line")
        return &line;
    if (kind == "polygon" || kind == "polyline")
        return &polygon;
    if (kind == "path")
        return &path;
    return nullptr;
}

namespace HandleAdapter {

std::vector<HandlePosition> layout(const HandleBoundsPayload& payload)
{
    // Positions are plain attribute coordinates with no transform applied, so on a transformed
    // element the handles would sit away from the drawn shape.
    if (payload.hasTransform)
        return {};
    const HandleShapeAdapter* adapter = handleAdapterFor(payload.kind);
    return adapter ? adapter->layout(payload) : std::vector<HandlePosition>{};
}

HandleChanges applyDrag(std::string_view kind, HandleID handle, const HandleAttrs& startAttrs, HandleDelta docDelta, bool snap)
{
    // No transform is known here; the caller has to avoid dragging handles that layout did not
    // offer.
    const HandleShapeAdapter* adapter = handleAdapterFor(kind);
    return adapter ? adapter->applyDrag(handle, startAttrs, docDelta, snap) : HandleChanges{};
}

} // namespace HandleAdapter

} // namespace norv
