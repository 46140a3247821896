// The thumbnail pages the model gets from the application: an off-screen renderer behind
// the model's canvas service, created by the first load, reused by later ones and closed
// when the page is dropped, even while it is still being created.
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/live_canvas.h"
#include "live_test_support.h"

namespace norv {
namespace {

const QString kRed = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#ff0000"/></svg>)");
const QString kBlue = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#0000ff"/></svg>)");

std::optional<QString> loadOn(CanvasService& page, const QString& svg)
{
    bool done = false;
    std::optional<QString> error;
    page.load(svg, [&](std::optional<QString> e) {
        error = std::move(e);
        done = true;
    });
    if (!test::spinUntil([&] { return done; }))
        return QStringLiteral("load did not finish");
    return error;
}

std::optional<QImage> rasterOn(CanvasService& page, int w, int h)
{
    bool done = false;
    std::optional<QImage> image;
    page.rasterPNG(w, h, [&](std::optional<QImage> i) {
        image = std::move(i);
        done = true;
    });
    if (!test::spinUntil([&] { return done; }))
        return std::nullopt;
    return image;
}

TEST(OffscreenThumbnailCanvas, LoadsRastersAndReloadsTheSamePage)
{
    auto page = offscreenCanvasFactory()(QRect(0, 0, 192, 192));
    ASSERT_NE(page, nullptr);
    // Nothing loaded yet: no raster.
    EXPECT_FALSE(rasterOn(*page, 8, 8).has_value());

    ASSERT_EQ(loadOn(*page, kRed), std::nullopt);
    const std::optional<QImage> red = rasterOn(*page, 192, 192);
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->size(), QSize(192, 192));
    EXPECT_EQ(red->pixelColor(96, 96), QColor(255, 0, 0));

    ASSERT_EQ(loadOn(*page, kBlue), std::nullopt);
    const std::optional<QImage> blue = rasterOn(*page, 96, 96);
    ASSERT_TRUE(blue.has_value());
    EXPECT_EQ(blue->pixelColor(48, 48), QColor(0, 0, 255));

    // Only loading and rasterising are served.
    std::optional<QString> refused;
    page->setTransform(2, QSizeF(), [&](std::optional<QString> e) { refused = std::move(e); });
    EXPECT_TRUE(refused.has_value());

    // Dropping the page closes its renderer, which goes on a later turn of the event loop
    // (while the web engine still exists).
    page.reset();
    test::spinUntil([] { return false; }, 200);
}

TEST(OffscreenThumbnailCanvas, DroppedWhileItsRendererIsCreatedReportsNothing)
{
    bool reported = false;
    {
        auto page = offscreenCanvasFactory()(QRect(0, 0, 192, 192));
        page->load(kRed, [&](std::optional<QString>) { reported = true; });
    }
    // The renderer made for the dropped page finishes loading and is closed and released.
    test::spinUntil([] { return false; }, 2000);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace norv
