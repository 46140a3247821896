#pragma once
// Documents drawn by both raster engines and compared: librsvg as an export's worker draws
// them, and the off-screen web page as an export's page (and the canvas) draws them. The
// page draws many documents in one pass (a tile of cells) while worker threads draw the
// same documents with librsvg, so a list costs a few page passes per size, not one page
// load per document. Needs a QApplication with the page scheme registered.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QImage;

namespace norv {
class OffscreenSVGRenderer;
}

namespace norv::test {

// The fidelity tests' tolerance: a pixel counts as off when its colour on white differs by
// more than a quarter of the range in some channel from the other picture's pixel at the
// same place and from each of its eight neighbours (edges two rasterisers place up to a
// pixel apart do not count); at most this share of pixels may be off, and the pictures'
// alpha sums may differ by at most this share of the canvas's.
inline constexpr double kAllowedShare = 0.005;
inline constexpr double kAllowedCoverage = 0.025;
// What a user sees as a difference: more than this many pixels with some channel more than
// kUnlikeChannel outside the range of the other picture's 3 × 3 neighbourhood (on white),
// whatever the picture's size (at 256 px the shares above allow 327 pixels off). Both
// neighbourhoods take the picture as going on unpainted beyond its border, so an edge on the
// border placed a share of a pixel apart counts no more than one inside.
inline constexpr int kUnlikePixels = 20;
inline constexpr int kUnlikeChannel = 32;

struct Verdict {
    double share = 1;    // pixels off beyond the edge tolerance
    double coverage = 0; // alpha sum against the canvas's, as a share of it
    double alphaMoved = 0; // the alpha sums' difference, as a share of a full cell's
    int visible = 0;       // pixels more than kUnlikeChannel outside the other's neighbourhood
    std::string error;

    bool alike() const;
    // Unlike in a way one can see: pixels off beyond the edge tolerance, or alpha sums apart
    // by more than the share allowed and by more alpha than that share of pixels holds. (A
    // hairline's or a small shape's antialiasing alone moves its alpha sum by more than the
    // share allowed of its own small sum, and no pixel of it is off.) Or more than
    // kUnlikePixels pixels off by more than kUnlikeChannel.
    bool visiblyUnlike() const;
    std::string text() const;
};

// `ours` (straight RGBA, side × side) against the canvas's cell at (cx, cy) in the tile.
Verdict compareCell(const std::vector<std::uint8_t>& ours, const QImage& tile, int cx, int cy, int side);
// Two pictures (straight RGBA, side × side) compared as compareCell() compares them, `theirs`
// in the canvas's place.
Verdict comparePictures(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs, int side);

// Straight RGBA bytes of what librsvg draws of svg at side × side, in a worker process as an
// export draws it (a document that crashes librsvg fails only itself). Throws on failure.
std::vector<std::uint8_t> drawNatively(const std::string& svg, int side);

struct Drawn {
    std::string svg;
    std::string name;
    int onlyAt = 0; // drawn at this size alone (0: at every size)
};

// One off-screen page kept for many comparisons (starting a page costs seconds).
class EngineComparison {
public:
    // Starts the page; throws when it does not start.
    EngineComparison();
    ~EngineComparison();
    EngineComparison(const EngineComparison&) = delete;
    EngineComparison& operator=(const EngineComparison&) = delete;

    // Each document drawn by both engines at each size: verdicts[document][size index].
    // NORV_PROBE_KEEP=<folder> keeps both pictures of each; NORV_PROBE_TIMING prints each
    // tile's times.
    std::vector<std::vector<Verdict>> compare(const std::vector<Drawn>& documents, std::span<const int> sizes);

    // What the page alone draws of each document at side × side: straight RGBA bytes, empty
    // for a document it did not draw.
    std::vector<std::vector<std::uint8_t>> pageDrawings(const std::vector<std::string>& svgs, int side);

    // The same with why the page did not draw a document.
    struct PageDrawing {
        std::vector<std::uint8_t> rgba;
        std::string error;
    };
    std::vector<PageDrawing> drawOnPage(const std::vector<std::string>& documents, int side);

private:
    std::shared_ptr<OffscreenSVGRenderer> page_;
};

// The same with a page of its own, closed after.
std::vector<std::vector<Verdict>> drawBoth(const std::vector<Drawn>& documents, std::span<const int> sizes);

} // namespace norv::test
