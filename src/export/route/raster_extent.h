#pragma once
// How far an element's drawing reaches, in its own user units, as the router estimates it
// before anything is drawn: an outer box that holds all of its geometry, and an inner box
// that the geometry surely reaches (so that a region measured in shares of the true
// bounding box is at least that share of the inner one). Used to tell whether a filter's
// region cuts into what its blur spreads.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

struct Extent {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;

    void add(double x, double y);
    void add(const Extent& other);
    double width() const { return empty ? 0 : x1 - x0; }
    double height() const { return empty ? 0 : y1 - y0; }
};

struct Extents {
    Extent outer, inner; // of the geometry
    double strokeReach = 0; // how far a stroke drawn along it reaches past it (half the widest)
};

// The id a local href names ("#id", by href or xlink:href); nothing for any other.
std::optional<std::string_view> hrefTarget(const SVGElement& element);

// The attribute `name` of `e` as a plain length in user units ("12", "12px"); `fallback`
// when absent, nothing for other units and shares.
std::optional<double> userUnits(const SVGElement& e, const char* name, std::optional<double> fallback);

// Finds the element of an id (for a use's target); nullptr when there is none.
using ElementLookup = std::function<const SVGElement*(std::string_view id)>;

// The element's extents in its own user space (before its own transform), from its
// geometry and, for a group, link or use, its children's under their transforms; nothing
// when they cannot be told (text, a nested viewport, lengths in units other than user
// units, markers). `strokeWidth` is the stroke it inherits (0 for none); strokes set
// inside count too, scaled by the transforms between.
std::optional<Extents> elementExtents(const SVGElement& element, const ElementLookup& lookup, double strokeWidth);

// The extents of a basic shape's own geometry (a path, rect, circle, ellipse, line, polyline
// or polygon) in its own user space, what its markers draw aside; nothing for other
// elements or when they cannot be told.
std::optional<Extents> shapeExtents(const SVGElement& shape, const ElementLookup& lookup);

// The extents of what a container (a symbol, a marker or a mask) holds, in its own user
// units, as a group's; nothing when they cannot be told. `inheritedWidth`: the stroke width
// its content inherits where it sets the stroke itself (by default `strokeWidth`, else 1).
std::optional<Extents> contentExtents(const SVGElement& container, const ElementLookup& lookup, double strokeWidth,
                                      std::optional<double> inheritedWidth = std::nullopt);

// A transform list as one matrix [a b c d e f]; nothing when it is not plain.
std::optional<std::array<double, 6>> transformMatrix(std::string_view list);

// The matrix `outer` × `inner`: user units of `inner`'s space in `outer`'s parent's.
std::array<double, 6> compose(const std::array<double, 6>& outer, const std::array<double, 6>& inner);

// Whether admitted path data has a segment that goes nowhere (its end, and its control
// points, where it starts), along which a turned marker has no direction of its own.
bool hasSegmentOfNoLength(std::string_view d);

// Whether admitted path data has a subpath that goes nowhere (a move then only closes or
// segments of no length), which the engines cap otherwise.
bool hasSubpathOfNoLength(std::string_view d);

// How a path is stroked where its curves end: the width, whether every cap and every join
// stated for it is round, and whether it is dashed.
struct StrokeEnds {
    double width = 1;
    bool roundCaps = false, roundJoins = false;
    bool dashed = false;
};

// Where the engines stroke a curve's end otherwise when a control point sets its direction
// from a hair away (measured by tools/hair_band.cpp, both engines drawing).
struct CurveEnds {
    // Otherwise at every size: a cubic end turned sharply within a hair under a stroke wide
    // for its curve, or a subpath of curves that each come back to where they start.
    bool unsure = false;
    // A quadratic's control point this close to one of its ends (within a tenth of the
    // curve, turning it; 0: none), in the path's units: the engines part while it spans
    // less than kQuadraticHairPixels (an end it does not turn counts twenty times as long).
    double quadraticHair = 0;
    // Otherwise at the scales (pixels per unit of the path) from this one on (0: none): an
    // end turned within a hair (or a cusp near it) that thin strokes draw alike and wider
    // ones do not.
    double partingScale = 0;

    // Notes an end of a stroke `width` wide that parts from `pixels` of it.
    void noteParting(double width, double pixels)
    {
        const double scale = pixels / width;
        partingScale = partingScale > 0 ? std::min(partingScale, scale) : scale;
    }
};

// A quadratic's end whose control point lies closer than this many pixels is stroked
// otherwise (measured up to 0.27 px, alike from 0.4 px on).
inline constexpr double kQuadraticHairPixels = 0.6;

// A curve's end of the band noted by partingScale is stroked otherwise from this many pixels
// of stroke width (measured parting from 10.7 px, alike at 5.3 px; the hunt's 1007-846, an
// end turned back 158° under a 6.9-px stroke, parted below 8 px).
inline constexpr double kCurveEndStrokePixels = 6;

// The curve ends of admitted path data stroked as `stroke` says.
CurveEnds judgeCurveEnds(std::string_view d, const StrokeEnds& stroke);

// One piece of an outline: where it starts and ends, its direction at each end (0 0 where
// it has none that the router tells: an arc), and its length (exact for a straight piece,
// measured along a fine polyline for a curve).
struct OutlinePiece {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double startX = 0, startY = 0, endX = 0, endY = 0;
    double length = 0;
    bool straight = true;
    bool quadratic = false; // a quadratic curve (Q or T)
    std::array<double, 8> curve{}; // a curve's start, control points and end (quadratics raised)
    std::vector<std::array<double, 2>> arcPoints{}; // points along an arc of path data, ends excluded
};
struct Subpath {
    std::vector<OutlinePiece> pieces;
    bool closed = false;
    // A closed path's closing segment as the web engine reads the data (in single precision):
    // from the last point to the start.
    double pageCloseX = 0, pageCloseY = 0;
};

// The box of path data's points placed by `m` (a b c d e f): its ends, control points and
// points along its arcs, each placed (tighter than its box placed, under a turn); nothing for
// S and T or data that does not read.
std::optional<Extent> placedPathPoints(std::string_view d, const std::array<double, 6>& m);

// The outline a stroke follows (its subpaths, each piece in order, from where the engines
// start it: a rectangle at its top left, clockwise), of a rect (not rounded), line, polyline,
// polygon, circle, ellipse or admitted path data, in user units; nothing for anything else,
// lengths in other units, or what does not read.
std::optional<std::vector<Subpath>> strokeOutline(const SVGElement& element);

// Calls `visit` with each closed subpath of `path`'s outline that has three pieces or more, the
// last straight (where `Z` closes it), while `strokeWidth` is a width.
template <typename Visit>
void forEachClosedSubpath(const SVGElement& path, double strokeWidth, Visit visit)
{
    if (!(strokeWidth > 0) || !std::isfinite(strokeWidth))
        return;
    if (const auto outline = strokeOutline(path))
        for (const Subpath& subpath : *outline)
            if (subpath.closed && subpath.pieces.size() >= 3 && subpath.pieces.back().straight)
                visit(subpath);
}

// A closed subpath's closing segment as the page reads it (in single precision), and the
// pieces either side of it.
struct PageClosingHair {
    double x, y, length;
    const OutlinePiece& before;
    const OutlinePiece& first;
};

// Calls `visit(subpath, hair)` for each subpath of forEachClosedSubpath's whose closing
// segment, as the page reads it, is a hair no longer than `longest` between pieces that
// each have a direction at it.
template <typename Visit>
void forEachPageClosingHair(const SVGElement& path, double strokeWidth, double longest, Visit visit)
{
    forEachClosedSubpath(path, strokeWidth, [&](const Subpath& subpath) {
        const double length = std::hypot(subpath.pageCloseX, subpath.pageCloseY);
        const OutlinePiece& before = subpath.pieces[subpath.pieces.size() - 2];
        const OutlinePiece& first = subpath.pieces.front();
        if (length > 0 && length <= longest && std::hypot(before.endX, before.endY) != 0 &&
            std::hypot(first.startX, first.startY) != 0)
            visit(subpath, PageClosingHair{subpath.pageCloseX, subpath.pageCloseY, length, before, first});
    });
}

// A straight subpath as a fill closes it: its corners (each piece's start, then the last
// piece's end) and twice the area they enclose, signed by the way they wind; nothing when a
// piece is a curve or there is no piece.
struct FilledPolygon {
    std::vector<std::array<double, 2>> corners;
    double twiceArea = 0;
};
std::optional<FilledPolygon> filledPolygon(const Subpath& subpath);

// Where segment a-b crosses segment c-d strictly inside both; nothing when they only touch or
// run along each other.
std::optional<std::array<double, 2>> segmentCrossing(const std::array<double, 2>& a, const std::array<double, 2>& b,
                                                     const std::array<double, 2>& c, const std::array<double, 2>& d);

// What an outline encloses and how long it is: the area of the polygon of its pieces' ends
// (each subpath closed), the length of its pieces, and the sides that close its open subpaths.
struct OutlineMeasure {
    double area = 0, length = 0, closingSides = 0;
    // The least of each subpath's mean width (twice its area over its length, closed), as
    // though each were filled alone.
    double thinnestSubpath = std::numeric_limits<double>::infinity();
};
// The measure of `element`'s strokeOutline; nothing when it does not read.
std::optional<OutlineMeasure> measureOutline(const SVGElement& element);

// Twice the signed area a subpath encloses, closed, along its cubic pieces (a curve bulging
// off its chord encloses that bulge) and along the chords of the others.
double twiceAreaAlongCurves(const Subpath& subpath);

} // namespace norv
