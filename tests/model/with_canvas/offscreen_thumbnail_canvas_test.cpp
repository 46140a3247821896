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

#include "app/canvas_module/web_canvas.h"
#include "app/routed_raster.h"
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

// The application's thumbnail pages: librsvg draws what the router gives it, the web page
// the rest, and a document neither can draw gives no image.
TEST(RoutedThumbnailCanvas, DrawsEachDocumentByItsRoute)
{
    struct Case {
        const char* name;
        QString svg;
        std::optional<QColor> middle; // nothing: no image
    };
    const std::vector<Case> cases = {
        {"drawn by librsvg", kRed, QColor(255, 0, 0)},
        // A custom property: the page computes it, librsvg would draw black.
        {"drawn by the page",
         QStringLiteral(R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><style>:root{--c:#0000ff}</style>)~"
                        R"~(<rect width="4" height="4" style="fill:var(--c)"/></svg>)~"),
         QColor(0, 0, 255)},
        {"not a document", QStringLiteral("<svg"), std::nullopt},
    };
    for (const Case& c : cases) {
        auto page = routedThumbnailCanvasFactory()(QRect(0, 0, 192, 192));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(rasterOn(*page, 8, 8).has_value()) << "nothing loaded yet";
        ASSERT_EQ(loadOn(*page, c.svg), std::nullopt) << c.name;
        const std::optional<QImage> image = rasterOn(*page, 192, 96);
        ASSERT_EQ(image.has_value(), c.middle.has_value()) << c.name;
        if (!image)
            continue;
        EXPECT_EQ(image->size(), QSize(192, 96)) << c.name;
        EXPECT_EQ(image->pixelColor(96, 48), *c.middle) << c.name;
        EXPECT_EQ(image->pixelColor(10, 48).alpha(), 0) << c.name << ": a square drawing in a wide image is centred";
    }
    test::spinUntil([] { return false; }, 200);
}

} // namespace
} // namespace norv
