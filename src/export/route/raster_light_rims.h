#pragma once
// A hairline outline along a straight side of its own fill, laid on a light fill reaching a
// little past that side, over paint far from the light one: a rim of light thinner than a
// pixel or so between the outline and the paint beyond (flag-icons' vg: its shield, green,
// outlined 1.47 units in black, on a white shape 4.7 units wider on each side, over the dark
// blue field). The pixel holding the rim is the only light one across the side, its
// neighbours dark on both hands, so the judge's neighbourhood takes in nothing of what the
// engines cover otherwise there: the page's rows of samples, and its hairline spread over a
// pixel's box, against librsvg's areas. Which sizes part turns on where the rim's edges fall
// in their pixels (vg: 13 of the sizes 86 to 177 px, 21 to 51 pixels, one side's run each),
// so the rule sends the band of rims that part at some size.
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace norv {

struct Subpath;

// A straight side of an opaque fill within a few degrees of an axis, in the root's units:
// along x (`axis` 0, a row's side) or y (1), running `from`..`to` along it, its place across
// at either end (`at0` at `from`, `at1` at `to`), the way across its outside lies (+1 or -1),
// the fill's colour and the order it was painted in.
struct RimSide {
    int axis = 0;
    double from = 0, to = 0, at0 = 0, at1 = 0;
    int outward = 1;
    std::array<int, 3> colour{};
    std::size_t painted = 0;
};

// The visible rim's width in pixels from which, and up to which, the engines may part, the
// outline's width from which it does (up to a pixel, where the page stops drawing a hairline),
// and how long the side must run (the judge's count, in pixels).
// (Measured: a box outlined 1.9 units in black on a white box 1 to 20 units wider on each
// side over a dark blue field, in vg's 640-unit flag, at every other size from 48 to 420 px:
// rims of 0.11 to 1.27 px part at one size or more where the outline spans 0.2 to 0.76 px;
// 0.04 px (1 unit wider), and rims of 0.76 to 1.3 px under outlines of 0.11 to 0.19 px
// (14 units wider, 48 to 82 px), alike at every size.)
inline constexpr double kRimFromPixels = 0.1, kRimUpToPixels = 1.3, kRimStrokeFromPixels = 0.19,
                        kRimLengthPixels = 20;
// The light paint stands apart from the paint beyond it and from the outline by this many
// levels, the mean over the channels (measured: white over #666 parts, over #ccc alike; a
// #999 rim over dark blue, 119 levels, alike; #ccc, 170, parts).
inline constexpr double kRimLeastLevels = 140;
// Sides noted at most (the first painted).
inline constexpr std::size_t kRimSides = 4096;

// The straight sides within a few degrees of an axis of `outline` (its units placed into the
// root's by `ctm`, which keeps the axes), filled with `colour`, painted `painted`-th.
std::vector<RimSide> rimSides(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                              const std::array<int, 3>& colour, std::size_t painted);

// The colour beyond `side` (just outside its middle): the last of `fills`' sides' shapes
// painted before it that holds that point, as boxes noted by `boxes` (x0 y0 x1 y1, with the
// order painted and the colour); the paper (white) when none.
struct RimBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::size_t painted = 0;
    std::array<int, 3> colour{};
};
std::array<int, 3> colourBeyond(const RimSide& side, const std::vector<RimBox>& boxes);

// The scales (pixels per root unit) at which an outline `strokeWidth` wide in the root's
// units (across either axis: x, y), painted `stroke`, along sides `own` of its fill, leaves a
// light rim of one of `rims` (painted before it) between it and the paint beyond that parts;
// nothing when none does.
std::optional<ScaleBand> lightRim(const std::vector<RimSide>& own, const std::array<double, 2>& strokeWidth,
                                  const std::array<int, 3>& stroke, const std::vector<RimSide>& rims,
                                  const std::vector<RimBox>& boxes);

} // namespace norv
