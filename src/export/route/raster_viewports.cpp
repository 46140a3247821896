#include "export/route/raster_viewports.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_told_paint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace norv {

std::optional<std::array<double, 6>> nestedViewportMatrix(const SVGElement& svg)
{
    const std::optional<double> x = userUnits(svg, "x", 0.0), y = userUnits(svg, "y", 0.0);
    const std::optional<double> width = userUnits(svg, "width", std::nullopt);
    const std::optional<double> height = userUnits(svg, "height", std::nullopt);
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0))
        return std::nullopt;
    return viewBoxPlacement(svg, *x, *y, *width, *height);
}

std::optional<std::array<double, 6>> viewBoxPlacement(const SVGElement& boxed, double x, double y, double width,
                                                      double height)
{
    const std::string* box = boxed.findAttr("viewBox");
    if (!box)
        return std::array<double, 6>{1, 0, 0, 1, x, y};
    const std::vector<double> n = parseNumberList(*box);
    if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0) || !(width > 0) || !(height > 0))
        return std::nullopt;
    double sx = width / n[2], sy = height / n[3];
    const std::string aspect(cssTrim(boxed.attr("preserveAspectRatio").value_or("xMidYMid meet")));
    double alignX = 0, alignY = 0;
    if (aspect != "none") {
        sx = sy = aspect.find("slice") != std::string::npos ? std::max(sx, sy) : std::min(sx, sy);
        const auto share = [&](const char* min, const char* max) {
            return aspect.find(min) != std::string::npos ? 0.0 : aspect.find(max) != std::string::npos ? 1.0 : 0.5;
        };
        alignX = share("xMin", "xMax") * (width - n[2] * sx);
        alignY = share("YMin", "YMax") * (height - n[3] * sy);
    }
    return std::array<double, 6>{sx, 0, 0, sy, x + alignX - sx * n[0], y + alignY - sy * n[1]};
}

std::optional<Extent> rectangleInOwnUnits(const Extent& clip, const std::array<double, 6>& given)
{
    // (A quarter turn keeps axes too: its cosine, computed, is a hair off zero.)
    std::array<double, 6> t = given;
    const double size = std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) + std::abs(t[3]);
    for (int k = 0; k < 4; ++k)
        if (std::abs(t[k]) <= 1e-12 * size)
            t[k] = 0;
    const double det = t[0] * t[3] - t[1] * t[2];
    const bool keepsAxes = (t[1] == 0 && t[2] == 0) || (t[0] == 0 && t[3] == 0);
    if (clip.empty || !keepsAxes || !(std::abs(det) > 0))
        return std::nullopt;
    Extent out;
    for (const double x : {clip.x0, clip.x1})
        for (const double y : {clip.y0, clip.y1}) {
            const double dx = x - t[4], dy = y - t[5];
            out.add((t[3] * dx - t[2] * dy) / det, (t[0] * dy - t[1] * dx) / det);
        }
    return out;
}

namespace {

// The sides of an outline as a fill closes it, each as its two ends, leaving out straight
// subpaths that enclose nothing (a line among the shapes fills nothing); a curve adds its ends
// and control points (or points along an arc) as sides of no length, which bound where it runs.
std::optional<std::vector<std::array<double, 2>>> filledSides(const SVGElement& shape)
{
    std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    std::vector<std::array<double, 2>> sides;
    // (A rounded rect as the rect less its corners' squares, and those squares' corners, which
    // bound its arcs.)
    if (const std::optional<RoundedRectPaint> rounded = outline ? std::nullopt : roundedRectPaint(shape)) {
        outline = rounded->told;
        for (const Subpath& square : rounded->corners)
            for (const OutlinePiece& piece : square.pieces) {
                sides.push_back({piece.x0, piece.y0});
                sides.push_back({piece.x0, piece.y0});
            }
    }
    if (!outline)
        return std::nullopt;
    for (const Subpath& subpath : *outline) {
        if (subpath.pieces.empty())
            continue;
        if (const std::optional<FilledPolygon> polygon = filledPolygon(subpath)) {
            if (!(std::abs(polygon->twiceArea) > 1e-12))
                continue;
            const std::vector<std::array<double, 2>>& corners = polygon->corners;
            for (std::size_t i = 0; i < corners.size(); ++i) {
                sides.push_back(corners[i]);
                sides.push_back(corners[(i + 1) % corners.size()]);
            }
            continue;
        }
        const auto point = [&sides](double x, double y) {
            sides.push_back({x, y});
            sides.push_back({x, y});
        };
        for (const OutlinePiece& piece : subpath.pieces) {
            if (piece.straight) {
                sides.push_back({piece.x0, piece.y0});
                sides.push_back({piece.x1, piece.y1});
                continue;
            }
            // (A curve's ends are no side of it: a curve touching an edge at its ends is drawn alike.)
            point(piece.x0, piece.y0);
            point(piece.x1, piece.y1);
            if (!piece.arcPoints.empty()) {
                for (const std::array<double, 2>& a : piece.arcPoints)
                    point(a[0], a[1]);
            } else {
                point(piece.curve[2], piece.curve[3]);
                point(piece.curve[4], piece.curve[5]);
            }
        }
        sides.push_back({subpath.pieces.back().x1, subpath.pieces.back().y1});
        sides.push_back({subpath.pieces.front().x0, subpath.pieces.front().y0});
    }
    return sides;
}

// Whether a shape whose fill's sides are `sides` lies outside `clip` (one of a clip path's shapes,
// placed by `placed`, the clip path's transform) with a side along one of its edges.
bool alongClipEdge(const std::vector<std::array<double, 2>>& sides, const SVGElement& clip,
                   const std::array<double, 6>& placed)
{
    // The clip's own transforms place its corners in the element's units (a mirrored clip
    // meeting the shape along its edge parts as one written in place).
    const std::optional<std::array<double, 6>> own = transformMatrix(clip.attr("transform").value_or(""));
    if (!own)
        return false;
    const std::optional<std::vector<Subpath>> clipOutline = strokeOutline(clip);
    if (!clipOutline || clipOutline->size() != 1)
        return false;
    // Its corners as the fill closes it (an open subpath along its closing side too), those a
    // piece of no length repeats once.
    const std::optional<FilledPolygon> polygon = filledPolygon(clipOutline->front());
    if (!polygon)
        return false;
    std::vector<std::array<double, 2>> corners;
    const auto place = [](const std::array<double, 6>& m, const std::array<double, 2>& p) {
        return std::array<double, 2>{m[0] * p[0] + m[2] * p[1] + m[4], m[1] * p[0] + m[3] * p[1] + m[5]};
    };
    for (const std::array<double, 2>& corner : polygon->corners)
        if (const std::array<double, 2> c = place(placed, place(*own, corner)); corners.empty() || c != corners.back())
            corners.push_back(c);
    while (corners.size() > 1 && corners.back() == corners.front())
        corners.pop_back();
    if (corners.size() < 3)
        return false;
    const std::size_t n = corners.size();
    double size = 0;
    for (const auto& c : corners)
        size = std::max({size, std::abs(c[0]), std::abs(c[1])});
    const double slack = 1e-9 * std::max(1.0, size);
    // The clip convex, and the side its inside lies on.
    int turn = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        const auto& c = corners[(i + 2) % n];
        const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        if (std::abs(cross) <= slack * slack)
            continue;
        const int sign = cross > 0 ? 1 : -1;
        if (turn != 0 && sign != turn)
            return false;
        turn = sign;
    }
    if (turn == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        // How far a point lies inside the edge's line (negative: outside).
        const auto inside = [&](const std::array<double, 2>& p) {
            return turn * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) / length;
        };
        bool outside = true, onEdge = false;
        for (std::size_t k = 0; k + 1 < sides.size() && outside; k += 2) {
            const auto& p = sides[k];
            const auto& q = sides[k + 1];
            outside = inside(p) <= slack && inside(q) <= slack;
            // A side along the edge's line, overlapping the edge by some length.
            if (std::abs(inside(p)) <= slack && std::abs(inside(q)) <= slack) {
                const auto along = [&](const std::array<double, 2>& r) {
                    return ((r[0] - a[0]) * (b[0] - a[0]) + (r[1] - a[1]) * (b[1] - a[1])) / length;
                };
                const double from = std::min(along(p), along(q)), to = std::max(along(p), along(q));
                onEdge = onEdge || std::min(to, length) - std::max(from, 0.0) > slack;
            }
        }
        if (outside && onEdge)
            return true;
    }
    return false;
}

} // namespace

bool filledSideAlongClipEdge(const SVGElement& element, const SVGElement& clipPath)
{
    if (element.hasAttr("transform") || cssTrim(clipPath.attr("clipPathUnits").value_or("")) == "objectBoundingBox")
        return false;
    const std::optional<std::array<double, 6>> placed = transformMatrix(clipPath.attr("transform").value_or(""));
    const std::optional<std::vector<std::array<double, 2>>> points = filledSides(element);
    if (!placed || !points || points->empty())
        return false;
    // Any of the clip's shapes the element lies outside along an edge of (the others clip
    // elsewhere: a mirrored rectangle and a circle away from the shape part as the rectangle).
    for (const SVGNode& node : clipPath.children)
        if (const SVGElement* clip = node.asElement(); clip && alongClipEdge(*points, *clip, *placed))
            return true;
    return false;
}

} // namespace norv
