#include "ui/main/focus_order.h"

#include <QList>
#include <QWidget>

namespace norv {

void takeFocusPlaceIn(QWidget* view, QWidget* host)
{
    QWidget* window = host->window();
    if (view->window() != window)
        return;
    // A widget joins the end of its window's chain when it is made or moved into it: the
    // view's widgets are behind everything made with the window. Their place is after the
    // host's run of the chain (the host and what was made in it with it).
    QWidget* anchor = nullptr;
    enum class Stretch { beforeHost, inHost, afterHost } stretch = Stretch::beforeHost;
    QList<QWidget*> moved;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        const bool takesFocus = w->focusPolicy() != Qt::NoFocus;
        if (w == view || view->isAncestorOf(w)) {
            if (takesFocus)
                moved.append(w);
            continue;
        }
        const bool ofHost = w == host || host->isAncestorOf(w);
        if (stretch == Stretch::beforeHost && ofHost)
            stretch = Stretch::inHost;
        else if (stretch == Stretch::inHost && !ofHost)
            stretch = Stretch::afterHost;
        if (stretch == Stretch::inHost && takesFocus && w != host)
            anchor = w;
    }
    if (moved.isEmpty() || stretch == Stretch::beforeHost)
        return;
    // Tab order is set between widgets that take focus: a host that takes none is their
    // anchor for the moment it takes.
    const Qt::FocusPolicy hostPolicy = host->focusPolicy();
    if (!anchor) {
        anchor = host;
        if (hostPolicy == Qt::NoFocus)
            host->setFocusPolicy(Qt::TabFocus);
    }
    for (QWidget* w : std::as_const(moved)) {
        QWidget::setTabOrder(anchor, w);
        anchor = w;
    }
    host->setFocusPolicy(hostPolicy);
}

} // namespace norv
