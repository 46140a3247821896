#pragma once
// The keyboard help: a card titled "Keyboard" listing shortcuts in two columns over a dimmed
// window. A click outside the card, its close button or Escape turns it off; it changes
// nothing but the model's help flag.
#include <QWidget>

#include <vector>

#include "ui/help/help_rows.h"

class QToolButton;

namespace norv {

class AppModel;
class GlassPanel;

class HelpOverlay : public QWidget {
    Q_OBJECT
public:
    HelpOverlay(AppModel& model, std::vector<HelpRow> rows, QWidget* parent = nullptr);

    static constexpr int kCardWidth = 420;

    QWidget* card() const;
    QToolButton* closeButton() const { return close_; }
    const std::vector<HelpRow>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshSymbols();

    AppModel& model_;
    std::vector<HelpRow> rows_;
    GlassPanel* card_;
    QToolButton* close_;
};

} // namespace norv
