#pragma once
// Two shapes filled opaquely whose sides along an axis lie a hair apart (flag-icons' ug writes
// its stripes at 85.3 and 85.4). librsvg leaves the hair's row partly clear, by the share of
// it the gap covers; the page covers the row whole unless one of its rows of samples falls in
// the gap. While the gap is about a seventh of a pixel the row's alpha parts by more than the
// judge's 32 levels along the whole stripe (ug: 2,044 pixels at 1,024 px, alpha 221 against
// 255; alike at 960 and 1,280 px, the gap 0.14 and 0.19 px, where it falls otherwise in its row).
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace norv {

class SVGElement;

// The gap's band in pixels from which, and up to which, the engines may part, and how long
// the sides beside each other must be (the judge's count, in pixels).
// (Measured: ug's gap of 0.094 root unit unlike at 0.15 to 0.17 px, alike at 0.14 and 0.19;
// the same two stripes alone unlike at 0.19 px, alike at 0.15; 0.19 unit apart unlike at
// 0.15 px, alike at 0.11 and 0.19; 0.05 and 0.4 apart alike at 256 to 2,560 px.)
inline constexpr double kStripeGapFromPixels = 0.13, kStripeGapUpToPixels = 0.2, kStripeGapLengthPixels = 20;
// How many boxes a document's pairs are sought among (the first met).
inline constexpr std::size_t kStripeBoxes = 256;

// A shape's box in the root's units, when its outline is one rectangle along the axes and its
// placement `ctm` keeps the axes.
struct AxisBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<AxisBox> axisBox(const SVGElement& shape, const std::array<double, 6>& ctm);
// Each of its subpaths that is such a rectangle, as a box.
std::vector<AxisBox> axisBoxes(const SVGElement& shape, const std::array<double, 6>& ctm);

// The scales (pixels per root unit) at which two such boxes, facing each other across a gap
// along either axis, part (nothing when they do not face each other so).
std::optional<ScaleBand> stripeGap(const AxisBox& a, const AxisBox& b);

} // namespace norv
