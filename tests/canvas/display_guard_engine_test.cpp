// Documents no page can draw are refused before they reach the page: a small use bomb and
// a 50 MB document fail the load with "too large to display: … elements", the page shows
// that line, and the canvas and the off-screen renderer keep working.
#include "canvas/offscreen_renderer.h"

#include "canvas_test_support.h"
#include "test_data.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <string>

using namespace norv;
using namespace norv::test;

namespace {

// About 1.9 KB that expands to over a billion elements.
QString useBomb()
{
    std::string body = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><defs><path id="l0" d="M0 0h1v1z"/>)";
    // Each group holds ten uses of the level below, so l1 expands to 10 paths, l2 to 100 and l9 to
    // 10^9, while the text grows by only ten short tags a level.
    for (int level = 1; level <= 9; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            body += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        body += "</g>";
    }
    // The groups sit in defs and draw nothing by themselves; this one use of l9 sets off the whole
    // expansion.
    body += "</defs><use href=\"#l9\"/></svg>";
    return QString::fromStdString(body);
}

// About 50 MB of small paths.
QString fiftyMegabytes()
{
    std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
    const std::string path = R"(<path fill="#336699" d="M10.5 20.25l3.125-4.5h7.75l3.125 4.5z"/>)";
    // The loop stops less than one 64-byte path past 52,428,800 bytes and the closing tag adds 6,
    // so 100 spare bytes avoid a reallocation. That makes roughly 819,000 paths, well above the
    // 200000 elements the canvas draws.
    text.reserve((50u << 20) + 100);
    while (text.size() < (50u << 20))
        text += path;
    text += "</svg>";
    return QString::fromStdString(text);
}

const QString kGreen = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#00ff00"/></svg>)");

// A high-water mark for the whole process: it never falls when memory is freed, so only the
// difference between two readings says anything about a single step. Linux reports it in
// kilobytes.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void expectRefusedOnPage(SVGCanvas& canvas, const CanvasError& error)
{
    EXPECT_EQ(error.code, CanvasError::kCannotDisplay);
    EXPECT_TRUE(error.message.startsWith(QStringLiteral("too large to display: "))) << error.message.toStdString();
    EXPECT_TRUE(error.message.contains(QStringLiteral(" elements"))) << error.message.toStdString();
    // The page must show the very message the caller got, so the two cannot drift apart.
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.getElementById('norv-problem').textContent")).toString(),
              error.message);
    // A null QString equals an empty one, so either passes; what matters is that no part of the
    // refused document is reported as current.
    EXPECT_EQ(await(canvas.currentSVG()), QString());
}

} // namespace

TEST(DisplayGuard, AUseBombIsRefusedAndTheCanvasCarriesOn)
{
    const QString bomb = useBomb();
    // Keeps the bomb tiny, so that a refusal can only come from what it expands to and not from
    // the length of its text.
    ASSERT_LT(bomb.size(), 2000);
    SVGCanvas canvas;
    const CanvasError error = awaitError(canvas.load(bomb));
    expectRefusedOnPage(canvas, error);
    EXPECT_TRUE(error.message.contains(QStringLiteral("the canvas draws at most 200000"))) << error.message.toStdString();

    // Swapped into a loaded page, it is refused the same way.
    await(canvas.load(kGreen));
    expectRefusedOnPage(canvas, awaitError(canvas.replaceDocument(bomb)));

    // A good document after two refusals shows that neither left the canvas stuck; pixel (2, 2)
    // lies inside the green square, which fills the view box.
    await(canvas.load(kGreen));
    EXPECT_EQ(await(canvas.rasterPNG(4, 4)).pixelColor(2, 2), QColor(0, 255, 0));
}

TEST(DisplayGuard, TheOffscreenRendererRefusesTheSameDocuments)
{
    const CanvasError error = awaitError(OffscreenSVGRenderer::create(useBomb()));
    EXPECT_EQ(error.code, CanvasError::kCannotDisplay);
    EXPECT_TRUE(error.message.startsWith(QStringLiteral("too large to display: "))) << error.message.toStdString();

    auto renderer = await(OffscreenSVGRenderer::create(kGreen));
    // Read before the refused load, because that load still counts as a swap: the count must rise
    // by exactly one.
    const std::uint64_t swapsBefore = renderer->swapCount();
    EXPECT_EQ(awaitError(renderer->loadSVG(useBomb())).code, CanvasError::kCannotDisplay);
    EXPECT_EQ(renderer->swapCount(), swapsBefore + 1) << "refused on the swap path";
    await(renderer->loadSVG(kGreen));
    EXPECT_EQ(await(renderer->rasterImage(4, 4)).pixelColor(2, 2), QColor(0, 255, 0));
    renderer->close();
}

TEST(DisplayGuard, AFiftyMegabyteDocumentIsRefusedWhileTheEventLoopRuns)
{
    QString text = fiftyMegabytes();
    // Taken once the text is built, so the cost of building it is already in the peak and the rise
    // covers the load alone.
    const long peakBefore = peakResidentKilobytes();
    SVGCanvas canvas;
    // How long the GUI thread went without turning its event loop while the load ran.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    // Timeouts arrive only when the event loop turns, so the time between two of them is how long
    // the loop was held up. The clock starts before the loop can deliver the first one.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.restart());
        ++ticks;
    });
    ticker.start();
    sinceTick.start();
    QElapsedTimer took;
    took.start();
    QFuture<void> load = canvas.load(text);
    // Time spent inside the call itself, before any waiting; like the other timings it is printed,
    // not checked.
    const qint64 inLoadCall = took.elapsed();
    const CanvasError error = awaitError(load);
    const qint64 total = took.elapsed();
    ticker.stop();
    text.clear();
    expectRefusedOnPage(canvas, error);
    // The page holds its shell and one line, never the document.
    EXPECT_LT(pageEval(canvas, QStringLiteral("document.getElementsByTagName('*').length")).toInt(), 40);
    // The count is measured off the GUI thread: the loop kept turning until the refusal.
    EXPECT_GT(ticks, 0);
    const long peakRise = (peakResidentKilobytes() - peakBefore) / 1024;
    EXPECT_LT(peakRise, 800) << "MB";
    std::cout << "[ figures ] 50 MB document: refused after " << total << " ms; load() call " << inLoadCall
              << " ms; longest event-loop stall " << longestStall << " ms; peak memory rise " << peakRise
              << " MB; " << error.message.toStdString() << "\n";

    await(canvas.load(kGreen));
    EXPECT_EQ(await(canvas.rasterPNG(4, 4)).pixelColor(2, 2), QColor(0, 255, 0));
}

TEST(DisplayGuard, TheLargestSharedIconsDrawUnaffected)
{
    std::vector<std::pair<std::size_t, std::size_t>> bySize;
    const auto& texts = sharedIconTexts();
    if (texts.empty())
        GTEST_SKIP() << "shared icons are not present";
    for (std::size_t i = 0; i < texts.size(); ++i)
        bySize.emplace_back(texts[i].size(), i);
    // Reverse iterators sort largest first; the index kept in each pair leads back to the text and
    // to its path in sharedIcons().
    std::sort(bySize.rbegin(), bySize.rend());
    SVGCanvas canvas;
    for (std::size_t k = 0; k < 5 && k < bySize.size(); ++k) {
        const std::size_t i = bySize[k].second;
        SCOPED_TRACE(sharedIcons()[i].string());
        await(canvas.load(QString::fromStdString(texts[i])));
        const QImage image = await(canvas.rasterPNG(64, 64));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        // More than 1024 of the 4096 pixels must have some opacity, so a blank or barely drawn
        // icon fails.
        EXPECT_GT(painted, 64 * 64 / 4);
    }
}
