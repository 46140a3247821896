#pragma once
// The colour a paint lays at a point, where it is told: one colour as written, or a linear or
// radial gradient measured in user space (elementary's highlights, bodies and shadows), read as the route's
// shapes are placed, in the root's units. Judges whether a wedge one engine paints and the
// other does not shows against what lies beneath (raster_closing_joins.h).
#include <array>
#include <optional>
#include <vector>

#include "export/route/raster_extent.h"

namespace norv {

class SVGElement;

// A colour (channels 0-255) and its alpha (0-1).
struct ToldColour {
    std::array<double, 3> rgb{};
    double alpha = 0;
};

class ToldPaint {
public:
    // One colour at `alpha`.
    static ToldPaint solid(const std::array<int, 3>& rgb, double alpha);
    // A linear gradient through its templates (itself first), measured in user space, padded,
    // its user units placed by `ctm` into the root's, at `alpha` (nothing for any other
    // gradient, or one whose numbers, stops or transform are not read).
    static std::optional<ToldPaint> linear(const std::vector<const SVGElement*>& chain,
                                           const std::array<double, 6>& ctm, double alpha);
    // The same of a radial gradient whose focus is its centre (nothing for one with another).
    static std::optional<ToldPaint> radial(const std::vector<const SVGElement*>& chain,
                                           const std::array<double, 6>& ctm, double alpha);
    // The colour laid at a point of the root's units.
    ToldColour at(double x, double y) const;

private:
    static std::optional<ToldPaint> read(const std::vector<const SVGElement*>& chain, const std::array<double, 6>& ctm,
                                         double alpha, bool radial);
    std::array<double, 6> fromRoot_{1, 0, 0, 1, 0, 0}; // the root's units into the gradient's
    std::array<double, 4> vector_{};                  // x1, y1, x2, y2; or cx, cy, r
    bool radial_ = false;
    std::vector<std::pair<double, ToldColour>> stops_;
};

// A rounded rect's fill as paint beneath, in its own units: `told` where its colour is sure
// (the rect less its corners' squares), `corners` the squares, where the arcs leave it open.
struct RoundedRectPaint {
    std::vector<Subpath> told, corners;
};
// Nothing for any other element, or a rect whose numbers do not read.
std::optional<RoundedRectPaint> roundedRectPaint(const SVGElement& rect);

// A rounded rect's straight sides between its corners' arcs, as pieces; nothing for any other
// element, or a rect whose numbers do not read.
std::optional<std::vector<Subpath>> roundedRectSides(const SVGElement& rect);

// How far painting `top` over `below` moves a pixel of a picture laid on white: the largest
// change of a channel, in levels of 255.
double paintedContrast(const ToldColour& top, const ToldColour& below);

} // namespace norv
