#pragma once
// What lies on either side of a thin outline (raster_hairline_rows.h). Along a curve, a pixel
// parts where one engine's line is darker (or lighter) than anything around it on the other:
// a ridge, which needs the stroke to stand apart from the paint on both of its sides. Drawn
// (a circle 150 units round in a 640-unit flag, black, 0.8 and 1.6 units wide, 160 to 640 px):
// a white disc outlined so on white is 37 pixels off at 256 px, on a black field 0 at every
// size (the line is then an edge between black and white, whose moves the judge's
// neighbourhood takes in), a black disc or a dark green one on white 0, a yellow disc on blue
// 19, a red disc on the same red 21.
#include <array>
#include <optional>
#include <vector>

#include "raster_extent.h"
#include "raster_told_paint.h"

namespace norv {

// How far out from a thin outline's middle the paint on its sides is read, in its widths:
// what lies within a pixel and a half of the line meets it in the judge's neighbourhood, and a
// line w px wide reaches that at 1.5 / w widths.
inline constexpr std::size_t kSideReaches = 6;
inline constexpr std::array<double, kSideReaches> kSideReach{1, 2, 3, 4, 6, 10};

// The paint met so far, layer by layer as it is painted, in the root's user units measured
// from the view box's corner: each filled shape with its colour, or unknown.
class PaintBelow {
public:
    // A shape filled with `colour` (nothing: a paint not surely one opaque colour), its
    // outline in its own units placed by `ctm` into the root's, from (`originX`, `originY`);
    // `told`, where known, is the paint it lays (in the root's units, from their origin).
    void fill(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX, double originY,
              std::optional<std::array<int, 3>> colour, std::optional<ToldPaint> told = std::nullopt);
    // A stroke `width` wide in the root's units laying `told` (placed as above), met only by
    // toldAt and opaqueAbove: the fills' colours and the last fill met pass over it.
    void stroke(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX,
                double originY, double width, const ToldPaint& told);
    // Paint whose place is not told: it may lie anywhere below what is painted later.
    void anywhere() { layers_.push_back({}); }

    // The share of a stroke's curves (the outline placed as above, `width` wide in the root's
    // units, painted `colour` at `alpha`) that counts as parting, for each reach of
    // kSideReach: along each curve, its contrast with the paint on the side nearer its colour
    // (the largest channel's distance times alpha, the most met out to the reach), counted
    // from `least` levels up to full at 255. A side not told counts full; and in `ownApart`,
    // so does the last fill met (the stroke's own, when it has one).
    struct Shares {
        std::array<double, kSideReaches> beside{}, ownApart{};
    };
    Shares curveShares(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX,
                       double originY, double width, const std::array<int, 3>& colour, double alpha,
                       double least) const;

    // The same along the straight pieces that `diagonal` tells (their ends placed in the root's
    // units), each counted whole where the paint on its nearer side stands `least` levels apart
    // from it, a side not told counting nothing: a diagonal hairline is measured parting on
    // the paper only, and along the edge of a fill of no single colour (a gradient's, as
    // editors outline pencils at 45°) elementary's icons are drawn alike.
    std::array<double, kSideReaches> diagonalShares(const std::vector<Subpath>& outline,
                                                    const std::array<double, 6>& ctm, double originX, double originY,
                                                    double width, const std::array<int, 3>& colour, double alpha,
                                                    double least, bool (*diagonal)(double dx, double dy)) const;

    // The colour the fills met so far lay at a point (from the view box's corner), each over
    // those below, on nothing; nothing where a paint met there is not told.
    std::optional<ToldColour> toldAt(double x, double y) const;
    // How many layers are met so far; and whether one met since the first `from` lays a told
    // opaque colour over a point (hiding what lay there).
    std::size_t layers() const { return layers_.size(); }
    bool opaqueAbove(std::size_t from, double x, double y) const;

private:
    // Both of the above: the pieces they count (`straight` ones told by `diagonal`, or curves),
    // and what a side not told counts.
    Shares sideShares(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX,
                      double originY, double width, const std::array<int, 3>& colour, double alpha, double least,
                      bool (*diagonal)(double dx, double dy), double untold) const;
    struct Layer {
        std::vector<std::vector<std::array<double, 2>>> rings;
        Extent box;
        std::optional<std::array<int, 3>> colour;
        std::optional<ToldPaint> told;
        // How many times its rings wind round a point (0 outside its box); a band's is 1 within
        // its half width of its lines.
        int winding(double x, double y) const;
        bool everywhere = true;
        double band = 0; // a stroke's half width (0: a fill)
        std::vector<std::size_t> open; // a band's rings that are not closed
    };
    // The colour at a point (the paper, white, where nothing is painted), and whether the last
    // fill met gives it; nothing where it is not told (a paint of no single colour, a shape
    // whose rule the point's winding leaves open).
    struct Met {
        std::optional<std::array<int, 3>> colour;
        bool last = false;
    };
    Met colourAt(double x, double y) const;
    std::vector<Layer> layers_;
};

} // namespace norv
