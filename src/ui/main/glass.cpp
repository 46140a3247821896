#include "ui/main/glass.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    // The enabled colours whatever state the widget the palette comes from is in: a symbol
    // drawn while its button is disabled is the same symbol once it is enabled.
    return palette.color(QPalette::Active, QPalette::PlaceholderText);
}

QLabel* secondaryLabel(const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    setTextColor(label, secondaryTextColor);
    return label;
}

namespace {

// Repeats a step on each palette change of the widget it watches (and is owned by).
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, std::function<void()> step) : QObject(widget), step_(std::move(step))
    {
        widget->installEventFilter(this);
    }

    // Gives `widget` the step `step` under `key`, in place of any earlier one of that key, and
    // runs it now.
    static void replace(QWidget* widget, const char* key, std::function<void()> step)
    {
        const QString name = QString::fromLatin1(key);
        for (QObject* child : widget->children())
            if (auto* follower = dynamic_cast<PaletteFollower*>(child); follower && follower->objectName() == name) {
                follower->step_ = std::move(step);
                follower->step_();
                return;
            }
        step();
        auto* follower = new PaletteFollower(widget, std::move(step));
        follower->setObjectName(name);
    }

    // Runs the step, once: the step's own palette or sheet change comes back here and
    // changes nothing more.
    void run()
    {
        if (running_)
            return;
        running_ = true;
        step_();
        running_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange && watched == parent())
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> step_;
    bool running_ = false;
};

int depth(const QWidget* widget)
{
    int n = 0;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        ++n;
    return n;
}

} // namespace

void restyleForPalette()
{
    // The application hands its new palette to the widgets through posted events: they have
    // it before any step below reads it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    QWidgetList widgets = QApplication::allWidgets();
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
    // Parents first: a child's step reads the palette its parent has by then.
    for (QWidget* widget : std::as_const(widgets)) {
        if (const QString sheet = widget->styleSheet(); !sheet.isEmpty())
            widget->setStyleSheet(sheet);
        for (QObject* child : widget->children())
            if (auto* follower = dynamic_cast<PaletteFollower*>(child))
                follower->run();
    }
}

void drawWithPalette(QWidget* widget, std::function<void()> draw)
{
    draw();
    new PaletteFollower(widget, std::move(draw));
}

QPalette inheritedPalette(const QWidget* widget)
{
    if (const QWidget* parent = widget->parentWidget(); parent && !widget->isWindow())
        return parent->palette();
    return QApplication::palette(widget);
}

void setPaletteColors(QWidget* widget, std::function<void(QPalette& own, const QPalette& inherited)> apply)
{
    PaletteFollower::replace(widget, "norvPaletteColors", [widget, apply = std::move(apply)] {
        QPalette own = widget->palette();
        apply(own, inheritedPalette(widget));
        widget->setPalette(own);
    });
}

void setTextColor(QWidget* widget, std::function<QColor(const QPalette&)> color)
{
    setPaletteColors(widget, [color = std::move(color)](QPalette& own, const QPalette& inherited) {
        const QColor text = color(inherited);
        own.setColor(QPalette::WindowText, text);
        own.setColor(QPalette::Text, text);
    });
}

void setPaletteStyleSheet(QWidget* widget, std::function<QString(const QPalette&)> sheet)
{
    PaletteFollower::replace(widget, "norvPaletteStyleSheet", [widget, sheet = std::move(sheet)] {
        const QString text = sheet(inheritedPalette(widget));
        if (widget->styleSheet() != text)
            widget->setStyleSheet(text);
    });
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor tertiaryTextColor(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Active, QPalette::WindowText);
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
