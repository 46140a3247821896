#pragma once
// The colour-vision modes belong to the canvas, which declares them in its own header. The
// model only stores the enumeration, so it needs no more than that header; in a build
// without the canvas sources it declares the same enumeration itself.
#if __has_include("canvas/color_blind_mode.h")
#include "canvas/color_blind_mode.h"
#else
#include <array>

namespace norv {

enum class ColorBlindMode { normal, deuteranopia, protanopia, tritanopia, achromatopsia };

inline constexpr std::array<ColorBlindMode, 5> kAllColorBlindModes = {
    ColorBlindMode::normal, ColorBlindMode::deuteranopia, ColorBlindMode::protanopia,
    ColorBlindMode::tritanopia, ColorBlindMode::achromatopsia};

} // namespace norv
#endif
