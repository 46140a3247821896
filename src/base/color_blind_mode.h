#pragma once
// The canvas's colour-vision simulations, in menu order.
#include <array>
#include <optional>
#include <string_view>

namespace norv {

enum class ColorBlindMode { normal, deuteranopia, protanopia, tritanopia, achromatopsia };

// Every mode in declaration (menu) order.
inline constexpr std::array<ColorBlindMode, 5> kAllColorBlindModes = {
    ColorBlindMode::normal, ColorBlindMode::deuteranopia, ColorBlindMode::protanopia,
    ColorBlindMode::tritanopia, ColorBlindMode::achromatopsia};

// The raw value ("normal", "deuteranopia", …); also the mode's identifier.
std::string_view rawValue(ColorBlindMode mode);
// The menu label, e.g. "Deuteranopia (red-green)".
std::string_view label(ColorBlindMode mode);
// The mode of exactly one of the five raw values; nothing for any other text.
std::optional<ColorBlindMode> colorBlindModeFromRaw(std::string_view raw);

} // namespace norv
