#pragma once
// Basic shapes (and path elements) as path commands in the element's own user units.
#include "geometry/path_data.h"

#include <optional>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

namespace ShapeSynthesizer {
// The outline of path, rect, circle, ellipse, line, polyline or polygon (possibly empty);
// absent for any other element and for a path without d.
std::optional<std::vector<PathCommand>> commands(const SVGElement& element);
// The same for an element known by `name` (its local name, when it is written with a prefix).
std::optional<std::vector<PathCommand>> commands(const SVGElement& element, std::string_view name);
// The same, a path read only until it has more than `limit` commands.
std::optional<std::vector<PathCommand>> commands(const SVGElement& element, std::string_view name,
                                                 std::size_t limit);
// The (x, y) pairs of a points attribute; unreadable pieces dropped, an odd tail dropped.
std::vector<std::pair<double, double>> parsePointsList(std::string_view text);
}

} // namespace norv
