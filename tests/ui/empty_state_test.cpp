// The empty work area: its texts, the frame's drag highlight and the recent-file tiles.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/empty_state/empty_state_logic.h"
#include "model/recent_files.h"
#include "ui/empty_state/empty_state_view.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/canvas/canvas_area.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// The three records cover a real image, no image and a null QImage. The last two must both give
// hasThumbnail false, so a tile checks isNull() as well as whether the optional is set. Names are
// the last part of the path, uncut even when long.
TEST(EmptyStateLogic, TilesFollowTheRecentList)
{
    // The pixels are never filled. A QImage with a size is not null, and that is all hasThumbnail
    // depends on here.
    const QImage image(4, 4, QImage::Format_ARGB32);
    const std::vector<RecentFile> recents = {
        {QStringLiteral("/a/new.svg"), QUrl::fromLocalFile(QStringLiteral("/a/new.svg")), image},
        {QStringLiteral("/a/a very long name of an icon file.svg"),
         QUrl::fromLocalFile(QStringLiteral("/a/a very long name of an icon file.svg")), std::nullopt},
        {QStringLiteral("/b/old.svg"), QUrl::fromLocalFile(QStringLiteral("/b/old.svg")), QImage()},
    };
    const auto tiles = recentTiles(recents);
    // ASSERT rather than EXPECT, because the loop below indexes expected, which has exactly three
    // entries.
    ASSERT_EQ(tiles.size(), 3u);
    const std::tuple<QString, bool> expected[] = {{QStringLiteral("new.svg"), true},
                                                  {QStringLiteral("a very long name of an icon file.svg"), false},
                                                  {QStringLiteral("old.svg"), false}};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(tiles[i].hasThumbnail, std::get<1>(expected[i]));
        EXPECT_EQ(tiles[i].url, recents[i].url);
    }
    EXPECT_TRUE(recentTiles({}).empty());
    EXPECT_DOUBLE_EQ(dropFrameStrokeOpacity(false), 0.18);
    EXPECT_DOUBLE_EQ(dropFrameStrokeOpacity(true), 0.55);

    QStringList titles;
    for (const auto& button : emptyStateButtons())
        titles << button.title;
    // Comparing whole lists fixes the order of the buttons as well as their texts.
    EXPECT_EQ(titles, (QStringList{"Open SVG…", "Paste", "Try a Sample"}));
}

// The window is built on the model and commands that UIFixture holds. As a member of the derived
// class it is destroyed before the base's members, so it never outlives them.
class EmptyStateTest : public UIFixture {
protected:
    std::unique_ptr<MainWindow> window;

    // Builds model, window and view in the order they depend on each other, then drains events so
    // that layout and visibility are settled before a test reads them. The returned reference
    // points into the window, so it holds only as long as the window member does. The check is an
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    EmptyStateView& makeView()
    {
        makeModelAndCommands();
        window = std::make_unique<MainWindow>(*model, *commands);
        window->show();
        drainEvents();
        auto* view = qobject_cast<EmptyStateView*>(window->content()->canvasArea()->emptyState());
        EXPECT_NE(view, nullptr);
        return *view;
    }
};

TEST_F(EmptyStateTest, WithoutRecentsOnlyTheFrameShows)
{
    EmptyStateView& view = makeView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.dropFrame()->isVisible());
    EXPECT_FALSE(view.recentRow()->isVisible());
    const QRect frame = view.dropFrame()->geometry();
    EXPECT_LE(frame.width(), 720);
    EXPECT_LE(frame.height(), 360);
    // Centred in the work area.
    EXPECT_NEAR(frame.center().x(), view.width() / 2, 2);
    auto* title = view.findChild<QLabel*>(QStringLiteral("EmptyTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Drop SVG here or click to open"));
}

TEST_F(EmptyStateTest, ButtonsLoadAndTheCanvasTakesOver)
{
    EmptyStateView& view = makeView();
    view.button(QStringLiteral("paste"))->click();
    // A paste without SVG content loads nothing: the toast is the only answer and the empty state
    // stays.
    EXPECT_EQ(model->toast(), QStringLiteral("Clipboard has no SVG content"));
    EXPECT_TRUE(view.isVisible());

    view.button(QStringLiteral("sample"))->click();
    // The load started by the click needs the event loop to finish, so loadedSVG() is read only
    // after settling.
    settle();
    ASSERT_TRUE(model->loadedSVG().has_value());
    // The sample counts as unsaved work from the start, although nothing was edited.
    EXPECT_TRUE(model->isDirty());
    EXPECT_FALSE(view.isVisible());
}

TEST_F(EmptyStateTest, RecentTilesReopenTheirFiles)
{
    EmptyStateView& view = makeView();
    const QString icon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"/>)");
    const QUrl first = writeFile(QStringLiteral("first.svg"), icon);
    const QUrl second = writeFile(QStringLiteral("second-with-a-rather-long-file-name.svg"), icon);
    // The load order matters below: the newest file comes first, so tiles[0] is second and
    // tiles[1] is first.
    model->load(first);
    model->load(second);
    settle();
    model->closeBatch(); // back to the empty state, recents kept
    settle();
    ASSERT_TRUE(view.isVisible());
    EXPECT_TRUE(view.recentRow()->isVisible());
    const auto tiles = view.recentTileButtons();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->toolTip(), second.toLocalFile());
    // The strip paints no band of its own behind the tiles: everything between the tiles
    // and the row is see-through down to the work area.
    for (QWidget* w = tiles[0]->parentWidget(); w && w != view.recentRow(); w = w->parentWidget())
        EXPECT_FALSE(w->autoFillBackground()) << w->metaObject()->className();
    tiles[1]->click();
    settle();
    EXPECT_EQ(model->sourceURL(), first);

    model->clearRecents();
    // The tile click opened a file, so the view itself may be hidden. isVisibleTo() asks about the
    // row's own state, where isVisible() would be false whatever the row does.
    EXPECT_FALSE(view.recentRow()->isVisibleTo(&view));
}

// A thumbnail is drawn at twice the tile's points and shown shrunk: a line a pixel thin in
// it (a non-scaling stroke, as the web engine draws one) still shows in the tile, wherever
// it falls between the screen's pixels.
TEST_F(EmptyStateTest, ThinLinesOfAThumbnailShowInItsTile)
{
    EmptyStateView& view = makeView();
    QImage thumbnail(SVGThumbnail::pixelSize(RecentFiles::kThumbnailSize), QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    std::vector<int> lines; // one at each phase against the tile's pixels
    // The columns are 8, 23, 38 and so on. The odd step makes them alternate between even and odd:
    // at half size they fall on 4, 11.5 and 19, both on a pixel and between two.
    for (int x = 8; x + 1 < thumbnail.width(); x += 15)
        lines.push_back(x);
    for (int x : lines)
        for (int y = 0; y < thumbnail.height(); ++y)
            thumbnail.setPixel(x, y, qRgba(255, 255, 255, 255));
    // Two image pixels per point, so on a screen at ratio 1 the image has to be shrunk to be
    // shown.
    thumbnail.setDevicePixelRatio(2);
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/icons/cross.svg"));
    model->setRecents({RecentFile{url.toLocalFile(), url, thumbnail}});
    drainEvents();
    const auto tiles = view.recentTileButtons();
    ASSERT_EQ(tiles.size(), 1);
    // The tile: the button's square child above its name.
    QWidget* tile = nullptr;
    for (QWidget* child : tiles[0]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->width() == child->height())
            tile = child;
    ASSERT_NE(tile, nullptr);
    const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.devicePixelRatio(), 1.0) << "the case a shrinking painter loses lines in";

    // The image's span in the tile: where its pixels are brighter than the grey tile.
    const int row = shot.height() / 3;
    // The start values lie outside the image on the wrong sides, so a row without a bright pixel
    // leaves left above right and fails the ASSERT below.
    int left = shot.width(), right = -1;
    for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, row)) > 70) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_LT(left, right) << "no line shows at all";
    // The scale is taken from the outermost lines found, so the test needs no knowledge of the
    // tile's margins. With left at 4 and a scale of 0.5, the line at 23 is expected at 4 +
    // lround(7.5) = 12.
    const double scale = double(right - left) / (lines.back() - lines.front());
    for (int x : lines) {
        const int shown = left + int(std::lround((x - lines.front()) * scale));
        int brightest = 0;
        // One pixel either side absorbs the rounding, and the clamp keeps the lookup inside the
        // image.
        for (int dx = -1; dx <= 1; ++dx)
            brightest = std::max(brightest, qGray(shot.pixel(std::clamp(shown + dx, 0, shot.width() - 1), row)));
        EXPECT_GT(brightest, 70) << "the line at " << x << " of the thumbnail vanished from the tile";
    }
}

TEST_F(EmptyStateTest, DragOverTheCanvasAreaBrightensTheFrame)
{
    EmptyStateView& view = makeView();
    EXPECT_FALSE(view.dragOver());
    // The signal is emitted by hand in place of a real drag, so this checks the connection from
    // canvas area to view.
    emit window->content()->canvasArea()->dragOverChanged(true);
    EXPECT_TRUE(view.dragOver());
    emit window->content()->canvasArea()->dragOverChanged(false);
    EXPECT_FALSE(view.dragOver());
}

} // namespace
