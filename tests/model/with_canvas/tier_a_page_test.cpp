// Tier A judged by the canvas's own engine: a sample of files as vector editors save them,
// documents composed the way editors write them and the fixed cases of the transform
// rounding, each drawn by the off-screen web page before and after the optimizer at 64, 256
// and 1024 px, side by side in one tile. (librsvg judges every file in the document tests;
// the page checks that what it calls alike the canvas calls alike too.)
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/offscreen_renderer.h"
#include "canvas_test_support.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"
#include "editor_document_generator.h"
#include "render_compare.h"
#include "test_data.h"

namespace norv {
namespace {

std::string optimize(const std::string& svg)
{
    SVGDocument doc = SVGParser().parse(svg);
    SVGPipeline::tierA(3).run(doc);
    return SVGSerializer::serialize(doc);
}

// A cell of a tile as straight RGBA bytes.
test::Pixels cell(const QImage& tile, int x, int y, int side)
{
    const QImage part = tile.copy(x, y, side, side).convertToFormat(QImage::Format_RGBA8888);
    test::Pixels out(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (int row = 0; row < side; ++row)
        std::memcpy(&out[static_cast<std::size_t>(row) * side * 4], part.constScanLine(row), static_cast<std::size_t>(side) * 4);
    return out;
}

struct Source {
    std::string name;
    std::string svg;
};

TEST(TierAPage, SourcesAndTheirOptimizedFormsDrawAlike)
{
    std::vector<Source> sources;
    const auto icons = test::editorIcons();
    for (std::size_t i = 0; i < icons.size(); i += 16)
        sources.push_back({icons[i].filename().string(), test::readFile(icons[i])});
    for (std::uint64_t i = 0; i < 12; ++i)
        sources.push_back({"generated " + std::to_string(i), test::generateEditorDocument(67, i).write()});
    // Documents whose relative steps the page adds up in single precision to meet a
    // subpath's start before its close where Tier A's rounded steps stopped a step short,
    // a closing hair the page strokes with joins of its own.
    // Sources whose steps the page sums to a hair short of the start where renderers adding
    // up in double meet it.
    for (const auto& [seed, index] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {2, 67}, {7001, 7}, {1, 104}, {7001, 176}, {2, 215}})
        sources.push_back({"generated " + std::to_string(seed) + "/" + std::to_string(index),
                           test::generateEditorDocument(seed, index).write()});
    // Generated document 215 of seed 2, its path drawn undashed: the rounded steps stopped
    // the page's sum a step off where the source's stops, and the miter corner at the close
    // turned.
    sources.push_back({"relative steps closing under a rotation",
                       R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48"><g transform="translate(9.009 -7.725)"><g transform="rotate(45 32.394 21.378)"><path d="m47.860029 39.350899c-.788813 2.487879-2.366439 7.463636-3.155251 9.951514c-2.277667.634991-6.833002 1.904972-9.11067 2.539963-2.985334-2.313642-8.956002-6.940926-11.941336-9.254568c-15.7201e-2-2.364971-.471604-7.094914-.628806-9.459885 2.948222-1.661106 8.844667-4.983319 11.792889-6.644425 3.260794 3.21685 9.782381 9.650551 13.043175 12.867402z" fill="#555761" stroke="#c33" stroke-width="3" stroke-linejoin="miter" paint-order="stroke"/></g></g></svg>)~"});
    // The same path dashed (as generated document 215 of seed 2 draws it): the page finds a
    // closing hair of 3.8e-6 there and lays the dashes through it along lengths it adds up
    // in single precision; ends moved by 5e-6 turn the join where the last dash meets the
    // first.
    sources.push_back({"dashed relative steps closing under a rotation",
                       R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48"><g transform="translate(9.009 -7.725)"><g transform="rotate(45 32.394 21.378)"><path d="m47.860029 39.350899c-.788813 2.487879-2.366439 7.463636-3.155251 9.951514c-2.277667.634991-6.833002 1.904972-9.11067 2.539963-2.985334-2.313642-8.956002-6.940926-11.941336-9.254568c-15.7201e-2-2.364971-.471604-7.094914-.628806-9.459885 2.948222-1.661106 8.844667-4.983319 11.792889-6.644425 3.260794 3.21685 9.782381 9.650551 13.043175 12.867402z" fill="#555761" stroke="#c33" stroke-width="3" stroke-linejoin="miter" stroke-dasharray="15 7.5" paint-order="stroke"/></g></g></svg>)~"});
    // The same dashes set on a "use" that draws the path (started elsewhere, where the
    // rounding moves the page's lengths).
    sources.push_back({"dashed through a use",
                       R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" height="48" viewBox="0 0 48 48"><defs><path id="p" d="m48.013188 39.118752c-.788813 2.487879-2.366439 7.463636-3.155251 9.951514c-2.277667.634991-6.833002 1.904972-9.11067 2.539963-2.985334-2.313642-8.956002-6.940926-11.941336-9.254568c-15.7201e-2-2.364971-.471604-7.094914-.628806-9.459885 2.948222-1.661106 8.844667-4.983319 11.792889-6.644425 3.260794 3.21685 9.782381 9.650551 13.043175 12.867402z"/></defs><g transform="translate(9.009 -7.725)"><g transform="rotate(45 32.394 21.378)"><use xlink:href="#p" fill="#555761" stroke="#c33" stroke-width="3" stroke-linejoin="miter" stroke-dasharray="15 7.5" paint-order="stroke"/></g></g></svg>)~"});
    sources.push_back({"scale of far content",
                       R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><g transform="matrix(1.093343,0,0,1.0933518,-0.5,-1128.5694)"><path d="M2 1033h10v12H2z"/></g></svg>)~"});
    sources.push_back({"large scale and translation",
                       R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128"><g transform="matrix(14.004991,0,0,10.001571,-4702.9384,-2104.564)"><path d="M336 211h8v12h-8z"/></g></svg>)~"});
    std::vector<std::string> optimized;
    for (const Source& s : sources)
        optimized.push_back(optimize(s.svg));

    auto made = OffscreenSVGRenderer::create(QString::fromLatin1(OffscreenSVGRenderer::kBlankDocument.data(),
                                                                 OffscreenSVGRenderer::kBlankDocument.size()));
    test::waitFor(made, 120000);
    const std::shared_ptr<OffscreenSVGRenderer> page = made.result();
    for (int side : {64, 256, 1024}) {
        // Each source beside its optimized form: an even number of cells a row.
        const int perRow = OffscreenSVGRenderer::kTileSide / side;
        const std::size_t pairsPerTile = static_cast<std::size_t>(perRow) * perRow / 2;
        for (std::size_t first = 0; first < sources.size(); first += pairsPerTile) {
            const std::size_t count = std::min(pairsPerTile, sources.size() - first);
            std::vector<SVGCanvas::TileCell> cells;
            for (std::size_t k = 0; k < 2 * count; ++k) {
                const std::size_t i = first + k / 2;
                cells.push_back({QString::fromStdString(k % 2 ? optimized[i] : sources[i].svg),
                                 static_cast<int>(k % perRow) * side, static_cast<int>(k / perRow) * side, side, side});
            }
            const int rows = static_cast<int>((cells.size() + perRow - 1) / perRow);
            const SVGCanvas::TileRaster drawn = test::await(
                page->canvas().rasterTile(std::min<int>(static_cast<int>(cells.size()), perRow) * side, rows * side, cells),
                300000);
            for (std::size_t k = 0; k < count; ++k) {
                const Source& source = sources[first + k];
                const auto& before = cells[2 * k];
                const auto& after = cells[2 * k + 1];
                ASSERT_FALSE(drawn.problems[2 * k] || drawn.problems[2 * k + 1]) << source.name << " at " << side;
                // The page's antialiasing steps by sixteenths of a pixel's coverage: an edge
                // moved by a hundredth of a pixel may step a whole row by 32 levels. Judged as a
                // change is judged to be visible: beyond the other picture's neighbourhood.
                const std::size_t off = test::pixelsOffBeyondNeighbours(cell(drawn.image, before.x, before.y, side),
                                                                        cell(drawn.image, after.x, after.y, side), side);
                EXPECT_LE(off, test::kVisiblePixels) << source.name << " at " << side << " px: " << off
                                                     << " pixels off\n" << source.svg << "\n" << optimized[first + k];
            }
        }
    }
    page->close();
}

} // namespace
} // namespace norv
