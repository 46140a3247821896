#pragma once
// The sign over the canvas that it is being brought up to date (a large drawing prepared
// or recoloured, a page drawing it): a capsule with a turning arc and "Drawing…". It shows
// only once the work has lasted a moment, so quick updates do not flicker, and goes as soon
// as the work is done; the drawing before stays visible beneath it meanwhile.
#include <QTimer>

#include "ui/main/glass.h"

class QLabel;

namespace norv {

class AppModel;

class CanvasBusyIndicator : public GlassPanel {
    Q_OBJECT
public:
    explicit CanvasBusyIndicator(AppModel& model, QWidget* parent = nullptr);

    // How long the canvas must be busy before the sign shows.
    static constexpr int kShowDelayMs = 350;

    // Whether the sign wants to be on screen now (its parent places and shows it).
    bool wanted() const { return wanted_; }

signals:
    void wantedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void setWanted(bool wanted);

    AppModel& model_;
    QLabel* label_;
    QTimer delay_;
    QTimer turn_;
    int angle_ = 0;
    bool wanted_ = false;
};

} // namespace norv
