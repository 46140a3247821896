/*
 * Checks zooming and panning at two levels: first the bare arithmetic of steps and limits, then
 * the model that applies it. The model tests use a canvas that records its calls as text. A view
 * operation changes the model at once but reaches the canvas through a queued task, so a test must
 * drain events before it reads the recorded calls.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/view_transform.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::TestModel;

TEST(ZoomArithmeticTest, StepsAndLimits)
{
    // A step multiplies or divides by 1.25 and is then clamped to 0.05..32: 30 * 1.25 = 37.5 gives
    // 32, and 0.06 / 1.25 = 0.048 gives 0.05. NaN compares false with everything, so its result
    // hangs on how the clamp is written; it must be 32.
    struct Case {
        const char* what;
        double from;
        double expected;
        double (*op)(double);
    } cases[] = {
        {"in from 1", 1, 1.25, zoomedIn},
        {"in from 1.25", 1.25, 1.5625, zoomedIn},
        {"in from 30 stops at 32", 30, 32, zoomedIn},
        {"in at 32 stays", 32, 32, zoomedIn},
        {"in from 25.6 lands exactly on 32", 25.6, 32, zoomedIn},
        {"out from 1", 1, 0.8, zoomedOut},
        {"out from 0.06 stops at 0.05", 0.06, 0.05, zoomedOut},
        {"out at 0.05 stays", 0.05, 0.05, zoomedOut},
        {"out from 0.0625 lands on 0.05", 0.0625, 0.05, zoomedOut},
        {"set 100", 100, 32, clampedZoom},
        {"set 0", 0, 0.05, clampedZoom},
        {"set -3", -3, 0.05, clampedZoom},
        {"set 0.05", 0.05, 0.05, clampedZoom},
        {"set 32", 32, 32, clampedZoom},
        {"set 2.5", 2.5, 2.5, clampedZoom},
        {"set NaN", std::numeric_limits<double>::quiet_NaN(), 32, clampedZoom},
        {"set +inf", std::numeric_limits<double>::infinity(), 32, clampedZoom},
        {"set -inf", -std::numeric_limits<double>::infinity(), 0.05, clampedZoom},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.op(c.from), c.expected) << c.what;
}

TEST(ZoomArithmeticTest, RepeatedStepsNeverLeaveTheRange)
{
    double z = 1;
    for (int i = 0; i < 100; ++i) {
        z = zoomedIn(z);
        ASSERT_LE(z, kMaxZoom);
    }
    // Exact equality works because the clamp yields the limit itself. From 1 the top takes 16
    // steps, and from there the bottom takes 29, so 100 is ample.
    EXPECT_EQ(z, kMaxZoom);
    for (int i = 0; i < 100; ++i) {
        z = zoomedOut(z);
        ASSERT_GE(z, kMinZoom);
    }
    EXPECT_EQ(z, kMinZoom);
}

class ViewTransformTest : public test::ModelFixture {};

TEST_F(ViewTransformTest, EveryOperationPushesTheTransformAfterReturning)
{
    AppModel& m = makeModel();
    // Drops whatever was recorded while the model was being made.
    canvas->calls.clear();

    m.zoomIn();
    EXPECT_TRUE(canvas->calls.isEmpty()) << "the push is a task of its own, run after the call";
    test::drainEvents();
    EXPECT_EQ(canvas->calls, QStringList{"transform 1.25 0 0"});

    canvas->calls.clear();
    // Seven calls must give seven pushes, none merged. If a push read the model when it ran, all
    // seven would say "transform 1 0 0".
    m.zoomIn();
    m.setPan(QSizeF(-40, 1e9));
    m.zoomOut();
    m.setZoom(std::nan(""));
    m.fit();
    m.actualSize();
    m.resetView();
    test::drainEvents();
    // Each push carries the values of its own moment, even when nothing changed.
    EXPECT_EQ(canvas->calls, (QStringList{"transform 1.5625 0 0", "transform 1.5625 -40 1e+09",
                                         "transform 1.25 -40 1e+09", "transform 32 -40 1e+09",
                                         "transform 1 0 0", "transform 1 0 0", "transform 1 0 0"}));
}

TEST_F(ViewTransformTest, ModelHoldsZoomInItsLimits)
{
    AppModel& m = makeModel();
    m.setZoom(30);
    m.zoomIn();
    EXPECT_EQ(m.zoom(), 32);
    m.setZoom(0.06);
    m.zoomOut();
    EXPECT_EQ(m.zoom(), 0.05);
    m.setZoom(-3);
    EXPECT_EQ(m.zoom(), 0.05);
    // Unlike zoom, pan has no limits and is kept as given.
    m.setPan(QSizeF(-1e12, 3.5));
    EXPECT_EQ(m.pan(), QSizeF(-1e12, 3.5));
    m.fit();
    EXPECT_EQ(m.zoom(), 1);
    EXPECT_EQ(m.pan(), QSizeF(0, 0));
}

TEST_F(ViewTransformTest, SignalsFollowRealChangesOnly)
{
    AppModel& m = makeModel();
    QSignalSpy zoomSpy(&m, &AppModel::zoomChanged);
    QSignalSpy panSpy(&m, &AppModel::panChanged);
    m.resetView(); // already 1 and zero
    EXPECT_EQ(zoomSpy.count(), 0);
    EXPECT_EQ(panSpy.count(), 0);
    m.zoomIn();
    m.setPan(QSizeF(0.000001, 0)); // a tiny pan is still a change
    EXPECT_EQ(zoomSpy.count(), 1);
    EXPECT_EQ(panSpy.count(), 1);
    m.setZoom(40);
    // The zoom is already 32 after the previous call, so the count rises by one for the pair.
    m.setZoom(50); // both clamp to 32
    EXPECT_EQ(zoomSpy.count(), 2);
}

TEST_F(ViewTransformTest, PushAfterTheModelIsGoneIsDropped)
{
    makeModel().zoomIn();
    // The push is still queued here; draining before the reset would deliver it and test nothing.
    model.reset();
    test::drainEvents(); // must not touch the destroyed canvas
    SUCCEED();
}

} // namespace
} // namespace norv
