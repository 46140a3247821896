#pragma once
// Contrast of colours as widgets draw them, by the same WCAG formula the palette's badges use,
// and the two appearances' palettes as the window switches between them.
#include "document/color_math.h"

#include <QColor>
#include <QPalette>

namespace norv::test {

// WCAG contrast of two opaque colours (1 … 21).
inline double contrast(const QColor& a, const QColor& b)
{
    const auto rgb = [](const QColor& c) { return ColorMath::RGB{c.redF(), c.greenF(), c.blueF()}; };
    return ColorMath::contrastRatio(rgb(a), rgb(b));
}

// A light and a dark window palette (button and window colours of each appearance).
struct Look {
    const char* name;
    QPalette palette;
};
inline const Look kLooks[] = {{"light", QPalette(QColor(0xfb, 0xfb, 0xfc), QColor(0xec, 0xec, 0xee))},
                              {"dark", QPalette(QColor(0x33, 0x33, 0x38), QColor(0x1f, 0x1f, 0x22))}};

} // namespace norv::test
