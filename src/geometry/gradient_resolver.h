#pragma once
// Absolute gradient geometry for one shape: bounding-box units and gradient transforms resolved.
#include "geometry/drawable_shape.h"

namespace norv {

struct ResolvedLinear {
    double x1, y1, x2, y2;
};
struct ResolvedRadial {
    double cx, cy, r, fx, fy;
};

namespace GradientResolver {
// Start and end of a linear gradient in the shape's coordinates.
ResolvedLinear resolveLinear(const LinearGradient& gradient, const DrawableShape& shape);
// Centre, radius and focus of a radial gradient in the shape's coordinates; stays circular.
ResolvedRadial resolveRadial(const RadialGradient& gradient, const DrawableShape& shape);
}

} // namespace norv
