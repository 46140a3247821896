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
// The exact map from a gradient's own coordinates (x1 ... y2, or cx, cy, r, fx, fy) to the
// shape's coordinates: its gradient transform, then the shape's box in bounding-box units.
// Targets that take a gradient matrix draw elliptical and skewed gradients with it.
Affine2D toShapeSpace(const LinearGradient& gradient, const DrawableShape& shape);
Affine2D toShapeSpace(const RadialGradient& gradient, const DrawableShape& shape);
}

} // namespace norv
