#pragma once
// Panel text is sized in pixels, as the designs give it, not in points.
#include <QFont>

namespace norv {

// A copy of the font at the pixel size and weight.
inline QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace norv
