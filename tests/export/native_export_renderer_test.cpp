// The native renderer: documents drawn by librsvg in worker processes at each job's exact
// size, written by our own writers, with nothing outside the document ever read, and a
// worker's limits ending only the request that crossed them.
#include "export/native_export_renderer.h"
#include "export/native_raster.h"

#include "base/address_sanitizer.h"
#include "export/image_writer.h"
#include "export/route/raster_route.h"
#include "export_test_tools.h"
#include "test_data.h"
#include "turned_blur_disc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stop_token>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Left half red, right half blue, on a 2:1 view box.
constexpr const char* kTwoColours =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="10" height="10" fill="#ff0000"/>)"
    R"(<rect x="10" width="10" height="10" fill="#0000ff"/></svg>)";

ExportJob job(const fs::path& folder, const std::string& name, RasterFormat format, int w, int h)
{
    ExportJob j;
    j.basename = name;
    j.format = format;
    j.pixelWidth = w;
    j.pixelHeight = h;
    j.jpgBackgroundHex = "#00ff00";
    j.jpgQuality = 0.95;
    j.outputURL = folder / (name + "." + std::string(fileExtension(format)));
    return j;
}

bool near(const std::uint8_t* p, int r, int g, int b, int a, int tolerance = 8)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance &&
           std::abs(p[3] - a) <= tolerance;
}

std::shared_ptr<RasterWorkerPool> pool(RasterWorkerLimits limits = {})
{
    return std::make_shared<RasterWorkerPool>(RasterWorkerPool::defaultProgram(), limits);
}

} // namespace

TEST(NativeExportRenderer, WritesEachRasterFormatAtTheJobsSizeFromOneDrawing)
{
    TempDir tmp;
    NativeExportRenderer renderer(pool());
    renderer.load(kTwoColours);
    for (RasterFormat format : {RasterFormat::png, RasterFormat::jpg, RasterFormat::avif})
        renderer.render(job(tmp.path(), "icon", format, 64, 32), {});
    EXPECT_EQ(renderer.drawCount(), 1u) << "jobs of one size share one drawing";

    const std::optional<Bitmap> png = decodeWithImageMagick(tmp.path() / "icon.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 64);
    ASSERT_EQ(png->height, 32);
    EXPECT_TRUE(near(png->pixel(8, 16), 255, 0, 0, 255));
    EXPECT_TRUE(near(png->pixel(56, 16), 0, 0, 255, 255));
    EXPECT_EQ(identifyFrames(tmp.path() / "icon.jpg"), std::vector<std::string>{"64x32"});
    EXPECT_EQ(identifyFrames(tmp.path() / "icon.avif"), std::vector<std::string>{"64x32"});

    // A smaller size is drawn again at that size, not resampled.
    renderer.render(job(tmp.path(), "small", RasterFormat::png, 6, 3), {});
    EXPECT_EQ(renderer.drawCount(), 2u);
    EXPECT_TRUE(temporaryLeftovers(tmp.path()).empty());
}

TEST(NativeExportRenderer, KeepsTransparencyAndFitsTheViewBoxIntoTheJob)
{
    TempDir tmp;
    NativeExportRenderer renderer(pool());
    // A half-transparent square in the middle of a larger, empty view box; an export of
    // another aspect places it as the canvas does (centred, whole).
    renderer.load(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 30">)"
                  R"(<rect x="10" y="10" width="10" height="10" fill="#ff0000" fill-opacity="0.5"/>)"
                  R"(<circle cx="25" cy="5" r="2.3" fill="#2080c0" fill-opacity="0.7"/></svg>)");
    renderer.render(job(tmp.path(), "wide", RasterFormat::png, 60, 30), {});
    const std::optional<Bitmap> png = decodeWithImageMagick(tmp.path() / "wide.png");
    ASSERT_TRUE(png);
    EXPECT_TRUE(near(png->pixel(30, 15), 255, 0, 0, 128)) << "straight alpha, not premultiplied";
    EXPECT_EQ(png->pixel(2, 2)[3], 0);
    EXPECT_EQ(png->pixel(22, 15)[3], 0) << "the square keeps its aspect, centred";
    EXPECT_EQ(png->rgba, renderer.image(60, 30).rgba) << "the file holds exactly the drawing the other writers take";
}

TEST(NativeExportRenderer, ReadsNothingOutsideTheDocument)
{
    TempDir tmp;
    const fs::path red = tmp.path() / "red.png";
    PNGWriter::write(Bitmap::filled(4, 4, 255, 0, 0, 255), red);
    std::ofstream(tmp.path() / "style.css") << "rect { fill: #ff0000 }";
    // The same picture as a data: URL draws; as a file (absolute or relative) it does not.
    const std::vector<std::uint8_t> bytes = PNGWriter::encode(Bitmap::filled(4, 4, 255, 0, 0, 255));
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        base64 += alphabet[(n >> 18) & 63];
        base64 += alphabet[(n >> 12) & 63];
        base64 += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        base64 += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 10"><style>@import url("file://)" +
        (tmp.path() / "style.css").string() + R"(");</style>)" + R"(<image href="file://)" + red.string() +
        R"(" width="10" height="10"/><image href="red.png" x="10" width="10" height="10"/>)" +
        R"(<image href="data:image/png;base64,)" + base64 + R"(" x="20" width="10" height="10"/>)" +
        R"(<rect x="30" width="10" height="10" fill="#0000ff"/></svg>)";
    NativeExportRenderer renderer(pool());
    renderer.load(svg);
    const Bitmap image = renderer.image(40, 10);
    EXPECT_EQ(image.pixel(5, 5)[3], 0) << "a file named by its URL was read";
    EXPECT_EQ(image.pixel(15, 5)[3], 0) << "a file beside the document was read";
    EXPECT_TRUE(near(image.pixel(25, 5), 255, 0, 0, 255)) << "a data: image did not draw";
    EXPECT_TRUE(near(image.pixel(35, 5), 0, 0, 255, 255)) << "a style sheet outside the document was read";
}

TEST(NativeExportRenderer, RefusesWhatItDoesNotDrawWithTheRenderersErrors)
{
    TempDir tmp;
    NativeExportRenderer renderer(pool());
    renderer.load(kTwoColours);
    struct Case {
        ExportJob job;
        ExportError::Kind kind;
    };
    const std::vector<Case> cases = {
        {job(tmp.path(), "a", RasterFormat::webp, 16, 16), ExportError::Kind::unsupportedFormat},
        {job(tmp.path(), "b", RasterFormat::pdf, 16, 16), ExportError::Kind::unsupportedFormat},
        {job(tmp.path(), "c", RasterFormat::png, 0, 16), ExportError::Kind::writeFailed},
        {job(tmp.path(), "d", RasterFormat::png, kMaxExportPixelSide + 1, 1), ExportError::Kind::writeFailed},
        {job(tmp.path() / "missing", "e", RasterFormat::png, 16, 16), ExportError::Kind::writeFailed},
    };
    for (const Case& c : cases) {
        try {
            renderer.render(c.job, {});
            ADD_FAILURE() << c.job.outputURL << " was written";
        } catch (const ExportError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.job.outputURL << ": " << error.description();
        }
        EXPECT_FALSE(fs::exists(c.job.outputURL));
    }
    std::stop_source stop;
    stop.request_stop();
    try {
        renderer.render(job(tmp.path(), "f", RasterFormat::png, 16, 16), stop.get_token());
        ADD_FAILURE() << "a stopped job was written";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.kind(), ExportError::Kind::cancelled);
    }
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(NativeExportRenderer, ADocumentLibrsvgCannotReadFailsItsLoad)
{
    NativeExportRenderer renderer(pool());
    for (const char* text : {"", "<svg", "not xml at all", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"}) {
        try {
            renderer.load(text);
            // librsvg reads an unknown root as an empty drawing: nothing shows.
            const Bitmap image = renderer.image(4, 4);
            for (std::size_t i = 3; i < image.rgba.size(); i += 4)
                EXPECT_EQ(image.rgba[i], 0) << text;
        } catch (const NativeRasterError& error) {
            EXPECT_EQ(error.kind(), NativeRasterError::Kind::unreadable) << text;
            EXPECT_NE(error.description().find("could not read"), std::string::npos) << error.description();
        }
    }
    // The worker stays usable after a refused document.
    renderer.load(kTwoColours);
    EXPECT_EQ(renderer.image(2, 1).width, 2);
}

// Cairo's premultiplied words become straight RGBA, each colour rounded to nearest: every
// alpha, in runs of clear and opaque pixels of every length and alignment between them.
TEST(PremultipliedRaster, StraightensEveryPixelWhereverItStands)
{
    std::vector<std::uint32_t> words;
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t k = 0; k <= 7; ++k) {
            const std::uint32_t r = a * k / 7, g = a * (7 - k) / 7, b = a * ((k * 3) % 8) / 7;
            words.push_back(a << 24 | r << 16 | g << 8 | b);
        }
        for (std::uint32_t run = 0; run < a % 9; ++run)
            words.push_back(a % 2 ? 0xff102030u : 0u);
    }
    // Rows of 37: each row ends on a pixel that stands alone.
    while (words.size() % 37 != 0)
        words.push_back(0x80402010u);
    const PremultipliedRaster raster{37, static_cast<std::int32_t>(words.size() / 37), words};
    const Bitmap out = raster.toBitmap();
    ASSERT_EQ(out.width, raster.width);
    ASSERT_EQ(out.height, raster.height);
    ASSERT_EQ(out.rgba.size(), words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t w = words[i], a = w >> 24;
        const auto straight = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
        const std::uint32_t expected[4] = {straight((w >> 16) & 0xff), straight((w >> 8) & 0xff), straight(w & 0xff), a};
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(out.rgba[i * 4 + c], expected[c]) << "pixel " << i << " channel " << c;
    }
    Bitmap reused = Bitmap::filled(3, 3, 9, 9, 9, 9);
    raster.view().toBitmap(reused);
    EXPECT_EQ(reused, out) << "a bitmap's memory is reused, nothing of it is left";
}

TEST(RasterWorkerPool, AWorkerIsReusedAcrossDocumentsAndRenderers)
{
    auto shared = pool();
    RasterWorker* first = nullptr;
    {
        NativeExportRenderer a(shared);
        a.load(kTwoColours);
        (void)a.image(8, 4);
        RasterWorkerPool::Lease probe = shared->acquire();
        EXPECT_EQ(probe->startCount(), 0) << "a second caller gets a worker of its own";
    }
    {
        RasterWorkerPool::Lease lease = shared->acquire();
        first = &*lease;
        EXPECT_TRUE(lease->ready());
        EXPECT_EQ(lease->startCount(), 1);
    }
    NativeExportRenderer b(shared);
    b.load(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect width="1" height="1"/></svg>)");
    const Bitmap black = b.image(3, 3);
    EXPECT_TRUE(near(black.pixel(1, 1), 0, 0, 0, 255));
    RasterWorkerPool::Lease again = shared->acquire();
    EXPECT_NE(&*again, first) << "the renderer still holds its worker";
}

TEST(RasterWorkerPool, AWorkerThatHeldALargeDocumentIsNotKept)
{
    auto shared = pool();
    const std::string large = std::string(kTwoColours).insert(
        std::string(kTwoColours).find("<rect"), "<!--" + std::string(RasterWorkerPool::kKeptDocumentBytes, 'x') + "-->");
    {
        RasterWorkerPool::Lease lease = shared->acquire();
        lease->load(large);
        EXPECT_TRUE(lease->ready());
    }
    RasterWorkerPool::Lease next = shared->acquire();
    EXPECT_EQ(next->startCount(), 0) << "the worker and the memory of its document were kept";
}

TEST(RasterWorker, AMemoryCeilingRefusesTheRequestAndTheWorkerDrawsOn)
{
#if defined(NORV_ADDRESS_SANITIZER)
    GTEST_SKIP() << "a sanitizer's build runs its workers without the memory ceiling";
#endif
    RasterWorkerLimits limits;
    limits.memoryBytes = std::uint64_t{160} << 20;
    RasterWorker worker(RasterWorkerPool::defaultProgram(), limits);
    worker.load(kTwoColours);
    try {
        (void)worker.draw(8192, 8192); // 256 MiB of pixels
        ADD_FAILURE() << "a raster beyond the worker's memory was drawn";
    } catch (const NativeRasterError& error) {
        EXPECT_EQ(error.kind(), NativeRasterError::Kind::outOfMemory) << error.description();
    }
    const PremultipliedRaster small = worker.draw(20, 10);
    EXPECT_EQ(small.argb.size(), 200u);
    EXPECT_EQ(worker.startCount(), 1);
}

// A load given a size draws the document with it: that drawing serves exactly that size of
// that document, and nothing of it is left for another size or the next document.
TEST(RasterWorker, ADrawingMadeWithTheLoadServesOnlyItsSizeAndDocument)
{
    constexpr const char* kBlack =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10"/></svg>)";
    RasterWorker worker(RasterWorkerPool::defaultProgram(), {});
    worker.load(kTwoColours);
    const PremultipliedRaster alone = worker.draw(8, 4);
    const PremultipliedRaster tall = worker.draw(4, 8);

    worker.load(kTwoColours, {}, 8, 4);
    EXPECT_EQ(worker.draw(8, 4).argb, alone.argb);
    worker.load(kTwoColours, {}, 8, 4);
    EXPECT_EQ(worker.draw(4, 8).argb, tall.argb) << "another size is drawn at its own size";

    worker.load(kTwoColours, {}, 8, 4);
    worker.load(kBlack);
    const PremultipliedRaster black = worker.draw(8, 4);
    EXPECT_EQ(black.argb, std::vector<std::uint32_t>(32, 0xff000000u)) << "the next document is drawn, not the last";
    EXPECT_EQ(worker.startCount(), 1);
}

TEST(RasterWorker, AMissingProgramIsAClearError)
{
    RasterWorker worker("/nonexistent/norv-raster", {});
    try {
        worker.load(kTwoColours);
        ADD_FAILURE() << "a worker ran without its program";
    } catch (const NativeRasterError& error) {
        EXPECT_EQ(error.kind(), NativeRasterError::Kind::unavailable);
        EXPECT_NE(error.description().find("/nonexistent/norv-raster"), std::string::npos) << error.description();
    }
}

// A disc blurred under any turn about its centre is the disc blurred unturned
// (turned_blur_disc.h) by every way a document reaches librsvg: read as opened (the router
// runs where it is read), or written from the route its caller judged; loaded by a worker,
// with a first drawing or without, or carried whole to a file by it.
TEST(NativeDocument, ADiscBlurredUnderATurnIsTheDiscBlurredUnturned)
{
    constexpr int side = kDiscSide;
    const PremultipliedRaster unturned = NativeDocument(blurredDisc("")).draw(side, side);
    RasterWorker worker(RasterWorkerPool::defaultProgram(), {});
    TempDir tmp;
    const int folder = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // The file written whole, as premultiplied words.
    const auto wholeFile = [&](const std::string& svg, const RasterRoute* judged) {
        fs::remove(tmp.path() / "disc.png");
        worker.submitFile(svg, {{side, side, "disc.png"}}, folder, judged);
        EXPECT_EQ(worker.collectFile({}).outcome, RasterWorker::FileAnswer::Outcome::written);
        const std::optional<Bitmap> png = decodeWithImageMagick(tmp.path() / "disc.png");
        std::vector<std::uint32_t> words;
        for (int y = 0; png && y < png->height; ++y)
            for (int x = 0; x < png->width; ++x) {
                const std::uint8_t* p = png->pixel(x, y);
                const auto times = [a = p[3]](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
                words.push_back(std::uint32_t{p[3]} << 24 | times(p[0]) << 16 | times(p[1]) << 8 | times(p[2]));
            }
        return words;
    };
    struct Path {
        const char* name;
        std::function<std::vector<std::uint32_t>(const std::string& svg, const RasterRoute& route)> draw;
    };
    const std::vector<Path> paths = {
        {"read as opened", [&](const std::string& svg, const auto&) { return NativeDocument(svg).draw(side, side).argb; }},
        {"written from its route",
         [&](const std::string& svg, const auto& route) {
             const std::string written = librsvgText(svg, route.turnedBlurs);
             return NativeDocument(written.empty() ? svg : written, LibrsvgText::written).draw(side, side).argb;
         }},
        {"loaded by a worker that routes it",
         [&](const std::string& svg, const auto&) {
             worker.load(svg);
             return worker.draw(side, side).argb;
         }},
        {"loaded with its route",
         [&](const std::string& svg, const auto& route) {
             worker.load(svg, {}, 0, 0, &route);
             return worker.draw(side, side).argb;
         }},
        {"loaded with its route and drawn with the load",
         [&](const std::string& svg, const auto& route) {
             worker.load(svg, {}, side, side, &route);
             return worker.draw(side, side).argb;
         }},
        {"a whole file the worker routes", [&](const std::string& svg, const auto&) { return wholeFile(svg, nullptr); }},
        {"a whole file with its route", [&](const std::string& svg, const auto& route) { return wholeFile(svg, &route); }},
    };
    for (const char* turn : kDiscTurns) {
        const std::string svg = blurredDisc(turn);
        const RasterRoute route = chooseRasterEngine(svg);
        ASSERT_EQ(route.engine, RasterEngine::native) << turn;
        for (const Path& path : paths) {
            const std::vector<std::uint32_t> turned = path.draw(svg, route);
            ASSERT_EQ(turned.size(), unturned.argb.size()) << path.name;
            EXPECT_LE(worstChannelDifference(turned.data(), unturned.argb.data(), turned.size()), kDiscTolerance)
                << turn << ", " << path.name;
        }
    }
    ::close(folder);
    // A text said to be written is drawn as it is, not routed again: the turned disc left
    // unwritten parts from the unturned one, as any of the ways above would that dropped
    // the writing.
    const PremultipliedRaster unwritten = NativeDocument(blurredDisc(kDiscTurns[0]), LibrsvgText::written).draw(side, side);
    EXPECT_GT(worstChannelDifference(unwritten.argb.data(), unturned.argb.data(), unturned.argb.size()), 4 * kDiscTolerance);
}

// The canvas multiplies a clip's coverage into the shape's where librsvg intersects the two,
// so a thin shape clipped by its own outline loses alpha along its edges on the canvas alone.
// While such a shape is a few pixels thin, librsvg is handed the clip as a mask of the
// outline, which multiplies as the canvas does: the band drawn is the band masked by its
// outline, well under the band alone. Once it is wide (6.4 px), it is drawn clipped again:
// the band alone.
TEST(NativeDocument, AThinShapeClippedByItsOwnOutlineIsMaskedByIt)
{
    const std::string band = "M3 16C3 6 21 6 21 16L20.7 16C20.7 6.39 3.3 6.39 3.3 16Z";
    const auto icon = [](const std::string& body) {
        return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)~" + body + "</svg>";
    };
    const std::string fill = R"~(<path d=")~" + band + R"~(" fill="#333"/>)~";
    const std::string clipped =
        icon(R"~(<clipPath id="c"><path d=")~" + band + R"~("/></clipPath><g clip-path="url(#c)">)~" + fill + "</g>");
    const std::string masked = icon(R"~(<mask id="m" maskUnits="userSpaceOnUse" x="-24" y="-24" width="72" height="72"><path d=")~" +
                                    band + R"~(" fill="#fff"/></mask><g mask="url(#m)">)~" + fill + "</g>");
    const std::string alone = icon(fill);
    const auto worstApart = [](const PremultipliedRaster& a, const PremultipliedRaster& b) {
        int worst = 0;
        for (std::size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>(a.argb[i] >> shift & 0xff) -
                                                 static_cast<int>(b.argb[i] >> shift & 0xff)));
        return worst;
    };
    const auto alpha = [](const PremultipliedRaster& r) {
        double sum = 0;
        for (const std::uint32_t p : r.argb)
            sum += p >> 24;
        return sum;
    };
    // 0.3 unit: 0.8 px at 64 px.
    const PremultipliedRaster thin = NativeDocument(clipped).draw(64, 64);
    EXPECT_LE(worstApart(thin, NativeDocument(masked).draw(64, 64)), 1);
    // (So too when the caller has written the text's blurs already, as the worker is handed it.)
    EXPECT_LE(worstApart(NativeDocument(clipped, LibrsvgText::written).draw(64, 64), thin), 0);
    EXPECT_LT(alpha(thin), 0.8 * alpha(NativeDocument(alone).draw(64, 64)));
    const PremultipliedRaster wide = NativeDocument(clipped).draw(512, 512);
    EXPECT_LE(worstApart(wide, NativeDocument(alone).draw(512, 512)), 1);
    // A worker handed the route its caller judged masks as that route says, without judging
    // the text again: a route that masks nothing leaves the band clipped, whole.
    RasterWorker worker(RasterWorkerPool::defaultProgram(), {});
    const RasterRoute judged = chooseRasterEngine(clipped);
    ASSERT_TRUE(judged.masksOwnClips());
    worker.load(clipped, {}, 64, 64, &judged);
    EXPECT_LE(worstApart(worker.draw(64, 64), thin), 0);
    const RasterRoute masksNothing = RasterRoute::native();
    worker.load(clipped, {}, 64, 64, &masksNothing);
    EXPECT_GT(alpha(worker.draw(64, 64)), 0.95 * alpha(NativeDocument(alone).draw(64, 64)));
}
