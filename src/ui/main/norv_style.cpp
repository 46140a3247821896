/*
 * Paints check box and radio indicators itself and passes the other primitives to Fusion, the base
 * style. The two extension arrows go out as icons whose engine holds a closure instead of an
 * image: the first paint or size query runs the closure, which asks the base style for the real
 * icon, and the engine then answers from that result. The closure may run long after the request,
 * so it carries its own copy of what it needs and watches the style through a guarded pointer.
 */
#include "ui/main/norv_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QPointer>
#include <QStyleOption>

#include <functional>
#include <optional>

namespace norv {

namespace {

// An icon made by `make` the first time it is drawn or measured; until then it stands for
// an icon that is there (a bar sets it on a button it may never show).
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // At a ratio of 1 the icon hands over its engine's pixmap of exactly this size.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answers without calling icon(), so asking does not trigger the load. Before the first draw
    // the answer is false; afterwards it is whatever the loaded icon says.
    bool isNull() override { return made_ && made_->isNull(); }
    QString key() const override { return QStringLiteral("NorvDeferredIcon"); }
    // Copies both the closure and any icon already made. A clone taken before the first draw loads
    // its own icon later, while one taken afterwards shares the finished one.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    // Runs the closure at most once per engine. The returned reference points into made_, so it
    // lasts only as long as the engine.
    const QIcon& icon()
    {
        if (!made_)
            made_ = make_();
        return *made_;
    }

    std::function<QIcon()> make_;
    // Empty means not asked for yet. A null icon from the closure still fills it, so a failed load
    // is not tried again on every paint.
    std::optional<QIcon> made_;
};

} // namespace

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
    // The inset leaves room for the focus ring, which lies 1 outside the box with half its pen
    // beyond that. In a rect 16 wide the box spans 1.5 to 14.5, the ring 0.5 to 15.5, and its
    // stroke ends exactly at 0 and 16.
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
        // Copied after the alpha is set, so a disabled mark's outline fades together with its
        // fill.
        outline = fill;
    } else if (option->state & State_Sunken) {
        fill = fill.darker(110);
    }
    painter->fillPath(shape, fill);
    painter->setPen(QPen(outline, 1));
    painter->drawPath(shape);
    if (radio && on) {
        // A box 13 wide gets a dot of radius 2.6.
        const qreal r = box.width() * 0.2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Active, QPalette::HighlightedText));
        painter->drawEllipse(box.center(), r, r);
    } else if (on || partly) {
        painter->setPen(QPen(palette.color(QPalette::Active, QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        // The marks scale from the centre, with y growing downwards. For a box 13 wide centred on
        // (8, 8), r is 6.5 and the tick runs from (4.4, 8.1) down to (7.0, 10.7) and up to (11.6,
        // 5.3).
        const QPointF c = box.center();
        const qreal r = box.width() / 2;
        if (partly)
            painter->drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
        else
            painter->drawPolyline(QPolygonF{QPointF(c.x() - r * 0.55, c.y() + r * 0.02),
                                            QPointF(c.x() - r * 0.15, c.y() + r * 0.42),
                                            QPointF(c.x() + r * 0.55, c.y() - r * 0.42)});
    }
    // Both flags are needed, so focus gained by a mouse click draws no ring.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        painter->setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 1));
        // The radio dot leaves its brush set, which would otherwise fill the ring and cover the
        // indicator.
        painter->setBrush(Qt::NoBrush);
        if (radio)
            painter->drawEllipse(box.adjusted(-1, -1, 1, 1));
        else
            painter->drawRoundedRect(box.adjusted(-1, -1, 1, 1), 4, 4);
    }
    painter->restore();
}

QIcon NorvStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The arrow points by the layout direction of the moment it is asked for.
    QStyleOption direction;
    // Only the direction is kept, by value: the caller's option may be gone by the time the icon
    // is drawn.
    direction.direction = option ? option->direction : QGuiApplication::layoutDirection();
    // The icon can outlive the style, in which case the closure yields a null icon instead of
    // using a dangling pointer. QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine([style = QPointer<const QStyle>(baseStyle()), icon, direction] {
        return style ? style->standardIcon(icon, &direction) : QIcon();
    }));
}

void useNorvStyle()
{
    if (!qobject_cast<NorvStyle*>(QApplication::style()))
        QApplication::setStyle(new NorvStyle);
}

} // namespace norv
