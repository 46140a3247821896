// Popups and sheets the application places itself land wholly on the screen holding their
// window; file dialogs start beside the document or in the folder last chosen.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "event_wait.h"
#include "ui/main/dialog_folders.h"
#include "ui/main/export_prompt_dialogs.h"
#include "ui/main/file_panels.h"
#include "ui/main/screen_placement.h"

using namespace norv;

namespace {

// Checks the arithmetic that fits rectangles, windows and popups to a screen, and the choice of
// the folder a file dialog opens in. The pure functions run over tables of inputs and expected
// results, so they need no real screen. The popup and sheet tests place real widgets against the
// primary screen's bottom-right corner. The dialog tests go through settings that DialogFolders
// shares across the process, so their order matters: a folder remembered in one step changes where
// later dialogs open, and the document source must be cleared at the end.
TEST(ScreenPlacement, KeepsARectInsideTheAvailableArea)
{
    // Covers x 0 to 1439 and y 30 to 899; the top 30 rows stay out of bounds, so a rect kept
    // inside never starts above y = 30.
    const QRect available(0, 30, 1440, 870);
    struct Case {
        QRect rect, expected;
    };
    // A rect that fits is moved and keeps its size: 1194 + 551 = 1745 passes the right edge at
    // 1440, so x becomes 1440 - 551 = 889. One that is too large is cut to the area and starts at
    // its top-left corner.
    for (const Case& c : {
             Case{{100, 100, 200, 100}, {100, 100, 200, 100}},    // already inside
             Case{{1194, 300, 551, 423}, {889, 300, 551, 423}},   // off the right edge
             Case{{1300, 800, 300, 200}, {1140, 700, 300, 200}},  // off the bottom-right corner
             Case{{-50, 0, 300, 200}, {0, 30, 300, 200}},         // off the left and the top
             Case{{500, 100, 2000, 1000}, {0, 30, 1440, 870}},    // larger than the screen
         }) {
        EXPECT_EQ(keptInside(c.rect, available), c.expected) << c.rect.x() << "," << c.rect.y();
    }
}

// The frame is taken off the available area before the preferred size is compared with it, and the
// minimum shrinks along each axis where the remaining room is smaller still.
TEST(ScreenPlacement, AWindowAndItsMinimumYieldToTheRoomAroundItsFrame)
{
    const QSize preferred(1440, 900), minimum(1080, 740);
    // Costs 1 + 1 = 2 columns and 29 + 1 = 30 rows. On 1366x736 that leaves 1364x706, so the
    // minimum height drops from 740 to 706 while its width stays 1080.
    const QMargins titleBar(1, 29, 1, 1);
    struct Case {
        QRect available;
        QMargins frame;
        QSize size, least;
    };
    for (const Case& c : {
             Case{{0, 0, 1920, 1200}, titleBar, {1440, 900}, {1080, 740}},  // room to spare
             Case{{0, 0, 1440, 900}, titleBar, {1438, 870}, {1080, 740}},   // the frame must fit too
             Case{{0, 32, 1366, 736}, titleBar, {1364, 706}, {1080, 706}},  // a laptop less its panel
             Case{{0, 0, 1280, 720}, {}, {1280, 720}, {1080, 720}},         // no frame known yet
             Case{{0, 0, 1024, 600}, titleBar, {1022, 570}, {1022, 570}},   // smaller than the minimum
             Case{{}, titleBar, {1440, 900}, {1080, 740}},                  // no screen: as asked
         }) {
        const WindowFit fit = fitWindow(preferred, minimum, c.available, c.frame);
        EXPECT_EQ(fit.size, c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(fit.minimum, c.least) << c.available.width() << "x" << c.available.height();
    }
}

TEST(ScreenPlacement, PopupFlipsAboveItsAnchorWhenThereIsNoRoomBelow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(200, 60);
    // QRect::right() and bottom() name the last pixel inside, hence 199 and 59 for a window of
    // 200x60 that ends exactly on the corner.
    window.move(screen.right() - 199, screen.bottom() - 59);
    auto* anchor = new QPushButton(QStringLiteral("Swatch"), &window);
    // The button ends 20 rows above the window's bottom edge, far too little for a popup 200 high,
    // and a popup 300 wide cannot start at the button's left edge either.
    anchor->setGeometry(150, 20, 40, 20);
    window.show();
    const QPoint at = popupPosition(anchor, QSize(300, 200));
    const QRect popup(at, QSize(300, 200));
    EXPECT_TRUE(screen.contains(popup));
    // The popup must end at or above the button's top edge; being on the screen is not enough,
    // since it could still cover its anchor.
    EXPECT_LE(popup.bottom(), anchor->mapToGlobal(QPoint(0, 0)).y());
}

TEST(ScreenPlacement, SheetShownPartlyOffScreenComesBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    auto* sheet = new QDialog(&owner);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Has to be set up before show(), as the correction belongs to the showing.
    keepOnScreenWhenShown(sheet);
    sheet->resize(300, 200);
    // Leaves about 100 of 300 columns and 50 of 200 rows on the screen.
    sheet->move(screen.right() - 100, screen.bottom() - 50);
    sheet->show();
    // No events are processed after show(), so the sheet must already be back by the time that
    // call returns. The frame is measured, not just the contents.
    EXPECT_TRUE(screen.contains(sheet->frameGeometry()));
    sheet->close();
}

TEST(DialogFolders, StartBesideTheDocumentOrInTheLastFolder)
{
    QTemporaryDir document, last;
    const QString home = QStringLiteral("/home/someone");
    const QString gone = QStringLiteral("/no/such/folder");
    using DialogFolders::Prefer;
    struct Case {
        std::optional<QString> document, last;
        Prefer prefer;
        QString expected;
    };
    // The preferred folder is tried first, then the other one, then home. A folder that does not
    // exist counts as absent, which is why the two temporary folders are really created and `gone`
    // is not.
    for (const Case& c : {
             Case{document.path(), last.path(), Prefer::document, document.path()},
             Case{document.path(), last.path(), Prefer::lastUsed, last.path()},
             Case{std::nullopt, last.path(), Prefer::document, last.path()},
             Case{document.path(), std::nullopt, Prefer::lastUsed, document.path()},
             Case{gone, gone, Prefer::document, home},
             Case{std::nullopt, std::nullopt, Prefer::lastUsed, home},
         }) {
        EXPECT_EQ(DialogFolders::chooseStartFolder(c.document, c.last, c.prefer, home), c.expected);
    }
}

// The folder the next modal file dialog opens in (it is cancelled at once).
QString folderOfNextDialog(const std::function<void()>& open)
{
    QString seen;
    // Queued before open() because that call blocks in the dialog's own event loop; the timer
    // fires inside that loop, and reject() ends it so that open() can return. If no file dialog is
    // modal then, `seen` stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    open();
    return seen;
}

TEST(DialogFolders, EveryFileDialogStartsThereAndNotInTheWorkingFolder)
{
    QTemporaryDir documentFolder, chosen, working;
    const QString savedWorking = QDir::currentPath();
    // The working folder differs from both other folders, so a dialog that falls back to it is
    // caught.
    QDir::setCurrent(working.path());
    const QString documentPath = documentFolder.filePath(QStringLiteral("icon.svg"));
    // Captures documentPath by reference, so the source must not be used after this test. The file
    // itself is never created; the dialogs need just its folder.
    DialogFolders::setDocumentSource([&] { return std::optional<QUrl>(QUrl::fromLocalFile(documentPath)); });
    QtFilePanels panels;
    DialogExportPrompts exports;

    EXPECT_EQ(folderOfNextDialog([&] { panels.chooseSaveLocation(QStringLiteral("icon.svg")); }),
              QDir(documentFolder.path()).absolutePath());
    // Nothing has been remembered yet, so a panel that prefers the last folder falls back to the
    // document's.
    EXPECT_EQ(folderOfNextDialog([&] { panels.pickFile(FilePanels::Kind::svg, std::nullopt); }),
              QDir(documentFolder.path()).absolutePath());
    EXPECT_EQ(folderOfNextDialog([&] { exports.chooseExportFolder(QStringLiteral("Choose"), QStringLiteral("Use")); }),
              QDir(documentFolder.path()).absolutePath());

    // A folder chosen once is where the open and folder panels start next.
    DialogFolders::remember(QUrl::fromLocalFile(chosen.path()), true);
    EXPECT_EQ(folderOfNextDialog([&] { panels.pickFile(FilePanels::Kind::svg, std::nullopt); }),
              QDir(chosen.path()).absolutePath());
    EXPECT_EQ(folderOfNextDialog([&] { exports.chooseExportFolder(QStringLiteral("Choose"), QStringLiteral("Use")); }),
              QDir(chosen.path()).absolutePath());
    // Save As stays beside the document.
    EXPECT_EQ(folderOfNextDialog([&] { exports.chooseSaveFile(QStringLiteral("icon.png"), QStringLiteral("png")); }),
              QDir(documentFolder.path()).absolutePath());

    // Both settings outlive the test: the source would refer to a dead local, and the working
    // folder is about to be deleted with its QTemporaryDir.
    DialogFolders::setDocumentSource({});
    QDir::setCurrent(savedWorking);
}

} // namespace
