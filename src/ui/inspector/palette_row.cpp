/*
 * Builds one two-line row widget around its own copy of a palette entry and keeps the two in step.
 * User input runs outwards: fields, swatch, popover and buttons call the model with the entry's id
 * and leave the copy as it is. New data runs inwards through setEntry() or rebind(), which replace
 * the copy and then refresh swatches, symbols, actions and badges from it. Field texts are handled
 * apart from the rest, because they may hold typing that has not been sent. The hover flag is the
 * row's own state and decides, with the entry, what the actions and background look like.
 */
#include "ui/inspector/palette_row.h"

#include <algorithm>

#include <QAbstractButton>
#include <QColorDialog>
#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/inspector/icon_action.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/inspector/screen_color_picker.h"
#include "ui/main/glass.h"
#include "ui/main/screen_placement.h"

namespace norv {

namespace {

using namespace InspectorLogic;

// Sizes are in pixels because the row is laid out in fixed pixels; a point size would grow with
// the screen's DPI. The style hint steers the fallback where no family of that name exists.
QFont monospace(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The source colour with its hex tag below.
class SourceSwatch : public QWidget {
public:
    explicit SourceSwatch(QWidget* parent) : QWidget(parent) { setFixedSize(44, 42); }
    QString hex;
    bool hidden = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A hidden colour fades; its tag does not, or on a light panel it would not read.
        p.setOpacity(hidden ? 0.4 : 1);
        // The half-pixel offset puts the one-pixel outline on whole pixels, so it stays sharp. The
        // square ends at 30.5 and the tag starts at 24, so the tag overlaps its lower edge.
        const QRectF square(7.5, 0.5, 30, 30);
        QPainterPath path;
        path.addRoundedRect(square, 6, 6);
        p.fillPath(path, wellColor(hex, Qt::gray));
        p.setPen(QPen(swatchOutline(palette()), 1));
        p.drawPath(path);
        p.setOpacity(1);
        p.setFont(monospace(8, QFont::Bold));
        const QString text = hex.toUpper();
        // Three pixels of padding on each side of the text. With 34 pixels of text the tag is 40
        // wide and starts at (44 - 40) / 2 = 2; one wider than 44 would be cut at the widget's
        // edges.
        const int w = p.fontMetrics().horizontalAdvance(text) + 6;
        const QRectF tag((width() - w) / 2.0, 24, w, 11);
        QPainterPath tagPath;
        tagPath.addRoundedRect(tag, 3, 3);
        p.fillPath(tagPath, QColor(0, 0, 0, 140));
        p.setPen(Qt::white);
        p.drawText(tag, Qt::AlignCenter, text);
    }
};

// The shown colour; a minus sign when the entry has no target. A click opens the popover.
class TargetSwatch : public QAbstractButton {
public:
    explicit TargetSwatch(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        setToolTip(QStringLiteral("Target"));
        // A click here leaves the focus where it is, for example in a field being edited.
        setFocusPolicy(Qt::NoFocus);
    }
    QString hex;
    bool unmapped = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, 21, 21), 5, 5);
        p.fillPath(path, wellColor(hex, Qt::gray));
        p.setPen(QPen(swatchOutline(palette()), 1));
        p.drawPath(path);
        // A 9-pixel symbol is centred in the 22-pixel swatch: (22 - 9) / 2 = 6.5.
        if (unmapped)
            p.drawPixmap(QPointF(6.5, 6.5), panelSymbol(QStringLiteral("minus"), QColor(255, 255, 255, 178), 9,
                                                        devicePixelRatioF()));
    }
};

QLineEdit* fieldFor(const QString& placeholder, int width, const QFont& font, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(width);
    field->setFont(font);
    field->setFrame(false);
    field->setTextMargins(4, 2, 4, 2);
    // A faint fill through the palette: style sheets per row cost a frame when scrolling.
    setPaletteColors(field, [](QPalette& own, const QPalette& inherited) {
        own.setColor(QPalette::Base, panelTint(inherited, 13));
    });
    return field;
}

} // namespace

// Creates the widgets and connections first and fills them last, since setEntry() touches nearly
// all of them. Child widgets belong to the row through their parents; the model is held by
// reference and must outlive the row.
PaletteRowView::PaletteRowView(AppModel& model, const PaletteEntry& entry, std::shared_ptr<ScreenColorPicker> picker,
                               QWidget* parent)
    : QWidget(parent), model_(model), entry_(entry), picker_(std::move(picker))
{
    setObjectName(QStringLiteral("PaletteRow"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_Hover);

    // Two lines: the colour and its remapping above; token, contrast and usage below.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    column->addLayout(top);
    column->addLayout(bottom);

    sourceSwatch_ = new SourceSwatch(this);
    arrow_ = new QLabel(this);
    arrow_->setObjectName(QStringLiteral("RowArrow"));
    auto* arrow = arrow_;
    auto* swatch = new TargetSwatch(this);
    targetSwatch_ = swatch;
    connect(swatch, &QAbstractButton::clicked, this, &PaletteRowView::openPopover);
    target_ = fieldFor(QStringLiteral("unchanged"), 76, monospace(11), this);
    target_->setObjectName(QStringLiteral("TargetField"));
    connect(target_, &QLineEdit::returnPressed, this, &PaletteRowView::commitTarget);

    auto* actionBox = new QWidget(this);
    // The fixed width keeps the rest of the top line in place whatever the buttons show, and the
    // stretch holds them to the right.
    actionBox->setFixedWidth(78);
    auto* actionRow = new QHBoxLayout(actionBox);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    actionRow->addStretch(1);
    // The index ties each button to the same position in the result of rowActions(), which
    // refreshActions() and runAction() both read.
    for (int i = 0; i < 3; ++i) {
        actions_[i] = new IconAction(22, 11, true, actionBox);
        actionRow->addWidget(actions_[i]);
        connect(actions_[i], &QAbstractButton::clicked, this, [this, i] { runAction(i); });
    }

    top->addWidget(sourceSwatch_, 0, Qt::AlignTop);
    top->addWidget(arrow, 0, Qt::AlignTop | Qt::AlignHCenter);
    // As high as the source square, so the label centres the arrow beside the colour and not
    // beside the colour and its tag.
    arrow->setFixedHeight(30);
    auto* targetGroup = new QHBoxLayout;
    targetGroup->setSpacing(6);
    targetGroup->addWidget(swatch);
    targetGroup->addWidget(target_);
    top->addLayout(targetGroup);
    top->setAlignment(targetGroup, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(actionBox, 0, Qt::AlignTop);

    tag_ = new QLabel(this);
    tag_->setObjectName(QStringLiteral("TokenTag"));
    token_ = fieldFor(QStringLiteral("token"), kTokenWidth, QFont(), this);
    QFont tokenFont = token_->font();
    tokenFont.setPixelSize(11);
    token_->setFont(tokenFont);
    // A name that fits the row shows whole, first letter included, also while it is edited
    // with the cursor at its end (a field just wide enough for the name's start scrolls).
    connect(token_, &QLineEdit::textChanged, token_, [field = token_](const QString& text) {
        const QMargins margins = field->textMargins();
        // The line edit's own inner margin on each side, and room for the cursor.
        constexpr int kInner = 2 + 2 + 2;
        // Text 60 pixels wide wants 60 + 4 + 4 + 6 = 74 and gets it. Text of 40 wants 54 and is
        // held at 72; text of 130 wants 144 and is held at 116, where the field scrolls.
        const int wanted = field->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + kInner;
        field->setFixedWidth(std::clamp(wanted, kTokenWidth, kTokenMaxWidth));
    });
    token_->setObjectName(QStringLiteral("TokenField"));
    token_->setToolTip(QStringLiteral("Semantic name for code generation (e.g. \"primary\")"));
    connect(token_, &QLineEdit::returnPressed, this, &PaletteRowView::commitToken);
    // Losing the focus brings the start of the name back into view. Return emits this signal too,
    // but the field then still has the focus and the cursor stays put. Nothing is sent to the
    // model here; that takes Return.
    connect(token_, &QLineEdit::editingFinished, token_, [field = token_] {
        if (!field->hasFocus())
            field->setCursorPosition(0);
    });

    // Both labels sit in one box, so refreshDecoration() can show or hide the whole badge with one
    // call.
    contrast_ = new QWidget(this);
    auto* contrastColumn = new QVBoxLayout(contrast_);
    contrastColumn->setContentsMargins(0, 0, 0, 0);
    contrastColumn->setSpacing(1);
    ratio_ = new QLabel(contrast_);
    ratio_->setFont(monospace(10, QFont::Medium));
    level_ = new QLabel(contrast_);
    QFont levelFont;
    levelFont.setPixelSize(8);
    levelFont.setWeight(QFont::DemiBold);
    level_->setFont(levelFont);
    for (QLabel* l : {ratio_, level_}) {
        l->setAlignment(Qt::AlignRight);
        contrastColumn->addWidget(l);
    }

    auto* usageBox = new QWidget(this);
    auto* usageColumn = new QVBoxLayout(usageBox);
    usageColumn->setContentsMargins(0, 0, 0, 0);
    usageColumn->setSpacing(1);
    count_ = new QLabel(usageBox);
    count_->setFont(monospace(11, QFont::Medium));
    usage_ = new QLabel(usageBox);
    QFont usageFont;
    usageFont.setPixelSize(8);
    usage_->setFont(usageFont);
    setTextColor(usage_, tertiaryTextColor);
    for (QLabel* l : {count_, usage_}) {
        l->setAlignment(Qt::AlignRight);
        usageColumn->addWidget(l);
    }

    // The widths above, up to the target swatch: source swatch 44, gap 8, arrow 10, gap 8. The 70
    // pixels bring the tag under the target swatch.
    bottom->addSpacing(44 + 8 + 10 + 8);
    bottom->addWidget(tag_);
    bottom->addWidget(token_);
    bottom->addStretch(1);
    bottom->addWidget(contrast_);
    bottom->addSpacing(4);
    bottom->addWidget(usageBox);

    // Needed on its own: entry_ already holds the entry, so the setEntry() call below finds no
    // difference and would leave both fields blank.
    syncFromEntry();
    setEntry(entry_);
}

PaletteRowView::~PaletteRowView()
{
    // The popover is a child and would otherwise last until the QWidget destructor, after this
    // class's members are gone. The guarded pointer is null when it was not opened, and deleting
    // null does nothing.
    delete popover_;
}

void PaletteRowView::setEntry(const PaletteEntry& entry)
{
    // Compared before entry_ is overwritten, or no change would ever be seen. If just the count
    // goes from 3 to 4, half-typed text survives; if either the target or the token name differs,
    // both fields are rewritten.
    const bool resync = entry.target != entry_.target || entry.tokenName != entry_.tokenName;
    entry_ = entry;
    if (resync)
        syncFromEntry();
    // The constructor puts exactly these types behind the two QWidget pointers, which is what
    // makes the static casts valid.
    auto* source = static_cast<SourceSwatch*>(sourceSwatch_);
    source->hex = entry_.source;
    source->hidden = entry_.hidden;
    source->update();
    auto* swatch = static_cast<TargetSwatch*>(targetSwatch_);
    swatch->hex = shownColor(entry_);
    swatch->unmapped = !entry_.target.has_value();
    swatch->update();
    // The tag symbol's tint depends on the token name, so a new entry redraws it as a palette
    // change does.
    refreshSymbols();
    count_->setText(QString::number(entry_.count));
    usage_->setText(InspectorLogic::usageLabel(entry_.fillCount, entry_.strokeCount, entry_.stopCount, entry_.otherCount));
    refreshActions();
    refreshDecoration();
}

// Unlike setEntry(), this rewrites the field texts in every case. Two entries without target and
// token name compare equal there, and text typed for the old one would stay in the row of the new
// one.
void PaletteRowView::rebind(const PaletteEntry& entry)
{
    // An open popover was meant for the old entry, while popoverDone() writes to whichever entry
    // the row holds at that time.
    if (popover_)
        popover_->hide();
    // Cleared before setEntry() below, which works out the actions from this flag.
    hovered_ = false;
    entry_ = entry;
    syncFromEntry();
    setEntry(entry);
}

void PaletteRowView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Another appearance: the badge shades follow the new panel colour.
    refreshSymbols();
    // This sets palettes on the badge labels, not on the row, so it does not bring the row back
    // into this handler.
    refreshDecoration();
}

void PaletteRowView::refreshSymbols()
{
    // Drawn into pixmaps, so drawn again whenever the palette changes.
    arrow_->setPixmap(panelSymbol(QStringLiteral("arrow.right"), tertiaryTextColor(palette()), 10, devicePixelRatioF()));
    // A token name that is present but empty counts as unnamed and gets the muted tint.
    const bool named = entry_.tokenName && !entry_.tokenName->isEmpty();
    tag_->setPixmap(panelSymbol(QStringLiteral("tag"),
                                named ? palette().color(QPalette::Highlight) : tertiaryTextColor(palette()), 9,
                                devicePixelRatioF()));
}

void PaletteRowView::refreshDecoration()
{
    // No badge hides the box and leaves the old texts in the labels; they are overwritten before
    // the box has a badge to show again.
    const auto badge = contrastBadge(shownColor(entry_), model_.contrastReferenceHex(), isLightPanel(palette()));
    contrast_->setVisible(badge.has_value());
    if (badge) {
        ratio_->setText(badge->ratioText);
        level_->setText(badge->levelText);
        // Both text roles get the badge colour. The same copy then serves the level label, with
        // the colour at 85 % opacity.
        QPalette p = ratio_->palette();
        p.setColor(QPalette::WindowText, badge->color);
        p.setColor(QPalette::Text, badge->color);
        ratio_->setPalette(p);
        QColor faded = badge->color;
        faded.setAlphaF(0.85f);
        p.setColor(QPalette::WindowText, faded);
        p.setColor(QPalette::Text, faded);
        level_->setPalette(p);
        contrast_->setToolTip(badge->tooltip);
    }
    // The row's fill and border depend on the model's highlight, which paintEvent() reads afresh,
    // so a repaint is enough to bring them up to date.
    update();
}

void PaletteRowView::syncFromEntry()
{
    for (const auto& [field, text] : {std::pair{target_, targetFieldText(entry_)}, std::pair{token_, tokenFieldText(entry_)}}) {
        // Setting the token text also runs the width adjustment connected to textChanged. It does
        // not emit returnPressed, so filling the fields from the entry sends nothing back to the
        // model.
        field->setText(text);
        // A name longer than the field shows its start, not its end, unless it is being typed.
        if (!field->hasFocus())
            field->setCursorPosition(0);
    }
}

void PaletteRowView::commitTarget()
{
    // The result may hold no value. Unless commitRefused() turns it down, that empty optional goes
    // to the model as the entry's target.
    const std::optional<QString> target = committedTarget(target_->text());
    if (commitRefused(entry_, target)) {
        // A typo keeps the mapping; the field shows it again.
        syncFromEntry();
        return;
    }
    model_.setTarget(entry_.id, target);
}

void PaletteRowView::commitToken()
{
    // The text goes out as typed, an empty one included; no check is made here as there is for the
    // target.
    model_.codegen().setTokenName(entry_.id, token_->text());
}

// Must run after each change of entry_ or hovered_, the two inputs of rowActions(); setEntry() and
// the enter and leave handlers see to that.
void PaletteRowView::refreshActions()
{
    const auto specs = rowActions(entry_, hovered_);
    for (int i = 0; i < 3; ++i)
        actions_[i]->setSpec(specs[i].symbol, specs[i].help, specs[i].visible, specs[i].tint);
}

void PaletteRowView::runAction(int index)
{
    // Worked out again at the click, from the same inputs the buttons were drawn from. A button
    // whose action is not visible at that moment does nothing.
    const auto specs = rowActions(entry_, hovered_);
    if (!specs[index].visible)
        return;
    switch (specs[index].action) {
    case RowAction::pickTarget:
        sampleColor();
        break;
    case RowAction::toggleVisibility:
        model_.setHidden(entry_.id, !entry_.hidden);
        break;
    case RowAction::resetRow:
        model_.resetEntry(entry_.id);
        break;
    }
}

void PaletteRowView::sampleColor()
{
    // The picker is optional; without one the action has no effect.
    if (!picker_)
        return;
    // The row may scroll away before the pick ends: hold the model and the id, not the row.
    QPointer<AppModel> model(&model_);
    const QString id = entry_.id;
    picker_->pickColor([model, id](const ScreenColorPicker::Result& result) {
        // The guarded pointer turns null if the model is destroyed while the pick is still open.
        if (!model)
            return;
        if (result.unavailable) {
            model->setToast(screenPickerUnavailableMessage());
            return;
        }
        // A result that is not unavailable and carries no colour leaves the entry as it was.
        if (result.color)
            model->setTarget(id, truncatedHex(*result.color));
    });
}

// Builds the popover on the first call and keeps it for later ones, also after the row has moved
// to another entry. That is why the colour is set on every opening and not while building.
void PaletteRowView::openPopover()
{
    if (!popover_) {
        // A popup closes on a click outside it. That path does not reach popoverDone(), so the
        // chosen colour is dropped and the target stays.
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setObjectName(QStringLiteral("TargetPopover"));
        popover_->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(popover_);
        column->setContentsMargins(12, 12, 12, 10);
        popoverWell_ = new QColorDialog(popover_);
        // A QColorDialog is a window of its own even with a parent; the plain widget flag lets the
        // layout embed it.
        popoverWell_->setWindowFlags(Qt::Widget);
        // A native dialog could not sit inside the popover, and the button added below takes the
        // place of the dialog's own.
        popoverWell_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        popoverWell_->setAccessibleName(QStringLiteral("Target"));
        column->addWidget(popoverWell_);
        auto* done = new QPushButton(QStringLiteral("Done"), popover_);
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, &PaletteRowView::popoverDone);
        column->addWidget(done, 0, Qt::AlignHCenter);
    }
    popoverWell_->setCurrentColor(wellColor(shownColor(entry_), Qt::white));
    popover_->adjustSize();
    // A popup is never moved back by the window manager: it must open wholly on the screen.
    // The colour well settles its size as it is shown, so the place is checked again then.
    popover_->move(popupPosition(targetSwatch_, popover_->size()));
    popover_->show();
    popover_->move(popupPosition(targetSwatch_, popover_->size()));
}

// Sends the well's current colour even if it was not touched, so confirming on an entry without a
// target gives it the colour shown. Does nothing before the popover has been opened.
void PaletteRowView::popoverDone()
{
    if (!popover_)
        return;
    const QString hex = truncatedHex(popoverWell_->currentColor());
    popover_->hide();
    // Comes last, so the popover is already closed when the model's listeners react to the new
    // target.
    model_.setTarget(entry_.id, hex);
}

void PaletteRowView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    refreshActions();
    update();
    // The model is told the source colour, not the id; leaveEvent() compares by colour as well.
    model_.hover(entry_.source);
}

void PaletteRowView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    refreshActions();
    update();
    // A colour another row set meanwhile stays highlighted.
    const auto current = model_.hoverColor();
    model_.hover(current && *current == entry_.source ? std::nullopt : current);
}

void PaletteRowView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The optional is tested before it is read; with no highlighted entry the row counts as not
    // highlighted.
    const bool highlighted = model_.highlightedSourceID() && *model_.highlightedSourceID() == entry_.id;
    const QColor accent = palette().color(QPalette::Highlight);
    QPainterPath path;
    // The inset is half of the widest pen, 1.5 pixels, so the highlight border lies wholly inside
    // the widget and is not cut.
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    switch (rowBackground(highlighted, hovered_)) {
    case RowEmphasis::highlighted: {
        QColor fill = accent;
        fill.setAlphaF(0.22f);
        p.fillPath(path, fill);
        break;
    }
    case RowEmphasis::hovered:
        p.fillPath(path, QColor(255, 255, 255, 18));
        break;
    default:
        break;
    }
    // Chosen apart from the fill: a remapped row under the pointer can show the hover fill and its
    // own border together.
    switch (rowBorder(highlighted, entry_)) {
    case RowEmphasis::highlighted:
        p.setPen(QPen(accent, 1.5));
        p.drawPath(path);
        break;
    case RowEmphasis::remapped: {
        QColor border = accent;
        border.setAlphaF(0.45f);
        p.setPen(QPen(border, 1));
        p.drawPath(path);
        break;
    }
    default:
        break;
    }
}

} // namespace norv
