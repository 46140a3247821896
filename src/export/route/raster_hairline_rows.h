#pragma once
// Strokes the page draws as hairlines, pixel by pixel. A stroke no wider than a pixel at the
// export's size is drawn by the page as a line one pixel wide whose alpha is the stroke's
// width: across its way it covers the rows (or columns) a one-pixel box centred on it meets,
// each by its share of that box times the width; librsvg fills the stroke's own band, each row
// by the share of the band it holds. Measured by drawing bands swept by 1/64 px across a pixel
// at widths 1/16 to 1 px, along either axis: the page's rows are the box's shares less a level
// (31 and 95 of 255 where the box gives 32 and 96); a width of exactly one pixel covers alike.
// (Wider strokes and filled paths the page covers by four rows of samples per pixel, filled
// rectangles by their area: apart by under a quarter of a pixel in one row, which the judge's
// neighbourhood takes in.)
//
// A lone line on one colour parts by an eighth of the contrast at most (half a pixel wide,
// its edge on a pixel's: 33 levels of black on white, seen as 160 pixels along a line), but
// lines a pixel or two apart add up: the page tints the pixels between them, which librsvg
// leaves clear (the flag of Liechtenstein's crown at 256 px, strokes 0.48 px wide 1.6 px
// apart over yellow: 58 pixels). So the picture is estimated: every hairline stroke laid in
// pixels by both models over the paper, each by its contrast with the document's colours, and
// the judge's count of pixels outside the other's neighbourhood taken of the two.
//
// Curves part otherwise: each pixel meets the line at another offset, so a share of a curve's
// pixels lands more than the judge's channel apart (straight slants far less: five lines turned
// 22.5°, 0.2 to 3.2 px wide and 190 px long, are drawn alike). Measured on circles (radius 51
// to 205 px, black on white, alone or around a fill): none from widths under 0.15 px, 2 % of
// the outline's pixels at 0.25 px, 5 % at 0.35, 6 to 11 % from 0.45 to 0.8, 2 to 4.4 % at a
// pixel, under 0.4 % past it (the page no longer draws a hairline); a grey stroke parts less,
// from about 160 levels of contrast (at 195 levels about a third as often as black). The flags
// of the Virgin Islands, the Northern Marianas, the Cayman Islands, the British Virgin Islands,
// Bhutan and Uganda draw their emblems' outlines so: 0.3 to 1 px wide, a few thousand pixels
// long, 20 to 1,700 pixels visibly off.
//
// Straight pieces within a few degrees of a diagonal part otherwise again: along 45° every
// row meets the line at the same offset, so where that offset puts the line between two
// pixels' centres the whole run parts (the page splits the width's alpha between the two,
// librsvg's band, a diagonal holding 1.41 times the width per row, gives each more). Measured
// on black lines 18 units long at 64 px, moved by tenths of a pixel: 0.35 to 1 px wide, 46 to
// 94 pixels visibly off where the offset lies 0.1 to 0.4 px from a pixel's centre or edge,
// none where the line runs through pixels' corners; 0.27 px wide, at 0.7 of alpha or less, or
// turned 42° or 48°, none (turned 44° or 46°, the offset drifts along the run: 0 to 33). A
// skew that widens the band against the page's line parts the same (the hunt's 2606-1515: a
// line 0.3 wide under skewY(26), 45° once skewed, 28 pixels at 64 px). Measured on the paper
// only: a diagonal counts where the paint on both its sides stands apart from it (elementary's
// pencils, outlined at 45° along gradient fills, 0.5 unit wide at 30 to 95 px, are alike).
#include <array>
#include <string_view>
#include <vector>

#include "raster_extent.h"
#include "raster_hairline_sides.h"

namespace norv {

// A stroke that may be drawn as a hairline: its straight pieces nearly along an axis (x0 y0
// x1 y1, in the root's user units measured from the view box's corner), its width there, and
// how far a full pixel of it moves a channel (its alpha times 255, times its contrast).
struct HairlineSegment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // How far across lies the nearest piece of any stroke running the same way beside it (its
    // runs overlapping), in root units: pieces further apart than a few pixels never meet in a
    // pixel's neighbourhood.
    double near = 1e300;
};
// A straight piece within a few degrees of a diagonal (in the root's units from the view box's
// corner), with the width of librsvg's band across it there.
struct HairlineDiagonal {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double band = 0;
};
struct HairlineStroke {
    std::vector<HairlineSegment> segments;
    std::vector<HairlineDiagonal> diagonals;
    // The page's line: its alpha per pixel of scale (the mean of the width mapped along either
    // axis, as the page measures lengths) and the most the width spans along an axis.
    double pageWidth = 0, pageWidest = 0;
    // The share of its diagonal pieces that stand apart from the paint on both sides, read out
    // to each reach of kSideReach (1 where that is not told).
    std::array<double, kSideReaches> diagonalShares{1, 1, 1, 1, 1, 1};
    // The length of its curves in the view box, in root units.
    double curves = 0;
    double width = 0;
    double levels = 255;
    // How far a full pixel of it moves a channel along its curves once about half a pixel wide:
    // by its contrast with its own fill where it outlines one near its colour, else as `levels`.
    double curveLevels = 255;
    // The share of its curves' pixels that may part by the paint on either side of them, read
    // out to each reach of kSideReach (raster_hairline_sides.h; 1 where that is not told).
    std::array<double, kSideReaches> sideShares{1, 1, 1, 1, 1, 1};
    // ...the same with its own fill's side counted full (the thinnest outlines part over it).
    std::array<double, kSideReaches> sideSharesOwnApart{1, 1, 1, 1, 1, 1};
};

// Curves part from this many levels of contrast.
inline constexpr double kHairlineCurveLeastLevels = 160;
// Diagonals part over paint this many levels apart from them (where they move a pixel by a
// fifth of it at most, so by less than the judge's channel under it).
inline constexpr double kHairlineDiagonalLeastLevels = 128;

// Whether a straight piece running `dx` by `dy` is laid as a diagonal.
bool hairlineDiagonal(double dx, double dy);

// The stroke of `outline` (in its own units) placed by `ctm` into the root's, measured from
// the view box's corner (`originX`, `originY`), `width` wide in its own units and painted at
// `alpha`; its curves measured within a view box `boxWidth` × `boxHeight` (unbounded when 0).
HairlineStroke hairlineStroke(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm, double originX,
                              double originY, double width, double alpha, double boxWidth = 0, double boxHeight = 0);

// A paint written as #rgb, #rrggbb, black or white, as its channels; nothing for any other.
std::optional<std::array<int, 3>> writtenColour(std::string_view paint);

// The share of a channel's range a stroke painted `stroke` may move a pixel by: its largest
// channel distance from the paper (white) or any of `fills` that reads as a colour (#rgb,
// #rrggbb, black, white); 1 for a paint that does not read.
double hairlineContrast(std::string_view stroke, const std::vector<std::string_view>& fills);

// The same along the stroke's curves where it outlines its own fill `ownFill` (empty: none):
// the pixels that part lie on the fill's side, so a fill nearer its colour than curves part
// from gives its own distance (measured: such outlines part no more than grey strokes do,
// whatever lies outside them).
double hairlineCurveContrast(std::string_view stroke, std::string_view ownFill,
                             const std::vector<std::string_view>& fills);

// Measures each piece's `near` among all of `strokes`' pieces.
void measureHairlineNeighbours(std::vector<HairlineStroke>& strokes);

// How many pixels of a picture `width` × `height` drawn at `scale` pixels per root unit,
// the view box's corner at (`left`, `top`) pixels, the two models put more than the judge's
// channel apart (the larger count of either picture against the other's neighbourhood), of
// the strokes no wider than a pixel there.
int hairlineRowsOff(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                    int height);

// How many pixels the two models may put more than the judge's channel apart along the strokes'
// curves no wider than a pixel at `scale` pixels per root unit (an estimate), with or without
// the paint beside them (`sides`).
double hairlineCurvesOff(const std::vector<HairlineStroke>& strokes, double scale, bool sides);

// Whether those pixels may be more than the judge sees as alike.
bool hairlineCurvesPart(const std::vector<HairlineStroke>& strokes, double scale);

// How many pixels of such a picture the two models put more than the judge's channel apart
// along the strokes' diagonal pieces no wider than a pixel there (each run's pixels laid by
// its band's area in each, the page's line by its one-pixel box).
int hairlineDiagonalsOff(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                         int height);

// Whether those pixels are more than the judge sees as alike, along the rows or the diagonals.
bool hairlineRowsPart(const std::vector<HairlineStroke>& strokes, double scale, double left, double top, int width,
                      int height);

} // namespace norv
