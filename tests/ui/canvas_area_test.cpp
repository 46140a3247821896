// The canvas area: zoom arithmetic of its gestures and keys, the checkerboard grid, and drop
// handling (only the first local file URL is opened, a later turn of the event loop).
#include <QLabel>
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ui/canvas/canvas_area.h"
#include "ui/canvas/drag_out_chip.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

TEST(CanvasZoom, ScrollAndMagnifyStayWithinBounds)
{
    struct Case {
        double zoom, delta, scrolled, magnified;
    };
    const Case cases[] = {
        {1, 0, 1, 1},
        {1, 5, 1.1, 6},
        {2, 0.1, 2.004, 2.2},
        // A large backward scroll gives a factor of 0 (or less): the smallest zoom.
        {1, -50, 0.05, 0.05},
        {1, -80, 0.05, 0.05},
        {30, 100, 32, 32},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(zoomAfterScroll(c.zoom, c.delta), c.scrolled, 1e-12) << c.zoom << " " << c.delta;
        EXPECT_NEAR(zoomAfterMagnify(c.zoom, c.delta), c.magnified, 1e-12) << c.zoom << " " << c.delta;
    }
}

TEST(CanvasZoom, WheelNotchesAndTouchpadPixels)
{
    const QWheelEvent notch(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                            Qt::NoScrollPhase, false);
    EXPECT_DOUBLE_EQ(scrollPoints(notch), 5);
    const QWheelEvent back(QPointF(), QPointF(), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::ControlModifier,
                           Qt::NoScrollPhase, false);
    EXPECT_DOUBLE_EQ(scrollPoints(back), -10);
    const QWheelEvent touchpad(QPointF(), QPointF(), QPoint(0, 7), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                               Qt::ScrollUpdate, false);
    EXPECT_DOUBLE_EQ(scrollPoints(touchpad), 7);
}

TEST(CanvasZoom, ZoomKeys)
{
    EXPECT_EQ(zoomKeyAction(QStringLiteral("+")), ZoomKeyAction::zoomIn);
    EXPECT_EQ(zoomKeyAction(QStringLiteral("=")), ZoomKeyAction::zoomIn);
    EXPECT_EQ(zoomKeyAction(QStringLiteral("-")), ZoomKeyAction::zoomOut);
    EXPECT_EQ(zoomKeyAction(QStringLiteral("0")), ZoomKeyAction::reset);
    EXPECT_EQ(zoomKeyAction(QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(zoomKeyAction(QString()), std::nullopt);
}

TEST(Checkerboard, GridOverrunsTheRightAndBottomEdges)
{
    EXPECT_EQ(CheckerboardBackground::gridFor(QSizeF(100, 50)), QSize(6, 4));
    EXPECT_EQ(CheckerboardBackground::gridFor(QSizeF(22, 22)), QSize(2, 2));
    EXPECT_EQ(CheckerboardBackground::gridFor(QSizeF(0, 0)), QSize(1, 1));
}

TEST(Checkerboard, TopLeftSquareIsACell)
{
    for (const bool dark : {false, true}) {
        CheckerboardBackground board;
        QPalette palette = board.palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
        board.setPalette(palette);
        board.resize(100, 50);
        const QImage image = board.grab().toImage();
        // Cells and base are different greys; (0,0) is a cell, (22,0) the base.
        EXPECT_NE(image.pixel(5, 5), image.pixel(27, 5)) << dark;
        EXPECT_EQ(image.pixel(5, 5), image.pixel(27, 27)) << dark;
        EXPECT_EQ(qGray(image.pixel(5, 5)) > qGray(image.pixel(27, 5)), dark) << dark;
    }
}

class CanvasAreaTest : public UIFixture {
protected:
    std::unique_ptr<CanvasArea> area;
    QList<QList<QUrl>> opened;

    void makeArea()
    {
        makeModel();
        area = std::make_unique<CanvasArea>(*model);
        area->openURLs = [this](const QList<QUrl>& urls) { opened << urls; };
        area->resize(800, 600);
        area->show();
        drainEvents();
    }

    // Sends one drag-enter and, when it was accepted, the drop.
    bool dragAndDrop(QMimeData& mime)
    {
        const QPoint at(400, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &enter);
        if (!enter.isAccepted())
            return false;
        EXPECT_TRUE(area->dragOver());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &drop);
        EXPECT_FALSE(area->dragOver());
        return drop.isAccepted();
    }
};

TEST_F(CanvasAreaTest, DropOpensOnlyTheFirstURLOnALaterTurn)
{
    makeArea();
    QMimeData mime;
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/icons/one.svg"));
    mime.setUrls({first, QUrl::fromLocalFile(QStringLiteral("/icons/two.svg"))});
    ASSERT_TRUE(dragAndDrop(mime));
    // Taken at once; opened after the drop has completed.
    EXPECT_TRUE(opened.isEmpty());
    drainEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QList<QUrl>{first});
}

TEST_F(CanvasAreaTest, DropOfAFolderHandsTheFolderOver)
{
    makeArea();
    QMimeData mime;
    const QUrl folder = QUrl::fromLocalFile(qpath(dir.path()));
    mime.setUrls({folder});
    ASSERT_TRUE(dragAndDrop(mime));
    drainEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QList<QUrl>{folder});
}

TEST_F(CanvasAreaTest, TextAndRemoteURLsAreRefusedWithoutAnOutline)
{
    makeArea();
    QMimeData text;
    text.setText(QStringLiteral("<svg/>"));
    EXPECT_FALSE(dragAndDrop(text));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/icon.svg"))});
    EXPECT_FALSE(dragAndDrop(remote));
    EXPECT_FALSE(area->dragOver());
    drainEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CanvasAreaTest, DragLeaveClearsTheOutline)
{
    makeArea();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/icons/one.svg"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.get(), &enter);
    EXPECT_TRUE(area->dragOver());
    QDragLeaveEvent leave;
    QApplication::sendEvent(area.get(), &leave);
    EXPECT_FALSE(area->dragOver());
}

TEST_F(CanvasAreaTest, ZoomKeysFollowTheSharedRule)
{
    makeArea();
    for (int i = 0; i < 3; ++i)
        area->handleZoomKey(QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(model->zoom(), 1.953125);
    model->setPan(QSizeF(5, 6));
    area->handleZoomKey(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(model->zoom(), 1);
    EXPECT_EQ(model->pan(), QSizeF(0, 0));
    model->setZoom(0.0625);
    area->handleZoomKey(QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(model->zoom(), 0.05);
    area->handleZoomKey(QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(model->zoom(), 0.05);
    model->setZoom(32);
    area->handleZoomKey(QStringLiteral("="));
    EXPECT_DOUBLE_EQ(model->zoom(), 32);
    area->handleZoomKey(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(model->zoom(), 32);
}

TEST_F(CanvasAreaTest, CtrlScrollAnywhereZoomsAndIsConsumedPlainScrollIsNot)
{
    makeArea();
    QWidget elsewhere;
    elsewhere.show();
    QWheelEvent zoom(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    EXPECT_TRUE(QApplication::sendEvent(&elsewhere, &zoom));
    EXPECT_DOUBLE_EQ(model->zoom(), 1.1);
    QWheelEvent plain(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&elsewhere, &plain);
    EXPECT_DOUBLE_EQ(model->zoom(), 1.1);
    // Once the area is gone from the screen the application's scrolls are left alone.
    area->hide();
    QWheelEvent later(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&elsewhere, &later);
    EXPECT_DOUBLE_EQ(model->zoom(), 1.1);
}

TEST_F(CanvasAreaTest, PinchZoomsFromTheCurrentZoom)
{
    makeArea();
    model->setZoom(2);
    area->handleMagnify(0.1);
    EXPECT_DOUBLE_EQ(model->zoom(), 2.2);
}

TEST_F(CanvasAreaTest, ShowsTheCanvasViewOnlyWithADocument)
{
    makeArea();
    auto* view = new QWidget;
    area->setCanvasView(view);
    auto* empty = new QWidget;
    area->setEmptyState(empty);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(view->acceptDrops());
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(view->geometry(), area->rect());
}

// Text that does not parse: the canvas says why in the words the element tree uses (the
// page would give its own parser's), over the live view, until the text parses again. The
// drag-out chip stays: a drag of such text ends with the renderer's own error.
TEST_F(CanvasAreaTest, TextThatDoesNotParseShowsTheTreesMessage)
{
    makeArea();
    auto* view = new QWidget;
    area->setCanvasView(view);
    auto* chip = new QWidget;
    chip->setFixedSize(120, 28);
    area->setDragOutChip(chip);
    showDocument(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"</svg>)"));
    ASSERT_TRUE(model->parseError().has_value());
    auto* note = area->findChild<QLabel*>(QStringLiteral("CanvasParseNoteText"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), *model->parseError());
    // Over the live view, inside the canvas.
    const QPoint centre = note->mapTo(area.get(), note->rect().center());
    EXPECT_TRUE(area->rect().contains(centre));
    const QObjectList layers = area->children(); // bottom to top
    EXPECT_GT(layers.indexOf(note->parentWidget()), layers.indexOf(view));
    EXPECT_TRUE(chip->isVisible());

    showDocument(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)"));
    EXPECT_FALSE(model->parseError().has_value());
    EXPECT_FALSE(note->isVisible());
}

} // namespace

namespace {

class SizedWidget : public QWidget {
public:
    explicit SizedWidget(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    void setHint(QSize hint) { hint_ = hint; }

private:
    QSize hint_;
};

TEST_F(CanvasAreaTest, HandlesChipAndStripFollowTheirConditions)
{
    makeArea();
    auto* handles = new QWidget;
    auto* chip = new SizedWidget(QSize(120, 28));
    auto* strip = new SizedWidget(QSize(800, 150));
    area->setHandleOverlay(handles);
    area->setDragOutChip(chip);
    area->setBatchStrip(strip);
    struct Case {
        bool document, selection, batch, files;
        bool handles, chip, strip;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, false},
        {true, false, false, false, false, true, false},
        {true, true, false, false, true, true, false},
        // In a batch neither the handles nor the chip; the strip only with files.
        {true, true, true, false, false, false, false},
        {true, true, true, true, false, false, true},
        {false, false, true, true, false, false, true},
    };
    for (const auto& c : cases) {
        if (c.document) {
            model->ingest(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)"), QStringLiteral("t"));
            canvas->finishAll();
        } else {
            model->setLoadedSVG(std::nullopt);
        }
        model->setBatchSession(c.files ? std::vector<BatchFile>{BatchFile{QStringLiteral("/a.svg"),
                                                                          QUrl::fromLocalFile(QStringLiteral("/a.svg")),
                                                                          QStringLiteral("<svg/>"), {}, {}}}
                                       : std::vector<BatchFile>{});
        model->setBatchMode(c.batch);
        if (c.selection)
            model->selectTreeNode(model->treeRoot());
        else
            model->selectTreeNode(std::nullopt);
        drainEvents();
        SCOPED_TRACE(testing::Message() << c.document << c.selection << c.batch << c.files);
        EXPECT_EQ(handles->isVisible(), c.handles);
        EXPECT_EQ(chip->isVisible(), c.chip);
        EXPECT_EQ(strip->isVisible(), c.strip);
    }
}

TEST_F(CanvasAreaTest, ChipKeepsClearOfTheInspector)
{
    makeArea();
    auto* chip = new SizedWidget(QSize(120, 28));
    area->setDragOutChip(chip);
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    drainEvents();
    EXPECT_EQ(chip->geometry().right() + 1, area->width() - 340);
    EXPECT_EQ(chip->geometry().bottom() + 1, area->height() - 44);
    model->setInspectorOpen(false);
    drainEvents();
    EXPECT_EQ(chip->geometry().right() + 1, area->width() - 14);
    // The chip sizes itself anew (its hint retired): still in its corner.
    chip->setHint(QSize(60, 28));
    chip->adjustSize();
    drainEvents();
    EXPECT_EQ(chip->width(), 60);
    EXPECT_EQ(chip->geometry().right() + 1, area->width() - 14);
}

TEST_F(CanvasAreaTest, ChipStaysWholeBetweenTheSidePanelsOrIsLeftOut)
{
    makeArea();
    auto* chip = new SizedWidget(QSize(120, 28));
    area->setDragOutChip(chip);
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    struct Case {
        int width;
        bool tree, inspector;
        int right; // the chip's right edge + 1; 0: left out
    };
    const Case cases[] = {
        {800, true, true, 800 - 340},
        // Its corner place would reach under the tree panel (the narrowest main window with
        // the raw editor open): the canvas between the panels cannot hold it.
        {607, true, true, 0},
        {760, true, true, 760 - 340},
        {759, true, true, 0},
        {759, false, true, 759 - 340},
        {440, true, false, 440 - 14},
        {433, true, false, 0},
        {148, false, false, 148 - 14},
        {147, false, false, 0},
    };
    for (const Case& c : cases) {
        model->setTreeOpen(c.tree);
        model->setInspectorOpen(c.inspector);
        area->resize(c.width, 600);
        drainEvents();
        SCOPED_TRACE(testing::Message() << c.width << " tree " << c.tree << " inspector " << c.inspector);
        EXPECT_EQ(chip->isVisible(), c.right != 0);
        if (c.right == 0)
            continue;
        EXPECT_EQ(chip->geometry().right() + 1, c.right);
        EXPECT_TRUE(area->rect().contains(chip->geometry()));
        EXPECT_GE(chip->x(), c.tree ? CanvasArea::kChipLeadingWithTree : CanvasArea::kChipLeading);
    }
    // Room again: back in its corner.
    model->setTreeOpen(true);
    model->setInspectorOpen(true);
    area->resize(800, 600);
    drainEvents();
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->geometry().right() + 1, 800 - 340);
}

TEST_F(CanvasAreaTest, ChipRisesAboveTheZoomRowAndIsLeftOutWhenThatLeavesTheArea)
{
    makeArea();
    auto* chip = new SizedWidget(QSize(120, 28));
    area->setDragOutChip(chip);
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    const QRect zoomRow(300, 600 - 44 - 32, 400, 32);
    area->setChipKeepClear(zoomRow);
    drainEvents();
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->geometry().bottom(), zoomRow.top() - CanvasArea::kOverlayGap);
    area->setChipKeepClear(QRect(300, 20, 400, 600));
    drainEvents();
    EXPECT_FALSE(chip->isVisible());
    area->setChipKeepClear({});
    drainEvents();
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->geometry().bottom() + 1, 600 - CanvasArea::kChipBottom);
}

TEST_F(CanvasAreaTest, TheChipDropsItsHintBeforeItIsLeftOut)
{
    makeArea();
    auto* chip = new DragOutChip(*model);
    ASSERT_FALSE(chip->hintSeen());
    const int full = chip->width();
    chip->setCompact(true);
    const int compact = chip->width();
    chip->setCompact(false);
    ASSERT_LT(compact, full);
    area->setDragOutChip(chip);
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    const int panels = CanvasArea::kChipLeadingWithTree + CanvasArea::kChipTrailingWithInspector;
    struct Case {
        int width;
        bool visible, hint;
    };
    for (const Case& c : {Case{panels + full, true, true}, Case{panels + full - 1, true, false},
                          Case{panels + compact, true, false}, Case{panels + compact - 1, false, false},
                          Case{panels + full + 40, true, true}}) {
        area->resize(c.width, 600);
        drainEvents();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(chip->isVisible(), c.visible);
        EXPECT_EQ(chip->hintLabel()->isVisibleTo(chip), c.hint);
        if (c.visible) {
            EXPECT_EQ(chip->geometry().right() + 1, c.width - CanvasArea::kChipTrailingWithInspector);
        }
    }
}

TEST_F(CanvasAreaTest, TheStripTakesTheBottomAndExpandsOnEveryNewBatch)
{
    makeArea();
    auto* strip = new SizedWidget(QSize(800, 150));
    area->setBatchStrip(strip);
    auto* view = new QWidget;
    area->setCanvasView(view);
    model->setLoadedSVG(QStringLiteral("<svg/>"));
    model->setBatchSession({BatchFile{QStringLiteral("/a.svg"), QUrl::fromLocalFile(QStringLiteral("/a.svg")),
                                      QStringLiteral("<svg/>"), {}, {}}});
    model->setBatchMode(true);
    drainEvents();
    EXPECT_EQ(strip->geometry().bottom() + 1, area->height());
    EXPECT_EQ(strip->height(), 150);
    EXPECT_EQ(view->height(), area->height() - 151);
    area->setBatchStripExpanded(false);
    model->setBatchMode(false);
    EXPECT_FALSE(area->batchStripExpanded());
    model->setBatchMode(true);
    EXPECT_TRUE(area->batchStripExpanded());
}

} // namespace
