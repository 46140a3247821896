/*
 * Works out where popups and windows go so that they lie inside the usable area of one screen. A
 * position is first computed as a plain rectangle, then passed through keptInside() against the
 * area from availableScreenGeometry(). Sizes come in two kinds, with and without the window
 * manager's frame, and frameMargins() gives the difference. ScreenKeeper repeats keepOnScreen() at
 * each Show event of the window it filters.
 */
#include "ui/main/screen_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace norv {

QRect keptInside(QRect rect, const QRect& available)
{
    // An empty area means that no screen was found, so there is nothing to fit to and the rect
    // stays as asked.
    if (available.isEmpty())
        return rect;
    // The size is cut before the edges are compared: once the rect fits, pulling one edge in
    // cannot push the opposite one out. With 1920 pixels from 0, a rect at x 1800 and 300 wide
    // ends at 2099, is moved to end at 1919 and starts at 1620.
    rect.setWidth(std::min(rect.width(), available.width()));
    rect.setHeight(std::min(rect.height(), available.height()));
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.bottom() > available.bottom())
        rect.moveBottom(available.bottom());
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
    return rect;
}

QRect availableScreenGeometry(const QWidget* widget)
{
    QScreen* screen = nullptr;
    if (widget) {
        const QWidget* window = widget->window();
        // The screen under the window's middle: a window may straddle two.
        screen = QGuiApplication::screenAt(window->frameGeometry().center());
        if (!screen)
            screen = window->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint popupPosition(const QWidget* anchor, QSize size, int gap)
{
    const QRect available = availableScreenGeometry(anchor);
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + gap));
    QRect rect(below, size);
    const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - gap - size.height();
    // For an anchor at y 1000, 30 high, a popup 200 high with gap 4 would start at 1034 and end
    // past 1079, so it moves up to 796. If it fits on neither side it stays below, and
    // keptInside() then slides it over the anchor.
    if (rect.bottom() > available.bottom() && above >= available.top())
        rect.moveTop(above);
    return keptInside(rect, available).topLeft();
}

WindowFit fitWindow(QSize preferred, QSize minimum, const QRect& available, const QMargins& frame)
{
    if (available.isEmpty())
        return {preferred, minimum};
    // The floor of 1 × 1 keeps the room positive when the frame is larger than the area.
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    return {preferred.boundedTo(room), minimum.boundedTo(room)};
}

QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

void keepOnScreen(QWidget* window, const QWidget* owner)
{
    const QRect available = availableScreenGeometry(owner ? owner : window);
    const QRect frame = window->frameGeometry();
    const QRect kept = keptInside(frame, available);
    if (kept == frame)
        return;
    // The frame's decorations stay around the content.
    const QSize decorations = frame.size() - window->size();
    // resize() takes the size without the frame, whereas move() below takes the frame's corner.
    if (kept.size() != frame.size())
        window->resize(kept.size() - decorations);
    window->move(kept.topLeft());
}

void placeOver(QWidget* window, const QWidget* owner)
{
    // The window manager draws the same frame around both: the owner's tells its size.
    const QMargins frame = window->isVisible() ? frameMargins(window) : frameMargins(owner);
    QRect rect(QPoint(0, 0), window->size().grownBy(frame));
    rect.moveCenter(owner->frameGeometry().center());
    window->move(keptInside(rect, availableScreenGeometry(owner)).topLeft());
}

namespace {

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // The cast holds because keepOnScreenWhenShown() installs this filter on widgets only.
            auto* window = static_cast<QWidget*>(watched);
            keepOnScreen(window, window->parentWidget());
        }
        return false;
    }
};

} // namespace

void keepOnScreenWhenShown(QWidget* window)
{
    // The filter is the window's child, so it is deleted with it.
    window->installEventFilter(new ScreenKeeper(window));
}

} // namespace norv
