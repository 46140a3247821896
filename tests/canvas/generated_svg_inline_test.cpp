// What the web targets generate from an attack document, inlined into a real web page with
// scripts on, runs nothing and requests nothing: neither on load nor when its links, shapes
// and buttons are clicked. Pages hold the CSS-variable SVG files as they stand, the same files compiled as
// Vue templates in the page (as SVG-as-component loaders compile them), and the markup
// React, React Native and Vue components render to on the server. The same pages with the
// attack documents themselves show that the probe sees script when there is some.
// Ids stay each instance's own on a page that holds several roots.
// Code generation headers come before Qt's, whose "emit" keyword macro would otherwise
// swallow the targets' emit().
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"
#include "event_wait.h"

#include "fragment_values.h"
#include "script_attacks.h"
#include "test_data.h"
#include "web_toolchain_support.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace norv;
namespace fs = std::filesystem;

namespace {

// Probe numbers: the attack's index, plus a thousand times the colour mode's.
constexpr int kModeStride = 1000;

// Counts every request a page makes to an address (on the wire, it would reach the network)
// and blocks it: probe hosts "n<number>.evil.test" by their number, any other address whole.
class RequestCounter : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        // What a page holds itself (its own text, embedded data, frames made of markup).
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob") ||
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeFavicon)
            return;
        info.block(true);
        static const QRegularExpression probe(QStringLiteral("^n(\\d+)\\.evil\\.test$"));
        const auto match = probe.match(url.host());
        if (match.hasMatch())
            fetched.insert(match.captured(1).toInt());
        else
            others.insert(url.toString().toStdString());
    }
    std::set<int> fetched;
    std::set<std::string> others;
};

// What markup did in a page: the payloads that ran and the probe hosts it requested, as
// sorted probe numbers, and any other address it requested.
struct PageEffects {
    std::set<int> ran;
    std::set<int> fetched;
    std::set<std::string> otherRequests;
};

// A piece of markup and the probe number of the frame that holds it.
struct Piece {
    int probe = -1;
    std::string markup;
};

// What every piece of markup does once inlined in a page of its own frame (each frame's
// document made of the piece alone, its base address on the piece's probe host, so that
// whatever it requests, the page itself included, names the piece), the page has loaded,
// and every link, button and shape in every frame has been clicked.
PageEffects effectsInPage(const std::vector<Piece>& pieces)
{
    QString frames;
    for (const auto& piece : pieces) {
        const QString base = piece.probe < 0 ? QString()
                                             : QStringLiteral("<head><base href=\"http://n%1.evil.test/host/page.html\"></head>")
                                                   .arg(piece.probe);
        const QString document = QStringLiteral("<!doctype html><html>") + base + QStringLiteral("<body>") +
                                 QString::fromStdString(piece.markup) + QStringLiteral("</body></html>");
        frames += QStringLiteral("<iframe srcdoc=\"") + document.toHtmlEscaped() + QStringLiteral("\"></iframe>");
    }
    QWebEngineProfile profile; // off the record: nothing cached between pages
    RequestCounter requests;
    profile.setUrlRequestInterceptor(&requests);
    QWebEnginePage page(&profile);
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    const QString html =
        QStringLiteral("<!doctype html><html><body><script>window.ran = []; window.pwned = n => ran.push(n);</script>") +
        frames + QStringLiteral("</body></html>");
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(QStringLiteral("http://norv.invalid/")));
    if (!loaded.wait(norv::test::kLastResortMs))
        return {{-1}, {}, {}};
    const auto run = [&](const QString& script) {
        QVariant result;
        bool done = false;
        page.runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        (void)waitUntil([&] { return done; });
        return result;
    };
    run(QStringLiteral("for (const f of document.querySelectorAll('iframe')) f.contentDocument && "
                       "f.contentDocument.querySelectorAll('a, path, rect, use, text, button, img').forEach(e => "
                       "e.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})));"));
    runEventsFor(1500); // animations begin, frames load, navigations would start
    PageEffects effects;
    for (const QVariant& n : run(QStringLiteral("window.ran")).toList())
        effects.ran.insert(n.toInt());
    effects.fetched = requests.fetched;
    effects.otherRequests = requests.others;
    return effects;
}

// Runs a script in the page and waits for its result (a last-resort bound of a minute).
QVariant runInPage(QWebEnginePage& page, const QString& script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    // Woken by the engine's events: a poll that sleeps between them starves the page's
    // work, and writing a few dozen frames then waits seconds on nothing.
    (void)waitUntil([&] { return done; });
    return result;
}

// The text as a JavaScript literal that cannot end the script that holds it.
QString scriptLiteral(const std::vector<std::string>& texts)
{
    QJsonArray list;
    for (const auto& text : texts)
        list.append(QString::fromStdString(text));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)).replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
}

// What each text does once compiled as a Vue template by Vue's own compiler in a page (its
// full browser build) and mounted there, each in an app and an element of its own; -2 among
// the payloads that ran when `allMount` and one did not mount.
PageEffects effectsAsVueTemplates(const fs::path& toolchain, const std::vector<std::string>& templates, bool allMount)
{
    QWebEngineProfile profile;
    RequestCounter requests;
    profile.setUrlRequestInterceptor(&requests);
    QWebEnginePage page(&profile);
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QStringLiteral("<!doctype html><html><body><script>window.ran = []; window.pwned = n => ran.push(n);"
                                "</script></body></html>"),
                 QUrl(QStringLiteral("http://norv.invalid/")));
    if (!loaded.wait(norv::test::kLastResortMs))
        return {{-1}, {}, {}};
    runInPage(page, QString::fromStdString(test::readFile(toolchain / "node_modules/vue/dist/vue.global.js")) +
                        QStringLiteral("\n;1"));
    const QVariant mounted = runInPage(
        page, QStringLiteral("(function (templates) { let n = 0; for (const template of templates) {"
                             "  const host = document.createElement('div'); document.body.appendChild(host);"
                             "  try { const app = Vue.createApp({ template }); app.config.warnHandler = () => {};"
                             "        app.mount(host); ++n; } catch (e) {} }"
                             "  return n; })(") +
                  scriptLiteral(templates) + QStringLiteral(")"));
    PageEffects effects;
    if (allMount && mounted.toInt() != static_cast<int>(templates.size()))
        effects.ran.insert(-2);
    for (const QVariant& n : runInPage(page, QStringLiteral("window.ran")).toList())
        effects.ran.insert(n.toInt());
    runEventsFor(500); // requests the mounted markup starts
    effects.fetched = requests.fetched;
    effects.otherRequests = requests.others;
    return effects;
}

std::string describe(const std::set<int>& ran)
{
    const auto& attacks = test::scriptAttacks();
    std::string out;
    for (int n : ran) {
        const int attack = n % kModeStride;
        out += "\n  " + (attack >= 0 && attack < static_cast<int>(attacks.size()) ? attacks[attack].label
                                                                                   : std::to_string(n)) +
               " (" + std::string(rawValue(allCodegenColorModes()[static_cast<std::size_t>(n / kModeStride)])) + ")";
    }
    return out;
}

TEST(GeneratedWebCodeInPage, WhatTheWebTargetsMakeOfAnAttackRunsNothingInAPage)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const auto& attacks = test::scriptAttacks();

    // The probe works: every attack written to run from its source runs when inlined.
    std::vector<Piece> sources;
    std::set<int> expected;
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        sources.push_back({static_cast<int>(i), test::withPageProbe(attacks[i].svg, static_cast<int>(i))});
        if (attacks[i].runsInPage)
            expected.insert(static_cast<int>(i));
    }
    const PageEffects fromSources = effectsInPage(sources);
    std::set<int> missed, unfetched;
    for (int i : expected)
        if (!fromSources.ran.count(i))
            missed.insert(i);
    for (std::size_t i = 0; i < attacks.size(); ++i)
        if (attacks[i].fetchesInPage && !fromSources.fetched.count(static_cast<int>(i)))
            unfetched.insert(static_cast<int>(i));
    EXPECT_TRUE(missed.empty()) << "the probe did not see these attacks run from their source:" << describe(missed);
    EXPECT_TRUE(unfetched.empty()) << "the page saw no request from the source of these attacks:" << describe(unfetched);
    std::vector<std::string> templates;
    std::set<int> expectedAsTemplates;
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        // The document's own markup, as a loader hands a file to the compiler.
        templates.push_back(test::withPageProbe(attacks[i].svg, static_cast<int>(i)));
        if (attacks[i].runsAsTemplate)
            expectedAsTemplates.insert(static_cast<int>(i));
    }
    const std::set<int> fromTemplates = effectsAsVueTemplates(*toolchain, templates, false).ran;
    ASSERT_FALSE(expectedAsTemplates.empty());
    for (int i : expectedAsTemplates)
        EXPECT_TRUE(fromTemplates.count(i)) << "the probe did not see this attack run as a template: "
                                            << attacks[static_cast<std::size_t>(i)].label;

    // Each target's pieces of every attack in every mode, the page of each target apart.
    std::map<std::string, std::vector<Piece>> pieces; // by target folder
    test::ToolchainScratch scratch(*toolchain);
    std::vector<fs::path> bundles; // by mode
    for (std::size_t m = 0; m < allCodegenColorModes().size(); ++m) {
        std::vector<CodegenJob> jobs;
        for (std::size_t i = 0; i < attacks.size(); ++i)
            jobs.push_back({"attack " + std::to_string(i),
                            std::make_shared<SVGDocument>(SVGParser().parse(test::withPageProbe(
                                attacks[i].svg, static_cast<int>(m * kModeStride + i))))});
        const CodegenOptions options{allCodegenColorModes()[m], {{"#ff0000", "brand"}, {"#000000", "ink"}}, "--icon-",
                                     IdentifierStyle::automatic, false, "Icons.xcassets"};
        const auto outputs = CodegenEngine().preview(jobs,
                                                     {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                                      CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC},
                                                     options, std::nullopt, false)
                                 .outputs;
        const fs::path bundle = scratch.path() / std::string(rawValue(allCodegenColorModes()[m]));
        CodegenEngine::write(outputs, bundle);
        // Outputs come in job order; a rendered component is named after its job's number.
        const int modeProbe = static_cast<int>(m) * kModeStride;
        int job = 0;
        for (const auto& out : outputs)
            if (out.relativePath.rfind("svg/", 0) == 0)
                pieces["svg"].push_back({modeProbe + job++, out.contents});
        bundles.push_back(bundle);
    }
    // Every mode's components of every framework rendered in one toolchain run.
    std::vector<test::RenderRun> runs;
    for (const char* framework : {"react", "react-native", "vue"})
        for (const fs::path& bundle : bundles)
            runs.push_back({framework, bundle, bundle / (std::string("rendered-") + framework)});
    const auto r = test::renderComponentsOfRuns(*toolchain, runs);
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
    for (const char* framework : {"react", "react-native", "vue"}) {
        for (std::size_t m = 0; m < bundles.size(); ++m) {
            const int modeProbe = static_cast<int>(m) * kModeStride;
            for (const auto& entry : fs::directory_iterator(bundles[m] / (std::string("rendered-") + framework))) {
                const std::string stem = entry.path().stem().string();
                const auto digits = stem.find_first_of("0123456789");
                ASSERT_NE(digits, std::string::npos) << entry.path();
                pieces[framework].push_back({modeProbe + std::stoi(stem.substr(digits)), test::readFile(entry.path())});
            }
        }
    }
    for (const auto& [target, markup] : pieces) {
        ASSERT_EQ(markup.size(), attacks.size() * allCodegenColorModes().size()) << target;
        const PageEffects effects = effectsInPage(markup);
        EXPECT_TRUE(effects.ran.empty()) << target << " ran script in a page:" << describe(effects.ran);
        EXPECT_TRUE(effects.fetched.empty()) << target << " made requests in a page:" << describe(effects.fetched);
        for (const auto& url : effects.otherRequests)
            ADD_FAILURE() << target << " requested " << url << " in a page";
    }
    std::vector<std::string> svgFiles;
    for (const auto& piece : pieces["svg"])
        svgFiles.push_back(piece.markup);
    const PageEffects asTemplates = effectsAsVueTemplates(*toolchain, svgFiles, true);
    EXPECT_TRUE(asTemplates.ran.empty()) << "svg compiled as Vue templates ran script in a page:" << describe(asTemplates.ran);
    EXPECT_TRUE(asTemplates.fetched.empty()) << "svg compiled as Vue templates made requests in a page:"
                                             << describe(asTemplates.fetched);
    for (const auto& url : asTemplates.otherRequests)
        ADD_FAILURE() << "svg compiled as Vue templates requested " << url << " in a page";
}

// The seeded links and url() values on the URL parser's turning points through the web
// targets, each piece in a frame whose base is its own probe host: no output requests
// anything, the page itself included, while an image of "#a" in a source requests the page.
TEST(GeneratedWebCodeInPage, WhatTheWebTargetsMakeOfFragmentValuesRequestsNothing)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const auto cases = test::fragmentCases(66, 150);
    const auto describeCases = [&](const std::set<int>& probes) {
        std::string out;
        for (int n : probes)
            out += "\n  " + (n >= 0 && n < static_cast<int>(cases.size()) ? cases[static_cast<std::size_t>(n)].label + "\n" +
                                                                           cases[static_cast<std::size_t>(n)].svg
                                                                     : std::to_string(n));
        return out;
    };
    std::vector<Piece> sources;
    std::vector<CodegenJob> jobs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        sources.push_back({static_cast<int>(i), cases[i].svg});
        jobs.push_back({"value " + std::to_string(i), std::make_shared<SVGDocument>(SVGParser().parse(cases[i].svg))});
    }
    // The probe works: a plain image of "#a" requests the page it stands in.
    const PageEffects fromSources = effectsInPage(sources);
    std::size_t images = 0;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].plain && (cases[i].place == "image href" || cases[i].place == "image xlink:href")) {
            ++images;
            EXPECT_TRUE(fromSources.fetched.count(static_cast<int>(i))) << "no request from " << cases[i].label;
        }
    EXPECT_EQ(images, 2u);
    ::testing::Test::RecordProperty("sourcesThatRequested", static_cast<int>(fromSources.fetched.size()));

    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    const auto outputs = CodegenEngine()
                             .preview(jobs,
                                      {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                       CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC},
                                      CodegenOptions{}, std::nullopt, false)
                             .outputs;
    CodegenEngine::write(outputs, bundle);
    std::map<std::string, std::vector<Piece>> pieces;
    int job = 0;
    for (const auto& out : outputs)
        if (out.relativePath.rfind("svg/", 0) == 0)
            pieces["svg"].push_back({job++, out.contents});
    std::vector<test::RenderRun> runs;
    for (const char* framework : {"react", "react-native", "vue"})
        runs.push_back({framework, bundle, scratch.path() / (std::string("rendered-") + framework)});
    const auto r = test::renderComponentsOfRuns(*toolchain, runs);
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
    for (const auto& run : runs) {
        const std::string& framework = run.framework;
        for (const auto& entry : fs::directory_iterator(run.out)) {
            const std::string stem = entry.path().stem().string();
            const auto digits = stem.find_first_of("0123456789");
            ASSERT_NE(digits, std::string::npos) << entry.path();
            pieces[framework].push_back({std::stoi(stem.substr(digits)), test::readFile(entry.path())});
        }
    }
    for (const auto& [target, markup] : pieces) {
        ASSERT_EQ(markup.size(), cases.size()) << target;
        const PageEffects effects = effectsInPage(markup);
        EXPECT_TRUE(effects.ran.empty()) << target << " ran script in a page:" << describeCases(effects.ran);
        EXPECT_TRUE(effects.fetched.empty()) << target << " made requests in a page:" << describeCases(effects.fetched);
        for (const auto& url : effects.otherRequests)
            ADD_FAILURE() << target << " requested " << url << " in a page";
    }
}

// Two icons whose sources name their gradients alike, each drawn with a gradient of its own.
const char* const kTwinGradients[] = {
    R"~(<svg viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><defs><linearGradient id="paint0" x1="0" y1="0" x2="16" y2="0" gradientUnits="userSpaceOnUse"><stop stop-color="#ff0000"/><stop offset="1" stop-color="#ffff00"/></linearGradient></defs><rect width="16" height="16" fill="url(#paint0)"/></svg>)~",
    R"~(<svg viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><defs><linearGradient id="paint0" x1="0" y1="0" x2="0" y2="16" gradientUnits="userSpaceOnUse"><stop stop-color="#0000ff"/><stop offset="1" stop-color="#00ffff"/></linearGradient></defs><circle cx="8" cy="8" r="8" fill="url(#paint0)"/></svg>)~",
};

// The view's picture once three grabs in a row agree (a last-resort bound of a minute).
QImage settledShot(QWebEngineView& view)
{
    QImage last;
    int same = 0;
    QDeadlineTimer deadline(60000);
    while (same < 3 && !deadline.hasExpired()) {
        runEventsFor(100);
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        same = shot == last ? same + 1 : 0;
        last = shot;
    }
    return last;
}

// The picture of a page made of the markup, the view loaded and painted.
QImage pagePicture(QWebEngineView& view, const std::string& body)
{
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.setHtml(QStringLiteral("<!doctype html><html><body style=\"margin:0;background:#fff\">") +
                     QString::fromStdString(body) + QStringLiteral("</body></html>"),
                 QUrl(QStringLiteral("http://norv.invalid/")));
    if (!loaded.wait(norv::test::kLastResortMs))
        return {};
    return settledShot(view);
}

// Pixels of a size × size square, at `inA` in a and at `inB` in b, whose channels differ by
// more than 48 of 255.
int squarePixelsOff(const QImage& a, QPoint inA, const QImage& b, QPoint inB, int size)
{
    int off = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QColor ca = a.pixelColor(inA + QPoint(x, y)), cb = b.pixelColor(inB + QPoint(x, y));
            off += std::max({std::abs(ca.red() - cb.red()), std::abs(ca.green() - cb.green()),
                             std::abs(ca.blue() - cb.blue())}) > 48;
        }
    return off;
}

// Pixels of the 64 × 64 top-left corner whose channels differ by more than 48 of 255.
int cornerPixelsOff(const QImage& a, const QImage& b)
{
    if (a.width() < 64 || a.height() < 64 || a.size() != b.size())
        return 64 * 64;
    return squarePixelsOff(a, {0, 0}, b, {0, 0}, 64);
}

// A page with two roots (islands, micro-frontends, two server renders) or two inlined files,
// the first hidden: the visible icon paints with its own gradient, as it does alone. The
// components keep their roots apart by idPrefix; the CSS-variable SVG files, by their ids.
TEST(GeneratedWebCodeInPage, TwoRootsOnOnePageEachPaintWithTheirOwnGradient)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const std::vector<CodegenJob> jobs{
        {"first", std::make_shared<SVGDocument>(SVGParser().parse(kTwinGradients[0]))},
        {"second", std::make_shared<SVGDocument>(SVGParser().parse(kTwinGradients[1]))}};
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    const auto outputs = CodegenEngine()
                             .preview(jobs,
                                      {CodegenTargetKind::cssVarSVG, CodegenTargetKind::reactTSX,
                                       CodegenTargetKind::reactNative, CodegenTargetKind::vueSFC},
                                      CodegenOptions{}, std::nullopt, false)
                             .outputs;
    CodegenEngine::write(outputs, bundle);

    // (target, the hidden root's markup, the visible root's)
    std::vector<std::tuple<std::string, std::string, std::string>> pages;
    const auto sized = [](std::string svg) {
        const auto at = svg.find("<svg ");
        return at == std::string::npos ? svg : svg.insert(at + 5, "width=\"64\" height=\"64\" ");
    };
    pages.emplace_back("svg", sized(test::readFile(bundle / "svg/first.svg")), sized(test::readFile(bundle / "svg/second.svg")));
    for (const char* framework : {"react", "react-native", "vue"}) {
        std::string roots[2];
        bool rendered = true;
        for (int r = 0; r < 2 && rendered; ++r) {
            // Each render is a root of its own, as on a page of islands.
            const fs::path out = scratch.path() / (std::string(framework) + std::to_string(r));
            const auto result = test::renderComponents(*toolchain, bundle, framework, out,
                                                       r == 0 ? R"({"size": 64, "idPrefix": "island-a"})"
                                                              : R"({"size": 64, "idPrefix": "island-b"})");
            rendered = result.status == 0;
            EXPECT_TRUE(rendered) << framework << ": " << result.output.substr(0, 4000);
            if (rendered)
                roots[r] = test::readFile(out / (r == 0 ? "First.svg" : "Second.svg"));
        }
        if (rendered)
            pages.emplace_back(framework, roots[0], roots[1]);
    }

    QWebEngineView view;
    view.resize(200, 200);
    view.show();
    // The ways a page hides a root: out of the layout, invisible, moved out of sight.
    const char* const hidings[] = {"display:none", "position:absolute;visibility:hidden",
                                   "position:absolute;left:-1000px"};
    for (const auto& [target, hidden, visible] : pages) {
        const QImage alone = pagePicture(view, "<div>" + visible + "</div>");
        // The icon drew at all: its blue centre.
        ASSERT_FALSE(alone.isNull());
        EXPECT_GT(alone.pixelColor(32, 32).blue(), 128) << target << ": the icon did not draw alone";
        for (const char* hiding : hidings) {
            const QImage together =
                pagePicture(view, "<div style=\"" + std::string(hiding) + "\">" + hidden + "</div><div>" + visible + "</div>");
            EXPECT_LE(cornerPixelsOff(alone, together), 20)
                << target << ": the visible root paints otherwise beside one hidden by " << hiding << ":\n"
                << hidden << "\n" << visible;
        }
    }
}

// Two icons a design tool exported with the same ids and class names, which their sheets
// select, each in colours of its own: a class the other's sheet names too, another only the
// other's sheet names, and one that matches its own sheet only without case (on a page
// without a doctype).
const char* const kTwinSheets[] = {
    R"~(<svg viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><style>#p{fill:#ff0000} #q{fill:url(#g)} .st0{fill:#ff8000}</style><defs><linearGradient id="g" x2="1"><stop stop-color="#00ff00"/><stop offset="1" stop-color="#ffff00"/></linearGradient></defs><rect id="p" width="8" height="16"/><rect id="q" x="8" width="8" height="8"/><rect class="St0" x="8" y="8" width="4" height="8"/><rect class="st2" x="12" y="8" width="4" height="8"/></svg>)~",
    R"~(<svg viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><style>#p{fill:#0000ff} #q{fill:url(#g)} .st0{fill:#008000} .st2{fill:#800080}</style><defs><linearGradient id="g" y2="1"><stop stop-color="#ff00ff"/><stop offset="1" stop-color="#00ffff"/></linearGradient></defs><circle id="p" cx="4" cy="8" r="4"/><circle id="q" cx="12" cy="4" r="3.5"/><circle class="st0" cx="12" cy="12" r="3.5"/><rect class="st2" x="8" y="15" width="8" height="1"/></svg>)~",
};

// Pairs of different prefixes two instances on one page may have: differing only in case (a
// page without a doctype matches id selectors without case), and seeded ones.
std::vector<std::pair<std::string, std::string>> prefixPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs{
        {"Nav", "nav"}, {"A", "a"}, {"aB", "Ab"}, {"X1", "x1"}, {"sidebar-back", "sidebar back"},
        {"\xC3\x89", "\xC3\xA9"}, // É, é
        {"a", "_61_"},   {"q-Z", "q-z"}};
    std::mt19937 random(66);
    const std::string alphabet = "aAbBzZ09_- ";
    while (pairs.size() < 20) {
        std::string a;
        for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n)
            a += alphabet[random() % alphabet.size()];
        // The other flips the case of some letters, or is drawn afresh.
        std::string b = a;
        if (random() % 4) {
            for (char& c : b)
                if (std::isalpha(static_cast<unsigned char>(c)) && random() % 2)
                    c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        } else {
            b.clear();
            for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n)
                b += alphabet[random() % alphabet.size()];
        }
        if (a != b)
            pairs.emplace_back(a, b);
    }
    return pairs;
}

// Two instances of two icons with any two different prefixes, on pages with and without a
// doctype: each draws exactly as it does alone on such a page (with a prefix of its own). Every
// page is a frame of its own, its document written by the page's parser (so that one without
// a doctype is in quirks mode, which a srcdoc frame never is), all frames in one view.
TEST(GeneratedWebCodeInPage, TwoInstancesWithAnyTwoPrefixesDrawAsAloneWithAndWithoutADoctype)
{
    std::string why;
    const auto toolchain = test::webToolchain(why);
    if (!toolchain)
        GTEST_SKIP() << why;
    const std::vector<CodegenJob> jobs{
        {"first", std::make_shared<SVGDocument>(SVGParser().parse(kTwinSheets[0]))},
        {"second", std::make_shared<SVGDocument>(SVGParser().parse(kTwinSheets[1]))}};
    test::ToolchainScratch scratch(*toolchain);
    const fs::path bundle = scratch.path() / "bundle";
    CodegenEngine::write(CodegenEngine()
                             .preview(jobs,
                                      {CodegenTargetKind::reactTSX, CodegenTargetKind::reactNative,
                                       CodegenTargetKind::vueSFC},
                                      CodegenOptions{}, std::nullopt, false)
                             .outputs,
                         bundle);
    const auto pairs = prefixPairs();
    const std::string alone = "alone";
    std::vector<std::string> prefixes{alone};
    for (const auto& [a, b] : pairs)
        for (const auto& p : {a, b})
            if (std::find(prefixes.begin(), prefixes.end(), p) == prefixes.end())
                prefixes.push_back(p);
    QJsonArray props;
    for (const auto& p : prefixes)
        props.append(QJsonObject{{"size", 48}, {"idPrefix", QString::fromStdString(p)}});
    const std::string propsJSON = QJsonDocument(props).toJson(QJsonDocument::Compact).toStdString();

    constexpr int kSize = 48;
    const char* const modes[] = {"<!doctype html>", ""};
    // Frames of two icons' width, four to a row: each icon alone in each mode, then each pair
    // together in each mode.
    const auto frameX = [&](std::size_t frame, int which) { return static_cast<int>(frame % 4) * 2 * kSize + which * kSize; };
    const auto frameY = [&](std::size_t frame) { return static_cast<int>(frame / 4) * kSize; };
    const std::size_t frameCount = 4 + 2 * pairs.size();
    QWebEngineView view;
    view.resize(4 * 2 * kSize, static_cast<int>((frameCount + 3) / 4) * kSize);
    view.show();
    for (const char* framework : {"react", "react-native", "vue"}) {
        const fs::path out = scratch.path() / framework;
        const auto r = test::renderComponentsWithEachProps(*toolchain, bundle, framework, out, propsJSON);
        ASSERT_EQ(r.status, 0) << framework << ": " << r.output.substr(0, 4000);
        const auto markup = [&](const std::string& prefix, const char* name) {
            const auto at = std::find(prefixes.begin(), prefixes.end(), prefix) - prefixes.begin();
            return test::readFile(out / std::to_string(at) / (std::string(name) + ".svg"));
        };
        const std::string spacer = "<div style=\"width:48px;height:48px\"></div>";
        const auto page = [&](const char* mode, const std::string& first, const std::string& second) {
            return std::string(mode) + "<html><body style=\"margin:0;background:#fff\"><div style=\"display:flex\">" +
                   first + second + "</div></body></html>";
        };
        std::vector<std::string> frames;
        for (const char* mode : modes) {
            frames.push_back(page(mode, markup(alone, "First"), spacer));
            frames.push_back(page(mode, spacer, markup(alone, "Second")));
        }
        for (const auto& [a, b] : pairs)
            for (const char* mode : modes)
                frames.push_back(page(mode, markup(a, "First"), markup(b, "Second")));
        ASSERT_EQ(frames.size(), frameCount);
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.setHtml(QStringLiteral("<!doctype html><html><body style=\"margin:0;line-height:0\"></body></html>"),
                     QUrl(QStringLiteral("http://norv.invalid/")));
        ASSERT_TRUE(loaded.wait(norv::test::kLastResortMs));
        runInPage(*view.page(),
                  QStringLiteral("for (const html of ") + scriptLiteral(frames) +
                      QStringLiteral(") { const f = document.createElement('iframe');"
                                     " f.style.cssText = 'border:0;width:96px;height:48px;display:inline-block;vertical-align:top';"
                                     " document.body.appendChild(f);"
                                     " f.contentDocument.open(); f.contentDocument.write(html); f.contentDocument.close(); } 1"));
        const QStringList compat =
            runInPage(*view.page(), QStringLiteral("Array.from(document.querySelectorAll('iframe'), f => f.contentDocument.compatMode)"))
                .toStringList();
        ASSERT_EQ(compat.size(), static_cast<int>(frameCount));
        const auto quirks = [](std::size_t frame) { return frame < 4 ? frame >= 2 : (frame - 4) % 2 == 1; };
        for (std::size_t i = 0; i < frameCount; ++i)
            ASSERT_EQ(compat[static_cast<int>(i)], quirks(i) ? QStringLiteral("BackCompat") : QStringLiteral("CSS1Compat"))
                << framework << " frame " << i;
        const QImage shot = settledShot(view);
        ASSERT_EQ(shot.width(), 4 * 2 * kSize);
        // Pixels of one icon's square that differ between two frames.
        const auto pixelsOff = [&](std::size_t together, std::size_t aloneFrame, int which) {
            return squarePixelsOff(shot, {frameX(together, which), frameY(together)}, shot,
                                   {frameX(aloneFrame, which), frameY(aloneFrame)}, kSize);
        };
        for (std::size_t m = 0; m < 2; ++m) {
            // The icons drew at all: the first's red half, the second's blue circle.
            EXPECT_GT(shot.pixelColor(frameX(2 * m, 0) + 12, frameY(2 * m) + kSize / 2).red(), 200) << framework;
            EXPECT_GT(shot.pixelColor(frameX(2 * m + 1, 1) + 12, frameY(2 * m + 1) + kSize / 2).blue(), 200) << framework;
        }
        for (std::size_t p = 0; p < pairs.size(); ++p)
            for (std::size_t m = 0; m < 2; ++m) {
                const std::string label = std::string(framework) + " with '" + pairs[p].first + "' and '" +
                                          pairs[p].second + "'" + (m ? " without a doctype" : " with a doctype");
                const std::size_t together = 4 + 2 * p + m;
                EXPECT_EQ(pixelsOff(together, 2 * m, 0), 0) << label << ": the first draws otherwise beside the second";
                EXPECT_EQ(pixelsOff(together, 2 * m + 1, 1), 0) << label << ": the second draws otherwise beside the first";
            }
    }
}

} // namespace
