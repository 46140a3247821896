#pragma once
// Paints and strokes at the edge of what the engines resolve (found by the differential
// hunt, tools/route_hunt.cpp; each band measured by drawing both engines): a gradient
// repeated finer than the pixels sample it, and a curve stroked a hundred thousand units
// wide under a shrink that brings it back into the drawing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// A repeated gradient whose period is under the root's larger user side over this is
// sampled otherwise (radial of 0.1 unit in a 24-unit icon: 26 pixels at 256 px; linear of
// 0.05: 2,402 at 64 px; 0.15 of either, and reflected ones of 0.05, drawn alike).
inline constexpr double kFinestRepeatParts = 160;

// A gradient spread by repeating (`chain`: it and its templates, nearest first) in user
// units whose period (a radial one's radius, a linear one's vector) shrunk by `shrink` is
// under `least` user units of the root: a reason then.
std::optional<std::string> repeatedGradientTooFine(const std::vector<const SVGElement*>& chain, double shrink,
                                                   double least);

// A stroke at least this wide in its own units, on arcs or a circle or ellipse, is flattened
// otherwise (1e5 under scale(1e-5) parts at 256 px; 3e4 under 3e-5, and straight or
// quadratic pieces at 1e5, drawn alike).
inline constexpr double kWidestStrokeOnArcs = 5e4;

// `element` (`name` its local name) stroked `strokeWidth` wide in its own units along arcs (a
// path's arcs, a circle, an ellipse, a rounded rectangle) wider than kWidestStrokeOnArcs: a
// reason then.
std::optional<std::string> arcsUnderAVastStroke(const SVGElement& element, std::string_view name, double strokeWidth);

} // namespace norv
