#pragma once
// Reads the root's viewBox and width/height texts as numbers. Locale-free.
#include "svg_document.h" // SVGViewBox

#include <optional>
#include <string_view>

namespace norv::SVGDimensions {

// One whole piece as a finite number: C-locale decimal syntax (sign, digits, fraction,
// exponent) or a hexadecimal floating-point literal ("0x1.8p3"); no whitespace around it.
// Infinities, NaN and values that overflow to infinity are refused.
std::optional<double> parseNumber(std::string_view piece);

// Four numbers split at spaces, tabs, commas, CR and LF (runs count as one, pieces that are
// not numbers dropped) as x, y, width, height; any other count gives none. Zero or negative
// sizes are returned as they are.
std::optional<SVGViewBox> parseViewBox(std::string_view text);

// A length trimmed of spaces and tabs, with a trailing "px" and then a trailing "pt" removed
// (case-sensitive, no unit conversion); every other unit gives none.
std::optional<double> parseLength(std::string_view text);

} // namespace norv::SVGDimensions
