// Gradient geometry resolution.
#include "geometry/gradient_resolver.h"

#include <cmath>

namespace norv::GradientResolver {

namespace {

// Maps gradient points to shape space: T, then the bounding box when not in user space.
struct Mapper {
    Affine2D t;
    bool userSpace;
    PathBoundingBox box;

    // The transform comes first and the box second, the same order as in toShape. With an identity
    // transform, (0.5, 0.5) in a box at (10, 20) sized 40 by 60 lands on (30, 50).
    std::pair<double, double> operator()(double x, double y) const
    {
        auto [tx, ty] = t.apply(x, y);
        if (userSpace)
            return {tx, ty};
        return {box.minX + box.width() * tx, box.minY + box.height() * ty};
    }
};

Mapper mapper(const Affine2D& t, bool userSpace, const DrawableShape& shape)
{
    // In user space the box stays empty and the outline is not measured, since both readers of the
    // box check the units first.
    return {t, userSpace, userSpace ? PathBoundingBox{} : PathBoundingBox::of(shape.commands)};
}

Affine2D toShape(const Affine2D& t, bool userSpace, const DrawableShape& shape)
{
    if (userSpace)
        return t;
    const PathBoundingBox box = PathBoundingBox::of(shape.commands);
    // The left matrix takes the unit square onto the box; concat has it act after t.
    return Affine2D{box.width(), 0, 0, box.height(), box.minX, box.minY}.concat(t);
}

} // namespace

Affine2D toShapeSpace(const LinearGradient& g, const DrawableShape& shape)
{
    return toShape(g.gradientTransform, g.inUserSpace, shape);
}

Affine2D toShapeSpace(const RadialGradient& g, const DrawableShape& shape)
{
    return toShape(g.gradientTransform, g.inUserSpace, shape);
}

ResolvedLinear resolveLinear(const LinearGradient& g, const DrawableShape& shape)
{
    const Mapper map = mapper(g.gradientTransform, g.inUserSpace, shape);
    auto [x1, y1] = map(g.x1, g.y1);
    auto [x2, y2] = map(g.x2, g.y2);
    return {x1, y1, x2, y2};
}

ResolvedRadial resolveRadial(const RadialGradient& g, const DrawableShape& shape)
{
    const Mapper map = mapper(g.gradientTransform, g.inUserSpace, shape);
    auto [cx, cy] = map(g.cx, g.cy);
    auto [fx, fy] = map(g.fx, g.fy);
    const Affine2D& t = g.gradientTransform;
    // Root mean square of the transform's two scales, because the result has one radius: a pure
    // rotation gives 1, scales of 3 and 1 give about 2.24.
    const double scale = std::sqrt(t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / std::sqrt(2.0);
    double r = g.r * scale;
    if (!g.inUserSpace) {
        const double w = map.box.width(), h = map.box.height();
        // The box is averaged likewise: 30 by 40 turns r = 0.5 into 0.5 * 50 / sqrt(2), about
        // 17.7.
        r *= std::sqrt(w * w + h * h) / std::sqrt(2.0);
    }
    return {cx, cy, r, fx, fy};
}

} // namespace norv::GradientResolver
