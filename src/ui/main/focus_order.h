#pragma once
// Views made after their window (the first time they are needed) keep the place in the
// window's Tab order they had when they were made with it.
class QWidget;

namespace norv {

// Moves the widgets of `view` that take focus, in their own order, to follow `host` and the
// widgets made in it with it in the window's focus chain. `view` lies inside `host`.
void takeFocusPlaceIn(QWidget* view, QWidget* host);

} // namespace norv
