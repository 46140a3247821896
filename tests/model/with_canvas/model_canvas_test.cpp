// The model driving the real canvas: a real icon is loaded, a colour remapped and hidden,
// and the page's own raster shows the result at probe pixels. Thumbnails of recent files
// come from an off-screen page of their own.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QStandardPaths>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "app/canvas_module/web_canvas.h"
#include "app/routed_raster.h"
#include "canvas/svg_canvas.h"
#include "canvas_test_support.h"
#include "model/app_model.h"
#include "model/recent_files.h"
#include "model/user_defaults.h"
#include "test_data.h"
#include "linked_canvas_module.h"
#include "web_engine_env.h"
#include "live_test_support.h"

namespace norv {
namespace {

class ModelWithCanvasTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(test::qpath(dir.path() / "Norv.json"));
    std::shared_ptr<SVGCanvas> page;
    std::unique_ptr<AppModel> model;

    // Bulgaria's flag: white, green and red stripes of equal height, 640 × 480.
    std::filesystem::path icon = test::sharedDir() / "data" / "icons" / "flag-icons" / "bg.svg";

    void SetUp() override
    {
        if (!std::filesystem::exists(icon))
            GTEST_SKIP() << "shared icons not found at " << icon;
        AppModelEnvironment environment;
        environment.makeCanvas = liveCanvasFactory(&page);
        environment.makeThumbnailCanvas = routedThumbnailCanvasFactory();
        environment.defaults = defaults.get();
        environment.supportFolder = test::qpath(dir.path() / "support");
        model = std::make_unique<AppModel>(std::move(environment));
        ASSERT_NE(page, nullptr);
    }

    // The drawing as the page rasterises it now, 64 × 48 pixels.
    // The same, or a null image when the page is being replaced meanwhile (for polling).
    QImage tryRaster()
    {
        try {
            return test::await(page->rasterPNG(64, 48)).convertToFormat(QImage::Format_ARGB32);
        } catch (const std::exception&) {
            return QImage();
        }
    }

    QImage raster()
    {
        try {
            return test::await(page->rasterPNG(64, 48)).convertToFormat(QImage::Format_ARGB32);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            return QImage(64, 48, QImage::Format_ARGB32);
        }
    }

    // Waits until the page holds markup that satisfies the condition (a reload has landed).
    bool pageShows(const std::function<bool(const QString&)>& condition)
    {
        return test::spinUntil([&] {
            try {
                return condition(test::await(page->currentSVG()));
            } catch (const std::exception&) {
                return false; // asked while the page was being replaced
            }
        });
    }
};

TEST_F(ModelWithCanvasTest, RemappedColourShowsInThePageRaster)
{
    model->load(QUrl::fromLocalFile(test::qpath(icon)));
    ASSERT_TRUE(test::spinUntil([&] { return model->status().startsWith(QStringLiteral("Loaded bg.svg")); }))
        << model->status().toStdString();
    ASSERT_EQ(model->entries().size(), 3u);
    QImage before = raster();
    EXPECT_EQ(before.pixelColor(32, 24), QColor(0x00, 0x96, 0x6e));
    EXPECT_EQ(before.pixelColor(32, 5), QColor(Qt::white));

    model->setTarget(QStringLiteral("#00966e"), QStringLiteral("#0000FF"));
    ASSERT_TRUE(pageShows([](const QString& svg) { return svg.contains(QStringLiteral("#0000ff")); }));
    QImage mapped = raster();
    EXPECT_EQ(mapped.pixelColor(32, 24), QColor(0, 0, 255)) << "the middle stripe shows the target";
    EXPECT_EQ(mapped.pixelColor(32, 5), QColor(Qt::white)) << "other colours stay";
    EXPECT_EQ(mapped.pixelColor(32, 42), QColor(0xd6, 0x26, 0x12));
    EXPECT_EQ(model->loadedSVG(), QString::fromStdString(test::readFile(icon))) << "the source text is untouched";

    // Hidden colours disappear from the page, and stay hidden when a remap reloads it.
    model->setHidden(QStringLiteral("#d62612"), true);
    ASSERT_TRUE(test::spinUntil([&] {
        const QImage now = tryRaster();
        return !now.isNull() && now.pixelColor(32, 42).alpha() == 0;
    }));
    model->setTarget(QStringLiteral("#ffffff"), QStringLiteral("#000000"));
    ASSERT_TRUE(pageShows([](const QString& svg) { return svg.contains(QStringLiteral("#000000")); }));
    EXPECT_TRUE(test::spinUntil([&] {
        const QImage now = tryRaster();
        return !now.isNull() && now.pixelColor(32, 5) == QColor(0, 0, 0) && now.pixelColor(32, 42).alpha() == 0;
    })) << "the reloaded page shows the new target with the red stripe still hidden";
}

// A remap swaps the recoloured drawing into the page on show instead of loading a page
// anew, so the old drawing stays until the new one is drawn; the view it had goes with it.
TEST_F(ModelWithCanvasTest, ARemapSwapsTheDrawingIntoThePageOnShow)
{
    model->load(QUrl::fromLocalFile(test::qpath(icon)));
    ASSERT_TRUE(test::spinUntil([&] { return model->status().startsWith(QStringLiteral("Loaded bg.svg")); }));
    model->setHidden(QStringLiteral("#d62612"), true);
    ASSERT_TRUE(test::spinUntil([&] {
        const QImage now = tryRaster();
        return !now.isNull() && now.pixelColor(32, 42).alpha() == 0;
    }));
    int navigations = 0;
    QObject::connect(page->page(), &QWebEnginePage::loadStarted, [&] { ++navigations; });
    model->setTarget(QStringLiteral("#00966e"), QStringLiteral("#0000FF"));
    ASSERT_TRUE(pageShows([](const QString& svg) { return svg.contains(QStringLiteral("#0000ff")); }));
    EXPECT_EQ(navigations, 0) << "the remap loaded a new page: the drawing was gone until it was drawn again";
    const QImage mapped = raster();
    EXPECT_EQ(mapped.pixelColor(32, 24), QColor(0, 0, 255));
    EXPECT_EQ(mapped.pixelColor(32, 42).alpha(), 0) << "the hidden colour stays hidden";
    EXPECT_TRUE(test::spinUntil([&] { return !model->canvasBusy(); })) << "the canvas stays busy once drawn";
}

// A colour only a gradient stop writes (the middle of three), remapped and then hidden, leaves
// the page in its new colour; undo brings it back, redo takes it away again, and what Save
// writes carries none of it.
TEST_F(ModelWithCanvasTest, AColourOnlyAStopWritesLeavesThePageThroughRemapUndoAndRedo)
{
    const std::filesystem::path file = dir.path() / "stops.svg";
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 48" preserveAspectRatio="none">)"
                           R"(<linearGradient id="g"><stop offset="0" stop-color="#ff0000"/>)"
                           R"(<stop offset="0.5" stop-color="#00ff00"/><stop offset="1" stop-color="#0000ff"/>)"
                           R"x(</linearGradient><rect width="64" height="48" fill="url(#g)"/></svg>)x";
    model->load(QUrl::fromLocalFile(test::qpath(file)));
    ASSERT_TRUE(test::spinUntil([&] { return model->status().startsWith(QStringLiteral("Loaded stops.svg")); }));
    // Pixel 32 lies just past the middle stop.
    auto middleShows = [&](bool shown) {
        return test::spinUntil([&] {
            const QImage now = tryRaster();
            return !now.isNull() && (shown ? now.pixelColor(32, 24).alpha() == 255 : now.pixelColor(32, 24).alpha() < 16);
        });
    };
    ASSERT_TRUE(middleShows(true));

    model->setTarget(QStringLiteral("#00ff00"), QStringLiteral("#ffff00"));
    model->setHidden(QStringLiteral("#00ff00"), true);
    ASSERT_TRUE(pageShows([](const QString& svg) { return svg.contains(QStringLiteral("#ffff00")); }));
    EXPECT_TRUE(middleShows(false)) << "the stop still paints its remapped colour";
    model->undo();
    EXPECT_TRUE(middleShows(true)) << "undoing the hide shows the stop again";
    model->redo();
    EXPECT_TRUE(middleShows(false)) << "redoing the hide";
    const QString saved = model->applyMappings(*model->loadedSVG());
    EXPECT_TRUE(saved.contains(QStringLiteral("#ffff00")));
    EXPECT_FALSE(saved.contains(QStringLiteral("opacity"))) << saved.toStdString();
}

TEST_F(ModelWithCanvasTest, RecentFileThumbnailIsRenderedOffScreen)
{
    model->load(QUrl::fromLocalFile(test::qpath(icon)));
    ASSERT_EQ(model->recents().size(), 1u);
    const QImage placeholder = SVGThumbnail::placeholder(RecentFiles::kThumbnailSize);
    ASSERT_TRUE(test::spinUntil([&] { return model->recents()[0].thumbnail && *model->recents()[0].thumbnail != placeholder; }));
    const QImage thumbnail = model->recents()[0].thumbnail->convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(thumbnail.size(), QSize(192, 192));
    EXPECT_EQ(thumbnail.deviceIndependentSize(), QSizeF(96, 96));
    // The 4:3 flag is fitted into the square: its middle stripe crosses the centre.
    EXPECT_EQ(thumbnail.pixelColor(96, 96), QColor(0x00, 0x96, 0x6e));
}

// A document librsvg would draw otherwise (a non-scaling stroke: librsvg scales it with the
// drawing) gets its thumbnail from the web engine, as the canvas draws it: a cross one pixel
// thin, not eight.
TEST_F(ModelWithCanvasTest, ARoutedRecentFileThumbnailIsDrawnAsTheCanvasDrawsIt)
{
    const std::filesystem::path cross = dir.path() / "cross.svg";
    std::ofstream(cross) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                            R"(<path d="M2 12H22M12 2V22" stroke="#0055cc" stroke-width="1" )"
                            R"(vector-effect="non-scaling-stroke"/></svg>)";
    model->load(QUrl::fromLocalFile(test::qpath(cross)));
    ASSERT_EQ(model->recents().size(), 1u);
    const QImage placeholder = SVGThumbnail::placeholder(RecentFiles::kThumbnailSize);
    ASSERT_TRUE(test::spinUntil([&] { return model->recents()[0].thumbnail && *model->recents()[0].thumbnail != placeholder; }));
    const QImage thumbnail = model->recents()[0].thumbnail->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(thumbnail.size(), QSize(192, 192));
    int inked = 0; // pixels of the horizontal stroke down one column
    for (int y = 0; y < thumbnail.height(); ++y)
        inked += thumbnail.pixelColor(40, y).alpha() > 64;
    EXPECT_GE(inked, 1) << "the cross vanished";
    EXPECT_LE(inked, 2) << "the stroke was scaled with the drawing";

    QImage drawn;
    ASSERT_TRUE(test::spinUntil([&] {
        try {
            drawn = test::await(page->rasterPNG(192, 192)).convertToFormat(QImage::Format_ARGB32);
        } catch (const std::exception&) {
            return false;
        }
        return drawn.pixelColor(40, 96).alpha() > 0 || drawn.pixelColor(40, 95).alpha() > 0;
    }));
    int differing = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x) {
            const QColor a = thumbnail.pixelColor(x, y), b = drawn.pixelColor(x, y);
            differing += std::abs(a.alpha() - b.alpha()) > 8;
        }
    EXPECT_EQ(differing, 0) << "the thumbnail is not what the canvas's page draws";
}

} // namespace
} // namespace norv

int main(int argc, char** argv)
{
    norv::test::prepareHeadlessWebEngine();
    norv::test::useLinkedCanvasModule();
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norv"));
    return RUN_ALL_TESTS();
}
