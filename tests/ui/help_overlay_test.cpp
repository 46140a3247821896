// The keyboard help card: its rows come from the menu commands' shortcuts, and it closes
// on a click outside the card, on its close button or on Escape.
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/help/help_overlay.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// The vectors are compared whole, so a row added, dropped, renamed or moved fails here. Called
// without an argument, keyboardHelpRows() must find the shortcuts itself; the next test passes in
// its own lookup.
TEST(HelpRows, ReadTheCommandTableShortcutsInCardOrder)
{
    // The zoom row joins two shortcuts, and its second sign is U+2212, not the ASCII hyphen, so a
    // plain "-" would not match.
    const std::vector<HelpRow> expected = {
        {"Ctrl+O", "Open SVG"},
        {"Ctrl+Shift+O", "Open Folder as Batch"},
        {"Ctrl+V", "Paste SVG"},
        {"Ctrl+E", "Re-export (last settings)"},
        {"Ctrl+Shift+E", "Export…"},
        {"Ctrl+Alt+C", "Open Codegen…"},
        {"Ctrl+Alt+E", "Toggle Raw Editor"},
        {"Ctrl+R", "Reset all mappings"},
        {"Ctrl+F", "Focus palette search"},
        {"Ctrl+0", "Fit"},
        {"Ctrl+1", "Actual size"},
        {QStringLiteral(u"Ctrl++ / Ctrl+\u2212"), "Zoom in / out"},
        {"Ctrl+Alt+I", "Toggle inspector"},
        {"Ctrl+/", "This help"},
        {"Alt + drag", "Pan canvas"},
        {"Ctrl + scroll", "Zoom canvas"},
    };
    EXPECT_EQ(keyboardHelpRows(), expected);
}

// The lookup answers for two commands and returns nullopt for the rest, whose rows must vanish.
// The two pointer gestures come from no command, so they stay at the end.
TEST(HelpRows, FollowAChangedShortcutAndLeaveOutCommandsWithout)
{
    const auto rows = keyboardHelpRows([](CommandID id) -> std::optional<QKeySequence> {
        if (id == CommandID::openSVG)
            return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
        // zoomOut gets no shortcut, so the shared zoom row must shrink to "Ctrl+=" without a
        // dangling " / ".
        if (id == CommandID::zoomIn)
            return QKeySequence(Qt::CTRL | Qt::Key_Equal);
        return std::nullopt;
    });
    EXPECT_EQ(rows, (std::vector<HelpRow>{{"Ctrl+Shift+N", "Open SVG"},
                                          {"Ctrl+=", "Zoom in / out"},
                                          {"Alt + drag", "Pan canvas"},
                                          {"Ctrl + scroll", "Zoom canvas"}}));
}

class HelpOverlayTest : public UIFixture {
protected:
    // Built on the fixture's model and commands. As a member of the derived class it is destroyed
    // before the members of UIFixture.
    std::unique_ptr<MainWindow> window;

    HelpOverlay& open()
    {
        makeModelAndCommands();
        window = std::make_unique<MainWindow>(*model, *commands);
        // Gives the menu bar an entry, so that the cover test has a real bar to measure.
        window->menuBar()->addMenu(QStringLiteral("File"));
        window->show();
        drainEvents();
        model->setShowHelp(true);
        drainEvents();
        auto* overlay = qobject_cast<HelpOverlay*>(window->content()->helpOverlay());
        EXPECT_NE(overlay, nullptr);
        return *overlay;
    }
};

TEST_F(HelpOverlayTest, CoversTheWindowWithACentredCard)
{
    HelpOverlay& overlay = open();
    EXPECT_TRUE(overlay.isVisible());
    // The dim covers the menu bar too.
    EXPECT_EQ(QRect(overlay.mapTo(window.get(), QPoint(0, 0)), overlay.size()), window->rect());
    // With a bar of no height, the comparison above would prove nothing about the dim reaching
    // over it.
    EXPECT_GT(window->menuBar()->height(), 0);
    EXPECT_EQ(overlay.card()->width(), HelpOverlay::kCardWidth);
    // The centre of a QRect is rounded to whole pixels, so a small tolerance is needed.
    EXPECT_NEAR(overlay.card()->geometry().center().x(), overlay.width() / 2, 2);
    EXPECT_EQ(overlay.rows().size(), 16u);
    // No events are drained before the next check: the overlay must hide within this call.
    model->setShowHelp(false);
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(HelpOverlayTest, ClickInsideTheCardKeepsItOutsideClosesIt)
{
    HelpOverlay& overlay = open();
    // The click goes to the overlay itself, not to the card, so it is the position that decides
    // whether the card stays.
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, overlay.card()->geometry().center());
    EXPECT_TRUE(model->showHelp());
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(model->showHelp());

    // The same overlay serves again after closing, so the reference from open() is used
    // throughout.
    model->setShowHelp(true);
    overlay.closeButton()->click();
    EXPECT_FALSE(model->showHelp());

    model->setShowHelp(true);
    QTest::keyClick(&overlay, Qt::Key_Escape);
    EXPECT_FALSE(model->showHelp());
}

} // namespace

TEST_F(HelpOverlayTest, EveryKeyPillShowsItsWholeText)
{
    // "Ctrl++ / Ctrl+−" is wider than the symbol forms the card was laid out for.
    HelpOverlay& overlay = open();
    const auto pills = overlay.card()->findChildren<QLabel*>(QStringLiteral("HelpKeys"));
    // An empty list would let the loop below pass without checking a pill.
    ASSERT_EQ(pills.size(), 16);
    for (QLabel* pill : pills) {
        // Measured with the pill's own font and held against contentsRect(), which leaves out the
        // frame and margins.
        const int needed = pill->fontMetrics().horizontalAdvance(pill->text());
        EXPECT_GE(pill->contentsRect().width(), needed) << pill->text().toStdString();
        // Mapped into the card's coordinates, because a pill need not be a direct child of the
        // card.
        EXPECT_TRUE(overlay.card()->rect().contains(QRect(pill->mapTo(overlay.card(), QPoint(0, 0)), pill->size())))
            << pill->text().toStdString();
    }
}
