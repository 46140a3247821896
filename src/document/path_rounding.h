#pragma once
// Rounding of path data that keeps the drawn shape: every point lands within the printed
// precision of its source position, whatever the mix of absolute and relative commands.
#include <string>
#include <string_view>

namespace norv {

// Rewrites the numbers of path data `d` to `precision` decimals (0...8), keeping commands,
// separators and arc flags as written. Relative offsets are taken from the already
// rounded previous point, so errors never pile up and a path that returns to an earlier
// point still meets it exactly. Points joined by a very short segment or control arm, and
// arcs whose shape hangs on their last digits (radius near half the chord), keep as many
// more decimals as their shape needs; if 8 are not enough, the whole value is returned as
// written. Text after a syntax error (which renderers ignore) is copied unchanged.
std::string roundPathData(std::string_view d, int precision);

// Whether a number token is already in its shortest form at `precision` decimals: plain
// digits, no "+", no needless zeros, no exponent, at most `precision` decimals and few
// enough digits for a double to hold exactly. Rounding leaves such a number as it is.
bool isShortestNumber(std::string_view token, int precision);

// Whether every number of path data `d` is already in its shortest form at `precision`
// decimals (as isShortestNumber judges each), so that roundPathData returns `d` unchanged.
bool pathDataIsRounded(std::string_view d, int precision);

} // namespace norv
