// The canvas bridge against the real engine: loads, raster, PDF, picks, zoom input.
#include "canvas_test_support.h"
#include "test_data.h"

#include <QColor>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QAction>
#include <QTest>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

using namespace norv;
using namespace norv::test;

namespace {

// Left half opaque red, top-right quarter half-transparent blue, bottom-right empty;
// stretched to whatever size it is drawn at.
const QString kQuarters = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4" preserveAspectRatio="none">)"
    R"(<rect width="2" height="4" fill="#ff0000"/><rect x="2" width="2" height="2" fill="#0000ff" fill-opacity="0.5"/>)"
    R"(</svg>)");

// Positions are fractions so that one table serves every raster size; the channels are straight,
// not premultiplied, as pixelColor gives them.
struct Probe {
    double fx, fy; // position as a fraction of the size
    int r, g, b, a;
};
// One probe near the middle of each area of kQuarters. A fill-opacity of 0.5 gives alpha 127.5,
// hence 128. At 2 by 2 the probes land on the pixels (0,1), (1,0) and (1,1), so even that size
// tells the areas apart.
const Probe kQuarterProbes[] = {
    {0.25, 0.5, 255, 0, 0, 255},
    {0.75, 0.25, 0, 0, 255, 128},
    {0.75, 0.75, 0, 0, 0, 0},
};

void expectProbes(const QImage& image, const std::vector<Probe>& probes, const char* what)
{
    for (const Probe& p : probes) {
        // The product is cut down to a pixel index and held inside the image: 0.25 of 17 is 4.25,
        // so column 4, while a fraction of 1 would give 17, one past the last column.
        const int x = std::min(image.width() - 1, static_cast<int>(p.fx * image.width()));
        const int y = std::min(image.height() - 1, static_cast<int>(p.fy * image.height()));
        const QColor c = image.pixelColor(x, y);
        EXPECT_NEAR(c.alpha(), p.a, 2) << what << " at " << x << "," << y;
        // A fully transparent pixel has no colour worth comparing, so probes with alpha 0 check
        // the alpha alone and their r, g and b are fillers.
        if (p.a > 0) {
            EXPECT_NEAR(c.red(), p.r, 2) << what << " at " << x << "," << y;
            EXPECT_NEAR(c.green(), p.g, 2) << what << " at " << x << "," << y;
            EXPECT_NEAR(c.blue(), p.b, 2) << what << " at " << x << "," << y;
        }
    }
}

} // namespace

TEST(CanvasRaster, ExactPixelSizeWithTrueAlpha)
{
    SVGCanvas canvas;
    await(canvas.load(kQuarters));
    // The sizes mix odd, tiny, wide and large. The drawing is square but stretches with
    // preserveAspectRatio="none", so the same fractions hold in all of them.
    const QSize sizes[] = {{17, 9}, {2, 2}, {64, 32}, {1024, 1024}};
    for (const QSize& size : sizes) {
        const QImage image = await(canvas.rasterPNG(size.width(), size.height()));
        // A wrong size ends the test here, before the probes turn their fractions into pixels of
        // an image that is not the one asked for.
        ASSERT_EQ(image.size(), size);
        EXPECT_TRUE(image.hasAlphaChannel());
        expectProbes(image, {std::begin(kQuarterProbes), std::end(kQuarterProbes)}, "raster");
    }
    // In a single pixel the areas of kQuarters would blend, so the smallest raster is checked with
    // a drawing of one solid colour.
    await(canvas.load(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect width="1" height="1" fill="#10c020"/></svg>)")));
    const QImage one = await(canvas.rasterPNG(1, 1));
    ASSERT_EQ(one.size(), QSize(1, 1));
    expectProbes(one, {{0, 0, 0x10, 0xc0, 0x20, 255}}, "1x1");
}

TEST(CanvasRaster, IgnoresTheViewButKeepsHiddenColours)
{
    SVGCanvas canvas;
    // Each setting changes what the view shows: a checkerboard behind the drawing, zoom and
    // offset, a filter that takes colour away, and an outline on the red rect. If one leaked into
    // the raster, a probe would see it, for instance as a grey left half or an opaque bottom-right
    // area.
    canvas.setShowsCheckerboard(true);
    await(canvas.load(kQuarters));
    await(canvas.setTransform(3, QSizeF(40, -20)));
    await(canvas.setColorBlindMode(ColorBlindMode::achromatopsia));
    await(canvas.highlight(QStringLiteral("#ff0000")));
    expectProbes(await(canvas.rasterPNG(40, 20)), {std::begin(kQuarterProbes), std::end(kQuarterProbes)},
                 "zoomed, filtered, outlined");
    // Hiding is the exception among the view's settings: it does reach the raster. One element
    // writes the red, so the count is 1, and the left half then has alpha 0 while the blue quarter
    // stays as it was.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#ff0000")})), 1);
    expectProbes(await(canvas.rasterPNG(40, 20)), {{0.25, 0.5, 0, 0, 0, 0}, {0.75, 0.25, 0, 0, 255, 128}}, "hidden");
}

// A stop still paints when the element is hidden: a colour that gradient stops write (here
// the middle one of three, and a fill below) leaves the drawing only when its stops are
// drawn transparent, and the document's text keeps none of it.
TEST(CanvasRaster, AHiddenColourLeavesTheGradientsItsStopsWrite)
{
    // The same green is written in three ways: "#00ff00" in a style, "#0f0" in an attribute and
    // "#0F0" as a fill. Gradient g fills the top half, the solid green the bottom left and
    // gradient h the bottom right, so each can be probed on its own.
    const QString doc = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2" preserveAspectRatio="none">)"
        R"(<linearGradient id="g"><stop offset="0" stop-color="#ff0000"/>)"
        R"(<stop offset="0.5" style="stop-color:#00ff00;stop-opacity:1"/><stop offset="1" stop-color="#0000ff"/></linearGradient>)"
        R"(<linearGradient id="h"><stop offset="10%" stop-color="#0f0"/><stop offset="1" stop-color="#0000ff"/></linearGradient>)"
        R"x(<rect width="4" height="1" fill="url(#g)"/><rect y="1" width="2" height="1" fill="#0F0"/>)x"
        R"x(<rect x="2" y="1" width="2" height="1" fill="url(#h)"/></svg>)x");
    SVGCanvas canvas;
    await(canvas.load(doc));
    // The centre of pixel 20 of 41 lies on the middle stop.
    const Probe middleGreen{0.5, 0.25, 0, 255, 0, 255}, fillGreen{0.25, 0.75, 0, 255, 0, 255};
    // In a raster of 41 by 20 the first probe is pixel (20, 5), in the gradient's row, and the
    // second is pixel (10, 15), inside the solid rect.
    expectProbes(await(canvas.rasterPNG(41, 20)), {middleGreen, fillGreen}, "shown");

    // The three places are the middle stop of g, the first stop of h and the fill of the lower
    // left rect, whatever spelling each one uses.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#00ff00")})), 3);
    const QImage hidden = await(canvas.rasterPNG(41, 20));
    expectProbes(hidden, {{0.5, 0.25, 0, 0, 0, 0}, {0.25, 0.75, 0, 0, 0, 0}}, "hidden");
    // Neither a transparent stop's own colour blended into its neighbours nor, at an end,
    // anything but the shown stop's colour fading out.
    for (int x = 0; x < hidden.width(); ++x) {
        // Row 5 runs through g from red to blue. Green may show faintly from rounding or blending,
        // but a stop that kept its colour would push it far past 40 near the middle.
        EXPECT_LT(hidden.pixelColor(x, 5).green(), 40) << "the hidden colour shows in the gradient at x " << x;
        // The rect painted with h begins at 20.5 pixels, so column 20 is shared with its neighbour
        // and the check starts at 21.
        if (x > 20) {
            EXPECT_LT(hidden.pixelColor(x, 15).green(), 40) << "the hidden end stop shows at x " << x;
            EXPECT_LT(hidden.pixelColor(x, 15).alpha(), 255) << "the hidden end stop is drawn opaque at x " << x;
        }
    }
    // With every stop hidden the gradient paints nothing.
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff")})), 6);
    // The six places counted are the three stops of g, the two of h and the one solid fill. Row 5
    // crosses g alone, so no pixel there has anything left to paint it.
    const QImage allHidden = await(canvas.rasterPNG(41, 20));
    for (int x = 0; x < allHidden.width(); ++x)
        EXPECT_LE(allHidden.pixelColor(x, 5).alpha(), 2) << "a hidden stop shows at x " << x;
    EXPECT_EQ(await(canvas.currentSVG()), doc) << "the view's marks stay out of the document";

    // A stop's paint patched while hidden still leaves its own declarations only.
    EXPECT_TRUE(await(canvas.setAttributeByOccurrence("stop", 2, "stop-color", QStringLiteral("#ff00ff"))));
    // Stops are counted from 1 through the whole document, so number 2 is the middle one of g. Its
    // colour stood in the style, which would win over an attribute; the expected text therefore
    // has the declaration taken out of the style and the new value added as an attribute after it,
    // with stop-opacity kept.
    QString patched = doc;
    patched.replace(R"(style="stop-color:#00ff00;stop-opacity:1")", R"(style="stop-opacity:1" stop-color="#ff00ff")");
    EXPECT_EQ(await(canvas.currentSVG()), patched);

    // The patch changed the document, so it is loaded afresh before checking that hiding and
    // showing again leaves both the pixels and the text as they began.
    await(canvas.load(doc));
    EXPECT_EQ(await(canvas.setHiddenColors({QStringLiteral("#00ff00")})), 3);
    // An empty list hides nothing, so the count is 0 and the colours hidden before come back.
    EXPECT_EQ(await(canvas.setHiddenColors({})), 0);
    expectProbes(await(canvas.rasterPNG(41, 20)), {middleGreen, fillGreen}, "shown again");
    EXPECT_EQ(await(canvas.currentSVG()), doc);
}

TEST(CanvasRaster, FailuresCarryTheirCause)
{
    SVGCanvas canvas;
    // An empty document loads without an error; it is the raster that fails, inside the page's
    // script, so the error carries the script domain and the script's own words.
    await(canvas.load(QString()));
    const CanvasError noSvg = awaitError(canvas.rasterPNG(8, 8));
    EXPECT_EQ(noSvg.domain, CanvasError::kScriptDomain);
    EXPECT_TRUE(noSvg.description().contains("no svg")) << noSvg.description().toStdString();

    await(canvas.load(kQuarters));
    // A size of zero fails although the page has a drawing, and the error comes from the canvas's
    // own domain with a code that callers can test.
    const CanvasError empty = awaitError(canvas.rasterPNG(0, 0));
    EXPECT_EQ(empty.domain, CanvasError::kDomain);
    EXPECT_EQ(empty.code, CanvasError::kNoRasterImage);
    EXPECT_EQ(empty.description(), "The page gave no raster of the size asked for");

    // A raster still running when a new page replaces the old one fails at once.
    QFuture<QImage> orphan = canvas.rasterPNG(512, 512);
    // The load is started without waiting for the raster, so the raster is still pending when its
    // page goes away. The new load is awaited only after the old call has failed, which shows that
    // the failure does not depend on the caller waiting for the new page.
    QFuture<void> next = canvas.load(kQuarters);
    const CanvasError replaced = awaitError(orphan);
    EXPECT_EQ(replaced.code, CanvasError::kPageReplaced);
    await(next);
    EXPECT_EQ(await(canvas.rasterPNG(3, 3)).size(), QSize(3, 3));
}

// The engine's own PNG of the drawing at this size (its canvas encoded in the page, as
// rasters once came back), decoded: the reference for colours and alpha.
QImage enginePNG(SVGCanvas& canvas, int width, int height)
{
    // The image loads asynchronously, so the script cannot return the PNG; it leaves it in
    // window.__testPNG for the loop below to fetch. The variable is cleared first, or a second
    // call would pick up the PNG of the one before. The drawing is cloned so that setting width
    // and height does not touch the page's own.
    pageEval(canvas, QStringLiteral(R"JS(
      window.__testPNG = null;
      (function (w, h) {
        var clone = document.getElementById('wrap').querySelector('svg').cloneNode(true);
        clone.setAttribute('width', String(w));
        clone.setAttribute('height', String(h));
        var img = new Image();
        img.onload = function () {
          var c = document.createElement('canvas');
          c.width = w; c.height = h;
          c.getContext('2d').drawImage(img, 0, 0, w, h);
          window.__testPNG = c.toDataURL('image/png');
        };
        img.onerror = function () { window.__testPNG = 'failed'; };
        img.src = 'data:image/svg+xml;charset=utf-8,' +
          encodeURIComponent(new XMLSerializer().serializeToString(clone));
      })(%1, %2);
      1)JS")
                         .arg(width)
                         .arg(height));
    QString url;
    // A null in the page reads as an empty string, so this asks again until onload or onerror has
    // stored something.
    spinUntil([&] {
        url = pageEval(canvas, QStringLiteral("window.__testPNG")).toString();
        return !url.isEmpty();
    });
    // After a failed load the text is "failed", with no comma: the index is -1, the whole word is
    // decoded, no image comes of it and the caller's size check fails.
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    QImage image;
    image.loadFromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
    // This format holds four bytes a pixel in the order red, green, blue, alpha, not
    // premultiplied, which is the layout the byte comparison relies on.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// The pixels come from the page as they are, not through the page's PNG, and are the same
// to the last bit as the engine's own PNG of the drawing: the same straight alpha, the same
// rounding back from premultiplied pixels, over semi-transparent fills, groups, gradients
// to transparent, anti-aliased edges, text and real icons.
TEST(CanvasRaster, PixelsMatchTheEnginesOwnPNG)
{
    std::vector<QString> documents = {
        kQuarters,
        QStringLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">)"
            R"(<defs><linearGradient id="g"><stop offset="0" stop-color="#ff8000"/>)"
            R"(<stop offset="1" stop-color="#0080ff" stop-opacity="0"/></linearGradient></defs>)"
            R"S(<rect x="1" y="1" width="38" height="14" fill="url(#g)"/>)S"
            R"(<circle cx="12" cy="27" r="9.3" fill="#20a060" fill-opacity="0.37"/>)"
            R"(<g opacity="0.61"><path d="M22 18 L39 39 L21 37 Z" fill="#c03090"/>)"
            R"(<circle cx="30" cy="26" r="5" fill="#f0f0f0" stroke="#101010" stroke-width="0.7"/></g>)"
            R"(<text x="2" y="38" font-size="5" fill="#0000ff" fill-opacity="0.8">Ag</text></svg>)"),
    };
    const auto& icons = test::sharedIconTexts();
    // Every 97th icon is taken, at 0, 97, 194 and so on, until there are eight documents: the two
    // written here and at most six icons.
    for (std::size_t i = 0; i < icons.size() && documents.size() < 8; i += 97)
        documents.push_back(QString::fromStdString(icons[i]));

    SVGCanvas canvas;
    for (std::size_t d = 0; d < documents.size(); ++d) {
        await(canvas.load(documents[d]));
        // The uneven size makes edges fall inside pixels, which brings out anti-aliasing and
        // rounding; the other is a plain square.
        for (const QSize size : {QSize(97, 61), QSize(256, 256)}) {
            const QImage raster = await(canvas.rasterPNG(size.width(), size.height()));
            const QImage reference = enginePNG(canvas, size.width(), size.height());
            ASSERT_EQ(raster.size(), size);
            ASSERT_EQ(reference.size(), size) << "document " << d;
            int partial = 0, differing = 0;
            for (int y = 0; y < size.height(); ++y) {
                // The raster's bytes are read without converting it first, so a different channel
                // order or premultiplied pixels would also count as differences.
                const auto* a = reinterpret_cast<const std::uint8_t*>(raster.constScanLine(y));
                const auto* b = reinterpret_cast<const std::uint8_t*>(reference.constScanLine(y));
                for (int x = 0; x < size.width() * 4; x += 4) {
                    // Each comparison adds 0 or 1; offset 3 is the alpha byte, so this counts the
                    // pixels that are neither empty nor opaque in the reference.
                    partial += b[x + 3] > 0 && b[x + 3] < 255;
                    differing += std::memcmp(a + x, b + x, 4) != 0;
                }
            }
            EXPECT_EQ(differing, 0) << "document " << d << " at " << size.width() << "x" << size.height();
            // Only the two documents written above are known to hold semi-transparent areas; icons
            // may be fully opaque. In kQuarters about a quarter of the pixels qualify, some 1,400
            // at 97 by 61. Without this check the comparison could pass on opaque pixels alone.
            if (d < 2) {
                EXPECT_GT(partial, 1000) << "the case has semi-transparent pixels to compare";
            }
        }
    }
}

TEST(CanvasRenderer, DeathFailsCallsAtOnceUntilTheNextLoad)
{
    SVGCanvas canvas;
    await(canvas.load(kQuarters));
    bool terminated = false;
    // Connected before the kill so that the signal cannot be missed; the lambda writes to a local
    // that lives as long as the canvas it is attached to is used here.
    QObject::connect(canvas.page(), &QWebEnginePage::renderProcessTerminated, [&] { terminated = true; });
    const qint64 pid = canvas.page()->renderProcessPid();
    // The test must stop on a pid that is not positive: kill() with 0 signals the caller's own
    // process group, and with -1 every process it may signal.
    ASSERT_GT(pid, 0);

    // A call in flight when the renderer dies fails soon with the cause, not never.
    QFuture<QImage> pending = canvas.rasterPNG(1024, 1024);
    QFuture<QString> markup = canvas.currentSVG();
    // No event loop turn runs between starting the two calls and this kill, so neither can have
    // delivered its answer to the test yet.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(spinUntil([&] { return terminated; }, kLastResortMs));
    EXPECT_EQ(awaitError(pending).code, CanvasError::kRendererGone);
    EXPECT_EQ(awaitError(markup).code, CanvasError::kRendererGone);

    // Later calls fail at once, before any event loop turn.
    QFuture<QString> later = canvas.currentSVG();
    // Checked before anything spins the event loop: the future must already be finished when it is
    // returned, so a caller does not wait on a page that cannot answer.
    EXPECT_TRUE(later.isFinished());
    const CanvasError gone = awaitError(later);
    EXPECT_EQ(gone.code, CanvasError::kRendererGone);
    EXPECT_TRUE(gone.description().contains("stopped running")) << gone.description().toStdString();
    // The same holds for calls with other result types, which all have to notice the dead renderer
    // before they are sent.
    EXPECT_TRUE(canvas.highlight(QStringLiteral("#ff0000")).isFinished());
    EXPECT_TRUE(canvas.pdf().isFinished());

    // The next document brings the page back.
    await(canvas.load(kQuarters));
    expectProbes(await(canvas.rasterPNG(40, 20)), {std::begin(kQuarterProbes), std::end(kQuarterProbes)},
                 "after reload");
}

TEST(CanvasRaster, ResampleScalesOnlyWhenItMust)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 255));
    const QImage same = SVGCanvas::resample(image, 4, 2);
    // QImage shares its pixels between copies and constBits() does not detach, so equal pointers
    // prove that nothing was copied or converted.
    EXPECT_EQ(same.constBits(), image.constBits()) << "the image itself";
    // A width or height of zero or less is no size to scale to, and the image comes back
    // untouched, as it does when the size already fits.
    EXPECT_EQ(SVGCanvas::resample(image, 0, 5).constBits(), image.constBits());
    EXPECT_EQ(SVGCanvas::resample(image, 3, -1).constBits(), image.constBits());
    const QImage smaller = SVGCanvas::resample(image, 2, 1);
    EXPECT_EQ(smaller.size(), QSize(2, 1));
    // Only a real scaling changes the format, here from ARGB32 to premultiplied RGBA; code that
    // reads the bytes has to look at the format first. The solid colour must come through
    // unchanged.
    EXPECT_EQ(smaller.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(smaller.pixelColor(0, 0), QColor(200, 100, 50, 255));
}

TEST(CanvasPDF, OnePageOfTheViewSizeInPoints)
{
    SVGCanvas canvas;
    await(canvas.load(kQuarters));
    const QSize sizes[] = {{17, 9}, {200, 100}, {1024, 1024}, {90, 400}};
    for (const QSize& size : sizes) {
        // pdf() takes no size: the page follows the canvas widget, one pixel to one point, so the
        // widget is resized before each call.
        canvas.resize(size);
        const QByteArray pdf = await(canvas.pdf());
        ASSERT_TRUE(pdf.startsWith("%PDF")) << size.width() << "x" << size.height();
        // The box is read as left, bottom, right and top, so width and height are differences and
        // do not assume an origin at 0.
        const std::vector<double> box = mediaBox(pdf);
        ASSERT_EQ(box.size(), 4u);
        // The engine lays pages out on a 1/300-inch grid: 17 pt comes out as 17.04 pt.
        const double grid = 72.0 / 300.0;
        // One grid step is 0.24 pt. A side of 17 pt is 70.83 steps, goes to 71 and comes out as
        // 17.04, so a side can be off by half a step, 0.12 pt, plus a little for the decimals
        // written in the file.
        EXPECT_NEAR(box[2] - box[0], size.width(), grid / 2 + 1e-3);
        EXPECT_NEAR(box[3] - box[1], size.height(), grid / 2 + 1e-3);
        // The three endings count page objects without counting "/Type /Pages", the tree node that
        // also starts with the same text.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page/") + pdf.count("/Type /Page "), 1)
            << "exactly one page";
    }
}

TEST(CanvasLoad, OverlappingLoadsSettleWithTheLastPage)
{
    SVGCanvas canvas;
    const QString first = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" id="first"/>)");
    const QString second = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" id="second"/>)");
    // The second load starts while the first is pending. The later one is awaited first, then the
    // earlier: being overtaken must neither leave its future open nor make it fail.
    QFuture<void> a = canvas.load(first);
    QFuture<void> b = canvas.load(second);
    await(b);
    await(a);
    EXPECT_EQ(await(canvas.currentSVG()), second);
    // The page's state does not survive a load.
    await(canvas.setTransform(2, QSizeF(5, 5)));
    await(canvas.load(first));
    // The transform was set on the page before this load; an empty value shows that the new page
    // starts without it.
    EXPECT_EQ(pageEval(canvas, "document.getElementById('wrap').style.transform").toString(), "");
}

TEST(CanvasLoad, BrowserActionsCannotStopReloadOrLeaveThePage)
{
    SVGCanvas canvas;
    await(canvas.load(kQuarters));
    // Stopping a load would leave its caller waiting for ever: it is refused.
    QFuture<void> a = canvas.load(QStringLiteral("<svg id=\"a\"/>"));
    QFuture<void> b = canvas.load(QStringLiteral("<svg id=\"b\"/>"));
    // Both loads are still pending here. The two awaits that follow would not complete if this
    // action had stopped the page from loading.
    canvas.page()->triggerAction(QWebEnginePage::Stop);
    await(a);
    await(b);
    EXPECT_TRUE(await(canvas.currentSVG()).contains("id=\"b\""));
    await(canvas.setTransform(2, QSizeF(1, 1)));
    const QUrl url = canvas.page()->url();
    for (auto action : {QWebEnginePage::Reload, QWebEnginePage::ReloadAndBypassCache, QWebEnginePage::Back,
                        QWebEnginePage::Stop, QWebEnginePage::ViewSource, QWebEnginePage::SavePage}) {
        // The actions give nothing to wait for, so each gets 200 ms in which a reload or a step
        // back would begin if it were let through.
        canvas.page()->triggerAction(action);
        spin(200);
    }
    EXPECT_EQ(canvas.page()->url(), url);
    // A load clears the transform, so one that is still set shows that the page was not loaded
    // again. The address alone could not tell, since a reload keeps it.
    EXPECT_NE(pageEval(canvas, "document.getElementById('wrap').style.transform").toString(), "")
        << "the page kept its state";
    // The browser's own context menu would offer such actions to the user, so it is turned off as
    // well.
    EXPECT_EQ(canvas.webView()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(CanvasLoad, ThreeMegabyteDocument)
{
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)";
    int count = 0;
    while (svg.size() < 3'200'000) {
        // The rects fill a grid 200 wide: number 401 goes to x 1, y 2. After 40,000 the rows start
        // over and rects overlap, which does not matter, as data-n tells them apart.
        svg += "<rect x=\"" + std::to_string(count % 200) + "\" y=\"" + std::to_string(count / 200 % 200) +
               "\" width=\"1\" height=\"1\" fill=\"#123456\" data-n=\"" + std::to_string(count) + "\"/>\n";
        ++count;
    }
    svg += "</svg>";
    ASSERT_GT(svg.size(), 3u * 1024 * 1024);
    SVGCanvas canvas;
    await(canvas.load(QString::fromStdString(svg)));
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#123456"))), count);
    // Occurrences count from 1 while data-n counts from 0, so the last rect is occurrence count
    // and carries count - 1.
    auto last = await(canvas.bounds("rect", count));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->attrs.at("data-n"), std::to_string(count - 1));
    // The text is plain ASCII, so its length in UTF-16 units equals its length in bytes and the
    // two sizes can be compared.
    EXPECT_EQ(await(canvas.currentSVG()).size(), static_cast<qsizetype>(svg.size()));
}

// A document larger than one page call goes over in pieces: it must arrive byte for byte
// (characters of two, three and four bytes wherever the cuts fall), be read and refused as
// a whole one is, and give way to a newer document asked for while its pieces are on the way.
TEST(CanvasLoad, ALargeDocumentArrivesWholeOverSeveralCalls)
{
    auto document = [](const QString& id, bool wellFormed) {
        QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" id=")") + id + QStringLiteral(R"(">)");
        int n = 0;
        // Text nodes of mixed widths, so that cuts fall inside and between sequences.
        while (svg.size() < 700'000)
            svg += QStringLiteral("<text data-n=\"%1\">\u00e9\u20ac\U0001F600 a\u00df</text>\n").arg(n++);
        // The broken form lacks only the last ">", so the error sits at the very end and shows up
        // only once all the pieces are joined.
        svg += wellFormed ? QStringLiteral("</svg>") : QStringLiteral("</svg");
        return svg;
    };
    const QString first = document(QStringLiteral("first"), true);
    const QString second = document(QStringLiteral("second"), true);
    // The loop above measures UTF-16 units, but this is the size in UTF-8 bytes, where the
    // accented letters and the emoji take more room. It must stay above three times 256 KiB for
    // the text to need several calls.
    ASSERT_GT(first.toUtf8().size(), 3 * 256 * 1024);

    SVGCanvas canvas;
    // replaceShowing works on a page that is already there, so one is loaded first.
    await(canvas.load(kQuarters));
    SVGCanvas::View view;
    view.zoom = 2;
    await(canvas.replaceShowing(first, view));
    EXPECT_EQ(await(canvas.currentSVG()), first);
    // The document itself writes no width on its svg, so any value found here was put there by the
    // view with zoom 2.
    EXPECT_NE(pageEval(canvas, QStringLiteral("document.querySelector('#wrap svg').getAttribute('width')")).toString(),
              QString())
        << "the view given with it was laid on";

    // A newer document overtakes one still on its way; both calls settle, the newer one shows.
    QFuture<void> a = canvas.replaceShowing(first, view);
    QFuture<void> b = canvas.replaceShowing(second, view);
    await(b);
    // Only waited for, with no check of how it ended: an overtaken call has to settle, whether
    // with a value or an error.
    waitFor(a);
    EXPECT_EQ(await(canvas.currentSVG()), second);

    // Not well-formed: refused with the parser's reason, as a whole document is.
    const CanvasError error = awaitError(canvas.replaceShowing(document(QStringLiteral("bad"), false), view));
    EXPECT_EQ(error.code, CanvasError::kCannotDisplay);
    EXPECT_TRUE(error.message.contains(QStringLiteral("not well-formed"))) << error.message.toStdString();
}

TEST(CanvasPick, ClicksReportColourAndAddress)
{
    SVGCanvas canvas;
    canvas.resize(QSize(300, 300));
    // Clicks are sent to a real widget, so the view has to be visible and laid out before
    // positions on it mean anything.
    canvas.webView()->show();
    await(canvas.load(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
        R"(<g><path d="M0 0h40v40h-40z" fill="#111"/></g>)"
        R"(<g><g><path d="M50 0h40v40h-40z" fill="#222"/></g></g>)"
        R"(<path d="M100 0h40v40h-40z" style="stroke:#000; fill: #ABC"/>)"
        R"(<rect x="0" y="100" width="40" height="40" stroke="#000"/>)"
        R"x(<linearGradient id="g"/><rect x="100" y="100" width="40" height="40" fill="url(#g)"/>)x"
        R"(</svg>)")));

    std::vector<QString> colours;
    std::vector<std::pair<QString, int>> elements;
    canvas.onColorPicked = [&](const QString& c) { colours.push_back(c); };
    canvas.onElementPicked = [&](const QString& n, int o) { elements.emplace_back(n, o); };

    auto clickAt = [&](QPoint p) {
        // The web view does not take input itself; the engine's child widget, its focus proxy,
        // does. It can appear late, so it is waited for before each click.
        ASSERT_TRUE(spinUntil([&] { return canvas.webView()->focusProxy() != nullptr; }));
        QTest::mouseClick(canvas.webView()->focusProxy(), Qt::LeftButton, {}, p);
    };
    auto centreOf = [&](const char* name, int occ) {
        // Bounds are used directly as widget coordinates, so the click lands in the middle of the
        // element wherever the canvas has placed the drawing.
        auto b = await(canvas.bounds(name, occ));
        EXPECT_TRUE(b.has_value());
        return b ? QPoint(int(b->rect.x + b->rect.width / 2), int(b->rect.y + b->rect.height / 2)) : QPoint();
    };

    struct Case {
        const char* name;
        int occurrence;
        std::optional<QString> colour;
    };
    const Case cases[] = {
        {"path", 3, QString("#ABC")},      // fill from the style, raw text
        {"path", 2, QString("#222")},      // inside nested groups
        {"rect", 1, QString("#000")},      // no fill: the stroke
        {"rect", 2, QString("url(#g)")},   // not a colour, but reported as written
    };
    for (const Case& c : cases) {
        colours.clear();
        elements.clear();
        clickAt(centreOf(c.name, c.occurrence));
        // The click travels through the page and back, so the callback comes later. Only the
        // element is waited for; the colour is checked right after it and so has to be reported no
        // later than the element.
        ASSERT_TRUE(spinUntil([&] { return !elements.empty(); })) << c.name << c.occurrence;
        EXPECT_EQ(elements.front(), std::make_pair(QString(c.name), c.occurrence));
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_EQ(colours.front(), *c.colour);
    }

    // The drawing's background: name svg, occurrence 0 and no paint: no callback.
    colours.clear();
    elements.clear();
    // The view is 300 wide and the drawing 200, so with margins of 50 this point is (170, 180) in
    // the drawing, where no shape lies.
    clickAt(QPoint(150 + 70, 50 + 180));
    clickAt(QPoint(10, 10)); // outside the drawing, on the wrap
    // A callback that must not come cannot be waited for. This click on a path is sent last
    // instead: once it reports, the two before it have been handled, and the lists must hold its
    // entries alone.
    clickAt(centreOf("path", 1));
    ASSERT_TRUE(spinUntil([&] { return !elements.empty(); }));
    ASSERT_EQ(elements.size(), 1u) << "only the path click reports an element";
    EXPECT_EQ(elements.front(), std::make_pair(QString("path"), 1));
    EXPECT_EQ(colours, std::vector<QString>{QString("#111")});

    // Painted by a style sheet's rule: the colour the engine paints it with.
    await(canvas.load(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
        R"(<style>.st0{fill:#197CF1}</style><path class="st0" d="M0 0h40v40h-40z"/></svg>)")));
    colours.clear();
    elements.clear();
    clickAt(centreOf("path", 1));
    ASSERT_TRUE(spinUntil([&] { return !elements.empty(); }));
    // The path itself writes no paint, so there is no text to report as written. The computed
    // value comes in the engine's rgb() form: 19, 7C and F1 in hex are 25, 124 and 241.
    EXPECT_EQ(colours, std::vector<QString>{QString("rgb(25, 124, 241)")});
}

TEST(CanvasInput, CtrlKeyEquivalentsBecomeZoomKeys)
{
    NorvWebView view;
    std::vector<QString> keys;
    view.onZoomKey = [&](const QString& k) { keys.push_back(k); };
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool consumed;
        const char* zoomKey; // "" when onZoomKey is not called
    };
    // Ctrl+R is consumed without a zoom key, which keeps it from reloading the page. Plus is tried
    // with Shift too, since many keyboards need it for that sign. Other digits, and the same keys
    // without Ctrl, are left to whoever handles them next.
    const Case cases[] = {
        {Qt::Key_R, Qt::ControlModifier, true, ""},
        {Qt::Key_0, Qt::ControlModifier, true, "0"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, true, "+"},
        {Qt::Key_Equal, Qt::ControlModifier, true, "="},
        {Qt::Key_Minus, Qt::ControlModifier, true, "-"},
        {Qt::Key_9, Qt::ControlModifier, false, ""},
        {Qt::Key_0, Qt::NoModifier, false, ""},
        {Qt::Key_R, Qt::AltModifier, false, ""},
    };
    for (const Case& c : cases) {
        keys.clear();
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(view.performKeyEquivalent(event), c.consumed) << c.key;
        // The first character tells an empty string from a key, so cases marked "" require that
        // the callback was not called at all.
        if (*c.zoomKey)
            EXPECT_EQ(keys, std::vector<QString>{QString(c.zoomKey)});
        else
            EXPECT_TRUE(keys.empty());
    }
    view.onZoomKey = nullptr;
    EXPECT_TRUE(view.performKeyEquivalent(QKeyEvent(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier)))
        << "consumed even with no callback set";
}

TEST(CanvasInput, KeysPinchesAndCtrlWheelReachTheCanvasNotThePage)
{
    SVGCanvas canvas;
    canvas.resize(QSize(200, 200));
    canvas.webView()->show();
    await(canvas.load(kQuarters));
    ASSERT_TRUE(spinUntil([&] { return canvas.webView()->focusProxy() != nullptr; }));
    QWidget* input = canvas.webView()->focusProxy();

    std::vector<QString> keys;
    std::vector<double> steps;
    canvas.setOnZoomKey([&](const QString& k) { keys.push_back(k); });
    canvas.onMagnify = [&](double d) { steps.push_back(d); };
    // The handler set above must be readable again through the getter, which gives an empty
    // function when none is set.
    ASSERT_TRUE(canvas.onZoomKey());

    QTest::keyClick(input, Qt::Key_0, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_0);
    // Two of the three presses are reported: the 0 without Ctrl is an ordinary key and not a zoom.
    EXPECT_EQ(keys, (std::vector<QString>{"0", "-"}));

    // Ctrl+R does not reload: the page keeps its state.
    await(canvas.setTransform(2, QSizeF(3, 3)));
    QTest::keyClick(input, Qt::Key_R, Qt::ControlModifier);
    spin(300);
    // The transform set before Ctrl+R would be gone after a reload, so finding it shows that the
    // key was swallowed.
    EXPECT_NE(pageEval(canvas, "document.getElementById('wrap').style.transform").toString(), "");

    // An application shortcut on Ctrl+R still fires while the page has focus.
    QAction reset;
    reset.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    reset.setShortcutContext(Qt::ApplicationShortcut);
    int triggered = 0;
    QObject::connect(&reset, &QAction::triggered, [&] { ++triggered; });
    // The shortcut has to belong to a widget in the active application before Qt will match it; it
    // must win over the view, which otherwise consumes Ctrl+R.
    canvas.webView()->addAction(&reset);
    QTest::keyClick(input, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    canvas.webView()->removeAction(&reset);

    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    // Sent straight to the engine's input widget, so the event takes the path of a real touchpad
    // pinch. The 2 is the number of fingers.
    auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, device, 2, QPointF(50, 50), QPointF(50, 50), input->mapToGlobal(QPointF(50, 50)),
                              value, QPointF());
        QCoreApplication::sendEvent(input, &e);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.1);
    gesture(Qt::ZoomNativeGesture, 0.15);
    gesture(Qt::EndNativeGesture, 0);
    // Begin and end report nothing. Each zoom event already holds the change since the one before,
    // so 0.1 and 0.15 are passed on as they are.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.1, 1e-9);
    EXPECT_NEAR(steps[1], 0.15, 1e-9);

    steps.clear();
    // An angle of 120 is one notch of an ordinary wheel, and with Ctrl held it has to become a
    // single step of 0.1. The loop is run before checking because the step need not arrive while
    // the event is being sent.
    QWheelEvent wheel(QPointF(50, 50), input->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(input, &wheel);
    spin(300);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 0.1, 1e-9);
    EXPECT_EQ(canvas.page()->zoomFactor(), 1.0) << "the page never zooms itself";
}

TEST(CanvasInput, MagnifyGestureReportsChangesSinceTheLastEvent)
{
    SVGCanvas canvas;
    std::vector<double> steps;
    canvas.onMagnify = [&](double d) { steps.push_back(d); };
    // These values are totals since the pinch began, unlike the touchpad events above. The first
    // reports 0.1, the second 0.25 - 0.1 = 0.15, and the end reports nothing, so its last 0.05 is
    // not passed on.
    canvas.handleMagnifyGesture(MagnifyGestureState::began, 0.1);
    canvas.handleMagnifyGesture(MagnifyGestureState::changed, 0.25);
    canvas.handleMagnifyGesture(MagnifyGestureState::ended, 0.3);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.1, 1e-12);
    EXPECT_NEAR(steps[1], 0.15, 1e-12);
    // The end reset the stored value: a change now counts from 0.
    canvas.handleMagnifyGesture(MagnifyGestureState::changed, 0.3);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[2], 0.3, 1e-12);
}
