// Drag rules of the shape adapters.
#include "geometry/shape_adapters.h"

#include <gtest/gtest.h>

#include <string>

using namespace norv;
using K = HandleID::Kind;

namespace {

// The edges lie at x = 10 and 110 and y = 10 and 60; the expected values below follow from these.
const HandleAttrs kRect = {{"x", "10"}, {"y", "10"}, {"width", "100"}, {"height", "50"}};

// A rectangle drag writes all four attributes, including those that keep their value, so every
// expectation names all of them.
HandleChanges rectChanges(const char* x, const char* y, const char* w, const char* h)
{
    return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

TEST(ShapeAdaptersTest, RectEdgesFollowTheirHandles)
{
    struct Case {
        HandleID handle;
        HandleDelta delta;
        HandleChanges expected;
    };
    // Each handle moves only its own edges: nw by (30, 20) moves left to 40 and top to 30, leaving
    // a size of 70 by 30. Dragging e by -150 moves the right edge to -40, so the edges swap and x
    // = -40 with width 50. Snapping rounds the movement and not the result: -2.5 becomes -3 and y
    // = 7, whereas rounding 7.5 would have given 8.
    const Case cases[] = {
        {K::nw, {30, 20}, rectChanges("40", "30", "70", "30")},
        {K::n, {30, 20}, rectChanges("10", "30", "100", "30")},
        {K::ne, {30, 20}, rectChanges("10", "30", "130", "30")},
        {K::e, {30, 20}, rectChanges("10", "10", "130", "50")},
        {K::se, {30, 20}, rectChanges("10", "10", "130", "70")},
        {K::s, {30, 20}, rectChanges("10", "10", "100", "70")},
        {K::sw, {30, 20}, rectChanges("40", "10", "70", "70")},
        {K::w, {30, 20}, rectChanges("40", "10", "70", "50")},
        {K::center, {30, 20}, rectChanges("40", "30", "100", "50")},
        // Past the opposite edge the rectangle flips.
        {K::e, {-150, 0}, rectChanges("-40", "10", "50", "50")},
        {K::n, {0, 80}, rectChanges("10", "60", "100", "30")},
        // Collapsed to the minimum size without moving x.
        {K::e, {-100, 0}, rectChanges("10", "10", "1", "50")},
        // Snapping rounds halves away from zero.
        {K::center, {2.5, -2.5}, rectChanges("13", "7", "100", "50")},
        {K::center, {0.4, -0.4}, rectChanges("10", "10", "100", "50")},
    };
    RectAdapter adapter;
    for (const auto& c : cases)
        EXPECT_EQ(adapter.applyDrag(c.handle, kRect, c.delta, true), c.expected)
            << static_cast<int>(c.handle.kind()) << " by " << c.delta.dx << "," << c.delta.dy;
}

TEST(ShapeAdaptersTest, RectWithoutSnapKeepsFractionsAndSmallerMinimum)
{
    RectAdapter adapter;
    // With snap off, the movement is applied as it is and the result may have decimals.
    EXPECT_EQ(adapter.applyDrag(K::center, kRect, {2.5, -2.5}, false), rectChanges("12.5", "7.5", "100", "50"));
    // The right edge lands on the left one, and the smallest width is then 0.1, where snapping
    // uses 1.
    EXPECT_EQ(adapter.applyDrag(K::e, kRect, {-100, 0}, false), rectChanges("10", "10", "0.1", "50"));
    // A zero movement still writes the normalised forms.
    EXPECT_EQ(adapter.applyDrag(K::se, {{"x", "0"}, {"y", "0.0"}, {"width", "10.0"}, {"height", "5"}}, {0, 0}, true),
              rectChanges("0", "0", "10", "5"));
}

TEST(ShapeAdaptersTest, RectRadius)
{
    RectAdapter adapter;
    // The radius stops at 50, half the width. Both attributes get the same number, although half
    // the height is only 25.
    EXPECT_EQ(adapter.applyDrag(K::rectRadius, kRect, {1000, 0}, true), (HandleChanges{{"rx", "50"}, {"ry", "50"}}));
    // The lower limit is 0, and the vertical part of the movement has no effect.
    EXPECT_EQ(adapter.applyDrag(K::rectRadius, kRect, {-1000, 40}, true), (HandleChanges{{"rx", "0"}, {"ry", "0"}}));
    HandleAttrs onlyRy = kRect;
    onlyRy["ry"] = "20";
    // The drag starts from rx alone. Without rx it starts at 0, so moving by 7 gives 7 and not 27,
    // and the old ry is replaced.
    EXPECT_EQ(adapter.applyDrag(K::rectRadius, onlyRy, {7, 99}, true), (HandleChanges{{"rx", "7"}, {"ry", "7"}}));
    HandleAttrs withRx = kRect;
    withRx["rx"] = "4";
    // 4 + 1.25 = 5.25; ry is added even though the rectangle had none.
    EXPECT_EQ(adapter.applyDrag(K::rectRadius, withRx, {1.25, 0}, false), (HandleChanges{{"rx", "5.25"}, {"ry", "5.25"}}));
}

TEST(ShapeAdaptersTest, HandlesAKindDoesNotHaveChangeNothing)
{
    RectAdapter rect;
    // An empty result means that nothing is to be written. Rotation is among the unsupported
    // handles because the rectangle adapter does not perform it.
    for (HandleID id : {HandleID(K::lineStart), HandleID::vertex(0), HandleID(K::rotate), HandleID::pathAnchor(0)})
        EXPECT_TRUE(rect.applyDrag(id, kRect, {5, 5}, true).empty());
    CircleAdapter circle;
    EllipseAdapter ellipse;
    LineAdapter line;
    PolygonAdapter polygon;
    // These shapes have no corner, radius, rotation or vertex handles, so the drag must be ignored
    // even though one of their attributes is present.
    for (HandleID id : {HandleID(K::nw), HandleID(K::rectRadius), HandleID(K::rotate), HandleID::vertex(0)}) {
        EXPECT_TRUE(circle.applyDrag(id, {{"r", "5"}}, {5, 5}, true).empty());
        EXPECT_TRUE(ellipse.applyDrag(id, {{"rx", "5"}}, {5, 5}, true).empty());
        EXPECT_TRUE(line.applyDrag(id, {{"x1", "5"}}, {5, 5}, true).empty());
    }
    EXPECT_TRUE(polygon.applyDrag(K::n, {{"points", "0,0 1,1"}}, {5, 5}, true).empty());
    // The static applyDrag picks an adapter by element kind. Kinds without one give no changes
    // even for the centre handle.
    for (const char* kind : {"g", "text", "use", "svg"})
        EXPECT_TRUE(HandleAdapter::applyDrag(kind, K::center, {{"x", "1"}}, {5, 5}, true).empty()) << kind;
}

TEST(ShapeAdaptersTest, CircleAndEllipseRadiiFollowTheirAxisOnly)
{
    CircleAdapter circle;
    const HandleAttrs c = {{"cx", "50"}, {"cy", "50"}, {"r", "10"}};
    // The top handle uses only dy: moving down by 5 shrinks the radius from 10 to 5, and the
    // sideways 50 is ignored.
    EXPECT_EQ(circle.applyDrag(K::n, c, {50, 5}, true), (HandleChanges{{"r", "5"}}));
    EXPECT_EQ(circle.applyDrag(K::s, c, {50, 5}, true), (HandleChanges{{"r", "15"}}));
    EXPECT_EQ(circle.applyDrag(K::e, c, {3, 50}, true), (HandleChanges{{"r", "13"}}));
    // Moving the left handle right by 25 would make the radius -15, so it stops at 0. Unlike a
    // rectangle, a circle does not flip.
    EXPECT_EQ(circle.applyDrag(K::w, c, {25, 0}, true), (HandleChanges{{"r", "0"}}));
    EXPECT_EQ(circle.applyDrag(K::center, c, {-2.5, 0.25}, false), (HandleChanges{{"cx", "47.5"}, {"cy", "50.25"}}));

    EllipseAdapter ellipse;
    const HandleAttrs e = {{"cx", "0"}, {"cy", "0"}, {"rx", "30"}, {"ry", "12"}};
    // Only the radius on the dragged axis is returned: 12 - 2 = 10 for ry, and rx is left out of
    // the changes.
    EXPECT_EQ(ellipse.applyDrag(K::n, e, {9, 2}, true), (HandleChanges{{"ry", "10"}}));
    EXPECT_EQ(ellipse.applyDrag(K::s, e, {9, -20}, true), (HandleChanges{{"ry", "0"}}));
    EXPECT_EQ(ellipse.applyDrag(K::e, e, {5, 9}, true), (HandleChanges{{"rx", "35"}}));
    EXPECT_EQ(ellipse.applyDrag(K::w, e, {5, 9}, true), (HandleChanges{{"rx", "25"}}));
    EXPECT_EQ(ellipse.applyDrag(K::center, e, {1, 2}, true), (HandleChanges{{"cx", "1"}, {"cy", "2"}}));
}

TEST(ShapeAdaptersTest, LineEnds)
{
    LineAdapter line;
    const HandleAttrs l = {{"x1", "0"}, {"y1", "0"}, {"x2", "10"}, {"y2", "5"}};
    EXPECT_EQ(line.applyDrag(K::lineStart, l, {1, 2}, true), (HandleChanges{{"x1", "1"}, {"y1", "2"}}));
    EXPECT_EQ(line.applyDrag(K::lineEnd, l, {1, 2}, true), (HandleChanges{{"x2", "11"}, {"y2", "7"}}));
    // The centre handle moves both ends by the same amount, which keeps the line's length and
    // direction.
    EXPECT_EQ(line.applyDrag(K::center, l, {1, 2}, true), (HandleChanges{{"x1", "1"}, {"y1", "2"}, {"x2", "11"}, {"y2", "7"}}));
}

TEST(ShapeAdaptersTest, PolygonVertices)
{
    PolygonAdapter polygon;
    const HandleAttrs p = {{"points", "0,0 10 , 0 5,8"}};
    EXPECT_TRUE(polygon.applyDrag(HandleID::vertex(5), p, {1, 1}, true).empty());
    // The list has three vertices, so index 3 is the first one out of range, and it changes
    // nothing.
    EXPECT_TRUE(polygon.applyDrag(HandleID::vertex(3), p, {1, 1}, true).empty());
    // Moving one vertex rewrites the whole list, which also tidies the loose spacing around the
    // comma in the input.
    EXPECT_EQ(polygon.applyDrag(HandleID::vertex(1), p, {1, 1}, true), (HandleChanges{{"points", "0,0 11,1 5,8"}}));
    EXPECT_EQ(polygon.applyDrag(K::center, p, {0.5, 1}, false), (HandleChanges{{"points", "0.5,1 10.5,1 5.5,9"}}));
    // Missing points are treated as an empty list, and the result still holds an empty points
    // entry, unlike the empty result for a bad index.
    EXPECT_EQ(polygon.applyDrag(K::center, {}, {1, 1}, true), (HandleChanges{{"points", ""}}));
    // An odd trailing number and non-numbers are dropped when the list is rewritten.
    EXPECT_EQ(polygon.applyDrag(HandleID::vertex(0), {{"points", "1,1 x 2,2 9"}}, {1, 0}, true),
              (HandleChanges{{"points", "2,1 2,2"}}));
}

} // namespace

namespace {

// Handle indexes count commands: 0 is the move and 1 is the curve, whose two controls are numbered
// 0 and 1.
const HandleAttrs kCurve = {{"d", "M0 0 C10 0 20 10 20 20"}};

TEST(ShapeAdaptersTest, PathAnchorsAndControlsMoveAlone)
{
    struct Case {
        HandleID handle;
        const char* expected;
    };
    // An anchor moves only the end point of its command, so (20, 20) becomes (25, 22) while both
    // controls stay. A control number that is too large means the last control, which is why 7
    // acts like 1. The centre handle shifts every point.
    const Case cases[] = {
        {HandleID::pathAnchor(1), "M0,0 C10,0 20,10 25,22"},
        {HandleID::pathAnchor(0), "M5,2 C10,0 20,10 20,20"}, // the following curve keeps its controls
        {HandleID::pathControl(1, 0), "M0,0 C15,2 20,10 20,20"},
        {HandleID::pathControl(1, 1), "M0,0 C10,0 25,12 20,20"},
        {HandleID::pathControl(1, 7), "M0,0 C10,0 25,12 20,20"},
        {HandleID::pathControl(0, 0), "M0,0 C10,0 20,10 20,20"}, // a move has no control point
        {K::center, "M5,2 C15,2 25,12 25,22"},
    };
    PathAdapter path;
    for (const auto& c : cases)
        EXPECT_EQ(path.applyDrag(c.handle, kCurve, {5, 2}, true), (HandleChanges{{"d", c.expected}}))
            << static_cast<int>(c.handle.kind()) << " " << c.handle.index() << " " << c.handle.control();
    // A command index outside the list, or a handle that paths do not have, returns no changes at
    // all. A control handle on the move above differs: it still returns the rewritten d.
    for (HandleID out : {HandleID::pathAnchor(2), HandleID::pathAnchor(-1), HandleID::pathControl(9, 0), HandleID(K::nw), HandleID::vertex(0)})
        EXPECT_TRUE(path.applyDrag(out, kCurve, {5, 2}, true).empty());
}

TEST(ShapeAdaptersTest, PathQuadraticsAndRelativeForms)
{
    PathAdapter path;
    // A quadratic moved whole keeps its shape; relative and shorthand forms come back absolute.
    EXPECT_EQ(path.applyDrag(K::center, {{"d", "m1 1 q2 0 2 2 z"}}, {0.5, 0.25}, false),
              (HandleChanges{{"d", "M1.500,1.250 Q3.500,1.250 3.500,3.250 Z"}}));
    // A quadratic has a single control, so control number 1 also refers to it.
    EXPECT_EQ(path.applyDrag(HandleID::pathControl(1, 1), {{"d", "M0 0 Q5 5 10 0"}}, {1, 1}, true),
              (HandleChanges{{"d", "M0,0 Q6,6 10,0"}}));
    EXPECT_EQ(path.applyDrag(HandleID::pathAnchor(1), {{"d", "M0 0 Q5 5 10 0"}}, {1, 1}, true),
              (HandleChanges{{"d", "M0,0 Q5,5 11,1"}}));
    // The horizontal h10 is held as a general line, so its end can leave the axis and comes back
    // as L10,3.
    EXPECT_EQ(path.applyDrag(HandleID::pathAnchor(1), {{"d", "M0 0 h10 Z"}}, {0, 3}, true),
              (HandleChanges{{"d", "M0,0 L10,3 Z"}}));
    // A missing d is treated as an empty path and still gives a d entry with empty text.
    EXPECT_EQ(path.applyDrag(K::center, {}, {1, 1}, true), (HandleChanges{{"d", ""}}));
}

TEST(ShapeAdaptersTest, PathLayoutAndReadout)
{
    HandleBoundsPayload p;
    p.kind = "path";
    p.attrs = {{"d", "M0 0 C1 1 2 2 3 3 Z"}};
    // Handles follow command order, with a curve's controls listed before its anchor. The closing
    // Z has no point and gets no handle.
    const std::vector<HandlePosition> expected = {
        {HandleID::pathAnchor(0), {0, 0}, HandleVisual::square},
        {HandleID::pathControl(1, 0), {1, 1}, HandleVisual::circle},
        {HandleID::pathControl(1, 1), {2, 2}, HandleVisual::circle},
        {HandleID::pathAnchor(1), {3, 3}, HandleVisual::square},
    };
    EXPECT_EQ(HandleAdapter::layout(p), expected);
    p.attrs = {{"d", "M0 0 Q4 5 6 7 L1 2"}};
    EXPECT_EQ(HandleAdapter::layout(p), (std::vector<HandlePosition>{
                                            {HandleID::pathAnchor(0), {0, 0}, HandleVisual::square},
                                            {HandleID::pathControl(1, 0), {4, 5}, HandleVisual::circle},
                                            {HandleID::pathAnchor(1), {6, 7}, HandleVisual::square},
                                            {HandleID::pathAnchor(2), {1, 2}, HandleVisual::square},
                                        }));
    // The count is of parsed commands, closing ones included: M, L, L, C and Z make 5.
    EXPECT_EQ(handleReadout("path", {{"d", "M0 0 L1 1 L2 2 C1 1 2 2 3 3 Z"}}), "5 commands");
    EXPECT_EQ(handleReadout("path", {}), "0 commands");
    // A path with a transform offers no handles, even though its data is unchanged.
    p.hasTransform = true;
    EXPECT_TRUE(HandleAdapter::layout(p).empty());
}

} // namespace
