/*
 * Builds the small labels, dividers and buttons of the export views and combines the buttons into
 * a segmented picker. The tint of a button is kept as a dynamic property, from which its palette
 * is worked out again whenever needed. In SegmentedPicker a click and a programmatic choice both
 * go through setCurrent, which keeps the checked button and the tints in step; the click alone
 * also emits chosen.
 */
#include "ui/export/export_style.h"

#include <QFontDatabase>
#include <QHBoxLayout>

#include "ui/main/glass.h"

namespace norv {

QLabel* sectionCaption(const QString& text, QWidget* parent)
{
    auto* label = secondaryLabel(text, 11, parent);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

QLabel* monoLine(const QString& text, QWidget* parent, int pixels)
{
    auto* label = new QLabel(text, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    label->setFont(font);
    setTextColor(label, tertiaryTextColor);
    return label;
}

QLabel* noteLabel(const QString& text, int pixels, QWidget* parent)
{
    auto* label = secondaryLabel(text, pixels, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    setPaletteColors(line, [](QPalette& own, const QPalette& inherited) {
        QColor c = inherited.color(QPalette::WindowText);
        c.setAlphaF(0.15f);
        // A plain frame is drawn in the WindowText role, so overriding that role on the frame
        // colours the line.
        own.setColor(QPalette::WindowText, c);
    });
    return line;
}

void setTinted(QPushButton* button, bool chosen)
{
    // Reads the property on each run instead of capturing `chosen`: the closure from the first
    // call is the one kept for palette changes, and a captured value would be stale after the next
    // setTinted.
    const auto tint = [button] {
        QPalette p;
        if (button->property("tinted").toBool()) {
            // A disabled button keeps the plain disabled look.
            const QPalette inherited = inheritedPalette(button);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                p.setColor(group, QPalette::Button, inherited.color(group, QPalette::Highlight));
                p.setColor(group, QPalette::ButtonText, inherited.color(group, QPalette::HighlightedText));
            }
        }
        // For an untinted button the palette is still empty, so setting it drops an earlier tint
        // and the inherited colours return.
        button->setPalette(p);
    };
    button->setProperty("tinted", chosen);
    // Once per button: the tint then follows each palette change.
    if (!button->property("tintFollows").toBool()) {
        button->setProperty("tintFollows", true);
        drawWithPalette(button, tint);
    } else {
        tint();
    }
}

void makeCompact(QPushButton* button, int padding)
{
    // Measures the text and icon set at this moment, so call it again after changing either. A
    // 40-pixel title with a 16-pixel icon and padding 14 gives 40 + 20 + 14 = 74.
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    button->setMinimumWidth(text + icon + padding);
    // The default Minimum policy of a push button stops a layout at the size hint; Preferred lets
    // it go down to the minimum set above.
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
}

SegmentedPicker::SegmentedPicker(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        makeCompact(button);
        // The position serves as the group id, which current(), setCurrent() and segment() rely
        // on.
        group_.addButton(button, i);
        row->addWidget(button, 1);
    }
    group_.setExclusive(true);
    // idClicked comes from a click and not from setChecked, which is why setCurrent stays silent.
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        setCurrent(id);
        emit chosen(id);
    });
}

int SegmentedPicker::current() const
{
    // Gives -1 while nothing is checked, as right after construction.
    return group_.checkedId();
}

void SegmentedPicker::setCurrent(int index)
{
    if (auto* button = group_.button(index))
        button->setChecked(true);
    // The exclusive group unchecks the previous segment by itself, but knows nothing of the tint,
    // so that is set on each segment.
    for (int i = 0; i < count(); ++i)
        setTinted(segment(i), i == index);
}

QPushButton* SegmentedPicker::segment(int index) const
{
    return qobject_cast<QPushButton*>(group_.button(index));
}

int SegmentedPicker::count() const
{
    return int(group_.buttons().size());
}

} // namespace norv
