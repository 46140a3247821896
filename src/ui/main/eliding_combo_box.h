#pragma once
// A pop-up list that shortens the chosen item's text with "…" where its box is too narrow
// (the platform's box cuts it off mid-letter), and names the whole text in its tooltip then.
#include <QComboBox>

namespace norv {

class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    // The chosen item's text as the box shows it at its current width.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshToolTip();
};

} // namespace norv
