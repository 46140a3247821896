// CSS-variable SVGs generated from every shared icon, drawn by the web engine a page
// would use: with the variables unset they look like their source; with the variables
// set they look like the source with those colours remapped.
// Code generation headers come before Qt's, whose "emit" keyword macro would otherwise
// swallow the targets' emit().
#include "codegen/codegen_engine.h"
#include "test_data.h"

#include "canvas/offscreen_renderer.h"
#include "canvas_test_support.h"

#include "document/canon_hex.h"
#include "document/passes/color_remap.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace norv;
using namespace norv::test;

namespace {

constexpr int kSide = 48;

// Share of pixels whose premultiplied channels differ by more than 48 of 255.
double badShare(const QImage& a, const QImage& b)
{
    const QImage pa = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pa.size() != pb.size())
        return 1;
    std::size_t bad = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const uchar* ra = pa.constScanLine(y);
        const uchar* rb = pb.constScanLine(y);
        for (int x = 0; x < pa.width() * 4; x += 4) {
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(ra[x + c]) - int(rb[x + c])));
            bad += worst > 48;
        }
    }
    return static_cast<double>(bad) / (pa.width() * pa.height());
}

// The three most used colours of the shared icons, each with a token and a replacement.
struct Binding {
    CodegenTokenMap tokens;
    ColorRemapPass::Table replacements;
    std::string rootStyle; // the custom properties that set the replacements
};

Binding binding(const std::vector<SVGDocument>& docs)
{
    std::map<std::string, int> counts;
    for (const auto& d : docs)
        d.root->walkElements([&](SVGElement& e) {
            for (const char* n : {"fill", "stroke", "stop-color"})
                if (auto v = e.findAttr(n))
                    if (auto hex = CanonHex::canonical(*v))
                        ++counts[*hex];
        });
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto& [hex, n] : counts)
        ranked.emplace_back(-n, hex);
    std::sort(ranked.begin(), ranked.end());
    const char* names[] = {"primary", "brand accent", "2nd"};
    const char* properties[] = {"--icon-primary", "--icon-brand-accent", "--icon-2nd"};
    const char* colours[] = {"#00c853", "#ff00ff", "#3366ff"};
    Binding b;
    for (std::size_t i = 0; i < 3 && i < ranked.size(); ++i) {
        b.tokens[ranked[i].second] = names[i];
        b.replacements[ranked[i].second] = colours[i];
        b.rootStyle += std::string(properties[i]) + ": " + colours[i] + ";";
    }
    return b;
}

QImage draw(OffscreenSVGRenderer& renderer, const std::string& svg)
{
    await(renderer.loadSVG(QString::fromStdString(svg)));
    return await(renderer.rasterImage(kSide, kSide));
}

TEST(CSSVarSVGEngine, SharedIconsRenderLikeTheirSourceWithVariablesUnsetAndRemappedWhenSet)
{
    const auto paths = sharedIcons();
    if (paths.empty())
        GTEST_SKIP() << "no shared icons";
    std::vector<std::string> sources;
    std::vector<SVGDocument> docs;
    std::vector<CodegenJob> jobs;
    for (const auto& p : paths) {
        std::string text = readFile(p);
        try {
            docs.push_back(SVGParser().parse(text));
        } catch (...) {
            continue;
        }
        jobs.push_back({p.stem().string(), std::make_shared<SVGDocument>(SVGParser().parse(text))});
        sources.push_back(std::move(text));
    }
    const Binding b = binding(docs);
    ASSERT_EQ(b.tokens.size(), 3u);
    const CodegenOptions options{CodegenColorMode::tokenBound, b.tokens, "--icon-", IdentifierStyle::automatic, true,
                                 "Icons.xcassets"};
    const auto outputs = CodegenEngine().preview(jobs, {CodegenTargetKind::cssVarSVG}, options, std::nullopt, false).outputs;
    ASSERT_EQ(outputs.size(), jobs.size());

    auto renderer = await(OffscreenSVGRenderer::create(QString::fromStdString(sources.front())));
    std::vector<std::string> unsetFailures, setFailures;
    int bound = 0, changed = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string& generated = outputs[i].contents;
        const QImage source = draw(*renderer, sources[i]);
        if (badShare(draw(*renderer, generated), source) > 0.002)
            unsetFailures.push_back(jobs[i].basename);
        if (generated.find("var(--icon-") == std::string::npos)
            continue;
        ++bound;
        // Variables set on the root, as a page's style sheet would set them on the icon.
        SVGDocument themed = SVGParser().parse(generated);
        themed.root->setAttr("style", b.rootStyle + themed.root->attr("style").value_or(""));
        SVGDocument remapped = SVGParser().parse(sources[i]);
        // SVG's implicit black is a colour like any other: black's variable recolours it.
        if (!remapped.root->findAttr("fill") && remapped.root->attr("style").value_or("").find("fill") == std::string::npos)
            remapped.root->setAttr("fill", std::string("#000000"));
        ColorRemapPass(b.replacements).run(remapped);
        const QImage themedImage = draw(*renderer, SVGSerializer::serialize(themed));
        if (badShare(themedImage, draw(*renderer, SVGSerializer::serialize(remapped))) > 0.002)
            setFailures.push_back(jobs[i].basename);
        changed += badShare(themedImage, source) > 0;
    }
    EXPECT_GT(bound, 50) << "too few icons use the bound colours for the check to mean much";
    // Setting the variables must visibly recolour the icons that use them.
    EXPECT_GT(changed, bound * 9 / 10) << changed << " of " << bound << " bound icons changed when themed";
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& n : v)
            s += " " + n;
        return s;
    };
    EXPECT_TRUE(unsetFailures.empty()) << unsetFailures.size() << " icons differ with the variables unset:"
                                       << list(unsetFailures);
    EXPECT_TRUE(setFailures.empty()) << setFailures.size() << " icons differ with the variables set:"
                                     << list(setFailures);
}

} // namespace
