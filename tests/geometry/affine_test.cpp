/*
 * Checks the 2D affine matrix and the parser that turns an SVG-style transform list into one such
 * matrix. Parsed results are compared with matrices written out by hand, or applied to points
 * whose images are easy to work out. The six numbers a to f map a point to (a·x + c·y + e, b·x +
 * d·y + f). Tests that involve angles allow a small tolerance, while those with whole numbers
 * compare exactly.
 */
#include "geometry/affine.h"

#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace norv {
namespace {

using C = PathCommand;

::testing::AssertionResult nearAffine(const Affine2D& m, const Affine2D& e)
{
    // The tolerance is needed because sines and cosines are rounded: the cosine of 90 degrees
    // comes out near 6e-17, not 0. On failure the message prints the matrix that was obtained.
    const double a[] = {m.a, m.b, m.c, m.d, m.e, m.f}, b[] = {e.a, e.b, e.c, e.d, e.e, e.f};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-12)
            return ::testing::AssertionFailure()
                   << "(" << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f << ")";
    return ::testing::AssertionSuccess();
}

TEST(TransformParser, ReadsTheTableOfCases)
{
    const double k45 = std::sqrt(0.5);
    // The table fixes how lenient the parser is. Function names ignore case, and unknown functions
    // are skipped. Stray text ends the list but keeps what came before, so "translate(5,5) 7
    // scale(2)" is just the translation. A non-number is dropped and later arguments move up, so
    // "translate(a, 5)" shifts x by 5. A matrix needs six numbers and ignores further ones.
    const std::vector<std::pair<const char*, Affine2D>> cases = {
        {"", {}},
        {"1 2", {}},
        {"scale 2", {}},
        {"translate(5,5) 7 scale(2)", Affine2D::translate(5, 5)},
        {"translate(10)", {1, 0, 0, 1, 10, 0}},
        {"translate(10 20) scale(2)", {2, 0, 0, 2, 10, 20}},
        {"SCALE(2,3)", {2, 0, 0, 3, 0, 0}},
        {"Scale (2 3)", {2, 0, 0, 3, 0, 0}},
        {"scale(2)", {2, 0, 0, 2, 0, 0}},
        {"scale()", {}},
        {"matrix(1 0 0 1 10)", {}},
        {"matrix(1,2,3,4,5,6,7)", {1, 2, 3, 4, 5, 6}},
        {"translate(a, 5)", Affine2D::translate(5, 0)},
        {"foo(1) translate(3)", Affine2D::translate(3, 0)},
        {"translateX(5)", {}},
        {"rotate(45", {k45, k45, -k45, k45, 0, 0}},
        {"rotate(90 10)", Affine2D::rotate(90)},
        {"rotate()", {}},
        {"skewX(45)", {1, 0, 1, 1, 0, 0}},
        {"skewY(45)", {1, 1, 0, 1, 0, 0}},
        {"skewx()", {}},
        {"translate(1,2)\n,\tscale(3)", {3, 0, 0, 3, 1, 2}},
        // Out of range numbers or an overflowing product make the whole list the identity.
        {"translate(1e999)", {}},
        {"translate(5) scale(1e999)", {}},
        {"rotate(1e308)", {}},
        {"scale(1e200) scale(1e200)", {}},
        {"matrix(1 0 0 1 1e308 0) translate(1e308)", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_TRUE(nearAffine(TransformParser::parse(text), expected)) << text;
}

TEST(TransformParser, RotationAboutACentre)
{
    // Relative to the centre the point is (10, 0); a quarter turn makes it (0, 10), and adding the
    // centre back gives (10, 20).
    auto [x, y] = TransformParser::parse("rotate(90 10 10)").apply(20, 10);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    // Positive angles turn +x towards +y.
    auto [px, py] = Affine2D::rotate(90).apply(1, 0);
    EXPECT_NEAR(px, 0, 1e-12);
    EXPECT_NEAR(py, 1, 1e-12);
    EXPECT_EQ(Affine2D::rotate(0), Affine2D::identity());
    EXPECT_TRUE(Affine2D::rotate(0).isIdentity());
}

TEST(Affine2D, ConcatAppliesTheRightOperandFirst)
{
    // Scaling first gives 1 · 2 + 10 = 12, while moving first gives (1 + 10) · 2 = 22.
    EXPECT_EQ(Affine2D::translate(10, 0).concat(Affine2D::scale(2, 2)).apply(1, 0), std::pair(12.0, 0.0));
    EXPECT_EQ(Affine2D::scale(2, 2).concat(Affine2D::translate(10, 0)).apply(1, 0), std::pair(22.0, 0.0));
    auto [x, y] = TransformParser::parse("translate(10 20) scale(2)").apply(1, 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 22);
}

TEST(Affine2D, AppliesToEveryPointOfEveryCommand)
{
    EXPECT_TRUE(Affine2D::translate(1, 1).apply(std::vector<PathCommand>{}).empty());
    // This matrix maps x to 2x + 1 and y to 3y + 1, so (2, 2) becomes (5, 7). Control points are
    // mapped like end points, and close has none to map.
    const auto m = Affine2D{2, 0, 0, 3, 1, 1};
    const std::vector<PathCommand> in = {C::moveTo(1, 1), C::lineTo(2, 2), C::curveTo(1, 0, 0, 1, 1, 1),
                                         C::quadTo(0, 0, 2, 1), C::close()};
    const std::vector<PathCommand> out = {C::moveTo(3, 4), C::lineTo(5, 7), C::curveTo(3, 1, 1, 4, 3, 4),
                                          C::quadTo(1, 1, 5, 4), C::close()};
    EXPECT_EQ(m.apply(in), out);
}

TEST(TransformParser, LongAndHostileListsStayBounded)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "translate(1) ";
    // Exact equality is fair here, since sums of whole numbers this small are exact in a double.
    EXPECT_EQ(TransformParser::parse(text), Affine2D::translate(100000, 0));
    // 262,144 open parentheses would exhaust the stack of a parser that recursed on each one; the
    // scale read before them must survive.
    std::string nested(1 << 18, '(');
    EXPECT_EQ(TransformParser::parse("scale(2) " + nested), Affine2D::scale(2, 2));
    EXPECT_EQ(TransformParser::parse("scale(" + std::string(1 << 18, ' ')), Affine2D{});
}

} // namespace
} // namespace norv
