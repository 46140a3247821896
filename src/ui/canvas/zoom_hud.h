#pragma once
// The zoom capsule over the bottom-left of the canvas: zoom out, the zoom percentage, zoom
// in, and the two reset buttons (fit, actual size).
#include <QLabel>
#include <QToolButton>

#include "ui/main/glass.h"

namespace norv {

class AppModel;

// A borderless 22 × 22 icon button showing one symbol.
class HUDButton : public QToolButton {
    Q_OBJECT
public:
    HUDButton(const QString& symbol, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();
    QString symbol_;
};

class ZoomHUD : public GlassPanel {
    Q_OBJECT
public:
    explicit ZoomHUD(AppModel& model, QWidget* parent = nullptr);

    QString labelText() const;
    HUDButton* zoomOutButton() const { return zoomOut_; }
    HUDButton* zoomInButton() const { return zoomIn_; }
    HUDButton* fitButton() const { return fit_; }
    HUDButton* actualSizeButton() const { return actualSize_; }

private:
    void refresh();

    AppModel& model_;
    HUDButton* zoomOut_;
    QLabel* label_;
    HUDButton* zoomIn_;
    HUDButton* fit_;
    HUDButton* actualSize_;
};

} // namespace norv
