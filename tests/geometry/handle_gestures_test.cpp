// Gesture arithmetic: snapping, drag steps, rotation angles, labels and readouts.
#include "geometry/handle_gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace norv;
using K = HandleID::Kind;

namespace {

// The attributes stay in document units while rect is in view pixels, so scale must reach both ctm
// and rect. At scale 2 the box {10, 10, 100, 50} is seen as {20, 20, 200, 100}.
HandleBoundsPayload rectPayload(double scale = 1)
{
    HandleBoundsPayload p;
    p.kind = "rect";
    p.attrs = {{"x", "10"}, {"y", "10"}, {"width", "100"}, {"height", "50"}};
    p.ctm = {scale, 0, 0, scale, 0, 0};
    p.rect = {10 * scale, 10 * scale, 100 * scale, 50 * scale};
    return p;
}

TEST(HandleGesturesTest, SnapsStrictlyWithinFivePixels)
{
    const std::vector<HandleRect> siblings = {{200, 300, 40, 20}}; // x 200/220/240, y 300/310/320
    struct Case {
        HandleDelta translation;
        HandleDelta expected;
        std::optional<double> guideX, guideY;
    };
    // The dragged point starts at (100, 100), so each translation is judged by where that point
    // lands. {118, 207} puts it at (218, 307), 2 px from x 220 and 3 px from y 310, and the result
    // becomes {120, 210}. An axis without a near line keeps its movement and has no guide.
    const Case cases[] = {
        {{96, 0}, {100, 0}, 200.0, std::nullopt},   // 4 px from the left edge
        {{95, 0}, {95, 0}, std::nullopt, std::nullopt}, // exactly 5 px: no snap
        {{118, 207}, {120, 210}, 220.0, 310.0},      // centre lines on both axes
        {{-96, 0}, {-96, 0}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto s = snapTranslation(c.translation, {100, 100}, siblings);
        EXPECT_EQ(s.translation, c.expected) << c.translation.dx;
        EXPECT_EQ(s.guideX, c.guideX) << c.translation.dx;
        EXPECT_EQ(s.guideY, c.guideY) << c.translation.dx;
    }
    // Without siblings there are no candidate lines, so the same 96 that snapped above comes back
    // unchanged.
    auto none = snapTranslation({96, 0}, {100, 100}, {});
    EXPECT_EQ(none.translation, (HandleDelta{96, 0}));
    EXPECT_FALSE(none.guideX);
    // Two candidates at the same distance: the earlier one wins.
    auto tie = snapTranslation({0, 0}, {100, 0}, {{98, 500, 0, 0}, {102, 500, 0, 0}});
    // The zero-sized siblings put left, centre and right on one x, leaving just 98 and 102, both 2
    // px from the start at 100.
    EXPECT_EQ(tie.guideX, 98.0);
}

TEST(HandleGesturesTest, MoveAreaSnapsTheBoundsCentre)
{
    // The rect's bounds centre is (60, 35); a sibling's left edge lies 4 px to its right.
    auto session = startDragSession(K::center, rectPayload(), "rect", 1, {{64, 500, 10, 10}});
    EXPECT_EQ(session.handleStartScreen, (HandlePoint{60, 35}));
    auto step = dragStep(session, {0, 0}, false);
    EXPECT_EQ(step.guideX, 64.0);
    // The pointer has not moved, yet x goes from 10 to 14 because the centre at 60 is pulled to
    // the guide at 64.
    EXPECT_EQ(step.changes, (HandleChanges{{"x", "14"}, {"y", "10"}, {"width", "100"}, {"height", "50"}}));
    EXPECT_EQ(step.readout, "100 \u00d7 50");

    // Passing true turns off both guide snapping and rounding: the centre would land at 60.5, only
    // 3.5 px from the guide, yet x becomes 10.5.
    auto shifted = dragStep(session, {0.5, 0.25}, true);
    EXPECT_FALSE(shifted.guideX);
    EXPECT_EQ(shifted.changes, (HandleChanges{{"x", "10.5"}, {"y", "10.25"}, {"width", "100"}, {"height", "50"}}));
}

TEST(HandleGesturesTest, DragGoesThroughTheMatrix)
{
    // At zoom 2 a handle starts at twice its document point, and 20 view pixels are 10 units.
    auto session = startDragSession(K::se, rectPayload(2), "rect", 3, {});
    // The corner is (10 + 100, 10 + 50) = (110, 60) in the document, doubled by the matrix.
    EXPECT_EQ(session.handleStartScreen, (HandlePoint{220, 120}));
    EXPECT_EQ(session.nodeOccurrence, 3);
    auto step = dragStep(session, {20, -20}, false);
    EXPECT_EQ(step.changes, (HandleChanges{{"x", "10"}, {"y", "10"}, {"width", "110"}, {"height", "40"}}));
    EXPECT_EQ(step.readout, "110 \u00d7 40");

    HandleBoundsPayload circle;
    circle.kind = "circle";
    circle.attrs = {{"cx", "0"}, {"cy", "0"}, {"r", "12"}};
    auto grow = dragStep(startDragSession(K::e, circle, "circle", 1, {}), {0, 0}, false);
    EXPECT_EQ(grow.readout, "r = 12");

    HandleBoundsPayload group;
    // A group has no geometry to write, so even its centre handle gives no changes and an empty
    // readout.
    group.kind = "g";
    auto none = dragStep(startDragSession(K::center, group, "g", 1, {}), {10, 10}, false);
    EXPECT_TRUE(none.changes.empty());
    EXPECT_EQ(none.readout, "");
}

TEST(HandleGesturesTest, MergedAppliesSetsAndRemovals)
{
    // An empty string and nullopt differ: the first keeps the attribute with an empty value, the
    // second removes it.
    EXPECT_EQ(mergedAttrs({{"a", "1"}, {"b", "2"}}, {{"a", std::string()}, {"b", std::nullopt}, {"c", std::string("3")}}),
              (HandleAttrs{{"a", ""}, {"c", "3"}}));
}

TEST(HandleGesturesTest, UndoLabels)
{
    struct Case {
        const char* kind;
        HandleID handle;
        const char* label;
    };
    // Point-like handles choose the label whatever the shape. Centre gives "Move" plus the kind,
    // and the remaining handles listed, rotate included, give "Resize" plus the kind.
    const Case cases[] = {
        {"polygon", HandleID::vertex(0), "Move vertex"},      {"path", HandleID::pathAnchor(2), "Move anchor"},
        {"path", HandleID::pathControl(1, 1), "Move control"}, {"line", K::lineStart, "Move endpoint"},
        {"line", K::lineEnd, "Move endpoint"},               {"rect", K::rectRadius, "Corner radius"},
        {"circle", K::center, "Move circle"},                {"polygon", K::center, "Move polygon"},
        {"rect", K::nw, "Resize rect"},                      {"circle", K::n, "Resize circle"},
        {"ellipse", K::w, "Resize ellipse"},                 {"rect", K::rotate, "Resize rect"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handleUndoLabel(c.kind, c.handle), c.label);
}

// The location at `degrees` around `centre` (view y grows downwards).
HandlePoint at(HandlePoint centre, double degrees)
{
    double a = degrees * std::numbers::pi / 180;
    // With y growing downwards, a positive angle turns clockwise on screen.
    return {centre.x + 100 * std::cos(a), centre.y + 100 * std::sin(a)};
}

TEST(HandleGesturesTest, RotationAngles)
{
    HandleBoundsPayload p = rectPayload();
    const HandlePoint centre{60, 35};
    p.attrs["transform"] = "rotate(170 5 6)";
    auto s = startRotationSession(p, centre, at(centre, 0), "rect", 1);
    EXPECT_EQ(s.docCenter, (HandlePoint{5, 6}));
    EXPECT_EQ(s.existingDegrees, 170);
    // 170 existing degrees plus a 20 degree turn make 190, which wraps to -170.
    EXPECT_NEAR(rotationDegrees(s, at(centre, 20), false), -170, 1e-9);
    EXPECT_EQ(fmtAngle(rotationDegrees(s, at(centre, 20), true)), "-170");

    p.attrs.erase("transform");
    s = startRotationSession(p, centre, at(centre, 0), "rect", 1);
    EXPECT_EQ(s.docCenter, centre); // identity matrix: the bounds centre
    // Passing true rounds to steps of 5 degrees, so 2.4 falls to 0 and 2.6 rises to 5.
    EXPECT_EQ(rotationDegrees(s, at(centre, 2.4), true), 0);
    EXPECT_EQ(rotationDegrees(s, at(centre, 2.6), true), 5);
    // -177.6 rounds to -180 and keeps its sign, so callers can receive -180.
    EXPECT_EQ(rotationDegrees(s, at(centre, -177.6), true), -180);
    EXPECT_EQ(rotationTransformText(s, rotationDegrees(s, at(centre, 0), true)), "rotate(0 60 35)");

    p.attrs["transform"] = "rotate(30)";
    s = startRotationSession(p, centre, at(centre, 90), "rect", 1);
    // A rotate() without a centre turns about the origin, not the bounds centre.
    EXPECT_EQ(s.docCenter, (HandlePoint{0, 0}));
    // The turn is measured from where the drag began: starting and ending at 90 degrees adds
    // nothing to the existing 30.
    EXPECT_NEAR(rotationDegrees(s, at(centre, 90), false), 30, 1e-9);
}

TEST(HandleGesturesTest, AngleText)
{
    EXPECT_EQ(fmtAngle(30), "30");
    EXPECT_EQ(fmtAngle(12.5), "12.5");
    // Text keeps at most one decimal, and negative zero must not show a sign.
    EXPECT_EQ(fmtAngle(-7.333), "-7.3");
    EXPECT_EQ(fmtAngle(-0.0), "0");
}

} // namespace
