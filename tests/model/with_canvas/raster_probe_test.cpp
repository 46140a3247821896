// The raster router's allow-list against both engines: every probe document (one admitted
// feature each) drawn by librsvg, as an export's worker draws it, and by the off-screen web
// page, as an export's page draws it, at 64, 256 and 1024 px; the two must agree within the
// tolerance for edges. The page draws many probes in one pass (a tile of cells), so the
// whole list costs a few page passes per size, not one page load per probe.
//
// NORV_PROBE_DIR=<folder> draws the .svg files of that folder the same way and prints how
// far each is from the canvas at each size, instead of checking the list: the way to try
// a feature before admitting it.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "canvas/offscreen_renderer.h"
#include "canvas_test_support.h"
#include "export/native_raster.h"
#include "export/raster_worker.h"
#include "export/route/raster_route.h"
#include "render_compare.h"
#include "test_data.h"
#include "../../export/raster_probes.h"
#include "../../export/raster_route_design_tools.h"
#include "../../export/raster_route_cases.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {64, 256, 1024};

// The fidelity tests' tolerance: a pixel counts as off when its colour on white differs by
// more than a quarter of the range in some channel from the other picture's pixel at the
// same place and from each of its eight neighbours (edges two rasterisers place up to a
// pixel apart do not count); at most this share of pixels may be off, and the pictures'
// alpha sums may differ by at most this share of the canvas's.
constexpr double kAllowedShare = 0.005;
constexpr double kAllowedCoverage = 0.025;

struct Drawn {
    std::string svg;
    std::string name;
    bool onlyAt256 = false; // drawn at 256 px alone
};

struct Verdict {
    double share = 1;     // pixels off beyond the edge tolerance
    double coverage = 0;  // alpha sum against the canvas's, as a share of it
    std::string error;

    bool alike() const { return error.empty() && share <= kAllowedShare && std::abs(coverage) <= kAllowedCoverage; }
    std::string text() const
    {
        if (!error.empty())
            return error;
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %% of pixels off, alpha %+.2f %%", share * 100, coverage * 100);
        return line;
    }
};

// Straight RGBA pixels composited on white.
std::uint32_t onWhite(const std::uint8_t* p)
{
    const int a = p[3];
    const auto channel = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return static_cast<std::uint32_t>(channel(p[0])) | static_cast<std::uint32_t>(channel(p[1])) << 8 |
           static_cast<std::uint32_t>(channel(p[2])) << 16;
}

int distance(std::uint32_t a, std::uint32_t b)
{
    int widest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        widest = std::max(widest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return widest;
}

// `ours` (straight RGBA, side × side) against the canvas's cell at (cx, cy) in the tile.
Verdict compareCell(const std::vector<std::uint8_t>& ours, const QImage& tile, int cx, int cy, int side)
{
    std::vector<std::uint32_t> a(static_cast<std::size_t>(side) * side), b(a.size());
    double alphaOurs = 0, alphaCanvas = 0;
    for (int y = 0; y < side; ++y) {
        const std::uint8_t* row = tile.constScanLine(cy + y) + static_cast<std::size_t>(cx) * 4;
        for (int x = 0; x < side; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * side + x;
            a[i] = onWhite(&ours[i * 4]);
            b[i] = onWhite(row + x * 4);
            alphaOurs += ours[i * 4 + 3];
            alphaCanvas += row[x * 4 + 3];
        }
    }
    std::size_t off = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t mine = a[static_cast<std::size_t>(y) * side + x];
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < side && ny < side)
                        near = distance(mine, b[static_cast<std::size_t>(ny) * side + nx]) <= 64;
                }
            off += near ? 0 : 1;
        }
    Verdict v;
    v.share = static_cast<double>(off) / (static_cast<double>(side) * side);
    v.coverage = alphaCanvas > 0 ? alphaOurs / alphaCanvas - 1 : (alphaOurs > 0 ? 1 : 0);
    return v;
}

// Straight RGBA bytes of what librsvg draws of svg at side × side, in a worker process as
// an export draws it (a document that crashes librsvg fails only itself).
std::vector<std::uint8_t> drawNatively(const std::string& svg, int side)
{
    RasterWorkerPool::Lease worker = RasterWorkerPool::shared()->acquire();
    worker->load(svg, {}, side, side);
    return worker->drawShared(side, side).toBitmap().rgba;
}

// Each document drawn by both engines at each size: verdicts[document][size index]. The
// page draws a tile of documents while worker threads draw the same documents with
// librsvg; then each cell is compared. (Two pages at once were no faster: the page's own
// drawing of each document as an image of its own is most of the time.)
std::vector<std::vector<Verdict>> drawBoth(const std::vector<Drawn>& documents)
{
    std::vector<std::vector<Verdict>> verdicts(documents.size(), std::vector<Verdict>(std::size(kSizes)));
    std::shared_ptr<OffscreenSVGRenderer> page;
    {
        auto made = OffscreenSVGRenderer::create(QString::fromLatin1(OffscreenSVGRenderer::kBlankDocument.data(),
                                                                     OffscreenSVGRenderer::kBlankDocument.size()));
        if (!test::spinUntil([&] { return made.isFinished(); }, 120000))
            throw std::runtime_error("the page did not start");
        page = made.result();
    }

    // One tile: documents [first, first + count) at one size.
    struct Tile {
        std::size_t size = 0, count = 0;
        std::vector<std::size_t> documents; // the index of each cell's document
        std::vector<SVGCanvas::TileCell> cells;
        int width = 0, height = 0;
        std::vector<std::vector<std::uint8_t>> ours;
        std::vector<std::string> failures;
    };
    std::vector<Tile> tiles;
    const int tileSide = OffscreenSVGRenderer::kTileSide;
    for (std::size_t s = 0; s < std::size(kSizes); ++s) {
        const int side = kSizes[s];
        const int perRow = tileSide / side;
        const std::size_t perTile = static_cast<std::size_t>(perRow) * perRow;
        std::vector<std::size_t> drawnHere;
        for (std::size_t i = 0; i < documents.size(); ++i)
            if (side == 256 || !documents[i].onlyAt256)
                drawnHere.push_back(i);
        for (std::size_t first = 0; first < drawnHere.size(); first += perTile) {
            Tile tile;
            tile.size = s;
            tile.count = std::min(perTile, drawnHere.size() - first);
            tile.documents.assign(drawnHere.begin() + static_cast<std::ptrdiff_t>(first),
                                  drawnHere.begin() + static_cast<std::ptrdiff_t>(first + tile.count));
            for (std::size_t k = 0; k < tile.count; ++k)
                tile.cells.push_back({QString::fromStdString(documents[tile.documents[k]].svg),
                                      static_cast<int>(k % perRow) * side, static_cast<int>(k / perRow) * side, side,
                                      side});
            tile.width = static_cast<int>(std::min<std::size_t>(tile.count, perRow)) * side;
            tile.height = static_cast<int>((tile.count + perRow - 1) / perRow) * side;
            tiles.push_back(std::move(tile));
        }
    }

    const bool timing = qEnvironmentVariableIsSet("NORV_PROBE_TIMING");
    for (Tile& tile : tiles) {
        QElapsedTimer timer;
        timer.start();
        const int side = kSizes[tile.size];
        // librsvg's pictures, drawn while the page draws its own.
        tile.ours.resize(tile.count);
        tile.failures.resize(tile.count);
        std::jthread natives([&] {
            test::parallelFor(tile.count, [&](std::size_t k, int) {
                try {
                    tile.ours[k] = drawNatively(documents[tile.documents[k]].svg, side);
                } catch (const std::exception& e) {
                    tile.failures[k] = std::string("librsvg did not draw it: ") + e.what();
                }
            });
        });
        QFuture<SVGCanvas::TileRaster> future = page->canvas().rasterTile(tile.width, tile.height, tile.cells);
        if (!test::spinUntil([&] { return future.isFinished(); }, 300000))
            throw std::runtime_error("the page did not draw a tile");
        const qint64 pageMs = timer.elapsed();
        natives.join();
        const SVGCanvas::TileRaster drawn = future.result();
        const QImage image = drawn.image.convertToFormat(QImage::Format_RGBA8888);
        test::parallelFor(tile.count, [&](std::size_t k, int) {
            Verdict& v = verdicts[tile.documents[k]][tile.size];
            if (drawn.problems[k]) {
                v.error = "the page did not draw it: " + drawn.problems[k]->error.description().toStdString();
                return;
            }
            if (!tile.failures[k].empty()) {
                v.error = tile.failures[k];
                return;
            }
            v = compareCell(tile.ours[k], image, tile.cells[k].x, tile.cells[k].y, side);
            if (const QString keep = qEnvironmentVariable("NORV_PROBE_KEEP"); !keep.isEmpty()) {
                const QString stem =
                    keep + "/" + QString::fromStdString(documents[tile.documents[k]].name) + "-" + QString::number(side);
                QImage(tile.ours[k].data(), side, side, QImage::Format_RGBA8888).save(stem + "-librsvg.png");
                image.copy(tile.cells[k].x, tile.cells[k].y, side, side).save(stem + "-canvas.png");
            }
        });
        tile.ours = {};
        if (timing) {
            const SVGCanvas::RasterTiming t = page->canvas().lastRasterTiming();
            std::fprintf(stderr, "%zu at %d px: page %lld ms (drawing %.0f, transfer %.0f), compared at %lld ms\n",
                         tile.count, side, static_cast<long long>(pageMs), t.pageMilliseconds, t.transferMilliseconds,
                         static_cast<long long>(timer.elapsed()));
        }
    }
    page->close();
    return verdicts;
}

std::string joined(const std::vector<std::string>& entries)
{
    std::string out;
    for (const std::string& entry : entries)
        out += (out.empty() ? "" : ", ") + entry;
    return out;
}

// Documents that librsvg draws unlike the canvas, which the router sends to the web engine:
// the comparison must see each difference, or it would prove nothing.
const char* const kSeenDifferences[] = {
    "property name in capitals in a style attribute", "CSS invert()", "CSS grayscale()", "opacity on a symbol",
    "transform on a nested svg", "colour interpolation on a mask", "PNG bytes declared as JPEG",
    "JPEG turned by its EXIF orientation", "filter input naming no result", "blur cut by its filter region",
    "all: unset", "a clip path on a clip path's child"};

// Each admitted probe drawn by librsvg looks as the canvas draws it, at every size; so do
// the design tools' documents; and the routed documents that librsvg draws otherwise are
// seen to differ.
TEST(RasterProbes, EachAdmittedFeatureDrawsAlikeInBothEngines)
{
    std::vector<Drawn> documents;
    if (const QString folder = qEnvironmentVariable("NORV_PROBE_DIR"); !folder.isEmpty()) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder.toStdString()))
            if (entry.path().extension() == ".svg")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            documents.push_back({test::readFile(file), file.filename().string()});
        const auto verdicts = drawBoth(documents);
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const RasterRoute route = chooseRasterEngine(documents[i].svg);
            std::string line =
                documents[i].name + (route.engine == RasterEngine::native ? " [librsvg]" : " [web: " + route.reason + "]");
            bool alike = true;
            for (std::size_t s = 0; s < std::size(kSizes); ++s) {
                alike = alike && verdicts[i][s].alike();
                line += "\n    " + std::to_string(kSizes[s]) + ": " + verdicts[i][s].text();
            }
            std::printf("%s %s\n", alike ? "ALIKE " : "DIFFER", line.c_str());
        }
        return;
    }
    for (const test::RasterProbe& probe : test::rasterProbes())
        documents.push_back({probe.svg, joined(probe.admits)});
    const std::size_t probes = documents.size();
    for (const test::DesignToolDocument& d : test::designToolDocuments())
        documents.push_back({d.svg, std::string("a ") + d.tool + " export"});
    const std::size_t alike = documents.size();
    for (const test::RouteCase& c : test::probedRouteCases()) {
        for (const char* name : kSeenDifferences)
            if (std::string(c.name) == name)
                documents.push_back({c.svg, c.name, true});
    }
    ASSERT_EQ(documents.size() - alike, std::size(kSeenDifferences));

    const auto verdicts = drawBoth(documents);
    for (std::size_t i = 0; i < alike; ++i) {
        if (i >= probes) {
            EXPECT_EQ(chooseRasterEngine(documents[i].svg).engine, RasterEngine::native) << documents[i].name;
        }
        for (std::size_t s = 0; s < std::size(kSizes); ++s)
            EXPECT_TRUE(verdicts[i][s].alike()) << documents[i].name << " at " << kSizes[s]
                                                << " px: " << verdicts[i][s].text() << "\n" << documents[i].svg;
    }
    for (std::size_t i = alike; i < documents.size(); ++i) {
        EXPECT_EQ(chooseRasterEngine(documents[i].svg).engine, RasterEngine::webEngine) << documents[i].name;
        // At 256 px, where a difference counts as visible.
        EXPECT_FALSE(verdicts[i][1].alike()) << documents[i].name << " drawn by librsvg passes for the canvas: "
                                             << verdicts[i][1].text();
    }
}

} // namespace
} // namespace norv
