#include "ui/main/glass.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

namespace {

// One pass of a box blur `2 * reach + 1` wide along `count` values `stride` apart, into `out`
// (the edges read as clear).
void boxBlur(const float* in, float* out, int count, int stride, int reach)
{
    const float scale = 1.0f / float(2 * reach + 1);
    float sum = 0;
    for (int i = 0; i <= std::min(reach, count - 1); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        out[i * stride] = sum * scale;
        if (i + reach + 1 < count)
            sum += in[(i + reach + 1) * stride];
        if (i - reach >= 0)
            sum -= in[(i - reach) * stride];
    }
}

// Which of `count` lines (rows or columns, compared by `same`) a blur of total reach `reach`
// must compute: in a run of identical lines longer than 2 * reach + 1, every line further
// than `reach` from both its ends comes out alike, so one of them stands for the rest.
// Gives, for each line, the kept line that carries its result; and the kept lines in order.
template <typename Same>
void keptLines(int count, int reach, Same same, std::vector<int>& keptOf, std::vector<int>& kept)
{
    keptOf.assign(std::size_t(count), 0);
    kept.clear();
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && same(start, end))
            ++end;
        const int length = end - start;
        for (int i = start; i < end; ++i) {
            if (length > 2 * reach + 1 && i >= start + reach && i < end - reach) {
                if (i == start + reach)
                    kept.push_back(i);
                keptOf[std::size_t(i)] = int(kept.size()) - 1;
            } else {
                kept.push_back(i);
                keptOf[std::size_t(i)] = int(kept.size()) - 1;
            }
        }
        start = end;
    }
}

} // namespace

std::vector<float> blurredCoverage(const std::vector<unsigned char>& coverage, int width, int height, int reach)
{
    if (width <= 0 || height <= 0)
        return {};
    const auto at = [&](int x, int y) { return coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    const int total = 3 * reach; // three passes
    std::vector<int> rowOf, rows, columnOf, columns;
    keptLines(
        height, total,
        [&](int a, int b) { return std::memcmp(&coverage[std::size_t(a) * width], &coverage[std::size_t(b) * width], std::size_t(width)) == 0; },
        rowOf, rows);
    keptLines(
        width, total,
        [&](int a, int b) {
            for (int y : rows)
                if (at(a, y) != at(b, y))
                    return false;
            return true;
        },
        columnOf, columns);
    const int w = int(columns.size()), h = int(rows.size());
    std::vector<float> a(std::size_t(w) * std::size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * w + x] = at(columns[std::size_t(x)], rows[std::size_t(y)]) / 255.0f;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlur(&a[std::size_t(y) * w], &b[std::size_t(y) * w], w, 1, reach);
        for (int x = 0; x < w; ++x)
            boxBlur(&b[x], &a[x], h, w, reach);
    }
    std::vector<float> out(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const float* from = &a[std::size_t(rowOf[std::size_t(y)]) * w];
        float* to = &out[std::size_t(y) * width];
        for (int x = 0; x < width; ++x)
            to[x] = from[columnOf[std::size_t(x)]];
    }
    return out;
}

namespace {

// The panel's soft shadow: a widget of its own just beneath the panel (a sibling, stacked
// under it, following its place, size and visibility) that draws a picture made once per
// size and pixel ratio. A drop shadow effect on the panel rendered the whole panel and blurred
// it again whenever anything in or under it repainted (the busy sign's turning arc 25 times a
// second, a large drawing coming onto the canvas beneath the toolbar): that held the GUI
// thread for tens of milliseconds at a time.
class PanelShadow : public QWidget {
public:
    // `outline` gives the panel's edge in its own coordinates.
    PanelShadow(GlassPanel* panel, std::function<QPainterPath()> outline, QColor color, qreal blurRadius,
                qreal offsetY)
        : QWidget(panel->parentWidget()), panel_(panel), outlineOf_(std::move(outline)), color_(color),
          blur_(blurRadius), offsetY_(offsetY)
    {
        setObjectName(QStringLiteral("PanelShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        panel->installEventFilter(this);
        QObject::connect(panel, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        follow();
    }

    // Whether this is `panel`'s shadow.
    bool casts(const GlassPanel* panel) const { return panel_ == panel; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ || (watched == parentWidget() && event->type() == QEvent::Resize)) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::ZOrderChange:
            case QEvent::ParentChange:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!panel_ || color_.alpha() == 0)
            return;
        const qreal ratio = devicePixelRatioF();
        const QPainterPath outline = outlineOf_();
        if (panel_->size() != size_ || ratio != ratio_ || outline != outline_) {
            size_ = panel_->size();
            ratio_ = ratio;
            outline_ = outline;
            image_ = shadowImage();
        }
        if (!image_.isNull())
            QPainter(this).drawImage(QPointF(origin_), image_);
    }

private:
    // Takes the panel's parent, place (offset down, with room for the blur), visibility and a
    // place in the stacking order just beneath it.
    void follow()
    {
        if (!panel_ || following_)
            return;
        following_ = true;
        if (parentWidget() != panel_->parentWidget()) {
            if (parentWidget())
                parentWidget()->removeEventFilter(this);
            setParent(panel_->parentWidget());
            if (parentWidget())
                parentWidget()->installEventFilter(this);
        }
        if (parentWidget()) {
            // Cut to the parent: what lies outside it would not show anyway.
            const int pad = int(std::ceil(blur_));
            const QRect whole =
                panel_->geometry().translated(0, int(std::lround(offsetY_))).adjusted(-pad, -pad, pad, pad);
            const QRect shown = whole.intersected(parentWidget()->rect());
            origin_ = whole.topLeft() - shown.topLeft();
            setGeometry(shown);
            stackUnder(panel_);
            const bool hidden = panel_->testAttribute(Qt::WA_WState_Hidden) &&
                                panel_->testAttribute(Qt::WA_WState_ExplicitShowHide);
            setVisible(!hidden && !shown.isEmpty());
            update();
        } else {
            hide(); // a window of its own has nothing beneath it to draw on
        }
        following_ = false;
    }

    // The outline filled in the shadow's colour and blurred (three box passes each way, which
    // come close to a Gaussian), with room for the blur on every side.
    QImage shadowImage() const
    {
        const int reach = std::max(1, int(std::lround(blur_ * ratio_ / 3)));
        const int pad = int(std::lround(std::ceil(blur_) * ratio_));
        const int w = int(std::ceil(size_.width() * ratio_)) + 2 * pad;
        const int h = int(std::ceil(size_.height() * ratio_)) + 2 * pad;
        if (size_.isEmpty() || w <= 0 || h <= 0)
            return {};
        QImage mask(w, h, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(pad, pad);
            p.scale(ratio_, ratio_);
            p.fillPath(outline_, Qt::black);
        }
        std::vector<unsigned char> coverage(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&coverage[std::size_t(y) * w], mask.constScanLine(y), std::size_t(w));
        const std::vector<float> a = blurredCoverage(coverage, w, h, reach);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        const float alpha = color_.alphaF();
        QRgb premultiplied[256]; // the colour at each 8-bit alpha
        for (int i = 0; i < 256; ++i)
            premultiplied[i] = qPremultiply(qRgba(color_.red(), color_.green(), color_.blue(), i));
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const float coverage = std::clamp(a[std::size_t(y) * w + x] * alpha, 0.0f, 1.0f);
                row[x] = premultiplied[int(coverage * 255 + 0.5f)];
            }
        }
        image.setDevicePixelRatio(ratio_);
        return image;
    }

    QPointer<GlassPanel> panel_;
    std::function<QPainterPath()> outlineOf_;
    QColor color_;
    qreal blur_;
    qreal offsetY_;
    QSize size_;
    qreal ratio_ = 0;
    QPainterPath outline_;
    QImage image_;
    QPoint origin_; // where the picture's corner lies in this widget (cut to the parent)
    bool following_ = false;
};

// The edge of a panel of that shape filling `rect`.
QPainterPath panelOutline(const QRect& rect, GlassPanel::Shape shape, qreal radius)
{
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    switch (shape) {
    case GlassPanel::Shape::roundedRect:
        path.addRoundedRect(r, radius, radius);
        break;
    case GlassPanel::Shape::capsule:
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        break;
    case GlassPanel::Shape::plain:
        path.addRect(QRectF(rect));
        break;
    }
    return path;
}

} // namespace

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
    // One shadow a panel: a second call replaces the first.
    if (parentWidget())
        for (QObject* child : parentWidget()->children())
            if (auto* shadow = dynamic_cast<PanelShadow*>(child); shadow && shadow->casts(this))
                delete shadow;
    new PanelShadow(
        this, [this] { return panelOutline(rect(), shape_, radius_); }, QColor(0, 0, 0, int(opacity * 255)),
        blurRadius * 2, offsetY);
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
    const QPainterPath path = panelOutline(rect(), shape_, radius_);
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
