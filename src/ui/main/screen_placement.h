#pragma once
// Where popups and sheets go so that all of each is on the screen that holds its window:
// popups and sheets the application places itself are not moved back by a window manager.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace norv {

// `rect` moved the least so it lies inside `available`; a rect larger than `available`
// keeps its top-left corner on the screen and is cut to it.
QRect keptInside(QRect rect, const QRect& available);

// The available geometry (without panels and docks) of the screen that holds `widget`'s
// window; the primary screen's when the widget is on none.
QRect availableScreenGeometry(const QWidget* widget);

// The top-left corner of a popup of `size` under `anchor` (`gap` pixels below it, left
// edges aligned), flipped above the anchor when there is no room below, kept on the screen
// that holds the anchor.
QPoint popupPosition(const QWidget* anchor, QSize size, int gap = 4);

// A window's size and minimum (both without its frame) on a screen whose available area is
// `available`, with `frame` the decorations the window manager adds around it: `preferred`
// no larger than the room the frame leaves, and `minimum` yielding to that room too.
struct WindowFit {
    QSize size;
    QSize minimum;
};
WindowFit fitWindow(QSize preferred, QSize minimum, const QRect& available, const QMargins& frame);

// The decorations around `window` as far as the window manager has told them (none before).
QMargins frameMargins(const QWidget* window);

// Moves (and if needed shrinks) the window `window` so that its frame lies on the screen
// that holds `owner` (its own screen when `owner` is null).
void keepOnScreen(QWidget* window, const QWidget* owner = nullptr);

// Moves `window` (before it is first shown) so that its frame is centred over `owner`'s
// and lies on the screen that holds `owner`: where the window manager would otherwise put
// it (partly off the screen, behind its owner).
void placeOver(QWidget* window, const QWidget* owner);

// Keeps `window` on its owner's screen each time it is shown (a sheet or a dialog that
// its caller or the platform may have placed partly off-screen).
void keepOnScreenWhenShown(QWidget* window);

} // namespace norv
