#pragma once
// Views made after their window (the first time they are needed) keep the place in the
// window's Tab order they had when they were made with it.
class QWidget;

namespace norv {

// Moves the widgets of `view` that take focus, in their own order, to follow the last
// widget that takes focus in `host` (outside `view`) or, when it has none, before it in
// the window's focus chain. `view` lies inside `host`, both in one window.
void takeFocusPlaceIn(QWidget* view, QWidget* host);

} // namespace norv
