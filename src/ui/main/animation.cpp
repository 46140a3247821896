/*
 * Slides and fades widgets in and out, or slides them to a new place, with at most one such
 * animation per widget. The running animation is kept in a dynamic property of the widget, which
 * both entry points clear through stopRunning() before they start another. With animations off, or
 * where no motion would be seen, the widget goes straight to its end state.
 */
#include "ui/main/animation.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>

namespace norv {

namespace {

bool gEnabled = true;

const char* const kRunning = "norvTransition";
// Marks the opacity effects created here, so that clean-up never removes an effect the widget got
// from elsewhere.
const char* const kFade = "norvTransitionFade";

// Deleting the animation, rather than letting it end, skips its finished handler: an interrupted
// hide cannot hide the widget later. The widget stays wherever the animation had brought it.
void stopRunning(QWidget* widget)
{
    if (auto* running = widget->property(kRunning).value<QObject*>()) {
        widget->setProperty(kRunning, QVariant());
        delete running;
    }
    if (widget->graphicsEffect() && widget->graphicsEffect()->property(kFade).toBool())
        widget->setGraphicsEffect(nullptr);
}

} // namespace

void setAnimationsEnabled(bool enabled)
{
    gEnabled = enabled;
}

bool animationsEnabled()
{
    return gEnabled;
}

void transitionVisibility(QWidget* widget, bool visible, QPoint target, QPoint offset, int milliseconds)
{
    stopRunning(widget);
    // A widget that already shows (or hides) as asked only follows its place.
    if (!gEnabled || widget->isVisibleTo(widget->parentWidget()) == visible || !widget->parentWidget()
        || !widget->parentWidget()->isVisible()) {
        widget->move(target);
        widget->setVisible(visible);
        return;
    }
    // A widget with a graphics effect of its own keeps it; only widgets without one fade.
    QGraphicsOpacityEffect* fade = nullptr;
    if (!widget->graphicsEffect()) {
        fade = new QGraphicsOpacityEffect(widget);
        fade->setProperty(kFade, true);
        widget->setGraphicsEffect(fade);
    }
    auto* group = new QParallelAnimationGroup(widget);
    auto* slide = new QPropertyAnimation(widget, "pos", group);
    slide->setDuration(milliseconds);
    slide->setEasingCurve(visible ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    // With target (20, 60) and offset (-200, 0), showing runs from (-180, 60) to (20, 60) and
    // hiding runs the same way back.
    slide->setStartValue(visible ? target + offset : target);
    slide->setEndValue(visible ? target : target + offset);
    if (fade) {
        auto* opacity = new QPropertyAnimation(fade, "opacity", group);
        opacity->setDuration(milliseconds);
        opacity->setStartValue(visible ? 0.0 : 1.0);
        opacity->setEndValue(visible ? 1.0 : 0.0);
    }
    const QPointer<QWidget> guard(widget);
    QObject::connect(group, &QAbstractAnimation::finished, widget, [guard, visible, target, fade] {
        if (!guard)
            return;
        guard->setProperty(kRunning, QVariant());
        if (fade && guard->graphicsEffect() == fade)
            guard->setGraphicsEffect(nullptr);
        // A hide ends at target plus offset, so the widget is put back to rest at its target.
        guard->move(target);
        if (!visible)
            guard->hide();
    });
    widget->setProperty(kRunning, QVariant::fromValue<QObject*>(group));
    // Placed at the start of the slide before it is shown, or it could flash at its old position.
    widget->move(slide->startValue().toPoint());
    widget->show();
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool isAnimating(const QWidget* widget)
{
    return widget->property(kRunning).value<QObject*>() != nullptr;
}

void animateMove(QWidget* widget, QPoint target, int milliseconds)
{
    stopRunning(widget);
    if (!gEnabled || !widget->isVisible() || widget->pos() == target) {
        widget->move(target);
        return;
    }
    auto* move = new QPropertyAnimation(widget, "pos", widget);
    move->setDuration(milliseconds);
    move->setEasingCurve(QEasingCurve::OutCubic);
    // stopRunning() leaves the widget where it was, so a redirected move goes on from there
    // without a jump.
    move->setStartValue(widget->pos());
    move->setEndValue(target);
    const QPointer<QWidget> guard(widget);
    QObject::connect(move, &QAbstractAnimation::finished, widget, [guard] {
        if (guard)
            guard->setProperty(kRunning, QVariant());
    });
    widget->setProperty(kRunning, QVariant::fromValue<QObject*>(move));
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace norv
