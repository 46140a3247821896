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

// A length as written: a number and the unit after it ("" for none, "%" for a percentage).
struct Length {
    double value = 0;
    std::string_view unit;
};

// The text as a length: a finite number with at most a run of letters or "%" after it, white
// space around ignored; nullopt for anything else.
std::optional<Length> length(std::string_view text);

// The length of a stroke-dashoffset text: one plain finite number, of either sign. nullopt
// for anything else, a length with a unit or a percentage among them (a zero of any unit is
// 0: it moves nothing).
std::optional<double> offset(std::string_view text);

// The offset's place within one pattern (of parse()'s kind): 0 <= result < its length.
double wrappedOffset(const std::vector<double>& pattern, double offset);

// The dashes of the outline: each dash an open subpath of lines and cubic curves along it,
// the pattern starting `offset` into itself (wrapped to the pattern's length, so a negative
// offset counts back from its end) afresh at each subpath; a dash of length zero is a move
// and a line to the same point (its caps still draw). nullopt when the dashes would take
// more than maxCommands commands, or the outline's numbers are too large to measure it by.
// `rectangle`: the outline is one rectangle along its own axes, which a browser dashes
// otherwise at its start when the first dash starts there: its last dash and first stay two
// where the last runs on into it, and the corner's join is drawn when the outline's length
// and the first dash's end in a dash of the pattern counted from its own start (the first
// dash then starts a hair back along the closing side), whether or not a dash ends there.
std::optional<std::vector<PathCommand>> dashed(const std::vector<PathCommand>& commands,
                                               const std::vector<double>& pattern, double offset,
                                               std::size_t maxCommands, bool rectangle = false);

} // namespace norv::DashPattern
