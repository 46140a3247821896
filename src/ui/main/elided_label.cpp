/*
 * Draws an optional symbol and one line of text, shortened to the width left over. The size hints,
 * the elision and the painting all take the symbol's share from symbolWidth, so they agree on
 * where the text starts. The setters ignore an unchanged value, and otherwise ask for a new layout
 * as well as a repaint, because the size hint depends on both text and symbol.
 */
#include "ui/main/elided_label.h"

#include <QPainter>

#include "ui/main/symbols.h"

namespace norv {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ElidedLabel::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    // Wrapped as a function that ignores the palette, so painting has a single kind of colour
    // source.
    setColor([color](const QPalette&) { return color; });
}

void ElidedLabel::setColor(std::function<QColor(const QPalette&)> color)
{
    color_ = std::move(color);
    update();
}

int ElidedLabel::symbolWidth() const
{
    // The symbol is a square as tall as the font, plus a 4-pixel gap: a font height of 16 gives
    // 20.
    return symbol_.isEmpty() ? 0 : fontMetrics().height() + 4;
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideMiddle, qMax(0, width() - symbolWidth()));
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(symbolWidth() + fontMetrics().horizontalAdvance(text_) + 2, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a wide letter on either side of the ellipsis, which lets a layout squeeze the label
    // well below its full text.
    return QSize(symbolWidth() + fontMetrics().horizontalAdvance(QStringLiteral("W…W")), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = color_ ? color_(palette()) : palette().color(QPalette::WindowText);
    int x = 0;
    if (!symbol_.isEmpty()) {
        const int size = fontMetrics().height();
        p.drawPixmap(QPoint(0, (height() - size) / 2), symbolPixmap(symbol_, color, size, devicePixelRatioF()));
        x = symbolWidth();
    }
    p.setPen(color);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, displayedText());
}

} // namespace norv
