/*
 * Paints the combo box with its text elided to the room the style leaves, and keeps the tooltip in
 * step. Painting and displayedText share textRoom, so the tooltip is judged by the same text that
 * is drawn. It is refreshed when the current text changes and when the box is resized, the two
 * events that can alter the fit.
 */
#include "ui/main/eliding_combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace norv {

namespace {

// The width the box leaves its text: the edit field less the icon and the style's margins.
int textRoom(const QComboBox& box, const QStyleOptionComboBox& option)
{
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    // With a 100-pixel field and a 16-pixel icon, 100 - 20 - 2 leaves 78 for the text.
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    return qMax(0, field.width() - icon - 2);
}

} // namespace

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentTextChanged, this, &ElidingComboBox::refreshToolTip);
}

QString ElidingComboBox::displayedText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRoom(*this, option));
}

void ElidingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the style option's copy is shortened; the item and currentText() keep the whole text.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRoom(*this, option));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    refreshToolTip();
}

void ElidingComboBox::refreshToolTip()
{
    // An empty tip clears the tooltip once the text fits again.
    const QString tip = displayedText() == currentText() ? QString() : currentText();
    if (toolTip() != tip)
        setToolTip(tip);
}

} // namespace norv
