#pragma once
// The transient outcome line over the canvas: a capsule that shows the model's toast and
// clears it 1.8 s after it appeared, unless another text replaced it meanwhile. A text too
// long for the room it is given wraps onto a few lines and is cut short after them; the
// whole text is its tooltip, and the toast stays while the pointer rests on it.
#include <QLabel>
#include <QTimer>

#include <optional>

#include "ui/main/glass.h"

namespace norv {

class AppModel;

class ToastView : public GlassPanel {
    Q_OBJECT
public:
    explicit ToastView(AppModel& model, QWidget* parent = nullptr);

    static constexpr int kLifetimeMilliseconds = 1800;
    // The most lines a toast takes; a longer text ends in "…" on the last one.
    static constexpr int kMaxLines = 3;
    // How long a toast shows (tests shorten it).
    void setLifetime(int milliseconds) { lifetime_ = milliseconds; }
    // The widest the capsule may be (its host's free width); the text is laid out again.
    void setAvailableWidth(int width);
    // Where the host puts the capsule (in its parent), whether or not it is still moving there.
    void setPlace(QPoint place) { place_ = place; }

    // The whole text of the toast on show (empty while none shows).
    QString text() const { return key_.value_or(QString()); }
    // The text as laid out in the capsule: lines joined by "\n", cut short with "…".
    QString shownText() const { return label_->text(); }
    // The text the running wait was started for (none while no toast shows).
    const std::optional<QString>& waitingFor() const { return key_; }
    // Ends the running wait now (what the timer does after 1.8 s).
    void expire();

    // `text` wrapped at word boundaries (anywhere inside a word longer than a line) into
    // lines no wider than `width` pixels in `font`, at most `maxLines` of them, the last one
    // ending in "…" when text is left over; `cut` says whether it was.
    static QString fitText(const QString& text, const QFont& font, int width, int maxLines, bool* cut = nullptr);

signals:
    // The toast appeared, changed or went; the host shows, hides and places the capsule.
    void toastChanged();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void layOut();
    // A toast that arrives under a pointer already resting there gets no enter event: once
    // it has settled in its place, the pointer is looked for, and where it rests on the
    // toast the toast is held and its tooltip shown, as for a pointer moved onto it.
    void checkRestingPointer();
    // While held without an enter event, no leave event comes either: the pointer is
    // watched until it goes.
    void watchPointer();
    void release();

    AppModel& model_;
    QLabel* label_;
    QTimer timer_;
    QTimer settled_;
    QTimer watch_;
    std::optional<QString> key_;
    int lifetime_ = kLifetimeMilliseconds;
    int availableWidth_ = QWIDGETSIZE_MAX;
    std::optional<QPoint> place_;
    bool hovered_ = false;
};

} // namespace norv
