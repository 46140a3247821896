#pragma once
// Content a few pixels thin under a blur of about a pixel. librsvg blurs by a Gaussian
// kernel below 2 px of deviation and the page by its own approximation; over wide content
// the two agree, but over bars, rings and hairlines thinner than about 4 px they part while
// the deviation spans 0.75 to 2 px (bars 0.2 to 1.2 unit of 24 blurred by 0.05 to 0.7 unit,
// drawn at 32 to 512 px: unlike from 0.8 px of deviation to 1.87 px, alike at 0.67 px and
// from 2.13 px, and over bars 4.3 px wide but under a deviation of 1.87 px).
#include <optional>
#include <utility>
#include <vector>

namespace norv {

class SVGElement;

// A blur and the thinnest content drawn under it, in the root's user units.
struct BlurredThin {
    double leastSigma = 0, mostSigma = 0;
    double thinnest = 0; // 0: nothing measured under it yet
};

// The band of deviations, in pixels, over which thin content parts.
inline constexpr double kBlurredThinSigmaFrom = 0.75;
inline constexpr double kBlurredThinSigmaBelow = 2;
// Content counts while it is long: its length this many times its width at least (bars and
// rings; the tiles of elementary's wait cursors, about 3, and call-start's small ring, 4.4,
// blurred by a pixel are drawn alike).
inline constexpr double kBlurredThinElongation = 6;
// Content parts while thinner than this many pixels (its mean width: a bar 4.27 px wide
// measures 3.83), or than this many deviations.
inline constexpr double kBlurredThinContentPixels = 3.5;
inline constexpr double kBlurredThinContentSigmas = 2.4;

// The least and greatest deviation of the Gaussian blurs among `filter`'s own primitives, in
// the user units of what it filters; nothing when it blurs nothing or measures its primitives
// by the bounding box.
std::optional<std::pair<double, double>> filterDeviations(const SVGElement& filter);

// The width of a shape drawn under a blur, in its own user units: the least of its stroke's
// width and its fill's mean width (twice its area over its perimeter) among those it is long
// against; 0 when it is long against neither.
double blurredContentWidth(const SVGElement& shape, bool filled, double strokeWidth);

// Whether content under `blur` parts at `scale` pixels per root unit.
bool blurredThinParts(const BlurredThin& blur, double scale);

} // namespace norv
