/*
 * Turns a mouse drag on a thin strip into a height for the editor below. A left press stores the
 * pointer's position and the current height, and moves compute the new height from that fixed
 * start, so rounding and clamping do not add up over a drag. The result goes out through
 * editorHeightChanged.
 */
#include "ui/main/draggable_divider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace norv {

double dividerHeight(double heightAtPress, double dy, double minHeight, double maxHeight)
{
    // With 280 at the press and limits 100 and 400, dy = -50 gives 330, and dy = 200 gives 80,
    // held to 100.
    return std::min(maxHeight, std::max(minHeight, heightAtPress - dy));
}

DraggableHDivider::DraggableHDivider(double height, double minHeight, double maxHeight, QWidget* parent)
    : QWidget(parent), height_(std::clamp(height, minHeight, maxHeight)), min_(minHeight), max_(maxHeight)
{
    setFixedHeight(8);
    setCursor(Qt::SizeVerCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DraggableHDivider::setEditorHeight(double height)
{
    const double held = std::clamp(height, min_, max_);
    // Dragging on past a limit yields the same held value, so no further signals go out.
    if (held == height_)
        return;
    height_ = held;
    emit editorHeightChanged(height_);
}

void DraggableHDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.62 * 0.25);
    p.fillRect(QRect(0, height() / 2, width(), 1), line);
}

void DraggableHDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Global coordinates, since the strip itself moves as the editor is resized.
    pressY_ = event->globalPosition().y();
    heightAtPress_ = height_;
}

void DraggableHDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressY_)
        return QWidget::mouseMoveEvent(event);
    setEditorHeight(dividerHeight(heightAtPress_, event->globalPosition().y() - *pressY_, min_, max_));
}

void DraggableHDivider::mouseReleaseEvent(QMouseEvent* event)
{
    pressY_.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace norv
