// Exported files against an independent renderer: the PNG and the PDF (rasterised by
// pdftoppm) of a document must show what librsvg (as rsvg-convert) draws of it, whatever the
// application's appearance, at every size the export limits allow. Rendered through the
// application's run renderer from worker threads, several pages at once.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/run_renderer.h"
#include "base/usable_cpus.h"
#include "canvas/svg_canvas.h"
#include "export/batch_exporter.h"
#include "live_test_support.h"
#include "model/app_model.h"
#include "model/export/batch_processing.h"
#include "model/user_defaults.h"
#include "event_wait.h"
#include "render_compare.h"
#include "test_data.h"
#include "../../export/pdf_content_reader.h"
#include "../../export/raster_route_cases.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a tool to completion; its error output when it fails, else empty text. The bound is
// a last resort against a hang, never a measure of speed.
std::string runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(test::kLastResortMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program.toStdString() + " failed: " + process.readAllStandardError().toStdString();
    return {};
}

ExportJob jobFor(const fs::path& folder, const std::string& name, RasterFormat format, int w, int h)
{
    ExportJob job;
    job.basename = name;
    job.format = format;
    job.scale = ExportScale::x1();
    job.pixelWidth = w;
    job.pixelHeight = h;
    job.jpgBackgroundHex = "#ffffff";
    job.jpgQuality = 0.9;
    job.outputURL = folder / (name + "." + std::string(fileExtension(format)));
    return job;
}

// The pixel size a document exports at when its longer side is `side`.
QSize exportSize(const std::string& svg, int side)
{
    const ExportSize planned = BatchProcessing::planningSize(svg);
    const double scale = side / std::max(planned.width, planned.height);
    return QSize(std::max(1, static_cast<int>(std::lround(planned.width * scale))),
                 std::max(1, static_cast<int>(std::lround(planned.height * scale))));
}

// The image composited on white, as 8-bit RGB values.
QImage onWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

// How far two renders of one drawing differ: the share of pixels whose colour (on white)
// differs by more than a quarter of the range in some channel from the reference's pixel
// at the same place and from each of its eight neighbours. Edges that two renderers place
// up to a pixel apart, and their anti-aliasing, do not count.
struct Difference {
    double share = 1;
    std::string note;
};

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

Difference compare(const QImage& ours, const QImage& reference, int border = 0)
{
    if (ours.isNull() || reference.isNull())
        return {1, "an image could not be read"};
    if (ours.size() != reference.size()) {
        std::ostringstream note;
        note << "size " << ours.width() << "x" << ours.height() << " against " << reference.width() << "x"
             << reference.height();
        return {1, note.str()};
    }
    const QImage a = onWhite(ours), b = onWhite(reference);
    std::int64_t off = 0;
    for (int y = border; y < a.height() - border; ++y) {
        for (int x = border; x < a.width() - border; ++x) {
            const QRgb mine = a.pixel(x, y);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height())
                        near = channelDistance(mine, b.pixel(nx, ny)) <= 64;
                }
            if (!near)
                ++off;
        }
    }
    return {static_cast<double>(off) / (static_cast<double>(a.width()) * a.height()), {}};
}

// At most this share of pixels may differ beyond anti-aliasing. A PDF is drawn by a second
// rasteriser (poppler), whose anti-aliasing of stripes about a pixel thin (the flag of
// Aruba comes closest) and of seams between shapes
// differs more; and the print layout may leave up to a quarter point at the page's edge,
// so the outermost pixels of a PDF are not compared.
constexpr double kAllowedShare = 0.005;
constexpr double kAllowedPDFShare = 0.03;
// Two engines' anti-aliasing differ in the alpha of edge pixels, never in the shapes: the
// alpha of a whole image may differ by this share (thin-lined icons at 128 px come
// closest, 1.7 %).
constexpr double kAllowedCoverage = 0.025;

struct Case {
    std::string name;
    std::string svg;
};

// For a look at the files when a case fails: NORV_KEEP_EXPORTS=<folder>.
QString keepFolder()
{
    return qEnvironmentVariable("NORV_KEEP_EXPORTS");
}

struct CaseResult {
    std::string name;
    Difference png;
    Difference pdf;
    Difference canvas;     // the PNG against the web page's raster of the same size
    double coverage = 0;   // the PNG's alpha sum against the page's, as a share of the page's
    std::string error;
};

// A case's PDF waiting for poppler's raster, and what that raster must show.
struct PrintedCase {
    std::size_t index = 0;
    fs::path pdf;
    QSize size;
    QImage expected;
};

// Rasterises the PDFs of cases of one size with poppler at four times that size (so that
// its widening of hairlines to a whole pixel does not count) and compares each with its
// expected picture. The pages go through one pdftoppm run: starting the program costs ten
// times the drawing of an icon's page, and each page of the joined file is drawn as its own
// file is (the same scale to the same pixel size). Written as PPM: the same opaque pixels
// as its PNG, without compressing hundreds of large images only to read them back.
void comparePrinted(const std::vector<PrintedCase>& batch, const fs::path& folder, std::vector<CaseResult>& results)
{
    if (batch.empty())
        return;
    const QSize size = batch.front().size;
    const QStringList scale = {QStringLiteral("-scale-to-x"), QString::number(4 * size.width()),
                               QStringLiteral("-scale-to-y"), QString::number(4 * size.height())};
    const auto compareWith = [&](const PrintedCase& c, const QString& raster) {
        results[c.index].pdf = compare(QImage(raster).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                       c.expected, 1);
    };
    // One file alone, or each file alone when the joined run fails, so the error is the case's own.
    const auto oneByOne = [&] {
        for (const PrintedCase& c : batch) {
            const QString printed = test::qpath(c.pdf.parent_path() / (c.pdf.stem().string() + "-pdf"));
            std::string& error = results[c.index].error;
            error = runTool(QStringLiteral("pdftoppm"),
                            QStringList{QStringLiteral("-singlefile")} + scale + QStringList{test::qpath(c.pdf), printed});
            if (error.empty())
                compareWith(c, printed + QStringLiteral(".ppm"));
        }
    };
    if (batch.size() == 1)
        return oneByOne();
    fs::create_directories(folder);
    QStringList unite;
    for (const PrintedCase& c : batch)
        unite << test::qpath(c.pdf);
    const fs::path joined = folder / "joined.pdf";
    unite << test::qpath(joined);
    if (!runTool(QStringLiteral("pdfunite"), unite).empty() ||
        !runTool(QStringLiteral("pdftoppm"), scale + QStringList{test::qpath(joined), test::qpath(folder / "page")}).empty())
        return oneByOne();
    // page-1.ppm … page-N.ppm, the numbers padded to one width: in page order by name.
    std::vector<fs::path> rasters;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".ppm")
            rasters.push_back(e.path());
    std::sort(rasters.begin(), rasters.end());
    if (rasters.size() != batch.size())
        return oneByOne();
    for (std::size_t k = 0; k < batch.size(); ++k)
        compareWith(batch[k], test::qpath(rasters[k]));
}

// The application's run renderer: each document drawn by the engine its route names.
std::unique_ptr<ExportRunRenderer> routedRenderer()
{
    return makeStandardExportEnvironment()->makeRenderer();
}

// Runs `body` on a worker thread (render() waits for the GUI thread, which spins here) and
// closes the renderer; what body threw, or empty text.
std::string onWorker(ExportRunRenderer& renderer, const std::function<void()>& body)
{
    std::atomic<bool> done{false};
    std::string error;
    std::jthread worker([&] {
        try {
            body();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    if (!test::spinUntil([&] { return done.load(); }, 600000))
        error = "the renderer did not finish";
    worker.join();
    renderer.close();
    return error;
}

double alphaSum(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            sum += line[x * 4 + 3];
    }
    return sum;
}

// Exports every case as PNG and PDF with `pages` of the application's run renderers on as
// many worker threads, and compares both with librsvg's render at the same size (as
// rsvg-convert draws it), and
// the PNG with the web page's own raster (the canvas's drawing) at that size.
std::vector<CaseResult> exportAndCompare(const std::vector<Case>& cases, int side, int pages, const fs::path& folder)
{
    std::vector<CaseResult> results(cases.size());
    std::vector<PrintedCase> printedCases(cases.size());
    std::vector<std::unique_ptr<ExportRunRenderer>> renderers, canvases;
    for (int k = 0; k < pages; ++k) {
        renderers.push_back(routedRenderer());
        canvases.push_back(makeOffscreenRunRenderer());
    }
    std::atomic<int> finished{0};
    std::vector<std::jthread> workers;
    for (int k = 0; k < pages; ++k) {
        workers.emplace_back([&, k] {
            ExportRunRenderer& renderer = *renderers[static_cast<std::size_t>(k)];
            for (std::size_t i = static_cast<std::size_t>(k); i < cases.size(); i += static_cast<std::size_t>(pages)) {
                const Case& c = cases[i];
                CaseResult& result = results[i];
                result.name = c.name;
                const std::string stem = "case" + std::to_string(i);
                const QSize size = exportSize(c.svg, side);
                try {
                    const fs::path source = folder / (stem + ".svg");
                    std::ofstream(source, std::ios::binary) << c.svg;
                    renderer.load(QString::fromStdString(c.svg), {});
                    const ExportJob png = jobFor(folder, stem, RasterFormat::png, size.width(), size.height());
                    const ExportJob pdf = jobFor(folder, stem, RasterFormat::pdf, size.width(), size.height());
                    renderer.render(png, {});
                    renderer.render(pdf, {});
                    ExportRunRenderer& canvas = *canvases[static_cast<std::size_t>(k)];
                    canvas.load(QString::fromStdString(c.svg), {});
                    const ExportJob page = jobFor(folder, stem + "-canvas", RasterFormat::png, size.width(), size.height());
                    canvas.render(page, {});
                    const std::optional<test::Pixels> reference = test::renderWithRsvg(c.svg, size.width(), size.height());
                    if (!reference)
                        result.error = "librsvg cannot draw it";
                    // Straight RGBA bytes to the form Qt reads a PNG into.
                    const QImage expected =
                        reference ? QImage(reference->data(), size.width(), size.height(), QImage::Format_RGBA8888)
                                        .convertToFormat(QImage::Format_ARGB32)
                                  : QImage();
                    if (reference && !keepFolder().isEmpty())
                        expected.save(test::qpath(folder / (stem + "-rsvg.png")));
                    // The PDF is rasterised below, with every other case of its size.
                    if (result.error.empty()) {
                        printedCases[i] = {i, pdf.outputURL, size, expected};
                        result.png = compare(QImage(test::qpath(png.outputURL)), expected);
                        const QImage drawn(test::qpath(png.outputURL)), onPage(test::qpath(page.outputURL));
                        result.canvas = compare(drawn, onPage);
                        const double pageAlpha = alphaSum(onPage);
                        result.coverage = pageAlpha > 0 ? alphaSum(drawn) / pageAlpha - 1 : (alphaSum(drawn) > 0 ? 1 : 0);
                    }
                } catch (const std::exception& e) {
                    result.error = e.what();
                } catch (...) {
                    result.error = "unknown failure";
                }
            }
            ++finished;
        });
    }
    EXPECT_TRUE(test::spinUntil([&] { return finished.load() == pages; }, 900000));
    workers.clear();
    for (auto& renderer : renderers)
        renderer->close();
    for (auto& canvas : canvases)
        canvas->close();
    // The PDFs by size, each size's in `pages` batches on as many threads.
    std::map<std::pair<int, int>, std::vector<PrintedCase>> bySize;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (results[i].error.empty() && !printedCases[i].pdf.empty())
            bySize[{printedCases[i].size.width(), printedCases[i].size.height()}].push_back(printedCases[i]);
    std::vector<std::vector<PrintedCase>> batches(static_cast<std::size_t>(pages));
    for (const auto& [size, sized] : bySize)
        for (std::size_t k = 0; k < sized.size(); ++k)
            batches[k % batches.size()].push_back(sized[k]);
    {
        std::vector<std::jthread> printers;
        for (std::size_t b = 0; b < batches.size(); ++b)
            printers.emplace_back([&, b] {
                std::vector<std::vector<PrintedCase>> sameSize;
                for (const PrintedCase& c : batches[b])
                    if (sameSize.empty() || sameSize.back().front().size != c.size)
                        sameSize.push_back({c});
                    else
                        sameSize.back().push_back(c);
                for (std::size_t s = 0; s < sameSize.size(); ++s)
                    comparePrinted(sameSize[s], folder / ("printed-" + std::to_string(b) + "-" + std::to_string(s)),
                                   results);
            });
    }
    if (const QString keep = keepFolder(); !keep.isEmpty())
        fs::copy(folder, keep.toStdString(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return results;
}

void expectAllMatch(const std::vector<CaseResult>& results)
{
    for (const CaseResult& r : results) {
        EXPECT_TRUE(r.error.empty()) << r.name << ": " << r.error;
        if (!r.error.empty())
            continue;
        EXPECT_LE(r.png.share, kAllowedShare) << r.name << " PNG differs from librsvg on " << r.png.share * 100
                                              << " % of pixels " << r.png.note;
        EXPECT_LE(r.pdf.share, kAllowedPDFShare) << r.name << " PDF differs from librsvg on " << r.pdf.share * 100
                                              << " % of pixels " << r.pdf.note;
        // Against the canvas: edges may sit differently, shapes and colours may not.
        EXPECT_LE(r.canvas.share, kAllowedShare) << r.name << " PNG differs from the canvas on " << r.canvas.share * 100
                                                 << " % of pixels " << r.canvas.note;
        EXPECT_LE(std::abs(r.coverage), kAllowedCoverage) << r.name << " PNG covers " << r.coverage * 100
                                                          << " % more than the canvas";
    }
}

bool toolsPresent()
{
    return haveTool("pdftoppm");
}

// An engine started in forced dark mode (as the application starts it in a dark
// appearance) shows its pages the dark scheme.
bool engineIsDark()
{
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--force-dark-mode"));
}

const char* kDarkProbe =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'>"
    "<style>.a{fill:#00ff00}.b{fill:#0000ff}"
    "@media (prefers-color-scheme: dark){.a{fill:#ff00ff}}"
    "@media (prefers-color-scheme:light){.b{fill:#00ffff}}</style>"
    "<style media='(prefers-color-scheme: dark)'>.c{fill:#ff0000}</style>"
    "<rect class='a' width='20' height='20'/><rect class='b c' x='20' width='20' height='20'/></svg>";

// The edge cases: how a document gives its size, a shape that is not square, and styles
// that ask for the dark scheme.
TEST(ExportFidelity, HandPickedDocumentsMatchAnIndependentRenderer)
{
    if (!toolsPresent())
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::vector<Case> cases = {
        {"view box only", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><circle cx='12' cy='12' "
                          "r='9' fill='#d12' stroke='#113' stroke-width='2'/></svg>"},
        {"width and height only", "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><rect x='2' "
                                  "y='2' width='20' height='12' fill='#06c'/><circle cx='12' cy='18' r='5' "
                                  "fill='#fa0'/></svg>"},
        {"width and height in pixels, not square", "<svg xmlns='http://www.w3.org/2000/svg' width='40px' "
                                                   "height='20px'><rect width='40' height='20' fill='#393'/><circle "
                                                   "cx='10' cy='10' r='8' fill='#c0c'/></svg>"},
        {"non-square view box", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><rect width='40' "
                                "height='20' fill='#eee'/><circle cx='10' cy='10' r='8' fill='#236'/><rect "
                                "x='24' y='4' width='12' height='12' fill='#e40'/></svg>"},
        {"view box and a size of its own", "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='20' "
                                           "viewBox='0 0 30 10'><rect width='30' height='10' fill='#0a7'/><rect "
                                           "x='10' width='10' height='10' fill='#fff'/></svg>"},
        // (rsvg-convert honours a dark-scheme query but neither light-scheme queries nor
        // the media attribute of a style element: the probe test below checks those.)
        {"dark-scheme media query", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><style>"
                                    ".a{fill:#00ff00}@media (prefers-color-scheme: dark){.a{fill:#ff00ff}}"
                                    "</style><rect class='a' width='20' height='20'/><rect x='20' width='20' "
                                    "height='20' fill='#00f'/></svg>"},
    };
    test::TempDir dir;
    expectAllMatch(exportAndCompare(cases, 200, 2, dir.path()));
}

// The media query probe pixel by pixel: the light colours, in the PNG and in the PDF, also
// when the engine runs in the dark scheme (run again by ctest with a forced dark mode).
TEST(ExportFidelity, ExportsRenderInTheLightSchemeWhateverTheAppearance)
{
    if (!toolsPresent())
        GTEST_SKIP() << "pdftoppm is not installed";
    if (engineIsDark()) {
        // The condition this run is about: pages of this engine do see the dark scheme.
        SVGCanvas canvas;
        test::await(canvas.load(QString::fromLatin1(kDarkProbe)));
        ASSERT_TRUE(test::pageEval(canvas, QStringLiteral("matchMedia('(prefers-color-scheme: dark)').matches"))
                        .toBool());
    }
    test::TempDir dir;
    std::unique_ptr<ExportRunRenderer> renderer = routedRenderer();
    std::atomic<bool> done{false};
    std::string error;
    std::jthread worker([&] {
        try {
            renderer->load(QString::fromLatin1(kDarkProbe), {});
            renderer->render(jobFor(dir.path(), "probe", RasterFormat::png, 80, 40), {});
            renderer->render(jobFor(dir.path(), "probe", RasterFormat::pdf, 80, 40), {});
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, test::kLastResortMs));
    worker.join();
    renderer->close();
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                   QStringLiteral("-scale-to-x"), QStringLiteral("80"),
                                                   QStringLiteral("-scale-to-y"), QStringLiteral("40"),
                                                   test::qpath(dir.path() / "probe.pdf"),
                                                   test::qpath(dir.path() / "printed")}),
              "");
    for (const char* file : {"probe.png", "printed.png"}) {
        const QImage image(test::qpath(dir.path() / file));
        ASSERT_FALSE(image.isNull()) << file;
        EXPECT_EQ(image.pixelColor(20, 20), QColor(0x00, 0xff, 0x00)) << file;
        EXPECT_EQ(image.pixelColor(60, 20), QColor(0x00, 0xff, 0xff)) << file;
    }
}

// Styles that reach the dark scheme past any reading of the style text: a comment inside
// the query, an escaped keyword, a picture whose own document asks, and system colours
// under `color-scheme: light dark`. Each document paints its left half with what the light
// scheme gives (the right half is a fixed blue mark), in the PNG and in the PDF.
TEST(ExportFidelity, ExportsRenderLeakingDarkStylesLight)
{
    if (!toolsPresent())
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::string picture = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><style>rect{fill:#00ff00}"
                                "@media (prefers-color-scheme: dark){rect{fill:#ff00ff}}</style>"
                                "<rect width='10' height='10'/></svg>";
    const auto document = [](const std::string& style, const std::string& left) {
        return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><style>" + style + "</style>" + left +
               "<rect x='20' width='20' height='20' fill='#0000ff'/></svg>";
    };
    struct Case {
        const char* name;
        std::string svg;
        QColor light;
    };
    const std::vector<Case> cases = {
        {"comment", document(".a{fill:#00ff00}@media (prefers-color-scheme:/**/dark){.a{fill:#ff00ff}}",
                             "<rect class='a' width='20' height='20'/>"),
         QColor(0x00, 0xff, 0x00)},
        {"escaped", document(".a{fill:#00ff00}@media (prefers-color-scheme: d\\61rk){.a{fill:#ff00ff}}",
                             "<rect class='a' width='20' height='20'/>"),
         QColor(0x00, 0xff, 0x00)},
        {"picture", document("", "<image width='20' height='20' href='data:image/svg+xml," +
                                     QUrl::toPercentEncoding(QString::fromStdString(picture)).toStdString() + "'/>"),
         QColor(0x00, 0xff, 0x00)},
        {"system", document(".a{color-scheme:light dark;fill:CanvasText}.b{color-scheme:light dark;fill:Canvas}",
                            "<rect class='a' width='20' height='10'/><rect class='b' y='10' width='20' height='10'/>"),
         QColor(0x00, 0x00, 0x00)},
    };
    test::TempDir dir;
    std::unique_ptr<ExportRunRenderer> renderer = routedRenderer();
    std::atomic<bool> done{false};
    std::string error;
    std::jthread worker([&] {
        try {
            for (const Case& c : cases) {
                renderer->load(QString::fromStdString(c.svg), {});
                renderer->render(jobFor(dir.path(), c.name, RasterFormat::png, 80, 40), {});
                renderer->render(jobFor(dir.path(), c.name, RasterFormat::pdf, 80, 40), {});
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, test::kLastResortMs));
    worker.join();
    renderer->close();
    ASSERT_TRUE(error.empty()) << error;
    for (const Case& c : cases) {
        const std::string printed = std::string(c.name) + "-printed";
        ASSERT_EQ(runTool(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-scale-to-x"),
                           QStringLiteral("80"), QStringLiteral("-scale-to-y"), QStringLiteral("40"),
                           test::qpath(dir.path() / (std::string(c.name) + ".pdf")), test::qpath(dir.path() / printed)}),
                  "");
        for (const std::string& file : {std::string(c.name) + ".png", printed + ".png"}) {
            const QImage image(test::qpath(dir.path() / file));
            ASSERT_FALSE(image.isNull()) << file;
            EXPECT_EQ(image.pixelColor(20, 10), c.light) << file;
            EXPECT_EQ(image.pixelColor(60, 20), QColor(0x00, 0x00, 0xff)) << file;
            if (std::string(c.name) == "system") { // Canvas is white in the light scheme
                EXPECT_EQ(image.pixelColor(20, 30), QColor(0xff, 0xff, 0xff)) << file;
            }
        }
    }
}

// The largest side the limits allow, as a long strip: the renderer draws it, the raster
// comes back whole and the PNG holds every pixel.
void expectLargestSideStrip(std::unique_ptr<ExportRunRenderer> renderer)
{
    test::TempDir dir;
    const ExportJob job = jobFor(dir.path(), "strip", RasterFormat::png, kMaxExportPixelSide, 4096);
    const std::string error = onWorker(*renderer, [&] {
        renderer->load(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 1'>"
                                      "<rect width='2' height='1' fill='#c00'/>"
                                      "<rect x='2' width='2' height='1' fill='#00c'/></svg>"),
                       {});
        renderer->render(job, {});
    });
    ASSERT_TRUE(error.empty()) << error;
    // Reading the file back takes more than Qt's default image allocation limit.
    QImageReader::setAllocationLimit(0);
    QImageReader reader(test::qpath(job.outputURL));
    ASSERT_EQ(reader.size(), QSize(kMaxExportPixelSide, 4096));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0xcc, 0x00, 0x00));
    EXPECT_EQ(image.pixelColor(kMaxExportPixelSide - 10, 4086), QColor(0x00, 0x00, 0xcc));
}

TEST(ExportFidelity, LargestAllowedSidePNGExports)
{
    expectLargestSideStrip(routedRenderer());
}

TEST(ExportFidelity, LargestAllowedSidePNGExportsFromThePage)
{
    expectLargestSideStrip(makeOffscreenRunRenderer());
}

// Every shared icon, as PNG and as PDF, at 128 px on its longer side.
TEST(ExportFidelity, EverySharedIconMatchesAnIndependentRenderer)
{
    if (!toolsPresent())
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::vector<fs::path> icons = test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    std::vector<Case> cases;
    const auto& texts = test::sharedIconTexts();
    for (std::size_t i = 0; i < icons.size(); ++i)
        cases.push_back({fs::relative(icons[i], test::sharedDir()).string(), texts[i]});
    test::TempDir dir;
    const int pages = std::clamp(usableCpuCount() / 2, 2, 4);
    expectAllMatch(exportAndCompare(cases, 128, pages, dir.path()));
}

// Each entry of the routing table drawn through the application's run renderer and by the
// web page alone: a document routed to the web engine comes out exactly as the page draws
// it, and a document of each feature both engines draw alike, drawn by librsvg, matches
// the page within the tolerance for edges.
TEST(ExportFidelity, EachRoutingTableDocumentLooksAsTheCanvasDrawsIt)
{
    test::TempDir dir;
    std::unique_ptr<ExportRunRenderer> routed = routedRenderer(), page = makeOffscreenRunRenderer();
    struct Drawn {
        const test::RouteCase* c;
        QImage ours, canvas;
        std::string error;
    };
    const std::vector<test::RouteCase> cases = test::routeCases();
    std::vector<Drawn> drawn;
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        int n = 0;
        for (const test::RouteCase& c : cases) {
            Drawn d{&c, {}, {}, {}};
            const std::string stem = "route" + std::to_string(n++);
            const QSize size = exportSize(c.svg, 256);
            try {
                const ExportJob ours = jobFor(dir.path(), stem, RasterFormat::png, size.width(), size.height());
                const ExportJob canvas = jobFor(dir.path(), stem + "-canvas", RasterFormat::png, size.width(), size.height());
                page->load(QString::fromStdString(c.svg), {});
                page->render(canvas, {});
                routed->load(QString::fromStdString(c.svg), {});
                routed->render(ours, {});
                d.ours = QImage(test::qpath(ours.outputURL));
                d.canvas = QImage(test::qpath(canvas.outputURL));
            } catch (const std::exception& e) {
                d.error = e.what();
            }
            drawn.push_back(std::move(d));
        }
        done = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, 600000));
    worker.join();
    routed->close();
    page->close();
    for (const Drawn& d : drawn) {
        const std::string reason = d.c->reason;
        if (reason == "well-formed" || reason == "too large") {
            EXPECT_FALSE(d.error.empty()) << d.c->name << ": the page draws no such document";
            continue;
        }
        ASSERT_TRUE(d.error.empty()) << d.c->name << ": " << d.error;
        if (d.c->engine == RasterEngine::webEngine) {
            EXPECT_EQ(d.ours.convertToFormat(QImage::Format_RGBA8888), d.canvas.convertToFormat(QImage::Format_RGBA8888))
                << d.c->name << " was not drawn by the page";
            continue;
        }
        const Difference difference = compare(d.ours, d.canvas);
        EXPECT_LE(difference.share, kAllowedShare) << d.c->name << " differs from the canvas on "
                                                   << difference.share * 100 << " % of pixels " << difference.note;
        const double canvasAlpha = alphaSum(d.canvas);
        EXPECT_NEAR(alphaSum(d.ours), canvasAlpha, canvasAlpha * kAllowedCoverage) << d.c->name;
    }
}

// A PDF maps the drawing's view box exactly onto its page, read from the page's content
// the way a viewer reads it: no edge is cut, none falls short, by the fraction of a point
// the engine's layout rounds the drawing's size to.
TEST(ExportFidelity, PDFDrawingFillsExactlyItsPage)
{
    test::TempDir dir;
    std::unique_ptr<ExportRunRenderer> renderer = routedRenderer();
    struct Case {
        const char* svg;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect width='24' height='24' fill='#c00'/></svg>", 24, 24},
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'><rect width='256' height='256' fill='#c00'/></svg>", 256, 256},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#00c'/></svg>", 80, 40},
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><circle cx='12' cy='12' r='12'/></svg>", 1024, 1024},
        // The first thing drawn is clipped to a picture's box, not the drawing's.
        {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><svg width='20' height='20' viewBox='0 0 1 1'>"
         "<rect width='1' height='1' fill='#0c0'/></svg><rect x='20' width='20' height='20' fill='#00c'/></svg>", 80, 40},
    };
    const std::string error = onWorker(*renderer, [&] {
        int n = 0;
        for (const Case& c : cases) {
            renderer->load(QString::fromLatin1(c.svg), {});
            renderer->render(jobFor(dir.path(), "page" + std::to_string(n++), RasterFormat::pdf, c.width, c.height), {});
        }
    });
    ASSERT_TRUE(error.empty()) << error;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string pdf = test::readFile(dir.path() / ("page" + std::to_string(i) + ".pdf"));
        const std::optional<test::PDFBox> box = test::largestClipOnPage(pdf);
        ASSERT_TRUE(box) << cases[i].svg;
        EXPECT_NEAR(box->left, 0, 0.01) << cases[i].svg;
        EXPECT_NEAR(box->bottom, 0, 0.01) << cases[i].svg;
        EXPECT_NEAR(box->right, cases[i].width, 0.01) << cases[i].svg;
        EXPECT_NEAR(box->top, cases[i].height, 0.01) << cases[i].svg;
    }
}

} // namespace
} // namespace norv
