// The application's own ways to librsvg outside export runs (the first frame of a start, and
// single rasters: thumbnails, drag-out images, the single-image export) route a document
// once and hand librsvg the text its route writes.
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/first_frame.h"
#include "app/routed_raster.h"
#include "test_data.h"
#include "turned_blur_disc.h"

namespace norv {
namespace {

// Last resort against a hang only.
constexpr int kLastResortMs = 300000;

// The first frame of a start with `svg` as its file, premultiplied; null when none is drawn.
QImage firstFrame(const std::string& svg, const std::shared_ptr<RasterWorkerPool>& pool)
{
    test::TempDir dir;
    const std::string path = (dir.path() / "disc.svg").string();
    std::ofstream(path, std::ios::binary) << svg;
    const std::shared_ptr<FirstFrame> frame = FirstFrame::start(QString::fromStdString(path), pool);
    if (!QTest::qWaitFor([&] { return frame->settled(); }, kLastResortMs))
        return {};
    return frame->image().value_or(QImage()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One routed raster of `svg` at the disc's size, premultiplied; null when none came.
QImage routedRaster(const std::string& svg, const std::shared_ptr<RasterWorkerPool>& pool)
{
    std::optional<QImage> image;
    bool done = false;
    rasterizeRouted(
        QString::fromStdString(svg), QSize(test::kDiscSide, test::kDiscSide),
        [&](std::optional<QImage> drawn, const QString&) {
            image = std::move(drawn);
            done = true;
        },
        pool);
    if (!QTest::qWaitFor([&] { return done; }, kLastResortMs) || !image)
        return {};
    return image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A disc blurred under a turn comes out as the disc blurred unturned (turned_blur_disc.h).
TEST(RoutedRaster, ADiscBlurredUnderATurnIsTheDiscBlurredUnturnedInTheFirstFrameAndSingleRasters)
{
    const auto pool = std::make_shared<RasterWorkerPool>();
    struct Way {
        const char* name;
        std::function<QImage(const std::string&)> draw;
    };
    const Way ways[] = {
        {"the first frame", [&](const std::string& svg) { return firstFrame(svg, pool); }},
        {"a routed raster", [&](const std::string& svg) { return routedRaster(svg, pool); }},
    };
    for (const Way& way : ways) {
        const QImage unturned = way.draw(test::blurredDisc(""));
        ASSERT_EQ(unturned.size(), QSize(test::kDiscSide, test::kDiscSide)) << way.name;
        for (const char* turn : test::kDiscTurns) {
            const QImage turned = way.draw(test::blurredDisc(turn));
            ASSERT_EQ(turned.size(), unturned.size()) << way.name << ", " << turn;
            EXPECT_LE(test::worstChannelDifference(reinterpret_cast<const std::uint32_t*>(turned.constBits()),
                                                   reinterpret_cast<const std::uint32_t*>(unturned.constBits()),
                                                   static_cast<std::size_t>(turned.sizeInBytes() / 4)),
                      test::kDiscTolerance)
                << way.name << ", " << turn;
        }
    }
}

} // namespace
} // namespace norv
