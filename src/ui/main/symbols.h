#pragma once
// Small line icons drawn from the application's own vector shapes, tinted to any colour, so
// the interface looks the same whatever icon theme the desktop has.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

namespace norv {

// True for a name the set holds (the window's controls, the export window's preset actions
// and categories; "applelogo" is drawn as a stand-in app-icon square).
bool hasSymbol(const QString& name);

// The symbol at `size` logical pixels in `color`, for a screen of `devicePixelRatio`;
// an unknown name gives a null pixmap.
QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1);

// An icon whose normal and disabled modes use the given colours.
QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size);

} // namespace norv
