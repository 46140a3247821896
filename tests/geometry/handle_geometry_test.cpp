// Handle geometry: numbers, point lists, the matrix, layouts, cursors, readouts and
// rotation transforms.
#include "geometry/handle_geometry.h"
#include "geometry/shape_adapters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace norv;
using K = HandleID::Kind;

namespace {

// Only the fields that the tests vary are set. hasTransform is not worked out from attrs, so a
// test that adds a transform attribute has to pass true as well.
HandleBoundsPayload payloadOf(std::string kind, HandleAttrs attrs, bool hasTransform = false)
{
    HandleBoundsPayload p;
    p.kind = std::move(kind);
    p.attrs = std::move(attrs);
    p.hasTransform = hasTransform;
    return p;
}

TEST(HandleGeometryTest, AttrDoubleReadsWholeNumbersOnly)
{
    struct Case {
        std::optional<std::string> text;
        double expected;
    };
    // The fallback is 7 throughout, a number that none of the texts spells, so 7 means the text
    // was refused. The whole text must be a finite decimal number: units, surrounding blanks, hex,
    // nan and the overflowing 1e999 all fall back, and 10px is not read as 10.
    const Case cases[] = {
        {"12", 12}, {"1e2", 100}, {"-.5", -0.5}, {"+3.25", 3.25}, {"5.", 5},
        {"10px", 7}, {"50%", 7}, {" 4", 7}, {"4 ", 7}, {"\n4", 7}, {"", 7}, {std::nullopt, 7},
        {"abc", 7}, {"1e999", 7}, {"nan", 7}, {"inf", 7}, {"0x10", 7}, {"1,5", 7},
    };
    for (const auto& c : cases) {
        HandleAttrs attrs;
        // An absent attribute is left out of the map, which is a different case from the empty
        // text but gives the same fallback.
        if (c.text)
            attrs["w"] = *c.text;
        EXPECT_EQ(attrDouble(attrs, "w", 7), c.expected) << (c.text ? *c.text : "<absent>");
    }
}

TEST(HandleGeometryTest, FmtCoordWritesIntegersOrShortestSixDigits)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Whole numbers keep all their digits, as 1e20 shows, and negative zero loses its sign. Others
    // are cut to six significant digits: 12.3456789 gives 12.3457 and 0.1 + 0.2 gives 0.3. Large
    // fractions can therefore turn into an exponent, as 1500000.5 does.
    const Case cases[] = {
        {2.0, "2"}, {12, "12"}, {-3, "-3"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"},
        {12.3456789, "12.3457"}, {0.00001, "1e-05"}, {1500000.5, "1.5e+06"}, {-7.25, "-7.25"},
        {1e20, "100000000000000000000"}, {0.5, "0.5"}, {123456.7, "123457"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmtCoord(c.value), c.expected) << c.value;
}

TEST(HandleGeometryTest, FmtCoordWritesExtremesWithoutFailing)
{
    // The largest double is a whole number that fits no built-in integer type, so a plain integer
    // conversion would be undefined. The exact text is left open here; only an empty result fails.
    EXPECT_FALSE(fmtCoord(std::numeric_limits<double>::max()).empty());
    EXPECT_FALSE(fmtCoord(std::numeric_limits<double>::infinity()).empty());
    EXPECT_FALSE(fmtCoord(-std::numeric_limits<double>::infinity()).empty());
    EXPECT_FALSE(fmtCoord(std::nan("")).empty());
}

TEST(HandleGeometryTest, NumbersIgnoreACommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A copy is needed, since the next setlocale call may reuse the returned buffer.
    std::string saved = old ? old : "C";
    // A failed call leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    EXPECT_EQ(fmtCoord(12.5), "12.5");
    EXPECT_EQ(attrDouble({{"x", "12.5"}}, "x"), 12.5);
    // The comma separates coordinates, so a decimal comma in 30.5 would read back as two numbers.
    EXPECT_EQ(serializePoints({{10, 20}, {30.5, 40}}), "10,20 30.5,40");
    EXPECT_EQ(RotationTransform::serialize(12.5, 0.25, 0), "rotate(12.5 0.25 0)");
    EXPECT_EQ(handleReadout("ellipse", {{"rx", "30"}, {"ry", "12.5"}}), "rx 30 \u00b7 ry 12.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(HandleGeometryTest, PointsListsReadAndWrite)
{
    struct Case {
        const char* text;
        std::vector<HandlePoint> expected;
    };
    // Tokens that are no numbers are dropped before pairing: in "10, x, 20 30 40" the 10 pairs
    // with 20. A number left over at the end makes no point.
    const Case cases[] = {
        {"10,20 30", {{10, 20}}},
        {"10, x, 20 30 40", {{10, 20}, {30, 40}}},
        {"", {}},
        {" ,\t10\r\n20,,30 40 ", {{10, 20}, {30, 40}}},
        {"1e1,-.5", {{10, -0.5}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePoints(c.text), c.expected) << c.text;
    EXPECT_EQ(serializePoints({{10, 20}, {30.5, 40}}), "10,20 30.5,40");
    EXPECT_EQ(serializePoints({}), "");
}

TEST(HandleGeometryTest, MatrixMapsBothWays)
{
    // The values are a to f in order, with x' = a*x + c*y + e and y' = b*x + d*y + f. The point
    // (3,-7) therefore maps to (23,-23.5).
    HandleCTM ctm{2, 0.5, -1, 3, 10, -4};
    HandlePoint doc{3, -7};
    HandlePoint view = ctm.docToScreen(doc);
    EXPECT_DOUBLE_EQ(view.x, 2 * 3 + -1 * -7 + 10);
    EXPECT_DOUBLE_EQ(view.y, 0.5 * 3 + 3 * -7 - 4);
    HandlePoint back = ctm.screenToDoc(view);
    EXPECT_NEAR(back.x, doc.x, 1e-12);
    EXPECT_NEAR(back.y, doc.y, 1e-12);

    // A translation maps by the linear part only: the offset (e, f) does not move it.
    HandleDelta delta = ctm.screenDeltaToDoc({view.x - ctm.e, view.y - ctm.f});
    // With e and f taken off, the input is (13,-19.5), and the inverse of the linear part leads
    // back to (3,-7).
    EXPECT_NEAR(delta.dx, doc.x, 1e-12);
    EXPECT_NEAR(delta.dy, doc.y, 1e-12);

    // A zero determinant has no inverse, so both ways back give zeros instead of dividing by it.
    HandleCTM singular{0, 0, 0, 0, 5, 5};
    EXPECT_EQ(singular.screenToDoc({10, 10}), (HandlePoint{0, 0}));
    EXPECT_EQ(singular.screenDeltaToDoc({10, 10}), (HandleDelta{0, 0}));
    // Nearly singular matrices count as singular too. Dividing here would turn a move of one
    // screen unit into 100000 document units.
    HandleCTM almost{1e-5, 0, 0, 1e-5, 0, 0}; // determinant 1e-10
    EXPECT_EQ(almost.screenDeltaToDoc({1, 1}), (HandleDelta{0, 0}));
}

TEST(HandleGeometryTest, HandleIdentityComparesCaseAndPayload)
{
    EXPECT_EQ(HandleID::vertex(2), HandleID::vertex(2));
    EXPECT_NE(HandleID::vertex(2), HandleID::vertex(3));
    // The index alone does not make the identity: vertex 2 and anchor 2 are different handles.
    EXPECT_NE(HandleID::vertex(2), HandleID::pathAnchor(2));
    EXPECT_NE(HandleID::pathControl(1, 0), HandleID::pathControl(1, 1));
    EXPECT_EQ(HandleID(K::center), HandleID());
    HandleIDHash hash;
    // Equal ids must hash alike. Nothing is asked of different ids, since a hash may collide.
    EXPECT_EQ(hash(HandleID::pathControl(4, 1)), hash(HandleID::pathControl(4, 1)));
}

TEST(HandleGeometryTest, RectLayoutPlacesCompassHandlesAndRadius)
{
    // The rectangle spans x 10 to 50 and y 20 to 50, with its middles at 30 and 35. The radius
    // handle sits on the top edge at x + rx, so the held radius of 20 puts it on the same spot as
    // the n handle. The comparison also fixes the order of the handles.
    auto layout = HandleAdapter::layout(payloadOf("rect", {{"x", "10"}, {"y", "20"}, {"width", "40"}, {"height", "30"}, {"rx", "50"}}));
    const std::vector<HandlePosition> expected = {
        {K::nw, {10, 20}, HandleVisual::square}, {K::n, {30, 20}, HandleVisual::square},
        {K::ne, {50, 20}, HandleVisual::square}, {K::e, {50, 35}, HandleVisual::square},
        {K::se, {50, 50}, HandleVisual::square}, {K::s, {30, 50}, HandleVisual::square},
        {K::sw, {10, 50}, HandleVisual::square}, {K::w, {10, 35}, HandleVisual::square},
        {K::rectRadius, {30, 20}, HandleVisual::circle}, // rx 50 held to half the width
    };
    EXPECT_EQ(layout, expected);

    // Without rx the radius is 0 and the handle rests on the corner. back() relies on the radius
    // handle being last.
    auto plain = HandleAdapter::layout(payloadOf("rect", {{"x", "10"}, {"y", "20"}, {"width", "40"}}));
    EXPECT_EQ(plain.back(), (HandlePosition{K::rectRadius, {10, 20}, HandleVisual::circle}));
}

TEST(HandleGeometryTest, LayoutsOfOtherKinds)
{
    EXPECT_EQ(HandleAdapter::layout(payloadOf("circle", {{"cx", "50"}, {"cy", "40"}, {"r", "10"}})),
              (std::vector<HandlePosition>{{K::n, {50, 30}, HandleVisual::square}, {K::e, {60, 40}, HandleVisual::square},
                                           {K::s, {50, 50}, HandleVisual::square}, {K::w, {40, 40}, HandleVisual::square},
                                           {K::center, {50, 40}, HandleVisual::circle}}));
    EXPECT_EQ(HandleAdapter::layout(payloadOf("ellipse", {{"cx", "5"}, {"cy", "5"}, {"rx", "3"}, {"ry", "2"}})),
              (std::vector<HandlePosition>{{K::n, {5, 3}, HandleVisual::square}, {K::e, {8, 5}, HandleVisual::square},
                                           {K::s, {5, 7}, HandleVisual::square}, {K::w, {2, 5}, HandleVisual::square},
                                           {K::center, {5, 5}, HandleVisual::circle}}));
    EXPECT_EQ(HandleAdapter::layout(payloadOf("line", {{"x1", "1"}, {"y1", "2"}, {"x2", "3"}, {"y2", "4"}})),
              (std::vector<HandlePosition>{{K::lineStart, {1, 2}, HandleVisual::square}, {K::lineEnd, {3, 4}, HandleVisual::square}}));
    // Both kinds give one handle per point, numbered from 0 in list order.
    for (const char* kind : {"polygon", "polyline"})
        EXPECT_EQ(HandleAdapter::layout(payloadOf(kind, {{"points", "0,0 10,0 5 8"}})),
                  (std::vector<HandlePosition>{{HandleID::vertex(0), {0, 0}, HandleVisual::square},
                                               {HandleID::vertex(1), {10, 0}, HandleVisual::square},
                                               {HandleID::vertex(2), {5, 8}, HandleVisual::square}}));
    EXPECT_TRUE(HandleAdapter::layout(payloadOf("polygon", {})).empty());
}

TEST(HandleGeometryTest, NoHandlesForTransformedOrUnknownElements)
{
    // The size attributes are good, so it is the hasTransform flag that empties the layout.
    EXPECT_TRUE(HandleAdapter::layout(payloadOf("rect", {{"width", "10"}, {"height", "10"}, {"transform", "translate(1 1)"}}, true)).empty());
    // Kinds are compared with their case, so Rect is as unknown as g. An unknown kind yields an
    // empty layout and an empty readout, not an error.
    for (const char* kind : {"g", "text", "use", "Rect", "svg"}) {
        EXPECT_TRUE(HandleAdapter::layout(payloadOf(kind, {{"width", "10"}})).empty()) << kind;
        EXPECT_EQ(handleReadout(kind, {{"width", "10"}}), "") << kind;
    }
}

TEST(HandleGeometryTest, CursorsByHandle)
{
    EXPECT_EQ(handleCursor(K::n), HandleCursorShape::resizeUpDown);
    EXPECT_EQ(handleCursor(K::s), HandleCursorShape::resizeUpDown);
    EXPECT_EQ(handleCursor(K::e), HandleCursorShape::resizeLeftRight);
    EXPECT_EQ(handleCursor(K::w), HandleCursorShape::resizeLeftRight);
    EXPECT_EQ(handleCursor(K::center), HandleCursorShape::openHand);
    EXPECT_EQ(handleCursor(K::rotate), HandleCursorShape::openHand);
    // The ids are spelled out as HandleID because a braced list in a loop needs one common type;
    // the single calls above convert from the kind by themselves.
    for (HandleID id : {HandleID(K::nw), HandleID(K::se), HandleID(K::rectRadius), HandleID(K::lineEnd),
                        HandleID::vertex(0), HandleID::pathAnchor(1), HandleID::pathControl(1, 1)})
        EXPECT_EQ(handleCursor(id), HandleCursorShape::crosshair);
}

TEST(HandleGeometryTest, Readouts)
{
    struct Case {
        const char* kind;
        HandleAttrs attrs;
        const char* expected;
    };
    // A missing height reads as 0. The vertex count is the number of complete points, and its
    // wording does not change for one.
    const Case cases[] = {
        {"rect", {{"width", "120"}, {"height", "80"}}, "120 \u00d7 80"},
        {"rect", {{"width", "120.5"}}, "120.5 \u00d7 0"},
        {"circle", {{"r", "24"}}, "r = 24"},
        {"ellipse", {{"rx", "30"}, {"ry", "12.5"}}, "rx 30 \u00b7 ry 12.5"},
        {"line", {{"x1", "0"}, {"y1", "0"}, {"x2", "10"}, {"y2", "5"}}, "(0,0) \u2192 (10,5)"},
        {"polygon", {{"points", "0,0 1,1 2,0"}}, "3 vertices"},
        {"polyline", {{"points", "4 4"}}, "1 vertices"},
        {"polyline", {}, "0 vertices"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handleReadout(c.kind, c.attrs), c.expected) << c.kind;
}

TEST(HandleGeometryTest, RotationTransformParse)
{
    using RotationTransform::Parsed;
    struct Case {
        std::optional<std::string> text;
        std::optional<Parsed> expected;
    };
    // The centre is given in full or not at all, so "30 12" fails. Exponents, capitals and a space
    // before the bracket are refused, as is any other function in front. "1.2.3" has the shape of
    // a number but no value, so it parses with the angle 0. At the end a no-break space is
    // accepted, but a newline is not.
    const Case cases[] = {
        {"rotate(45)", Parsed{45, 0, 0}},
        {"  \trotate( -30 , 12 8 )", Parsed{-30, 12, 8}},
        {"rotate(30,1,2)\xC2\xA0", Parsed{30, 1, 2}},
        {"rotate(1.2.3)", Parsed{0, 0, 0}},
        {"rotate(.5 -1. 2)", Parsed{0.5, -1, 2}},
        {"rotate(30 12)", std::nullopt},
        {"rotate(1e3)", std::nullopt},
        {"ROTATE(3)", std::nullopt},
        {"translate(5) rotate(3)", std::nullopt},
        {"rotate(3) ", Parsed{3, 0, 0}},
        {"rotate(3)\n", std::nullopt},
        {"rotate (3)", std::nullopt},
        {"rotate(30,)", std::nullopt},
        {"rotate(-)", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RotationTransform::parse(c.text), c.expected) << (c.text ? *c.text : "<absent>");
}

TEST(HandleGeometryTest, RotationTransformRotateOnlyAndSerialize)
{
    // Absent, empty and blank texts count as rotate-only, although parse gives nullopt for the
    // absent and empty ones. A newline is not taken as blank, in line with parse.
    EXPECT_TRUE(RotationTransform::isRotateOnly(std::nullopt));
    EXPECT_TRUE(RotationTransform::isRotateOnly(std::string()));
    EXPECT_TRUE(RotationTransform::isRotateOnly(std::string(" \t ")));
    EXPECT_TRUE(RotationTransform::isRotateOnly(std::string("rotate(10 1 1)")));
    EXPECT_FALSE(RotationTransform::isRotateOnly(std::string("scale(2)")));
    EXPECT_FALSE(RotationTransform::isRotateOnly(std::string("\n")));
    EXPECT_EQ(RotationTransform::serialize(90, 10, 10), "rotate(90 10 10)");
    // The centre is written even when it is 0 0, and the result is in the three-number form that
    // parse reads.
    EXPECT_EQ(RotationTransform::serialize(12.5, 0, 0), "rotate(12.5 0 0)");
}

} // namespace
