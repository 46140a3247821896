// The handle overlay over a fake page: fetching geometry, live previews during a drag, one
// model change with its undo label at the end, rotation, snapping and Shift.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "model/app_model.h"
#include "ui/canvas/handle_overlay.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// Answers every request at once with the geometry it is given.
class FakeHandlePage final : public HandlePage {
public:
    // What the fake page reports as the selected element's geometry. Tests change it between
    // fetches, and the overlay sees the change only when it next asks; an empty value stands for a
    // page that found no such element.
    std::optional<HandleBoundsPayload> payload;
    std::vector<HandleRect> siblings;
    QStringList requests;

    // Calls done before returning, so a test waits only for the overlay's fetch delay and never
    // for the page.
    void bounds(const QString& name, int occurrence, BoundsDone done) override
    {
        requests << QStringLiteral("bounds %1 %2").arg(name).arg(occurrence);
        done(payload);
    }
    void siblingBounds(const QString& name, int occurrence, SiblingsDone done) override
    {
        requests << QStringLiteral("siblings %1 %2").arg(name).arg(occurrence);
        done(siblings);
    }
};

// The width is spelled "100.0" on purpose: PressWithoutMovingNormalisesNumbersOnce needs a number
// whose text changes when it is written back as "100".
const QString kDoc = QStringLiteral(
    R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200"><rect x="10" y="10" width="100.0" height="50"/><circle cx="150" cy="150" r="12" transform="translate(1 1)"/></svg>)x");

class HandleOverlayTest : public UIFixture {
protected:
    // Borrowed: the overlay is handed ownership in SetUp, so this pointer is good only while the
    // overlay lives.
    FakeHandlePage* page = nullptr;
    QWidget host; // the overlay is a child over the canvas, as in the window
    // Declared after host so that it is destroyed first. The other way round, host would delete
    // its child and this pointer would then delete it again.
    std::unique_ptr<HandleOverlay> overlay;
    // Read through the callback set in SetUp whenever the overlay asks. The mouse events below
    // carry no modifier, so a test holds Shift by setting this field.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    void SetUp() override
    {
        makeModel();
        showDocument(kDoc);
        auto fake = std::make_unique<FakeHandlePage>();
        // Taken before the move below, which leaves fake empty.
        page = fake.get();
        // The page reports the rect at zoom 1: viewport pixels equal user units.
        HandleBoundsPayload p;
        p.kind = "rect";
        p.rect = {10, 10, 100, 50};
        // Repeats the attribute texts of kDoc, "100.0" included. The fake never reads the
        // document, so a test that changes one must update the other itself.
        p.attrs = {{"x", "10"}, {"y", "10"}, {"width", "100.0"}, {"height", "50"}};
        page->payload = p;
        overlay = std::make_unique<HandleOverlay>(*model, std::move(fake), &host);
        overlay->currentModifiers = [this] { return modifiers; };
        host.resize(400, 400);
        overlay->resize(400, 400);
        host.show();
        drainEvents();
    }

    void select(const QString& name, int occurrence)
    {
        canvas->onElementPicked(name, occurrence); // as a click on the page selects it
        settle();
    }

    void waitForFetch()
    {
        // Runs the event loop for longer than the delay, so a pending fetch timer can fire.
        QTest::qWait(HandleOverlay::kFetchDelayMs * 3);
        drainEvents();
    }

    void press(QPointF at) { QTest::mousePress(overlay.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint()); }
    void move(QPointF at)
    {
        // A move changes no button, hence NoButton, but the left one is listed as held so the
        // event reads as a drag. It is delivered before sendEvent returns, so callers can check
        // the overlay straight away.
        QMouseEvent event(QEvent::MouseMove, at, overlay->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay.get(), &event);
    }
    void release(QPointF at) { QTest::mouseRelease(overlay.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint()); }

    QStringList attrCalls() const { return canvas->calls.filter(QStringLiteral("attr ")); }
};

TEST_F(HandleOverlayTest, FetchesOncePerBurstAndClearsWithoutSelection)
{
    waitForFetch();
    EXPECT_TRUE(page->requests.isEmpty()); // nothing selected: no page request
    EXPECT_FALSE(overlay->bounds());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    select(QStringLiteral("rect"), 1);
    overlay->scheduleFetch();
    overlay->scheduleFetch();
    waitForFetch();
    // The exact list checks two things: the repeated schedules end in one fetch, and that fetch
    // asks for the bounds before the siblings.
    EXPECT_EQ(page->requests, (QStringList{QStringLiteral("bounds rect 1"), QStringLiteral("siblings rect 1")}));
    ASSERT_TRUE(overlay->bounds());
    EXPECT_EQ(overlay->dotPositions().size(), 9u);
    // The rect spans x 10 to 110, so its middle is 60; the handle sits 24 above the top edge at
    // 10.
    EXPECT_EQ(overlay->rotationHandlePosition(), QPointF(60, 10 - 24));
    EXPECT_EQ(overlay->hitTest(QPointF(60, 35)), HandleID(HandleID::Kind::center));
    // The corner is at (110, 60); a point 4 px off in both directions still hits it.
    EXPECT_EQ(overlay->hitTest(QPointF(114, 64)), HandleID(HandleID::Kind::se));
    EXPECT_EQ(overlay->hitTest(QPointF(300, 300)), std::nullopt);

    model->selectTreeNode(std::nullopt);
    drainEvents();
    EXPECT_FALSE(overlay->bounds()); // at once, without a request
    EXPECT_EQ(page->requests.size(), 2);
}

TEST_F(HandleOverlayTest, MeasuresAgainWhenTheCanvasResizesOrThePageTakesANewDocument)
{
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    ASSERT_TRUE(overlay->bounds());
    // A narrower canvas centres the drawing further left.
    page->payload->rect = {-40, 10, 100, 50};
    // The resize alone must start the new fetch, as nothing here calls scheduleFetch. The payload
    // is changed first so that fetch finds the new position.
    overlay->resize(300, 400);
    waitForFetch();
    ASSERT_TRUE(overlay->bounds());
    EXPECT_EQ(overlay->bounds()->rect.x, -40);

    // Broken text replaced the document: the page shows why, with no element to outline.
    page->payload.reset();
    // The status change is the only trigger here; the emptied payload plays the part of the page
    // without the element.
    model->setStatus(QStringLiteral("Load failed: cannot display: the document is not well-formed XML"));
    waitForFetch();
    EXPECT_FALSE(overlay->bounds());
    EXPECT_TRUE(overlay->dotPositions().empty());
}

TEST_F(HandleOverlayTest, DragPreviewsOnThePageAndCommitsOnceAtTheEnd)
{
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    const QString before = *model->loadedSVG();
    // Drops the calls made by loading and selecting, so attrCalls() sees only those of the drag.
    canvas->calls.clear();

    press(QPointF(110, 60)); // the se dot
    move(QPointF(130, 70));
    settle();
    EXPECT_TRUE(overlay->gestureRunning());
    // The corner moved by (20, 10), so 100 + 20 = 120 and 50 + 10 = 60. There are no siblings to
    // snap to.
    EXPECT_EQ(overlay->liveReadout(), QStringLiteral("120 \u00d7 60"));
    EXPECT_TRUE(attrCalls().contains(QStringLiteral("attr rect 1 width 120")));
    EXPECT_EQ(*model->loadedSVG(), before); // only the page changes during the drag
    EXPECT_EQ(model->undoManager().count(), 0);

    release(QPointF(130, 70));
    settle();
    EXPECT_FALSE(overlay->gestureRunning());
    EXPECT_TRUE(overlay->liveReadout().isEmpty());
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"(width="120")")));
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"(height="60")")));
    // Width and height both changed, yet they share one undo step.
    EXPECT_EQ(model->undoManager().count(), 1);
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Resize rect"));
}

TEST_F(HandleOverlayTest, PressWithoutMovingNormalisesNumbersOnce)
{
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    press(QPointF(110, 60));
    release(QPointF(110, 60));
    settle();
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"(width="100")")));
    EXPECT_EQ(model->undoManager().count(), 1);
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Resize rect"));

    // Already in that form: no second step.
    page->payload->attrs["width"] = "100";
    overlay->scheduleFetch();
    waitForFetch();
    press(QPointF(110, 60));
    release(QPointF(110, 60));
    settle();
    EXPECT_EQ(model->undoManager().count(), 1);
}

TEST_F(HandleOverlayTest, MoveAreaNeedsAShortMovementAndSnapsToSiblings)
{
    // Set before selecting, because siblings are fetched together with the bounds.
    page->siblings = {{64, 300, 10, 10}}; // left edge 4 px right of the rect's centre x
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    press(QPointF(60, 35));
    move(QPointF(61, 35)); // below the 3-point minimum: no gesture yet
    EXPECT_FALSE(overlay->gestureRunning());
    // Four px straight down from the press passes the minimum. The centre x, still 60, is within
    // reach of the sibling's edge at 64, so the rect also shifts 4 right: x and y both go from 10
    // to 14.
    move(QPointF(60, 39));
    EXPECT_TRUE(overlay->gestureRunning());
    EXPECT_EQ(overlay->guideX(), 64.0);
    release(QPointF(60, 39));
    settle();
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"(x="14" y="14")")));
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Move rect"));
    EXPECT_FALSE(overlay->guideX());
}

TEST_F(HandleOverlayTest, ShiftTurnsSnappingOff)
{
    page->siblings = {{64, 300, 10, 10}};
    modifiers = Qt::ShiftModifier;
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    press(QPointF(60, 35));
    // The same drag as in the snapping test; with Shift only the 4 px down remain, so x stays 10.
    move(QPointF(60, 39));
    EXPECT_FALSE(overlay->guideX());
    release(QPointF(60, 39));
    settle();
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"(x="10" y="14")")));
}

TEST_F(HandleOverlayTest, RotationHandleWritesARotationAboutTheCentre)
{
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    // The handle's own position, 10 - 24 = -14, above the overlay's top edge. The press alone
    // starts the gesture and previews a rotation of 0 about the rect's centre (60, 35).
    press(QPointF(60, -14));
    settle();
    EXPECT_EQ(overlay->liveReadout(), QStringLiteral("0\u00b0"));
    EXPECT_TRUE(attrCalls().contains(QStringLiteral("attr rect 1 transform rotate(0 60 35)")));
    release(QPointF(60, -14));
    settle();
    // A rotation of zero is still written on release, and it makes an undo step.
    EXPECT_TRUE(model->loadedSVG()->contains(QStringLiteral(R"x(transform="rotate(0 60 35)")x")));
    EXPECT_EQ(model->undoManager().undoText(), QStringLiteral("Rotate"));
}

TEST_F(HandleOverlayTest, TransformedElementsShowNoHandles)
{
    HandleBoundsPayload p;
    p.kind = "circle";
    // The circle's box: 150 - 12 = 138 for the left and top, and twice the radius, 24, for each
    // side.
    p.rect = {138, 138, 24, 24};
    p.attrs = {{"cx", "150"}, {"cy", "150"}, {"r", "12"}, {"transform", "translate(1 1)"}};
    p.hasTransform = true;
    page->payload = p;
    select(QStringLiteral("circle"), 1);
    waitForFetch();
    // The bounds are still known; what is missing is anything to grab, so the mouse passes through
    // to the canvas.
    ASSERT_TRUE(overlay->bounds());
    EXPECT_TRUE(overlay->dotPositions().empty());
    EXPECT_FALSE(overlay->moveArea());
    EXPECT_FALSE(overlay->rotationHandlePosition());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A plain rotation brings back the rotation handle but not the dots. Only the page's answer
    // changes; the document keeps its translate.
    page->payload->attrs["transform"] = "rotate(30)";
    overlay->scheduleFetch();
    waitForFetch();
    EXPECT_TRUE(overlay->dotPositions().empty());
    EXPECT_TRUE(overlay->rotationHandlePosition());
}

TEST_F(HandleOverlayTest, AMissingPageAnswerLeavesNoHandles)
{
    page->payload.reset();
    select(QStringLiteral("rect"), 1);
    waitForFetch();
    EXPECT_FALSE(overlay->bounds());
    // With bounds this point, the rect's centre, would hit the center handle.
    EXPECT_EQ(overlay->hitTest(QPointF(60, 35)), std::nullopt);
}

} // namespace
