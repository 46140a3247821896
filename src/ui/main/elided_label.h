#pragma once
// A one-line label that shortens its text in the middle when it runs out of room, with an
// optional leading symbol.
#include <QWidget>

#include <functional>

namespace norv {

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The symbol drawn before the text ("" for none).
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setColor(const QColor& color);
    // The colour taken from the label's palette each time it is drawn (it follows a switch).
    void setColor(std::function<QColor(const QPalette&)> color);

    // The text as drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolWidth() const;

    QString text_;
    QString symbol_;
    std::function<QColor(const QPalette&)> color_;
};

} // namespace norv
