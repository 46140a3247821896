/*
 * Turns colour-blind modes into text names and back; the reverse lookup compares against
 * rawValue(), so each name is spelled in one place.
 */
#include "model/canvas_service.h"

namespace norv {

QString rawValue(ColorBlindMode mode)
{
    switch (mode) {
    case ColorBlindMode::normal: return QStringLiteral("normal");
    case ColorBlindMode::deuteranopia: return QStringLiteral("deuteranopia");
    case ColorBlindMode::protanopia: return QStringLiteral("protanopia");
    case ColorBlindMode::tritanopia: return QStringLiteral("tritanopia");
    case ColorBlindMode::achromatopsia: return QStringLiteral("achromatopsia");
    }
    return {};
}

std::optional<ColorBlindMode> colorBlindModeFromRaw(QStringView raw)
{
    // The match is exact and case-sensitive: "normal" is found, "Normal" gives nullopt.
    for (ColorBlindMode mode : kAllColorBlindModes)
        if (raw == rawValue(mode))
            return mode;
    return std::nullopt;
}

} // namespace norv
