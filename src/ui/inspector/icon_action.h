#pragma once
// A small icon button that can be present but invisible: it keeps its slot, draws nothing
// and takes no clicks while hidden, and fades between the two states.
#include <QAbstractButton>
#include <QColor>

#include <optional>

class QVariantAnimation;

namespace norv {

class IconAction : public QAbstractButton {
    Q_OBJECT
public:
    // `box` is the square's side, `glyph` the symbol's size; `background` draws the faint
    // rounded fill behind a shown symbol.
    IconAction(int box, int glyph, bool background, QWidget* parent = nullptr);

    // Symbol, tooltip, shown state and tint (none: the secondary text colour).
    void setSpec(const QString& symbol, const QString& help, bool shown, std::optional<QColor> tint);
    bool shown() const { return shown_; }
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override { return QSize(box_, box_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int box_;
    int glyph_;
    bool background_;
    QString symbol_;
    bool shown_ = true;
    std::optional<QColor> tint_;
    qreal opacity_ = 1;
    QVariantAnimation* fade_;
};

} // namespace norv
