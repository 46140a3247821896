/*
 * Paints the assistant's symbols as transparent pixmaps, mostly with coordinates given as
 * fractions of the logical size, so that one set of numbers serves small and large icons. A name
 * the main window's symbol set knows is passed on to that set; the others are matched here.
 */
#include "ui/assistant/ai_symbols.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/main/symbols.h"

namespace norv {

QColor assistantPurple() { return QColor(0xAF, 0x52, 0xDE); }

QPixmap assistantSymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    if (hasSymbol(name))
        return symbolPixmap(name, color, size, devicePixelRatio);
    // At size 16 and ratio 2 the buffer is 32 by 32 device pixels, yet the drawing below still
    // works in units of 0 to 16, because the ratio is set on the pixmap before the painter opens.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it must be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    if (name == QStringLiteral("person.circle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.35, s * 0.2, s * 0.3, s * 0.3));
        QPainterPath body;
        body.moveTo(s * 0.2, s * 0.82);
        // Shoulders: at s = 20 the curve starts and ends at y = 16.4 and peaks at 12.35.
        body.cubicTo(s * 0.25, s * 0.55, s * 0.75, s * 0.55, s * 0.8, s * 0.82);
        body.closeSubpath();
        p.drawPath(body);
    } else if (name == QStringLiteral("paperplane.fill")) {
        QPainterPath plane;
        plane.moveTo(s * 0.08, s * 0.45);
        plane.lineTo(s * 0.92, s * 0.1);
        plane.lineTo(s * 0.6, s * 0.92);
        plane.lineTo(s * 0.45, s * 0.58);
        plane.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(plane);
    } else if (name == QStringLiteral("network")) {
        // The line never gets thinner than 1: size 24 gives 2, size 9 gives 1 instead of 0.75.
        p.setPen(QPen(color, qMax(1.0, s / 12)));
        p.setBrush(Qt::NoBrush);
        const QRectF r(1, 1, s - 2, s - 2);
        p.drawEllipse(r);
        p.drawEllipse(QRectF(s * 0.3, 1, s * 0.4, s - 2));
        p.drawLine(QPointF(1, s / 2), QPointF(s - 1, s / 2));
    } else if (name == QStringLiteral("exclamationmark.triangle.fill")) {
        QPainterPath triangle;
        triangle.moveTo(s / 2, 1);
        triangle.lineTo(s - 1, s - 1);
        triangle.lineTo(1, s - 1);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(triangle);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.46, s * 0.35, s * 0.08, s * 0.33));
        p.drawEllipse(QRectF(s * 0.45, s * 0.74, s * 0.1, s * 0.1));
    } else {
        return {};
    }
    return pixmap;
}

} // namespace norv
