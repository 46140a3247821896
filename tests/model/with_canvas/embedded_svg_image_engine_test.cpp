// A document that embeds an SVG drawing as a data: image is the web engine's (librsvg
// sniffs and unpacks what the page will not draw), and every path of the web engine shows
// of it what the live canvas shows: the export as routed, the export forced onto the
// off-screen page and the page's tiles of documents drawn each as an image of its own. The
// canvas draws a typed SVG (base64 or percent-encoded) and nothing of one it cannot decode
// (gzipped, untyped, typed otherwise, or outside the SVG namespace): never the engine's
// broken-image sign, which a drawing made as an image would otherwise show.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/run_renderer.h"
#include "canvas/svg_canvas.h"
#include "canvas_test_support.h"
#include "export/batch_exporter.h"
#include "export/route/raster_route.h"
#include "live_test_support.h"
#include "model/export/batch_processing.h"
#include "test_data.h"

namespace norv {
namespace {

// A red circle in a 10-unit view box: as written, and gzipped (an .svgz's bytes).
constexpr const char* kCircle =
    "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHZpZXdCb3g9IjAgMCAxMCAxMCI+PGNpcmNsZSBjeD0iNSIgY3k9IjUiIHI9"
    "IjQiIGZpbGw9IiNjMzMiLz48L3N2Zz4=";
constexpr const char* kCircleGzipped =
    "H4sIAAAAAAACAx2MywqDMBBFf2W43TvTpt1IkoW/MvgIpFWiOPHvq8KFA4fD9es+Uv3m3xowbdvSMptZY66Zy8gvEeGzAO2pt26uAUJCz2uIXlPR3JOe"
    "+gPS40YJeIOGlHPAQ50DR399xD/V1bAxawAAAA==";

// The image over a faint blue square that fills the drawing.
std::string documentWith(const std::string& href)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">)"
           R"(<rect width="100" height="100" fill="#3333cc" fill-opacity=".2"/>)"
           R"(<image width="100" height="100" href=")" +
           href + R"("/></svg>)";
}

// The circle's pixels, and those that are neither the circle's nor the square's (the
// broken-image sign's greys and greens) nor a mix of the two at the circle's edge.
struct Pixels {
    int circle = 0, foreign = 0;
};
Pixels classify(const QImage& in)
{
    const QImage image = in.convertToFormat(QImage::Format_ARGB32);
    Pixels p;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100 && qAlpha(c) > 200)
                ++p.circle;
            else if (!(qGreen(c) <= qRed(c) + 8 && qGreen(c) < 0x50 && qBlue(c) > qGreen(c)))
                ++p.foreign;
        }
    return p;
}

struct Variant {
    const char* name;
    std::string href;
    bool drawn; // what the live canvas shows
};

std::vector<Variant> variants()
{
    const std::string circle = kCircle, gzipped = kCircleGzipped;
    const std::string encoded = "%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'%3E%3Ccircle cx='5' cy='5' "
                                "r='4' fill='%23c33'/%3E%3C/svg%3E";
    return {
        {"typed, base64", "data:image/svg+xml;base64," + circle, true},
        {"typed, percent-encoded", "data:image/svg+xml;utf8," + encoded, true},
        {"untyped", "data:;base64," + circle, false},
        {"typed as text", "data:text/plain;base64," + circle, false},
        {"gzipped, typed", "data:image/svg+xml;base64," + gzipped, false},
        {"gzipped, untyped", "data:;base64," + gzipped, false},
        {"outside the SVG namespace", "data:image/svg+xml;utf8,%3Csvg viewBox='0 0 10 10'%3E%3Ccircle cx='5' cy='5' r='4' fill='%23c33'/%3E%3C/svg%3E", false},
    };
}

// The PNG of svg at side × side px drawn by `renderer` (from a worker thread, as a run
// draws: render() waits for the GUI thread, which spins here).
QImage exported(ExportRunRenderer& renderer, const std::string& svg, int side, const std::filesystem::path& file)
{
    ExportJob job;
    job.basename = file.stem().string();
    job.format = RasterFormat::png;
    job.scale = ExportScale::x1();
    job.pixelWidth = side;
    job.pixelHeight = side;
    job.outputURL = file;
    std::atomic<bool> done{false};
    std::string error;
    std::jthread worker([&] {
        try {
            renderer.load(QString::fromStdString(svg), {});
            renderer.render(job, {});
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    EXPECT_TRUE(test::spinUntil([&] { return done.load(); }, test::kLastResortMs));
    worker.join();
    EXPECT_EQ(error, "") << file;
    return QImage(test::qpath(file));
}

TEST(EmbeddedSVGImage, EveryPathOfTheWebEngineShowsWhatTheLiveCanvasShows)
{
    test::TempDir dir;
    std::unique_ptr<ExportRunRenderer> routed = makeStandardExportEnvironment()->makeRenderer();
    std::unique_ptr<ExportRunRenderer> forced = makeOffscreenRunRenderer();
    SVGCanvas canvas;
    canvas.resize(QSize(300, 300));
    canvas.webView()->show();
    int n = 0;
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        const std::string svg = documentWith(v.href);
        EXPECT_EQ(chooseRasterEngine(svg).engine, RasterEngine::webEngine);

        // The live canvas: what the window shows once the image has loaded, or has failed
        // (and the page has marked it).
        test::await(canvas.load(QString::fromStdString(svg)));
        const auto liveCircle = [&] { return classify(canvas.webView()->grab().toImage()).circle; };
        if (v.drawn) {
            EXPECT_TRUE(test::spinUntil([&] { return liveCircle() > 0; }, test::kLastResortMs)) << "the live canvas";
        } else {
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    return test::pageEval(canvas, "document.querySelector('#wrap image').hasAttribute('data-norv-unloaded')")
                        .toBool();
                },
                30000))
                << "the live canvas";
            EXPECT_TRUE(test::spinUntil([&] { return liveCircle() == 0; }, test::kLastResortMs)) << "the live canvas";
        }

        for (const int side : {64, 256}) {
            const std::string stem = std::to_string(n++);
            const double area = side * side;
            for (auto [which, renderer] : {std::pair<const char*, ExportRunRenderer*>{"routed", routed.get()},
                                           {"forced onto the page", forced.get()}}) {
                const Pixels p = classify(exported(*renderer, svg, side, dir.path() / (stem + which + ".png")));
                if (v.drawn)
                    EXPECT_NEAR(p.circle / area, 0.48, 0.04) << which << " at " << side;
                else
                    EXPECT_EQ(p.circle, 0) << which << " at " << side;
                EXPECT_LE(p.foreign / area, 0.05) << which << " at " << side << ": the broken-image sign";
            }
            const SVGCanvas::TileRaster tile =
                test::await(canvas.rasterTile(side, side, {{QString::fromStdString(svg), 0, 0, side, side}}));
            ASSERT_FALSE(tile.problems[0].has_value());
            const Pixels t = classify(tile.image);
            if (v.drawn)
                EXPECT_NEAR(t.circle / area, 0.48, 0.04) << "a tile at " << side;
            else
                EXPECT_EQ(t.circle, 0) << "a tile at " << side;
            EXPECT_LE(t.foreign / area, 0.05) << "a tile at " << side << ": the broken-image sign";
        }
    }
    routed->close();
    forced->close();
}

} // namespace
} // namespace norv
