/*
 * Checks how GradientResolver carries gradient coordinates over to a shape, in bounding-box units
 * and in user space. A test builds a shape, usually with box, passes it in with a gradient and
 * compares the resulting end points, centre or radius. toShapeSpace gives the same mapping as a
 * matrix, which is tested by applying it to points of the gradient. A separate test covers the raw
 * names of caps, joins and fill rules, and the equality of Paint values.
 */
#include "geometry/gradient_resolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norv {
namespace {

using C = PathCommand;

// Two opposite corners are enough, because the resolver needs only the extent of the points; the
// path is a single diagonal line, not a rectangle.
DrawableShape box(double x0, double y0, double x1, double y1)
{
    DrawableShape shape;
    shape.commands = {C::moveTo(x0, y0), C::lineTo(x1, y1)};
    return shape;
}

TEST(GradientResolver, LinearInBoundingBoxUnits)
{
    // The untouched gradient runs from (0,0) to (1,0) in fractions of the box, so its end lies at
    // x = 10 + 1 * 20 = 30 and y stays at 5.
    LinearGradient g;
    auto r = GradientResolver::resolveLinear(g, box(10, 5, 30, 15));
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 5);
    EXPECT_EQ(r.x2, 30);
    EXPECT_EQ(r.y2, 5);
    // The transform acts in the unit square before the box stretches it. Rotation about its middle
    // takes (0,0) to (1,0) and (1,0) to (1,1), which the box turns into (30,5) and (30,15).
    g.gradientTransform = TransformParser::parse("rotate(90, 0.5, 0.5)");
    r = GradientResolver::resolveLinear(g, box(10, 5, 30, 15));
    EXPECT_NEAR(r.x1, 30, 1e-9);
    EXPECT_NEAR(r.y1, 5, 1e-9);
    EXPECT_NEAR(r.x2, 30, 1e-9);
    EXPECT_NEAR(r.y2, 15, 1e-9);
}

TEST(GradientResolver, LinearInUserSpaceIgnoresTheBox)
{
    // The true flag selects user space, so only the translation acts: (2,3) becomes (3,4) and
    // (4,5) becomes (5,6).
    LinearGradient g{2, 3, 4, 5, {}, true, Affine2D::translate(1, 1)};
    auto r = GradientResolver::resolveLinear(g, box(100, 100, 200, 200));
    EXPECT_EQ(r.x1, 3);
    EXPECT_EQ(r.y1, 4);
    EXPECT_EQ(r.x2, 5);
    EXPECT_EQ(r.y2, 6);
}

TEST(GradientResolver, RadialRadiusFollowsTheNormalizedDiagonal)
{
    RadialGradient g;
    auto square = GradientResolver::resolveRadial(g, box(0, 0, 20, 20));
    EXPECT_NEAR(square.r, 10, 1e-9);
    EXPECT_EQ(square.cx, 10);
    EXPECT_EQ(square.fy, 10);
    auto wide = GradientResolver::resolveRadial(g, box(0, 0, 30, 10));
    // The length is sqrt((30² + 10²) / 2), about 22.36, and half of it gives a radius of about
    // 11.18. For the square above the same formula gives 20 and 10.
    EXPECT_NEAR(wide.r, 0.5 * std::sqrt(1000.0) / std::sqrt(2.0), 1e-9);
    RadialGradient user{5, 5, 4, 6, 6, {}, true, Affine2D::scale(2, 2)};
    // In user space the scale alone doubles the radius 4 to 8 and the focus 6 to 12.
    auto u = GradientResolver::resolveRadial(user, box(0, 0, 1, 1));
    EXPECT_NEAR(u.r, 8, 1e-9);
    EXPECT_EQ(u.fx, 12);
}

TEST(GradientResolver, ShapeWithoutPointsHasTheZeroBox)
{
    DrawableShape empty;
    // A close command carries no point, so there are no bounds to take; the results must be plain
    // zeros, not infinities or NaN.
    empty.commands = {C::close()};
    auto r = GradientResolver::resolveRadial(RadialGradient{}, empty);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.cy, 0);
    EXPECT_EQ(r.r, 0);
    auto l = GradientResolver::resolveLinear(LinearGradient{}, empty);
    EXPECT_EQ(l.x2, 0);
}

TEST(DrawableShape, RawValuesAndPaintEquality)
{
    // Raw names are matched with their case: evenOdd is the raw value, so the spelling evenodd is
    // refused.
    EXPECT_FALSE(lineCapFromRaw("Round"));
    EXPECT_EQ(lineCapFromRaw("round"), LineCap::round);
    EXPECT_EQ(rawValue(FillRule::evenOdd), "evenOdd");
    EXPECT_FALSE(fillRuleFromRaw("evenodd"));
    EXPECT_EQ(lineJoinFromRaw("bevel"), LineJoin::bevel);
    EXPECT_EQ(Paint::solid("#ff0000"), Paint::solid("#ff0000"));
    EXPECT_NE(Paint::solid("#ff0000"), Paint::none());
    EXPECT_EQ(Paint::none(), Paint::none());
    LinearGradient a;
    a.stops = {{0, "#ffffff", 1}, {1, "#000000", 0.5}};
    LinearGradient b = a;
    EXPECT_EQ(Paint::linearGradient(a), Paint::linearGradient(b));
    b.stops[1].opacity = 1;
    EXPECT_NE(Paint::linearGradient(a), Paint::linearGradient(b));
    // Copying a again undoes the opacity change, so that the transform is the only difference
    // tested next.
    b = a;
    b.gradientTransform = Affine2D::scale(1, 2);
    EXPECT_NE(Paint::linearGradient(a), Paint::linearGradient(b));
    EXPECT_NE(Paint::linearGradient(a), Paint::radialGradient({}));
}

// The circle resolveRadial gives loses an ellipse; the matrix keeps it: the gradient's
// circle of radius r maps onto the ellipse the renderer paints.
TEST(GradientResolver, ShapeSpaceMapKeepsEllipses)
{
    RadialGradient wide; // bounding-box units on a 30 by 10 box: an ellipse 15 by 5
    const Affine2D m = GradientResolver::toShapeSpace(wide, box(0, 0, 30, 10));
    // The point at the right end of the radius, (1, 0.5), lands on (30, 5), and the one at the
    // bottom, (0.5, 1), on (15, 10). Seen from the centre (15, 5) that is 15 across and 5 down.
    auto [rx, ry] = m.apply(wide.cx + wide.r, wide.cy);
    auto [tx, ty] = m.apply(wide.cx, wide.cy + wide.r);
    EXPECT_NEAR(rx, 30, 1e-9);
    EXPECT_NEAR(ry, 5, 1e-9);
    EXPECT_NEAR(tx, 15, 1e-9);
    EXPECT_NEAR(ty, 10, 1e-9);
    RadialGradient squeezed{5, 5, 5, 5, 5, {}, true, Affine2D::scale(1, 0.3)};
    // In user space the matrix is the gradient's own transform, and the distant box leaves no
    // trace in it.
    EXPECT_EQ(GradientResolver::toShapeSpace(squeezed, box(100, 100, 200, 200)), Affine2D::scale(1, 0.3));
    LinearGradient turned;
    turned.gradientTransform = TransformParser::parse("rotate(90, 0.5, 0.5)");
    // The unit end point (1,0) turns to (1,1) and then reaches the box corner (30,15), the same
    // end that resolveLinear gives for this gradient.
    auto [x, y] = GradientResolver::toShapeSpace(turned, box(10, 5, 30, 15)).apply(1, 0);
    EXPECT_NEAR(x, 30, 1e-9);
    EXPECT_NEAR(y, 15, 1e-9);
}

} // namespace
} // namespace norv
