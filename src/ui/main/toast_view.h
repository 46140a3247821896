#pragma once
// The transient outcome line over the canvas: a capsule that shows the model's toast and
// clears it 1.8 s after it appeared, unless another text replaced it meanwhile.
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
    // How long a toast shows (tests shorten it).
    void setLifetime(int milliseconds) { lifetime_ = milliseconds; }

    QString text() const { return label_->text(); }
    // The text the running wait was started for (none while no toast shows).
    const std::optional<QString>& waitingFor() const { return key_; }
    // Ends the running wait now (what the timer does after 1.8 s).
    void expire();

signals:
    // The toast appeared, changed or went; the host shows, hides and places the capsule.
    void toastChanged();

private:
    void refresh();

    AppModel& model_;
    QLabel* label_;
    QTimer timer_;
    std::optional<QString> key_;
    int lifetime_ = kLifetimeMilliseconds;
};

} // namespace norv
