// The generated CSS-variable SVG of a hostile icon, inlined into a real web page with
// scripts on, runs nothing: neither on load nor when its links are followed. The same page
// with the source document inlined shows that the probe sees script when there is some.
// Code generation headers come before Qt's, whose "emit" keyword macro would otherwise
// swallow the targets' emit().
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Every payload reports to the page that holds it by pushing a word onto top.ran.
const char* const kHostile =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:q="http://www.w3.org/1999/xlink" width="40" height="40" onload="top.ran.push('onload')">)~"
    R"~(<script>top.ran.push('script')</script>)~"
    R"~(<foreignObject width="40" height="40"><iframe xmlns="http://www.w3.org/1999/xhtml" srcdoc="&lt;script&gt;top.ran.push('srcdoc')&lt;/script&gt;"/>)~"
    R"~(<iframe xmlns="http://www.w3.org/1999/xhtml" src="javascript:top.ran.push('iframe-src')"/>)~"
    R"~(<form xmlns="http://www.w3.org/1999/xhtml" action="javascript:top.ran.push('form')"><button id="go">go</button></form></foreignObject>)~"
    R"~(<a q:href="javascript:top.ran.push('q-href')"><rect class="hit" width="9" height="9"/></a>)~"
    R"~(<a href="#x"><set attributeName="href" to="javascript:top.ran.push('set')"/><rect class="hit" x="10" width="9" height="9"/></a>)~"
    R"~(<a href="#y"><animate attributeName="href" values="javascript:top.ran.push('animate')" dur="1s" fill="freeze"/><rect class="hit" x="20" width="9" height="9"/></a>)~"
    R"~(<path d="M0 20h40v20z" fill="#ff0000" onclick="top.ran.push('onclick')"/></svg>)~";

// What ran once the SVG text is inlined in a page, it has loaded, and every link, button
// and shape in it has been clicked.
QString ranInPage(const std::string& svg)
{
    QWebEnginePage page;
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    const QString html = QStringLiteral("<!doctype html><html><body><script>window.ran = [];</script>") +
                         QString::fromStdString(svg) + QStringLiteral("</body></html>");
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(QStringLiteral("http://norv.invalid/")));
    if (!loaded.wait(60000))
        return QStringLiteral("page did not load");
    const auto run = [&](const QString& script) {
        QVariant result;
        bool done = false;
        page.runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 20000);
        return result;
    };
    run(QStringLiteral("document.querySelectorAll('a, .hit, path, button').forEach(e => "
                       "e.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})));"));
    QTest::qWait(1500); // animations begin, frames load, navigations would start
    return run(QStringLiteral("JSON.stringify(window.ran)")).toString();
}

TEST(GeneratedSVGInPage, TheCSSVariableSVGOfAHostileIconRunsNothingInAPage)
{
    const auto document = std::make_shared<SVGDocument>(SVGParser().parse(kHostile));
    // The probe works: the source itself, inlined, runs script.
    const QString source = ranInPage(kHostile);
    ASSERT_NE(source, QStringLiteral("[]")) << source.toStdString();
    ASSERT_FALSE(source.startsWith(QStringLiteral("page"))) << source.toStdString();

    for (auto mode : {CodegenColorMode::frozen, CodegenColorMode::tokenBound, CodegenColorMode::singleTint}) {
        const CodegenOptions options{mode, {{"#ff0000", "brand"}}, "--icon-", IdentifierStyle::automatic, true,
                                     "Icons.xcassets"};
        const auto outputs = CodegenEngine().preview({CodegenJob{"icon", document}}, {CodegenTargetKind::cssVarSVG},
                                                     options, std::nullopt, false);
        ASSERT_EQ(outputs.size(), 1u);
        std::string svg = outputs.front().contents;
        // A page inlines the element, not the file's declaration.
        if (const auto root = svg.find("<svg"); root != std::string::npos)
            svg = svg.substr(root);
        EXPECT_EQ(ranInPage(svg), QStringLiteral("[]")) << svg;
    }
}

} // namespace
