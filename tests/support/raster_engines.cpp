/*
 * Draws SVG documents with librsvg and with an off-screen web page, and turns each pair of
 * pictures into a Verdict. compare() packs the documents of each size into tiles, lets the page
 * draw a tile while a second thread has drawNatively() draw the same documents, then cuts the
 * page's picture into cells and judges cell against picture. drawOnPage() lays out its tiles the
 * same way but leaves librsvg out. Tiles go through the one page in page_ in turn. A document that
 * fails leaves its reason in its own result, while a page that does not answer in time throws and
 * ends the whole call.
 */
#include "raster_engines.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "canvas/offscreen_renderer.h"
#include "canvas_test_support.h"
#include "export/raster_worker.h"
#include "render_compare.h"

namespace norv::test {

namespace {

// Straight RGBA pixels composited on white.
std::uint32_t onWhite(const std::uint8_t* p)
{
    const int a = p[3];
    // Adding 127 before dividing rounds to the nearest value. Black at alpha 128 gives (0 + 255 *
    // 127 + 127) / 255 = 127; at alpha 0 the result is 255 whatever the colour bytes hold, so
    // invisible colour cannot count as a difference.
    const auto channel = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    // Red lands in the low byte and the top byte stays 0, so a fully transparent pixel equals
    // kWhite exactly.
    return static_cast<std::uint32_t>(channel(p[0])) | static_cast<std::uint32_t>(channel(p[1])) << 8 |
           static_cast<std::uint32_t>(channel(p[2])) << 16;
}

constexpr std::uint32_t kWhite = 0xffffff;

// Documents a row of a tile holds at side × side. A picture larger than the tile is a tile
// of its own, drawn whole on one canvas as the page draws an export of that size, and judged
// whole: cut into pieces, each piece's curves would be smoothed a little otherwise, and a
// judge of pieces would miss the neighbourhoods across their seams.
int cellsPerRow(int side)
{
    // The division gives 0 for a side above kTileSide; raising it to 1 yields the one-cell tile
    // and keeps the callers' divisions by this value valid. side itself must be above 0.
    return std::max(1, OffscreenSVGRenderer::kTileSide / side);
}

int distance(std::uint32_t a, std::uint32_t b)
{
    // The largest difference of one channel, not a sum: 40 off in all three channels is 40, and
    // stays within a limit of 64.
    int widest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        widest = std::max(widest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return widest;
}

} // namespace

bool Verdict::alike() const
{
    // Not the opposite of visiblyUnlike(). A share of 0.001 with 25 visible pixels satisfies both,
    // and a tiny shape whose alpha alone is 3 % apart satisfies neither.
    return error.empty() && share <= kAllowedShare && std::abs(coverage) <= kAllowedCoverage;
}

bool Verdict::visiblyUnlike() const
{
    // The alpha test needs both halves. At 256 px, 1030 opaque pixels against 1000 give a coverage
    // of 0.03, above the limit, but alphaMoved is 30 / 65536 = 0.0005, far below its own, so this
    // passes; a large shape 3 % apart would not.
    return !error.empty() || share > kAllowedShare || visible > kUnlikePixels ||
           (std::abs(coverage) > kAllowedCoverage && alphaMoved > kAllowedShare);
}

std::string Verdict::text() const
{
    // With an error set the numbers were never measured, so they are left out.
    if (!error.empty())
        return error;
    char line[160];
    std::snprintf(line, sizeof line, "%.3f %% of pixels off, %d visibly, alpha %+.2f %% (%.3f %% of the cell)",
                  share * 100, visible, coverage * 100, alphaMoved * 100);
    return line;
}

Verdict compareCell(const std::vector<std::uint8_t>& ours, const QImage& tile, int cx, int cy, int side)
{
    // The tile's rows run across all its cells, so the cell is gathered row by row into a packed
    // buffer. The offset cx * 4 holds for four bytes a pixel: the tile must already be RGBA8888,
    // with the whole cell inside it.
    std::vector<std::uint8_t> theirs(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        std::copy_n(tile.constScanLine(cy + y) + static_cast<std::size_t>(cx) * 4, static_cast<std::size_t>(side) * 4,
                    theirs.begin() + static_cast<std::ptrdiff_t>(y) * side * 4);
    return comparePictures(ours, theirs, side);
}

Verdict comparePictures(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs, int side)
{
    // Both pictures must hold side * side * 4 bytes; the loops index them by side alone.
    std::vector<std::uint32_t> a(static_cast<std::size_t>(side) * side), b(a.size());
    // Alpha is summed from the bytes as they came, since compositing hides it: an opaque white
    // shape and an empty picture are the same on white, and these sums alone tell them apart.
    double alphaOurs = 0, alphaCanvas = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = onWhite(&ours[i * 4]);
        b[i] = onWhite(&theirs[i * 4]);
        alphaOurs += ours[i * 4 + 3];
        alphaCanvas += theirs[i * 4 + 3];
    }
    // The pictures go on unpainted (white) beyond their border, so a pixel on the border is
    // judged as one inside: an edge the engines place a share of a pixel apart counts there
    // no more than anywhere else.
    const auto at = [side](const std::vector<std::uint32_t>& picture, int x, int y) -> std::uint32_t {
        return x >= 0 && y >= 0 && x < side && y < side ? picture[static_cast<std::size_t>(y) * side + x] : kWhite;
    };
    std::size_t off = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t mine = a[static_cast<std::size_t>(y) * side + x];
            bool near = false;
            // Stops at the first neighbour close enough; a difference of exactly 64 still counts
            // as close. This runs one way, our pixels against theirs: a one-pixel line that only
            // theirs has is missed here, because our white pixels find white beside it.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = distance(mine, at(b, x + dx, y + dy)) <= 64;
            off += near ? 0 : 1;
        }
    // Pixels of one picture with a channel more than kUnlikeChannel outside the range the
    // other's 3 × 3 neighbourhood spans (an antialiased edge spans both colours), counted
    // each way; the larger count.
    const auto outside = [side, &at](const std::vector<std::uint32_t>& from, const std::vector<std::uint32_t>& to) {
        int count = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::uint32_t mine = from[static_cast<std::size_t>(y) * side + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    // The range starts inverted, so the first neighbour sets both ends.
                    int low = 255, high = 0;
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        for (int nx = x - 1; nx <= x + 1; ++nx) {
                            const int c = static_cast<int>((at(to, nx, ny) >> shift) & 0xff);
                            low = std::min(low, c);
                            high = std::max(high, c);
                        }
                    const int c = static_cast<int>((mine >> shift) & 0xff);
                    // With a neighbourhood all at 255, a channel of 223 is still within the range
                    // and 222 is outside. The break counts a pixel once, however many of its
                    // channels are outside.
                    if (c < low - kUnlikeChannel || c > high + kUnlikeChannel) {
                        ++count;
                        break;
                    }
                }
            }
        return count;
    };
    // Both directions are needed: a thin line missing from ours shows up only when their pixels
    // are held against our neighbourhoods.
    const int visible = std::max(outside(a, b), outside(b, a));
    Verdict v;
    v.visible = visible;
    v.share = static_cast<double>(off) / (static_cast<double>(side) * side);
    // Positive when ours holds more alpha: sums of 102 against 100 give 0.02. An empty canvas
    // cannot be divided by, so it counts as 1 when ours drew something and as 0 when both are
    // empty.
    v.coverage = alphaCanvas > 0 ? alphaOurs / alphaCanvas - 1 : (alphaOurs > 0 ? 1 : 0);
    // Measured against a fully opaque cell, so unlike coverage it stays small for a small shape.
    v.alphaMoved = std::abs(alphaOurs - alphaCanvas) / (255.0 * side * side);
    return v;
}

std::vector<std::uint8_t> drawNatively(const std::string& svg, int side)
{
    // compare() calls this from several threads at once, so each call takes a lease of its own and
    // holds it from the load until the pixels are out.
    RasterWorkerPool::Lease worker = RasterWorkerPool::shared()->acquire();
    worker->load(svg, {}, side, side);
    return worker->drawShared(side, side).toBitmap().rgba;
}

EngineComparison::EngineComparison()
{
    auto made = OffscreenSVGRenderer::create(QString::fromLatin1(OffscreenSVGRenderer::kBlankDocument.data(),
                                                                 OffscreenSVGRenderer::kBlankDocument.size()));
    // Throwing here leaves page_ unset, and the destructor does not run for an object whose
    // constructor threw.
    if (!spinUntil([&] { return made.isFinished(); }, kLastResortMs))
        throw std::runtime_error("the page did not start");
    page_ = made.result();
}

EngineComparison::~EngineComparison()
{
    if (page_)
        page_->close();
}

// (Two pages at once were no faster: the page's own drawing of each document as an image of
// its own is most of the time.)
std::vector<std::vector<Verdict>> EngineComparison::compare(const std::vector<Drawn>& documents,
                                                            std::span<const int> sizes)
{
    // Sized in full before any thread runs, so threads can fill separate entries without a lock.
    // An entry starts with a share of 1, which fails both judgements until a comparison replaces
    // it.
    std::vector<std::vector<Verdict>> verdicts(documents.size(), std::vector<Verdict>(sizes.size()));

    // One tile: some of the documents at one size.
    struct Tile {
        // An index into sizes, not a length in pixels; it is also the second index into verdicts.
        std::size_t size = 0, count = 0;
        std::vector<std::size_t> documents; // the index of each cell's document
        std::vector<SVGCanvas::TileCell> cells;
        int width = 0, height = 0;
        std::vector<std::vector<std::uint8_t>> ours;
        std::vector<std::string> failures;
    };
    std::vector<Tile> tiles;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const int side = sizes[s];
        const int perRow = cellsPerRow(side);
        const std::size_t perTile = static_cast<std::size_t>(perRow) * perRow;
        std::vector<std::size_t> drawnHere;
        // A document not meant for this size gets an all-zero verdict, which passes; the default
        // one would report it as unlike.
        for (std::size_t i = 0; i < documents.size(); ++i)
            if (documents[i].onlyAt == 0 || documents[i].onlyAt == side)
                drawnHere.push_back(i);
            else
                verdicts[i][s] = Verdict{0, 0, 0, 0, {}};
        // With 4 cells a row a tile takes 16 documents, so 35 of them make tiles of 16, 16 and 3.
        // A size without documents makes none.
        for (std::size_t first = 0; first < drawnHere.size(); first += perTile) {
            Tile tile;
            tile.size = s;
            tile.count = std::min(perTile, drawnHere.size() - first);
            tile.documents.assign(drawnHere.begin() + static_cast<std::ptrdiff_t>(first),
                                  drawnHere.begin() + static_cast<std::ptrdiff_t>(first + tile.count));
            // Cells fill row by row: with 4 a row, k = 5 goes to column 1 of row 1.
            for (std::size_t k = 0; k < tile.count; ++k)
                tile.cells.push_back({QString::fromStdString(documents[tile.documents[k]].svg),
                                      static_cast<int>(k % perRow) * side, static_cast<int>(k / perRow) * side, side,
                                      side});
            // A part-filled tile is cut to the cells it uses: 3 documents at 4 a row make it 3
            // cells wide and (3 + 3) / 4 = 1 high, 6 make it 4 wide and 2 high.
            tile.width = static_cast<int>(std::min<std::size_t>(tile.count, perRow)) * side;
            tile.height = static_cast<int>((tile.count + perRow - 1) / perRow) * side;
            tiles.push_back(std::move(tile));
        }
    }

    // Setting the variable is enough, even to an empty value; the folder below must be non-empty
    // to have an effect.
    const bool timing = qEnvironmentVariableIsSet("NORV_PROBE_TIMING");
    const QString keep = qEnvironmentVariable("NORV_PROBE_KEEP");
    for (Tile& tile : tiles) {
        QElapsedTimer timer;
        timer.start();
        const int side = sizes[tile.size];
        // librsvg's pictures, drawn while the page draws its own.
        tile.ours.resize(tile.count);
        // Both lists get their full length before the thread starts, so each worker writes its own
        // slot k and nothing moves under it.
        tile.failures.resize(tile.count);
        // parallelFor() blocks until its work is done, so it gets a thread of its own and this one
        // stays free to wait for the page. A jthread joins when destroyed: if the wait below
        // throws, the workers finish before the tile they refer to goes away.
        std::jthread natives([&] {
            parallelFor(tile.count, [&](std::size_t k, int) {
                // An exception leaving a thread would end the program, so it is kept as text for
                // this document alone.
                try {
                    tile.ours[k] = drawNatively(documents[tile.documents[k]].svg, side);
                } catch (const std::exception& e) {
                    tile.failures[k] = std::string("librsvg did not draw it: ") + e.what();
                }
            });
        });
        QFuture<SVGCanvas::TileRaster> future = page_->canvas().rasterTile(tile.width, tile.height, tile.cells);
        if (!spinUntil([&] { return future.isFinished(); }, 300000))
            throw std::runtime_error("the page did not draw a tile");
        // Taken before the join, so waiting for the rest of librsvg's pictures is not counted as
        // the page's time.
        const qint64 pageMs = timer.elapsed();
        // Must come before tile.ours and tile.failures are read: until then workers may still be
        // writing them.
        natives.join();
        const SVGCanvas::TileRaster drawn = future.result();
        // compareCell() reads bytes in this order, with alpha not multiplied in.
        const QImage image = drawn.image.convertToFormat(QImage::Format_RGBA8888);
        parallelFor(tile.count, [&](std::size_t k, int) {
            // A document occurs once in a tile, so no two threads share a verdict.
            Verdict& v = verdicts[tile.documents[k]][tile.size];
            // The page's problem is looked at first, so it is the one reported when both engines
            // fail. Either return also skips the saving of pictures below.
            if (drawn.problems[k]) {
                v.error = "the page did not draw it: " + drawn.problems[k]->error.description().toStdString();
                return;
            }
            if (!tile.failures[k].empty()) {
                v.error = tile.failures[k];
                return;
            }
            v = compareCell(tile.ours[k], image, tile.cells[k].x, tile.cells[k].y, side);
            if (!keep.isEmpty()) {
                // The name and size make the file name, so documents that share a name overwrite
                // each other's pictures.
                const QString stem =
                    keep + "/" + QString::fromStdString(documents[tile.documents[k]].name) + "-" + QString::number(side);
                // This QImage uses the vector's bytes in place, so tile.ours must live until the
                // save is done.
                QImage(tile.ours[k].data(), side, side, QImage::Format_RGBA8888).save(stem + "-librsvg.png");
                image.copy(tile.cells[k].x, tile.cells[k].y, side, side).save(stem + "-canvas.png");
            }
        });
        // The tiles stay in the list until the end; dropping the pictures here keeps the memory to
        // about one tile's worth.
        tile.ours = {};
        if (timing) {
            // The page's last timing is this tile's, as the next one has not been asked for yet.
            const SVGCanvas::RasterTiming t = page_->canvas().lastRasterTiming();
            std::fprintf(stderr, "%zu at %d px: page %lld ms (drawing %.0f, transfer %.0f), compared at %lld ms\n",
                         tile.count, side, static_cast<long long>(pageMs), t.pageMilliseconds, t.transferMilliseconds,
                         static_cast<long long>(timer.elapsed()));
        }
    }
    return verdicts;
}

std::vector<EngineComparison::PageDrawing> EngineComparison::drawOnPage(const std::vector<std::string>& documents,
                                                                        int side)
{
    std::vector<PageDrawing> out(documents.size());
    const int perRow = cellsPerRow(side);
    const std::size_t perTile = static_cast<std::size_t>(perRow) * perRow;
    // The same split into tiles as in compare(), with each document at its place in the list, so
    // first + k finds its result again.
    for (std::size_t first = 0; first < documents.size(); first += perTile) {
        const std::size_t count = std::min(perTile, documents.size() - first);
        std::vector<SVGCanvas::TileCell> cells;
        for (std::size_t k = 0; k < count; ++k)
            cells.push_back({QString::fromStdString(documents[first + k]), static_cast<int>(k % perRow) * side,
                             static_cast<int>(k / perRow) * side, side, side});
        const int width = static_cast<int>(std::min<std::size_t>(count, perRow)) * side;
        const int height = static_cast<int>((count + perRow - 1) / perRow) * side;
        QFuture<SVGCanvas::TileRaster> future = page_->canvas().rasterTile(width, height, cells);
        if (!spinUntil([&] { return future.isFinished(); }, 300000))
            throw std::runtime_error("the page did not draw a tile");
        const SVGCanvas::TileRaster drawn = future.result();
        const QImage image = drawn.image.convertToFormat(QImage::Format_RGBA8888);
        for (std::size_t k = 0; k < count; ++k) {
            PageDrawing& d = out[first + k];
            // A failed document keeps an empty rgba next to its error, and the rest of the tile is
            // still delivered.
            if (drawn.problems[k]) {
                d.error = "the page did not draw it: " + drawn.problems[k]->error.description().toStdString();
                continue;
            }
            // The cell is copied out into packed rows, so the result does not depend on the tile
            // it was drawn in.
            d.rgba.resize(static_cast<std::size_t>(side) * side * 4);
            for (int y = 0; y < side; ++y)
                std::copy_n(image.constScanLine(cells[k].y + y) + static_cast<std::size_t>(cells[k].x) * 4,
                            static_cast<std::size_t>(side) * 4, d.rgba.begin() + static_cast<std::ptrdiff_t>(y) * side * 4);
        }
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> EngineComparison::pageDrawings(const std::vector<std::string>& svgs, int side)
{
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(svgs.size());
    // Empty pictures are passed on too, so that out[i] still belongs to svgs[i]. The reason for a
    // failure is lost here; drawOnPage() gives it.
    for (PageDrawing& d : drawOnPage(svgs, side))
        out.push_back(std::move(d.rgba));
    return out;
}

std::vector<std::vector<Verdict>> drawBoth(const std::vector<Drawn>& documents, std::span<const int> sizes)
{
    // A local object, so the page is closed even when compare() throws. Each call pays for a page
    // start; repeated comparisons are cheaper on one kept EngineComparison.
    EngineComparison comparison;
    return comparison.compare(documents, sizes);
}

} // namespace norv::test
