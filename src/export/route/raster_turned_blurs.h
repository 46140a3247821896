#pragma once
// A blur on something turned. librsvg blurs in the device's axes by the turned (σx, σy)
// vector's components (under an eighth of a turn along one axis only, by σ√2); the page
// blurs in the element's own axes and turns the result. An even blur (σx = σy) is unchanged
// by a turn, so for one under a turn that keeps shapes (a rotation and a uniform scale)
// librsvg is handed the deviations whose turned components are (σ, σ), and the two engines
// blur alike (elementary's wait and progress cursors, every frame, 64 to 2,048 px). What still
// parts is content the page resamples as it turns it: thinner than a couple of pixels.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// A filter that is one even blur of what it filters, used under a turn: the filter's id, the
// turn's angle modulo a quarter turn (radians, in [0, π/2); 0 for a use unturned or turned by
// quarters), the mean width of the thinnest long filled shape it blurs under that turn (half
// its perimeter 6 mean widths or more, as raster_blurred_thin.h tells long) and of the
// thinnest compact one, and its deviation, in the root's user units (0: none).
struct TurnedBlur {
    std::string filter;
    double angle = 0;
    double thinnest = 0;
    double compact = 0;
    double deviation = 0;
};

// Content blurred under a turn parts while it spans less than this many pixels across (bars
// 0.4 unit wide: 1.07 px at 64 px unlike, 4.3 px alike; 0.8 unit, 2.1 px, alike)...
inline constexpr double kTurnedBlurContentPixels = 2;
// ...compact content (bars 3 widths long, 0.13 to 1.6 px wide, turned 22.5° and 45°; the wait
// and progress cursors' tiles of a ring at 16 to 35 px) only under a blur of 0.75 px or more,
// as unturned (raster_blurred_thin.h): alike under 0.03 to 0.6 px at 16 to 48 px, unlike
// under 0.8 px (31 and 40 pixels visibly at 64 px).
bool turnedBlurParts(const TurnedBlur& blur, double scale);

// The deviation of `filter` when it is one even Gaussian blur of the source graphic (one
// deviation, or two equal), nothing else in it and no template; nothing otherwise.
std::optional<double> evenBlurOnly(const SVGElement& filter);

// The angle of a matrix (a b c d e f) that turns and scales uniformly (within a thousandth)
// without mirroring, modulo a quarter turn; nothing for any other matrix.
std::optional<double> uniformTurn(const std::array<double, 6>& m);

// The deviations along a filter's own axes that a turn by `angle` takes to (σ, σ) along the
// device's axes, both positive or zero.
std::array<double, 2> deviationsForTurn(double sigma, double angle);

// `svg` with the blur of each filter turned by an angle in `blurs` written as
// deviationsForTurn gives; empty when none is turned or the text does not read.
std::string blursForTheirTurns(std::string_view svg, const std::vector<TurnedBlur>& blurs);

// Whether the filled outline of `shape` lies wholly inside `box` (x, y, width, height) less
// `margin` on each side, placed by `ctm` (path data by its points placed, a circle's or an
// ellipse's quarters by the discs their lengths span): tighter than its box placed under a
// turn, whose corners reach further than the shape.
bool outlineInsideBox(const SVGElement& shape, const std::array<double, 6>& ctm, const std::array<double, 4>& box,
                      double margin);

// How many elements under `root` (it included) have `id`.
int elementsNamed(const SVGElement& root, std::string_view id);

// The text librsvg is handed for `svg`: the route's turned blurs written for their turns
// (blursForTheirTurns), or empty to hand it `svg` as it is. Runs the router; any thread;
// never throws.
std::string librsvgText(std::string_view svg);
// The same from the turned blurs of svg's route, judged already (RasterRoute::turnedBlurs):
// the router does not run again.
std::string librsvgText(std::string_view svg, const std::vector<TurnedBlur>& turned);

} // namespace norv
