/*
 * Turns the model's busy state into a delayed wish to be shown. Changes of the busy flag or of the
 * loaded document run through follow(), which arms a single-shot delay or withdraws the wish.
 * setWanted() then starts or stops the turning and emits wantedChanged, which the owner must
 * follow to show and hide the widget.
 */
#include "ui/canvas/canvas_busy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "model/app_model.h"

namespace norv {

namespace {
constexpr int kArc = 14;        // the turning arc's size, in points
constexpr int kTurnStepMs = 40; // one step of the arc's turn
}

CanvasBusyIndicator::CanvasBusyIndicator(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::capsule, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("CanvasBusy"));
    setAccessibleName(QStringLiteral("Drawing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setShadow(0.25, 12, 2);
    auto* row = new QHBoxLayout(this);
    // The left margin comes to 32: 10 of padding, 14 for the arc that paintEvent draws outside the
    // layout, and a gap of 8.
    row->setContentsMargins(10 + kArc + 8, 5, 14, 5);
    label_ = new QLabel(QStringLiteral("Drawing\u2026"), this);
    QFont font = label_->font();
    font.setPixelSize(12);
    label_->setFont(font);
    row->addWidget(label_);
    hide();

    delay_.setSingleShot(true);
    delay_.setInterval(kShowDelayMs);
    connect(&delay_, &QTimer::timeout, this, [this] { setWanted(model_.canvasBusy()); });
    turn_.setInterval(kTurnStepMs);
    connect(&turn_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, so one takes 480 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    connect(&model_, &AppModel::canvasBusyChanged, this, &CanvasBusyIndicator::follow);
    connect(&model_, &AppModel::loadedSVGChanged, this, &CanvasBusyIndicator::follow);
    follow();
}

void CanvasBusyIndicator::follow()
{
    if (model_.canvasBusy() && model_.loadedSVG()) {
        // A repeated busy signal must not restart the delay, or a stream of changes would keep the
        // sign from appearing.
        if (!wanted_ && !delay_.isActive())
            delay_.start();
        return;
    }
    delay_.stop();
    setWanted(false);
}

void CanvasBusyIndicator::setWanted(bool wanted)
{
    wanted = wanted && model_.loadedSVG().has_value();
    if (wanted_ == wanted)
        return;
    wanted_ = wanted;
    if (wanted)
        turn_.start();
    else
        turn_.stop();
    emit wantedChanged();
}

void CanvasBusyIndicator::paintEvent(QPaintEvent* event)
{
    GlassPanel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(10, (height() - kArc) / 2.0, kArc, kArc);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.18);
    p.setPen(QPen(track, 2));
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    // The negative span sweeps 100 degrees clockwise. At angle_ 0 the arc starts at 90 degrees,
    // the top; at angle_ 30 it starts at 60.
    p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in sixteenths of a degree; the arc turns clockwise.
    p.drawArc(box.adjusted(1, 1, -1, -1), (90 - angle_) * 16, -100 * 16);
}

} // namespace norv
