// What the web targets generate from an attack document, inlined into a real web page with
// scripts on, runs nothing: neither on load nor when its links, shapes and buttons are
// clicked. Pages hold the CSS-variable SVG files as they stand and the markup React, React
// Native and Vue components render to on the server. The same page with the attack
// documents themselves inlined shows that the probe sees script when there is some.
// Code generation headers come before Qt's, whose "emit" keyword macro would otherwise
// swallow the targets' emit().
#include "codegen/codegen_engine.h"
#include "document/svg_parser.h"

#include "script_attacks.h"
#include "test_data.h"
#include "web_toolchain_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace norv;
namespace fs = std::filesystem;

namespace {

// Probe numbers: the attack's index, plus a thousand times the colour mode's.
constexpr int kModeStride = 1000;

// The payloads that ran once every piece of markup is inlined in a page of its own frame
// (each frame's document made of the piece alone), the page has loaded, and every link,
// button and shape in every frame has been clicked; as sorted probe numbers.
std::set<int> ranInPage(const std::vector<std::string>& pieces)
{
    QString frames;
    for (const auto& piece : pieces) {
        const QString document = QStringLiteral("<!doctype html><html><body>") + QString::fromStdString(piece) +
                                 QStringLiteral("</body></html>");
        frames += QStringLiteral("<iframe srcdoc=\"") + document.toHtmlEscaped() + QStringLiteral("\"></iframe>");
    }
    QWebEnginePage page;
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    const QString html =
        QStringLiteral("<!doctype html><html><body><script>window.ran = []; window.pwned = n => ran.push(n);</script>") +
        frames + QStringLiteral("</body></html>");
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(QStringLiteral("http://norv.invalid/")));
    if (!loaded.wait(60000))
        return {-1};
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
    run(QStringLiteral("for (const f of document.querySelectorAll('iframe')) f.contentDocument && "
                       "f.contentDocument.querySelectorAll('a, path, rect, use, text, button, img').forEach(e => "
                       "e.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})));"));
    QTest::qWait(1500); // animations begin, frames load, navigations would start
    std::set<int> ran;
    for (const QVariant& n : run(QStringLiteral("window.ran")).toList())
        ran.insert(n.toInt());
    return ran;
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
    std::vector<std::string> sources;
    std::set<int> expected;
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        sources.push_back(test::withPageProbe(attacks[i].svg, static_cast<int>(i)));
        if (attacks[i].runsInPage)
            expected.insert(static_cast<int>(i));
    }
    const std::set<int> fromSources = ranInPage(sources);
    std::set<int> missed;
    for (int i : expected)
        if (!fromSources.count(i))
            missed.insert(i);
    EXPECT_TRUE(missed.empty()) << "the probe did not see these attacks run from their source:" << describe(missed);

    // Each target's pieces of every attack in every mode, the page of each target apart.
    std::map<std::string, std::vector<std::string>> pieces; // by target folder
    test::ToolchainScratch scratch(*toolchain);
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
        for (const auto& out : outputs)
            if (out.relativePath.rfind("svg/", 0) == 0)
                pieces["svg"].push_back(out.contents);
        for (const char* framework : {"react", "react-native", "vue"}) {
            const fs::path rendered = bundle / (std::string("rendered-") + framework);
            const auto r = test::renderComponents(*toolchain, bundle, framework, rendered);
            ASSERT_EQ(r.status, 0) << framework << ": " << r.output.substr(0, 4000);
            for (const auto& entry : fs::directory_iterator(rendered))
                pieces[framework].push_back(test::readFile(entry.path()));
        }
    }
    for (const auto& [target, markup] : pieces) {
        ASSERT_EQ(markup.size(), attacks.size() * allCodegenColorModes().size()) << target;
        const std::set<int> ran = ranInPage(markup);
        EXPECT_TRUE(ran.empty()) << target << " ran script in a page:" << describe(ran);
    }
}

} // namespace
