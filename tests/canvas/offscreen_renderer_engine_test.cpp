// The off-screen renderer against the real engine: rasters and their cache on the GUI
// thread, and export plans run by the batch runner on a worker that waits for the page.
#include "canvas/offscreen_renderer.h"

#include "canvas_test_support.h"
#include "export/image_writer.h"
#include "test_data.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace norv;
using namespace norv::test;
namespace fs = std::filesystem;

namespace {

// Left half opaque red, top-right quarter half-transparent blue, bottom-right empty;
// stretched to whatever size it is drawn at.
const QString kQuarters = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4" preserveAspectRatio="none">)"
    R"(<rect width="2" height="4" fill="#ff0000"/><rect x="2" width="2" height="2" fill="#0000ff" fill-opacity="0.5"/>)"
    R"(</svg>)");
// One opaque green square.
const QString kGreen = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4" preserveAspectRatio="none">)"
    R"(<rect width="4" height="4" fill="#00ff00"/></svg>)");

// Takes the place as fractions of the image, so one check fits every size. Fractions are cut down
// to a pixel index, 0.75 of 17 giving 12, and the minimum keeps 1.0 on the last pixel instead of
// one past it.
QColor colorAt(const QImage& image, double fx, double fy)
{
    const int x = std::min(image.width() - 1, static_cast<int>(fx * image.width()));
    const int y = std::min(image.height() - 1, static_cast<int>(fy * image.height()));
    return image.pixelColor(x, y);
}

// Each channel may be off by 3 to allow for rounding in blending and resampling. When full
// transparency is expected the colour is not compared, because a pixel with no alpha has no
// meaningful one.
void expectColor(const QColor& c, int r, int g, int b, int a, const std::string& what)
{
    EXPECT_NEAR(c.alpha(), a, 3) << what;
    if (a > 0) {
        EXPECT_NEAR(c.red(), r, 3) << what;
        EXPECT_NEAR(c.green(), g, 3) << what;
        EXPECT_NEAR(c.blue(), b, 3) << what;
    }
}

// The quarters drawing seen at three places: red, half-transparent blue, empty.
void expectQuarters(const QImage& image, const std::string& what)
{
    // The three points sit in the middle of their areas, away from blended borders. At 17x9 they
    // are the pixels (4,4), (12,2) and (12,6).
    expectColor(colorAt(image, 0.25, 0.5), 255, 0, 0, 255, what + " left");
    // A fill opacity of 0.5 is 127.5 on the 0 to 255 scale, so 128 is met within the tolerance.
    expectColor(colorAt(image, 0.75, 0.25), 0, 0, 255, 128, what + " top right");
    expectColor(colorAt(image, 0.75, 0.75), 0, 0, 0, 0, what + " bottom right");
}

// Without a second argument there is no settle pause. The tests for cancelling and closing pass a
// very long one to hold a PDF job in its wait.
std::shared_ptr<OffscreenSVGRenderer> makeRenderer(const QString& svg, std::uint64_t settleNanoseconds = 0)
{
    return await(OffscreenSVGRenderer::create(svg, settleNanoseconds));
}

QByteArray fileBytes(const fs::path& path)
{
    return QByteArray::fromStdString(readFile(path));
}

// Builds the output path from folder, name and the format's extension. The folder need not exist
// yet: plans below name subfolders that no test creates, and the run has to make them. The JPG
// settings are filled in for every format.
ExportJob job(const fs::path& folder, const std::string& name, RasterFormat format, int w, int h)
{
    ExportJob j;
    j.basename = name;
    j.format = format;
    j.scale = ExportScale::x1();
    j.pixelWidth = w;
    j.pixelHeight = h;
    j.jpgBackgroundHex = "#00ff00";
    j.jpgQuality = 0.9;
    j.outputURL = folder / (name + "." + std::string(fileExtension(format)));
    return j;
}

// The outcome of one plan run by the batch runner on a worker thread while this (GUI)
// thread keeps its event loop going, as the application does.
struct RunOutcome {
    // Stays null when the run succeeded, so the tests use it directly as a failure flag.
    std::exception_ptr error;
    // Kept in the order the run sent them; the last one shows how far the run got.
    std::vector<ExportProgress> reports;

    // The ExportError the run failed with; fails the test when it succeeded or failed otherwise.
    ExportError exportError() const
    {
        // Thrown instead of recorded as a gtest failure, because there is no ExportError to
        // return. The exception leaves the test body and gtest reports it.
        if (!error)
            throw std::runtime_error("expected the run to fail");
        try {
            // Rethrowing is the way to get at the type behind an exception_ptr. Anything that is
            // not an ExportError passes through to gtest and fails the test.
            std::rethrow_exception(error);
        } catch (const ExportError& e) {
            return e;
        }
    }
};

// A stop_source copy shares its state with the original, so a test can keep its own copy and stop
// the run from outside. The default one is never asked to stop. The callback runs on the worker
// thread, so whatever it touches must be fit for use across threads.
RunOutcome runOnWorker(const ExportPlan& plan, ExportRenderer& renderer, std::stop_source stop = {},
                       std::function<void(const ExportProgress&)> onReport = {})
{
    auto outcome = std::make_shared<RunOutcome>();
    std::atomic<bool> done = false;
    std::mutex reportsMutex;
    std::jthread worker([&, outcome] {
        try {
            // Must not run on the GUI thread: the renderer blocks until the page answers, and the
            // page needs the GUI thread's event loop to do so.
            BatchExporter::run(
                plan, renderer,
                [&](const ExportProgress& p) {
                    {
                        // The lock covers just the append. It is released before onReport is
                        // called, so a slow callback does not hold it.
                        std::lock_guard lock(reportsMutex);
                        outcome->reports.push_back(p);
                    }
                    if (onReport)
                        onReport(p);
                },
                stop.get_token());
        } catch (...) {
            // An exception leaving a thread's function would end the whole process, so it is
            // carried over to the GUI thread instead.
            outcome->error = std::current_exception();
        }
        // Set last, after the outcome is written, on success and on failure alike. Setting it
        // earlier would let the waiting thread go on before the error is stored.
        done = true;
    });
    // Waits by running the event loop. Joining straight away would block the thread that the page
    // depends on, and worker and page would wait for each other.
    if (!spinUntil([&] { return done.load(); }, kLastResortMs))
        throw std::runtime_error("the export run did not finish in time");
    // Once done is set the worker has nothing left but to return, so this join is short. It comes
    // before the outcome is copied.
    worker.join();
    return *outcome;
}

std::string underlyingText(const ExportError& error)
{
    return error.underlyingDescription();
}

} // namespace

TEST(OffscreenRenderer, RastersExactPixelSizesWithAlpha)
{
    auto renderer = makeRenderer(kQuarters);
    // Each larger than the last, so every one is a fresh page raster at its own size.
    const QSize sizes[] = {{1, 1}, {3, 7}, {17, 9}, {64, 32}, {300, 301}};
    // Raised by one for each size, so the comparison below fails both when a size is served from
    // the cache and when one is drawn twice.
    std::uint64_t rasters = 0;
    for (const QSize& size : sizes) {
        const QImage image = await(renderer->rasterImage(size.width(), size.height()));
        EXPECT_EQ(image.size(), size);
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(renderer->pageRasterCount(), ++rasters) << size.width() << "x" << size.height();
        // At 1x1 all three check points fall on the same pixel, and at 3x7 an area is barely a
        // pixel wide, so the colours are checked from 17x9 upwards.
        if (size.width() >= 8)
            expectQuarters(image, std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    renderer->close();
}

TEST(OffscreenRenderer, CacheServesSmallerSizesAndRedrawsOtherShapes)
{
    auto renderer = makeRenderer(kQuarters);
    // The large raster fills the cache that the next requests are measured against.
    const QImage big = await(renderer->rasterImage(1024, 1024));
    ASSERT_EQ(renderer->pageRasterCount(), 1u);

    // Smaller: resampled from the cache, which keeps its size.
    const QImage half = await(renderer->rasterImage(512, 512));
    EXPECT_EQ(half.size(), QSize(512, 512));
    EXPECT_EQ(renderer->pageRasterCount(), 1u);
    // If the resampled 512 image had replaced the cache, the next request for 1024 would need the
    // page again.
    EXPECT_EQ(renderer->cachedRasterSize(), QSize(1024, 1024));
    expectQuarters(half, "resampled 512");

    // The same size: the cached image itself.
    const QImage same = await(renderer->rasterImage(1024, 1024));
    // Equal cache keys mean that both QImages share the same pixel data, so nothing was drawn,
    // resampled or copied.
    EXPECT_EQ(same.cacheKey(), big.cacheKey());
    EXPECT_EQ(renderer->pageRasterCount(), 1u);

    // Wide then tall: neither can serve the other, each replaces the cache.
    await(renderer->loadSVG(kQuarters));
    (void)await(renderer->rasterImage(1024, 100));
    (void)await(renderer->rasterImage(100, 1024));
    // One raster from before the load plus two after it: loading empties the cache but does not
    // reset the counter. 1024x100 is too low for 100x1024, and the other way round too narrow.
    EXPECT_EQ(renderer->pageRasterCount(), 3u);
    EXPECT_EQ(renderer->cachedRasterSize(), QSize(100, 1024));
    renderer->close();
}

TEST(OffscreenRenderer, LoadDropsTheCacheAndDrawsTheNewDocument)
{
    auto renderer = makeRenderer(kQuarters);
    (void)await(renderer->rasterImage(256, 256));
    await(renderer->loadSVG(kGreen));
    // Checked before the next raster fills the cache again.
    EXPECT_FALSE(renderer->cachedRasterSize().has_value());
    const QImage image = await(renderer->rasterImage(64, 64));
    // A smaller size is requested on purpose: with the 256x256 image still cached, 64x64 would
    // have been resampled from the old drawing and the count would have stayed at 1.
    EXPECT_EQ(renderer->pageRasterCount(), 2u);
    // This quarter is empty in the first document, so green here can only come from the second.
    expectColor(colorAt(image, 0.75, 0.75), 0, 255, 0, 255, "new document");
    renderer->close();
}

// Documents after the first go into the loaded page without a navigation; a page whose
// renderer died, or a swap that failed, gives the next document a fresh page.
TEST(OffscreenRenderer, LaterDocumentsAreSwappedInAndADeadPageIsReplaced)
{
    auto renderer = makeRenderer(kQuarters);
    // Creating the renderer loads its first document by navigation, and that counts as the first
    // page load.
    EXPECT_EQ(renderer->pageLoadCount(), 1u);
    // Rounds 0 and 2 load the green square and round 1 the quarters, so each swap changes the
    // picture and a stale drawing would be noticed.
    for (int round = 0; round < 3; ++round) {
        await(renderer->loadSVG(round % 2 == 0 ? kGreen : kQuarters));
        const QImage image = await(renderer->rasterImage(64, 64));
        if (round % 2 == 0)
            expectColor(colorAt(image, 0.75, 0.75), 0, 255, 0, 255, "swapped green");
        else
            expectQuarters(image, "swapped quarters");
    }
    EXPECT_EQ(renderer->pageLoadCount(), 1u);
    // The first document came with the page itself and is not a swap, so three later loads give
    // three.
    EXPECT_EQ(renderer->swapCount(), 3u);

    bool terminated = false;
    QObject::connect(renderer->canvas().page(), &QWebEnginePage::renderProcessTerminated, [&] { terminated = true; });
    // Qt reports 0 when there is no render process. The check matters because kill with pid 0
    // signals the caller's whole process group, the test itself included.
    const qint64 pid = renderer->canvas().page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The engine reports the death through the event loop. The next load has to come after that,
    // or the renderer would still take the page for a live one.
    ASSERT_TRUE(spinUntil([&] { return terminated; }, kLastResortMs));

    await(renderer->loadSVG(kGreen));
    // The dead page could not take a swap, so this load navigated again and the count went from 1
    // to 2.
    EXPECT_EQ(renderer->pageLoadCount(), 2u);
    expectColor(colorAt(await(renderer->rasterImage(32, 32)), 0.5, 0.5), 0, 255, 0, 255, "fresh page");
    await(renderer->loadSVG(kQuarters));
    // Still 2: the replacement page accepts swaps just as the first one did.
    EXPECT_EQ(renderer->pageLoadCount(), 2u);
    expectQuarters(await(renderer->rasterImage(32, 32)), "swapped after the fresh page");
    renderer->close();
}

TEST(OffscreenRenderer, PlanWritesEveryFormatAtItsSize)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    ExportPlan plan;
    plan.destination = dir.path();
    // Three formats share one size, which lets them share one raster, while the PDF and the larger
    // PNG go to subfolders that the run has to create.
    plan.jobs = {
        job(dir.path(), "a", RasterFormat::png, 48, 24),  job(dir.path(), "a", RasterFormat::jpg, 48, 24),
        job(dir.path(), "a", RasterFormat::avif, 48, 24), job(dir.path() / "pdf", "a", RasterFormat::pdf, 180, 90),
        job(dir.path() / "big", "b", RasterFormat::png, 96, 48),
    };
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    // Five jobs give seven reports: the run sends two more than it has jobs.
    ASSERT_EQ(outcome.reports.size(), plan.jobs.size() + 2);
    EXPECT_EQ(outcome.reports.back().completed, 5);

    // png, jpg and avif of one size rasterise once; the larger png once more.
    EXPECT_EQ(renderer->pageRasterCount(), 2u);

    QImage png(QString::fromStdString(plan.jobs[0].outputURL.string()));
    // QImage is null both when the file is missing and when it cannot be decoded, so one check
    // covers the two.
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(48, 24));
    EXPECT_TRUE(png.hasAlphaChannel());
    expectQuarters(png, "png");

    QImage jpg(QString::fromStdString(plan.jobs[1].outputURL.string()));
    ASSERT_FALSE(jpg.isNull());
    EXPECT_EQ(jpg.size(), QSize(48, 24));
    // The empty quarter is flattened onto the job's background colour.
    const QColor bg = colorAt(jpg, 0.8, 0.8);
    // JPG is lossy, so the tolerance is wider than for PNG. The point at 0.8 is pixel (38,19),
    // well inside the empty quarter that starts at (24,12).
    EXPECT_NEAR(bg.green(), 255, 12);
    EXPECT_LT(bg.red(), 20);
    EXPECT_EQ(bg.alpha(), 255);

    const QByteArray avif = fileBytes(plan.jobs[2].outputURL);
    ASSERT_GT(avif.size(), 12);
    // An AVIF file opens with a box: four bytes of length, then the type "ftyp" and the brand
    // "avif", which are the eight bytes from offset 4.
    EXPECT_EQ(avif.mid(4, 8), QByteArray("ftypavif"));

    const QByteArray pdf = fileBytes(plan.jobs[3].outputURL);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const std::vector<double> box = mediaBox(pdf);
    ASSERT_EQ(box.size(), 4u);
    // The box lists left, bottom, right and top, so the differences are width and height. One
    // pixel of the job is one PDF point.
    EXPECT_NEAR(box[2] - box[0], 180, 0.5);
    EXPECT_NEAR(box[3] - box[1], 90, 0.5);

    QImage bigPNG(QString::fromStdString(plan.jobs[4].outputURL.string()));
    EXPECT_EQ(bigPNG.size(), QSize(96, 48));
    // The PDF step left no partial file behind.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    renderer->close();
}

// A document's own web font (carried in the document) is in its PDF and its raster, the
// page being swapped from a document without it: nothing it draws waits on the screen.
// The engine prints pages on a grid of 1/300 inch (256 pt would come out 256.08 pt): a PDF
// job's page is exactly its size, and the drawing still fills it.
TEST(OffscreenRenderer, PDFPagesAreExactlyTheSizeAskedAndFilled)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    ExportPlan plan;
    plan.destination = dir.path();
    const std::vector<QSize> sizes = {{256, 256}, {17, 9}, {100, 37}, {180, 90}};
    for (const QSize& size : sizes)
        plan.jobs.push_back(job(dir.path(), "p" + std::to_string(size.width()) + "x" + std::to_string(size.height()),
                                RasterFormat::pdf, size.width(), size.height()));
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    // execute returns a negative number when the program cannot be started or crashes. Any exit
    // code from 0 up shows that the tool is there; without it the page boxes are still checked.
    const bool canRasterise = QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) >= 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const fs::path pdf = plan.jobs[i].outputURL;
        // Compared without a tolerance: whole numbers are exact as doubles, and a page of 256.08
        // points has to fail here.
        EXPECT_EQ(mediaBox(fileBytes(pdf)), (std::vector<double>{0, 0, static_cast<double>(sizes[i].width()),
                                                                  static_cast<double>(sizes[i].height())}))
            << pdf.filename();
        if (!canRasterise)
            continue;
        // At 4 pixels per point the quarters are where the PNG has them, edges included.
        const int w = sizes[i].width() * 4, h = sizes[i].height() * 4;
        // A path without extension: pdftoppm adds ".png" itself and, because of -singlefile, no
        // page number.
        const fs::path png = dir.path() / ("r" + std::to_string(i));
        // A PDF point is 1/72 inch, so 288 dots per inch give 288/72 = 4 pixels per point, and the
        // 17x9 page becomes 68x36 pixels.
        ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                     QStringLiteral("288"), QString::fromStdString(pdf.string()),
                                     QString::fromStdString(png.string())}),
                  0);
        const QImage image(QString::fromStdString(png.string() + ".png"));
        ASSERT_EQ(image.size(), QSize(w, h)) << pdf.filename();
        const std::string what = pdf.filename().string();
        // One pixel in from the left edge, where a drawing that did not reach the border of the
        // page would show white paper.
        expectColor(image.pixelColor(1, h / 2), 255, 0, 0, 255, what + " left edge");
        // Staying 3 pixels off the middle line avoids the blended border between the areas. For
        // the 17x9 page this is pixel (31,34).
        expectColor(image.pixelColor(w / 2 - 3, h - 2), 255, 0, 0, 255, what + " bottom left");
        // The printed page has no transparency: half-transparent blue on white paper gives 255 *
        // 0.5 = 127 for red and green, and full blue.
        expectColor(image.pixelColor(w / 2 + 3, 1), 127, 127, 255, 255, what + " top right edge");
        expectColor(image.pixelColor(w - 2, h / 2 - 3), 127, 127, 255, 255, what + " right edge");
        // The empty quarter shows the bare paper, so it is opaque white here and not transparent
        // as in the PNG.
        expectColor(image.pixelColor(w - 2, h - 2), 255, 255, 255, 255, what + " bottom right");
    }
    renderer->close();
}

TEST(OffscreenRenderer, DocumentFontsReachThePDFAndTheRaster)
{
    const fs::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf";
    // The font has to be on disk to be embedded, and pdffonts is needed to read the result. Either
    // one missing skips the test instead of failing it.
    if (!fs::exists(fontFile) || QProcess::execute(QStringLiteral("pdffonts"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "the probe font or pdffonts is not installed";
    const QString font = QString::fromLatin1(fileBytes(fontFile).toBase64());
    // The whole font file travels in a data URL, so the document depends on nothing outside
    // itself. The "%1" is filled by arg below, so any other percent sign followed by a digit would
    // be taken for a placeholder too.
    const QString svg = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 40"><style>)"
        R"(@font-face{font-family:Probe;src:url(data:font/ttf;base64,%1)})"
        R"(</style><text x="4" y="30" font-family="Probe" font-size="28">Wij</text></svg>)")
                            .arg(font);
    // The same text at the same place and size, but in a family that does not exist, so it shows
    // what the engine draws when it falls back to another font.
    const QString fallback = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 40">)"
        R"(<text x="4" y="30" font-family="NoSuchFont" font-size="28">Wij</text></svg>)");

    TempDir dir;
    auto renderer = makeRenderer(kGreen);
    await(renderer->loadSVG(fallback));
    // Both images are converted to one pixel format, because QImage treats images of different
    // formats as unequal and the comparison at the end would then prove nothing.
    const QImage plain = await(renderer->rasterImage(240, 80)).convertToFormat(QImage::Format_RGBA8888);
    await(renderer->loadSVG(svg));
    ExportPlan plan;
    plan.destination = dir.path();
    plan.jobs = {job(dir.path(), "font", RasterFormat::pdf, 120, 40)};
    // Started straight after the swap, without a raster in between that could have given the font
    // time to load.
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    const QImage withFont = await(renderer->rasterImage(240, 80)).convertToFormat(QImage::Format_RGBA8888);
    renderer->close();

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {QString::fromStdString(plan.jobs[0].outputURL.string())});
    ASSERT_TRUE(fonts.waitForFinished(norv::test::kLastResortMs));
    const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
    // A font embedded in part is listed with a prefix before its name, so the name is searched for
    // and not compared as a whole.
    EXPECT_TRUE(listed.contains(QStringLiteral("DejaVuSansMono-BoldOblique"))) << listed.toStdString();
    // Had the font not been ready, this raster would have used the fallback as well and come out
    // the same as the plain one.
    EXPECT_NE(withFont, plain) << "the raster draws the text in the document's font";
}

// A picture embedded in the document is in its PDF, the PDF taken at once after the
// document was swapped in.
TEST(OffscreenRenderer, EmbeddedPicturesReachThePDF)
{
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    // One plain colour that appears in none of the other documents, so finding it on the page
    // means that the picture itself was printed.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0x00, 0xc0, 0x40));
    QByteArray png;
    // The buffer writes into png, so that array has to outlive it and is read after the save.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QString svg = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">)"
        R"(<image x="0" y="0" width="40" height="40" href="data:image/png;base64,%1"/></svg>)")
                            .arg(QString::fromLatin1(png.toBase64()));

    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    await(renderer->loadSVG(svg));
    ExportPlan plan;
    plan.destination = dir.path();
    plan.jobs = {job(dir.path(), "picture", RasterFormat::pdf, 40, 40)};
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    renderer->close();

    const QString printed = QString::fromStdString((dir.path() / "printed").string());
    // At 72 dots per inch one point is one pixel, so the 40x40 page is rasterised as 40x40 pixels.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                 QStringLiteral("72"), QString::fromStdString(plan.jobs[0].outputURL.string()),
                                 printed}),
              0);
    const QImage page(printed + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The picture covers the whole page, so its centre is far from any blended edge.
    expectColor(page.pixelColor(page.width() / 2, page.height() / 2), 0x00, 0xc0, 0x40, 255, "picture in the PDF");
}

TEST(OffscreenRenderer, OneRendererServesSeveralPlansAndDocuments)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    ExportPlan first{{job(dir.path(), "q", RasterFormat::png, 32, 32), job(dir.path(), "q2", RasterFormat::pdf, 50, 60)},
                     dir.path()};
    ASSERT_FALSE(runOnWorker(first, *renderer).error);

    await(renderer->loadSVG(kGreen));
    // Other file names than in the first plan, so the results of both stay side by side in the
    // folder for the checks.
    ExportPlan second{{job(dir.path(), "g", RasterFormat::png, 32, 32), job(dir.path(), "g2", RasterFormat::pdf, 70, 40)},
                      dir.path()};
    ASSERT_FALSE(runOnWorker(second, *renderer).error);

    // Read after both runs, so this also shows that the second plan left the first one's files
    // alone.
    const QImage q(QString::fromStdString((dir.path() / "q.png").string()));
    const QImage g(QString::fromStdString((dir.path() / "g.png").string()));
    expectColor(colorAt(q, 0.75, 0.75), 0, 0, 0, 0, "first document");
    expectColor(colorAt(g, 0.75, 0.75), 0, 255, 0, 255, "second document");
    // Every PDF job resizes the page to its own size.
    for (const auto& [name, w, h] : {std::tuple{"q2.pdf", 50, 60}, std::tuple{"g2.pdf", 70, 40}}) {
        const std::vector<double> box = mediaBox(fileBytes(dir.path() / name));
        ASSERT_EQ(box.size(), 4u) << name;
        // Half a point is enough to tell the two page sizes apart; the exact size has its own
        // test.
        EXPECT_NEAR(box[2] - box[0], w, 0.5) << name;
        EXPECT_NEAR(box[3] - box[1], h, 0.5) << name;
    }
    renderer->close();
}

TEST(OffscreenRenderer, RealIconThroughASevenSizePlan)
{
    const auto& texts = sharedIconTexts();
    const auto icons = sharedIcons();
    // The number of texts stands for "none found". The texts are taken to be in the same order as
    // the icon paths, since one index is used for both.
    std::size_t pick = texts.size();
    for (std::size_t i = 0; i < icons.size(); ++i)
        if (icons[i].parent_path().filename() == "twemoji") {
            pick = i;
            break;
        }
    if (pick == texts.size())
        GTEST_SKIP() << "no twemoji icons under the shared data folder";
    TempDir dir;
    auto renderer = makeRenderer(QString::fromStdString(texts[pick]));
    ExportPlan plan;
    plan.destination = dir.path();
    // Out of order on purpose, with the largest first. Worked off as listed, the 1024 raster would
    // serve the six smaller sizes from the cache and the count at the end would be 1, not 7.
    const int sides[] = {1024, 16, 512, 32, 256, 64, 128};
    for (int side : sides)
        plan.jobs.push_back(job(dir.path(), "icon-" + std::to_string(side), RasterFormat::png, side, side));
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    for (int side : sides) {
        const QImage image(QString::fromStdString((dir.path() / ("icon-" + std::to_string(side) + ".png")).string()));
        EXPECT_EQ(image.size(), QSize(side, side)) << side;
        // A twemoji leaves some of its square empty: both clear and opaque pixels survive.
        if (side >= 64) {
            bool clear = false, opaque = false;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Every pixel is read because the places of the clear and the opaque parts
                    // depend on which icon was picked.
                    const int alpha = image.pixelColor(x, y).alpha();
                    clear = clear || alpha == 0;
                    opaque = opaque || alpha == 255;
                }
            EXPECT_TRUE(clear && opaque) << side;
        }
    }
    // Smallest first: every size is drawn fresh by the page.
    EXPECT_EQ(renderer->pageRasterCount(), 7u);
    renderer->close();
}

TEST(OffscreenRenderer, WebPIsRefusedAndWritesNothing)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    // The plan itself is accepted; the refusal comes when the job is run, and the error names the
    // format.
    const ExportPlan plan{{job(dir.path(), "w", RasterFormat::webp, 32, 32)}, dir.path()};
    const ExportError error = runOnWorker(plan, *renderer).exportError();
    EXPECT_EQ(error.kind(), ExportError::Kind::unsupportedFormat);
    EXPECT_EQ(error.format(), RasterFormat::webp);
    EXPECT_FALSE(fs::exists(plan.jobs[0].outputURL));
    renderer->close();
}

TEST(OffscreenRenderer, FailureMidPlanKeepsEarlierFilesAndStops)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    // The sizes grow from job to job, so working smallest first keeps the listed order: one is
    // written, two fails, and three must not be started.
    ExportPlan plan{{job(dir.path(), "one", RasterFormat::png, 16, 16), job(dir.path(), "two", RasterFormat::png, 32, 32),
                     job(dir.path(), "three", RasterFormat::png, 64, 64)},
                    dir.path()};
    // A folder where the second file should go: its writer cannot replace it.
    fs::create_directories(plan.jobs[1].outputURL);
    const RunOutcome outcome = runOnWorker(plan, *renderer);
    const ExportError error = outcome.exportError();
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    EXPECT_EQ(error.url(), plan.jobs[1].outputURL);
    bool writerError = false;
    try {
        // The export error wraps the original exception, and rethrowing it reveals the type. Any
        // other type leaves the flag false, and the check below then prints its text.
        std::rethrow_exception(error.underlying());
    } catch (const ImageWriterError& e) {
        // The domain tells which writer failed, so an error from another image format would not
        // pass.
        writerError = e.domain == "PNGWriter";
    } catch (...) {
    }
    EXPECT_TRUE(writerError) << underlyingText(error);
    // A failure does not undo finished work: the first file stays in place.
    EXPECT_TRUE(fs::is_regular_file(plan.jobs[0].outputURL));
    EXPECT_FALSE(fs::exists(plan.jobs[2].outputURL));
    // The last report must not claim that all three jobs are done.
    EXPECT_NE(outcome.reports.back().completed, 3);
    renderer->close();
}

TEST(OffscreenRenderer, PageRasterFailureBecomesWriteFailed)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    // An empty text loads (the drawing area stays empty); its raster fails in the page.
    await(renderer->loadSVG(QString()));
    const ExportPlan plan{{job(dir.path(), "x", RasterFormat::png, 32, 32)}, dir.path()};
    // The load before it succeeded, so the error comes from the raster and reaches the caller
    // wrapped with the file it was meant for.
    const ExportError error = runOnWorker(plan, *renderer).exportError();
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    EXPECT_EQ(error.url(), plan.jobs[0].outputURL);
    // The words come from the page's own failure, so its reason is carried through and not
    // replaced by a general message.
    EXPECT_NE(underlyingText(error).find("no svg"), std::string::npos) << underlyingText(error);
    EXPECT_FALSE(fs::exists(plan.jobs[0].outputURL));
    // The renderer stays usable after a failed raster and another load.
    await(renderer->loadSVG(kGreen));
    EXPECT_EQ(await(renderer->rasterImage(8, 8)).size(), QSize(8, 8));
    renderer->close();
}

TEST(OffscreenRenderer, CancellationBeforeAndDuringAJob)
{
    TempDir dir;
    // A settle pause far longer than the run's time limit keeps the PDF job waiting for the
    // page: only the stop request can end it in time.
    auto renderer = makeRenderer(kQuarters, 600'000'000'000ULL);
    // The PNG goes first and does not wait for the settle pause, so one file is complete while the
    // PDF job is still held up.
    const ExportPlan plan{{job(dir.path(), "p", RasterFormat::png, 16, 16), job(dir.path(), "d", RasterFormat::pdf, 100, 100)},
                          dir.path()};

    std::stop_source before;
    // The stop is requested before the run begins, so not even the quick PNG job may leave a file.
    before.request_stop();
    EXPECT_EQ(runOnWorker(plan, *renderer, before).exportError().kind(), ExportError::Kind::cancelled);
    EXPECT_FALSE(fs::exists(plan.jobs[0].outputURL));

    std::stop_source during;
    const RunOutcome outcome = runOnWorker(plan, *renderer, during, [&](const ExportProgress& p) {
        // The report arrives while the worker is still on its way to the wait, so the stop is sent
        // from another thread after a delay. Sleeping in the callback would hold up the worker
        // itself. The thread has its own copy of the stop source, which stays valid after it is
        // detached.
        if (p.currentJob && p.currentJob->format == RasterFormat::pdf)
            std::thread([during]() mutable {
                // Gives the worker time to return from the report and reach the wait for the page,
                // so that the stop interrupts the wait and not the step before it.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                during.request_stop();
            }).detach();
    });
    EXPECT_EQ(outcome.exportError().kind(), ExportError::Kind::cancelled);
    // The stop came after this job was finished, so its file is kept.
    EXPECT_TRUE(fs::exists(plan.jobs[0].outputURL));
    EXPECT_FALSE(fs::exists(plan.jobs[1].outputURL));
    renderer->close();
}

TEST(OffscreenRenderer, ClosingReleasesAWaitingJobAndRefusesLaterOnes)
{
    TempDir dir;
    // 600'000'000'000 nanoseconds are 600 seconds, ten minutes of settle pause.
    auto renderer = makeRenderer(kQuarters, 600'000'000'000ULL);
    const ExportPlan plan{{job(dir.path(), "d", RasterFormat::pdf, 100, 100)}, dir.path()};
    // Written by the worker and read by the timer on the GUI thread, hence atomic.
    std::atomic<bool> waiting = false;
    auto* raw = renderer.get();
    // Closed from the GUI thread while the worker waits in the PDF's settle pause, which is
    // far longer than the run's time limit: only close() can end the wait in time.
    QTimer closer;
    // The timer runs in the event loop that runOnWorker keeps going. It polls the flag because
    // close() has to be called on the GUI thread, not from the report callback.
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (waiting) {
            // Stopped first, so that the next tick does not schedule a second close.
            closer.stop();
            // The delay lets the worker get from the progress report into the wait, so that
            // close() has a waiting job to release.
            QTimer::singleShot(300, [raw] { raw->close(); });
        }
    });
    closer.start();
    const RunOutcome outcome = runOnWorker(plan, *renderer, {}, [&](const ExportProgress& p) {
        if (p.currentJob)
            waiting = true;
    });
    const ExportError error = outcome.exportError();
    // Closing counts as a failed write, not as a cancellation: nobody used the stop source here.
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    bool closedError = false;
    try {
        std::rethrow_exception(error.underlying());
    } catch (const CanvasError& e) {
        // Domain and code together identify the closed renderer, so another canvas error would not
        // pass as this one.
        closedError = e.domain == OffscreenSVGRenderer::kDomain && e.code == OffscreenSVGRenderer::kClosed;
    } catch (...) {
    }
    EXPECT_TRUE(closedError) << underlyingText(error);
    EXPECT_FALSE(fs::exists(plan.jobs[0].outputURL));
    EXPECT_TRUE(renderer->isClosed());
    EXPECT_FALSE(renderer->window()->isVisible());

    // Later work fails at once.
    const ExportPlan later{{job(dir.path(), "p", RasterFormat::png, 16, 16)}, dir.path()};
    // Must come back by itself: a closed renderer has no page left that could answer, so a job
    // that waited would run into the time limit.
    EXPECT_EQ(runOnWorker(later, *renderer).exportError().kind(), ExportError::Kind::writeFailed);
    EXPECT_FALSE(fs::exists(later.jobs[0].outputURL));
    // The direct raster call on the GUI thread is refused as well, with the canvas error itself
    // and not wrapped in an ExportError.
    EXPECT_THROW((void)await(renderer->rasterImage(8, 8)), CanvasError);
}

TEST(OffscreenRenderer, RenderOnTheGUIThreadFailsInsteadOfHanging)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    const ExportJob j = job(dir.path(), "g", RasterFormat::png, 16, 16);
    try {
        // Called without a worker on purpose. The wait for the page would block the event loop
        // that the page needs, so the renderer has to detect this thread and throw. The empty stop
        // token could not end such a wait.
        renderer->render(j, {});
        FAIL() << "expected a failure";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.kind(), ExportError::Kind::writeFailed);
        EXPECT_EQ(e.url(), j.outputURL);
    }
    EXPECT_FALSE(fs::exists(j.outputURL));
    renderer->close();
}

TEST(OffscreenRenderer, OutOfRangeSizesFailWithoutDrawing)
{
    TempDir dir;
    auto renderer = makeRenderer(kQuarters);
    // A zero width, a negative height and one pixel over the limit. The values are 64-bit like the
    // job's fields, so they arrive unchanged.
    const std::pair<std::int64_t, std::int64_t> sizes[] = {{0, 16}, {16, -1}, {kMaxExportPixelSide + 1, 1}};
    for (const auto& [w, h] : sizes) {
        // Built with a valid size first and then overwritten, because the helper takes plain ints.
        ExportJob j = job(dir.path(), "s", RasterFormat::png, 1, 1);
        j.pixelWidth = w;
        j.pixelHeight = h;
        std::exception_ptr error;
        // Runs on a worker because a call on the GUI thread fails with the same kind of error, and
        // the test would then pass without the size being looked at.
        std::jthread worker([&] {
            try {
                renderer->render(j, {});
            } catch (...) {
                error = std::current_exception();
            }
        });
        // Joins without running the event loop, so the refusal has to come before anything is
        // asked of the page; otherwise this would hang.
        worker.join();
        ASSERT_TRUE(error) << w << "x" << h;
        try {
            std::rethrow_exception(error);
        } catch (const ExportError& e) {
            EXPECT_EQ(e.kind(), ExportError::Kind::writeFailed) << w << "x" << h;
        }
    }
    EXPECT_EQ(renderer->pageRasterCount(), 0u);
    renderer->close();
}

TEST(OffscreenRenderer, WindowIsHiddenFromTheScreenAndGoesAway)
{
    // A QPointer turns null when its widget is destroyed, so it can tell a deleted window from one
    // that is merely hidden.
    QPointer<QWidget> window;
    {
        auto renderer = makeRenderer(kQuarters);
        window = renderer->window();
        ASSERT_TRUE(window);
        // With this attribute Qt treats the window as shown without putting it on the screen, so
        // the page in it can still be laid out and drawn.
        EXPECT_TRUE(window->testAttribute(Qt::WA_DontShowOnScreen));
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(renderer->canvas().webView()->window(), window.data());
        renderer->close();
        // close() hides the window but does not yet destroy it; that happens when the renderer
        // goes at the end of the block.
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_TRUE(window.isNull());
}

TEST(OffscreenRenderer, BitmapConversionKeepsStraightAlpha)
{
    // In this format the colours are stored multiplied by alpha, so the half-transparent blue is
    // held as 255 * 128 / 255 = 128.
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixelColor(0, 0, QColor(0, 0, 255, 128));
    image.setPixelColor(1, 0, QColor(10, 200, 30, 255));
    // The conversion has to divide alpha out again: 128 * 255 / 128 = 255. Copying the bytes as
    // they are would make half-transparent colours too dark.
    const Bitmap bitmap = OffscreenSVGRenderer::toBitmap(image);
    ASSERT_EQ(bitmap.width, 2);
    ASSERT_EQ(bitmap.height, 1);
    // The bytes of a pixel are red, green, blue and alpha, so index 2 is blue and index 3 is
    // alpha.
    const std::uint8_t* a = bitmap.pixel(0, 0);
    EXPECT_NEAR(a[2], 255, 1); // blue un-premultiplied back to full
    EXPECT_EQ(a[3], 128);
    const std::uint8_t* b = bitmap.pixel(1, 0);
    // An opaque pixel passes through unchanged. The values are widened to int so that a failure
    // prints numbers and not characters.
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{10, 200, 30, 255}));
}

namespace {

// Documents that would spoil each other if they shared one page document: the same ids
// with other colours, a style sheet for every rect, a drawing larger than its view box,
// a size without a view box, a script and an outside picture.
struct TileCase {
    const char* name;
    const char* svg;
    std::vector<QSize> sizes; // one png job per size
};
// Built once and returned by reference, so the entries stay valid for the whole test run. The tile
// test picks the green gradient by its index 1, so new cases belong after it.
const std::vector<TileCase>& tileCases()
{
    static const std::vector<TileCase> cases = {
        {"red-gradient",
         R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><defs><linearGradient id="g">)x"
         R"x(<stop stop-color="#f00"/><stop offset="1" stop-color="#f80"/></linearGradient></defs>)x"
         R"x(<style>rect{stroke:#00f;stroke-width:1}</style><rect x="0.5" y="0.5" width="3" height="3" fill="url(#g)"/></svg>)x",
         {{40, 40}}},
        {"green-gradient",
         R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><defs><linearGradient id="g">)x"
         R"x(<stop stop-color="#0f0"/><stop offset="1" stop-color="#080"/></linearGradient></defs>)x"
         R"x(<rect width="4" height="4" fill="url(#g)"/></svg>)x",
         {{40, 40}}},
        {"overflowing", R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><circle cx="2" cy="2" r="9" fill="#808"/></svg>)x",
         {{24, 24}}},
        {"sized-only", R"x(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="4" height="4" fill="#f0f"/></svg>)x",
         {{32, 16}}},
        {"script-and-picture",
         R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 4 4">)x"
         R"x(<script>document.documentElement.setAttribute('fill','#f00')</script>)x"
         R"x(<image href="http://127.0.0.1:9/x.png" width="4" height="4"/><path d="M0 0L4 4L0 4z"/></svg>)x",
         {{40, 40}}},
        {"two-sizes", R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4" preserveAspectRatio="none">)x"
                      R"x(<rect width="2" height="4" fill="#ff0000"/><rect x="2" width="2" height="2" fill="#0000ff" fill-opacity="0.5"/></svg>)x",
         {{48, 24}, {16, 8}, {17, 9}}},
    };
    return cases;
}

// One PNG job per size, numbered by position: the case "two-sizes" gives two-sizes-0 at 48x24,
// two-sizes-1 at 16x8 and two-sizes-2 at 17x9.
ExportPlan tilePlan(const fs::path& folder, const std::string& name, const std::vector<QSize>& sizes)
{
    ExportPlan plan{{}, folder};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        plan.jobs.push_back(job(folder, name + "-" + std::to_string(i), RasterFormat::png, sizes[i].width(),
                                sizes[i].height()));
    return plan;
}

// Returns one entry per document, in the same order. An entry holds a renderer for that document
// or the error it failed to load with, or it is empty when the document was left out of the tile.
// Like the export runs, it works on a worker while this thread serves the page.
std::vector<std::optional<TiledRendering>> renderTileOnWorker(OffscreenSVGRenderer& renderer,
                                                              const std::vector<TileDocument>& documents)
{
    std::vector<std::optional<TiledRendering>> out;
    std::exception_ptr error;
    std::atomic<bool> done = false;
    std::jthread worker([&] {
        try {
            out = renderer.renderTile(documents, {});
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    if (!spinUntil([&] { return done.load(); }, kLastResortMs))
        throw std::runtime_error("the tile did not finish in time");
    worker.join();
    // Rethrown on the calling thread after the join, where gtest can report it. A document that
    // fails by itself is not thrown but returned in its entry.
    if (error)
        std::rethrow_exception(error);
    return out;
}

// Brings each file to one pixel format, so that comparing two images compares their pixels.
QImage pixelsOf(const fs::path& file)
{
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

TEST(OffscreenRenderer, TileCellsAreExactlyTheDocumentsDrawnAlone)
{
    // The tiled and the single runs use the same file names, so each needs a folder of its own.
    TempDir tiledDir, aloneDir;
    auto renderer = makeRenderer(kGreen);
    std::vector<std::string> texts;
    std::vector<ExportPlan> tiledPlans;
    for (const TileCase& c : tileCases()) {
        texts.emplace_back(c.svg);
        tiledPlans.push_back(tilePlan(tiledDir.path(), c.name, c.sizes));
    }
    std::vector<TileDocument> documents;
    // A separate loop, because TileDocument holds pointers into both vectors. Taken while these
    // were still growing, the pointers would dangle after a reallocation.
    for (std::size_t i = 0; i < texts.size(); ++i)
        documents.push_back({&texts[i], &tiledPlans[i]});
    const std::uint64_t rastersBefore = renderer->pageRasterCount();
    const auto tiled = renderTileOnWorker(*renderer, documents);
    ASSERT_EQ(tiled.size(), documents.size());
    // The loaded document and its raster count are untouched.
    EXPECT_EQ(renderer->pageRasterCount(), rastersBefore);

    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TileCase& c = tileCases()[i];
        ASSERT_TRUE(tiled[i] && tiled[i]->renderer && !tiled[i]->loadError) << c.name;
        // Runs the normal export on the renderer returned for this document, so the files are
        // written by the same batch code as in the single run below.
        const RunOutcome fromTile = runOnWorker(tiledPlans[i], *tiled[i]->renderer);
        ASSERT_FALSE(fromTile.error) << c.name << ": " << errorText(fromTile.error);
        await(renderer->loadSVG(QString::fromUtf8(c.svg)));
        const ExportPlan alonePlan = tilePlan(aloneDir.path(), c.name, c.sizes);
        // The reference: the same text loaded into the page by itself and exported at the same
        // sizes.
        const RunOutcome alone = runOnWorker(alonePlan, *renderer);
        ASSERT_FALSE(alone.error) << c.name << ": " << errorText(alone.error);
        for (std::size_t j = 0; j < c.sizes.size(); ++j) {
            const QImage a = pixelsOf(tiledPlans[i].jobs[j].outputURL), b = pixelsOf(alonePlan.jobs[j].outputURL);
            ASSERT_EQ(a.size(), c.sizes[j]) << c.name;
            // Pixel for pixel, without a tolerance: a tile must not change a document's drawing
            // even by rounding.
            EXPECT_TRUE(a == b) << c.name << " at " << c.sizes[j].width() << "x" << c.sizes[j].height();
        }
    }
    // Each gradient kept its own colours though both are named "g", and the style sheet
    // stroked only its own document.
    const QColor corner = pixelsOf(tiledPlans[1].jobs[0].outputURL).pixelColor(1, 1);
    // Red here would come from the other gradient named "g". The foreign stroke is 1 of 4 units,
    // 10 of 40 pixels, half of it inside the edge, so it would turn pixel (1,1) blue. The gradient
    // falls from 255 to 136 across the width and is still about 251 there, hence the limit of 200.
    EXPECT_EQ(corner.red(), 0);
    EXPECT_EQ(corner.blue(), 0);
    EXPECT_GT(corner.green(), 200);
    EXPECT_EQ(corner.alpha(), 255);
    renderer->close();
}

TEST(OffscreenRenderer, ATileFailsOnlyTheDocumentsThatCannotBeDrawn)
{
    TempDir dir;
    auto renderer = makeRenderer(kGreen);
    const std::vector<std::string> texts = {
        kQuarters.toStdString(),
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect",  // not well-formed
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>",    // not an SVG drawing
        "",                                                  // loads, but there is nothing to draw
        kGreen.toStdString(),
        R"(<svg xmlns="http://www.w3.org/2000/svg"/>)",     // a PDF job: left to the loaded page
    };
    std::vector<ExportPlan> plans;
    for (std::size_t i = 0; i < texts.size(); ++i)
        plans.push_back(tilePlan(dir.path(), "f" + std::to_string(i), {{20, 20}}));
    // Turns the sixth plan into a PDF job. Its document is well-formed, so the job's format is
    // what keeps it out of the tile.
    plans[5].jobs[0] = job(dir.path(), "f5", RasterFormat::pdf, 20, 20);
    std::vector<TileDocument> documents;
    // Both vectors are complete by now, so the addresses handed over stay valid.
    for (std::size_t i = 0; i < texts.size(); ++i)
        documents.push_back({&texts[i], &plans[i]});
    const auto tiled = renderTileOnWorker(*renderer, documents);
    // Documents that fail or are left out keep their place, so the indexes below match the texts.
    ASSERT_EQ(tiled.size(), texts.size());

    // The first and the fifth document stand on either side of the broken ones, so damage
    // spreading in either direction would show.
    for (std::size_t i : {0u, 4u}) {
        ASSERT_TRUE(tiled[i] && tiled[i]->renderer) << i;
        EXPECT_FALSE(runOnWorker(plans[i], *tiled[i]->renderer).error) << i;
    }
    expectQuarters(pixelsOf(plans[0].jobs[0].outputURL), "first neighbour");
    expectColor(pixelsOf(plans[4].jobs[0].outputURL).pixelColor(10, 10), 0, 255, 0, 255, "last neighbour");
    // The refused documents fail as loading them would.
    for (std::size_t i : {1u, 2u}) {
        // Exactly one of the two is set: an error to report, and no renderer that could be used by
        // mistake.
        ASSERT_TRUE(tiled[i] && tiled[i]->loadError && !tiled[i]->renderer) << i;
        std::string alone;
        try {
            // Loads the same broken text into the page to learn the message that the tile has to
            // give.
            await(renderer->loadSVG(QString::fromStdString(texts[i])));
        } catch (const CanvasError& error) {
            alone = error.description().toStdString();
        }
        // An empty message would mean that the load succeeded, and the comparison below would have
        // nothing to compare with.
        EXPECT_FALSE(alone.empty()) << i;
        EXPECT_EQ(errorText(tiled[i]->loadError), alone) << i;
    }
    // The empty one fails its raster as the page fails it.
    ASSERT_TRUE(tiled[3] && tiled[3]->renderer);
    // An empty text is no load error, so a renderer was returned, and the failure appears when its
    // job asks for a raster.
    const ExportError error = runOnWorker(plans[3], *tiled[3]->renderer).exportError();
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    EXPECT_NE(underlyingText(error).find("no svg"), std::string::npos) << underlyingText(error);
    EXPECT_FALSE(fs::exists(plans[3].jobs[0].outputURL));
    EXPECT_FALSE(tiled[5].has_value());
    renderer->close();
}
