/*
 * Paints a symbol in a fixed square whose visibility fades while its place in the layout stays.
 * setSpec() stores what to draw and, only when the shown state changes, moves the opacity towards
 * 0 or 1. The animation writes that opacity step by step and asks for a repaint, and paintEvent()
 * applies it to everything it draws.
 */
#include "ui/inspector/icon_action.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/animation.h"
#include "ui/main/glass.h"

namespace norv {

IconAction::IconAction(int box, int glyph, bool background, QWidget* parent)
    : QAbstractButton(parent), box_(box), glyph_(glyph), background_(background)
{
    setFixedSize(box_, box_);
    setCursor(Qt::ArrowCursor);
    // A click leaves the keyboard focus where it was, for example in a text field being edited.
    setFocusPolicy(Qt::NoFocus);
    fade_ = new QVariantAnimation(this);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toReal();
        update();
    });
}

void IconAction::setSpec(const QString& symbol, const QString& help, bool shown, std::optional<QColor> tint)
{
    symbol_ = symbol;
    setToolTip(help);
    tint_ = tint;
    if (shown != shown_) {
        // The flag flips at once, while opacity_ catches up during the fade; mouse handling
        // follows the flag, not the opacity.
        shown_ = shown;
        // Hidden actions keep their place but let clicks through to the row.
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
        const qreal target = shown_ ? 1 : 0;
        if (animationsEnabled()) {
            fade_->stop();
            fade_->setDuration(120);
            // Starts from the present opacity, so turning back halfway, say at 0.4, continues from
            // 0.4 without a jump.
            fade_->setStartValue(opacity_);
            fade_->setEndValue(target);
            fade_->start();
        } else {
            opacity_ = target;
        }
    }
    // Needed even when the shown state is the same, as the symbol or tint may have changed.
    update();
}

void IconAction::paintEvent(QPaintEvent*)
{
    if (opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill goes as soon as the action is hidden, so only the symbol is seen fading out.
    if (background_ && shown_) {
        QPainterPath path;
        path.addRoundedRect(frame, 5, 5);
        // The fill's alpha is 40 while pressed, 26 under the mouse and 15 at rest.
        painter.fillPath(path, InspectorLogic::panelTint(palette(), isDown() ? 40 : underMouse() ? 26 : 15));
    }
    QColor color = tint_ ? *tint_ : secondaryTextColor(palette());
    // A bright tint (the hidden colour's yellow) is lost on a light panel: draw it darker there.
    if (tint_ && InspectorLogic::isLightPanel(palette()) && color.lightness() > 110)
        color = color.darker(170);
    const QPixmap pixmap = panelSymbol(symbol_, color, glyph_, devicePixelRatioF());
    // Centres the symbol: a box of 20 with a glyph of 12 leaves (20 - 12) / 2 = 4 pixels on each
    // side.
    const QPointF at((width() - glyph_) / 2.0, (height() - glyph_) / 2.0);
    painter.drawPixmap(at, pixmap);
}

} // namespace norv
