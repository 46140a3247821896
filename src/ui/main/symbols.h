#pragma once
// Small line icons drawn from the application's own vector shapes, tinted to any colour, so
// the interface looks the same whatever icon theme the desktop has.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace norv {

// True for a name the set holds: "minus", "plus", "arrow.up.left.and.arrow.down.right",
// "1.square", "doc", "scissors", "folder", "doc.on.clipboard", "sparkles", "arrow.down.doc",
// "square.and.arrow.down", "chevron.down".
bool hasSymbol(const QString& name);

// The symbol at `size` logical pixels in `color`, for a screen of `devicePixelRatio`;
// an unknown name gives a null pixmap.
QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1);

// An icon whose normal and disabled modes use the given colours.
QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size);

} // namespace norv
