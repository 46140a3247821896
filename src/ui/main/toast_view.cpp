#include "ui/main/toast_view.h"

#include <QCursor>
#include <QFontMetrics>
#include <QToolTip>
#include <QHBoxLayout>
#include <QStringList>
#include <QTextLayout>

#include "model/app_model.h"
#include "ui/main/animation.h"
#include "ui/main/plain_text_policy.h"

namespace norv {

namespace {

constexpr int kSideMargin = 14;

} // namespace

ToastView::ToastView(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::capsule, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("Toast"));
    setStrokeOpacity(0.08);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSideMargin, 9, kSideMargin, 9);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    QFont font = label_->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    row->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ToastView::expire);
    // Looked for once the toast has moved in (its fade and slide take kToastFadeMilliseconds).
    settled_.setSingleShot(true);
    settled_.setInterval(kToastFadeMilliseconds + 40);
    connect(&settled_, &QTimer::timeout, this, &ToastView::checkRestingPointer);
    watch_.setInterval(150);
    connect(&watch_, &QTimer::timeout, this, &ToastView::watchPointer);
    connect(&model_, &AppModel::toastChanged, this, &ToastView::refresh);
    refresh();
}

QString ToastView::fitText(const QString& text, const QFont& font, int width, int maxLines, bool* cut)
{
    if (cut)
        *cut = false;
    const QFontMetrics metrics(font);
    if (maxLines < 1 || width < 1 || metrics.horizontalAdvance(text) <= width)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            // The last line takes the rest, cut short when it does not fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            if (cut)
                *cut = shown != rest;
            lines << shown;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

void ToastView::setAvailableWidth(int width)
{
    if (width == availableWidth_)
        return;
    availableWidth_ = width;
    if (key_)
        layOut();
}

void ToastView::layOut()
{
    const QString whole = key_.value_or(QString());
    const int room = availableWidth_ - 2 * kSideMargin;
    bool cut = false;
    const QString shown = fitText(whole, label_->font(), room, kMaxLines, &cut);
    label_->setText(shown);
    // Wrapped or cut, the whole text is one hover away.
    setToolTip(shown == whole ? QString() : whole);
    setMaximumWidth(availableWidth_);
    adjustSize();
}

void ToastView::expire()
{
    timer_.stop();
    // Whatever ended the wait, only the text it was started for is cleared.
    if (key_ && model_.toast() == key_)
        model_.setToast(std::nullopt);
}

void ToastView::enterEvent(QEnterEvent* event)
{
    // The toast stays while it is read (its tooltip too).
    hovered_ = true;
    timer_.stop();
    watch_.stop();
    GlassPanel::enterEvent(event);
}

void ToastView::leaveEvent(QEvent* event)
{
    release();
    GlassPanel::leaveEvent(event);
}

void ToastView::release()
{
    watch_.stop();
    hovered_ = false;
    if (key_)
        timer_.start(lifetime_);
}

void ToastView::checkRestingPointer()
{
    if (!key_ || hovered_ || !isVisible())
        return;
    // Where the toast settles (its slide may not have ended on a busy machine).
    const QPoint pointer = QCursor::pos();
    const QPoint at = place_ && parentWidget() ? parentWidget()->mapToGlobal(*place_) : mapToGlobal(QPoint(0, 0));
    if (!QRect(at, size()).contains(pointer))
        return;
    hovered_ = true;
    timer_.stop();
    // Shown as every tooltip of the application is: plain characters on one line.
    if (!toolTip().isEmpty())
        QToolTip::showText(pointer, plainToolTip(toolTip()), this, rect());
    watch_.start();
}

void ToastView::watchPointer()
{
    if (!isVisible() || !rect().contains(mapFromGlobal(QCursor::pos())))
        release();
}

void ToastView::refresh()
{
    const std::optional<QString>& toast = model_.toast();
    if (!toast) {
        timer_.stop();
        settled_.stop();
        watch_.stop();
        hovered_ = false;
        key_.reset();
        setToolTip(QString());
    } else if (toast != key_) {
        // A new text gets a fresh wait; the same text again keeps the running one.
        key_ = toast;
        layOut();
        if (!hovered_)
            timer_.start(lifetime_);
        settled_.start();
    }
    emit toastChanged();
}

} // namespace norv
