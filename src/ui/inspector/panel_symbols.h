#pragma once
// The line icons of the inspector, tree, node editor and theme sheet, drawn from vector
// shapes of their own so they look the same whatever icon theme the desktop has.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace norv {

// True for a name of the panels' set (or of the main window's set, which it falls back to).
bool hasPanelSymbol(const QString& name);
// The symbol at `size` logical pixels in `color`; an unknown name gives a null pixmap.
QPixmap panelSymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1);
QIcon panelIcon(const QString& name, const QColor& color, int size);

} // namespace norv
