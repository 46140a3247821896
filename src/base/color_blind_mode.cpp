/*
 * Maps each colour-vision mode to its identifier and its menu label, and finds a mode again by
 * comparing text with those same identifiers, so both directions share one list of spellings.
 */
#include "base/color_blind_mode.h"

namespace norv {

std::string_view rawValue(ColorBlindMode mode)
{
    switch (mode) {
    case ColorBlindMode::normal: return "normal";
    case ColorBlindMode::deuteranopia: return "deuteranopia";
    case ColorBlindMode::protanopia: return "protanopia";
    case ColorBlindMode::tritanopia: return "tritanopia";
    case ColorBlindMode::achromatopsia: return "achromatopsia";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "normal";
}

std::string_view label(ColorBlindMode mode)
{
    switch (mode) {
    case ColorBlindMode::normal: return "Normal vision";
    case ColorBlindMode::deuteranopia: return "Deuteranopia (red-green)";
    case ColorBlindMode::protanopia: return "Protanopia (red-green)";
    case ColorBlindMode::tritanopia: return "Tritanopia (blue-yellow)";
    case ColorBlindMode::achromatopsia: return "Achromatopsia (no color)";
    }
    return "Normal vision";
}

std::optional<ColorBlindMode> colorBlindModeFromRaw(std::string_view raw)
{
    // The match is exact, so "Normal" gives nothing; a mode absent from kAllColorBlindModes is not
    // found either.
    for (ColorBlindMode mode : kAllColorBlindModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

} // namespace norv
