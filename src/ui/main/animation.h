#pragma once
// The main window's few motions: panels that slide in from their edge with a fade, and the
// zoom row that slides aside. Tests switch them off to see end states at once.
#include <QPoint>
#include <QWidget>

#include <functional>

namespace norv {

// Off: every transition jumps to its end state immediately.
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

// The spring of the panels (response 0.35 s, damping 0.85), as a duration in milliseconds.
inline constexpr int kSpringMilliseconds = 350;
inline constexpr int kToastFadeMilliseconds = 180;

// Shows or hides `widget` at `target` with a slide from `offset` (the position it enters
// from and leaves to, relative to `target`) and a fade. Hiding leaves it hidden at `target`.
void transitionVisibility(QWidget* widget, bool visible, QPoint target, QPoint offset, int milliseconds);

// Moves `widget` to `target`, animated when animations are on (a hidden widget jumps there).
void animateMove(QWidget* widget, QPoint target, int milliseconds);
// Whether a transition or a move of `widget` is under way.
bool isAnimating(const QWidget* widget);

} // namespace norv
