/*
 * Builds and runs the modal sheet that edits one export preset. Edits go into editor_, a working
 * copy, and the model hears of them only through Save or Delete, so Cancel simply drops the copy.
 * Most edit handlers change editor_ and then call refresh(), which brings visibility, the problem
 * line and the Save button back in step with it. The scale rows are the exception: refresh()
 * leaves them alone, and a change in the number of scales needs rebuildScaleRows() first. Handlers
 * capture `this` and use the member widgets, so the constructor creates every widget before its
 * first refresh().
 */
#include "ui/export/preset_editor.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "model/app_model.h"
#include "ui/export/export_style.h"
#include "ui/export/raster_preset_logic.h"
#include "ui/main/glass.h"
#include "ui/main/screen_placement.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

QFont monoFont(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

// A width of 0 leaves the field free to stretch with its layout; a positive width fixes it in
// pixels.
QLineEdit* field(const QString& placeholder, QWidget* parent, int width = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

// QSlider holds whole numbers only, so quality is stored on it in thousandths: 0.85 is position
// 850.
constexpr int kQualitySteps = 1000; // the slider's resolution from 0.1 to 1.0

} // namespace

PresetEditorSheet::PresetEditorSheet(ExportPreset preset, bool isExisting, AppModel& model, QWidget* parent)
    : QDialog(parent), model_(model), editor_(std::move(preset), isExisting)
{
    // Runs before any widget is filled, because the title, the base size, the fixed size and the
    // scale draft are read from editor_ rather than straight from the preset.
    editor_.syncFromPreset();
    setWindowTitle(editor_.title());
    setModal(true);
    resize(560, 620);
    keepOnScreenWhenShown(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 14, 18, 14);
    auto* title = new QLabel(editor_.title(), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    close_ = new QPushButton(this);
    close_->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with focus would
    // take Return. Each button here but Save turns that off, so Return keeps meaning Save.
    close_->setAutoDefault(false);
    close_->setAccessibleName(QStringLiteral("Close"));
    drawWithPalette(close_, [button = close_] {
        button->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColor(button->palette()),
                                   tertiaryTextColor(button->palette()), 16));
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close_);
    outer->addLayout(header);
    outer->addWidget(divider(Qt::Horizontal, this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(18);
    // The scroll area takes ownership of the body, which is why it was made without a parent. Its
    // layout has to be installed before this call, or the body would not show.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Name.
    QWidget* nameSection = section(QStringLiteral("Name"), sections);
    name_ = field(QStringLiteral("e.g. AcmeBrand iOS"), nameSection);
    name_->setText(QString::fromStdString(editor_.preset.name));
    // textEdited fires for typing but not for setText, so filling a field from code never comes
    // back as an edit. The other text fields rely on the same difference.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.preset.name = text.toStdString();
        refresh();
    });
    nameSection->layout()->addWidget(name_);

    // Formats.
    QWidget* formatsSection = section(QStringLiteral("Formats"), sections);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(12);
    for (std::size_t i = 0; i < kEditableFormats.size(); ++i) {
        const RasterFormat format = kEditableFormats[i];
        auto* box = new QCheckBox(formatLabel(format), formatsSection);
        // The box is left unchecked here; the refresh() at the end of the constructor sets it from
        // editor_ with signals blocked.
        connect(box, &QCheckBox::toggled, this, [this, format](bool on) {
            editor_.setFormat(format, on);
            refresh();
        });
        formats_[i] = box;
        toggles->addWidget(box);
    }
    toggles->addStretch(1);
    static_cast<QVBoxLayout*>(formatsSection->layout())->addLayout(toggles);
    pdfNote_ = noteLabel(QStringLiteral("PDF is vector and resolution-independent; pixel size sets the page/view size only."),
                         10, formatsSection);
    // The note is faded through an effect instead of being hidden, so it keeps its place in the
    // layout and the sections below do not jump when PDF is switched. The label owns the effect
    // once it is set.
    pdfNoteOpacity_ = new QGraphicsOpacityEffect(pdfNote_);
    pdfNote_->setGraphicsEffect(pdfNoteOpacity_);
    formatsSection->layout()->addWidget(pdfNote_);

    // Scales.
    QWidget* scalesSection = section(QStringLiteral("Scales"), sections);
    auto* quickRow = new QHBoxLayout;
    quickRow->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        const int factor = kQuickScaleFactors[i];
        auto* button = new QPushButton(QStringLiteral("+%1x").arg(factor), scalesSection);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, factor] {
            // Rows are rebuilt only when the editor reports that a scale was added; otherwise the
            // existing row widgets stay as they are.
            if (editor_.addQuickScale(factor))
                rebuildScaleRows();
            refresh();
        });
        quick_[i] = button;
        quickRow->addWidget(button);
    }
    quickRow->addStretch(1);
    static_cast<QVBoxLayout*>(scalesSection->layout())->addLayout(quickRow);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(6);
    static_cast<QVBoxLayout*>(scalesSection->layout())->addLayout(rowsLayout_);
    auto* draftRow = new QHBoxLayout;
    draftRow->setSpacing(6);
    draftFactor_ = field(QStringLiteral("factor"), scalesSection, 60);
    draftLabel_ = field(QStringLiteral("label"), scalesSection, 80);
    draftFolder_ = field(QStringLiteral("folder (optional)"), scalesSection);
    add_ = new QPushButton(QStringLiteral("Add"), scalesSection);
    add_->setAutoDefault(false);
    draftFactor_->setText(editor_.scaleDraft.factor);
    draftLabel_->setText(editor_.scaleDraft.label);
    // The draft fields write to scaleDraft alone and do not refresh: what is typed here is not a
    // scale of the preset until Add accepts it.
    connect(draftFactor_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.scaleDraft.factor = t; });
    connect(draftLabel_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.scaleDraft.label = t; });
    connect(draftFolder_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.scaleDraft.folder = t; });
    connect(add_, &QPushButton::clicked, this, [this] {
        // A refused draft leaves the typed text in place to be corrected. After a successful add,
        // the three fields are read back from scaleDraft, so they show whatever draft the editor
        // holds next.
        if (!editor_.addDraftScale())
            return;
        draftFactor_->setText(editor_.scaleDraft.factor);
        draftLabel_->setText(editor_.scaleDraft.label);
        draftFolder_->setText(editor_.scaleDraft.folder);
        rebuildScaleRows();
        refresh();
    });
    draftRow->addWidget(draftFactor_);
    draftRow->addWidget(draftLabel_);
    draftRow->addWidget(draftFolder_, 1);
    draftRow->addWidget(add_);
    static_cast<QVBoxLayout*>(scalesSection->layout())->addLayout(draftRow);

    // Base size.
    QWidget* baseSection = section(QStringLiteral("Base size"), sections);
    baseSize_ = new SegmentedPicker({baseSizeModeLabel(BaseSizeMode::viewBox), baseSizeModeLabel(BaseSizeMode::fixed)},
                                    baseSection);
    baseSize_->setAccessibleName(QStringLiteral("Base size"));
    connect(baseSize_, &SegmentedPicker::chosen, this, [this](int index) {
        // The indexes follow the order of the labels given to the picker: 0 is viewBox, 1 is
        // fixed. refresh() maps the mode back the same way, so both must change if the segments
        // are reordered.
        editor_.baseSizeMode = index == 0 ? BaseSizeMode::viewBox : BaseSizeMode::fixed;
        refresh();
    });
    baseSection->layout()->addWidget(baseSize_);
    fixedRow_ = new QWidget(baseSection);
    auto* fixedLayout = new QHBoxLayout(fixedRow_);
    fixedLayout->setContentsMargins(0, 0, 0, 0);
    fixedLayout->addWidget(new QLabel(QStringLiteral("Pixels"), fixedRow_));
    stepper_ = new QSpinBox(fixedRow_);
    // The range comes before the value because a QSpinBox starts at 0 to 99 and clamps: a size of
    // 512 set first would become 99.
    stepper_->setRange(kMinFixedSize, kMaxFixedSize);
    stepper_->setSuffix(QStringLiteral(" px"));
    stepper_->setValue(editor_.fixedSize);
    connect(stepper_, &QSpinBox::valueChanged, this, [this](int value) {
        editor_.fixedSize = value;
        refresh();
    });
    fixedLayout->addWidget(stepper_);
    fixedLayout->addStretch(1);
    baseSection->layout()->addWidget(fixedRow_);
    viewBoxNote_ = noteLabel(QStringLiteral("Output dimensions derive from the source SVG viewBox; scale multipliers apply on top."),
                             10, baseSection);
    baseSection->layout()->addWidget(viewBoxNote_);

    // File name template.
    QWidget* namingSection = section(QStringLiteral("File name template"), sections);
    template_ = field(QStringLiteral("{basename}@{scaleLabel}.{ext}"), namingSection);
    template_->setFont(monoFont(12));
    template_->setText(QString::fromStdString(editor_.preset.nameTemplate.pattern));
    connect(template_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.preset.nameTemplate.pattern = text.toStdString();
        refresh();
    });
    namingSection->layout()->addWidget(template_);
    namingSection->layout()->addWidget(
        monoLine(QStringLiteral("Tokens: {basename} {ext} {format} {scale} {scaleLabel} {size}"), namingSection));

    // Output structure.
    QWidget* structureSection = section(QStringLiteral("Output structure"), sections);
    // These labels are matched to kAllOutputStructures by position, so a reordered or longer list
    // there needs the same change here.
    const QString structureLabels[] = {QStringLiteral("Flat (all files in one folder)"),
                                       QStringLiteral("Per format (png/, webp/, jpg/)"),
                                       QStringLiteral("Per scale (custom folder per scale)")};
    for (std::size_t i = 0; i < kAllOutputStructures.size(); ++i) {
        const OutputStructure structure = kAllOutputStructures[i];
        auto* choice = new QRadioButton(structureLabels[i], structureSection);
        // Set before the signal is connected, so showing the stored choice does not run the
        // handler.
        choice->setChecked(editor_.preset.outputStructure == structure);
        connect(choice, &QRadioButton::toggled, this, [this, structure](bool on) {
            // Choosing another structure emits toggled twice, once for the button going off and
            // once for the one coming on. Only the second carries the new value.
            if (!on)
                return;
            editor_.preset.outputStructure = structure;
            refresh();
        });
        // Stored by loop position but looked up by enum value in structureChoice(), so
        // kAllOutputStructures has to list the structures in the order of their enum values.
        structures_[i] = choice;
        structureSection->layout()->addWidget(choice);
    }

    // JPG settings.
    jpgSection_ = section(QStringLiteral("JPG settings"), sections);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(new QLabel(QStringLiteral("Background"), jpgSection_));
    jpgBackground_ = field(QStringLiteral("#FFFFFF"), jpgSection_, 100);
    jpgBackground_->setFont(monoFont(12));
    jpgBackground_->setText(QString::fromStdString(editor_.preset.jpgBackgroundHex));
    connect(jpgBackground_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.preset.jpgBackgroundHex = text.toStdString(); });
    backgroundRow->addWidget(jpgBackground_);
    backgroundRow->addStretch(1);
    static_cast<QVBoxLayout*>(jpgSection_->layout())->addLayout(backgroundRow);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(QStringLiteral("Quality"), jpgSection_));
    quality_ = new QSlider(Qt::Horizontal, jpgSection_);
    // The lowest position is 1000 / 10 = 100, which stands for quality 0.1.
    quality_->setRange(kQualitySteps / 10, kQualitySteps);
    // A stored quality of 0 is clamped to 0.1 and shown at position 100. The rounding keeps a
    // product that lands just under 850 from being cut to 849. The handler is not connected yet,
    // so the preset keeps its own number until the slider is moved.
    quality_->setValue(int(std::lround(std::clamp(editor_.preset.jpgQuality, 0.1, 1.0) * kQualitySteps)));
    qualityText_ = secondaryLabel(QString(), 11, jpgSection_);
    qualityText_->setFixedWidth(40);
    qualityText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(quality_, &QSlider::valueChanged, this, [this](int value) {
        // The way back from slider to preset: position 850 gives 0.85, and the text beside it
        // reads "0.85".
        editor_.preset.jpgQuality = double(value) / kQualitySteps;
        qualityText_->setText(QString::number(editor_.preset.jpgQuality, 'f', 2));
    });
    qualityText_->setText(QString::number(editor_.preset.jpgQuality, 'f', 2));
    qualityRow->addWidget(quality_, 1);
    qualityRow->addWidget(qualityText_);
    static_cast<QVBoxLayout*>(jpgSection_->layout())->addLayout(qualityRow);

    // Android adaptive icon.
    androidSection_ = section(QStringLiteral("Android Adaptive Icon"), sections);
    auto* adaptiveRow = new QHBoxLayout;
    adaptiveRow->addWidget(new QLabel(QStringLiteral("Background color"), androidSection_));
    adaptiveBackground_ = field(QStringLiteral("#FFFFFFFF"), androidSection_, 110);
    adaptiveBackground_->setFont(monoFont(12));
    adaptiveBackground_->setText(QString::fromStdString(editor_.preset.adaptiveIconBackgroundHex));
    connect(adaptiveBackground_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.preset.adaptiveIconBackgroundHex = text.toStdString(); });
    adaptiveRow->addWidget(adaptiveBackground_);
    adaptiveRow->addStretch(1);
    static_cast<QVBoxLayout*>(androidSection_->layout())->addLayout(adaptiveRow);
    androidSection_->layout()->addWidget(noteLabel(
        QStringLiteral("Hex including alpha, e.g. #FFFFFFFF (solid white). Emitted into values/ic_launcher_background.xml."),
        10, androidSection_));
    sections->addStretch(1);

    outer->addWidget(divider(Qt::Horizontal, this));
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    // A problem may quote a long path with no space to wrap at; the sheet keeps its width
    // and the line is clipped rather than stretching Save and Cancel off-screen.
    problem_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    problem_->setContentsMargins(18, 8, 18, 0);
    QPalette warn = problem_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xff, 0x45, 0x3a));
    problem_->setPalette(warn);
    outer->addWidget(problem_);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    // Only a preset opened as an existing one gets this button. Pressing it removes the preset by
    // id at once and closes the sheet as accepted, leaving any edits in the working copy unsaved.
    if (editor_.isExisting()) {
        delete_ = new QPushButton(QStringLiteral("Delete"), this);
        delete_->setAutoDefault(false);
        QPalette red = delete_->palette();
        red.setColor(QPalette::ButtonText, QColor(0xff, 0x45, 0x3a));
        delete_->setPalette(red);
        connect(delete_, &QPushButton::clicked, this, [this] {
            model_.deletePreset(editor_.preset.id);
            accept();
        });
        footer->addWidget(delete_);
    }
    footer->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel_);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setDefault(true);
    setTinted(save_, true);
    connect(save_, &QPushButton::clicked, this, &PresetEditorSheet::save);
    footer->addWidget(save_);
    outer->addLayout(footer);

    // The rows come from the preset's scales and are made here for the first time; refresh() then
    // fills in the format boxes, visibility and validity that the code above left open.
    rebuildScaleRows();
    refresh();
}

// Adds a captioned block to the column and returns it for the caller to fill. The column must
// already be installed on a widget, since that widget becomes the block's parent. The block's
// layout has to remain a QVBoxLayout because callers cast it to one, and keeping a section in a
// single widget lets refresh() hide the JPG and Android parts whole.
QWidget* PresetEditorSheet::section(const QString& title, QVBoxLayout* into)
{
    auto* box = new QWidget(into->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(sectionCaption(title, box));
    into->addWidget(box);
    return box;
}

// Relies on formats_ being filled in the order of kEditableFormats; a format that is not in that
// list gives nullptr.
QCheckBox* PresetEditorSheet::formatToggle(RasterFormat format) const
{
    for (std::size_t i = 0; i < kEditableFormats.size(); ++i)
        if (kEditableFormats[i] == format)
            return formats_[i];
    return nullptr;
}

QPushButton* PresetEditorSheet::quickScaleButton(int factor) const
{
    // Factor 3 returns quick_[2]. The buttons are stored by their place in kQuickScaleFactors, so
    // this holds only while that list runs 1, 2, 3, 4.
    return factor >= 1 && factor <= 4 ? quick_[factor - 1] : nullptr;
}

QRadioButton* PresetEditorSheet::structureChoice(OutputStructure structure) const
{
    return structures_[static_cast<int>(structure)];
}

// Throws away the row widgets and makes new ones from the preset's scales. It is needed whenever a
// scale is added or removed, but not for typing inside a row, where new widgets would take the
// focus and cursor away.
void PresetEditorSheet::rebuildScaleRows()
{
    for (const ScaleRowWidgets& row : rows_) {
        QWidget* holder = row.factor->parentWidget();
        holder->hide();
        // This can run inside the click of a row's own remove button, so deleting the holder on
        // the spot would destroy the button while it is still emitting. Hiding it first makes the
        // row vanish now, and the event loop deletes it later.
        holder->deleteLater();
    }
    rows_.clear();
    for (std::size_t i = 0; i < editor_.preset.scales.size(); ++i) {
        const ExportScale& scale = editor_.preset.scales[i];
        auto* holder = new QWidget(rowsLayout_->parentWidget());
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        ScaleRowWidgets row{field(QStringLiteral("factor"), holder, 60), field(QStringLiteral("label"), holder, 80),
                            field(QStringLiteral("folder (optional)"), holder), new QPushButton(holder)};
        row.factor->setText(PresetEditorModel::factorText(scale.factor));
        row.label->setText(QString::fromStdString(scale.label));
        // A scale without a folder shows as an empty field, with the placeholder saying it is
        // optional.
        row.folder->setText(QString::fromStdString(scale.folderName.value_or(std::string())));
        row.remove->setFlat(true);
        row.remove->setAutoDefault(false);
        row.remove->setFixedWidth(28);
        row.remove->setAccessibleName(QStringLiteral("Remove scale"));
        if (hasSymbol(QStringLiteral("trash")))
            drawWithPalette(row.remove, [button = row.remove] {
                button->setIcon(symbolIcon(QStringLiteral("trash"), secondaryTextColor(button->palette()),
                                           tertiaryTextColor(button->palette()), 13));
            });
        else
            row.remove->setText(QStringLiteral("\u2212"));
        // Rows are found by their holder's place at the time of the edit, so an edit never
        // reaches a scale that has since moved or gone.
        auto indexOf = [this, holder] {
            // After the first of three rows is removed, the two remaining scales get new holders
            // at places 0 and 1. The old holders are no longer in rows_, so a lookup from one of
            // them ends in -1.
            for (int k = 0; k < rows_.size(); ++k)
                if (rows_[k].factor->parentWidget() == holder)
                    return qsizetype(k);
            return qsizetype(-1);
        };
        connect(row.factor, &QLineEdit::textEdited, this, [this, indexOf](const QString& t) {
            editor_.setScaleFactorText(indexOf(), t);
            // refresh() does not write to the row fields, so a half-typed factor such as "1."
            // stays as typed instead of being reformatted under the cursor.
            refresh();
        });
        connect(row.label, &QLineEdit::textEdited, this, [this, indexOf](const QString& t) {
            editor_.setScaleLabel(indexOf(), t);
            refresh();
        });
        connect(row.folder, &QLineEdit::textEdited, this, [this, indexOf](const QString& t) {
            editor_.setScaleFolder(indexOf(), t);
            refresh();
        });
        connect(row.remove, &QPushButton::clicked, this, [this, indexOf] {
            editor_.removeScale(indexOf());
            // The editor has to drop the scale first, because the rows are rebuilt from what its
            // preset then holds.
            rebuildScaleRows();
            refresh();
        });
        h->addWidget(row.factor);
        h->addWidget(row.label);
        h->addWidget(row.folder, 1);
        h->addWidget(row.remove);
        rowsLayout_->addWidget(holder);
        // Appended in the order of the preset's scales, so a row's place in rows_ is also the
        // index of its scale. indexOf depends on this.
        rows_ << row;
    }
}

// Brings the widgets in line with editor_. It changes nothing in the preset, and handlers call it
// after their edit, so it must not set off those handlers again.
void PresetEditorSheet::refresh()
{
    // An error from a failed save lasts until the next refresh, when the problem line goes back to
    // reporting validity.
    saveError_.clear();
    for (std::size_t i = 0; i < kEditableFormats.size(); ++i) {
        // Without the blocker, setChecked would emit toggled, whose handler writes to editor_ and
        // calls refresh() again from inside this loop.
        const QSignalBlocker quiet(formats_[i]);
        formats_[i]->setChecked(editor_.formatOn(kEditableFormats[i]));
    }
    pdfNoteOpacity_->setOpacity(editor_.showsPDFNote() ? 1 : 0);
    const bool fixed = editor_.baseSizeMode == BaseSizeMode::fixed;
    baseSize_->setCurrent(fixed ? 1 : 0);
    fixedRow_->setVisible(fixed);
    viewBoxNote_->setVisible(!fixed);
    {
        // Blocked for the same reason as the format boxes: valueChanged also fires for values set
        // from code.
        const QSignalBlocker quiet(stepper_);
        stepper_->setValue(editor_.fixedSize);
    }
    jpgSection_->setVisible(editor_.showsJPGSection());
    androidSection_->setVisible(editor_.showsAndroidSection());
    const QStringList problems = editor_.problems();
    // Only the first problem is shown, so fixing it may bring up the next. value(0) gives an empty
    // string when the list is empty, where at(0) would fail.
    problem_->setText(problems.value(0));
    problem_->setVisible(!problems.isEmpty());
    save_->setEnabled(problems.isEmpty());
}

// Stores the preset and closes the sheet only if the model accepts it. The button's enabled state
// dates from the last refresh(), so validity is asked again first.
void PresetEditorSheet::save()
{
    if (!editor_.isValid())
        return;
    // The base size choice and the fixed size are edited beside the preset, so they have to be
    // written into it before it goes to the model.
    editor_.applyToPreset();
    // A returned text means the save failed; nullopt means it went through.
    if (const std::optional<QString> failure = model_.savePreset(editor_.preset)) {
        // Nothing is lost: the sheet stays open with the preset as typed.
        saveError_ = *failure;
        // Written straight to the label, since refresh() would clear the error and put the
        // validity result in its place.
        problem_->setText(*failure);
        problem_->setVisible(true);
        return;
    }
    // Selected only after the save has succeeded, so a failed save leaves the model's selection as
    // it was.
    model_.setSelectedPresetID(editor_.preset.id);
    accept();
}

} // namespace norv
