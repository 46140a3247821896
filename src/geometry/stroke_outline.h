#pragma once
// The area a stroke covers, as fill geometry: for outputs that hold filled outlines only (a
// single-colour symbol).
#include "geometry/drawable_shape.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace norv::StrokeOutline {

struct Style {
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 4;
};

// The area a stroke of `style` covers along the outline, as closed contours, one round each
// open subpath and one along each side of a closed one, each with the area on its right (on
// a y-down screen, clockwise round it): filled with the non-zero rule they give the stroke's area, with no seam
// between pieces, however the stroke folds over itself. Joins and caps of the style (round
// ones as polygons), curves flattened so that the sides stray less than `tolerance` from
// them. Empty for a stroke of no width; nullopt when it would take more than maxCommands
// commands, or numbers past what a double holds.
std::optional<std::vector<PathCommand>> outline(const std::vector<PathCommand>& commands, const Style& style,
                                                double tolerance, std::size_t maxCommands);

} // namespace norv::StrokeOutline
