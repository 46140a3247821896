// The main window's layout rules, the status bar, the zoom HUD, the toast and the edited
// marker, against a model over a fake canvas.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

#include <random>

#include <gtest/gtest.h>

#include "ui/batch_grid/batch_grid_view.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/canvas_busy.h"
#include "ui/canvas/zoom_hud.h"
#include "ui/main/animation.h"
#include "ui/main/content_view.h"
#include "ui/main/draggable_divider.h"
#include "ui/main/elided_label.h"
#include "ui/main/main_window.h"
#include "ui/main/plain_text_policy.h"
#include "ui/main/status_bar.h"
#include "ui/main/toast_view.h"
#include "ui/toolbar/top_toolbar.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kIcon = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#ff0000" d="M0 0h24v24z"/>)"
    R"(<circle fill="#00ff00" r="4"/></svg>)");

class MainWindowTest : public UIFixture {
protected:
    std::unique_ptr<MainWindow> window;

    MainWindow& makeWindow()
    {
        makeModelAndCommands();
        window = std::make_unique<MainWindow>(*model, *commands);
        window->show();
        drainEvents();
        return *window;
    }
    ContentView& content() { return *window->content(); }
    // A document with the tree, the inspector and the raw editor open.
    void openEveryPanel()
    {
        model->setLoadedSVG(kIcon);
        model->setTreeOpen(true);
        model->setInspectorOpen(true);
        model->setEditorOpen(true);
        drainEvents();
    }
};

TEST_F(MainWindowTest, OpensAsNorvAtItsDefaultSizeAndNeverSmallerThanItsContent)
{
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Norv"));
    EXPECT_EQ(w.objectName(), QStringLiteral("main"));
    EXPECT_EQ(w.size(), QSize(1440, 900));
    EXPECT_EQ(content().minimumSize(), QSize(1080, 720));
    w.resize(600, 400);
    drainEvents();
    EXPECT_GE(content().width(), 1080);
    EXPECT_GE(content().height(), 720);
}

TEST_F(MainWindowTest, WithoutWorkOnlyTheCanvasToolbarAndStatusBarShow)
{
    makeWindow();
    // treeOpen and inspectorOpen default to true, yet nothing shows without a document.
    EXPECT_TRUE(model->treeOpen());
    EXPECT_TRUE(model->inspectorOpen());
    EXPECT_FALSE(content().leadingPanel()->isVisible());
    EXPECT_FALSE(content().inspector()->isVisible());
    // The raw editor is made the first time it opens over work.
    const QWidget* drawer = content().rawEditorDrawer();
    EXPECT_FALSE(drawer && drawer->isVisible());
    EXPECT_FALSE(content().zoomHUD()->isVisible());
    EXPECT_TRUE(content().toolbar()->isVisible());
    EXPECT_TRUE(content().statusBar()->isVisible());
    EXPECT_TRUE(content().canvasArea()->emptyState()->isVisible());
}

TEST_F(MainWindowTest, PanelsFollowTheirFlagsOnceThereIsWork)
{
    makeWindow();
    struct Case {
        bool document, batch, tree, inspector, editor;
    };
    const Case cases[] = {
        {true, false, true, true, false}, {true, false, false, true, true}, {true, false, true, false, true},
        {false, true, true, true, true},  {false, true, false, false, false}, {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        model->setLoadedSVG(c.document ? std::optional<QString>(kIcon) : std::nullopt);
        model->setBatchMode(c.batch);
        model->setTreeOpen(c.tree);
        model->setInspectorOpen(c.inspector);
        model->setEditorOpen(c.editor);
        drainEvents();
        SCOPED_TRACE(testing::Message() << "document " << c.document << " batch " << c.batch);
        EXPECT_EQ(content().leadingPanel()->isVisible(), c.tree);
        EXPECT_EQ(content().inspector()->isVisible(), c.inspector);
        const QWidget* drawer = content().rawEditorDrawer();
        EXPECT_EQ(drawer && drawer->isVisible(), c.editor);
        // The zoom row needs a document; a batch alone does not show it.
        EXPECT_EQ(content().zoomHUD()->isVisible(), c.document);
        EXPECT_EQ(content().canvasArea()->emptyState()->isVisible(), !c.document);
    }
}

// A window opened with a document makes no empty state; closing the document shows one,
// over the whole canvas.
TEST_F(MainWindowTest, TheEmptyStateComesWhenTheDocumentCloses)
{
    makeModelAndCommands();
    model->setLoadedSVG(kIcon);
    window = std::make_unique<MainWindow>(*model, *commands);
    window->show();
    drainEvents();
    EXPECT_EQ(content().canvasArea()->emptyState(), nullptr);
    model->setLoadedSVG(std::nullopt);
    drainEvents();
    QWidget* empty = content().canvasArea()->emptyState();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->geometry(), content().canvasArea()->rect());
}

// The raw editor and the empty state, made the first time they show, keep the place in the
// Tab order they had when the window made them with itself: after the canvas's panels,
// before the toolbar.
TEST_F(MainWindowTest, ViewsMadeOnFirstUseKeepTheirPlaceInTheTabOrder)
{
    makeWindow();
    openEveryPanel();
    model->setLoadedSVG(std::nullopt);
    drainEvents();
    QWidget* drawer = content().rawEditorDrawer();
    QWidget* empty = content().canvasArea()->emptyState();
    ASSERT_TRUE(drawer && empty);
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            chain << w;
    const auto span = [&](const QWidget* view) {
        std::pair<qsizetype, qsizetype> found{-1, -1};
        for (qsizetype i = 0; i < chain.size(); ++i)
            if (chain[i] == view || view->isAncestorOf(chain[i])) {
                if (found.first < 0)
                    found.first = i;
                found.second = i;
            }
        return found;
    };
    const auto [inspectorFirst, inspectorLast] = span(content().inspector());
    const auto [drawerFirst, drawerLast] = span(drawer);
    const auto [emptyFirst, emptyLast] = span(empty);
    const auto [toolbarFirst, toolbarLast] = span(content().toolbar());
    ASSERT_GE(inspectorFirst, 0);
    ASSERT_GE(drawerFirst, 0);
    ASSERT_GE(emptyFirst, 0);
    ASSERT_GE(toolbarFirst, 0);
    EXPECT_LT(emptyLast, inspectorFirst) << "the empty state follows the canvas it lies on";
    EXPECT_LT(inspectorLast, drawerFirst);
    EXPECT_LT(drawerLast, toolbarFirst);
}

TEST_F(MainWindowTest, FloatingPanelsKeepTheirInsets)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    drainEvents();
    const QWidget* side = content().canvasSide();
    const QRect leading = content().leadingPanel()->geometry();
    EXPECT_EQ(leading, QRect(12, 56, 280, side->height() - 56 - 44));
    const QRect inspector = content().inspector()->geometry();
    EXPECT_EQ(inspector, QRect(side->width() - 12 - 320, 56, 320, side->height() - 56 - 44));
    const QRect status = content().statusBar()->geometry();
    EXPECT_EQ(status, QRect(0, content().height() - 28, content().width(), 28));
    EXPECT_EQ(content().toolbar()->geometry().topLeft(), QPoint(12, 10));
}

TEST_F(MainWindowTest, ZoomRowSlidesAsideForTheTreePanel)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    drainEvents();
    const QWidget* hud = content().zoomHUD();
    const int bottom = content().canvasSide()->height() - 44;
    EXPECT_EQ(hud->geometry().left(), 304);
    EXPECT_EQ(hud->geometry().bottom() + 1, bottom);
    model->setTreeOpen(false);
    drainEvents();
    EXPECT_EQ(hud->geometry().left(), 14);
    model->setTreeOpen(true);
    drainEvents();
    EXPECT_EQ(hud->geometry().left(), 304);
}

TEST_F(MainWindowTest, EditedMarkerFollowsDirtyOnWindowsTitledNorv)
{
    makeWindow();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Export"));
    other.show();
    QWidget helper;
    helper.setWindowTitle(QStringLiteral("Norv Helper[*]"));
    helper.show();
    model->setDirty(true);
    drainEvents();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(helper.isWindowModified());
    EXPECT_FALSE(other.isWindowModified());
    model->setDirty(false);
    drainEvents();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(helper.isWindowModified());
}

// The title bar names the document (the desktop shows the edited marker where "[*]" is), and
// still holds "Norv" so the edited marker finds the window.
TEST_F(MainWindowTest, TitleNamesTheDocument)
{
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Norv"));
    model->setLoadedSVG(kIcon);
    drainEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Untitled[*] \u2014 Norv"));
    model->setSourceURL(QUrl::fromLocalFile(QStringLiteral("/icons/my \"icon\".svg")));
    drainEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("my \"icon\".svg[*] \u2014 Norv"));
    model->setDirty(true);
    drainEvents();
    EXPECT_TRUE(w.isWindowModified());
}

TEST_F(MainWindowTest, StatusBarFollowsTheModel)
{
    makeWindow();
    StatusBar* bar = content().statusBar();
    EXPECT_EQ(bar->items().name, QStringLiteral("Drop an SVG here or use File \u2192 Open."));
    EXPECT_FALSE(bar->items().zoom);

    showDocument(kIcon);
    EXPECT_EQ(bar->items().name, QStringLiteral("Pasted SVG"));
    EXPECT_TRUE(bar->items().nameIsDocument);
    EXPECT_EQ(bar->items().viewBox, QStringLiteral("vb 24\u00d724"));
    EXPECT_EQ(bar->items().size, QStringLiteral("24\u00d724"));
    EXPECT_EQ(bar->items().zoom, QStringLiteral("100%"));

    // A target equal to its source in another letter case is no remap.
    std::vector<PaletteEntry> entries = model->entries();
    ASSERT_EQ(entries.size(), 2u);
    entries[0].target = entries[0].source.toUpper();
    entries[1].target = QStringLiteral("#123456");
    model->setEntries(entries);
    EXPECT_EQ(bar->items().colors, QStringLiteral("2 colors, 1 remapped"));

    model->setSourceURL(QUrl::fromLocalFile(QStringLiteral("/tmp/logo.svg")));
    EXPECT_EQ(bar->items().name, QStringLiteral("logo.svg"));
    model->zoomIn();
    EXPECT_EQ(bar->items().zoom, QStringLiteral("125%"));
}

// At the window's narrowest, a file name too long for the status bar is what gives way: the
// optimizer's saving beside it stays whole.
TEST_F(MainWindowTest, ALongNameGivesWayToTheSavingInTheStatusBar)
{
    MainWindow& w = makeWindow();
    w.resize(w.minimumSize());
    QString bloated = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)");
    for (int i = 0; i < 40; ++i)
        bloated += QStringLiteral(R"(<!-- a comment the optimizer drops --><rect x="1.000000000" y="2.000000000" )"
                                  R"(width="3.000000000" height="4.000000000" fill="#FF0000"/>)");
    bloated += QStringLiteral("</svg>");
    const QString name = QStringLiteral("a-name-long-enough-to-fill-the-status-bar-") + QString(200, u'n') + QStringLiteral(".svg");
    model->load(writeFile(name, bloated));
    QTRY_VERIFY_WITH_TIMEOUT(model->optimizerSavingsLabel().has_value(), 60000);
    settle();
    StatusBar* bar = content().statusBar();
    auto* saving = qobject_cast<ElidedLabel*>(bar->savingsItem());
    ASSERT_NE(saving, nullptr);
    EXPECT_EQ(saving->displayedText(), *model->optimizerSavingsLabel());
    EXPECT_TRUE(bar->nameLabel()->displayedText().contains(u'\u2026')) << bar->nameLabel()->displayedText().toStdString();
    EXPECT_TRUE(bar->nameLabel()->displayedText().endsWith(QStringLiteral(".svg")));
}

// Targets that follow their colours into the next file recolour it: the user learns so at
// once (a toast) and for as long as it holds (beside the file's name in the status bar),
// for a file and for a batch; once the mappings are reset the note goes.
// The texts of a panel's visible labels, as drawn.
QStringList shownTexts(QWidget* panel)
{
    QStringList texts;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    for (ElidedLabel* label : panel->findChildren<ElidedLabel*>())
        if (label->isVisible())
            texts << label->displayedText();
    return texts;
}

TEST_F(MainWindowTest, RemapsCarriedIntoTheNextFileAreNotedWhereTheUserLooks)
{
    makeWindow();
    const QString black = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                                         R"(<rect fill="#000000" width="8" height="8"/></svg>)");
    model->load(writeFile(QStringLiteral("first.svg"), black));
    settle();
    model->setTarget(QStringLiteral("#000000"), QStringLiteral("#ff00ff"));
    model->markCleanAndClearRecovery(); // as after a save: nothing to ask
    StatusBar* bar = content().statusBar();
    const QString note = QStringLiteral("1 color carried over");
    EXPECT_FALSE(shownTexts(bar).contains(note)) << "the first file carries nothing";

    model->setToast(std::nullopt);
    model->load(writeFile(QStringLiteral("second.svg"), black));
    settle();
    EXPECT_TRUE(shownTexts(bar).contains(QStringLiteral("second.svg"))) << shownTexts(bar).join(" | ").toStdString();
    EXPECT_TRUE(shownTexts(bar).contains(note)) << shownTexts(bar).join(" | ").toStdString();
    EXPECT_TRUE(model->toast().value_or(QString()).contains(QStringLiteral("shown remapped: 1 color carried over")))
        << model->toast().value_or(QString()).toStdString();

    model->markCleanAndClearRecovery();
    model->setToast(std::nullopt);
    writeFile(QStringLiteral("set/a.svg"), black);
    writeFile(QStringLiteral("set/b.svg"), black);
    model->ingestBatchFolder(QUrl::fromLocalFile(qpath(dir.path() / "set")));
    settle();
    EXPECT_TRUE(shownTexts(bar).contains(note)) << shownTexts(bar).join(" | ").toStdString();
    EXPECT_TRUE(model->toast().value_or(QString()).contains(QStringLiteral("1 color carried over")))
        << model->toast().value_or(QString()).toStdString();

    model->resetAll();
    settle();
    EXPECT_FALSE(shownTexts(bar).contains(note)) << shownTexts(bar).join(" | ").toStdString();
}

// While the canvas is brought up to date (here a remap whose page has not answered yet), a
// sign over the canvas says it is drawing; it goes once the page has the new drawing.
TEST_F(MainWindowTest, CanvasWorkThatLastsShowsASignOverTheCanvas)
{
    makeWindow();
    showDocument(kIcon);
    ASSERT_EQ(model->entries().size(), 2u);
    const auto sign = [&]() -> QWidget* {
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->accessibleName() == QStringLiteral("Drawing"))
                return widget;
        return nullptr;
    };
    EXPECT_FALSE(sign());
    model->setTarget(model->entries()[0].id, QStringLiteral("#123456"));
    ASSERT_TRUE(waitUntil([&] { return sign() != nullptr; }, 20000)) << "no sign while the page draws";
    EXPECT_TRUE(shownTexts(sign()).contains(QStringLiteral("Drawing\u2026")));
    const QRect onCanvas = sign()->geometry();
    EXPECT_TRUE(sign()->parentWidget()->rect().contains(onCanvas));
    canvas->finishAll();
    EXPECT_TRUE(waitUntil([&] { return sign() == nullptr; }, 20000)) << "the sign stays once the drawing is in";
}

// A start's first frame is the document's own picture over the canvas: while it shows the
// drawing, no sign covers it however long the page takes. Before its picture is drawn (the
// checkerboard alone) and once it gives way while the page still draws, the sign shows.
TEST_F(MainWindowTest, NoSignCoversAFirstFrameShowingTheDrawing)
{
    makeWindow();
    showDocument(kIcon);
    ASSERT_EQ(model->entries().size(), 2u);
    CanvasArea* area = window->content()->canvasArea();
    const auto sign = [&]() -> QWidget* {
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->accessibleName() == QStringLiteral("Drawing"))
                return widget;
        return nullptr;
    };
    area->setFirstFrame(new QWidget);
    model->setTarget(model->entries()[0].id, QStringLiteral("#123456"));
    ASSERT_TRUE(waitUntil([&] { return sign() != nullptr; }, 20000)) << "no sign over a frame without its picture";
    area->setFirstFrameShowsDrawing(true);
    EXPECT_EQ(sign(), nullptr) << "the sign stays over the picture";
    // Three times the sign's delay, the page still drawing.
    QElapsedTimer waited;
    waited.start();
    qint64 signAt = -1;
    while (waited.elapsed() < 3 * CanvasBusyIndicator::kShowDelayMs) {
        test::processEventsOrSleep();
        if (signAt < 0 && sign())
            signAt = waited.elapsed();
    }
    EXPECT_LT(signAt, 0) << "a sign over the first frame after " << signAt << " ms";
    ASSERT_TRUE(model->canvasBusy());
    area->setFirstFrame(nullptr);
    EXPECT_TRUE(waitUntil([&] { return sign() != nullptr; }, 20000)) << "no sign once the first frame went";
    canvas->finishAll();
    EXPECT_TRUE(waitUntil([&] { return sign() == nullptr; }, 20000));
}

TEST_F(MainWindowTest, LongDocumentNamesAreCutInTheMiddle)
{
    makeWindow();
    const QString name = QString(200, QLatin1Char('a')) + QStringLiteral("-end.svg");
    model->setSourceURL(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name));
    model->setLoadedSVG(kIcon);
    drainEvents();
    ElidedLabel* label = content().statusBar()->nameLabel();
    label->resize(200, label->height());
    const QString shown = label->displayedText();
    EXPECT_NE(shown, name);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("aaa")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-end.svg")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(MainWindowTest, ZoomHUDStepsWithinItsBoundsAndResetsThePan)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    ZoomHUD* hud = content().zoomHUD();
    EXPECT_EQ(hud->fitButton()->toolTip(), QStringLiteral("Fit (Ctrl+0)"));
    EXPECT_EQ(hud->actualSizeButton()->toolTip(), QStringLiteral("Actual size (Ctrl+1)"));
    struct Case {
        double start;
        HUDButton* (ZoomHUD::*button)() const;
        double zoom;
        const char* label;
    };
    const Case cases[] = {
        {1, &ZoomHUD::zoomInButton, 1.25, "125%"},     {30, &ZoomHUD::zoomInButton, 32, "3200%"},
        {32, &ZoomHUD::zoomInButton, 32, "3200%"},     {0.05, &ZoomHUD::zoomOutButton, 0.05, "5%"},
        {0.0625, &ZoomHUD::zoomOutButton, 0.05, "5%"}, {1, &ZoomHUD::zoomOutButton, 0.8, "80%"},
    };
    for (const auto& c : cases) {
        model->setZoom(c.start);
        (hud->*c.button)()->click();
        EXPECT_DOUBLE_EQ(model->zoom(), c.zoom) << c.start;
        EXPECT_EQ(hud->labelText(), QString::fromLatin1(c.label));
    }
    for (HUDButton* reset : {hud->fitButton(), hud->actualSizeButton()}) {
        model->setZoom(4);
        model->setPan(QSizeF(30, -12));
        reset->click();
        EXPECT_DOUBLE_EQ(model->zoom(), 1);
        EXPECT_EQ(model->pan(), QSizeF(0, 0));
        EXPECT_EQ(hud->labelText(), QStringLiteral("100%"));
    }
}

TEST_F(MainWindowTest, ToastShowsAndClearsOnlyItsOwnText)
{
    makeWindow();
    ToastView* toast = content().toast();
    toast->setLifetime(40);
    EXPECT_FALSE(toast->isVisible());

    model->setToast(QStringLiteral("Saved logo.svg"));
    drainEvents();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), QStringLiteral("Saved logo.svg"));
    QTest::qWait(20);
    // A replacement gets a fresh wait of its own.
    model->setToast(QStringLiteral("Export failed: disk full"));
    QTest::qWait(30);
    EXPECT_EQ(model->toast(), QStringLiteral("Export failed: disk full"));
    QTRY_VERIFY_WITH_TIMEOUT(!model->toast().has_value(), 60000);
    drainEvents();
    EXPECT_FALSE(toast->isVisible());

    // Cleared elsewhere first: the wait ends without touching anything.
    model->setToast(QStringLiteral("one"));
    model->setToast(std::nullopt);
    model->setToast(QStringLiteral("two"));
    toast->expire();
    EXPECT_FALSE(model->toast().has_value());
}

// A toast stays while the pointer rests on it (its whole text is its tooltip), and goes
// its usual wait after the pointer leaves.
TEST_F(MainWindowTest, AToastStaysWhileThePointerRestsOnIt)
{
    makeWindow();
    ToastView* toast = content().toast();
    toast->setLifetime(40);
    model->setToast(QStringLiteral("Batch done"));
    drainEvents();
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), toast->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(toast, &enter);
    QTest::qWait(150);
    EXPECT_EQ(model->toast(), QStringLiteral("Batch done"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    QTRY_VERIFY_WITH_TIMEOUT(!model->toast().has_value(), 60000);
}

// A toast that slides in under a pointer already resting there gets no enter event: it is
// held all the same, and, cut short, shows its whole text as its tooltip, as for a pointer
// moved onto it; once the pointer goes, the usual wait runs out.
TEST_F(MainWindowTest, AToastArrivingUnderARestingPointerIsHeldAndShowsItsTooltip)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    drainEvents();
    ToastView* toast = content().toast();
    // Longer than the toast takes to settle, which is when a resting pointer is looked for.
    toast->setLifetime(kToastFadeMilliseconds + 300);
    const QString text = QStringLiteral("Batch preset done \u00B7 0/9 files \u00B7 8 failed: No space left on device \u00B7 "
                                        "1 failed: SVG parse failed \u00B7 3 incomplete exports removed \u00B7 ") +
                         QString(60, u'x') + QStringLiteral(" \u00B7 ") + QString(60, u'y');
    // Where it shows: the pointer comes to rest there first, over the canvas.
    model->setToast(text);
    drainEvents();
    const QPoint rest = toast->mapToGlobal(toast->rect().center());
    ASSERT_FALSE(toast->toolTip().isEmpty()) << "a toast cut short";
    model->setToast(std::nullopt);
    drainEvents();
    QCursor::setPos(rest);
    drainEvents();

    setAnimationsEnabled(true);
    model->setToast(text);
    QTest::qWait(3 * (kToastFadeMilliseconds + 300));
    setAnimationsEnabled(false);
    EXPECT_EQ(model->toast(), text) << "the toast went from under the resting pointer";
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), plainToolTip(text).toStdString());

    QCursor::setPos(window->mapToGlobal(QPoint(4, window->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(!model->toast().has_value(), 60000);
    QToolTip::hideText();
}

// Fitting a toast's text to its room, over generated texts of words and paths of many
// lengths and widths, judged by what the lines must be: none wider than the room, no more
// than the most lines, the text's characters in order, all of them unless cut with "…".
TEST(ToastFit, LinesFitTheRoomAndKeepTheTextInOrder)
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const auto bare = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    };
    std::mt19937 random(62);
    for (int round = 0; round < 400; ++round) {
        QStringList words;
        const int count = 1 + static_cast<int>(random() % 30);
        for (int w = 0; w < count; ++w) {
            const int length = 1 + static_cast<int>(random() % (random() % 5 == 0 ? 60 : 9));
            QString word;
            for (int c = 0; c < length; ++c)
                word += QChar(u"abcdefgh/\u00B7:0123"[random() % 14]);
            words << word;
        }
        const QString text = words.join(u' ');
        const int width = 40 + static_cast<int>(random() % 600);
        const int lines = 1 + static_cast<int>(random() % 3);
        bool cut = false;
        const QString shown = ToastView::fitText(text, font, width, lines, &cut);
        const QStringList shownLines = shown.split(u'\n');
        EXPECT_LE(shownLines.size(), lines) << shown.toStdString();
        for (const QString& line : shownLines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString() << " in " << width;
        if (cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(bare(text).startsWith(bare(shown.chopped(1)))) << shown.toStdString();
        } else {
            EXPECT_EQ(bare(shown), bare(text)) << shown.toStdString();
        }
    }
    // Fits: as it is. Two lines' worth in room for three: wrapped, whole.
    EXPECT_EQ(ToastView::fitText(QStringLiteral("Saved a.svg"), font, 400, 3), QStringLiteral("Saved a.svg"));
    const QString two = QStringLiteral("Batch done \u00B7 3/40 \u2192 in-norv \u00B7 37 not written: No space left on device");
    bool cut = true;
    const QString wrapped = ToastView::fitText(two, font, metrics.horizontalAdvance(two) * 2 / 3, 3, &cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(wrapped.count(u'\n'), 1) << wrapped.toStdString();
}

TEST_F(MainWindowTest, ToastWaitEndingAfterAReplacementLeavesTheNewText)
{
    makeWindow();
    ToastView* toast = content().toast();
    model->setToast(QStringLiteral("first"));
    EXPECT_EQ(toast->waitingFor(), QStringLiteral("first"));
    model->setToast(QStringLiteral("second"));
    EXPECT_EQ(toast->waitingFor(), QStringLiteral("second"));
}

TEST(DividerHeight, ClampsBetweenItsLimits)
{
    struct Case {
        double start, dy, expected;
    };
    const Case cases[] = {
        {280, 0, 280}, {280, -50, 330}, {280, 50, 230}, {280, 400, 120}, {280, -1000, 600}, {120, 1, 120},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(dividerHeight(c.start, c.dy, 120, 600), c.expected) << c.start << " " << c.dy;
}

TEST_F(MainWindowTest, DividerResizesTheNodeEditorWithinItsLimits)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    drainEvents();
    auto* divider = content().leadingPanel()->findChild<DraggableHDivider*>();
    ASSERT_NE(divider, nullptr);
    EXPECT_DOUBLE_EQ(content().editPanelHeight(), 280);
    const QPoint middle(divider->width() / 2, divider->height() / 2);
    QTest::mousePress(divider, Qt::LeftButton, {}, middle);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle) + QPointF(0, -100), divider->mapToGlobal(QPointF(middle) + QPointF(0, -100)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(divider, &move);
    EXPECT_DOUBLE_EQ(content().editPanelHeight(), 380);
    QMouseEvent far(QEvent::MouseMove, QPointF(middle) + QPointF(0, -2000), divider->mapToGlobal(QPointF(middle) + QPointF(0, -2000)),
                    Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(divider, &far);
    EXPECT_DOUBLE_EQ(content().editPanelHeight(), 600);
    QTest::mouseRelease(divider, Qt::LeftButton);
}

} // namespace

namespace {

TEST_F(MainWindowTest, ToolbarTitleAndSaveButtonFollowTheDocument)
{
    makeWindow();
    auto* toolbar = qobject_cast<TopToolbar*>(content().toolbar());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->titleText(), QString());
    EXPECT_FALSE(toolbar->saveButton()->isEnabled());
    EXPECT_EQ(toolbar->saveButton()->toolTip(), QStringLiteral("Save As…"));

    clipboard.textValue = kIcon;
    commands->pasteFromClipboard();
    drainEvents();
    EXPECT_EQ(toolbar->titleText(), QStringLiteral("Untitled"));
    EXPECT_TRUE(toolbar->saveButton()->isEnabled());
    EXPECT_EQ(toolbar->saveButton()->toolTip(), QStringLiteral("Save unsaved changes (Ctrl+S)"));

    model->setSourceURL(QUrl::fromLocalFile(QStringLiteral("/tmp/logo.svg")));
    model->setDirty(false);
    EXPECT_EQ(toolbar->titleText(), QStringLiteral("logo.svg"));
    EXPECT_EQ(toolbar->saveButton()->toolTip(), QStringLiteral("Save changes to logo.svg (Ctrl+S)"));

    model->setBatchMode(true);
    EXPECT_FALSE(toolbar->saveButton()->isEnabled());
}

} // namespace

namespace {

TEST_F(MainWindowTest, ToastSitsAboveTheZoomRowClearOfIt)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    model->setTreeOpen(false);
    model->setToast(QStringLiteral("Saved as palette.svg"));
    drainEvents();
    const QRect toast = content().toast()->geometry();
    const QRect hud = content().zoomHUD()->geometry();
    EXPECT_EQ(toast.bottom() + 1, content().canvasSide()->height() - 60);
    EXPECT_FALSE(toast.intersects(hud));
    EXPECT_GT(toast.left(), 0);
}

TEST_F(MainWindowTest, ChipEndsClearOfTheZoomRowWhenAPanelSlidesAside)
{
    MainWindow& w = makeWindow();
    w.resize(w.minimumSize());
    openEveryPanel();
    QWidget* chip = content().canvasArea()->dragOutChip();
    // The narrowest window with every panel open still has the chip between the panels, clear
    // of the compact zoom row.
    ASSERT_TRUE(chip->isVisible());
    EXPECT_FALSE(chip->geometry().intersects(content().zoomHUD()->geometry()));
    EXPECT_GT(chip->geometry().left(), content().leadingPanel()->geometry().right());
    EXPECT_LT(chip->geometry().right(), content().inspector()->geometry().left());
    // Closing the tree slides the zoom row to the leading edge, under the chip's corner place:
    // the chip's motion ends above the row's new place, not at the place it first set out for.
    setAnimationsEnabled(true);
    model->setTreeOpen(false);
    QTest::qWait(kSpringMilliseconds + 200);
    setAnimationsEnabled(false);
    ASSERT_TRUE(chip->isVisible());
    const QRect hud = content().zoomHUD()->geometry();
    EXPECT_EQ(hud.left(), ContentView::kHUDInsetWithoutTree);
    EXPECT_FALSE(chip->geometry().intersects(hud)) << "the chip ends under the zoom row";
    EXPECT_TRUE(content().canvasArea()->rect().contains(chip->geometry()));
}

TEST_F(MainWindowTest, CanvasOverlaysStayClearOfEachOtherWithTheRawEditorOpen)
{
    makeWindow();
    openEveryPanel();
    QWidget* chip = content().canvasArea()->dragOutChip();
    ASSERT_TRUE(chip && chip->isVisible());
    const QRect hud = content().zoomHUD()->geometry();
    EXPECT_FALSE(chip->geometry().intersects(hud)) << "the zoom row covers the drag-out chip";
    // A long toast (an assistant run's "AI · …") over the bottom row.
    for (const QString& text : {QStringLiteral("Saved as palette.svg"),
                                QStringLiteral("AI \u00B7 document \u00B7 3 palette entries \u00B7 2 attributes")}) {
        model->setToast(text);
        drainEvents();
        const QRect toast = content().toast()->geometry();
        EXPECT_FALSE(toast.intersects(hud)) << text.toStdString();
        EXPECT_FALSE(toast.intersects(chip->geometry())) << text.toStdString();
        EXPECT_GE(toast.top(), 0);
    }
    // The page's notes keep clear of both side panels.
    EXPECT_EQ(content().coveredLeading(), content().leadingPanel()->geometry().right() + 1);
    EXPECT_EQ(content().coveredTrailing(), content().canvasSide()->width() - content().inspector()->geometry().left());

    // Closing the editor widens the canvas: the chip goes back to its corner when it can.
    model->setEditorOpen(false);
    drainEvents();
    EXPECT_FALSE(chip->geometry().intersects(content().zoomHUD()->geometry()));
    EXPECT_EQ(chip->geometry().bottom() + 1, content().canvasArea()->height() - CanvasArea::kChipBottom);
}

// The narrowest window with the tree, the inspector and the raw editor all open: opening
// the editor on a window at the plain minimum widens it, so the canvas between the panels
// keeps the whole zoom row, the drag-out chip and room for the drawing; a long toast stays
// in that canvas, over neither panel, its whole text its tooltip. Closing the editor lets
// the window be narrow again.
TEST_F(MainWindowTest, EveryPanelOpenAtTheMinimumSizeLeavesTheCanvasItsControls)
{
    MainWindow& w = makeWindow();
    model->setLoadedSVG(kIcon);
    model->setEditorOpen(false);
    drainEvents();
    w.resize(w.minimumSize());
    drainEvents();
    EXPECT_EQ(content().width(), MainWindow::kMinimumContentSize.width());
    model->setEditorOpen(true);
    drainEvents();
    EXPECT_GT(content().width(), MainWindow::kMinimumContentSize.width()) << "the window did not make room";
    for (const char* where : {"as widened", "at its new minimum"}) {
        SCOPED_TRACE(where);
        w.resize(w.minimumSize());
        drainEvents();
        const QRect tree = content().leadingPanel()->geometry();
        const QRect inspector = content().inspector()->geometry();
        EXPECT_GE(inspector.left() - tree.right() - 1, ContentView::kMinFreeCanvas);
        ZoomHUD* hud = content().zoomHUD();
        EXPECT_FALSE(hud->isCompact());
        EXPECT_TRUE(hud->fitButton()->isVisible());
        EXPECT_TRUE(hud->actualSizeButton()->isVisible());
        EXPECT_GT(hud->geometry().left(), tree.right());
        EXPECT_LT(hud->geometry().right(), inspector.left());
        QWidget* chip = content().canvasArea()->dragOutChip();
        EXPECT_TRUE(chip->isVisible());
        EXPECT_GT(chip->geometry().left(), tree.right());
        EXPECT_LT(chip->geometry().right(), inspector.left());

        const QString text = QStringLiteral("Batch preset done \u00B7 0/3 files, 0 outputs \u00B7 2 failed: No space left on "
                                            "device \u00B7 1 failed: SVG parse failed \u00B7 /home/someone/Pictures/exports");
        model->setToast(std::nullopt);
        model->setToast(text);
        drainEvents();
        ToastView* toast = content().toast();
        const QRect capsule = toast->geometry();
        EXPECT_TRUE(toast->isVisible());
        EXPECT_GT(capsule.left(), tree.right()) << "the toast covers the tree";
        EXPECT_LT(capsule.right(), inspector.left()) << "the toast covers the palette";
        EXPECT_EQ(toast->toolTip(), text);
        model->setToast(std::nullopt);
    }
    // The drawing is centred where the page leaves it uncovered.
    EXPECT_EQ(content().coveredLeading(), content().leadingPanel()->geometry().right() + 1);

    model->setEditorOpen(false);
    drainEvents();
    w.resize(w.minimumSize());
    drainEvents();
    EXPECT_EQ(content().width(), MainWindow::kMinimumContentSize.width());
}

// Each batch starts with a tally of its own: the outcomes of a run over one folder (a full
// disk: one exported, two failed) are not the next folder's, in the strip's header or cells.
TEST_F(MainWindowTest, EachBatchStartsWithItsOwnTally)
{
    makeWindow();
    for (const char* name : {"first/a.svg", "first/b.svg", "first/c.svg", "second/d.svg", "second/e.svg"})
        writeFile(QString::fromLatin1(name), kIcon);
    model->ingestBatchFolder(QUrl::fromLocalFile(qpath(dir.path() / "first")));
    drainEvents();
    const std::vector<BatchFile> first = model->batchSession();
    ASSERT_EQ(first.size(), 3u);
    model->setBatchExportReport({{first[0].id, BatchFileStatus::Outcome::ok},
                                 {first[1].id, BatchFileStatus::Outcome::failed, QStringLiteral("No space left on device")},
                                 {first[2].id, BatchFileStatus::Outcome::failed, QStringLiteral("No space left on device")}});
    drainEvents();
    auto* strip = qobject_cast<BatchGridView*>(content().canvasArea()->batchStrip());
    ASSERT_TRUE(strip);
    ASSERT_TRUE(strip->failedLabel()->isVisible());

    model->ingestBatchFolder(QUrl::fromLocalFile(qpath(dir.path() / "second")));
    drainEvents();
    ASSERT_EQ(model->batchSession().size(), 2u);
    strip = qobject_cast<BatchGridView*>(content().canvasArea()->batchStrip());
    ASSERT_TRUE(strip);
    EXPECT_TRUE(model->batchExportReport().empty());
    EXPECT_EQ(strip->titleLabel()->text(), QStringLiteral("Files (2)"));
    EXPECT_FALSE(strip->okLabel()->isVisible()) << strip->okLabel()->text().toStdString();
    EXPECT_FALSE(strip->failedLabel()->isVisible()) << strip->failedLabel()->text().toStdString();
}

TEST_F(MainWindowTest, CoveredEdgesFollowThePanels)
{
    makeWindow();
    model->setLoadedSVG(kIcon);
    drainEvents();
    QList<std::pair<int, int>> reported;
    QObject::connect(&content(), &ContentView::canvasCoveredEdgesChanged,
                     [&](int leading, int trailing) { reported.append({leading, trailing}); });
    model->setTreeOpen(false);
    drainEvents();
    model->setInspectorOpen(false);
    drainEvents();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), std::make_pair(0, 0));
    EXPECT_EQ(content().coveredLeading(), 0);
    EXPECT_EQ(content().coveredTrailing(), 0);
}

// Drags the split's handle by `dx` pixels, as a user would.
void dragSplit(QSplitter& splitter, int dx)
{
    QSplitterHandle* handle = splitter.handle(1);
    const QPoint local = handle->rect().center();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(handle->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(QEvent::MouseMove, local + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, local + QPoint(dx, 0), Qt::NoButton);
}

TEST_F(MainWindowTest, DrawerYieldsWidthSoTheSidePanelsNeverMeet)
{
    MainWindow& w = makeWindow();
    openEveryPanel();
    QWidget* drawer = content().rawEditorDrawer();
    ZoomHUD* hud = content().zoomHUD();
    const auto expectPanelsApartWithTheRowBetween = [&](const char* where) {
        const QRect tree = content().leadingPanel()->geometry();
        const QRect inspector = content().inspector()->geometry();
        const QRect row = hud->geometry();
        EXPECT_LT(tree.right() + CanvasArea::kOverlayGap, row.left()) << where;
        EXPECT_LT(row.right() + CanvasArea::kOverlayGap, inspector.left()) << where;
        EXPECT_TRUE(hud->isVisible()) << where;
    };
    EXPECT_EQ(drawer->width(), ContentView::kDrawerIdealWidth);
    EXPECT_FALSE(hud->isCompact());
    EXPECT_EQ(hud->geometry().left(), ContentView::kHUDInsetWithTree);
    expectPanelsApartWithTheRowBetween("default size");

    // The narrowest window: the drawer gives up width down to its minimum, and the window is
    // never so narrow that the zoom row loses a control.
    w.resize(w.minimumSize());
    drainEvents();
    EXPECT_EQ(drawer->width(), ContentView::kDrawerMinWidth);
    EXPECT_FALSE(hud->isCompact());
    EXPECT_TRUE(hud->fitButton()->isVisible());
    EXPECT_TRUE(hud->zoomInButton()->isVisible());
    expectPanelsApartWithTheRowBetween("minimum size");
    // Without the inspector the whole row fits again, and the drawer has room to spare.
    model->setInspectorOpen(false);
    drainEvents();
    EXPECT_FALSE(hud->isCompact());
    EXPECT_TRUE(hud->fitButton()->isVisible());
    EXPECT_GT(drawer->width(), ContentView::kDrawerMinWidth);
    model->setInspectorOpen(true);
    w.resize(MainWindow::kDefaultSize);
    drainEvents();
    EXPECT_EQ(drawer->width(), ContentView::kDrawerIdealWidth);

    // A dragged split is kept, and comes back once a narrow spell is over.
    auto* splitter = content().findChild<QSplitter*>(QStringLiteral("WorkArea"));
    ASSERT_TRUE(splitter);
    dragSplit(*splitter, -60);
    drainEvents();
    const int dragged = drawer->width();
    EXPECT_NEAR(dragged, ContentView::kDrawerIdealWidth + 60, 3);
    w.resize(w.minimumSize());
    drainEvents();
    EXPECT_EQ(drawer->width(), ContentView::kDrawerMinWidth);
    w.resize(MainWindow::kDefaultSize);
    drainEvents();
    EXPECT_EQ(drawer->width(), dragged);
    // The drag stops before the drawer pushes the panels over each other.
    dragSplit(*splitter, -600);
    drainEvents();
    expectPanelsApartWithTheRowBetween("after a long drag");
    EXPECT_LT(drawer->width(), ContentView::kDrawerMaxWidth);
}

} // namespace
