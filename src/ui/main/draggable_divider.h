#pragma once
// The horizontal divider between the element tree and the node editor: a hairline with an
// 8-pixel grab strip that resizes the editor below it between a minimum and a maximum.
#include <QWidget>

#include <optional>

namespace norv {

// The editor height after the pointer moved `dy` pixels (down is positive) since a press at
// `heightAtPress`: dragging up makes the editor taller; held to [minHeight, maxHeight].
double dividerHeight(double heightAtPress, double dy, double minHeight, double maxHeight);

class DraggableHDivider : public QWidget {
    Q_OBJECT
public:
    DraggableHDivider(double height, double minHeight, double maxHeight, QWidget* parent = nullptr);

    double editorHeight() const { return height_; }
    void setEditorHeight(double height);

signals:
    void editorHeightChanged(double height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double height_;
    double min_;
    double max_;
    std::optional<double> pressY_;
    double heightAtPress_ = 0;
};

} // namespace norv
