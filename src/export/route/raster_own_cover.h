#pragma once
// Paint that hides the edges of shapes drawn over it. A shape clipped by its own outline
// loses alpha along its edges on the canvas (raster_structures.h); where opaque paint lies
// under such an edge by a pixel or more, the picture's alpha there stays whole and the edge
// shows only as a blend of two colours its neighbours span; where it lies over the edge,
// the edge does not show at all.
#include "export/route/raster_extent.h"
#include "export/route/raster_own_borders.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// A subpath as a polygon: its start, each curve at 16 points, each piece's end (closed as
// a fill closes it), in its own user units.
std::vector<std::array<double, 2>> flattenSubpath(const Subpath& subpath);
// Which side of its pieces a subpath's fill lies once placed by a matrix of determinant `det`:
// 1 left of the way a positive area winds, -1 right of it, 0 when it encloses no area.
double fillWinding(const Subpath& subpath, double det);

// The one element inside a clip path drawn in user space as it stands (no transform on it,
// not in bounding-box units); none when it holds another element or none.
const SVGElement* soleClipElement(const SVGElement& clipPath);

// Whether a fill (or a stop's colour) is surely opaque: a colour without alpha, or a
// gradient (`find` reads references) all of whose stops are such colours at full opacity.
bool opaquePaint(std::string_view value, const std::function<const SVGElement*(std::string_view)>& find);

// Whether a clip path is one rectangle holding the whole of the root's box (x, y, width,
// height; `ctm` maps the clipped element's units to the root's), as PDF imports frame a
// page: it cuts nothing that shows.
bool clipsNothingShown(const SVGElement& clipPath, const std::array<double, 6>& ctm, const std::array<double, 4>& box);

// A piece of an edge lying in opaque paint, and how deep: the distance from the piece to
// the paint's nearest border, in the root's user units.
struct CoveredEdge {
    double depth = 0, length = 0;
};

// The filled shapes known opaque that a document paints.
class OpaqueCover {
public:
    // Adds a shape (path, rectangle, polygon, circle or ellipse) filled opaquely whose user
    // units `ctm` maps to the root's.
    void add(const SVGElement& shape, const std::array<double, 6>& ctm);
    // The pieces of the given segments (x0, y0, x1, y1 in the root's user units: an edge of
    // `self`, a shape that may be among those added), each no longer than `step`: those lying
    // inside the paint added, each with its depth (the deepest of the paths holding it), and
    // those within `reach` of the border of another shape added, inside it or out, each with
    // its distance from the nearest such border and its depth.
    struct EdgesOver {
        std::vector<CoveredEdge> covered;
        std::vector<BorderEdge> along;
    };
    EdgesOver edgesOver(const std::vector<std::array<double, 4>>& segments, double step, double reach,
                        const SVGElement* self);
    // The first of those alone: the pieces lying inside the paint added, with their depth.
    std::vector<CoveredEdge> covered(const std::vector<std::array<double, 4>>& segments, double step)
    {
        return edgesOver(segments, step, 0, nullptr).covered;
    }
    bool empty() const { return shapes_.empty(); }

private:
    struct Shape {
        const SVGElement* path = nullptr;
        std::array<double, 6> ctm{};
        bool flattened = false;
        std::vector<std::vector<std::array<double, 2>>> rings; // closed, in root units
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    void flatten(Shape& shape) const;
    std::vector<Shape> shapes_;
};

} // namespace norv
