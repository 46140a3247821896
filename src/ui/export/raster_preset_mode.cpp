/*
 * Builds the preset picker with its buttons and summary, and the list of files the chosen preset
 * is planned to write. Both widgets read the model afresh in refresh(), while the click handlers
 * write only to the model or the shared sheet state. A preset reaches the editor through
 * state_.editorPreset, which must be set before openEditor_ runs. After construction nothing here
 * calls refresh(), so the owner has to call it on both widgets when the model changes.
 */
#include "ui/export/raster_preset_mode.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/export/export_style.h"
#include "ui/export/raster_preset_logic.h"
#include "ui/main/eliding_combo_box.h"
#include "ui/main/glass.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QPushButton* smallButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Qt makes push buttons in a dialog auto-default, which would let Return press whichever of
    // them has the focus.
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    if (hasSymbol(symbol))
        drawWithPalette(button, [button, symbol] {
            // The palette is read inside the callback, so each run draws the icon in the colours
            // the button has at that moment.
            const QPalette p = button->palette();
            button->setIcon(symbolIcon(symbol, p.color(QPalette::Active, QPalette::ButtonText), tertiaryTextColor(p), 11));
        });
    makeCompact(button);
    return button;
}

} // namespace

// The state and the model are held by reference and must outlive the widget. openEditor is called
// without a check, so it must not be empty.
PresetControls::PresetControls(ExportSheetState& state, AppModel& model, std::function<void()> openEditor, QWidget* parent)
    : QWidget(parent), state_(state), model_(model), openEditor_(std::move(openEditor))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionCaption(QStringLiteral("Preset"), this));

    picker_ = new ElidingComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Preset"));
    // Long custom names must not widen the settings column.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this size policy the width hint comes from 12 characters plus the icon, whatever the
    // items contain.
    picker_->setMinimumContentsLength(12);
    // activated fires for the user's choice only, so the setCurrentIndex call in refresh() never
    // writes back to the model. The id travels as text in the item's data, and text that does not
    // parse is ignored.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (auto id = Uuid::parse(picker_->itemData(index).toString().toStdString()))
            model_.setSelectedPresetID(*id);
    });
    column->addWidget(picker_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    new_ = smallButton(QStringLiteral("New"), QStringLiteral("plus"), this);
    edit_ = smallButton(QStringLiteral("Edit"), QStringLiteral("pencil"), this);
    duplicate_ = smallButton(QStringLiteral("Duplicate"), QStringLiteral("doc.on.doc"), this);
    connect(new_, &QPushButton::clicked, this, [this] {
        state_.editorPreset = makeNewPreset();
        openEditor_();
    });
    connect(edit_, &QPushButton::clicked, this, [this] {
        // refresh() hides or disables this button in the same cases, but the model may have
        // changed since then, so the handler asks it again.
        auto preset = model_.selectedPreset();
        if (!preset || preset->isBuiltin)
            return;
        state_.editorPreset = *preset;
        openEditor_();
    });
    connect(duplicate_, &QPushButton::clicked, this, [this] {
        if (auto preset = model_.selectedPreset()) {
            state_.editorPreset = makeDuplicatePreset(*preset);
            openEditor_();
        }
    });
    buttons->addWidget(new_);
    buttons->addWidget(edit_);
    buttons->addWidget(duplicate_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    summaryBox_ = new QWidget(this);
    auto* summary = new QVBoxLayout(summaryBox_);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(4);
    // One label for each of the four lines presetSummary returns; refresh() pairs them by index.
    for (int i = 0; i < 4; ++i) {
        summary_ << monoLine(QString(), summaryBox_);
        summary->addWidget(summary_.back());
    }
    column->addWidget(summaryBox_);

    auto* help = noteLabel(kPresetHelpText, 10, this);
    help->setMaximumWidth(260);
    column->addWidget(help);
    refresh();
}

void PresetControls::refresh()
{
    {
        // Clearing and refilling moves the current index several times. The blocker keeps those
        // steps from the picker's listeners and ends with this inner block.
        const QSignalBlocker quiet(picker_);
        picker_->clear();
        auto* items = qobject_cast<QStandardItemModel*>(picker_->model());
        for (const auto& [category, presets] : presetsByCategory(model_.availablePresets())) {
            // A heading is added without item data, so the search for a preset id below cannot
            // land on it.
            picker_->addItem(qtext(displayName(category)));
            if (items) {
                QStandardItem* header = items->item(picker_->count() - 1);
                // With no flags set the heading can be neither selected nor activated. This needs
                // the combo box's standard item model; with another model the cast gives null and
                // headings stay ordinary rows.
                header->setFlags(Qt::NoItemFlags);
                QFont bold = header->font();
                bold.setBold(true);
                header->setFont(bold);
            }
            for (const ExportPreset& preset : presets)
                picker_->addItem(QStringLiteral("    ") + QString::fromStdString(preset.name),
                                 QString::fromStdString(preset.id.string()));
        }
        // Only the display falls back to the first preset; the model's selection is left as it is.
        // findData gives -1 for an id that is not in the list, and the picker then shows no
        // choice.
        const auto value = pickerValue(model_.selectedPresetID(), model_.availablePresets());
        picker_->setCurrentIndex(value ? picker_->findData(QString::fromStdString(value->string())) : -1);
    }
    const std::optional<ExportPreset> chosen = model_.selectedPreset();
    edit_->setVisible(chosen.has_value());
    duplicate_->setVisible(chosen.has_value());
    summaryBox_->setVisible(chosen.has_value());
    if (chosen) {
        edit_->setEnabled(!chosen->isBuiltin);
        edit_->setToolTip(chosen->isBuiltin ? kBuiltinEditTooltip : kCustomEditTooltip);
        const QStringList lines = presetSummary(*chosen);
        // value(i) gives an empty string past the end of the list, where indexing would be out of
        // range.
        for (int i = 0; i < summary_.size(); ++i)
            summary_[i]->setText(lines.value(i));
    }
}

PresetOutputList::PresetOutputList(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Without this Qt would not paint the Window colour that refresh() sets for the backdrop.
    setAutoFillBackground(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    placeholder_ = secondaryLabel(QString(), 11, this);
    placeholder_->setAlignment(Qt::AlignCenter);
    stack->addWidget(placeholder_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because setWidget below hands its ownership to the scroll area.
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(2);
    // Keeps a short list packed at the top instead of spreading the rows over the height.
    rows_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(list_);
    stack->addWidget(scroll_);
    refresh();
}

QString PresetOutputList::placeholderText() const
{
    // isVisibleTo ignores whether the window itself is on screen, so the answer is also right
    // before the first show.
    return placeholder_->isVisibleTo(this) ? placeholder_->text() : QString();
}

QStringList PresetOutputList::rowTexts() const
{
    return rowTexts_;
}

QString PresetOutputList::overflowText() const
{
    return overflow_;
}

void PresetOutputList::refresh()
{
    PresetPreviewInputs inputs;
    inputs.selected = model_.selectedPreset();
    inputs.documentLoaded = model_.loadedSVG().has_value();
    inputs.batchMode = model_.batchMode();
    inputs.viewBox = model_.viewBox();
    inputs.intrinsicSize = model_.intrinsicSize();
    inputs.basename = model_.sourceBasename();
    const PresetPreview preview = presetPreview(inputs);

    QPalette p = palette();
    // Black at alpha 51 of 255 is 20 percent, behind the placeholder; 64 is about 25 percent,
    // behind the rows.
    p.setColor(QPalette::Window, QColor(0, 0, 0, preview.placeholder ? 51 : 64));
    setPalette(p);
    placeholder_->setVisible(preview.placeholder.has_value());
    placeholder_->setText(preview.placeholder.value_or(QString()));
    scroll_->setVisible(!preview.placeholder);

    // takeAt hands over the layout item but not the widget in it, so both are deleted. Deleting a
    // row's widget takes its labels and inner layout along as children.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rowTexts_.clear();
    overflow_.clear();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    for (const PlannedFileRow& row : preview.rows) {
        auto* line = new QWidget(list_);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(8, 3, 8, 3);
        h->setSpacing(8);
        auto* format = secondaryLabel(row.format, 9, line);
        QFont semibold = format->font();
        semibold.setWeight(QFont::DemiBold);
        format->setFont(semibold);
        format->setFixedWidth(36);
        auto* path = new QLabel(line);
        path->setFont(mono);
        // The path is measured in the label's own font and cut in its middle to 320 pixels, which
        // keeps the folder and the file extension readable. The tooltip carries the full path.
        path->setText(QFontMetrics(mono).elidedText(row.relativePath, Qt::ElideMiddle, 320));
        path->setToolTip(row.relativePath);
        auto* size = monoLine(row.pixelSize, line, 11);
        h->addWidget(format);
        h->addWidget(path);
        h->addStretch(1);
        h->addWidget(size);
        rows_->addWidget(line);
        // Kept with the full path, not the shortened one, so rowTexts() does not depend on font
        // widths.
        rowTexts_ << row.format + QLatin1Char(' ') + row.relativePath + QLatin1Char(' ') + row.pixelSize;
    }
    if (preview.overflow) {
        auto* more = monoLine(*preview.overflow, list_);
        // Replaces the font monoLine gave the label with this widget's own family, then sets it to
        // 10 pixels.
        more->setFont(QFont(font().family()));
        QFont small = more->font();
        small.setPixelSize(10);
        more->setFont(small);
        more->setContentsMargins(8, 4, 8, 4);
        rows_->addWidget(more);
        overflow_ = *preview.overflow;
    }
}

} // namespace norv
