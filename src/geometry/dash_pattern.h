#pragma once
// Stroke dashes as geometry: the dashes of an outline as open subpaths, for targets whose
// drawing has no dash pattern of its own (a vector drawable, an ImageVector's path, a
// Flutter Paint).
#include "geometry/path_data.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace norv::DashPattern {

// The lengths of a stroke-dasharray text: plain numbers separated by commas or white space,
// an odd count repeated once as SVG does. nullopt when the text holds anything else (a unit,
// a percentage), a negative or non-finite length, or lengths that sum to zero: such a stroke
// is drawn solid.
std::optional<std::vector<double>> parse(std::string_view text);

// Whether the text is a list of plain numbers (of any sign, maybe empty): SVG draws such a
// list that parse() refuses solid.
bool isPlainNumbers(std::string_view text);

// The dashes of the outline: each dash an open subpath of lines and cubic curves along it,
// the pattern starting afresh at each subpath; a dash of length zero is a move and a line to
// the same point (its caps still draw). nullopt when the dashes would take more than
// maxCommands commands.
std::optional<std::vector<PathCommand>> dashed(const std::vector<PathCommand>& commands,
                                               const std::vector<double>& pattern, std::size_t maxCommands);

} // namespace norv::DashPattern
