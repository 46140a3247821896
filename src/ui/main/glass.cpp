#include "ui/main/glass.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace norv {

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor materialFill(const QPalette& palette, Material material)
{
    // Without a blur behind them the materials are a tinted, mostly opaque veil over the
    // window colour: thinner materials let more of the canvas through.
    const bool dark = isDarkPalette(palette);
    QColor base = dark ? QColor(42, 42, 47) : QColor(250, 250, 252);
    switch (material) {
    case Material::ultraThin:
        base.setAlphaF(dark ? 0.80 : 0.82);
        break;
    case Material::thin:
        base.setAlphaF(dark ? 0.86 : 0.88);
        break;
    case Material::regular:
        base.setAlphaF(dark ? 0.94 : 0.94);
        break;
    }
    return base;
}

QColor secondaryTextColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QLabel* secondaryLabel(const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondaryTextColor(p));
    p.setColor(QPalette::Text, secondaryTextColor(p));
    label->setPalette(p);
    return label;
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor tertiaryTextColor(const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.38);
    return c;
}

GlassPanel::GlassPanel(Shape shape, Material material, QWidget* parent)
    : QWidget(parent), shape_(shape), material_(material)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void GlassPanel::setCornerRadius(qreal radius)
{
    radius_ = radius;
    update();
}

void GlassPanel::setStrokeOpacity(qreal opacity)
{
    strokeOpacity_ = opacity;
    update();
}

void GlassPanel::setShadow(qreal opacity, qreal blurRadius, qreal offsetY)
{
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setColor(QColor(0, 0, 0, int(opacity * 255)));
    effect->setBlurRadius(blurRadius * 2);
    effect->setOffset(0, offsetY);
    setGraphicsEffect(effect);
}

void GlassPanel::setTopDivider(bool on)
{
    topDivider_ = on;
    update();
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    switch (shape_) {
    case Shape::roundedRect:
        path.addRoundedRect(r, radius_, radius_);
        break;
    case Shape::capsule:
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        break;
    case Shape::plain:
        path.addRect(QRectF(rect()));
        break;
    }
    p.fillPath(path, materialFill(palette(), material_));
    if (strokeOpacity_ > 0 && shape_ != Shape::plain) {
        // On a light window a white outline vanishes; a faint dark one keeps the edge.
        QColor stroke = isDarkPalette(palette()) ? QColor(255, 255, 255) : QColor(0, 0, 0);
        stroke.setAlphaF(isDarkPalette(palette()) ? strokeOpacity_ : strokeOpacity_ * 1.2);
        p.setPen(QPen(stroke, 1));
        p.drawPath(path);
    }
    if (topDivider_) {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.14);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(line, 1));
        p.drawLine(0, 0, width(), 0);
    }
}

} // namespace norv
