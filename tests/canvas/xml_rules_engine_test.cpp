// The page reads the document with XML rules: SVGs that HTML parsing would break draw on
// the canvas, in a PNG export and in the exported markup exactly as an independent SVG
// renderer (librsvg) draws the source.
#include "canvas/offscreen_renderer.h"

#include "canvas_test_support.h"
#include "export/batch_exporter.h"
#include "render_compare.h"
#include "test_data.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

using namespace norv;
using namespace norv::test;
namespace fs = std::filesystem;

namespace {

// The fixtures use a 16-unit viewBox, so one unit covers 4 pixels. Reference, canvas raster and
// exports all use this size, which lets their pixels be compared one to one.
constexpr int kSize = 64;

// The name labels failures through SCOPED_TRACE. The later tests pick entries by position (0 to
// 4), so reordering the table changes what they check.
struct Tricky {
    const char* name;
    const char* svg;
};

// Every drawing is a 16-unit square: left half, top right and bottom right each show what
// the HTML parser would get wrong.
const Tricky kTricky[] = {
    {"breakout element ends nothing",
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
     R"(<rect width="8" height="16" fill="#ff0000"/><font color="#00ff00"/>)"
     R"(<rect x="8" width="8" height="8" fill="#0000ff"/><p>text</p><rect x="8" y="8" width="8" height="8" fill="#00aa00"/></svg>)"},
    {"prefixed root",
     R"(<?xml version="1.0" encoding="UTF-8"?>)"
     "\n"
     R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
     R"(<svg:rect width="8" height="16" fill="#ff8800"/><svg:g fill="#0000ff"><svg:rect x="8" width="8" height="8"/></svg:g></svg:svg>)"},
    {"mixed-case names stay as written",
     R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" viewBox="0 0 16 16">)"
     R"(<sodipodi:namedView pagecolor="#ffffff"/><Rect width="16" height="16" fill="#ff00ff"/>)"
     R"(<linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#ffffff"/></linearGradient>)"
     R"x(<rect width="16" height="8" fill="url(#g)"/><RECT y="8" width="16" height="8" fill="#ff00ff"/></svg>)x"},
    {"CDATA in title injects nothing",
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><title><![CDATA[</title></svg></div></div>)"
     R"(<div style="position:fixed;left:0;top:0;width:100vw;height:100vh;background:#ff00ff" id="injected">x</div>]]></title>)"
     R"(<rect width="8" height="8" fill="#00ffff"/></svg>)"},
    {"CDATA style sheet",
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style><![CDATA[ .a{fill:#0000ff} rect.b>x{} ]]></style>)"
     R"(<rect class="a" width="16" height="8"/><rect class="b" y="8" width="8" height="8" fill="#00aa00"/></svg>)"},
    {"entities from an internal subset",
     R"(<?xml version="1.0" encoding="utf-8"?>)"
     "\n"
     R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [)"
     "\n"
     R"(  <!ENTITY ns_svg "http://www.w3.org/2000/svg"> <!ENTITY ns_xlink "http://www.w3.org/1999/xlink"> <!ENTITY main "#cc3300">)"
     "\n]>\n"
     R"(<svg xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" viewBox="0 0 16 16"><rect id="r" width="8" height="8" fill="&main;"/>)"
     R"(<use xlink:href="#r" x="8" y="8"/></svg>)"},
    {"attribute values with newlines and tabs",
     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
     "<path d=\"M0 0&#10;H8\tV16&#13;&#10;H0Z\" fill=\"#8800ff\"/>"
     "<polygon points=\"8,0\n16,0\n16,8\n8,8\" style=\"fill:&#10;#00ff88\"/></svg>"},
};

// Packs an image as four bytes per pixel, row after row, the form the comparisons take: 64 by 64
// gives 16384 bytes.
Pixels pixelsOf(const QImage& image)
{
    // A fixed byte order puts alpha at every fourth byte, whatever format the image arrived in.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Pixels out;
    out.reserve(static_cast<std::size_t>(rgba.width() * rgba.height() * 4));
    for (int y = 0; y < rgba.height(); ++y) {
        // Only width * 4 bytes of each scan line are copied, so padding at the end of a row never
        // shifts the rows after it.
        const auto* line = rgba.constScanLine(y);
        out.insert(out.end(), line, line + rgba.width() * 4);
    }
    return out;
}

std::size_t opaquePixels(const Pixels& p)
{
    std::size_t n = 0;
    // Index 3 is the alpha byte of the first pixel. The threshold of 200 leaves out faint edge
    // pixels.
    for (std::size_t i = 3; i < p.size(); i += 4)
        n += p[i] > 200 ? 1 : 0;
    return n;
}

// One PNG export job of the off-screen renderer, run on a worker as the export runner does.
QImage exportedPNG(OffscreenSVGRenderer& renderer, const fs::path& folder)
{
    ExportJob job;
    job.basename = "tricky";
    job.format = RasterFormat::png;
    job.scale = ExportScale::x1();
    job.pixelWidth = kSize;
    job.pixelHeight = kSize;
    // Every call with the same folder writes this same path, so each result is loaded before the
    // next export replaces it.
    job.outputURL = folder / "tricky.png";
    // The worker writes failure before it sets done, and this thread reads it only after seeing
    // done true. The atomic orders the two, so failure needs no lock.
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    // Declared after the locals it captures by reference, so it is destroyed first: its destructor
    // requests stop and joins while job, failure and done still exist.
    std::jthread worker([&](std::stop_token stop) {
        // An exception that left the thread function would end the whole process, so it is carried
        // over and rethrown on the calling thread.
        try {
            renderer.render(job, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    // Polling done puts a limit on the wait, which a plain join would not. On a timeout the throw
    // still passes through the join, so render has to return before the error gets out.
    if (!spinUntil([&] { return done.load(); }, kLastResortMs))
        throw std::runtime_error("export job did not finish");
    if (failure)
        std::rethrow_exception(failure);
    // Reads the written file back, so the comparison covers the PNG on disk. A file that cannot be
    // read gives a null image of size 0 by 0.
    return QImage(QString::fromStdString(job.outputURL.string()));
}

} // namespace

// Each source is drawn once by librsvg as the reference, then compared along four routes: canvas
// raster, export from a fresh page, export from a swapped page, and the canvas markup drawn again
// by librsvg.
TEST(XMLRules, TrickyValidSVGsDrawAsAnSVGRendererDrawsThem)
{
    TempDir dir;
    SVGCanvas canvas(QRect(0, 0, 320, 320));
    // Exports load each document into a fresh page, or swap it into a page already loaded.
    auto swapping = await(OffscreenSVGRenderer::create(QString::fromUtf8(kTricky[0].svg)));
    for (const Tricky& t : kTricky) {
        SCOPED_TRACE(t.name);
        const QString svg = QString::fromUtf8(t.svg);
        const std::optional<Pixels> reference = renderWithRsvg(t.svg, kSize);
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(reference.has_value());
        // A blank reference would match a blank canvas. The smallest fixture fills 8 by 8 units,
        // which is 1024 of the 4096 pixels, well above 400.
        ASSERT_GT(opaquePixels(*reference), 400u) << "the fixture draws something";

        await(canvas.load(svg));
        const Pixels onCanvas = pixelsOf(await(canvas.rasterPNG(kSize, kSize)));
        EXPECT_LE(pixelsOff(onCanvas, *reference), kVisiblePixels) << "canvas raster";

        auto renderer = await(OffscreenSVGRenderer::create(svg));
        const QImage png = exportedPNG(*renderer, dir.path());
        renderer->close();
        // Checked before the pixels, since buffers of different sizes do not line up. It also
        // catches the null image of an unreadable file.
        ASSERT_EQ(png.size(), QSize(kSize, kSize));
        EXPECT_LE(pixelsOff(pixelsOf(png), *reference), kVisiblePixels) << "PNG export";
        await(swapping->loadSVG(svg));
        EXPECT_LE(pixelsOff(pixelsOf(exportedPNG(*swapping, dir.path())), *reference), kVisiblePixels)
            << "PNG export from a swapped page";

        // Drawing the markup outside the page shows that it stands on its own, with nothing
        // borrowed from the page around it.
        const std::string markup = await(canvas.currentSVG()).toStdString();
        const std::optional<Pixels> again = renderWithRsvg(markup, kSize);
        ASSERT_TRUE(again.has_value()) << markup;
        EXPECT_LE(pixelsOff(*again, *reference), kVisiblePixels) << "exported markup: " << markup;
    }
    // The loop calls loadSVG seven times, once per fixture, so the count must reach at least 6.
    EXPECT_GE(swapping->swapCount(), std::size(kTricky) - 1);
    swapping->close();
}

TEST(XMLRules, NamesAndTextKeepTheirXMLMeaning)
{
    SVGCanvas canvas;
    await(canvas.load(QString::fromUtf8(kTricky[2].svg)));
    const QString markup = await(canvas.currentSVG());
    // HTML parsing would lower-case these names, and a lower-cased Rect would become a real
    // magenta rect. The search is case-sensitive, so "<rect " does not satisfy it.
    EXPECT_TRUE(markup.contains(QStringLiteral("<sodipodi:namedView"))) << markup.toStdString();
    EXPECT_TRUE(markup.contains(QStringLiteral("<Rect "))) << markup.toStdString();

    await(canvas.load(QString::fromUtf8(kTricky[1].svg)));
    // The source has an XML declaration and a line break before its root, so this also pins that
    // the returned markup begins at the root element.
    EXPECT_TRUE(await(canvas.currentSVG()).startsWith(QStringLiteral("<svg:svg ")));
    // Element addresses use the written, prefixed name.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence(QStringLiteral("svg:rect"), 2, QStringLiteral("fill"),
                                                      QStringLiteral("#00ff00"))));
}

// The title's CDATA text tries to close the title, the svg and two divs, then open a magenta div
// over the whole viewport. The test looks for it first in the page's elements and then in the
// painted view.
TEST(XMLRules, InjectedMarkupStaysTextAndTheViewShowsOnlyTheDrawing)
{
    SVGCanvas canvas(QRect(0, 0, 200, 200));
    canvas.webView()->show();
    await(canvas.load(QString::fromUtf8(kTricky[3].svg)));
    // The page holds its shell and the one drawing; the would-be element is title text.
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.getElementById('injected') === null")).toBool(), true);
    // Closing tags that took effect would move content out of its container, so the child counts
    // of body and wrap are pinned as well.
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.body.children.length")).toInt(), 3);
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.getElementById('wrap').children.length")).toInt(), 1);
    EXPECT_TRUE(pageEval(canvas, QStringLiteral("document.querySelector('#wrap svg title').textContent"))
                    .toString()
                    .contains(QStringLiteral("id=\"injected\"")));
    // A grab taken before the page has painted would hold no magenta either, so the wait is what
    // gives the count below its meaning.
    spin(300);
    const QImage shot = canvas.webView()->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    int magenta = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The injected #ff00ff passes all three limits. The drawing's #00ffff fails on red,
            // and a white background fails on green.
            magenta += (c.red() > 200 && c.green() < 60 && c.blue() > 200) ? 1 : 0;
        }
    EXPECT_EQ(magenta, 0);
    canvas.webView()->hide();
}

TEST(XMLRules, TextThatIsNotAnSVGDocumentFailsTheLoadAndSaysWhy)
{
    struct Case {
        const char* svg;
        const char* says;
    };
    // The first two cases fail as XML: an unclosed g, and no root element at all. The last two
    // parse but have the wrong root, and an svg nested inside html does not make up for that.
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", "not well-formed XML"},
        {"<!-- only a comment -->", "not well-formed XML"},
        {"<p>not a drawing</p>", "root element is not an SVG svg element"},
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><svg xmlns=\"http://www.w3.org/2000/svg\"/></html>",
         "root element is not an SVG svg element"},
    };
    // One canvas takes every case, so a failed load must also leave it able to report the next
    // one.
    SVGCanvas canvas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        const CanvasError error = awaitError(canvas.load(QString::fromUtf8(c.svg)));
        EXPECT_EQ(error.code, CanvasError::kCannotDisplay);
        EXPECT_TRUE(error.message.startsWith(QStringLiteral("cannot display: "))) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.says))) << error.message.toStdString();
        // The page shows the same reason instead of a blank drawing area.
        EXPECT_EQ(pageEval(canvas, QStringLiteral("document.getElementById('norv-problem').textContent")).toString(),
                  error.message);
        // After a failure currentSVG still completes, with an empty string rather than an error.
        EXPECT_EQ(await(canvas.currentSVG()), QString());
    }
    // The next document draws.
    await(canvas.load(QString::fromUtf8(kTricky[0].svg)));
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.getElementById('norv-problem') === null")).toBool(), true);
    EXPECT_EQ(await(canvas.rasterPNG(4, 4)).size(), QSize(4, 4));
}

TEST(XMLRules, AnSVGWithoutNamespaceStillDraws)
{
    SVGCanvas canvas;
    await(canvas.load(QStringLiteral(R"(<svg viewBox="0 0 2 2"><rect width="2" height="2" fill="#00ff00"/></svg>)")));
    const QImage image = await(canvas.rasterPNG(4, 4));
    // Two units over 4 pixels put the rect on the whole image, so this pixel lies inside it. The
    // comparison includes alpha, so the green must be opaque.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 255, 0));
}

TEST(XMLRules, ReplacingTheDocumentInTheLoadedPageReadsItTheSameWay)
{
    SVGCanvas canvas;
    await(canvas.load(QString::fromUtf8(kTricky[4].svg)));
    // Gives the view a transform and an outline, so the first replacement has something to clear.
    await(canvas.setTransform(3, QSizeF(10, 10)));
    await(canvas.highlight(QStringLiteral("#00aa00")));
    for (const Tricky& t : kTricky) {
        SCOPED_TRACE(t.name);
        await(canvas.replaceDocument(QString::fromUtf8(t.svg)));
        const std::optional<Pixels> reference = renderWithRsvg(t.svg, kSize);
        ASSERT_TRUE(reference.has_value());
        EXPECT_LE(pixelsOff(pixelsOf(await(canvas.rasterPNG(kSize, kSize))), *reference), kVisiblePixels);
        // The view starts afresh: no zoom, pan or outline of the previous document.
        EXPECT_TRUE(pageEval(canvas, QStringLiteral("(function(){var w = document.getElementById('wrap');"
                                                    "return w.style.transform === '' && w.style.filter === '' &&"
                                                    " w.dataset.baseW === undefined;})()"))
                        .toBool());
        EXPECT_EQ(pageEval(canvas, QStringLiteral("document.querySelectorAll('.norv-highlight').length")).toInt(), 0);
    }
    // An unfinished tag fails the replacement, and the swaps that follow show the page still
    // accepts documents.
    const CanvasError error = awaitError(canvas.replaceDocument(QStringLiteral("<svg")));
    EXPECT_EQ(error.code, CanvasError::kCannotDisplay);
    // Swaps that overlap settle together with the last one.
    QFuture<void> first = canvas.replaceDocument(QString::fromUtf8(kTricky[0].svg));
    // Issued without waiting for the first. Only the second is awaited, so the checks show that
    // the first does not stay pending and that the second document is the one left in place.
    QFuture<void> second = canvas.replaceDocument(QString::fromUtf8(kTricky[1].svg));
    await(second);
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(await(canvas.currentSVG()).startsWith(QStringLiteral("<svg:svg ")));
}
