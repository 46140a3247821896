#pragma once
// The zoom capsule over the bottom-left of the canvas: zoom out, the zoom percentage, zoom
// in, and the two reset buttons (fit, actual size); the compact capsule for a narrow canvas
// keeps zoom out, the percentage and zoom in (the resets stay on Ctrl+0 and Ctrl+1).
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

    // Shows the compact or the whole capsule and takes its size.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // The whole capsule's width (its parts have fixed widths).
    int wholeWidth() const { return wholeWidth_; }

private:
    void refresh();

    AppModel& model_;
    HUDButton* zoomOut_;
    QLabel* label_;
    HUDButton* zoomIn_;
    HUDButton* fit_;
    HUDButton* actualSize_;
    QWidget* resets_;
    bool compact_ = false;
    int wholeWidth_ = 0;
};

} // namespace norv
