/*
 * Builds the sheet and its list of rows, and passes the user's choices on to the model. A row
 * knows nothing of the model: it gets a copy of its theme and two callbacks, one to apply and one
 * to remove. The model's themesChanged signal makes the sheet throw away its rows and build them
 * anew, so the list follows the model without being patched by hand. The save button depends on
 * both the typed name and the model's mapped count, and is worked out again when either changes.
 * Closing is left to the host, which listens for dismissRequested.
 */
#include "ui/themes/theme_sheet.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"
#include "ui/themes/theme_logic.h"

namespace norv {

using namespace ThemeLogic;

namespace {

// Half-transparent grey shows on light and dark backgrounds alike, so the line needs no restyling
// when the palette changes.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.35);"));
    return line;
}

// A fixed 22 pixel square with rounded corners, filled with one colour that is set at
// construction.
class Swatch : public QWidget {
public:
    Swatch(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the outline sharp and whole: the path runs from 0.5 to 21.5,
        // so a pen one pixel wide covers 0 to 1 and 21 to 22, just inside the widget.
        path.addRoundedRect(QRectF(0.5, 0.5, 21, 21), 4, 4);
        p.fillPath(path, color_);
        p.setPen(QPen(InspectorLogic::panelTint(palette(), 51), 1));
        p.drawPath(path);
    }

private:
    QColor color_;
};

// A one-line label that gives up width to its neighbours and ends a name that does not fit
// with an ellipsis instead of pushing the row past the sheet's edge.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        // Ignored makes the layout disregard the width of the text; together with the zero minimum
        // width below, a long name cannot widen the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        // The text is cut only while painting, against the current width, so text() keeps the
        // whole name and a wider row shows more of it.
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

// The two callbacks are copied into the button connections and called with no arguments. Both must
// be callable, since a click invokes them without a check for an empty function.
ThemeRow::ThemeRow(const AppTheme& theme, std::function<void()> apply, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), theme_(theme)
{
    setObjectName(QStringLiteral("ThemeRow"));
    setAttribute(Qt::WA_Hover);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(12);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(2);
    // A theme of twelve colours gets eight swatches here, while the count label below still says
    // 12 because it is given the full list.
    for (const QString& color : shownSwatches(theme_.colors)) {
        swatches->addWidget(new Swatch(swatchColor(color), this));
        ++swatches_;
    }
    line->addLayout(swatches);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new ElidedLabel(theme_.name, this);
    name->setObjectName(QStringLiteral("ThemeName"));
    name->setToolTip(theme_.name);
    QFont nameFont;
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    count_ = new QLabel(colorCountText(theme_.colors.size()), this);
    QFont countFont;
    countFont.setPixelSize(10);
    count_->setFont(countFont);
    setTextColor(count_, secondaryTextColor);
    text->addWidget(name);
    text->addWidget(count_);
    // The text column takes the free width, so a name is cut only when the row is full.
    line->addLayout(text, 1);
    delete_ = new QToolButton(this);
    delete_->setAutoRaise(true);
    // The icon is drawn in a colour taken from the button's palette, so the drawing is handed over
    // as a function that can be run again for another palette.
    drawWithPalette(delete_, [button = delete_] {
        button->setIcon(panelIcon(QStringLiteral("trash"), secondaryTextColor(button->palette()), 13));
    });
    delete_->setToolTip(QStringLiteral("Delete theme"));
    // Hidden until the pointer enters the row; enterEvent and leaveEvent switch it.
    delete_->setVisible(false);
    // Keep the row's width when the delete button comes and goes.
    QSizePolicy keep = delete_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    delete_->setSizePolicy(keep);
    connect(delete_, &QToolButton::clicked, this, [remove] { remove(); });
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setDefault(false);
    apply_->setAutoDefault(false);
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text); "
                                         "border-radius: 6px; padding: 4px 14px; }"));
    connect(apply_, &QPushButton::clicked, this, [apply] { apply(); });
    line->addWidget(delete_);
    line->addWidget(apply_);
}

// The hover flag also selects the background tint, so the row has to be repainted as well as the
// button shown.
void ThemeRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    delete_->setVisible(true);
    update();
}

void ThemeRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    delete_->setVisible(false);
    update();
}

void ThemeRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 9, 9);
    // The background is a little stronger under the pointer, 15 against 8.
    p.fillPath(path, InspectorLogic::panelTint(palette(), hovered_ ? 15 : 8));
}

// The list and the footer's widgets must exist before the connections and the two closing calls,
// because reloadRows and refreshSave use them without checks.
ThemeSheet::ThemeSheet(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("ThemeSheet"));
    setFixedSize(480, 460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 14, 18, 14);
    auto* title = new QLabel(QStringLiteral("Apply Theme"), this);
    QFont titleFont;
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    drawWithPalette(close_, [button = close_] {
        button->setIcon(panelIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColor(button->palette()), 16));
    });
    close_->setToolTip(QStringLiteral("Close"));
    connect(close_, &QToolButton::clicked, this, &ThemeSheet::dismissRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape counts only while the focus is in the sheet or one of its children, so it leaves the
    // rest of the window's Escape handling alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ThemeSheet::dismissRequested);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close_);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Rows fit the sheet's width (long names are elided), so nothing scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(320);
    // Created without a parent because the scroll area takes ownership in setWidget.
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(14, 14, 14, 14);
    listColumn_->setSpacing(6);
    // The stretch stays the last item and pushes a short list to the top; rows are inserted before
    // it.
    listColumn_->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    // The sheet's column has no spacing, and a nested row would inherit that.
    footer->setSpacing(8);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("ThemeNameField"));
    name_->setPlaceholderText(QStringLiteral("Name this set of mappings"));
    // A rounded, bordered field: the bare field is lost on the glass.
    name_->setStyleSheet(QStringLiteral("#ThemeNameField { border: 1px solid palette(mid); border-radius: 6px;"
                                        " padding: 3px 6px; background: palette(base); }"));
    save_ = new QPushButton(QStringLiteral("Save Current as Theme"), this);
    save_->setAutoDefault(false);
    footer->addWidget(name_, 1);
    footer->addWidget(save_);
    column->addLayout(footer);
    connect(name_, &QLineEdit::textChanged, this, &ThemeSheet::refreshSave);
    connect(save_, &QPushButton::clicked, this, &ThemeSheet::saveCurrent);

    connect(&model_, &AppModel::themesChanged, this, &ThemeSheet::reloadRows);
    connect(&model_, &AppModel::entriesChanged, this, &ThemeSheet::refreshSave);
    // The signals report only later changes, so the first state is fetched by hand.
    reloadRows();
    refreshSave();
}

// Only direct children are searched, which are the rows that reloadRows gave list_ as their
// parent.
QList<ThemeRow*> ThemeSheet::rows() const
{
    return list_->findChildren<ThemeRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void ThemeSheet::reloadRows()
{
    // rows() returns a list of its own, so deleting the widgets does not disturb the loop. A
    // deleted row also leaves the layout, and only the stretch remains.
    for (ThemeRow* row : rows())
        delete row;
    // Counting up from zero keeps the model's order and the stretch at the end: three themes go to
    // places 0, 1 and 2, and the stretch moves to 3.
    int at = 0;
    for (const AppTheme& theme : model_.themes()) {
        // The callbacks hold copies of the id and the theme, since the model's list may have
        // changed by the time a button is pressed.
        const QUuid id = theme.id;
        auto* row = new ThemeRow(
            theme,
            [this, theme] {
                model_.applyTheme(theme);
                emit dismissRequested();
            },
            // Deleting rebuilds the list, and with it this row: leave the row first.
            [this, id] { QMetaObject::invokeMethod(this, [this, id] { model_.deleteTheme(id); }, Qt::QueuedConnection); },
            list_);
        listColumn_->insertWidget(at++, row);
    }
}

void ThemeSheet::refreshSave()
{
    save_->setEnabled(saveEnabled(name_->text(), model_.mappedCount()));
}

// Saves under the trimmed name, so "  Dusk " is stored as "Dusk". Clearing the field afterwards
// emits textChanged if it held text, which runs refreshSave and disables the button until a new
// name is typed.
void ThemeSheet::saveCurrent()
{
    const QString name = trimmedName(name_->text());
    if (name.isEmpty())
        return;
    model_.saveCurrentAsTheme(name);
    name_->clear();
}

} // namespace norv
