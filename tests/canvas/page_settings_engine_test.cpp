// What the window's canvas tells its page beside the document, against the real engine: the
// appearance (checkerboard and note colours, at run time and for later pages), the widths
// its side panels cover (a refusal note stays in the rest), the hold that keeps a new
// drawing hidden until its zoom is laid on it (or its view goes in with it), and the empty
// page started ahead of the first document.
#include "canvas_test_support.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

namespace {

const QString kIcon =
    QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>)");

QString checkerColour(SVGCanvas& canvas)
{
    return pageEval(canvas, QStringLiteral("getComputedStyle(document.documentElement)"
                                           ".getPropertyValue('--norv-check-a').trim()"))
        .toString();
}

} // namespace

TEST(CanvasPageSettings, TheAppearanceReachesThisPageAndTheNext)
{
    SVGCanvas canvas;
    canvas.setShowsCheckerboard(true);
    canvas.setDarkAppearance(true);
    await(canvas.load(kIcon));
    EXPECT_EQ(checkerColour(canvas), QStringLiteral("#1e1e23"));
    canvas.setDarkAppearance(false);
    EXPECT_EQ(checkerColour(canvas), QStringLiteral("#f0f0f2"));
    await(canvas.load(kIcon));
    EXPECT_EQ(checkerColour(canvas), QStringLiteral("#f0f0f2"));
    canvas.setDarkAppearance(true);
    // A refusal note drawn now takes the dark colours.
    awaitError(canvas.load(QStringLiteral("<svg")));
    EXPECT_EQ(pageEval(canvas, QStringLiteral("getComputedStyle(document.getElementById('norv-problem')).color"))
                  .toString(),
              QStringLiteral("rgb(229, 229, 234)"));
}

// A page loaded after the appearance changed draws in it from its first frame: before the
// window's settings reach it (once it has loaded), its checkerboard must not show the
// engine's own scheme, which the engine fixed when it started.
TEST(CanvasPageSettings, APageLoadedAfterASwitchHasTheAppearanceFromItsFirstFrame)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "switched to dark" : "switched to light");
        SVGCanvas canvas;
        canvas.setShowsCheckerboard(true);
        // What the page's style says as soon as its document is parsed, before it has loaded.
        QWebEngineScript probe;
        probe.setName(QStringLiteral("first-style"));
        probe.setWorldId(QWebEngineScript::ApplicationWorld);
        probe.setInjectionPoint(QWebEngineScript::DocumentReady);
        probe.setSourceCode(QStringLiteral("window.__firstCheck = getComputedStyle(document.body)"
                                           ".getPropertyValue('--norv-check-a').trim();"));
        canvas.page()->scripts().insert(probe);
        await(canvas.load(kIcon)); // a page in the engine's scheme, as before a switch
        canvas.setDarkAppearance(dark);
        await(canvas.load(kIcon));
        EXPECT_EQ(pageEval(canvas, QStringLiteral("window.__firstCheck")).toString(),
                  dark ? QStringLiteral("#1e1e23") : QStringLiteral("#f0f0f2"));
        EXPECT_EQ(checkerColour(canvas), dark ? QStringLiteral("#1e1e23") : QStringLiteral("#f0f0f2"));
        // A later switch still reaches the page.
        canvas.setDarkAppearance(!dark);
        EXPECT_EQ(checkerColour(canvas), dark ? QStringLiteral("#f0f0f2") : QStringLiteral("#1e1e23"));
    }
}

TEST(CanvasPageSettings, ARefusalNoteStaysClearOfTheCoveredEdges)
{
    SVGCanvas canvas(QRect(0, 0, 900, 600));
    canvas.setCoveredEdges(292, 332);
    awaitError(canvas.load(QStringLiteral("<svg><g></svg>")));
    const double width = pageEval(canvas, QStringLiteral("window.innerWidth")).toDouble();
    ASSERT_EQ(width, 900);
    const QVariantList box =
        pageEval(canvas, QStringLiteral("(function(){var r=document.getElementById('norv-problem').getBoundingClientRect();"
                                        "return [r.left, r.right, r.width];})()"))
            .toList();
    ASSERT_EQ(box.size(), 3);
    EXPECT_GE(box[0].toDouble(), 292);
    EXPECT_LE(box[1].toDouble(), width - 332);
    EXPECT_GT(box[2].toDouble(), 150) << "the note should use the room it has";

    // Panels closed: the note is centred in the whole view again.
    canvas.setCoveredEdges(0, 0);
    const QVariantList wide =
        pageEval(canvas, QStringLiteral("(function(){var r=document.getElementById('norv-problem').getBoundingClientRect();"
                                        "return [r.left, r.right];})()"))
            .toList();
    ASSERT_EQ(wide.size(), 2);
    EXPECT_NEAR(wide[0].toDouble() + wide[1].toDouble(), width, 2);
}

TEST(CanvasPageSettings, AHeldDrawingShowsOnlyOnceItsZoomIsLaid)
{
    const QString visibility = QStringLiteral("document.getElementById('wrap').style.visibility");
    SVGCanvas plain;
    await(plain.load(kIcon));
    EXPECT_EQ(pageEval(plain, visibility).toString(), QString()) << "a canvas without the hold shows at once";

    SVGCanvas canvas;
    canvas.setHoldsDrawingUntilTransform(true);
    await(canvas.load(kIcon));
    EXPECT_EQ(pageEval(canvas, visibility).toString(), QStringLiteral("hidden"));
    await(canvas.setTransform(2, QSizeF(0, 0)));
    EXPECT_EQ(pageEval(canvas, visibility).toString(), QString());
    EXPECT_EQ(pageEval(canvas, QStringLiteral("document.querySelector('#wrap svg').getAttribute('width')")).toString(),
              QStringLiteral("80"));
    // A replaced document is held again.
    await(canvas.replaceDocument(kIcon));
    EXPECT_EQ(pageEval(canvas, visibility).toString(), QStringLiteral("hidden"));
}

TEST(CanvasPageSettings, ADrawingLoadedWithItsViewShowsWithItFromTheInsertionOn)
{
    const QString icon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                        R"(<rect width="20" height="20" fill="#ff0000"/>)"
                                        R"(<rect x="20" width="20" height="20" fill="#00ff00"/></svg>)");
    SVGCanvas::View view;
    view.zoom = 2;
    view.pan = QSizeF(5, -3);
    view.mode = ColorBlindMode::achromatopsia;
    view.hiddenColors = {QStringLiteral("#ff0000")};
    struct Case {
        const char* what;
        bool startedAhead;
    } cases[] = {{"a fresh page", false}, {"the page started ahead", true}};
    for (const Case& c : cases) {
        SVGCanvas canvas;
        canvas.setHoldsDrawingUntilTransform(true);
        if (c.startedAhead)
            canvas.startPage();
        await(canvas.loadShowing(icon, view));
        // Read in one page step: nothing of the view may come after the insertion.
        const QVariantList shown =
            pageEval(canvas, QStringLiteral("(function(){var w=document.getElementById('wrap'),"
                                            "s=w.querySelector('svg');return [w.style.visibility,"
                                            "s.getAttribute('width'),s.getAttribute('height'),w.style.transform,"
                                            "w.style.filter,document.querySelectorAll('[data-norv-color-hidden]').length];})()"))
                .toList();
        ASSERT_EQ(shown.size(), 6) << c.what;
        EXPECT_EQ(shown[0].toString(), QString()) << c.what << ": a held drawing shows once its zoom is on";
        EXPECT_EQ(shown[1].toString(), QStringLiteral("80")) << c.what;
        EXPECT_EQ(shown[2].toString(), QStringLiteral("40")) << c.what;
        EXPECT_EQ(shown[3].toString(), QStringLiteral("translate(5px, -3px)")) << c.what;
        EXPECT_TRUE(shown[4].toString().contains(QLatin1String("achromatopsia"))) << c.what;
        EXPECT_EQ(shown[5].toInt(), 1) << c.what << ": the red square is hidden";
        // The view stays out of the document.
        EXPECT_EQ(await(canvas.currentSVG()), icon) << c.what;
    }

    // A zoom set while the page is on its way is the one the drawing first shows with.
    SVGCanvas later;
    later.setHoldsDrawingUntilTransform(true);
    QFuture<void> loading = later.loadShowing(icon, view);
    later.setTransform(3, QSizeF(0, 0));
    await(loading);
    EXPECT_EQ(pageEval(later, QStringLiteral("document.querySelector('#wrap svg').getAttribute('width') + ' ' + "
                                             "document.getElementById('wrap').style.visibility"))
                  .toString(),
              QStringLiteral("120 "));

    // A refused document is not shown, and its view is not laid on anything.
    SVGCanvas refused;
    refused.setHoldsDrawingUntilTransform(true);
    awaitError(refused.loadShowing(QStringLiteral("<svg><g></svg>"), view));
    EXPECT_TRUE(pageEval(refused, QStringLiteral("!!document.getElementById('norv-problem')")).toBool());
    EXPECT_EQ(pageEval(refused, QStringLiteral("document.getElementById('wrap').style.transform")).toString(), QString());
}

TEST(CanvasPageSettings, TheFirstDocumentGoesIntoThePageStartedAhead)
{
    SVGCanvas canvas;
    canvas.setShowsCheckerboard(true);
    int navigations = 0;
    QObject::connect(canvas.page(), &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            ++navigations;
    });
    canvas.startPage();
    const bool started = spinUntil([&] { return pageEval(canvas, QStringLiteral("!!document.getElementById('wrap')")).toBool(); }, kLastResortMs);
    ASSERT_TRUE(started) << navigations << " " << canvas.page()->url().toString().toStdString() << " "
                         << pageEval(canvas, QStringLiteral("document.documentElement.outerHTML.slice(0,200)")).toString().toStdString();
    EXPECT_EQ(navigations, 1);
    await(canvas.load(kIcon));
    EXPECT_EQ(navigations, 1) << "the first document made a navigation of its own";
    EXPECT_EQ(await(canvas.currentSVG()), kIcon);
    EXPECT_TRUE(pageEval(canvas, QStringLiteral("document.body.className")).toString().contains("norv-checker"));
    // Later loads start a fresh page as before.
    await(canvas.load(kIcon));
    EXPECT_EQ(navigations, 2);

    // A document asked for while the page started ahead is still on its way waits for it.
    SVGCanvas early;
    early.startPage();
    await(early.load(kIcon));
    EXPECT_EQ(await(early.currentSVG()), kIcon);
}
