#pragma once
// The few line symbols of the assistant window, drawn by hand so they look the same on every
// desktop: "sparkles" (shared with the main window), "person.circle.fill", "paperplane.fill",
// "network" and "exclamationmark.triangle.fill".
#include <QColor>
#include <QPixmap>
#include <QString>

namespace norv {

// The symbol at `size` logical pixels in `color`; an unknown name gives a null pixmap.
QPixmap assistantSymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1);

// The purple of assistant symbols and tool status text.
QColor assistantPurple();

} // namespace norv
