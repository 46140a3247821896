#pragma once
// Small pieces the export window and its sheets share: section captions, monospaced count
// lines, dividers and a segmented picker of checkable buttons.
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace norv {

// An 11-pixel medium-weight caption in the secondary colour.
QLabel* sectionCaption(const QString& text, QWidget* parent);
// A 10-pixel monospaced line in the tertiary colour.
QLabel* monoLine(const QString& text, QWidget* parent, int pixels = 10);
// A small note in the secondary colour that wraps.
QLabel* noteLabel(const QString& text, int pixels, QWidget* parent);
// A thin horizontal or vertical line.
QFrame* divider(Qt::Orientation orientation, QWidget* parent);
// A button tinted with the accent colour (chosen) or left plain.
void setTinted(QPushButton* button, bool chosen);

// Lets a button shrink to its text plus `padding` (the style's own minimum is wider), so
// rows of buttons fit the settings column.
void makeCompact(QPushButton* button, int padding = 14);

// One row of checkable buttons of which exactly one is chosen.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);

    int current() const;
    // Chooses a segment without emitting chosen.
    void setCurrent(int index);
    QPushButton* segment(int index) const;
    int count() const;

signals:
    // The user chose a segment.
    void chosen(int index);

private:
    QButtonGroup group_;
};

} // namespace norv
