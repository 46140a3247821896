#include "ui/main/norv_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace norv {

NorvStyle::NorvStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void NorvStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool radio = element == PE_IndicatorRadioButton;
    const QPalette& palette = option->palette;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    const bool enabled = option->state & State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    if (radio)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, 3, 3);
    // The outline: the text colour over the window, 3:1 or more against either appearance.
    QColor outline = palette.color(QPalette::Active, QPalette::WindowText);
    outline.setAlphaF(enabled ? 0.6 : 0.3);
    QColor fill = palette.color(QPalette::Active, QPalette::Base);
    if (on || partly) {
        fill = palette.color(QPalette::Active, QPalette::Highlight);
        if (!enabled)
            fill.setAlphaF(0.4);
        outline = fill;
    } else if (option->state & State_Sunken) {
        fill = fill.darker(110);
    }
    painter->fillPath(shape, fill);
    painter->setPen(QPen(outline, 1));
    painter->drawPath(shape);
    if (radio && on) {
        const qreal r = box.width() * 0.2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Active, QPalette::HighlightedText));
        painter->drawEllipse(box.center(), r, r);
    } else if (on || partly) {
        painter->setPen(QPen(palette.color(QPalette::Active, QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        const QPointF c = box.center();
        const qreal r = box.width() / 2;
        if (partly)
            painter->drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
        else
            painter->drawPolyline(QPolygonF{QPointF(c.x() - r * 0.55, c.y() + r * 0.02),
                                            QPointF(c.x() - r * 0.15, c.y() + r * 0.42),
                                            QPointF(c.x() + r * 0.55, c.y() - r * 0.42)});
    }
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        painter->setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        if (radio)
            painter->drawEllipse(box.adjusted(-1, -1, 1, 1));
        else
            painter->drawRoundedRect(box.adjusted(-1, -1, 1, 1), 4, 4);
    }
    painter->restore();
}

void useNorvStyle()
{
    if (!qobject_cast<NorvStyle*>(QApplication::style()))
        QApplication::setStyle(new NorvStyle);
}

} // namespace norv
