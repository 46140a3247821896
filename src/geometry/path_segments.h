#pragma once
// An outline as subpaths of straight and cubic segments: what dashing a stroke and outlining
// it walk along.
#include "geometry/path_data.h"

#include <vector>

namespace norv::PathSegments {

struct Point {
    double x = 0, y = 0;
};

// A straight segment (c1 and c2 unused) or a cubic curve from p0 to p1.
struct Segment {
    bool cubic = false;
    Point p0, c1, c2, p1;

    // The point at parameter t in [0, 1].
    Point at(double t) const;
    // The part between parameters t0 and t1 (t0 <= t1), of the same kind.
    Segment part(double t0, double t1) const;
};

struct Subpath {
    Point start;
    std::vector<Segment> segments; // a closed subpath ends with the segment back to start
    bool closed = false;
    bool drawn = false; // a command after the move: "M1 1 Z" is a drawn subpath of no length
};

// The subpaths of absolute commands; quadratic curves become cubic ones, close adds the
// segment back to the subpath's start (when it has a length).
std::vector<Subpath> subpaths(const std::vector<PathCommand>& commands);

// A segment's arc length and the parameter at which it has run a given length, both exact
// to far below a millionth of the segment's size: for a curve, Gauss-Legendre quadrature on
// pieces halved until their sum no longer changes, and Newton steps within a piece.
class LengthTable {
public:
    explicit LengthTable(const Segment& segment);
    double length() const { return lengths_.back(); }
    // The parameter at which the segment has the given length from its start (0 and 1
    // beyond its ends).
    double parameterAt(double length) const;

private:
    Segment segment_;
    std::vector<double> parameters_; // the pieces' bounds, 0 to 1
    std::vector<double> lengths_;    // the length from the start to each bound
    double scale_ = 0;               // the control polygon's length: more than the curve's
};

} // namespace norv::PathSegments
