#include "ui/main/toast_view.h"

#include <QHBoxLayout>

#include "model/app_model.h"

namespace norv {

ToastView::ToastView(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::capsule, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("Toast"));
    setStrokeOpacity(0.08);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    QFont font = label_->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    row->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ToastView::expire);
    connect(&model_, &AppModel::toastChanged, this, &ToastView::refresh);
    refresh();
}

void ToastView::expire()
{
    timer_.stop();
    // Whatever ended the wait, only the text it was started for is cleared.
    if (key_ && model_.toast() == key_)
        model_.setToast(std::nullopt);
}

void ToastView::refresh()
{
    const std::optional<QString>& toast = model_.toast();
    if (!toast) {
        timer_.stop();
        key_.reset();
    } else if (toast != key_) {
        // A new text gets a fresh wait; the same text again keeps the running one.
        key_ = toast;
        label_->setText(*toast);
        adjustSize();
        timer_.start(lifetime_);
    }
    emit toastChanged();
}

} // namespace norv
