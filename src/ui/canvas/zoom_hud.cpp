#include "ui/canvas/zoom_hud.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionToolButton>

#include "model/app_model.h"
#include "ui/main/status_format.h"
#include "ui/main/symbols.h"

namespace norv {

HUDButton::HUDButton(const QString& symbol, QWidget* parent) : QToolButton(parent), symbol_(symbol)
{
    setAutoRaise(true);
    setFixedSize(22, 22);
    setIconSize(QSize(15, 15));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    refreshIcon();
}

void HUDButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
    QToolButton::changeEvent(event);
}

void HUDButton::paintEvent(QPaintEvent*)
{
    // A quiet round highlight under the pointer instead of the style's raised bezel.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown())) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(isDown() ? 0.22 : 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    p.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), pixmap);
}

void HUDButton::refreshIcon()
{
    const QColor color = palette().color(QPalette::WindowText);
    setIcon(symbolIcon(symbol_, color, tertiaryTextColor(palette()), 15));
}

ZoomHUD::ZoomHUD(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::capsule, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("ZoomHUD"));
    setStrokeOpacity(0.08);
    setShadow(0.35, 10, 4);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(4);

    zoomOut_ = new HUDButton(QStringLiteral("minus"), this);
    zoomOut_->setAccessibleName(QStringLiteral("Zoom out"));
    label_ = new QLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    label_->setFont(mono);
    label_->setFixedWidth(46);
    label_->setAlignment(Qt::AlignCenter);
    zoomIn_ = new HUDButton(QStringLiteral("plus"), this);
    zoomIn_->setAccessibleName(QStringLiteral("Zoom in"));

    // The divider and the two resets, left out of the compact capsule.
    resets_ = new QWidget(this);
    auto* resets = new QHBoxLayout(resets_);
    resets->setContentsMargins(0, 0, 0, 0);
    resets->setSpacing(4);
    auto* divider = new QFrame(resets_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(1, 14);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.45);"));

    fit_ = new HUDButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), resets_);
    fit_->setToolTip(QStringLiteral("Fit (Ctrl+0)"));
    fit_->setAccessibleName(QStringLiteral("Fit"));
    actualSize_ = new HUDButton(QStringLiteral("1.square"), resets_);
    actualSize_->setToolTip(QStringLiteral("Actual size (Ctrl+1)"));
    actualSize_->setAccessibleName(QStringLiteral("Actual size"));

    row->addWidget(zoomOut_);
    row->addWidget(label_);
    row->addWidget(zoomIn_);
    resets->addSpacing(2);
    resets->addWidget(divider);
    resets->addSpacing(2);
    resets->addWidget(fit_);
    resets->addWidget(actualSize_);
    row->addWidget(resets_);

    connect(zoomOut_, &QToolButton::clicked, this, [this] { model_.zoomOut(); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { model_.zoomIn(); });
    connect(fit_, &QToolButton::clicked, this, [this] { model_.resetView(); });
    connect(actualSize_, &QToolButton::clicked, this, [this] { model_.resetView(); });
    connect(&model_, &AppModel::zoomChanged, this, &ZoomHUD::refresh);
    refresh();
    adjustSize();
    wholeWidth_ = width();
}

void ZoomHUD::setCompact(bool compact)
{
    if (compact != compact_) {
        compact_ = compact;
        resets_->setVisible(!compact);
        // Tighter ends too, so the capsule fits between the panels of the narrowest window.
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->setContentsMargins(compact ? 6 : 8, 5, compact ? 6 : 8, 5);
        row->setSpacing(compact ? 2 : 4);
    }
    adjustSize();
}

QString ZoomHUD::labelText() const
{
    return label_->text();
}

void ZoomHUD::refresh()
{
    label_->setText(zoomPercentText(model_.zoom()));
}

} // namespace norv
