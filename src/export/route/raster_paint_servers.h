#pragma once
// Paint servers (pattern tiles, gradients) and the filters that paint with them where the
// engines part, each measured by drawing both (found by the differential hunt,
// tools/route_hunt.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// A paint server's length as written (a pattern tile's x, y, width or height, a gradient's
// centre or radius) in the units it is measured in: with `boxUnits` a share of the box (0.25
// or 25 %); otherwise user units, a
// percentage being of `viewportSide` (the side of the viewport it is measured against; 0 when
// not told: nothing then). Nothing for a unit other than none, px or %.
std::optional<double> paintServerLength(const std::optional<std::string>& text, bool boxUnits, double viewportSide);

// Whether a pattern in user units (`chain`: it and its templates) gives its tile in shares
// (a percentage of x, y, width or height).
bool patternTileInShares(const std::vector<const SVGElement*>& chain);

// Whether `element` stands inside a viewport nested in `root` (an svg element below it).
bool insideNestedViewport(const SVGElement& root, const SVGElement& element);

// CSS drop-shadow() functions (`functions`, as written) on `element` the engines draw apart:
// one offset by a share of a unit (the canvas floors each offset to whole units of what it
// shadows: 0.75 draws no shadow, -0.75 one unit up), blurred or not; or one without blur
// that stands off what casts it, a gap of a pixel or less between them, which the engines
// cover otherwise: on a shape no thicker than the offset is long (its stroke's width, or its
// fill's mean width with the stroke's added: `filled`, `stroked`, `strokeWidth` as it
// inherits them), or on anything but a shape. A shadow blurred by a quarter unit, or cast by
// a shape thicker than the offset, alike.
std::optional<std::string> cssShadowApart(std::string_view functions, const SVGElement& element, bool filled,
                                          bool stroked, double strokeWidth);

// A radial gradient spread by reflecting or repeating whose focal point lies within this share
// of its radius from its circle: its rings shrink to nothing beside the focal point, which the
// engines sample otherwise (1.7 % inside to 3.3 % outside seen unlike at 64 to 1,024 px; 5 %
// inside or outside alike; padded, alike).
inline constexpr double kFocalEdgeShare = 0.04;

// A radial gradient whose focal point lies this close to its circle (1 - r/d, d the focal
// point's distance from the centre) is painted by the canvas as one focused on the circle: a
// half-plane, whose edge librsvg places otherwise (0.02 % inside or outside: 6,600 to 8,200
// pixels visibly at 256 px; 0.03 % outside and 0.05 % inside alike). The canvas's own
// tolerance is 1/4096.
inline constexpr double kFocalOnCircle = 2.5e-4;

// A radial gradient (`chain`: it and its templates, nearest first) focused on its circle
// within kFocalOnCircle, or reflected or repeated with its focal point within
// kFocalEdgeShare of its radius from its circle; shares in user units are of
// `viewportWidth` × `viewportHeight` (0: not told, then nothing).
std::optional<std::string> focalAtTheEdge(const std::vector<const SVGElement*>& chain, double viewportWidth,
                                          double viewportHeight);

// Whether `chain` (a gradient and its templates, nearest first) paints one colour: it has
// stops, each of the same colour and opacity as written (none currentColor or inherited).
bool gradientOfOneColour(const std::vector<const SVGElement*>& chain);

// A linear gradient spread by repeating (`chain`: it and its templates, nearest first) whose
// first and last stops differ (in colour or opacity, as written; one not told counts as
// differing), and whose steps back to its first colour lie off the pixels' axes (its vector
// diagonal, its gradient transform turning or skewing it, or what it paints `turned`): the
// engines place such a step otherwise (a period of 4.8 units turned 30°: 926 pixels visibly
// at 1,024 px; one of 13,440 units under a skew: 34 at 256 px). Along an axis, reflected,
// ending in its first colour, or radial, alike.
std::optional<std::string> repeatedWithASlantedStep(const std::vector<const SVGElement*>& chain, bool turned);

// A stroke mitred under a limit whose reach (the limit times half the width) passes this many
// pixels: librsvg draws nothing of it at some sizes (a line 8 units wide under a limit of
// 100,000: nothing from 3.3 million pixels, at 200 to 300 px and from 1,024 px; drawn alike
// at 1.1 and 2 million; bevelled or rounded, alike). Found in a pattern tile by the
// differential hunt.
inline constexpr double kMiterReachPixels = 1e6;

// How far a stroke `width` user units wide, mitred under `limit`, may reach in librsvg's
// measure of it, in user units; 0 for a width not told (a share or em).
double mitredReach(double limit, double width);

} // namespace norv
